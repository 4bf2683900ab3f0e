// What a core's mode analysis answers: the core that is to become the bank's current one. Each caller in the
// client honours only some of the numbers and takes all others as Keep.
#pragma once

namespace mixer {

enum class ETransiCoreMode : int
{
    Extra = 0,
    Layer = 1,
    PreLay = 2,
    Standard = 3,
    PreStan = 4,
    Auto = 5,
    AtsAuto = 6,
    PreAuto = 7,
    Ats = 8,
    BlackPresetAuto = 9,
    MloPreStan = 10,
    MloStandard = 11,
    MloAuto = 12,
    MloPreAuto = 13,
    MloAutoEnd = 14,  // MloStandard, after an automatic transition in transition preview
    MloBlackPresetAuto = 15,
    Keep = 17,
};

}  // namespace mixer
