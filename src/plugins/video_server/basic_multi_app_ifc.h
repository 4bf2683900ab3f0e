// An application interface that offers several protocols from one task. Each has an end point of its own,
// and the one at which a session is requested tells the factory which object to make.
#pragma once

#include "framework/apps/basic_app_obj.h"
#include "framework/apps/session_app_ifc.h"

namespace vsrv {

class CBasicMultiAppIfc : public rse::CSessionAppIfc
{
public:
    using Factory = rse::CBasicAppObj* (*)(int cepSlot);

    CBasicMultiAppIfc(Factory factory, int maxSessions, std::uint8_t cepSlots, const char* taskName);

    // Offers a protocol under the end point name of its descriptor; 0 or -1.
    rse::RetVal SetBasicCep(std::uint8_t slot, const char* name, rse::CepType type);

    rse::RetVal HandleCreateSessionMsg(const rse::CsmMsg& msg) override;

    // A video-server session is named by its own end point, not by its host number: only the session at
    // the message's destination changes, and the host hears back from that address even when no session
    // holds it, so that it never waits for an answer that does not come.
    rse::RetVal HandleActivateSessionMsg(const rse::CsmMsg& msg) override;
    rse::RetVal HandleDeactivateSessionMsg(const rse::CsmMsg& msg) override;

    // Answers only when the port is free again.
    rse::RetVal HandleTerminateSessionMsg(const rse::CsmMsg& msg) override;

    // Closes every session with the host, frees the ports and disposes of the objects.
    void EndAllSessions();

private:
    rse::CSessionObj* CreateObject(std::uint8_t cepSlot) override { return m_factory(cepSlot); }
    rse::RetVal Deliver(Session& session, From from, rse::ByteSpan data) override;
    rse::SessionResult CreateSession(const rse::CsmMsg& msg, const rse::CreateSessionRequest& request);

    const Factory m_factory;
};

}  // namespace vsrv
