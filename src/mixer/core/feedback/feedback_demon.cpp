#include "mixer/core/feedback/feedback_demon.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr _TCmdDestObj kTimelines{0x53, 0x01};

}  // namespace

int g_maxNumSendPerTick = 4;
SHELL_VARIABLE(g_maxNumSendPerTick, "feedback datagrams after which the feedback demon pauses for a tick");

int g_printExtraFbFieldDelays = 0;
SHELL_VARIABLE(g_printExtraFbFieldDelays, "not 0: print FD at each pause of the feedback demon");

CFeedbackDemon::CFeedbackDemon() : m_pcDataBase(CDataBase::GetInstance())
{
    SetDebug(kDefaultDebugMask);
}

void CFeedbackDemon::MakeFeedbacks()
{
    const CMsgBox* box = CMsgBox::FindInstance();
    m_baseline = ASSERT_TEXT(box, "FALSE") ? box->GetLastMulticastFeedbackMessageNumber() : 0;
    m_inOwnTask = os::taskIdSelf() == yieldingTasks.feedbackDemon;

    if (auto* timelines = m_pcDataBase->GetEntry(kTimelines).TryAs<CFeedbackPreparerIfc>()) {
        timelines->prepareFeedback();
    }

    // By index: the walk yields the lock, and the list is read afresh after each object.
    const std::vector<CMessageTarget*>& targets = m_pcDataBase->MessageTargets();
    for (std::size_t index = 0; index < targets.size(); ++index) {
        AnswerDueKeywords(*targets[index]);
        PauseAfterQuota();
        OfferLock();
    }
}

void CFeedbackDemon::AnswerDueKeywords(CMessageTarget& target) const
{
    for (EFbMode mode = FB_RESTART; target.AnyFeedbackBitSet(); mode = FB_CONTINUE) {
        CVideoObjectMsg msg;
        msg.bfd.feedbackMulticast = true;
        if (!target.GenerateFeedback(msg, mode)) {
            return;
        }
        os::taskPreemptionPoint();
        OfferLock();
    }
}

void CFeedbackDemon::PauseAfterQuota()
{
    const CMsgBox* box = CMsgBox::FindInstance();
    if (box == nullptr) {
        return;
    }
    const std::uint32_t number = box->GetLastMulticastFeedbackMessageNumber();
    if (number - m_baseline < static_cast<std::uint32_t>(g_maxNumSendPerTick)) {
        return;
    }

    m_baseline = number;
    if (g_printExtraFbFieldDelays != 0) {
        os::printf(" FD");
    }
    LeaveVideoLockFor(1);
}

void CFeedbackDemon::OfferLock() const
{
    if (operationPhase < OP_NORMAL) {
        return;
    }
    if (m_inOwnTask) {
        YieldVideoLock(ELockRequest::None);
    } else {
        ReportNonYieldingTask("MakeFeedbacks");
    }
}

}  // namespace mixer
