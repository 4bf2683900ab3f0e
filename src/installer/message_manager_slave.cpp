#include "installer/message_manager_slave.h"

#include "installer/dispatcher_base.h"
#include "platform/io/console.h"

namespace installer {

namespace {

constexpr std::size_t kMaxErrorText = 117;
constexpr std::uint8_t kErrorCommand = 0;
constexpr std::uint8_t kEmergencyCommand = 128;

}  // namespace

bool CMessageManagerSlave::SendMessage(const CCCIMMessage& message, const std::string& destination,
                                       std::uint16_t port)
{
    if (m_sender == nullptr) {
        os::logMsg("CMessageManagerSlave::CompleteAndSendMessage: no dispatcher.\n");
        return false;
    }
    return m_sender->SendMessage(destination, message.Bytes(), port);
}

bool CMessageManagerSlave::ReplyError(const CCCIMMessage& request)
{
    if (request.SourceIP() == 0) {
        return false;
    }

    Parameters parameters;
    parameters.U32(static_cast<std::uint32_t>(m_errorCode));
    if (m_errorCode != ErrorCode::None) {
        parameters.Text(getLastErrorMessage().substr(0, kMaxErrorText));
    }
    setError(ErrorCode::None);
    return Answer(&request, MessageType::Error, kErrorCommand, parameters);
}

bool CMessageManagerSlave::SendEmergencyMessage(const CCCIMMessage* request, std::uint32_t bits)
{
    return Answer(request, MessageType::Emergency, kEmergencyCommand, Parameters().U32(bits));
}

bool CMessageManagerSlave::Reply(const CCCIMMessage* request, Command command, const Parameters& parameters)
{
    return Answer(request, MessageType::Reply, ReplyTo(command), parameters);
}

bool CMessageManagerSlave::Answer(const CCCIMMessage* request, MessageType type, std::uint8_t command,
                                  const Parameters& parameters)
{
    const std::uint32_t address = request != nullptr ? request->SourceIP() : INADDR_BROADCAST;
    return address != 0 && Send(address, 0, type, command, parameters);
}

bool CMessageManagerSlave::Send(std::uint32_t address, std::uint16_t port, MessageType type,
                                std::uint8_t command, const Parameters& parameters)
{
    CCCIMMessage message;
    PrepareMessage(message);
    return message.AddData(type, GetGroup(), command, parameters.View()) &&
           CompleteAndSendMessage(message, os::DottedAddress(address), port);
}

}  // namespace installer
