#include "framework/csm/csm_msn.h"

#include "framework/csm/csm_main.h"

namespace rse {

namespace {

// Tests `done` now and after each of at most `ticks` ticks.
template <typename Condition>
bool PollFor(std::uint32_t ticks, Condition done)
{
    while (!done()) {
        if (ticks-- == 0) {
            return false;
        }
        os::taskDelay(1);
    }
    return true;
}

}  // namespace

// The router must not keep a pointer to a node that is gone.
CsmMsn::~CsmMsn()
{
    if (!m_addr.IsNull()) {
        Deactivate();
    }
}

RetVal CsmMsn::Activate()
{
    return CsmRegisterMsn(this, m_addr);
}

RetVal CsmMsn::Deactivate()
{
    return CsmUnregisterMsn(this, m_addr);
}

RetVal CsmMsn::RegisterCep(const char* name, CsmAddr& addr, CepType type, CepProtocol protocol,
                           std::uint32_t options)
{
    return CsmRegisterCep(this, name, addr, type, protocol, options);
}

RetVal CsmMsn::UnregisterCep(const char* name)
{
    return CsmUnregisterCep(this, name);
}

RetVal CsmMsn::ResolveCepByName(const char* name, CsmAddr& addr) const
{
    return CsmResolveCepByName(name, addr);
}

RetVal CsmMsn::ResolveCepByAddr(std::string& name, const CsmAddr& addr) const
{
    return CsmResolveCepByAddr(name, addr);
}

RetVal CsmMsn::Post(const CsmEnvelope& envelope, ByteSpan contents, const char* dumpAs,
                    std::source_location where)
{
    CsmMsg* msg = NeedNewMsg();
    if (msg == nullptr) {
        return kNoMessage;
    }
    msg->SetAddr(envelope.dest, envelope.source, envelope.origin.value_or(envelope.source));
    msg->SetType(envelope.type);
    msg->SetCode(envelope.code);
    msg->SetHapId(envelope.hapId);
    msg->SetProtocol(envelope.protocol);
    if (envelope.creationTime) {
        msg->SetCreationTime(*envelope.creationTime);
    }
    RetVal result = msg->PutContents(contents);
    if (result == kOk) {
        // Once it is sent, a more urgent receiver may have released it already.
        if (dumpAs != nullptr) {
            DumpCsmMsg(msg, dumpAs, where);
        }
        result = SendMsg(msg);
    }
    if (result != kOk) {
        msg->Release();
    }
    return result;
}

CsmMsg* CsmMsn::NeedNewMsg()
{
    return CsmNewMsg();
}

RetVal CsmMsn::ReleaseMsg(CsmMsg* msg)
{
    return CsmReleaseMsg(msg);
}

RetVal CsmMsn::SendMsg(CsmMsg* msg)
{
    return CsmDeliverMsg(msg);
}

RetVal CsmMsn::SendMsg(CsmMsg* msg, const CsmAddr& dest, const CsmAddr& source, const CsmAddr& origin)
{
    return SendMsgWait(msg, dest, source, origin, 0);
}

RetVal CsmMsn::SendMsgWait(CsmMsg* msg, std::uint32_t ticks)
{
    return PollFor(ticks, [&] { return SendMsg(msg) == kOk; }) ? kOk : kFailed;
}

RetVal CsmMsn::SendMsgWait(CsmMsg* msg, const CsmAddr& dest, const CsmAddr& source, const CsmAddr& origin,
                           std::uint32_t ticks)
{
    if (msg == nullptr) {
        return kBadArgument;
    }
    msg->SetAddr(dest, source, origin);
    return SendMsgWait(msg, ticks);
}

CsmMsg* CsmMsn::GetNextMsgFrom(const CsmAddr& source, const CsmAddr& mask)
{
    return m_queue.TakeMsg(m_queue.FindMsgFromAddr(source, mask));
}

CsmMsg* CsmMsn::GetNextMsgNotFrom(const CsmAddr& source, const CsmAddr& mask)
{
    return m_queue.TakeMsg(m_queue.FindMsgNotFromAddr(source, mask));
}

CsmMsg* CsmMsn::GetNextMsgWait(std::uint32_t ticks)
{
    PollFor(ticks, [&] { return MsgAvail(); });
    return GetNextMsg();
}

CsmMsg* CsmMsn::GetNextMsgWait(const CsmAddr& dest, std::uint32_t ticks)
{
    PollFor(ticks, [&] { return MsgAvailFor(dest); });
    return GetNextMsg(dest);
}

bool CsmMsn::MsgAvailFor(const CsmAddr& dest) const
{
    return m_queue.FindMsgForAddr(dest) != nullptr;
}

bool CsmMsn::MsgAvailFrom(const CsmAddr& source, const CsmAddr& mask) const
{
    return m_queue.FindMsgFromAddr(source, mask) != nullptr;
}

bool CsmMsn::MsgAvailNotFrom(const CsmAddr& source, const CsmAddr& mask) const
{
    return m_queue.FindMsgNotFromAddr(source, mask) != nullptr;
}

RetVal CsmMsn::SetEventNoticeType(EventNoticeType type)
{
    m_noticeType = type;
    return kOk;
}

RetVal CsmMsn::SetEventNoticeCallback(CepCallback callback)
{
    const bool wanted = m_noticeType == EventNoticeType::Callback;
    m_cepCallback = wanted ? callback : nullptr;
    return wanted ? kOk : kFailed;
}

RetVal CsmMsn::SetEventNoticeCallback(SemaphoreCallback callback, os::SEM_ID semaphore)
{
    const bool wanted = m_noticeType == EventNoticeType::Callback;
    m_semaphoreCallback = wanted ? callback : nullptr;
    m_semaphore = semaphore;
    return wanted ? kOk : kFailed;
}

}  // namespace rse
