// The protocol object of one session on one serial port: it turns host data into port data and back.
// A plug-in derives from it. Its interface calls it from the interface's task.
#pragma once

#include "framework/apps/session_obj.h"
#include "framework/base/types.h"

namespace rse {

class CBasicAppIfc;

class CBasicAppObj : public CSessionObj
{
public:
    virtual RetVal MsgFromPort(ByteSpan data) = 0;
    virtual RetVal MsgFromHost(ByteSpan data) = 0;

    void Activate() override { m_active = true; }
    void Deactivate() override { m_active = false; }
    virtual bool IsActivate() const { return m_active; }

    // The basic interface sets this mark at each activation; the object clears it once it has reacted.
    virtual void SetNew() { m_new = true; }
    virtual void ResetNew() { m_new = false; }
    virtual bool IsNew() const { return m_new; }

    // For an object that leaves its messages to be fetched. Each copies what is pending and gives its length.
    virtual std::size_t GetHostMessageLength() const { return 0; }
    virtual std::size_t GetHostMessage(ByteBuffer) { return 0; }
    virtual std::size_t GetPortMessageLength() const { return 0; }
    virtual std::size_t GetPortMessage(ByteBuffer) { return 0; }

    // The name of the port's end point.
    virtual RetVal SetPort(const char* name) = 0;
    virtual const char* GetPort() const = 0;

    const char* GetProtocol() const override = 0;

    virtual RetVal SetBasicAppIfc(CBasicAppIfc* owner)
    {
        if (owner == nullptr) {
            return kFailed;
        }
        m_basicAppIfc = owner;
        return kOk;
    }

protected:
    CBasicAppIfc* m_basicAppIfc = nullptr;

private:
    bool m_active = false;
    bool m_new = false;
};

}  // namespace rse
