// Packs a folder into one stream and unpacks such a stream into a folder, both a piece at a time. The stream
// is a 24-byte head and the content for each file, with no count and no end mark. One task uses an archive.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "mixer/base/bytes.h"
#include "mixer/base/le.h"
#include "mixer/core/objects/object.h"
#include "mixer/storage/files/folder.h"
#include "platform/io/stream.h"

namespace mixer {

// The debug level that new archives take.
extern int nFileArchiveDebug;

class CFileArchive : public CObject
{
public:
    struct FileHead
    {
        // A head of this size owns everything that follows it.
        static constexpr std::uint32_t kOpenEnded = 0xFFFFFFFF;

        std::array<char, 16> name{};
        Le<std::uint32_t> time;
        Le<std::uint32_t> size;
    };

    CFileArchive();

    // Prepares packing. Every file of the folder is packed, whatever the pattern, unless `packs` leaves it
    // out.
    void createArchive(const std::string& folder, const std::string& pattern, const std::string& name,
                       const std::function<bool(const std::string&)>& packs = {});

    // Prepares unpacking into a folder that exists.
    void openArchive(const std::string& folder, const std::string& name);

    // The next bytes of the stream; 0 at its end.
    int serialize(std::span<std::uint8_t> buffer);

    // Takes the next bytes of a stream, always all of them.
    int deserialize(ByteSpan bytes);

    // The whole stream to and from a file.
    bool serialize(const std::string& fileName);
    bool deserialize(const std::string& fileName);

    // Ends unpacking. False when a file could not be written or the stream stopped in the middle of one.
    bool finishUnpacking();

    // Why the last unpacking failed, in words for the sender of the stream; null when it did not.
    const char* failureReason() const;

    // The header that the archive's device puts in front of the stream.
    std::vector<std::uint8_t> getFileHeader(int count) const;

    const char* GetName() const override { return m_objectName.c_str(); }

private:
    void Start(const std::string& folder, const std::string& name);
    void QueueFile(const FolderEntry& entry);
    ByteSpan TakeHead(ByteSpan bytes);
    ByteSpan TakeContent(ByteSpan bytes);
    void StartFile(const FileHead& head);
    void EndFile();

    std::string m_objectName = "Archive";
    std::string m_archiveName;
    std::string m_folder;
    std::string m_pattern;

    // Packing: bytes that are ready to go. Unpacking: the beginning of a head.
    std::vector<std::uint8_t> m_queue;
    std::size_t m_queuePosition = 0;

    std::vector<FolderEntry> m_entries;
    std::size_t m_nextEntry = 0;
    bool m_singleFile = false;

    os::UniqueFile m_output;
    std::uint32_t m_remaining = 0;  // of the file being unpacked
    bool m_failed = false;
    bool m_nameLeftFolder = false;
};

static_assert(sizeof(CFileArchive::FileHead) == 24);

}  // namespace mixer
