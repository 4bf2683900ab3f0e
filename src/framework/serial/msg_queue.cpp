#include "framework/serial/msg_queue.h"

#include "framework/base/tasks.h"

#include <algorithm>

namespace rse {

CMsgQueue::CMsgQueue(int count, int size) : m_entries(count, Entry{std::vector<std::uint8_t>(size)}) {}

void CMsgQueue::Clear()
{
    const IntLockGuard lock;
    m_writeIndex = 0;
    m_readIndex = 0;
}

int CMsgQueue::WriteMsg(ByteSpan msg)
{
    const IntLockGuard lock;
    if (msg.empty() || After(m_writeIndex) == m_readIndex) {
        return 0;
    }
    Entry& entry = m_entries[m_writeIndex];
    entry.timeStamp = os::tickGet();
    entry.length = std::min(msg.size(), entry.buffer.size());
    std::copy_n(msg.begin(), entry.length, entry.buffer.begin());
    m_writeIndex = After(m_writeIndex);
    return static_cast<int>(entry.length);
}

ByteSpan CMsgQueue::ReadNextMsg() const
{
    const IntLockGuard lock;
    const Entry& entry = m_entries[m_readIndex];
    return ByteSpan(entry.buffer).first(IsEmpty() ? 0 : entry.length);
}

std::uint32_t CMsgQueue::TimeGet() const
{
    const IntLockGuard lock;
    return IsEmpty() ? 0 : m_entries[m_readIndex].timeStamp;
}

void CMsgQueue::ReleaseMsg()
{
    const IntLockGuard lock;
    if (!IsEmpty()) {
        m_readIndex = After(m_readIndex);
    }
}

}  // namespace rse
