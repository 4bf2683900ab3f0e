/*
 * Reads and writes move one shared cursor through the memory block, which Open sets back to the
 * start. The mode kept by Open decides which of the two is allowed.
 */
#include "mixer/storage/files/default_file_driver.h"

#include <algorithm>

#include "mixer/base/logging/error_box.h"

namespace mixer {

CDefaultFiledriver::CDefaultFiledriver(std::span<std::uint8_t> memory) : m_memory(memory)
{
    SetDebug(kDefaultDebugMask);
}

int CDefaultFiledriver::Open(const FileOpenRequest& request)
{
    KeepOpenRequest(request);
    m_position = 0;
    return 0;
}

int CDefaultFiledriver::Read(std::span<std::uint8_t> buffer)
{
    if (m_mode != FileMode::Read) {
        SYSTEM_ERROR("illegal read access!");
        return -1;
    }
    return DeliverBytes(m_memory, m_position, buffer);
}

int CDefaultFiledriver::Write(ByteSpan bytes)
{
    if (m_mode != FileMode::Write) {
        SYSTEM_ERROR("illegal write access!");
        return -1;
    }
    // Whatever fits is stored before the overflow is reported: 12 bytes into a room of 10 store
    // 10, leave the cursor at the end and give -1.
    const std::span<std::uint8_t> room = m_memory.subspan(m_position);
    const ByteSpan fitting = bytes.first(std::min(bytes.size(), room.size()));
    std::ranges::copy(fitting, room.begin());
    m_position += fitting.size();
    if (fitting.size() < bytes.size()) {
        SYSTEM_ERROR("illegal file size!");
        return -1;
    }
    return static_cast<int>(bytes.size());
}

}  // namespace mixer
