// The driver of "keymem.bin". Reading gives a snapshot of the key-memory frame. A written file replaces the
// slots that it names, all at once and only when it has arrived whole. Runs in the task of the transfer and
// takes the video-object lock for each copy.
#pragma once

#include "mixer/storage/files/file_driver.h"
#include "mixer/video/keyer/memory/key_memory_frame.h"

#include <map>
#include <optional>
#include <vector>

namespace mixer {

class CKeyMemory;

class CKeyMemFiledriver : public CFileDriver
{
public:
    const char* GetName() const override { return "KeyMem_FD"; }

    int Open(const FileOpenRequest& request) override;
    int Read(std::span<std::uint8_t> buffer) override;
    int Write(ByteSpan bytes) override;
    int Close(bool fileOk, int objNr) override;
    int Drive(int) override { return 0; }

private:
    void TakeEntry(ByteSpan entry);

    CKeyMemory* m_memory = nullptr;
    std::vector<std::uint8_t> m_buffer;  // reading: the snapshot; writing: what is not parsed yet
    std::size_t m_position = 0;
    std::optional<std::size_t> m_saveAreaSize;  // of the written file, once its header is in
    std::map<int, TKeyMemEntry> m_received;     // by slot
};

}  // namespace mixer
