#include "live.h"

#include "big_show.h"
#include "measures.h"

#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/startup/entry.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {
namespace {

constexpr int kSecondsToAir = 60;

// Tick lateness as the platform's clock saw it, noted by a clock hook while recording: of all ticks, and of
// those that a task held up.
std::vector<double> tickLateness;
std::vector<double> heldUpLateness;
bool recording = false;

// The ports that the frame listens on at its address, and those of the file server's address.
constexpr std::uint16_t kTftpPort = 6969;
constexpr std::uint16_t kServerPorts[] = {kTftpPort, 16971};
constexpr int kBlocks = 250 * 250;

// Whether a UDP socket of this process can have the port of the address to itself now.
bool Free(const std::string& address, std::uint16_t port)
{
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (probe < 0) {
        return false;
    }
    const sockaddr_in local = AddressOf(address.c_str(), port);
    const bool free = bind(probe, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    close(probe);
    return free;
}

struct Block
{
    std::string frame;
    std::string panel;
    std::string bare;
    std::string server;
};

Block BlockAt(int index)
{
    const std::string prefix =
        "127." + std::to_string(1 + index / 250) + "." + std::to_string(index % 250) + ".";
    return {prefix + "240", prefix + "241", prefix + "242", prefix + "243"};
}

// The first block, from one that the process's number picks, whose ports are all free; the first block of
// all where the host has none free, which the bench then reports as it binds.
Block ChooseBlock()
{
    const int start = static_cast<int>(getpid() % kBlocks);
    for (int step = 0; step < 64; ++step) {
        const Block block = BlockAt((start + step * 997) % kBlocks);
        const bool free =
            Free(block.frame, test::TestPanel::kPanelPort) && Free(block.frame, kTftpPort) &&
            Free(block.panel, test::TestPanel::kPanelPort) && Free(block.bare, test::TestPanel::kPanelPort) &&
            std::ranges::all_of(kServerPorts, [&](std::uint16_t port) { return Free(block.server, port); });
        if (free) {
            return block;
        }
    }
    return BlockAt(0);
}

const Block& Chosen()
{
    static const Block chosen = ChooseBlock();
    return chosen;
}

}  // namespace

const char* const kFrameAddress = Chosen().frame.c_str();
const char* const kPanelAddress = Chosen().panel.c_str();
const char* const kBareAddress = Chosen().bare.c_str();
const char* const kServerAddress = Chosen().server.c_str();

sockaddr_in AddressOf(const char* address, std::uint16_t port)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    inet_pton(AF_INET, address, &socketAddress.sin_addr);
    return socketAddress;
}

int PanelSocket(const char* address)
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const timeval patience{.tv_sec = 0, .tv_usec = 100'000};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    const sockaddr_in local = AddressOf(address, test::TestPanel::kPanelPort);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ADD_FAILURE() << "cannot bind " << address;
    }
    return socket;
}

void SendMessage(int socket, const test::Message& message)
{
    const test::Bytes run = test::Encode(message);
    const test::Bytes datagram = test::Pack(test::U16(static_cast<int>(run.size())), run);
    const sockaddr_in to = AddressOf(kFrameAddress, test::TestPanel::kPanelPort);
    sendto(socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

Listener::Listener(int socket) : m_socket(socket)
{
    m_thread = std::thread([this] { Run(); });
}

Listener::~Listener()
{
    Stop();
}

void Listener::Stop()
{
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::optional<test::Message> Listener::Take(test::Target target)
{
    const std::scoped_lock lock(m_mutex);
    const auto found = std::ranges::find_if(
        m_heard, [&target](const test::Message& message) { return message.target == target; });
    if (found == m_heard.end()) {
        return std::nullopt;
    }
    test::Message message = *found;
    m_heard.erase(m_heard.begin(), std::next(found));
    return message;
}

void Listener::Run()
{
    std::vector<std::uint8_t> buffer(65536);
    while (!m_stop) {
        // The socket's receives give up after a tenth of a second, so the thread sees its stop.
        const ssize_t size = recv(m_socket, buffer.data(), buffer.size(), 0);
        if (size < 2) {
            continue;
        }
        std::vector<test::Message> messages =
            test::Decode(mixer::ByteSpan(buffer).subspan(2, static_cast<std::size_t>(size) - 2));
        const std::scoped_lock lock(m_mutex);
        m_heard.insert(m_heard.end(), messages.begin(), messages.end());
    }
}

void ReportLateness(const std::string& measure, const Ticks& ticks)
{
    const auto latestOf = [](const std::vector<double>& lateness) {
        return lateness.empty() ? 0 : *std::ranges::max_element(lateness);
    };
    const double latest = latestOf(ticks.frame);
    const double bareLatest = latestOf(ticks.bare);
    Report(measure + ", latest field tick (" + std::to_string(ticks.frame.size()) + " ticks; bare timer " +
               Milliseconds(bareLatest) + "; held up by a task " + Milliseconds(latestOf(ticks.heldUp)) + ")",
           Milliseconds(latest), "bare + 0.5 ms", latest <= bareLatest + 0.5e-3);
    Report(measure + ", longest hold of the video lock on the wall clock", Milliseconds(ticks.longestHold),
           Milliseconds(kLongestHold), ticks.longestHold <= kLongestHold);
    Report(measure + ", refreshes that timed out on the video lock", std::to_string(ticks.lockTimeouts), "0",
           ticks.lockTimeouts == 0);
}

BareTimer::BareTimer(int rate, double share)
    : m_period(1'000'000'000 / rate), m_share(share), m_nice(getpriority(PRIO_PROCESS, 0))
{
    m_thread = std::thread([this] { Run(); });
}

BareTimer::~BareTimer()
{
    Stop();
}

std::vector<double> BareTimer::Stop()
{
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    return m_lateness;
}

void BareTimer::Run()
{
    // The frame's thread starts its threads as ordinary ones, and that gives up a niceness below 0.
    setpriority(PRIO_PROCESS, 0, m_nice);
    const auto since = [](const timespec& from, const timespec& to) {
        return static_cast<double>(to.tv_sec - from.tv_sec) +
               static_cast<double>(to.tv_nsec - from.tv_nsec) * 1e-9;
    };
    const double work = static_cast<double>(m_period) * 1e-9 * m_share;
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    while (!m_stop) {
        due.tv_nsec += m_period;
        if (due.tv_nsec >= 1'000'000'000) {
            due.tv_nsec -= 1'000'000'000;
            ++due.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        m_lateness.push_back(since(due, now));
        const timespec woke = now;
        while (since(woke, now) < work) {
            clock_gettime(CLOCK_MONOTONIC, &now);
        }
    }
}

LiveFrameTest::LiveFrameTest()
{
    m_config.clock = os::ClockMode::Real;
    m_config.address = kFrameAddress;
}

void LiveFrameTest::SetUp()
{
    PlatformTest::SetUp();
    tickLateness.reserve(100'000);
    heldUpLateness.reserve(100'000);
    os::clockHookAdd([] {
        if (recording) {
            tickLateness.push_back(os::sysUSecTickLate() * 1e-6);
            if (!os::sysClkTickAwaited()) {
                heldUpLateness.push_back(tickLateness.back());
            }
        }
    });
    startMixer();
    const auto onAir = [] {
        return mixer::operationPhase == mixer::OP_NORMAL &&
               mixer::CMainframeHardware::GetInstance()->IsDMABlockTransferEnabled();
    };
    for (int waited = 0; !onAir() && waited < kSecondsToAir * 10; ++waited) {
        os::taskDelay(os::sysClkRateGet() / 10);
    }
    ASSERT_TRUE(onAir()) << "the frame did not come on air";
    os::taskDelay(2 * os::sysClkRateGet());
}

void LiveFrameTest::TearDown()
{
    DestroyMixer();
    PlatformTest::TearDown();
}

Ticks LiveFrameTest::Lateness(const std::function<void()>& work)
{
    tickLateness.clear();
    heldUpLateness.clear();
    const std::uint64_t skippedBefore = os::sysClkTicksSkipped();
    const int failedBefore = mixer::CMainframeHardware::s_hwRefreshFailed;
    const std::uint32_t timeoutsBefore = mixer::CMainframeHardware::s_hwRefreshLockTimeouts;
    BareTimer bare(os::sysClkRateGet());
    os::semHoldReset(mixer::semMVideoObject);
    recording = true;
    work();
    recording = false;
    const double longestHold = os::semHoldTimes(mixer::semMVideoObject).longest;
    skipped += os::sysClkTicksSkipped() - skippedBefore;
    skipped += static_cast<std::uint64_t>(mixer::CMainframeHardware::s_hwRefreshFailed - failedBefore);
    return {.frame = tickLateness,
            .bare = bare.Stop(),
            .heldUp = heldUpLateness,
            .longestHold = longestHold,
            .lockTimeouts = mixer::CMainframeHardware::s_hwRefreshLockTimeouts - timeoutsBefore};
}

Ticks LiveFrameTest::Lateness(int seconds)
{
    return Lateness([seconds] { os::taskDelay(seconds * os::sysClkRateGet()); });
}

}  // namespace bench
