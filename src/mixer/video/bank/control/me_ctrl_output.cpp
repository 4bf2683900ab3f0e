#include "mixer/video/bank/control/me_ctrl_output.h"

namespace mixer {
namespace {

// What an output can take.
constexpr unsigned kPathA = 0;
constexpr unsigned kPathB = 1;
constexpr unsigned kTransition = 2;

}  // namespace

void CMeCtrlOutput::Drive()
{
    DrvOutput();
    DrvCleanFeedOutput();
}

// Program and preview each leave the mixer twice.
void CMeCtrlOutput::Route(unsigned program, unsigned preview)
{
    auto& select = PathA().ctrl_12->outputSelect;
    select.Set(0, program);
    select.Set(1, preview);
    select.Set(2, program);
    select.Set(3, preview);
}

void CMeCtrlOutput::DrvOutput()
{
    // The automatic key set-up lays its cursor over the preview.
    const bool aka = IsAkaPreview(m_state->pvwMode);
    *PathB().rwBitmapOpacity = aka ? kUnityLevel : 0;
    if (m_state->pvwMode == PVW_TRANSITION) {
        Route(kPathA, kTransition);
    } else if (!aka) {
        Route(kTransition, kPathB);
    }

    // A fade to black is a mix to path B; once that is black, the preview shows what is to come back.
    if (m_state->IsFadedToBlack()) {
        Route(kTransition, m_state->ftbStatus == COMP_FADE_IN ? kPathB : kPathA);
    }
}

void CMeCtrlOutput::DrvCleanFeedOutput()
{
    const int function = m_state->output.config[ME_OUT_CLEAN];
    const int keys = function == OUT_FN_PROGRAM ? KEY_COUNT : function - OUT_FN_CLEAN;
    m_hardware->mixCtrl_1C->cleanFeedSelect = keys >= 0 && keys <= KEY_COUNT ? 1U << keys : 0U;
}

}  // namespace mixer
