// One pass of a file through an object device, from open to close: the header, the file driver and, for a
// locked memory area, the copy that the driver works on. Only the task that opened the file uses it.
#pragma once

#include <memory>
#include <vector>

#include "mixer/storage/files/file_driver.h"
#include "mixer/storage/files/file_header.h"
#include "mixer/storage/files/object_file.h"

namespace mixer {

class ObjectTransfer
{
public:
    ObjectTransfer(ObjectDeviceSpec device, FileMode mode, bool fromLoader, std::string nameSuffix);

    // False when there is no driver or it refuses.
    bool Open();

    // The number of bytes moved, or -1.
    int Read(std::span<std::uint8_t> buffer);
    int Write(ByteSpan bytes);

    // The bytes so far are not the whole file, so nothing of them may be applied.
    void MarkFailed() { m_failed = true; }

    // Drops what has been moved and begins the file anew.
    bool Restart();

    // False when a written file was not taken.
    bool Close();

private:
    std::shared_ptr<CFileDriver> CreateDriver();
    std::shared_ptr<CFileDriver> CreateMemoryDriver();
    bool WriteCopyBack();

    // A copy, because the device may be deleted or created anew while the file is open.
    const ObjectDeviceSpec m_device;
    const FileMode m_mode = FileMode::Read;
    const bool m_fromLoader = false;
    const std::string m_nameSuffix;

    std::shared_ptr<CFileDriver> m_driver;
    std::vector<std::uint8_t> m_copy;
    std::size_t m_contentWritten = 0;
    bool m_failed = false;

    CFileHeaderParser m_parser;
    std::unique_ptr<TFileHeader> m_header;
    std::vector<std::uint8_t> m_renderedHeader;
    std::size_t m_headerPosition = 0;
    bool m_headerAccepted = false;
};

}  // namespace mixer
