#include "framework/base/command_delay.h"

#include "framework/base/tasks.h"

#include <algorithm>

namespace rse {

namespace {

constexpr TaskSpec kCommandDelayTask{"tCommandDelay", 41, 10000};
constexpr std::uint8_t kLastOpenTick = 6;

}  // namespace

CCommandDelay* CCommandDelay::m_pTheInstance = nullptr;

CCommandDelay* CCommandDelay::GetInstance()
{
    if (m_pTheInstance == nullptr) {
        m_pTheInstance = new CCommandDelay;
        m_pTheInstance->Init();
    }
    return m_pTheInstance;
}

void CCommandDelay::Init()
{
    if (SpawnTask(kCommandDelayTask, [this] { Task(); }) == os::ERROR) {
        os::printf("\nCCommandDelay - taskspawn failed\n\r");
    }
}

void CCommandDelay::Task()
{
    for (;;) {
        if (m_counter == kClosed) {
            m_wake.Take();
        } else if (++m_counter > kLastOpenTick) {
            m_counter = kClosed;
        }
        os::taskDelay(1);
    }
}

void CCommandDelay::SetDelay(std::uint8_t port)
{
    SetDelay(port, {});
}

void CCommandDelay::SetDelay(std::uint8_t port, ByteSpan command)
{
    if (m_counter == kClosed) {
        m_counter = 0;
    }
    if (port < kPorts && !m_ports[port].delayed) {
        Port& held = m_ports[port];
        held.delayed = true;
        held.length = static_cast<std::uint8_t>(std::min(command.size(), kMaxCommand));
        std::copy_n(command.begin(), held.length, held.command.begin());
    }
    m_wake.Give();
}

std::uint8_t CCommandDelay::IsCmdDelay(std::uint8_t value, std::uint8_t index) const
{
    if (m_counter == kClosed) {
        return kNoPort;
    }
    for (std::uint8_t port = 0; port < kPorts; ++port) {
        const Port& held = m_ports[port];
        if (held.delayed && index < held.length && held.command[index] == value) {
            return port;
        }
    }
    return kNoPort;
}

void CCommandDelay::CopyCmd(std::uint8_t to, std::uint8_t from)
{
    if (m_counter != kClosed && to < kPorts && from < kPorts && m_ports[from].length != 0) {
        m_ports[to] = m_ports[from];
    }
}

void CCommandDelay::SetPortBack(std::uint8_t port)
{
    if (port < kPorts) {
        m_ports[port] = {};
    }
}

std::uint8_t CCommandDelay::GetMsg(std::uint8_t port, ByteBuffer buffer) const
{
    if (port >= kPorts) {
        return 0;
    }
    const Port& held = m_ports[port];
    if (held.length < buffer.size()) {
        std::copy_n(held.command.begin(), held.length, buffer.begin());
    }
    return held.length;
}

}  // namespace rse
