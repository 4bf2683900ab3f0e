// A message manager on the slave's side: it sends through a dispatcher.
//
// An answer goes to the address that the request names as its source, not to where the datagram came from.
// A request that names none gets no answer; a null request means a broadcast.
#pragma once

#include "installer/message_manager.h"

namespace installer {

class CDispatcherBase;

class CMessageManagerSlave : public CMessageManager
{
public:
    void AnnounceDispatcher(CDispatcherBase* dispatcher) { m_sender = dispatcher; }

    bool SendMessage(const CCCIMMessage& message, const std::string& destination,
                     std::uint16_t port) override;

    // Sends the pending error, which may be none, and clears it.
    bool ReplyError(const CCCIMMessage& request);

    bool SendEmergencyMessage(const CCCIMMessage* request, std::uint32_t bits);

protected:
    bool Reply(const CCCIMMessage* request, Command command, const Parameters& parameters = {});
    bool Answer(const CCCIMMessage* request, MessageType type, std::uint8_t command,
                const Parameters& parameters);
    bool Send(std::uint32_t address, std::uint16_t port, MessageType type, std::uint8_t command,
              const Parameters& parameters);

private:
    CDispatcherBase* m_sender = nullptr;
};

}  // namespace installer
