/*
 * Keeps the latest user events in an array that wraps round and turns them into text on request.
 * wvEvent stamps a record with the clock and the calling task and copies the first bytes of the
 * caller's data. eventLogText walks the same array from the oldest record left to the newest. Both
 * go by one running count, which gives the next slot and tells how many records still hold.
 */
#include "platform/kernel/event_log.h"

#include "platform/io/console.h"
#include "platform/kernel/system_clock.h"
#include "platform/kernel/task.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <array>

namespace os {
namespace {

constexpr std::size_t kEventsKept = 4096;
constexpr std::size_t kDataKept = 32;

struct Event
{
    std::uint64_t tick = 0;
    int microseconds = 0;
    TASK_ID task = 0;  // 0 at interrupt level
    int id = 0;
    std::size_t size = 0;
    std::array<unsigned char, kDataKept> data{};
};

std::array<Event, kEventsKept> events;
std::size_t eventCount = 0;

// Stopping clears only the count; the old records stay in the array, but the walk no longer
// reaches them.
const Service kService{Stage::Kernel, nullptr, [] { eventCount = 0; }};

}  // namespace

STATUS wvEvent(int eventId, const void* data, std::size_t size)
{
    const SystemClock& clock = SystemClock::Get();
    Event& event = events[eventCount++ % kEventsKept];
    event.tick = clock.Ticks();
    event.microseconds = static_cast<int>(clock.AfterTick() / 1000);
    event.task = intContext() ? 0 : taskIdSelf();
    event.id = eventId;
    event.size = data ? std::min(size, kDataKept) : 0;
    // A reused slot keeps older bytes beyond `size`, so readers must stop there.
    std::copy_n(static_cast<const unsigned char*>(data), event.size, event.data.begin());
    return OK;
}

std::string eventLogText()
{
    std::string text;
    // After 5000 events the walk starts at 5000 - 4096 = 904, the oldest one not overwritten;
    // after 10 it starts at 0.
    for (std::size_t index = eventCount - std::min(eventCount, kEventsKept); index < eventCount; ++index) {
        const Event& event = events[index % kEventsKept];
        const char* task = event.task == 0 ? "interrupt" : taskName(event.task);
        text += format("%8llu +%5d us  %-16s event %d", static_cast<unsigned long long>(event.tick),
                       event.microseconds, task ? task : "(ended)", event.id);
        for (std::size_t byte = 0; byte < event.size; ++byte) {
            text += format(" %02x", event.data[byte]);
        }
        text += '\n';
    }
    return text;
}
SHELL_COMMAND_AS(
    "wvShow", +[] { print(eventLogText()); }, "the latest user events");

}  // namespace os
