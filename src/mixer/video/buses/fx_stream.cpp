/*
 * Resets a stream to unused and turns one of its outputs into a source number, taking the bank
 * from the cd of its input.
 */
#include "mixer/video/buses/fx_stream.h"

#include "mixer/core/objects/source_numbers.h"

namespace mixer {

void CFxStream::Clear()
{
    meOut = eNone;
    meOutKey = eNone;
    meOutVideo = eNone;
    valid = false;
    action = false;
    input.tCdCo = kAllObjects;
}

EVideoInputNumber CFxStream::GetVideoInputNumber(EMeOutput out) const
{
    const int bank = GetInputCd();
    switch (out) {
    case ePgm:
        return IN_PROGRAM_PP + bank;
    case ePst:
        return IN_PREVIEW_PP + bank;
    case eClean:
        return IN_CLEAN_FEED_PP + bank;
    case eUtilA:
    case eUtilB:
    case eUtilC:
        // A bank's utility outputs are numbered in a row: eUtilC of bank 1 gives IN_UTILITY_PP +
        // kUtilityOutputsPerBank + 2.
        return IN_UTILITY_PP + kUtilityOutputsPerBank * bank + (out - eUtilA);
    case eKey:
        return IN_KEY_OUT_PP + bank;
    case eMainLink:
        return IN_MAIN_LINK_PP + bank;
    case eKeyLink:
        return IN_KEY_LINK_PP + bank;
    default:
        return IN_WHITE;
    }
}

}  // namespace mixer
