// The client as aux buses, the transform engine and a coupled bank see it.
#include "mixer/video/transition/client/transi_core_client.h"

#include "mixer/core/scheduling/video_lock.h"
#include "mixer/video/transition/client/transi_cores.h"

namespace mixer {

// A false from the core does not reach the caller. It only makes the transition object take over
// the keyword flags, and the answer is true either way.
bool CTransiCoreClient::CheckFxStream(FxStreams streams)
{
    if (!m_core->CheckFxStream(streams)) {
        SetFeedback();
    }
    return true;
}

bool CTransiCoreClient::CheckFxStream(FxStreams streams, std::uint8_t receiverCo)
{
    if (!m_core->CheckFxStream(streams, receiverCo)) {
        SetFeedback();
    }
    return true;
}

bool CTransiCoreClient::SetFxStream(FxStreams streams, std::uint8_t mode)
{
    m_core->SetFxStream(streams, mode);
    SetFeedback();
    return true;
}

void CTransiCoreClient::SetFxStream(FxStreams streams)
{
    m_core->SetFxStream(streams);
    SetFeedback();
}

void CTransiCoreClient::CheckAndSetFxStream(FxStreams streams)
{
    m_core->CheckAndSetFxStream(streams);
    SetFeedback();
}

// The core takes in the new effect first and is driven last, so that the bank is driven from the
// state that belongs to that effect.
void CTransiCoreClient::NewEffectLoaded()
{
    m_core->NewEffectLoaded();
    SetFeedback();
    m_core->Drive();
}

void CTransiCoreClient::newVOVEffectLoaded()
{
    m_core->NewVovEffectLoaded();
    SetFeedback();
    m_core->Drive();
}

void CTransiCoreClient::SetChannelPriority(const CChannelList* list)
{
    m_core->SetChannelPriority(list);
    m_core->Drive();
    SetFeedback();
}

// One keyer that is both part of the tally calculation and in the transform engine is enough. The
// trigger is only set here, never taken back.
void CTransiCoreClient::TallyStatus(const CTallyStatus* status)
{
    for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
        if (status->GetTallyCalculation(keyer) && m_param.GetVovOn(keyer) != 0) {
            public_TriggerTally = true;
        }
    }
}

void CTransiCoreClient::Cut(CVideoObjectMsg& msg)
{
    KwCut(msg);
    SetFeedback();
}

void CTransiCoreClient::Fader(CVideoObjectMsg& msg)
{
    KwFader(msg);
    SetFeedback();
}

void CTransiCoreClient::StartAuto(CVideoObjectMsg& msg)
{
    KwStartAuto(msg);
    SetFeedback();
}

// With HALF_ME_MOVES_ONLY a coupled bank still follows Cut, Fader and StartAuto, but preview,
// method and type are dropped without feedback.
void CTransiCoreClient::TransPvw(CVideoObjectMsg& msg)
{
    if (!IsMovesOnlyHalf()) {
        KwTransPVW(msg);
        SetFeedback();
    }
}

void CTransiCoreClient::TransMethod(CVideoObjectMsg& msg)
{
    if (!IsMovesOnlyHalf()) {
        KwTransMethod(msg);
        // Set whether or not the keyword was accepted, so a refused method is reported back too.
        m_param.SetFeedbackFlag(TransiKeyword::TransMethod);
        SetFeedback();
    }
}

void CTransiCoreClient::TransitionType(CVideoObjectMsg& msg)
{
    if (!IsMovesOnlyHalf()) {
        KwTransitionType(msg);
        SetFeedback();
    }
}

// A moves-only half ignores coupled previews, so it never stands in the way of one.
bool CTransiCoreClient::CheckPvwPossible()
{
    return IsMovesOnlyHalf() ||
           (!IsAkaPreview(m_param.GetPreviewMode()) && !PreviewCore().CheckPvwPossibility());
}

void CTransiCoreClient::SetCoupledPreview(EPvwMode mode, bool on)
{
    if (IsMovesOnlyHalf()) {
        return;
    }
    if (!on) {
        SetPreview(mode, false);
    } else if (mode >= PVW_KEY1 && mode <= PVW_MASK4) {
        // Each key or mask from PVW_KEY1 to PVW_MASK4 becomes the one coupled key preview.
        // Switching on with another mode changes nothing, while switching off passes the mode on
        // as it came.
        SetPreview(PVW_COUPLED_KEY, true);
    }
    SetFeedback();
}

bool CTransiCoreClient::IsSetMethodPossible(std::uint8_t method)
{
    return IsMovesOnlyHalf() || m_cores->blackPreset.IsSetMethodPossible(method);
}

// The first background answers for both. Without coupling, or as the upstream half, the answer is
// false whatever is selected.
bool CTransiCoreClient::IsBgndNTB()
{
    const EHalfMeCouple mode = m_param.GetHalfMeCoupledMode();
    return mode != HALF_ME_NONE && mode != HALF_ME_UPSTREAM && mode <= HALF_ME_MOVES_ONLY &&
           m_param.IsSelected(Comp::BgndA);
}

// An upstream half leaves its selection alone and only reports it. The other coupled modes apply
// the change like an ordinary next-transition command.
void CTransiCoreClient::SetBgndNTB(bool on)
{
    const EHalfMeCouple mode = m_param.GetHalfMeCoupledMode();
    if (mode == HALF_ME_NONE || mode > HALF_ME_MOVES_ONLY) {
        return;
    }
    if (mode != HALF_ME_UPSTREAM) {
        const std::array<std::uint8_t, 2> value{Comp::BgndA, on};
        CVideoObjectMsg msg;
        // The message only views these two bytes, component and state, so the array has to live
        // until the keyword has been handled.
        msg.data = value;
        KwNextTransition(msg);
    }
    m_param.SetFeedbackFlag(TransiKeyword::NextTransBits);
    SetFeedback();
}

}  // namespace mixer
