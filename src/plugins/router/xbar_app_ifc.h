// The application interface of the router plug-in. It answers a create-session request before it opens the
// host session, and leaves the protocol driver at the port when a session ends.
// The senders also run in the poll task.
#pragma once

#include "framework/apps/session_app_ifc.h"
#include "plugins/router/xbar_app_obj.h"

namespace xbar {

class CXBarAppIfc : public CSessionAppIfc
{
public:
    // `prototype` makes the sessions' objects, and must outlive the interface.
    CXBarAppIfc(CXBarAppObj& prototype, int maxSessions, const char* cepName, CepType cepType);

    RetVal Init() override;
    RetVal HandleCreateSessionMsg(const CsmMsg& msg) override;

    // Every session on that port sends `data`, or else its object's port message.
    void SendMessageToAddr(CsmAddr port, std::optional<ByteSpan> data = std::nullopt);

    // Ends them as a termination by the host would.
    void EndAllSessions();

private:
    static CXBarAppObj& ObjectOf(const Session& session)
    {
        return static_cast<CXBarAppObj&>(*session.object);
    }

    CSessionObj* CreateObject(std::uint8_t) override { return m_prototype.GetInstance(); }
    RetVal Deliver(Session& session, From from, ByteSpan data) override;
    void ActivateObject(CSessionObj& object) override;
    RetVal ReleasePort(Session& session) override;
    bool ConnectPorts(Session& session, const std::vector<std::string>& portNames);

    static inline int m_instanceNo = 0;

    CXBarAppObj& m_prototype;
    const std::string m_cepName;
    const CepType m_cepType;
};

}  // namespace xbar
