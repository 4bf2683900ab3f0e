// The base of every framework application. It holds the application's node and address, hands the four
// session requests to virtual handlers, and sends the two messages that setting up a session takes.
// The derived class activates the node and reads it in a task of its own.
#pragma once

#include "framework/csm/csm_msn.h"
#include "wire/host_message.h"

namespace rse {

using SessionResult = wire::HapSessionResult;

// The contents of the configuration manager's create-session message.
struct CreateSessionRequest
{
    explicit CreateSessionRequest(const CsmMsg& msg);

    std::uint8_t sessionNo = 0;
    std::string configName;
    std::vector<std::string> portNames;
    bool complete = false;  // false if the contents ended too early
};

class RseApp
{
public:
    virtual ~RseApp() = default;

    // This one releases the message.
    virtual RetVal HandleServiceMsg(CsmMsg& msg);

    // The default keeps no record: all its sessions carry keyword messages, and share the application's
    // address.
    virtual RetVal HandleCreateSessionMsg(const CsmMsg& msg);

    // The defaults only print their name, and leave the host without an answer.
    virtual RetVal HandleActivateSessionMsg(const CsmMsg& msg);
    virtual RetVal HandleDeactivateSessionMsg(const CsmMsg& msg);
    virtual RetVal HandleTerminateSessionMsg(const CsmMsg& msg);

    virtual RetVal SendCreateSessionRplyMsg(const CsmAddr& dest, const CsmAddr& source,
                                            std::uint8_t sessionNo, SessionResult result,
                                            std::uint32_t hapId);

    // The host agent will send the session's data to `source`, and take data from there as the session's.
    virtual RetVal SendOpenHostSessionMsg(const CsmAddr& source, std::uint8_t sessionNo,
                                          HostSessionProtocol protocol, std::uint32_t hapId);

    virtual RetVal Init() { return kOk; }
    virtual RetVal Run() { return kOk; }
    virtual RetVal Shutdown() { return kOk; }

protected:
    // Calls the handler for the message's code, and gives its result.
    RetVal DispatchServiceMsg(const CsmMsg& msg);

    // Looks the host agent up afresh, and sends it a service message.
    RetVal SendHostServiceMsg(const CsmAddr& source, std::uint32_t code, std::uint32_t hapId,
                              ByteSpan contents = {});

    CsmMsn m_node;
    CsmAddr m_addr;
};

}  // namespace rse
