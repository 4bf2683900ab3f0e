// The message of the message system. It is never copied on its way: the sender takes one from the pool and
// fills it, the router queues that same object, and the receiver releases it. One task holds it at a time,
// so its fields have no lock.
#pragma once

#include "framework/base/types.h"
#include "framework/csm/csm_addr.h"
#include "framework/csm/services.h"
#include "framework/time/tsm_time.h"

#include <optional>
#include <source_location>
#include <vector>

namespace rse {

class CsmDataHdrBlk;

class CsmMsg
{
public:
    using MsgType = CsmMsgType;

    static constexpr std::uint8_t kNormalPriority = 1;
    static constexpr std::uint8_t kHighPriority = 100;

    CsmMsg();
    ~CsmMsg();

    // A copy has an id and content blocks of its own, no time stamps and no lock.
    CsmMsg(const CsmMsg& source);
    CsmMsg& operator=(const CsmMsg& source);
    static RetVal Duplicate(CsmMsg& target, const CsmMsg& source);

    // False for an object that has been overwritten. Such a message is neither handed out nor released.
    bool Validate() const { return m_self == this; }
    std::uint32_t WhatIsId() const { return m_id; }

    // Life in the pool. Release keeps the addresses and the HAP id; Acquire clears the addresses.
    bool Acquire();
    void Init();
    RetVal Release();
    bool IsInUse() const { return m_inUse; }
    bool IsLocked() const { return m_locked; }
    void Lock() { m_locked = true; }
    void Unlock() { m_locked = false; }

    MsgType GetType() const { return m_type; }
    void SetType(MsgType type) { m_type = type; }
    std::uint32_t GetCode() const { return m_code; }
    void SetCode(std::uint32_t code) { m_code = code; }

    // The id of the host message that caused this one, which a reply to the host must quote.
    std::uint32_t GetHapId() const { return m_hapId; }
    void SetHapId(std::uint32_t id) { m_hapId = id; }

    std::uint8_t GetPriority() const { return m_priority; }
    void SetPriority(std::uint8_t priority) { m_priority = priority > 1 ? kHighPriority : kNormalPriority; }
    CepProtocol WhatIsProtocol() const { return m_protocol; }
    void SetProtocol(CepProtocol protocol) { m_protocol = protocol; }

    // The origin is where the exchange began.
    void SetAddr(const CsmAddr& dest, const CsmAddr& source, const CsmAddr& origin);
    void GetAddr(CsmAddr& dest, CsmAddr& source, CsmAddr& origin) const;
    const CsmAddr& GetDestAddr() const { return m_dest; }
    void SetDestAddr(const CsmAddr& addr) { m_dest = addr; }
    const CsmAddr& GetSourceAddr() const { return m_source; }
    void SetSourceAddr(const CsmAddr& addr) { m_source = addr; }
    const CsmAddr& GetOriginAddr() const { return m_origin; }
    void SetOriginAddr(const CsmAddr& addr) { m_origin = addr; }

    // Ticks, which the host agent passes on: when the contents were made, and when to act on them.
    bool CreationTimeIsValid() const { return m_creationTime.has_value(); }
    std::uint32_t GetCreationTime() const { return m_creationTime.value_or(0); }
    void SetCreationTime(std::uint32_t tick) { m_creationTime = tick; }
    bool ExecTimeIsValid() const { return m_execTime.has_value(); }
    std::uint32_t GetExecTime() const { return m_execTime.value_or(0); }
    void SetExecTime(std::uint32_t tick) { m_execTime = tick; }

    // Carried for the applications; the framework does not act on these.
    const TsmTime& GetExecuteTime() const { return m_executeTime; }
    void SetExecuteTime(const TsmTime& time) { m_executeTime = time; }
    const TsmTime& GetReplyTimeout() const { return m_replyTimeout; }
    void SetReplyTimeout(const TsmTime& time) { m_replyTimeout = time; }
    void SetOptions(bool option, bool replyRequested);
    bool ReplyRequested() const { return m_replyRequested; }

    // Replaces the contents. Gives -1 when the pool has too few blocks.
    RetVal PutContents(ByteSpan data);

    // Copies as much as fits, and gives that part of the buffer.
    ByteSpan GetContents(ByteBuffer buffer) const;
    std::vector<std::uint8_t> GetContents() const;
    std::size_t GetContentsLen() const;

    // Byte-wise storing fills one block only.
    RetVal StoreNextContentsByte(std::uint8_t byte);
    std::uint8_t GetNextContentsByte();

    void ClearContents();

    // Messages never leave memory, so they carry no checksum.
    std::uint8_t CalcChecksum() const { return 0; }
    bool Verify() const { return false; }

private:
    void CopyFrom(const CsmMsg& source);
    void ReleaseBlocks();
    bool NeedFirstBlock();

    static std::uint32_t NextMsgId;

    std::uint32_t m_id = NextMsgId++;
    std::uint32_t m_hapId = 0;
    CsmAddr m_dest;
    CsmAddr m_source;
    CsmAddr m_origin;
    MsgType m_type = CSM_MSG_TYPE_BINARY_DATA;
    std::uint32_t m_code = 0;
    CepProtocol m_protocol = 0;
    std::uint8_t m_priority = kNormalPriority;
    std::optional<std::uint32_t> m_creationTime;
    std::optional<std::uint32_t> m_execTime;
    TsmTime m_executeTime;
    TsmTime m_replyTimeout;
    CsmDataHdrBlk* m_contents = nullptr;
    std::uint8_t NumOfRefs = 0;
    const CsmMsg* m_self = this;
    bool m_replyRequested = false;
    bool m_option = true;
    bool m_locked = false;
    bool m_inUse = false;
};

// Writes the message to the log while CsmDumpEnable has switched dumps on.
void DumpCsmMsg(const CsmMsg* msg);
void DumpCsmMsg(const CsmMsg* msg, const char* module, int line, const char* function);

// The same, with the caller's file and line.
void DumpCsmMsg(const CsmMsg* msg, const char* function,
                std::source_location where = std::source_location::current());

void CsmDumpEnable(bool on);

}  // namespace rse
