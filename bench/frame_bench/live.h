// The whole application on the real clock and real sockets, for the measures that count how late the field
// tick comes while the frame works. The bare timer and the senders are host threads of their own and never
// call into the platform.
#pragma once

#include "support/mixer/test_panel.h"
#include "support/platform_test.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

// Four loopback addresses side by side, 127.a.b.240 to 127.a.b.243, of the frame, the panels, the bare
// sender and the file server. Each process of the bench takes a block that no other process uses at its
// start, so that two benches on one machine each have their own; the ports stay the frame's own.
extern const char* const kFrameAddress;
extern const char* const kPanelAddress;
extern const char* const kBareAddress;
extern const char* const kServerAddress;

sockaddr_in AddressOf(const char* address, std::uint16_t port);
// A UDP socket on the panel port of `address`, whose receives give up after a tenth of a second.
int PanelSocket(const char* address);
// Sends one message as a panel does, in a datagram of its own.
void SendMessage(int socket, const test::Message& message);

// Hears what the frame sends to a panel socket, on a host thread of its own: a task that waited in a receive
// would hold up every task and the field tick.
class Listener
{
public:
    explicit Listener(int socket);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // The first message to `target` heard since the last call, if one came; what came before it is dropped.
    std::optional<test::Message> Take(test::Target target);
    // Stops listening, before the socket is closed.
    void Stop();

private:
    void Run();

    int m_socket = -1;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::vector<test::Message> m_heard;
    std::thread m_thread;
};

// How late, in seconds, the field ticks and the bare timer came while something ran.
struct Ticks
{
    std::vector<double> frame;
    std::vector<double> bare;
    // Of the field ticks, those that came in at a task's platform call because the task ran past their due
    // time: the frame's own work, or a file call that it makes in place. The others came while every task
    // waited, and only the host's waking of the frame made them late, as it makes the bare timer.
    std::vector<double> heldUp;
    // The longest stretch that a task held the video lock meanwhile, on the host's monotonic clock: what the
    // refresh of the boards waited for on air. It holds what the tick lateness cannot show: a task that waits
    // for the host's disk with the lock (the file call runs aside, so the ticks come in on time) keeps the
    // refresh from its field all the same.
    double longestHold = 0;
    // The refreshes that gave up waiting a field for the video lock meanwhile: fields in which the boards
    // kept the registers of the field before, though the tick came on time.
    std::uint32_t lockTimeouts = 0;
};

// Three rows of the table: the latest field tick of `ticks` beside the bare timer's latest and half a
// millisecond, naming the latest of those that a task held up; the longest hold of the video lock on the
// wall clock beside the big show's budget for a stretch; and the refreshes that timed out on the lock beside
// 0.
void ReportLateness(const std::string& measure, const Ticks& ticks);

// Sleeps to absolute deadlines one field apart, as the platform's clock does, and notes how late it wakes. It
// is an ordinary thread of the process, at the niceness of the thread that makes it, and works `share` of
// each field after it wakes (none for a bare sleeper).
class BareTimer
{
public:
    explicit BareTimer(int rate, double share = 0);
    ~BareTimer();
    BareTimer(const BareTimer&) = delete;
    BareTimer& operator=(const BareTimer&) = delete;

    std::vector<double> Stop();

private:
    void Run();

    long m_period = 0;
    double m_share = 0;
    int m_nice = 0;
    std::atomic<bool> m_stop = false;
    std::vector<double> m_lateness;
    std::thread m_thread;
};

// Boots the frame on the real clock and waits until it is on air.
class LiveFrameTest : public test::PlatformTest
{
protected:
    LiveFrameTest();
    void SetUp() override;
    void TearDown() override;

    // Field tick lateness as the frame's clock saw it and as the bare timer did, while `work` runs; the
    // ticks skipped and the refreshes that failed meanwhile count into `skipped`.
    static Ticks Lateness(const std::function<void()>& work);
    // The same over `seconds` of whatever runs meanwhile.
    static Ticks Lateness(int seconds);

    static inline std::uint64_t skipped = 0;
};

}  // namespace bench
