#include "mixer/video/bank/control/me_ctrl_key.h"

#include "mixer/base/logging/error_box.h"

namespace mixer {
namespace {

// The channels 0 to 3 are those of the keys.
constexpr unsigned kMatteChannel = 4;
constexpr unsigned kBorderChannel = 5;

void Feed(BFD_MIXER_TimeSlice& path, int stage, unsigned fill, unsigned key)
{
    path.ctrl_0C->SetFillChannel(stage, fill);
    path.ctrl_0E->SetKeyChannel(stage, key);
}

}  // namespace

CMeCtrlKey::~CMeCtrlKey()
{
    if (CTickScheduler* scheduler = CTickScheduler::FindInstance()) {
        scheduler->StopBlink(m_unblankJob);
    }
}

void CMeCtrlKey::Drive()
{
    if (Key().type == TransType::Vov && !m_state->transitionPvwOn && Key().status == COMP_FADE_IN &&
        m_state->ats.change.Has(AtsChange::Start)) {
        SetVovBlanked();
    }
    DrvFader();
    DrvPriority();
    DrvOpacity();
    DrvAdditive();
    DrvMisc();
}

KeyPreview CMeCtrlKey::OwnPreviewMode() const
{
    const int first = PVW_KEY1 + m_nKeyIndex * kPvwModesPerKeyer;
    const bool own = m_state->pvwMode >= first && m_state->pvwMode < first + kPvwModesPerKeyer;
    return own ? GetPreviewMode() : KeyPreview::None;
}

bool CMeCtrlKey::IsPermanentKeyPreviewOn() const
{
    return Key().permanentPvw &&
           (m_state->pvwMode == PVW_PERMANENT_KEY_BW || m_state->pvwMode == PVW_PERMANENT_KEY);
}

// A key that moves by its own opacity, or by the effect device, lies on both paths.
EComponentStatus CMeCtrlKey::ShownStatus() const
{
    const TMeCtrlState::TKey& key = Key();
    const EComponentStatus status = m_state->transitionPvwOn ? key.statusPvw : key.status;
    if (key.type != TransType::Vov) {
        return IsMidFade() ? COMP_IN : status;
    }
    if (m_state->transitionPvwOn) {
        return status;
    }
    if (key.vovBlanked) {
        return COMP_OUT;
    }
    return status != COMP_OUT && m_state->ats.amount != 0 ? COMP_IN : status;
}

void CMeCtrlKey::DrvFader()
{
    if (Key().vovRequested != Key().vovApplied) {
        return;
    }
    DrvBypass(ShownStatus());
    if (ShowsKeyPreview()) {
        PathB().ctrl_02->SetMixerBypass(Key().assignPvw, !IsKeyPreviewOn());
    }
    if (m_state->IsFadedToBlack()) {
        PathB().ctrl_02->SetMixerBypass(Key().assignPvw, true);
    }
}

void CMeCtrlKey::DrvBypass(EComponentStatus status)
{
    if (!ASSERT_TEXT(status <= COMP_IN_FADE_OUT, "false")) {
        return;
    }
    const bool out = status == COMP_OUT;
    PathA().ctrl_02->SetMixerBypass(Key().assign, out || status == COMP_FADE_IN);
    PathB().ctrl_02->SetMixerBypass(Key().assignPvw, out || status == COMP_FADE_OUT);
    PathC().ctrl_02->SetMixerBypass(Key().assign, out);
}

void CMeCtrlKey::DrvPriority()
{
    const TMeCtrlState::TKey& key = Key();
    const auto own = static_cast<unsigned>(m_nKeyIndex);
    Feed(PathA(), key.assign, own, own);
    DrvPreviewChannels();

    // Where the transition changes a key, or its place, the wipe's border shows in it.
    if (ASSERT_TEXT(key.status <= COMP_IN_FADE_OUT, "false")) {
        const bool changes =
            IsFading() ? !IsMidFade() && key.type != TransType::Vov : key.assign != key.assignPvw;
        Feed(PathC(), key.assign, changes ? kBorderChannel : own, own);
    }
}

void CMeCtrlKey::DrvPreviewChannels()
{
    const int stage = Key().assignPvw;
    const auto own = static_cast<unsigned>(m_nKeyIndex);
    const KeyPreview kind = OwnPreviewMode();
    if (!IsKeyPreviewOn() || IsTransitionActive() || kind == KeyPreview::Color) {
        Feed(PathB(), stage, own, own);
    } else if (kind == KeyPreview::Aka) {
        Feed(PathB(), stage, own, kBorderChannel);
    } else {
        // The permanent key preview, and a mask preview, show the key signal as the black-and-white one does.
        Feed(PathB(), stage, kMatteChannel, own);
    }
}

// A key at rest is opaque; the bypass bits decide whether it is seen.
void CMeCtrlKey::DrvOpacity()
{
    const int level = Key().amount >> 5;
    const bool opaque = Key().amount == 0 || level == kUnityLevel - 1;
    const auto opacity = static_cast<std::uint16_t>(opaque ? kUnityLevel : level);
    *m_hardware->timeslice[m_nKeyIndex].rwFillOpacity = opacity;
    *m_hardware->timeslice[m_nKeyIndex].rwCutOpacity = opacity;
}

void CMeCtrlKey::DrvAdditive()
{
    const bool showsKeySignal = OwnPreviewMode() == KeyPreview::BlackAndWhite || IsPermanentKeyPreviewOn();
    PathB().ctrl_02->SetMixerAdditive(Key().assignPvw, IsTransitionActive() || !showsKeySignal);
    PathC().ctrl_02->SetMixerAdditive(Key().assign, !IsFading());
}

// The bit is low while the key goes through the effect device.
void CMeCtrlKey::DrvMisc()
{
    m_hardware->timeslice[m_nKeyIndex].ctrl_10->videoOverVideo = !Key().vovApplied || Key().vovBlanked;
}

void CMeCtrlKey::SetVovBlanked()
{
    if (Key().vovBlanked || m_state->loopDelay == 0 || !Key().vovApplied) {
        return;
    }
    CTickScheduler& scheduler = *CTickScheduler::GetInstance();
    Key().vovBlanked = scheduler.ScheduleAfter<&CMeCtrlKey::CallbackSetVovBlankedOff>(
                           m_state->loopDelay, m_unblankJob, this) == 0;
}

// A fader that rests on its first step still counts as starting, and must not blank the key for good.
void CMeCtrlKey::CallbackSetVovBlankedOff()
{
    m_unblankJob = {};
    Key().vovBlanked = false;
    DrvFader();
    DrvMisc();
}

}  // namespace mixer
