#include "plugins/automation/msg_louth_based.h"

#include <algorithm>

namespace automation {

void CMsgLouthBased::Release()
{
    m_frame = {};
    m_dataSize = 0;
    m_flags = 0;
    m_complete = false;
}

void CMsgLouthBased::Store(Offset offset, std::uint8_t value, Flag flag)
{
    m_frame[offset] = value;
    m_flags |= flag;
}

FrameResult CMsgLouthBased::SetStart(std::uint8_t start)
{
    if (!IsStart(start)) {
        return FrameResult::BadStart;
    }
    Store(kStart, start, kStartSet);
    return FrameResult::Done;
}

FrameResult CMsgLouthBased::SetByteCount(std::uint8_t count)
{
    if (count < kTypeAndCodeSize || count > kTypeAndCodeSize + kMaxData) {
        return FrameResult::BadByteCount;
    }
    Store(kByteCount, count, kByteCountSet);
    return FrameResult::Done;
}

FrameResult CMsgLouthBased::SetCmdType(std::uint8_t type)
{
    Store(kType, type, kTypeSet);
    return IsCmdType(type) ? FrameResult::Done : FrameResult::BadType;
}

FrameResult CMsgLouthBased::SetCmdCode(std::uint8_t code)
{
    if (!Has(kTypeSet)) {
        return FrameResult::BadType;
    }
    Store(kCode, code, kCodeSet);
    return IsCmdCode(m_frame[kType], code) ? FrameResult::Done : FrameResult::BadCode;
}

FrameResult CMsgLouthBased::SetData(std::uint8_t byte)
{
    if (m_dataSize == kMaxData) {
        m_dataSize = 0;
        return FrameResult::NoRoom;
    }
    m_frame[kData + m_dataSize++] = byte;
    return ExpectsData() ? FrameResult::Done : FrameResult::LastDataByte;
}

FrameResult CMsgLouthBased::SetData(ByteSpan bytes)
{
    if (bytes.size() > kMaxData) {
        m_dataSize = 0;
        return FrameResult::NoRoom;
    }
    std::ranges::copy(bytes, m_frame.begin() + kData);
    m_dataSize = bytes.size();
    return FrameResult::Done;
}

FrameResult CMsgLouthBased::SetChecksum()
{
    if (!Has(kCodeSet)) {
        return FrameResult::BadCode;
    }
    m_frame[kData + m_dataSize] = CalculateChecksum();
    m_flags |= kChecksumSet;
    return FrameResult::Done;
}

FrameResult CMsgLouthBased::SetComplete()
{
    m_complete = Has(kByteCountSet | kTypeSet | kCodeSet | kChecksumSet);
    return m_complete ? FrameResult::Done : FrameResult::NotComplete;
}

FrameResult CMsgLouthBased::TakeCommand(ByteSpan frame)
{
    Release();
    if (frame.size() < kFramingSize) {
        return FrameResult::NotComplete;
    }
    if (SetData(frame.subspan(kData, frame.size() - kFramingSize)) != FrameResult::Done) {
        return FrameResult::NoRoom;
    }
    Store(kStart, frame[kStart], kStartSet);
    Store(kByteCount, frame[kByteCount], kByteCountSet);
    Store(kType, frame[kType], kTypeSet);
    Store(kCode, frame[kCode], kCodeSet);
    SetChecksum();
    return SetComplete();
}

ByteSpan CMsgLouthBased::GetMsg() const
{
    return ByteSpan(m_frame).first(m_complete ? m_dataSize + kFramingSize : 0);
}

std::optional<std::uint8_t> CMsgLouthBased::Field(Offset offset) const
{
    return m_complete ? std::optional(m_frame[offset]) : std::nullopt;
}

}  // namespace automation
