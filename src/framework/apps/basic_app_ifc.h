// A ready-made application interface for a plug-in that offers one protocol to a fixed number of sessions,
// each with one protocol object on one serial port. The plug-in's start routine creates it with `new`; from
// then on it runs by itself.
#pragma once

#include "framework/apps/basic_app_obj.h"
#include "framework/apps/session_app_ifc.h"

namespace rse {

class CBasicAppIfc : public CSessionAppIfc
{
public:
    using Factory = CBasicAppObj* (*)();

    // `cepName` is the end point name of the module's descriptor.
    CBasicAppIfc(Factory factory, int maxSessions, const char* cepName, CepType cepType,
                 const char* taskName);

    RetVal Init() override;
    RetVal HandleCreateSessionMsg(const CsmMsg& msg) override;
    RetVal HandleDataMsg(const CsmMsg& msg) override;

    // `name` if it is usable, else "tBasicApp".
    static const char* TaskNameOrDefault(const char* name);

private:
    CSessionObj* CreateObject(std::uint8_t cepSlot) override;
    RetVal Deliver(Session& session, From from, ByteSpan data) override;
    void ActivateObject(CSessionObj& object) override;
    SessionResult CreateSession(const CreateSessionRequest& request, std::uint32_t hapId);

    const Factory m_factory;
    const std::string m_cepName;
    const CepType m_cepType;
};

void SetBasicIfcDebug(int mask);

}  // namespace rse
