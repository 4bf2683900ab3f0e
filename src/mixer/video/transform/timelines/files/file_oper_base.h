// The container in which a transform effect is stored: a flat list of numbered entries behind a 36-byte
// header. While an effect is saved its entries are built in a few large blocks and then written out as one
// image; when an effect file is written into the frame it arrives in chunks of any size and becomes one
// block again. Entries never move, so the data pointers handed out stay valid until the container is
// released. One task uses a container at a time; it has no lock.
#pragma once

#include "mixer/base/le.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace mixer {

class CFileOperBase
{
public:
    enum EMode : std::int32_t
    {
        kIdle = 0,
        kReading = 1,  // the image is read out
        kWriting = 2,  // a file is written in
        kClosed = 3,
        kFailed = 4,
    };

    enum EFileType : std::int32_t
    {
        kOldSnapshotFile = 0,
        kContainerFile = 1,
        kRejectedFile = 2,
    };

    static constexpr std::uint32_t kFileOperBase_Ver = 40723;
    static constexpr std::uint32_t vIZ_EFF_FileVer1 = 30627;  // a raw snapshot of the first effect files
    static constexpr int kMaxEntrySize = 100000;
    static constexpr std::uint32_t kMaxFileSize = 2000000;
    static constexpr int kOldSnapshotSize = 6584;

    struct SFileHeader
    {
        static constexpr char strFileType[] = "TE Fileoperator 1.0";
        static constexpr std::size_t kTypeMatch = 11;  // "TE Fileoper": what tells a container file

        Le<std::uint32_t> version = kFileOperBase_Ver;
        std::array<char, 20> type{};
        Le<std::uint32_t> totalSize;
        Le<std::uint32_t> entryCount;
        Le<std::uint32_t> reserved;
    };
    static_assert(Record<SFileHeader> && sizeof(SFileHeader) == 36);

    struct SEntry
    {
        Le<std::uint32_t> sequence;
        Le<std::uint32_t> id;
        Le<std::uint32_t> size;

        std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(this) + sizeof(SEntry); }
        const SEntry* next() const
        {
            return reinterpret_cast<const SEntry*>(reinterpret_cast<const std::uint8_t*>(this) +
                                                   sizeof(SEntry) + size.Get());
        }
    };
    static_assert(Record<SEntry> && sizeof(SEntry) == 12);

    // A block counts a 16-byte head, as the stored sizes of the first controller did.
    static constexpr int kBlockHead = 16;
    struct SBlock;

    CFileOperBase();
    ~CFileOperBase();
    CFileOperBase(const CFileOperBase&) = delete;
    CFileOperBase& operator=(const CFileOperBase&) = delete;

    void init();
    void clear();
    // A new entry; with `reuse`, an existing one of the id if it is large enough.
    bool newBuffer(int id, int size, std::uint8_t*& data, bool reuse);
    // Entries read in the order they were made are found without a search.
    bool getBuffer(int id, int& size, std::uint8_t*& data);
    int copyBuffer(int id, int capacity, std::uint8_t* destination);
    bool releaseBuffer();
    bool open(int mode);
    bool close();
    int read(char* data, int length);
    // The next chunk of a file written in: the length taken, or -1.
    int write(const char* data, int length);
    int getFileType() const { return m_fileType; }
    int getVersion() const { return static_cast<int>(m_header.version.Get()); }
    int getSize() const { return static_cast<int>(sizeof(SFileHeader)) + m_totalEntryBytes; }
    bool saveToBuffer(int capacity, std::uint8_t* image);
    bool loadFromBuffer(int length, std::uint8_t* image);
    // The image of `saveToBuffer` as a file of its own, to look at an effect away from the frame. It is
    // written under a temporary name and then renamed, so a failed write leaves the old file.
    bool saveToFile(const char* path);
    // Takes such a file, or an effect file, with the checks of a file written in; a file that they refuse
    // leaves the container as it was.
    bool loadFromFile(const char* path);
    bool nextEntry(SEntry*& entry);
    bool findEntry(int id, SBlock*& block, SEntry*& entry, bool moveCursor);
    bool isEntryExist(int id);
    void dump() const;
    static void dumpBuffer(const char* data, int length);

    EMode mode() const { return m_mode; }
    int entryCount() const { return m_entryCounter; }

    static int m_nTrace;
    static int m_nDebug;

private:
    enum EBlockResult
    {
        kBlockAdded,
        kNoMemory,  // the block's bytes
        kNoBlock,   // its head
    };
    // A block of `size` bytes behind the chain.
    EBlockResult AddBlock(int size);
    void TakeReceivedFile();
    int ReceiveHeaderEnd(const char* data, int length);
    void Fail(EFileType type);
    // A zeroed receive buffer of `size` bytes; false when the memory cannot be had.
    bool TakeReceiveBuffer(int size);

    EMode m_mode = kIdle;
    EFileType m_fileType = kContainerFile;
    std::vector<std::unique_ptr<SBlock>> m_blocks;
    int m_entryCounter = 0;
    SBlock* m_cursorBlock = nullptr;
    SEntry* m_cursorEntry = nullptr;
    int m_cursorPosition = 0;
    int m_headerBytes = 0;
    std::unique_ptr<std::uint8_t[]> m_receive;
    int m_bufferSize = 0;
    int m_bufferByteCount = 0;
    SFileHeader m_header;
    int m_firstBlockSize = 6000;
    int m_blockSize = 2000;
    int m_totalEntryBytes = 0;
};

}  // namespace mixer
