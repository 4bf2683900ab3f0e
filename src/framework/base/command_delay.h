// Holds back one command for each port during a window of about seven ticks, so that a plug-in can send the
// same command to ganged machines together. The first request opens the window; the task "tCommandDelay"
// counts it and closes it. Closing forgets nothing: only SetPortBack does. Callers take no lock.
#pragma once

#include "framework/base/semaphores.h"

#include <array>

namespace rse {

class CCommandDelay
{
public:
    static constexpr std::uint8_t kPorts = 15;
    static constexpr std::size_t kMaxCommand = 50;
    static constexpr std::uint8_t kClosed = 255;
    static constexpr std::uint8_t kNoPort = 255;

    // The first call starts the task.
    static CCommandDelay* GetInstance();

    void SetDelay(std::uint8_t port);

    // A port that is already delayed keeps its first command. A longer command than kMaxCommand is cut.
    void SetDelay(std::uint8_t port, ByteSpan command);

    // The lowest delayed port whose command has `value` at `index`; kNoPort if none or outside a window.
    std::uint8_t IsCmdDelay(std::uint8_t value, std::uint8_t index) const;

    void CopyCmd(std::uint8_t to, std::uint8_t from);

    // Ticks since the window opened, or kClosed.
    std::uint8_t GetDelay() const { return m_counter; }

    void SetPortBack(std::uint8_t port);

    // Gives the held length. Copies the command only if the buffer is longer than that.
    std::uint8_t GetMsg(std::uint8_t port, ByteBuffer buffer) const;

    bool IsPortDelayed(std::uint8_t port) const { return port < kPorts && m_ports[port].delayed; }

private:
    struct Port
    {
        bool delayed = false;
        std::uint8_t length = 0;
        std::array<std::uint8_t, kMaxCommand> command{};
    };

    CCommandDelay() = default;

    void Init();
    void Task();

    static CCommandDelay* m_pTheInstance;

    std::uint8_t m_counter = kClosed;
    std::array<Port, kPorts> m_ports{};
    CountingSemaphore m_wake{Queueing::Priority, 0};
};

}  // namespace rse
