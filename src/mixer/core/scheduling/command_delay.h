// Holds back one keyword's set or event until the dominant field, or for a number of ticks, and then hands it
// to its owner again. The handler asks first, on every pass, and stops when the answer is no:
//
//     if (msg.IsSet() && !m_programDelay.ExecuteNow(msg)) {
//         return;
//     }
//
// Only the latest message is held, without allocating. Used under the video-object lock.
//
// A message whose work may be long (a memory's read of a big register) is not run inside the field tick,
// where nothing can be cut into slices: the tick of the dominant field only marks it due, and the command
// task runs it at its next pass, still in that field, where the work may hand the lock over between fields.
#pragma once

#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/core/scheduling/tick_scheduler.h"

#include <vector>

namespace mixer {

class CMessageTarget;

// Where a held message runs once its field has come.
enum class EDelayedRun
{
    InTheTick,     // within the field tick
    ByCommandTask  // by the command task, right after the tick that made it due
};

enum EFieldDominance : int
{
    FIELD_ANY = 0,
    FIELD_1 = 1,
    FIELD_2 = 2
};

class CCommandDelay : public CObject
{
public:
    explicit CCommandDelay(CMessageTarget* owner) : pcVo(owner) {}
    ~CCommandDelay() override;
    CCommandDelay(const CCommandDelay&) = delete;
    CCommandDelay& operator=(const CCommandDelay&) = delete;

    const char* GetName() const override { return "CMD_DELAY"; }

    // Whether this is a dominant field.
    bool ExecuteNow() const;

    // False when the message has been held: for the dominant field, or for `delay` ticks. A message that
    // replaces a held one keeps that one's time.
    bool ExecuteNow(const CVideoObjectMsg& msg);
    bool ExecuteNow(const CVideoObjectMsg& msg, EDelayedRun run);
    bool ExecuteNow(const CVideoObjectMsg& msg, std::uint8_t delay);

    // Whether the handler is running for the held message.
    bool IsDelayedExecution() const { return m_delayedExecution; }
    // Whether a message is held that has not run yet.
    bool Holds() const { return !m_delayedExecution && (m_due || static_cast<bool>(m_job)); }
    // Whether `msg` is one that would take the place of the held message.
    static bool CanReplace(const CVideoObjectMsg& msg);

    // Runs the held messages that their field made due for the command task, in the order they came due.
    // Called by the command task, holding the lock once.
    static void RunDueMessages();

    // For a handler that refuses a message without asking: a held one would otherwise come again for ever.
    void DropIfDelayed();
    // Forgets a message that is held and has not run yet, for a later one that the handler runs at once
    // without holding it: the later message is the latest word, as one that replaces a held one is.
    void DropHeld();

    void SetFieldDominancePreset(int fdPreset);
    int GetFieldDominancePreset() const { return m_fdPreset; }

    // Replaces the held message without starting a job.
    void PutMsgToBuffer(const CVideoObjectMsg& msg);

private:
    void ExecuteDelayedMessage();
    void MarkDue();
    void RunHeldMessage();
    void ExecuteOnce();
    void Release();
    void Trace(const char* text) const;

    CMessageTarget* pcVo = nullptr;
    int m_fdPreset = FIELD_ANY;
    JobId m_job;
    bool m_delayedExecution = false;
    EDelayedRun m_run = EDelayedRun::InTheTick;
    bool m_due = false;      // the field has come: the command task runs the held message next
    bool m_runsDue = false;  // the command task runs it now: the field was checked when it came due
    CVideoObjectMsg m_storedMsg;
    // Room for the longest value that is held: a memory's select by name, with a 32-character name.
    std::array<std::uint8_t, 64> cmdBuffer{};

    // The delays whose held message is due, oldest first.
    static inline std::vector<CCommandDelay*> s_due;
};

}  // namespace mixer
