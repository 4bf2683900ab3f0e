// What the session table needs of the object that speaks a protocol for one session. Each application
// interface has its own derived kind, with its own way of handing over data.
#pragma once

namespace rse {

class CSessionObj
{
public:
    virtual ~CSessionObj() = default;

    virtual void Activate() = 0;
    virtual void Deactivate() = 0;

    // The session has ended: the object disposes of itself, and the table forgets it.
    virtual void DelInstance() = 0;

    // The name of the protocol driver to attach to the session's port. Empty for none.
    virtual const char* GetProtocol() const { return ""; }
};

}  // namespace rse
