// Small events from one task to another, for when a message would be too much: a queue of events with
// parameters, and a bare notice. Not for interrupt level.
#pragma once

#include "framework/base/semaphores.h"
#include "framework/time/tsm_time.h"

#include <array>

namespace rse {

struct TaskEvent
{
    enum class Type : std::uint32_t
    {
        None = 0,
        UpStreamMsgReceived = 101
    };

    Type type = Type::None;
    std::uint16_t id = 0;
    std::uint32_t parameter1 = 0;
    std::uint32_t parameter2 = 0;
    TsmTime time;
};

// The consumer waits, then pops. The first wait returns at once, and the pop after it finds nothing.
class EventQueue
{
public:
    static constexpr std::size_t kSlots = 30;

    // Stamped with the current system time.
    RetVal PostEvent(TaskEvent::Type type, std::uint16_t id);

    // A full queue refuses the event with -1.
    RetVal PostEvent(const TaskEvent& event);

    // -1 when the queue is empty.
    RetVal PopNextEvent(TaskEvent& event);

    RetVal WaitForEvent() { return m_posted.Take(); }
    bool EventAvail() { return WaitForEvent() == kOk; }
    std::size_t NumOfEventsAvail() const { return m_count; }
    void Flush();

private:
    CountingSemaphore m_posted;
    std::array<TaskEvent, kSlots> m_events;
    std::size_t m_readIndex = 0;
    std::size_t m_count = 0;
};

class EventNotice
{
public:
    RetVal PostEvent();

    // Takes one notice, waiting at most `timeout` ticks for it.
    bool EventAvail(std::uint32_t timeout = 0);

    os::SEM_ID GetSemRef() const { return m_posted.GetSemRef(); }
    std::uint32_t GetNumOfEvents() const { return m_count; }

private:
    CountingSemaphore m_posted{Queueing::Fifo, 0};
    std::uint32_t m_count = 0;
};

}  // namespace rse
