/*
 * Binds a bank's transition cores to one destination and one shared parameter block, and finds the
 * core that serves a given mode. Init has to come first, because OfMode hands out the address of a
 * member core whether or not it has been bound. Callers then work through the base class
 * CTransiCore, and the parameter block is the state that the cores have in common.
 */
#include "mixer/video/transition/client/transi_cores.h"

namespace mixer {

void TransiCores::Init(_TCmdDestObj cmdDest, CTransiCoreParam* param)
{
    // A core added to the struct belongs in this list too; left out, it keeps a null parameter
    // pointer and its first access to the block fails.
    const std::initializer_list<CTransiCore*> cores{&ats,
                                                    &automatic,
                                                    &mloAuto,
                                                    &atsAuto,
                                                    &extra,
                                                    &layer,
                                                    &preStan,
                                                    &mloPreStan,
                                                    &preAuto,
                                                    &mloPreAuto,
                                                    &preLay,
                                                    &standard,
                                                    &mloStandard,
                                                    &dsk,
                                                    &mloDsk,
                                                    &mloBlackPreset,
                                                    &mloBlackPresetAuto,
                                                    &blackPreset,
                                                    &blackPresetAuto,
                                                    &color};
    for (CTransiCore* core : cores) {
        core->Init(cmdDest, param);
    }
}

CTransiCore* TransiCores::OfMode(ETransiCoreMode mode)
{
    using enum ETransiCoreMode;
    // Modes and cores do not pair one to one: MloAutoEnd gives mloStandard, just as MloStandard
    // does.
    const std::pair<ETransiCoreMode, CTransiCore*> table[] = {
        {Extra, &extra},
        {Layer, &layer},
        {PreLay, &preLay},
        {Standard, &standard},
        {PreStan, &preStan},
        {Auto, &automatic},
        {AtsAuto, &atsAuto},
        {PreAuto, &preAuto},
        {BlackPresetAuto, &blackPresetAuto},
        {MloPreStan, &mloPreStan},
        {MloStandard, &mloStandard},
        {MloAuto, &mloAuto},
        {MloPreAuto, &mloPreAuto},
        {MloAutoEnd, &mloStandard},
        {MloBlackPresetAuto, &mloBlackPresetAuto},
    };
    for (const auto& [number, core] : table) {
        if (number == mode) {
            return core;
        }
    }
    return nullptr;
}

}  // namespace mixer
