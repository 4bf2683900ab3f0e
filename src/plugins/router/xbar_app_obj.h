// What the router interface needs of a protocol object. Unlike a basic object it leaves its messages to be
// fetched, and remembers the port that they are for.
#pragma once

#include "framework/apps/session_obj.h"
#include "framework/csm/csm_addr.h"
#include "plugins/common/bytes.h"

namespace xbar {

using namespace plugins;
using namespace rse;

class CXBarAppObj : public CSessionObj
{
public:
    // Called on a template: makes the object of a new session, or gives null.
    virtual CXBarAppObj* GetInstance() { return nullptr; }

    virtual void MsgFromHost(ByteSpan data) = 0;

    // Leaves the message for the host.
    virtual void MsgFromPort(ByteSpan data) = 0;
    virtual Bytes GetHostMessage() const = 0;
    virtual Bytes GetPortMessage() const = 0;

    void Activate() override { m_active = true; }
    void Deactivate() override { m_active = false; }
    bool IsActivate() const { return m_active; }

    // A new session has yet to ask the router for everything.
    void SetNew() { m_new = true; }
    void ResetNew() { m_new = false; }
    bool IsNew() const { return m_new; }

    // Only the first port is taken; -1 for any further one.
    RetVal AddDownstreamCep(const CsmAddr& port)
    {
        if (!m_downstreamCep.IsNull()) {
            return kFailed;
        }
        m_downstreamCep = port;
        return kOk;
    }

    const CsmAddr& GetDestAddr() const { return m_downstreamCep; }

private:
    CsmAddr m_downstreamCep;
    bool m_active = false;
    bool m_new = false;
};

}  // namespace xbar
