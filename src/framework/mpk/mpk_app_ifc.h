// The application interface of an MPK application. It may offer several protocols, one on each end point
// slot. Its sessions have no serial port of their own, since they reach their devices through CMpkSupvis, and
// its task polls: one message a tick.
#pragma once

#include "framework/apps/session_app_ifc.h"

namespace rse {

class CMpkAppObj : public CSessionObj
{
public:
    // `cepSlot` is the slot through which the session was requested.
    virtual void MsgFromHost(std::uint8_t cepSlot, ByteSpan data) = 0;

    // Called on the object given to the interface; makes the object of a new session.
    virtual CMpkAppObj* GetInstance() = 0;
};

class CMpkAppIfc : public CSessionAppIfc
{
public:
    CMpkAppIfc(CMpkAppObj* prototype, int maxSessions, const char* cepName, CepType cepType);

    // The application then fills the slots with SetBasicCep.
    CMpkAppIfc(CMpkAppObj* prototype, int maxSessions, std::uint8_t cepSlots);

    RetVal SetBasicCep(std::uint8_t slot, const char* name, CepType type);

    RetVal HandleCreateSessionMsg(const CsmMsg& msg) override;
    RetVal HandleTerminateSessionMsg(const CsmMsg& msg) override;

    // Binary data. These two give 0 whatever happens.
    RetVal MessageToHost(const CMpkAppObj* object, ByteSpan data) { return MessageToHost(object, 0, data); }
    RetVal MessageToHost(const CMpkAppObj* object, std::uint8_t cepSlot, ByteSpan data);
    using CSessionAppIfc::MessageToHost;

private:
    CSessionObj* CreateObject(std::uint8_t) override { return m_prototype->GetInstance(); }
    RetVal Deliver(Session& session, From from, ByteSpan data) override;
    CsmMsg* AwaitMsg() override;

    static int m_instanceNo;

    CMpkAppObj* const m_prototype;
};

void SetMpkIfcDebug(int mask);

}  // namespace rse
