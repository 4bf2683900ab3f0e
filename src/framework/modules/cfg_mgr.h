// The configuration manager brokers between the host agent and the plug-ins. It lists the configurations on
// offer; for a session it has the module started, asks the module's application to create the session on the
// named ports, and passes the answer back. Its task "tCfgMgr" handles one request at a time.
#pragma once

#include "framework/csm/csm_msn.h"
#include "wire/host_message.h"

namespace rse {

class CModMgrIc;

class CfgMgr
{
public:
    RetVal Init();
    [[noreturn]] void Run();
    RetVal Shutdown();

private:
    using Result = wire::HapSessionResult;

    [[noreturn]] void EventLoop();
    RetVal ProcessMsg(const CsmMsg& msg);
    RetVal HandleRqstConfigList(const CsmMsg& request);
    RetVal HandleRqstSetupConfig(const CsmMsg& request);
    RetVal HandleSetupConfigRply(const CsmMsg& reply);
    Result ConvertProtocolToModule(const std::string& configName, std::string& cepName);
    Result SendCreateSessionMsg(const std::string& cepName, ByteSpan contents, const CsmMsg& request);
    RetVal SendSetupConfigRply(const CsmAddr& origin, std::uint8_t session, Result result,
                               std::uint32_t hapId);

    CModMgrIc* m_modules = nullptr;
    CsmMsn m_node;
    CsmAddr m_addr;
};

void CfgMgrStart();

}  // namespace rse
