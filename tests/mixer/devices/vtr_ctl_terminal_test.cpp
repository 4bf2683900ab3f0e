// The real frame on real time with the built video-server plug-in: VTRCTL1 drives a scripted clip server on
// the terminal of its port, and two panels on the host's sockets use it.
#include "mixer/devices/vtr_control/vtr_ctl.h"
#include "mixer/transport/vtr_keywords.h"
#include "plugins/scripted_server.h"
#include "support/frame_process.h"
#include "support/mixer/host_panel.h"
#include "support/platform_test.h"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace mixer {
namespace {

using test::ArgClass;
using test::Bytes;
using test::Pack;
using test::Target;

constexpr Target Vtr(auto keyword)
{
    return {kVtrCtlCd, 1, keyword};
}

constexpr std::size_t kStateTc = 4;
// How long a wait for the frame may take, in its own seconds.
constexpr int kPatienceSeconds = 30;
constexpr std::size_t kStateConnected = 21;

// Plays the clip server on the terminal until it is let go.
class Machine
{
public:
    explicit Machine(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        m_thread = std::thread([this] { Serve(); });
    }
    ~Machine()
    {
        m_stop = true;
        m_thread.join();
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    bool Open() const { return m_fd >= 0; }

    template <typename Action>
    auto With(Action action)
    {
        const std::lock_guard lock(m_mutex);
        return action(m_server);
    }

    // Waits for the machine to be given that command, for some seconds of the frame's own.
    bool AwaitCommand(test::FrameProcess& frame, const Bytes& command)
    {
        return frame.Within(kPatienceSeconds, [&] {
            const std::vector<Bytes> given =
                With([](test::ScriptedServer& server) { return server.TakeCommands(); });
            if (std::ranges::find(given, command) != given.end()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(test::FrameProcess::kGlanceMs));
            return false;
        });
    }

private:
    void Serve()
    {
        while (!m_stop) {
            std::array<std::uint8_t, 256> bytes{};
            const ssize_t count = m_fd >= 0 ? ::read(m_fd, bytes.data(), bytes.size()) : 0;
            if (count > 0) {
                const Bytes answer = With([&](test::ScriptedServer& server) {
                    return server.Answer(std::span(bytes).first(static_cast<std::size_t>(count)));
                });
                if (!answer.empty() && ::write(m_fd, answer.data(), answer.size()) < 0) {
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    int m_fd = -1;
    std::mutex m_mutex;
    test::ScriptedServer m_server;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// Reads until the answer shows what is wanted, for some seconds of the frame's own: a host that stalls the
// frame holds its clock too.
template <typename Wanted>
std::optional<Bytes> ReadUntil(test::FrameProcess& frame, test::HostPanel& panel, Target target,
                               Wanted wanted)
{
    std::optional<Bytes> shown;
    frame.Within(kPatienceSeconds, [&] {
        const std::optional<test::Message> answer = panel.Read(target);
        if (answer && wanted(answer->value)) {
            shown = answer->value;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(test::FrameProcess::kGlanceMs));
        return false;
    });
    return shown;
}

// The next message for `target`, within some seconds of the frame's own.
std::optional<test::Message> Await(test::FrameProcess& frame, test::HostPanel& panel, Target target)
{
    std::optional<test::Message> message;
    frame.Within(kPatienceSeconds, [&] {
        message = panel.Await(target, test::FrameProcess::kGlanceMs);
        return message.has_value();
    });
    return message;
}

TEST(VtrCtlOnATerminal, PlaysTheMachineShowsItsStatusAndListsClipsToTheAskingPanelOnly)
{
    const test::TemporaryFolder root;
    const std::string frameAddress = test::FrameProcess::UniqueAddress(0);
    test::HostPanel asking(test::FrameProcess::UniqueAddress(1), frameAddress);
    test::HostPanel other(test::FrameProcess::UniqueAddress(2), frameAddress);
    test::FrameProcess frame(root.Path(), frameAddress);
    ASSERT_TRUE(frame.WaitUntilReady()) << frame.Output();
    ASSERT_TRUE(frame.WaitUntilGranted()) << frame.Output();

    Machine machine(root.Path() + "/dev/port2");
    ASSERT_TRUE(machine.Open());
    // The machine's time stands still at first: the panels see it from the start all the same.
    machine.With([](test::ScriptedServer& server) {
        server.clips = {"CLIP0000", "CLIP0001", "CLIP0002"};
        server.ltc = {0x01, 0x30, 0x20, 0x10};
        return 0;
    });
    asking.Send({ArgClass::Absolute, Vtr(VtrCtlKeyword::Type), Pack(0, 1, "odetics_v687")});
    asking.Send({ArgClass::Absolute, Vtr(VtrCtlKeyword::Port), Pack(2)});

    ASSERT_TRUE(ReadUntil(frame, asking, Vtr(VtrKeyword::VtrState), [](const Bytes& state) {
        return state.size() > kStateConnected && state[kStateConnected] == 1;
    }));
    const auto first = ReadUntil(frame, asking, Vtr(VtrKeyword::VtrState), [](const Bytes& state) {
        return state.size() > kStateTc && state[kStateTc] == 0x10;
    });
    ASSERT_TRUE(first) << frame.Shell("ShowRseSessionsExt");
    EXPECT_EQ(Bytes(first->begin() + kStateTc, first->begin() + kStateTc + 4),
              (Bytes{0x10, 0x20, 0x30, 0x01}));
    // The machine's time runs on; the plug-in passes on each new one.
    machine.With([](test::ScriptedServer& server) {
        server.ltc = {0x04, 0x03, 0x02, 0x01};
        return 0;
    });
    const auto status = ReadUntil(frame, asking, Vtr(VtrKeyword::VtrState), [](const Bytes& state) {
        return state.size() > kStateTc && state[kStateTc] == 0x01;
    });
    ASSERT_TRUE(status) << frame.Shell("ShowRseSessionsExt");
    EXPECT_EQ(Bytes(status->begin() + kStateTc, status->begin() + kStateTc + 4),
              (Bytes{0x01, 0x02, 0x03, 0x04}))
        << "the machine's time code, hours first";

    asking.Send({ArgClass::Absolute, Vtr(VtrKeyword::Tmc), Pack(VTRCTL_PLAY)});
    EXPECT_TRUE(machine.AwaitCommand(frame, {0x20, 0x01}));
    EXPECT_EQ(ReadUntil(frame, asking, Vtr(VtrKeyword::Tmc), [](const Bytes&) { return true; }),
              Bytes{VTRCTL_PLAY});
    // The machine stops by itself at the end of its clip, and the panels see it.
    machine.With([](test::ScriptedServer& server) {
        server.status[1] = 0x20;
        server.status[2] = 0x00;
        return 0;
    });
    EXPECT_TRUE(ReadUntil(frame, asking, Vtr(VtrKeyword::Tmc),
                          [](const Bytes& tmc) { return tmc == Bytes{VTRCTL_STOP}; }));

    asking.Send({ArgClass::Absolute, Vtr(VtrKeyword::GetAllFileID)});
    const std::optional<test::Message> list = Await(frame, asking, Vtr(VtrKeyword::FileID));
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->multicast);
    EXPECT_EQ(list->value,
              Pack(3, 0, "CLIP0000", 0, 0, 0, 0, "CLIP0001", 0, 0, 0, 0, "CLIP0002", 0, 0, 0, 0));
    EXPECT_FALSE(other.Await(Vtr(VtrKeyword::FileID), 1000)) << "only the asking panel hears the list";

    asking.Send({ArgClass::Absolute, Vtr(VtrKeyword::Duration), Pack(0, "CLIP0001")});
    const std::optional<test::Message> duration = Await(frame, asking, Vtr(VtrKeyword::Duration));
    ASSERT_TRUE(duration);
    EXPECT_EQ(duration->value, Pack(0, "CLIP0001", 0x01, 0x02, 0x03, 0x01)) << "hours first, flags masked";
    EXPECT_EQ(frame.Stop(), 0) << frame.Output();
}

}  // namespace
}  // namespace mixer
