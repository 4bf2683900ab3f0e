#include "framework/csm/csm_msg.h"

#include "framework/base/tasks.h"
#include "framework/csm/csm_pool.h"

#include <utility>

namespace rse {

std::uint32_t CsmMsg::NextMsgId = 1;

CsmMsg::CsmMsg() = default;

CsmMsg::~CsmMsg()
{
    if (NumOfRefs != 0) {
        os::printf("\nCsmMsg destroyed and NumOfRefs != 0\n");
    }
}

CsmMsg::CsmMsg(const CsmMsg& source)
{
    CopyFrom(source);
}

CsmMsg& CsmMsg::operator=(const CsmMsg& source)
{
    if (this != &source) {
        m_id = NextMsgId++;
        ClearContents();
        CopyFrom(source);
        NumOfRefs = 1;
    }
    return *this;
}

RetVal CsmMsg::Duplicate(CsmMsg& target, const CsmMsg& source)
{
    target = source;
    return kOk;
}

void CsmMsg::CopyFrom(const CsmMsg& source)
{
    m_self = this;
    m_type = source.m_type;
    m_code = source.m_code;
    m_priority = source.m_priority;
    SetAddr(source.m_dest, source.m_source, source.m_origin);
    SetOptions(true, false);
    Unlock();
    PutContents(source.GetContents());
}

bool CsmMsg::Acquire()
{
    if (m_inUse) {
        return false;
    }
    if (!Validate()) {
        os::printf("\n*****ERROR:CsmMsg object corrupted, validation failed");
        return false;
    }
    m_inUse = true;
    NumOfRefs = 1;
    SetAddr({}, {}, {});
    return true;
}

void CsmMsg::Init()
{
    m_type = CSM_MSG_TYPE_BINARY_DATA;
    m_code = 0;
    m_priority = kNormalPriority;
    m_creationTime.reset();
    m_execTime.reset();
    NumOfRefs = 0;
    SetOptions(true, false);
    m_locked = false;
    m_inUse = false;
}

RetVal CsmMsg::Release()
{
    if (m_locked) {
        os::printf("\n-ERROR:CsmMsg is locked, cannot be released");
        return kFailed;
    }
    if (Validate()) {
        const TaskLockGuard lock;
        ReleaseBlocks();
        Init();
    }
    return kOk;
}

void CsmMsg::SetAddr(const CsmAddr& dest, const CsmAddr& source, const CsmAddr& origin)
{
    m_dest = dest;
    m_source = source;
    m_origin = origin;
}

void CsmMsg::GetAddr(CsmAddr& dest, CsmAddr& source, CsmAddr& origin) const
{
    dest = m_dest;
    source = m_source;
    origin = m_origin;
}

void CsmMsg::SetOptions(bool option, bool replyRequested)
{
    m_option = option;
    m_replyRequested = replyRequested;
}

bool CsmMsg::NeedFirstBlock()
{
    if (m_contents == nullptr) {
        m_contents = GetDataHdrBlkFromPool();
    }
    return m_contents != nullptr;
}

void CsmMsg::ReleaseBlocks()
{
    if (m_contents != nullptr) {
        std::exchange(m_contents, nullptr)->Release();
    }
}

RetVal CsmMsg::PutContents(ByteSpan data)
{
    ReleaseBlocks();
    if (data.empty()) {
        return kOk;
    }
    return NeedFirstBlock() ? m_contents->PutData(data) : kFailed;
}

ByteSpan CsmMsg::GetContents(ByteBuffer buffer) const
{
    return buffer.first(m_contents != nullptr ? m_contents->GetData(buffer) : 0);
}

std::vector<std::uint8_t> CsmMsg::GetContents() const
{
    std::vector<std::uint8_t> contents(GetContentsLen());
    GetContents(contents);
    return contents;
}

std::size_t CsmMsg::GetContentsLen() const
{
    return m_contents != nullptr ? m_contents->GetTotalSize() : 0;
}

RetVal CsmMsg::StoreNextContentsByte(std::uint8_t byte)
{
    return NeedFirstBlock() ? m_contents->PutNextDataByte(byte) : kFailed;
}

std::uint8_t CsmMsg::GetNextContentsByte()
{
    return m_contents != nullptr ? m_contents->GetNextDataByte() : 0;
}

void CsmMsg::ClearContents()
{
    ReleaseBlocks();
    m_creationTime.reset();
    m_execTime.reset();
    NumOfRefs = 0;
}

}  // namespace rse
