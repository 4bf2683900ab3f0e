/*
 * Picks the background input of the three mixing paths on each drive. The normal choice comes
 * first, then the black preset, key preview and fade to black may replace it.
 */
#include "mixer/video/bank/control/me_ctrl_bgd.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/video/bank/control/me_ctrl_trace.h"

namespace mixer {
namespace {

using enum BFD_MIXER_FillChannel_0C::Background;

void Select(BFD_MIXER_TimeSlice& path, BFD_MIXER_FillChannel_0C::Background background)
{
    path.ctrl_0C->backgroundChannel = background;
}

}  // namespace

// Each step overrides those before it.
void CMeCtrlBgd::Drive()
{
    DrvChannel();
    DrvBlackPreset();
    if (ShowsKeyPreview()) {
        // Only path B changes, so the picture on air in path A is unaffected.
        Select(PathB(), GetPreviewMode() == KeyPreview::BlackAndWhite ? kMatte : kProgram);
    }
    if (m_state->IsFadedToBlack()) {
        Select(PathB(), kMatte);
    }
}

void CMeCtrlBgd::DrvChannel()
{
    const EComponentStatus status = m_state->Program().status;
    TraceMeCtrl(2, "CMeCtrlBgd::DrvChannel %i\n", status);
    // If the background stays, all paths get the program, so blending A and B leaves it unchanged
    // at any amount.
    const bool changes = status == COMP_FADE_OUT;
    if (!ASSERT_TEXT(changes || status == COMP_IN || status == COMP_IN_FADE_OUT, "false")) {
        return;
    }
    Select(PathA(), kProgram);
    Select(PathB(), changes ? kPreset : kProgram);
    Select(PathC(), changes ? kBorder : kProgram);
}

void CMeCtrlBgd::DrvBlackPreset()
{
    if (m_state->Program().status == COMP_IN) {
        return;
    }
    const auto via = m_state->blackPstVia == BlackPresetVia::Video ? kUtility : kMatte;
    switch (m_state->blackPstPhase) {
    case BlackPhase::Off:
        break;
    // The way through black takes two halves: program in A to the via source in B, then via in A
    // to preset in B. Path C keeps what DrvChannel chose.
    case BlackPhase::ToBlack:
    case BlackPhase::BackToBlack:
        Select(PathA(), kProgram);
        Select(PathB(), via);
        break;
    case BlackPhase::FromBlack:
        Select(PathA(), via);
        Select(PathB(), kPreset);
        break;
    default:
        ASSERT_FAILED("false");
    }
}

}  // namespace mixer
