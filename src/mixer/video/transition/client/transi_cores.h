// One core of each mode, as every bank has them.
#pragma once

#include "mixer/video/transition/modes/transi_core_ats.h"
#include "mixer/video/transition/modes/transi_core_black_preset.h"
#include "mixer/video/transition/modes/transi_core_black_preset_auto.h"
#include "mixer/video/transition/modes/transi_core_color.h"
#include "mixer/video/transition/modes/transi_core_extra.h"
#include "mixer/video/transition/modes/transi_core_layer.h"
#include "mixer/video/transition/modes/transi_core_mlo_auto.h"
#include "mixer/video/transition/modes/transi_core_mlo_black_preset.h"
#include "mixer/video/transition/modes/transi_core_mlo_black_preset_auto.h"
#include "mixer/video/transition/modes/transi_core_mlo_dsk.h"
#include "mixer/video/transition/modes/transi_core_mlo_pre_auto.h"
#include "mixer/video/transition/modes/transi_core_mlo_pre_stan.h"
#include "mixer/video/transition/modes/transi_core_mlo_standard.h"

namespace mixer {

// The Mlo forms are those of the product family.
struct TransiCores
{
    // The cores keep the pointer to the parameter block, so the block must outlive this struct.
    void Init(_TCmdDestObj cmdDest, CTransiCoreParam* param);
    // Null for a number that names no core.
    CTransiCore* OfMode(ETransiCoreMode mode);

    // The cores are held by value. A pointer from OfMode is therefore valid as long as this struct
    // stays where it is, and must not be deleted.
    CTransiCoreLayer layer;
    CTransiCoreAuto automatic;
    CTransiCoreAtsAuto atsAuto;
    CTransiCoreStandard standard;
    CTransiCoreAts ats;
    CTransiCoreExtra extra;
    CTransiCorePreLay preLay;
    CTransiCorePreStan preStan;
    CTransiCoreMloPreStan mloPreStan;
    // OfMode has no entry for this core, so it is reached through the member.
    CTransiCoreDsk dsk;
    CTransiCoreMloDsk mloDsk;
    CTransiCorePreAuto preAuto;
    CTransiCoreMloPreAuto mloPreAuto;
    CTransiCoreMloBlackPreset mloBlackPreset;
    CTransiCoreBlackPreset blackPreset;
    CTransiCoreBlackPresetAuto blackPresetAuto;
    CTransiCoreMloBlackPresetAuto mloBlackPresetAuto;
    // Serves two mode numbers in OfMode, so the number cannot be told from the core's address
    // alone.
    CTransiCoreMloStandard mloStandard;
    CTransiCoreMloAuto mloAuto;
    // Bound by Init like the others, but without an entry in OfMode.
    CTransiCoreColor color;
};

}  // namespace mixer
