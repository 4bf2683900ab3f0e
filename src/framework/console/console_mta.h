// A diagnostic agent through which an engineer sends bytes from the console to any end point of the message
// system, and sees what comes back. StartConsoleMta starts its task, once for each load of the framework.
#pragma once

#include "framework/console/msg_transport_agent.h"
#include "framework/csm/csm_msn.h"

#include <array>

namespace rse {

class ConsoleMta : public MsgTransportAgent
{
public:
    RetVal Init();
    RetVal Run() { return EventLoop(); }
    RetVal Shutdown();

    // Sends the first 255 bytes as binary data.
    RetVal SendMsg(const CsmAddr& dest, ByteSpan data);
    RetVal RcvMsg(const CsmMsg& msg);

    // Where typed and predefined messages go.
    void SetDestAddr(const CsmAddr& addr) { m_destAddr = addr; }

private:
    static constexpr std::size_t kPredefinedMsgs = 8;

    RetVal EventLoop();
    RetVal HandleInputFromUser();
    RetVal HandleMsgNotify();
    RetVal RunCommand(const std::string& command);
    RetVal SendTypedMsg(std::size_t length);
    RetVal FindAddr(const std::string& name);
    static void PrintHelp();
    static void DisplayPrompt();

    CsmAddr m_addr;
    CsmAddr m_destAddr;
    CsmMsn m_node;
    std::array<std::vector<std::uint8_t>, kPredefinedMsgs> m_predefined;
    bool m_quit = false;
};

os::TASK_ID StartConsoleMta();

}  // namespace rse
