// The whole application on the real clock and real sockets: single-command datagrams over loopback, and how
// late the field tick comes, each beside a bare loop that does the same in the same run. The bare loops and
// the sender are host threads of their own and never call into the platform.

#include "live.h"
#include "measures.h"

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/video/buses/bus_keywords.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace mixer {
namespace {

using bench::AddressOf;
using bench::kBareAddress;
using bench::kFrameAddress;
using bench::kPanelAddress;
using bench::PanelSocket;

constexpr test::Target kProgramBus{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
// The kernel looks at the host's clock at each platform call of the command task's loop, to let a due tick
// in: the video lock's take (whose hold begins at that look) and give (whose hold ends at the look that the
// tick then takes too), the wait for the socket, the receive, the dispatcher's offer of the lock between two
// messages, and the time stamp of the command trace. The ticks of the fields add a few looks of their own,
// and an answer that the panel's socket drops under the flood leaves its datagram uncounted.
constexpr double kLooksPerDatagram = 7.5;

// Sends one read of a program bus to `to`, datagram after datagram, from several threads until told to stop.
// One thread alone sends slower than a bare loop receives.
class Flood
{
public:
    Flood(int socket, sockaddr_in to) : m_socket(socket), m_to(to)
    {
        const test::Bytes run = test::Encode({test::ArgClass::Read, kProgramBus, {}});
        m_datagram = test::Pack(test::U16(static_cast<int>(run.size())), run);
        for (long thread = 0; thread < bench::Setting("FRAME_BENCH_SENDERS", 3); ++thread) {
            m_threads.emplace_back([this] { Run(); });
        }
    }
    ~Flood()
    {
        m_stop = true;
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

private:
    void Run()
    {
        while (!m_stop) {
            sendto(m_socket, m_datagram.data(), m_datagram.size(), 0,
                   reinterpret_cast<const sockaddr*>(&m_to), sizeof m_to);
        }
    }

    int m_socket = -1;
    sockaddr_in m_to{};
    test::Bytes m_datagram;
    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_threads;
};

// Counts what arrives on a socket: datagrams, or the answers to the flood's read within them.
class Counter
{
public:
    Counter(int socket, bool answers) : m_socket(socket), m_answers(answers)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~Counter() { Stop(); }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    long Stop()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_count;
    }

private:
    void Run()
    {
        std::array<std::uint8_t, 2048> buffer{};
        while (!m_stop) {
            const ssize_t size = recv(m_socket, buffer.data(), buffer.size(), 0);
            if (size < 2) {
                continue;
            }
            if (!m_answers) {
                ++m_count;
                continue;
            }
            const std::span<const std::uint8_t> run(buffer.data() + 2, static_cast<std::size_t>(size) - 2);
            for (const test::Message& message : test::Decode(run)) {
                m_count +=
                    message.argClass == test::ArgClass::Answer && message.target == kProgramBus ? 1 : 0;
            }
        }
    }

    int m_socket = -1;
    bool m_answers = false;
    std::atomic<bool> m_stop = false;
    long m_count = 0;
    std::thread m_thread;
};

class LiveBench : public bench::LiveFrameTest
{
protected:
    static void ReportLateness(const std::string& when, const std::vector<double>& frame,
                               const std::vector<double>& bare)
    {
        const double framePercentile = bench::Percentile(frame, 0.99);
        const double barePercentile = bench::Percentile(bare, 0.99);
        bench::Report("field tick lateness p99, " + when + " (" + std::to_string(frame.size()) +
                          " ticks; bare timer " + bench::Milliseconds(barePercentile) + ")",
                      bench::Milliseconds(framePercentile), "bare + 0.5 ms",
                      framePercentile <= barePercentile + 0.5e-3);
    }
};

TEST_F(LiveBench, LoopbackAndTickLateness)
{
    const int seconds = static_cast<int>(bench::Setting("FRAME_BENCH_SECONDS", 10));

    const bench::Ticks idle = Lateness(2 * seconds);
    ReportLateness("idle", idle.frame, idle.bare);

    const int bareSocket = PanelSocket(kBareAddress);
    const int panelSocket = PanelSocket(kPanelAddress);
    double bareRate = 0;
    {
        Counter received(bareSocket, false);
        const Flood flood(panelSocket, AddressOf(kBareAddress, test::TestPanel::kPanelPort));
        const double start = bench::Now();
        os::taskDelay(seconds * os::sysClkRateGet() / 2);
        bareRate = static_cast<double>(received.Stop()) / (bench::Now() - start);
    }

    double servedRate = 0;
    double looksPerDatagram = 0;
    bench::Ticks flooded;
    {
        Counter answers(panelSocket, true);
        const Flood flood(panelSocket, AddressOf(kFrameAddress, test::TestPanel::kPanelPort));
        const double start = bench::Now();
        const std::uint64_t looksBefore = os::sysClkHostLooks();
        flooded = Lateness(seconds);
        const std::uint64_t looks = os::sysClkHostLooks() - looksBefore;
        const long served = answers.Stop();
        servedRate = static_cast<double>(served) / (bench::Now() - start);
        looksPerDatagram = static_cast<double>(looks) / static_cast<double>(std::max(served, 1L));
    }
    close(panelSocket);
    close(bareSocket);

    bench::Report("single-command datagrams served over loopback (bare receive loop " +
                      bench::Rate(bareRate) + ")",
                  bench::Rate(servedRate), "bare x 3/4", servedRate >= bareRate * 3 / 4);
    char looks[32];
    std::snprintf(looks, sizeof looks, "%.2f", looksPerDatagram);
    bench::Report("looks at the host's clock a datagram served, under that flood", looks, "7.5",
                  looksPerDatagram <= kLooksPerDatagram);
    ReportLateness("under that flood", flooded.frame, flooded.bare);
    bench::Report("refreshes skipped, idle and under the flood", std::to_string(skipped), "0", skipped == 0);
    const std::uint32_t timeouts = idle.lockTimeouts + flooded.lockTimeouts;
    bench::Report("refreshes that timed out on the video lock, idle and under the flood",
                  std::to_string(timeouts), "0", timeouts == 0);
}

}  // namespace
}  // namespace mixer
