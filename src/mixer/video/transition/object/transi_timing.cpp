// Cut, auto and fader in time. A source may have a trigger command and a pre-roll time, such as a clip player
// that has to start first: the move fires the triggers of all that it brings on air and then waits for the
// slowest. A cut also waits for the dominant field. A held command comes back through the same handler.
#include "mixer/video/transition/object/transi.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/video/buses/crossbar.h"
#include "mixer/video/keyer/object/key_base.h"

namespace mixer {
namespace {

constexpr int kAutoStartedArgument = 2;

int ComponentOf(const CVideoObjectMsg& msg)
{
    return msg.Reader().U8();
}

}  // namespace

// A second command during a pre-roll goes through at once, and the first still follows.
bool CTransi::PreRollIsOver(const CVideoObjectMsg& msg, int comp)
{
    if (comp >= kPreRollComponents) {
        return true;
    }
    PreRoll& preRoll = m_preRoll[comp];
    const bool comesBack = preRoll.delay->IsDelayedExecution() || m_pCutDelay[comp]->IsDelayedExecution();
    bool over = false;
    if (preRoll.busy || comesBack || preRoll.schedule.IsTriggerExecution()) {
        over = preRoll.delay->ExecuteNow(msg, 0);
    } else {
        preRoll.busy = true;
        over = preRoll.delay->ExecuteNow(msg, SearchForExecutionDelay(comp, false, &preRoll.schedule, false));
        preRoll.schedule.Trigger();
    }
    if (over) {
        preRoll.busy = false;
    }
    return over;
}

bool CTransi::IsSharedWithPartner(int comp) const
{
    return m_pcHalfMeCouple != nullptr && (comp == Comp::Master || comp == Comp::FadeToBlack);
}

void CTransi::KwCut(CVideoObjectMsg& msg)
{
    NoCheck(msg);
    if (!Applies(msg)) {
        return;
    }
    const int comp = ComponentOf(msg);
    const bool isEvent = msg.argumentClass == AC_EVENT;
    if (isEvent && msg.senderAddr.sin_addr.s_addr != 0) {
        m_originator = msg.senderAddr.sin_addr.s_addr;
    }
    if (!PreRollIsOver(msg, comp) || (comp < VID_COMP_COUNT && !m_pCutDelay[comp]->ExecuteNow(msg))) {
        return;
    }
    if (!isEvent) {
        msg.bfd.drive = false;
        return;
    }
    if (IsSharedWithPartner(comp)) {
        m_pcHalfMeCouple->Cut(msg);
    }
    ApplyKeyword(msg);
    Mark(msg, Marks::Flagged);
    MarkFeedback(msg, {Kw::VCAmount});
}

void CTransi::KwStartAuto(CVideoObjectMsg& msg)
{
    if (Applies(msg) && msg.argumentClass == AC_EVENT) {
        const int comp = ComponentOf(msg);
        if (!PreRollIsOver(msg, comp)) {
            return;
        }
        if (IsSharedWithPartner(comp)) {
            m_pcHalfMeCouple->StartAuto(msg);
        }
        ApplyKeyword(msg);
        m_originator = msg.senderAddr.sin_addr.s_addr;
        SetFeedback();
    } else if (msg.bfd.actuate) {
        msg.bfd.drive = false;
    }
    NoCheck(msg);
    if (msg.bfd.drive) {
        // The address tells the listeners whose auto it is.
        Trigger(SystemEvent::AutoTransitionStarted, kAutoStartedArgument, m_tCdCo);
    }
}

void CTransi::KwFader(CVideoObjectMsg& msg)
{
    if (Applies(msg)) {
        ApplyFader(msg);
    }
    if (msg.bfd.check) {
        Amount value = m_faderValue;
        msg.result = Analog{msg.bfd.checkStored ? value : m_faderValue, kAmountRange}.Check(msg.bfd.andInit);
    }
    Answer(msg, m_param.GetFaderPos());
}

// The operator's hand cannot wait, so all triggers fire at once.
void CTransi::ApplyFader(CVideoObjectMsg& msg)
{
    CScheduleDelay& schedule = m_preRoll[Comp::Master].schedule;
    if (!schedule.IsTriggerExecution()) {
        SearchForExecutionDelay(Comp::Master, false, &schedule, true);
        schedule.Trigger(true);
    }

    if (m_pcHalfMeCouple != nullptr && IsSetClass(msg.argumentClass)) {
        CVideoObjectMsg copy = msg;
        m_pcHalfMeCouple->Fader(copy);
    } else if (msg.argumentClass == AC_ABSOLUTE) {
        m_param.SetFirstFaderTouch(false);
    }
    if (ApplyKeyword(msg) && !msg.bfd.feedbackUnicast) {
        Mark(msg, Marks::Both);
        m_originator = msg.senderAddr.sin_addr.s_addr;
    }
}

std::uint8_t CTransi::SearchForExecutionDelay(int comp, bool asSource, CScheduleDelay* schedule, bool fader)
{
    if (schedule == nullptr) {
        return 0;
    }
    // A forced recall can make two banks feed each other.
    if (!std::exchange(m_searching, true)) {
        if (comp == Comp::Master) {
            CollectSelected(asSource, schedule, fader);
        } else if (Comp::IsKeyer(comp) && m_param.GetCompAmount(comp) <= VC_AMOUNT_MIN &&
                   m_param.GetBusEnableFlags(comp)) {
            CollectKeyer(comp, schedule);
        }
        m_searching = false;
    }
    return schedule->GetDelay();
}

void CTransi::CollectSelected(bool asSource, CScheduleDelay* schedule, bool fader)
{
    const CCrossbar* crossbar = FindCrossbar(m_tCdCo.cd);
    const int background = asSource ? Comp::BgndA : Comp::BgndB;
    for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
        if (!m_param.IsSelected(comp) || (!asSource && !m_param.GetBusEnableFlags(comp)) ||
            !BringsNewSource(comp, asSource, fader)) {
            continue;
        }
        if (Comp::IsKeyer(comp)) {
            CollectKeyer(comp, schedule);
        } else if (comp == background && crossbar != nullptr) {
            schedule->InsertSource(asSource ? crossbar->GetPgmSource() : crossbar->GetPstSource());
        }
    }
}

// Outside the product family a fader fires each trigger only once, however long it dwells at the start.
bool CTransi::BringsNewSource(int comp, bool asSource, bool fader)
{
    if (IsMerloMf()) {
        return AtEdgeUnipolar12(m_param.GetTransition());
    }
    const Amount amount = m_param.GetCompAmount(comp);
    const Amount before = std::exchange(m_lastFaderAmount[comp], fader ? amount : kNoFaderAmount);
    return asSource ? amount >= VC_AMOUNT_MAX : amount <= VC_AMOUNT_MIN && (!fader || amount != before);
}

void CTransi::CollectKeyer(int comp, CScheduleDelay* schedule)
{
    if (auto* keyer = FindObject<CKeyBase>({m_tCdCo.cd, Comp::CoOf(comp)})) {
        keyer->SearchForExecutionDelay(schedule);
    }
}

}  // namespace mixer
