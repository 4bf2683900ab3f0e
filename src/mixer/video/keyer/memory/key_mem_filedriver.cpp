/*
 * Transfers the key memory as a file, in pieces of any size. For reading, Open takes a copy of the
 * frame and Read hands it out. For writing, Write cuts the arriving bytes into entries and
 * TakeEntry collects them by slot; the memory itself changes only in Close.
 */
#include "mixer/video/keyer/memory/key_mem_filedriver.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/video/keyer/memory/key_memory.h"
#include "platform/kernel/task.h"

#include <algorithm>

namespace mixer {
namespace {

const FileDriverRegistration kKeyMemoryFiles{
    "KEYMEMORY_MF", [](const ObjectDeviceSpec&) { return std::make_shared<CKeyMemFiledriver>(); }};

}  // namespace

int CKeyMemFiledriver::Open(const FileOpenRequest& request)
{
    KeepOpenRequest(request);
    m_memory = FindObject<CKeyMemory>({kKeyMemoryCd, static_cast<std::uint8_t>(m_appNr)});
    if (m_memory == nullptr || m_memory->GetSize() == 0) {
        return -1;
    }
    if (m_mode == FileMode::Read) {
        // The lock is held for the copy alone, so a slow transfer neither blocks the video objects
        // nor mixes old and new slots.
        const VideoLock lock;
        const ByteSpan frame = BytesOf(*m_memory->GetKeyMemoryFramePtr());
        m_buffer.assign(frame.begin(), frame.end());
    }
    return 0;
}

int CKeyMemFiledriver::Read(std::span<std::uint8_t> buffer)
{
    if (m_mode != FileMode::Read) {
        SYSTEM_ERROR("illegal read access!");
        return -1;
    }
    return DeliverBytes(m_buffer, m_position, buffer);
}

// An entry for an input without a slot, or one that claims more than it holds, is skipped.
void CKeyMemFiledriver::TakeEntry(ByteSpan entry)
{
    ByteReader reader(entry);
    TKeyMemEntry slot{reader.Read<TKeyMemEntryHeader>()};
    std::ranges::copy(reader.Bytes(slot.entryHeader.usedSize), slot.saveArea.begin());
    const int index = GetInputIndexForTAppset(slot.entryHeader.input);
    // One test at the end covers both reads from the entry. A later entry for the same slot
    // replaces the earlier one.
    if (reader.Ok() && index < kSpareInputIndex) {
        m_received[index] = slot;
    }
}

int CKeyMemFiledriver::Write(ByteSpan bytes)
{
    if (m_mode != FileMode::Write) {
        SYSTEM_ERROR("illegal write access!");
        return -1;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    ByteReader reader(m_buffer);
    // The header may itself arrive in pieces. It is parsed once and then erased with the entries,
    // so later calls start at an entry.
    if (!m_saveAreaSize && reader.Remaining() >= sizeof(TKeyMemHeader)) {
        m_saveAreaSize = reader.Read<TKeyMemHeader>().saveAreaSize;
    }
    // An empty optional compares less than any number, so this does not trigger before the header
    // is in. A smaller save area is accepted.
    if (m_saveAreaSize > TKeyMemEntry::kSaveAreaSize) {
        SYSTEM_ERROR("illegal key memory entry size!");
        return -1;
    }
    while (m_saveAreaSize && reader.Remaining() >= sizeof(TKeyMemEntryHeader) + *m_saveAreaSize) {
        TakeEntry(reader.Bytes(sizeof(TKeyMemEntryHeader) + *m_saveAreaSize));
    }
    // Keeps the unparsed tail for the next call.
    m_buffer.erase(m_buffer.begin(), m_buffer.end() - static_cast<std::ptrdiff_t>(reader.Remaining()));
    return static_cast<int>(bytes.size());
}

int CKeyMemFiledriver::Close(bool fileOk, int)
{
    if (m_mode != FileMode::Write) {
        return 0;
    }
    // Bytes left over mean a truncated entry, and then no slot is changed. A file with a header
    // and no entries is accepted.
    if (!fileOk || !m_saveAreaSize || !m_buffer.empty()) {
        if (fileOk) {
            // The file server passes this on to its client.
            os::taskFailureTextSet(!m_saveAreaSize ? "key memory file ends inside its header"
                                                   : "key memory file ends inside an entry");
        }
        return -1;
    }
    const VideoLock lock;
    for (const auto& [index, slot] : m_received) {
        m_memory->GetKeyMemoryFramePtr()->memEntry[index] = slot;
    }
    // The contents came from outside, so the objects concerned are asked about them, still under
    // the same lock.
    m_memory->CheckKeymemEntries(true);
    return 0;
}

}  // namespace mixer
