// The far end of one of the frame's serial ports, a pseudo-terminal that the `frame` program lays in its
// root's dev folder. Bytes go as they are; the sample plug-in's frames carry a length byte in front.
// `FrameOnTerminals` is the fixture of the tests that run the real frame with its devices on such terminals.
// On the virtual clock the test frame lays the ports that the test names in `PlatformConfig::terminalPorts`;
// a `VirtualTerminal` speaks on one of them at known fields, once `StartFrameworkWithPlugin` runs the
// framework beside the application (the test program links rsenv).
#pragma once

#include "framework/base/ready_flags.h"
#include "framework/start/rse_main.h"
#include "platform/sim/serial_peer.h"
#include "support/frame_process.h"
#include "support/mixer/host_panel.h"
#include "support/platform_test.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace test {

class Terminal
{
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit Terminal(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~Terminal()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool Open() const { return m_fd >= 0; }

    bool Write(const Bytes& bytes) const
    {
        return ::write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // How long a wait on what the frame sends may take on the host's clock. Each wait ends as soon as what
    // it waits for has come, so this only bounds a failure: a busy host that holds the frame up for seconds
    // slows a test down and does not fail it.
    static constexpr int kPatienceMs = ChildProcess::kPatienceMs;

    // What has arrived and not been taken, after waiting up to `waitMs` for at least `atLeast` bytes.
    Bytes Take(std::size_t atLeast = 1, int waitMs = kPatienceMs)
    {
        for (int waited = 0; m_pending.size() < atLeast && waited < waitMs; waited += kPollMs) {
            if (!ReadSome()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            }
        }
        ReadSome();
        return std::exchange(m_pending, {});
    }

    // Waits up to `waitMs` for `bytes` to arrive and drops everything up to their end; false when they do
    // not.
    bool AwaitRaw(const Bytes& bytes, int waitMs = kPatienceMs)
    {
        for (int waited = 0;; waited += kPollMs) {
            const auto found = std::ranges::search(m_pending, bytes);
            if (!found.empty()) {
                m_pending.erase(m_pending.begin(), found.end());
                return true;
            }
            if (waited >= waitMs) {
                return false;
            }
            if (!ReadSome()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            }
        }
    }

    // A frame of the sample plug-in.
    bool Send(const Bytes& message) const
    {
        Bytes frame{static_cast<std::uint8_t>(message.size())};
        frame.insert(frame.end(), message.begin(), message.end());
        return Write(frame);
    }

    // Waits up to `waitMs` for a frame of the sample plug-in that begins with `prefix`; earlier ones are
    // dropped.
    std::optional<Bytes> Await(const Bytes& prefix, int waitMs = kPatienceMs)
    {
        for (int waited = 0;; waited += kPollMs) {
            while (!m_pending.empty() && m_pending.size() > m_pending.front()) {
                Bytes frame(m_pending.begin() + 1, m_pending.begin() + 1 + m_pending.front());
                m_pending.erase(m_pending.begin(), m_pending.begin() + 1 + static_cast<long>(frame.size()));
                if (frame.size() >= prefix.size() &&
                    std::equal(prefix.begin(), prefix.end(), frame.begin())) {
                    return frame;
                }
            }
            if (waited >= waitMs) {
                return std::nullopt;
            }
            if (!ReadSome()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            }
        }
    }

    // Every frame of the sample plug-in up to and including the first that begins with `prefix`, waiting up
    // to `waitMs` for it (0: what has come); none when it does not come, and then what came stays for the
    // next call.
    std::vector<Bytes> AwaitAll(const Bytes& prefix, int waitMs = kPatienceMs)
    {
        for (int waited = 0;;) {
            std::vector<Bytes> frames = WholeFrames();
            const auto match = std::ranges::find_if(frames, [&prefix](const Bytes& frame) {
                return frame.size() >= prefix.size() &&
                       std::equal(prefix.begin(), prefix.end(), frame.begin());
            });
            if (match != frames.end()) {
                frames.erase(match + 1, frames.end());
                Drop(frames);
                return frames;
            }
            if (!ReadSome()) {
                if (waited >= waitMs) {
                    return {};
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
                waited += kPollMs;
            }
        }
    }

    // Every whole frame of the sample plug-in that has come, without waiting.
    std::vector<Bytes> Frames()
    {
        while (ReadSome()) {
        }
        std::vector<Bytes> frames = WholeFrames();
        Drop(frames);
        return frames;
    }

private:
    static constexpr int kPollMs = 10;

    bool ReadSome()
    {
        std::array<std::uint8_t, 512> bytes{};
        const ssize_t count = ::read(m_fd, bytes.data(), bytes.size());
        if (count <= 0) {
            return false;
        }
        m_pending.insert(m_pending.end(), bytes.begin(), bytes.begin() + count);
        return true;
    }

    // The whole frames at the front of what has come, left there.
    std::vector<Bytes> WholeFrames() const
    {
        std::vector<Bytes> frames;
        for (std::size_t at = 0; at < m_pending.size() && m_pending.size() > at + m_pending[at];
             at += 1 + m_pending[at]) {
            const auto begin = m_pending.begin() + static_cast<long>(at) + 1;
            frames.emplace_back(begin, begin + m_pending[at]);
        }
        return frames;
    }

    // Takes these frames, the first of what has come, away.
    void Drop(const std::vector<Bytes>& frames)
    {
        std::size_t length = 0;
        for (const Bytes& frame : frames) {
            length += 1 + frame.size();
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(length));
    }

    int m_fd = -1;
    Bytes m_pending;
};

// The far end of a port that the test frame gave a terminal on the virtual clock. What it tells the frame is
// waiting at the frame's end when the call returns, and the next field takes it, 64 bytes a field; what the
// frame sends is there to be heard as soon as the frame has sent it. So a run is the same every time, as long
// as the frame has taken what it was told before it is told more: let a field pass for each 64 bytes.
class VirtualTerminal : public Terminal
{
public:
    VirtualTerminal(const std::string& root, int port)
        : Terminal(root + "/dev/port" + std::to_string(port)), m_port(port)
    {
    }

    // A frame of the sample plug-in.
    bool Tell(const Bytes& message) const
    {
        return Send(message) && os::sim::AwaitTerminalInput(m_port, message.size() + 1);
    }

    // Bytes as they are.
    bool Put(const Bytes& bytes) const
    {
        return Write(bytes) && os::sim::AwaitTerminalInput(m_port, bytes.size());
    }

    // Every frame up to the first that begins with `prefix`, field by field until it comes; none when it
    // does not come within `maxFields`.
    std::vector<Bytes> Hear(const Bytes& prefix, int maxFields = 50)
    {
        std::vector<Bytes> heard;
        PlatformTest::RunUntil([&] { return !(heard = AwaitAll(prefix, 0)).empty(); }, maxFields);
        return heard;
    }

private:
    int m_port = 0;
};

// Installs the sample plug-in (the file at `plugin`) as /flash/appli/sample.12 and starts the remote-services
// framework beside the application of the test frame, until its serial agent is ready. A device session
// opens some 500 fields later, when the framework counts as ready.
inline void StartFrameworkWithPlugin(const std::string& plugin)
{
    std::ostringstream contents;
    ASSERT_TRUE(contents << std::ifstream(plugin, std::ios::binary).rdbuf()) << plugin;
    PlatformTest::WriteFile("/flash/appli/sample.12", contents.str());
    RseStart(0);
    ASSERT_TRUE(PlatformTest::RunUntil([] { return rse::SerialMta_is_ready_; }));
}

// The real frame on real time, on a root of its own with the sample plug-in (at `plugin`) laid beside the
// frame's own, and a panel on the host's sockets.
class FrameOnTerminals : public testing::Test
{
protected:
    explicit FrameOnTerminals(const std::string& plugin)
    {
        std::filesystem::create_directories(m_root.Path() + "/flash/appli");
        std::filesystem::copy_file(plugin, m_root.Path() + "/flash/appli/sample.12");
    }

    void TearDown() override
    {
        if (frame) {
            EXPECT_EQ(frame->Stop(), 0) << frame->Output();
        }
    }

    // Stops the frame if it runs, starts it again with `options` and connects a new panel. Device sessions
    // can be set up as soon as it returns: the framework has had its service granted.
    void StartFrame(const std::vector<std::string>& options = {})
    {
        if (frame) {
            ASSERT_EQ(frame->Stop(), 0) << frame->Output();
            frame.reset();
        }
        panel = std::make_unique<HostPanel>(FrameProcess::UniqueAddress(1), m_address);
        frame = std::make_unique<FrameProcess>(m_root.Path(), m_address, options);
        ASSERT_TRUE(frame->WaitUntilReady()) << frame->Output();
        ASSERT_TRUE(panel->Connect()) << frame->Output();
        ASSERT_TRUE(frame->WaitUntilGranted()) << frame->Output();
    }

    // Waits for what the frame says of the keyword afterwards: an answer, or for the device objects that
    // answer a panel through their feedback, the feedback.
    template <typename... Values>
    void Set(Target target, const Values&... values)
    {
        panel->Send({ArgClass::Absolute, target, Pack(values...)});
        panel->Await(target, 2'000);
    }

    std::unique_ptr<Terminal> OpenTerminal(int port) const
    {
        auto terminal = std::make_unique<Terminal>(m_root.Path() + "/dev/port" + std::to_string(port));
        EXPECT_TRUE(terminal->Open()) << "no terminal for port " << port;
        return terminal;
    }

    std::string Root() const { return m_root.Path(); }
    std::string Address() const { return m_address; }

    std::unique_ptr<HostPanel> panel;
    std::unique_ptr<FrameProcess> frame;

private:
    TemporaryFolder m_root;
    std::string m_address = FrameProcess::UniqueAddress(0);
};

}  // namespace test
