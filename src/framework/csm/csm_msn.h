// The message service node: what a task owns to take part in the message system. The task activates it,
// registers its end points by name, and then sends and receives. Only the owner reads the queue; anyone may
// send through the node.
#pragma once

#include "framework/csm/csm_node.h"

#include <string>

namespace rse {

// Everything about a message but its contents.
struct CsmEnvelope
{
    CsmAddr dest;
    CsmAddr source;
    CsmMsgType type = CSM_MSG_TYPE_BINARY_DATA;
    std::uint32_t code = kDataCode;
    std::uint32_t hapId = 0;
    std::optional<CsmAddr> origin;  // the source, unless given
    std::optional<std::uint32_t> creationTime;
    CepProtocol protocol = 0;
};

class CsmMsn : public CsmNode
{
public:
    ~CsmMsn() override;

    // Each activation gives the node a new address.
    RetVal Activate();
    RetVal Deactivate();

    RetVal RegisterCep(const char* name, CsmAddr& addr, CepType type = 0, CepProtocol protocol = 0,
                       std::uint32_t options = 0);
    RetVal UnregisterCep(const char* name);
    RetVal ResolveCepByName(const char* name, CsmAddr& addr) const;
    RetVal ResolveCepByAddr(std::string& name, const CsmAddr& addr) const;

    // Takes a message from the pool, fills it and sends it; whatever fails, the message does not leak.
    // Gives -8 when the pool is empty. With `dumpAs` the message is offered to the dump under that name.
    RetVal Post(const CsmEnvelope& envelope, ByteSpan contents = {}, const char* dumpAs = nullptr,
                std::source_location where = std::source_location::current());

    // The steps of Post. A message that SendMsg could not deliver stays with the caller.
    CsmMsg* NeedNewMsg();
    RetVal ReleaseMsg(CsmMsg* msg);
    RetVal SendMsg(CsmMsg* msg);
    RetVal SendMsg(CsmMsg* msg, const CsmAddr& dest, const CsmAddr& source, const CsmAddr& origin);

    // Tries again each tick, for at most `ticks`, while the message cannot be delivered.
    RetVal SendMsgWait(CsmMsg* msg, std::uint32_t ticks);
    RetVal SendMsgWait(CsmMsg* msg, const CsmAddr& dest, const CsmAddr& source, const CsmAddr& origin,
                       std::uint32_t ticks);

    // Each takes a message from the queue, or gives null. The caller releases it.
    CsmMsg* GetNextMsg() { return m_queue.GetNextMsg(); }
    CsmMsg* GetNextMsg(const CsmAddr& dest) { return m_queue.GetNextMsgFor(dest); }
    CsmMsg* GetNextMsgFrom(const CsmAddr& source, const CsmAddr& mask);
    CsmMsg* GetNextMsgNotFrom(const CsmAddr& source, const CsmAddr& mask);
    CsmMsg* GetNextMsgWait(std::uint32_t ticks);
    CsmMsg* GetNextMsgWait(const CsmAddr& dest, std::uint32_t ticks);

    bool MsgAvail() const { return !m_queue.IsEmpty(); }
    bool MsgAvailFor(const CsmAddr& dest) const;
    bool MsgAvailFrom(const CsmAddr& source, const CsmAddr& mask) const;
    bool MsgAvailNotFrom(const CsmAddr& source, const CsmAddr& mask) const;
    std::uint32_t NumOfMsgsAvail() const { return m_queue.GetNumOfMsgs(); }

    // A callback is refused with -1 unless the notice type has been set to Callback first.
    RetVal SetEventNoticeType(EventNoticeType type);
    RetVal SetEventNoticeCallback(CepCallback callback);
    RetVal SetEventNoticeCallback(SemaphoreCallback callback, os::SEM_ID semaphore);
};

}  // namespace rse
