// The running frame, with one keyer picked out and its registers at hand.
#pragma once

#include "mixer/application/settings/app_set.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/system/system_keywords.h"
#include "mixer/video/keyer/object/key.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"

namespace mixer {

class KeyerFixture : public test::FrameTest
{
protected:
    using Kw = KeyKeyword;

    static constexpr int kIndex = 1;
    static constexpr _TCmdDestObj kKeyer{Cd::PP, CO_KEY1 + kIndex};

    // Sources then switch at once, in either field.
    void SetUp() override
    {
        FrameTest::SetUp();
        panel->Set({kAppSettingsCd, 0, AppSettingsKeyword::FieldDominance}, 0);
    }

    static CKey& Keyer(_TCmdDestObj keyer = kKeyer) { return *FindObject<CKey>(keyer); }
    static const _TKey& State(_TCmdDestObj keyer = kKeyer) { return Keyer(keyer).State(); }
    static TLogKey& Node() { return test::Map().logME[kKeyer.cd].logKey[kIndex]; }

    void SetByte(Kw keyword, auto value) { panel->Set({kKeyer, keyword}, static_cast<std::uint8_t>(value)); }
    void SetWord(Kw keyword, int value) { panel->Set({kKeyer, keyword}, test::I16(value)); }
    void SetSource(Kw keyword, std::uint8_t input)
    {
        panel->Set({kKeyer, keyword}, _TVideoInputNumber{input});
    }
    void UseAmericanizedLayout() { panel->Set({kSystemObject, SystemKeyword::SetAmericanizedKey}, 1); }

    // What the board holds once the next refresh is through.
    static std::uint16_t Board(const auto& reg)
    {
        RunFields(2);
        return test::OnBoard(reg);
    }

    template <typename Register>
    static Register BoardBits(const Register* reg)
    {
        return {.word = Board(reg)};
    }
};

}  // namespace mixer
