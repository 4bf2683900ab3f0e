// A fixed ring of byte messages between interrupt level and a task, guarded by the interrupt lock. The port
// driver and the protocol drivers use it. A ring of n entries holds n - 1 messages.
#pragma once

#include "framework/base/types.h"

#include <vector>

namespace rse {

class CMsgQueue
{
public:
    CMsgQueue(int count, int size);

    void Clear();

    // Stamps the message with the tick and cuts it to the entry size. Gives the length stored: 0 when the
    // ring is full or the message empty.
    int WriteMsg(ByteSpan msg);

    // The oldest message, which stays in the ring until ReleaseMsg. Empty if there is none.
    ByteSpan ReadNextMsg() const;
    std::uint32_t TimeGet() const;
    void ReleaseMsg();

    bool IsEmpty() const { return m_readIndex == m_writeIndex; }

private:
    struct Entry
    {
        std::vector<std::uint8_t> buffer;
        std::size_t length = 0;
        std::uint32_t timeStamp = 0;
    };

    std::size_t After(std::size_t index) const { return (index + 1) % m_entries.size(); }

    std::vector<Entry> m_entries;
    std::size_t m_writeIndex = 0;
    std::size_t m_readIndex = 0;
};

}  // namespace rse
