// The running frame, with the addresses and registers of its wipes at hand.
#pragma once

#include "mixer/core/objects/data_base.h"
#include "mixer/video/wipe/object/wipe.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"

namespace mixer {

using test::I16;
using test::Target;

inline constexpr _TCmdDestObj kPpWipe1{Cd::PP, BankCo::Wipe1};
inline constexpr _TCmdDestObj kMeWipe1{Cd::ME1, BankCo::Wipe1};
inline constexpr _TCmdDestObj kMeWipe2{Cd::ME1, BankCo::Wipe2};

// Both patterns can be positioned, which the default pattern 1 can't.
inline constexpr std::int16_t kCircle = 119;
inline constexpr std::int16_t kBox = 101;

class WipeTest : public test::FrameTest
{
protected:
    using FrameTest::FrameTest;

    // The result of FindObject is dereferenced unchecked, so the address must be one where a CWipe
    // exists.
    static CWipe& Wipe(_TCmdDestObj address = kMeWipe1) { return *FindObject<CWipe>(address); }
    static const _TWipe& State(_TCmdDestObj address = kMeWipe1) { return Wipe(address).State(); }
    static TLogWipe& Registers(int bank = Cd::ME1) { return test::Map().logME[bank].logWipe; }
    // OnBoard gives the word without a sign; the cast turns 65524 into -12.
    static int Signed(const void* pointer) { return static_cast<std::int16_t>(test::OnBoard(pointer)); }

    // To the first wipe of bank 1.
    template <typename... Values>
    void Set(WipeKeyword keyword, const Values&... values)
    {
        // The type of the value sets its width: word fields take I16, flags a plain number, and a
        // command such as ResetModifiers no value.
        panel->Set({kMeWipe1, keyword}, values...);
    }
};

}  // namespace mixer
