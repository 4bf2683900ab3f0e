// The registers of a key borderliner. This frame has none, so the map holds no such node, and one that is
// made by hand stays on its dummy word.
#pragma once

#include "mixer/hardware/registers/register_node.h"

namespace mixer {

class TLogBorderliner : public TLogInOutMap
{
public:
    TLogBorderliner() { ParkRegisters(); }

    std::uint16_t* positionWidth{};
    std::uint16_t* delayHV{};
    std::uint16_t* opacity{};
    std::uint16_t* soft{};
    std::uint16_t* keyBorderlinerContr{};
    std::uint16_t* borderDelayFill{};

private:
    RegisterTable Registers() override
    {
        using board_address::kNone;
        RegisterTable table{{20, "%04x"}};
        table.Add({
            {positionWidth, "positionWidth", kNone, Whole(0)},
            {delayHV, "delayHV", kNone, Whole(0)},
            {opacity, "opacity", kNone, Whole(0)},
            {soft, "soft", kNone, Whole(0)},
            {keyBorderlinerContr, "keyBorderlinerContr", kNone, Whole(0)},
            {borderDelayFill, "borderDelayFill", kNone, Whole(0)},
        });
        return table;
    }
};

}  // namespace mixer
