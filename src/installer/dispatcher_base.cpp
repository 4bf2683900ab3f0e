#include "installer/dispatcher_base.h"

#include "installer/message_manager.h"
#include "platform/io/console.h"

#include <algorithm>

namespace installer {

namespace {

constexpr int kReceiverPriority = 200;
constexpr int kReceiverStackSize = 10000;
constexpr std::size_t kReceiveBufferSize = 1024;

}  // namespace

CDispatcherBase::~CDispatcherBase()
{
    DisconnectNetwork();
}

bool CDispatcherBase::SetupNetwork(std::uint16_t sendPort, std::uint16_t recvPort, std::uint16_t defaultPort)
{
    if (m_driver) {
        return false;
    }

    m_driver = std::make_unique<CNetworkDriver>();
    if (m_driver->CreateSendSocket(sendPort, defaultPort) && m_driver->CreateRecvSocket(recvPort)) {
        m_receiverTask = os::taskSpawn(os::format("tT9TRecv%04x", recvPort).c_str(), kReceiverPriority, 0,
                                       kReceiverStackSize, &CDispatcherBase::ReceiverTask, this);
    }
    if (m_receiverTask == os::ERROR) {
        m_driver.reset();
    }
    return m_driver != nullptr;
}

bool CDispatcherBase::DisconnectNetwork()
{
    if (!m_driver) {
        return false;
    }
    os::taskDelete(m_receiverTask);
    m_receiverTask = os::ERROR;
    m_driver.reset();
    return true;
}

bool CDispatcherBase::AddConfigManager(CMessageManager* manager)
{
    const auto slot = std::ranges::find(m_managers, nullptr);
    if (manager == nullptr || slot == m_managers.end()) {
        return false;
    }
    *slot = manager;
    return true;
}

bool CDispatcherBase::DispatchMessage(const CCCIMMessage& message)
{
    for (CMessageManager* manager : m_managers) {
        if (manager != nullptr && manager->GetGroup() == message.Group()) {
            manager->ProcessMessage(message);
            return true;
        }
    }
    return false;
}

bool CDispatcherBase::SendMessage(const std::string& destination, wire::ByteSpan bytes, std::uint16_t port)
{
    return m_driver && m_driver->SendMessage(destination, bytes, port);
}

void CDispatcherBase::ReceiverTask()
{
    for (;;) {
        ReceiveOne();
    }
}

void CDispatcherBase::ReceiveOne()
{
    if (netDrvDebug > 1) {
        os::printf("(%s) waiting for requests on port %d ...\n", m_driver->TraceName(), m_driver->RecvPort());
    }

    std::uint8_t buffer[kReceiveBufferSize];
    sockaddr_in sender{};
    const std::optional<wire::ByteSpan> datagram = m_driver->ReceiveMessage(buffer, sender);
    if (!datagram) {
        os::logMsg("ReceiveMessage failed.\n");

        // A socket that stays broken must not starve the less urgent tasks.
        os::taskDelay(1);
        return;
    }
    if (netDrvDebug != 0) {
        os::printf("<-- (%s) port %d: %d bytes received.\n", m_driver->TraceName(), m_driver->RecvPort(),
                   static_cast<int>(datagram->size()));
    }

    if (CCCIMMessage message; message.Take(*datagram, m_driver->IsOwnSocket(sender))) {
        DispatchMessage(message);
    } else {
        os::logMsg("invalid message received.\n");
    }
}

}  // namespace installer
