// The running frame as the bank tests address it.
#pragma once

#include "mixer/core/objects/data_base.h"
#include "mixer/video/bank/me_misc_keywords.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "support/mixer/frame_test.h"

namespace mixer {

using test::Bytes;
using test::I16;
using test::Target;
using test::U16;
using testing::HasSubstr;

constexpr Target Options(int bank, MeMiscKeyword keyword)
{
    return {bank, kMeMiscCo, keyword};
}

constexpr Target Transi(int bank, TransiKeyword keyword)
{
    return {bank, BankCo::Transi, keyword};
}

// Keyers count from zero and their objects lie in a row, so keyer 2 is Key1 + 2. The auto
// parameter takes keywords of different types for the same object.
constexpr Target Keyer(int bank, int keyer, auto keyword)
{
    return {bank, BankCo::Key1 + keyer, keyword};
}

constexpr Target ProgramBus(int bank)
{
    return {bank, BankCo::Crossbar, CrossbarKeyword::Program};
}

constexpr Target PresetBus(int bank)
{
    return {bank, BankCo::Crossbar, CrossbarKeyword::Preset};
}

class BankTest : public test::FrameTest
{
protected:
    // Long enough for a switch that waits for the dominant field to reach the boards.
    static void Settle() { RunFields(3); }

    // Returns only after the input has settled, so a read straight after it sees the new source.
    void Switch(Target bus, std::uint8_t input)
    {
        panel->Set(bus, _TVideoInputNumber{input});
        Settle();
    }

    // Sent as an event, not a setting. Without a component it cuts the master, otherwise just the
    // one given, such as Comp::Key1.
    void Cut(int bank, int comp = Comp::Master)
    {
        panel->Event(Transi(bank, TransiKeyword::Cut), comp);
        Settle();
    }

    // Program, then preset.
    std::pair<int, int> Backgrounds(int bank)
    {
        return {panel->Read(ProgramBus(bank)), panel->Read(PresetBus(bank))};
    }

    // Each Switch settles by itself, so six fields pass; a follower coupled beforehand would take
    // over both sources.
    void SetBackgrounds(int bank, std::uint8_t program, std::uint8_t preset)
    {
        Switch(ProgramBus(bank), program);
        Switch(PresetBus(bank), preset);
    }
};

}  // namespace mixer
