// The driver of every file type that has none of its own: a cursor over one block of memory. Whether that is
// the live memory or a copy is the device's decision.
#pragma once

#include "mixer/storage/files/file_driver.h"

namespace mixer {

class CDefaultFiledriver : public CFileDriver
{
public:
    explicit CDefaultFiledriver(std::span<std::uint8_t> memory = {});

    int Open(const FileOpenRequest& request) override;
    int Read(std::span<std::uint8_t> buffer) override;
    int Write(ByteSpan bytes) override;
    int Close(bool, int) override { return 0; }
    int Drive(int) override { return 0; }

    const char* GetName() const override { return "DEFLT_FD"; }

protected:
    void Serve(std::span<std::uint8_t> memory) { m_memory = memory; }
    bool AtEnd() const { return m_position == m_memory.size(); }

private:
    std::span<std::uint8_t> m_memory;
    std::size_t m_position = 0;
};

}  // namespace mixer
