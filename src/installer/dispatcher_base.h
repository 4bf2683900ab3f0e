// Owns the network driver and the receiver task, which hands each message to the manager of its group.
// So commands run one at a time, in the order of their arrival.
#pragma once

#include "installer/message.h"
#include "installer/network_driver.h"
#include "platform/kernel/task.h"

#include <memory>

namespace installer {

class CMessageManager;

class CDispatcherBase
{
public:
    CDispatcherBase() = default;
    virtual ~CDispatcherBase();
    CDispatcherBase(const CDispatcherBase&) = delete;
    CDispatcherBase& operator=(const CDispatcherBase&) = delete;

    virtual bool SetupNetwork(std::uint16_t sendPort, std::uint16_t recvPort, std::uint16_t defaultPort);

    // Ends the receiver task and closes the sockets. False when there was no network.
    bool DisconnectNetwork();

    // False when all slots are taken.
    bool AddConfigManager(CMessageManager* manager);

    // False when no manager claims the message's group.
    bool DispatchMessage(const CCCIMMessage& message);

    bool SendMessage(const std::string& destination, wire::ByteSpan bytes, std::uint16_t port);

protected:
    std::unique_ptr<CNetworkDriver> m_driver;

private:
    void ReceiverTask();
    void ReceiveOne();

    std::array<CMessageManager*, 4> m_managers{};
    os::TASK_ID m_receiverTask = os::ERROR;
};

}  // namespace installer
