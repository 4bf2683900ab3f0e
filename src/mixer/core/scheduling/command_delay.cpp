#include "mixer/core/scheduling/command_delay.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/message_target.h"
#include "mixer/core/scheduling/field_parity.h"
#include "mixer/core/scheduling/video_lock.h"
#include "platform/kernel/clock.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugDelay = 0x10;

// Only these can stand in for an earlier message; a step that replaced a step would lose it.
bool CanBeHeld(const CVideoObjectMsg& msg)
{
    return msg.argumentClass == AC_ABSOLUTE || msg.argumentClass == AC_EVENT;
}

}  // namespace

CCommandDelay::~CCommandDelay()
{
    std::erase(s_due, this);
    if (CTickScheduler* scheduler = CTickScheduler::FindInstance()) {
        scheduler->StopBlink(m_job);
    }
}

void CCommandDelay::SetFieldDominancePreset(int fdPreset)
{
    // A preset that no field matches would hold every message for ever.
    const bool valid = ASSERT(fdPreset <= FIELD_2) && fdPreset >= FIELD_ANY;
    m_fdPreset = valid ? fdPreset : FIELD_ANY;
}

bool CCommandDelay::CanReplace(const CVideoObjectMsg& msg)
{
    return msg.IsSet() && CanBeHeld(msg);
}

bool CCommandDelay::ExecuteNow() const
{
    return m_fdPreset == FIELD_ANY || CurrentFieldIndex() == m_fdPreset - FIELD_1;
}

bool CCommandDelay::ExecuteNow(const CVideoObjectMsg& msg)
{
    return ExecuteNow(msg, EDelayedRun::InTheTick);
}

bool CCommandDelay::ExecuteNow(const CVideoObjectMsg& msg, EDelayedRun run)
{
    if (m_delayedExecution) {
        // The command task runs a message whose field has come, though it may run after the field's tick.
        if (!m_runsDue && !ExecuteNow()) {
            Trace("E \n");
            return false;
        }
        Release();
        return true;
    }
    if (!CanBeHeld(msg) || (!m_job && !m_due && ExecuteNow())) {
        return true;
    }

    PutMsgToBuffer(msg);
    if (m_due) {
        return false;
    }
    // Without a command task (a frame that is starting or going) the tick runs it, as any other.
    m_run = yieldingTasks.command != 0 ? run : EDelayedRun::InTheTick;
    if (!m_job) {
        CTickScheduler& scheduler = *CTickScheduler::GetInstance();
        const int result =
            scheduler.RunBlink<&CCommandDelay::ExecuteDelayedMessage>(1, m_job, FirstRun::NextTick, this);
        ASSERT_TEXT(result == os::OK, "result == OK");
    }
    return false;
}

bool CCommandDelay::ExecuteNow(const CVideoObjectMsg& msg, std::uint8_t delay)
{
    if (m_delayedExecution) {
        Release();
        return true;
    }
    if (delay == 0 || !CanBeHeld(msg)) {
        return true;
    }

    PutMsgToBuffer(msg);
    if (!m_job) {
        const int result =
            CTickScheduler::GetInstance()->ScheduleAfter<&CCommandDelay::ExecuteOnce>(delay, m_job, this);
        ASSERT_TEXT(result == os::OK, "result == OK");
    }
    return false;
}

void CCommandDelay::DropIfDelayed()
{
    if (m_delayedExecution) {
        Release();
    }
}

void CCommandDelay::DropHeld()
{
    if (m_delayedExecution) {
        return;
    }
    CTickScheduler::GetInstance()->StopBlink(m_job);
    m_due = false;
    std::erase(s_due, this);
}

void CCommandDelay::PutMsgToBuffer(const CVideoObjectMsg& msg)
{
    ASSERT_TEXT(msg.GetByteCount() <= cmdBuffer.size(), "msg.byteCount <= sizeof(cmdBuffer)");
    const ByteSpan value = msg.data.first(std::min(msg.data.size(), cmdBuffer.size()));
    std::ranges::copy(value, cmdBuffer.begin());
    m_storedMsg = msg;
    // Coupled banks get the message now, and hold it themselves if they must.
    m_storedMsg.bfd.coupled = true;
    m_storedMsg.command = {};
    m_storedMsg.data = ByteSpan(cmdBuffer).first(value.size());
}

void CCommandDelay::ExecuteDelayedMessage()
{
    if (m_run == EDelayedRun::ByCommandTask) {
        if (!ExecuteNow()) {
            Trace("E \n");
            return;
        }
        MarkDue();
        return;
    }
    m_delayedExecution = true;
    m_storedMsg.bfd.substitute = true;
    pcVo->ParseMessage(m_storedMsg);
    m_delayedExecution = false;
}

// The tick of the dominant field hands the message to the command task; the job ends here.
void CCommandDelay::MarkDue()
{
    CTickScheduler::GetInstance()->StopBlink(m_job);
    m_due = true;
    s_due.push_back(this);
}

void CCommandDelay::RunDueMessages()
{
    while (!s_due.empty()) {
        CCommandDelay* const delay = s_due.front();
        s_due.erase(s_due.begin());
        delay->RunHeldMessage();
    }
}

void CCommandDelay::RunHeldMessage()
{
    m_due = false;
    m_runsDue = true;
    m_delayedExecution = true;
    m_storedMsg.bfd.substitute = true;
    pcVo->ParseMessage(m_storedMsg);
    m_delayedExecution = false;
    m_runsDue = false;
    m_run = EDelayedRun::InTheTick;
}

// The job ends here whether or not the handler asked, and must not go on looking pending.
void CCommandDelay::ExecuteOnce()
{
    ExecuteDelayedMessage();
    m_job = {};
}

void CCommandDelay::Release()
{
    CTickScheduler::GetInstance()->StopBlink(m_job);
    Trace("EOK \n\n");
}

void CCommandDelay::Trace(const char* text) const
{
    if (m_debugLevel > 1 && Debugs(kDebugDelay)) {
        DebugPrint("%s", text);
    }
}

}  // namespace mixer
