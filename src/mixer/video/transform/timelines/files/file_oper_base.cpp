/*
 * Keeps effect data as entries tagged with an id, in blocks filled by newBuffer, and turns them
 * into a flat image and back. A file written in goes through open(1), write for each chunk and
 * close; its entries can be reached only once close has turned the receive buffer into a block.
 * Container files from loadFromBuffer and loadFromFile both end in TakeReceivedFile, so the entry
 * walk is checked in one place. nextEntry, getBuffer and saveToBuffer share one cursor and so
 * change each other's position.
 */
#include "mixer/video/transform/timelines/files/file_oper_base.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/storage/files/file_sync.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace mixer {

// Entries lie back to back from byte 16 of the memory, each a 12-byte SEntry followed by its data.
// A block of 6000 bytes with one entry of 100 data bytes has used = 112 and freeSize() = 6000 - 16
// - 112 = 5872.
struct CFileOperBase::SBlock
{
    std::unique_ptr<std::uint8_t[]> memory;
    int size = 0;   // with the head
    int used = 0;   // entry bytes behind the head
    int count = 0;  // entries

    SEntry* first() { return reinterpret_cast<SEntry*>(memory.get() + kBlockHead); }
    SEntry* freeStart() { return reinterpret_cast<SEntry*>(memory.get() + kBlockHead + used); }
    int freeSize() const { return size - kBlockHead - used; }
};

// One level for all containers: any non-zero value prints the calls, above 2 write also dumps each
// chunk, above 3 close dumps the entries.
int CFileOperBase::m_nTrace = 0;
int CFileOperBase::m_nDebug = 0;

namespace {

void Trace(const char* text)
{
    if (CFileOperBase::m_nTrace != 0) {
        os::print(text);
    }
}

}  // namespace

CFileOperBase::CFileOperBase()
{
    init();
}

CFileOperBase::~CFileOperBase()
{
    releaseBuffer();
}

// m_fileType and m_header are not touched, so they still describe the last file after clear().
void CFileOperBase::init()
{
    m_mode = kIdle;
    m_blocks.clear();
    m_cursorBlock = nullptr;
    m_cursorEntry = nullptr;
    m_cursorPosition = 0;
    m_receive.reset();
    m_bufferSize = 0;
    m_bufferByteCount = 0;
    m_entryCounter = 0;
    m_headerBytes = 0;
    m_totalEntryBytes = 0;
}

void CFileOperBase::clear()
{
    releaseBuffer();
    init();
}

// A block joins the chain only when both allocations succeed. The trailing () zeroes the memory,
// so the data of an entry placed in it starts as zeros.
CFileOperBase::EBlockResult CFileOperBase::AddBlock(int size)
{
    std::unique_ptr<std::uint8_t[]> memory(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]());
    if (memory == nullptr) {
        return kNoMemory;
    }
    std::unique_ptr<SBlock> block(new (std::nothrow) SBlock);
    if (block == nullptr) {
        return kNoBlock;
    }
    block->memory = std::move(memory);
    block->size = size;
    m_blocks.push_back(std::move(block));
    return kBlockAdded;
}

bool CFileOperBase::newBuffer(int id, int size, std::uint8_t*& data, bool reuse)
{
    if (m_nTrace != 0) {
        os::printf("\nCFileOperBase::newBuffer id=0x%x, size=%i\n", id, size);
    }
    if (size < 0) {
        os::printf("ERROR: CFileOperBase::newBuffer() - negative size\n");
        SYSTEM_ERROR("negative size ");
        data = nullptr;
        return false;
    }
    if (reuse) {
        SBlock* block = nullptr;
        SEntry* entry = nullptr;
        if (findEntry(id, block, entry, false)) {
            // An entry cannot grow, because the next one starts right behind it. A smaller request
            // keeps the stored size: asking for 24 bytes of a 40-byte entry returns its data with
            // the size still 40 and the old contents in place.
            if (size > static_cast<int>(entry->size.Get())) {
                os::printf("ERROR: CFileOperBase::newBuffer() - wrong size\n");
                SYSTEM_ERROR("wrong size");
                data = nullptr;
                return false;
            }
            data = entry->data();
            return true;
        }
    }
    const int need = size + static_cast<int>(sizeof(SEntry));
    // Counted before any memory is taken: a failed entry makes the image fail, so no file lacks it.
    m_totalEntryBytes += need;
    // The first block has 6000 bytes unless the entry alone needs more. 5972 data bytes need 12
    // for the entry head and 16 for the block head, exactly 6000; one byte more gets a fitted
    // block of 6001.
    if (m_blocks.empty()) {
        const bool fits = need + kBlockHead <= m_firstBlockSize;
        if (AddBlock(fits ? m_firstBlockSize : need + kBlockHead) != kBlockAdded) {
            SYSTEM_ERROR(fits ? "out of memory in CFileOperBase::newBuffer 1"
                              : "out of memory in CFileOperBase::newBuffer 2");
            return false;
        }
    } else if (m_blocks.back()->freeSize() < need) {
        // Only the last block is tried. Room left in earlier ones stays unused, which keeps the
        // entries in the order they were made. Later blocks have 2000 bytes or a fitted size: 3000
        // data bytes need 3012 and get a block of 3028.
        const EBlockResult added =
            AddBlock(need < m_blockSize - kBlockHead ? m_blockSize : need + kBlockHead);
        if (added != kBlockAdded) {
            SYSTEM_ERROR(added == kNoMemory ? "out of memory" : " new block create failed");
            return false;
        }
    }
    SBlock& block = *m_blocks.back();
    SEntry* entry = block.freeStart();
    entry->sequence = static_cast<std::uint32_t>(m_entryCounter);
    entry->id = static_cast<std::uint32_t>(id);
    entry->size = static_cast<std::uint32_t>(size);
    // These counters must move together: nextEntry and findEntry stop at count, and saveToBuffer
    // stores m_entryCounter as the number of entries that TakeReceivedFile later insists on
    // finding.
    block.used += need;
    ++block.count;
    ++m_entryCounter;
    data = entry->data();
    if (m_nTrace != 0) {
        os::printf("   buffer=%p\n", static_cast<void*>(data));
    }
    return true;
}

// Tries the entry behind the cursor and searches from the start only when its id differs. With ids
// 1, 2, 3 and the cursor on 1, a request for 3 steps to 2, misses, searches and leaves the cursor
// on 3. On failure size and data are untouched, but the cursor may have moved.
bool CFileOperBase::getBuffer(int id, int& size, std::uint8_t*& data)
{
    if (m_nTrace != 0) {
        os::printf("CFileOperBase::getBuffer id=0x%x\n", id);
    }
    SEntry* entry = nullptr;
    if (!nextEntry(entry) || static_cast<int>(entry->id.Get()) != id) {
        Trace("PERFORMANCE WARNING: the data is not read in the same order as you have stored!\n");
        SBlock* block = nullptr;
        if (!findEntry(id, block, entry, true)) {
            return false;
        }
    }
    size = static_cast<int>(entry->size.Get());
    data = entry->data();
    return true;
}

// Returns the number of bytes copied. 0 stands for a missing id, for a destination that is too
// small and for an entry without data.
int CFileOperBase::copyBuffer(int id, int capacity, std::uint8_t* destination)
{
    int size = 0;
    std::uint8_t* data = nullptr;
    if (!getBuffer(id, size, data)) {
        return 0;
    }
    if (capacity < size) {
        os::printf("ERROR: CFileOperBase::copyBuffer buffer to small\n");
        return 0;
    }
    std::memcpy(destination, data, static_cast<std::size_t>(size));
    return size;
}

// Ends the life of the data pointers handed out. Blocks and receive buffer exclude each other,
// since TakeReceivedFile moves the one into the other; both being set is reported, and both are
// freed. The entry counters are reset by clear(), not here.
bool CFileOperBase::releaseBuffer()
{
    if (!m_blocks.empty() && m_receive != nullptr) {
        SYSTEM_ERROR("only one pointer can be unequal NULL");
    }
    m_blocks.clear();
    m_receive.reset();
    m_cursorBlock = nullptr;
    m_cursorEntry = nullptr;
    m_cursorPosition = 0;
    return true;
}

// Resetting m_headerBytes makes the next write start a new header. Existing blocks stay, so
// clear() has to come first when a new file is to replace them, as in loadFromFile.
bool CFileOperBase::open(int mode)
{
    if (m_nTrace != 0) {
        os::printf("\nCFileOperBase::open (mode=%i)\n", mode);
    }
    if (mode == 0) {
        m_mode = kReading;
        return true;
    }
    if (mode == 1) {
        m_mode = kWriting;
        m_headerBytes = 0;
        return true;
    }
    SYSTEM_ERROR("CTEFileDriver::Open called with invalid mode");
    return false;
}

bool CFileOperBase::close()
{
    Trace("\nCFileOperBase::close \n");
    // Fail() leaves kWriting and frees m_receive, so a failed transfer is not walked for entries.
    // Neither is an old snapshot, whose bytes stay in m_receive.
    if (m_mode == kWriting && m_fileType == kContainerFile && m_receive != nullptr) {
        TakeReceivedFile();
    }
    m_mode = kClosed;
    if (m_nTrace > 3) {
        dump();
    }
    return true;
}

// The received bytes become the one block. Only entries that lie whole within them are walked; a file whose
// entries run past its bytes is damaged and rejected.
void CFileOperBase::TakeReceivedFile()
{
    // Counts the bytes that arrived, not the total the header claims, so a file cut short inside
    // an entry is noticed.
    const int bytes = m_bufferByteCount - kBlockHead;
    int offset = 0;
    int count = 0;
    while (count < m_entryCounter && offset + static_cast<int>(sizeof(SEntry)) <= bytes) {
        SEntry head;
        std::memcpy(&head, m_receive.get() + kBlockHead + offset, sizeof(head));
        const std::uint32_t size = head.size;
        // The loop condition keeps the right side at zero or above, and the unsigned comparison
        // treats a size of 0xFFFFFFFF as large, not negative. With 40 bytes and a first entry of 8
        // data bytes, offset becomes 20 and the second entry may hold at most 40 - 20 - 12 = 8.
        if (size > static_cast<std::uint32_t>(bytes - offset - static_cast<int>(sizeof(SEntry)))) {
            break;
        }
        offset += static_cast<int>(sizeof(SEntry) + size);
        ++count;
    }
    if (count < m_entryCounter) {
        os::printf("ERROR: CFileOperBase::close(): %d of %d entries lie within the %d bytes received\n",
                   count, m_entryCounter, bytes);
        m_receive.reset();
        m_entryCounter = 0;
        m_fileType = kRejectedFile;
        return;
    }
    std::unique_ptr<SBlock> block(new (std::nothrow) SBlock);
    if (block == nullptr) {
        SYSTEM_ERROR("out of memory");
        m_receive.reset();
        m_entryCounter = 0;
        m_fileType = kRejectedFile;
        return;
    }
    // The received bytes are the block's memory: nothing is copied.
    block->memory = std::move(m_receive);
    // The block ends with the received bytes and used ends with the last entry walked, so bytes
    // behind that entry drop out of getSize().
    block->size = m_bufferByteCount;
    block->used = offset;
    block->count = count;
    m_blocks.push_back(std::move(block));
    m_totalEntryBytes = offset;
}

int CFileOperBase::read(char* /*data*/, int /*length*/)
{
    Trace("\nCFileOperBase::read \n");
    return m_mode == kReading ? 0 : -1;
}

// Every later write returns -1 until open is called again. The write that runs into the problem
// may itself still return its length, so the type given here matters too.
void CFileOperBase::Fail(EFileType type)
{
    m_mode = kFailed;
    m_fileType = type;
    m_receive.reset();
}

bool CFileOperBase::TakeReceiveBuffer(int size)
{
    m_receive.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]());
    if (m_receive == nullptr) {
        SYSTEM_ERROR("out of memory for a received file of %d bytes", size);
        return false;
    }
    m_bufferSize = size;
    return true;
}

// Runs once per file, with the chunk that completes the header, and sets up the buffer for the
// rest. With chunks of 10, 20 and 30 bytes the third finds m_headerBytes = 30: rest is 6 and 24
// bytes are body. A chunk that ends with the header gives a body of 0 bytes.
int CFileOperBase::ReceiveHeaderEnd(const char* data, int length)
{
    const int rest = static_cast<int>(sizeof(SFileHeader)) - m_headerBytes;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&m_header) + m_headerBytes, data,
                static_cast<std::size_t>(rest));
    m_headerBytes = sizeof(SFileHeader);
    m_header.type.back() = '\0';
    const char* body = data + rest;
    const int bodyLength = length - rest;
    // Only the first 11 characters count, so another number at the end of the text is still a
    // container. The version field decides only when this text is absent.
    const bool container =
        std::strncmp(m_header.type.data(), SFileHeader::strFileType, SFileHeader::kTypeMatch) == 0;
    if (!container && m_header.version == vIZ_EFF_FileVer1) {
        Trace("load old version snapshot file!\n");
        m_fileType = kOldSnapshotFile;
        if (m_nTrace != 0) {
            os::printf("  m_bufferSize = %i\n", kOldSnapshotSize);
        }
        // The header is part of the snapshot, so this chunk may bring at most 6584 - 36 = 6548
        // bytes behind it.
        if (static_cast<int>(sizeof(SFileHeader)) + bodyLength > kOldSnapshotSize) {
            SYSTEM_ERROR("ERROR: try to load a wrong file!");
            Fail(kRejectedFile);
            return length;
        }
        if (!TakeReceiveBuffer(kOldSnapshotSize)) {
            Fail(kRejectedFile);
            return -1;
        }
        // The snapshot is stored from offset 0, header included and without room for a block head,
        // because it does not become a block.
        std::memcpy(m_receive.get(), &m_header, sizeof(SFileHeader));
        std::memcpy(m_receive.get() + sizeof(SFileHeader), body, static_cast<std::size_t>(bodyLength));
        m_bufferByteCount = static_cast<int>(sizeof(SFileHeader)) + bodyLength;
        return length;
    }
    if (!container) {
        SYSTEM_ERROR("ERROR: Unknown file format!\n");
        Fail(kRejectedFile);
        return -1;
    }
    const std::uint32_t total = m_header.totalSize;
    if (total > kMaxFileSize) {
        SYSTEM_ERROR("ERROR: file is to big(header)");
        Fail(kContainerFile);
        return -1;
    }
    // The total includes the header, so it cannot be smaller than this one chunk: a total of 500
    // with a chunk of 600 is refused. The check also ensures that the body copied below fits the
    // buffer.
    if (total < static_cast<std::uint32_t>(length)) {
        SYSTEM_ERROR("ERROR: Corrupted file!");
        Fail(kContainerFile);
        return -1;
    }
    if (!TakeReceiveBuffer(static_cast<int>(total) + kBlockHead)) {
        Fail(kRejectedFile);
        return -1;
    }
    m_fileType = kContainerFile;
    // The cap keeps a huge count positive as an int, and it cannot let a wrong count pass: 2000000
    // bytes hold at most 166666 entry heads of 12 bytes, so the walk in TakeReceivedFile still
    // comes up short.
    m_entryCounter = static_cast<int>(std::min<std::uint32_t>(m_header.entryCount, kMaxFileSize));
    // The body starts behind kBlockHead because this buffer later becomes a block's memory, and
    // SBlock::first() looks for the first entry there.
    std::memcpy(m_receive.get() + kBlockHead, body, static_cast<std::size_t>(bodyLength));
    m_bufferByteCount = kBlockHead + bodyLength;
    if (m_nTrace != 0) {
        os::printf("  m_bufferSize (%i)\n  m_bufferByteCount (%i)\nwrite return (%i)\n", m_bufferSize,
                   m_bufferByteCount, length);
    }
    return length;
}

int CFileOperBase::write(const char* data, int length)
{
    if (m_nTrace != 0) {
        os::printf(" CFileOperBase::write (%i)\n", length);
    }
    if (m_nTrace > 2) {
        dumpBuffer(data, length);
    }
    // A negative length has to stop here, before a cast to std::size_t turns it into a huge copy.
    if (m_mode != kWriting || length < 0) {
        return -1;
    }
    const int header = static_cast<int>(sizeof(SFileHeader));
    // While the header is incomplete its pieces collect in m_header itself; there is no buffer
    // yet, as its size depends on the header.
    if (m_headerBytes < header && m_headerBytes + length < header) {
        Trace("CFileOperBase::write case A\n");
        std::memcpy(reinterpret_cast<std::uint8_t*>(&m_header) + m_headerBytes, data,
                    static_cast<std::size_t>(length));
        m_headerBytes += length;
        return length;
    }
    if (m_headerBytes < header) {
        Trace("CFileOperBase::write case B\n");
        return ReceiveHeaderEnd(data, length);
    }
    Trace("CFileOperBase::write case C\n");
    // m_headerBytes reaches 36 only in ReceiveHeaderEnd, so the buffer exists by now. A chunk that
    // would overrun it is reported as taken, and the next one gets -1.
    if (m_bufferByteCount + length > m_bufferSize) {
        SYSTEM_ERROR("ERROR: try to load a wrong file!");
        Fail(kRejectedFile);
        return length;
    }
    std::memcpy(m_receive.get() + m_bufferByteCount, data, static_cast<std::size_t>(length));
    m_bufferByteCount += length;
    return length;
}

bool CFileOperBase::saveToFile(const char* path)
{
    std::string image(static_cast<std::size_t>(getSize()), '\0');
    if (!saveToBuffer(getSize(), reinterpret_cast<std::uint8_t*>(image.data()))) {
        return false;
    }
    const std::string temporary = std::string(path) + ".tmp";
    // The chain stops at the first failure, so the rename runs only after the write and the sync
    // have succeeded.
    if (os::writeFile(temporary.c_str(), image) != os::OK || !SyncFile(temporary.c_str()) ||
        os::rename(temporary.c_str(), path) != os::OK) {
        os::remove(temporary.c_str());
        SYSTEM_ERROR("CFileOperBase::saveToFile: cannot write %s", path);
        return false;
    }
    return true;
}

bool CFileOperBase::loadFromFile(const char* path)
{
    const std::optional<std::string> file = os::readFile(path);
    // With at least 36 bytes the file brings its whole header, so the single write below goes
    // straight to ReceiveHeaderEnd.
    if (!file || file->size() < sizeof(SFileHeader) || file->size() > kMaxFileSize + sizeof(SFileHeader)) {
        SYSTEM_ERROR("CFileOperBase::loadFromFile: cannot take %s", path);
        return false;
    }
    const auto takeIn = [&file](CFileOperBase& container) {
        container.clear();
        container.open(1);
        const bool taken = container.write(file->data(), static_cast<int>(file->size())) >= 0;
        container.close();
        // Both tests are needed. An unknown format gives -1, but an oversized snapshot is reported
        // as taken and entries that run past the file are found only in close; these two show in
        // the type alone.
        return taken && container.getFileType() != kRejectedFile;
    };
    // takeIn clears its container first, so the file is tried on a separate one and the entries
    // here are given up only after it has passed.
    CFileOperBase trial;
    if (!takeIn(trial)) {
        return false;
    }
    return takeIn(*this);
}

bool CFileOperBase::saveToBuffer(int capacity, std::uint8_t* image)
{
    if (m_nTrace != 0) {
        os::printf("CFileOperBase::saveToBuffer (size=%i, pBuf=%p)\n", capacity, static_cast<void*>(image));
    }
    // Puts the shared cursor before the first entry, so the image holds all entries whatever was
    // read before; a read in progress loses its place.
    m_cursorBlock = nullptr;
    m_cursorEntry = nullptr;
    m_cursorPosition = 0;
    if (capacity < getSize()) {
        return false;
    }
    std::memcpy(m_header.type.data(), SFileHeader::strFileType, sizeof(SFileHeader::strFileType));
    m_header.totalSize = static_cast<std::uint32_t>(getSize());
    m_header.entryCount = static_cast<std::uint32_t>(m_entryCounter);
    std::memcpy(image, &m_header, sizeof(m_header));
    int written = 0;
    SEntry* entry = nullptr;
    while (nextEntry(entry)) {
        const int size = static_cast<int>(entry->size.Get());
        if (m_nTrace != 0) {
            os::printf("write entry id=0x%x, size=%i\n", entry->id.Get(), size);
        }
        if (size > kMaxEntrySize) {
            SYSTEM_ERROR("Entry too big!");
            os::printf("ERROR: CFileOperBase::saveToBuffer(): Entry too big!\n");
            return false;
        }
        const int need = size + static_cast<int>(sizeof(SEntry));
        // Must come before the copy: capacity is known to cover only 36 + m_totalEntryBytes.
        // Entries of 8 and 20 data bytes take 20 + 32 = 52, an image of 88 bytes.
        if (written + need > m_totalEntryBytes) {
            SYSTEM_ERROR("Internal error!");
            os::printf("ERROR: CFileOperBase::saveToBuffer(): Internal error!\n");
            return false;
        }
        std::memcpy(image + sizeof(SFileHeader) + written, entry, static_cast<std::size_t>(need));
        written += need;
    }
    if (written != m_totalEntryBytes) {
        SYSTEM_ERROR("Internal error!");
        os::printf("ERROR: CFileOperBase::saveToBuffer(): Internal error!\n");
        return false;
    }
    return true;
}

// length counts the entry bytes behind the header, so image must hold 36 + length bytes; a
// negative length is taken as 0. The result is true for a refused image as well: getFileType()
// tells the difference.
bool CFileOperBase::loadFromBuffer(int length, std::uint8_t* image)
{
    Trace("CFileOperBase::loadFromBuffer()\n");
    releaseBuffer();
    std::memcpy(&m_header, image, sizeof(m_header));
    m_fileType = kContainerFile;
    const int bytes = std::max(length, 0);
    if (!TakeReceiveBuffer(kBlockHead + bytes)) {
        m_entryCounter = 0;
        m_fileType = kRejectedFile;
        return true;
    }
    m_entryCounter = static_cast<int>(std::min<std::uint32_t>(m_header.entryCount, kMaxFileSize));
    std::memcpy(m_receive.get() + kBlockHead, image + sizeof(SFileHeader), static_cast<std::size_t>(bytes));
    m_bufferByteCount = kBlockHead + bytes;
    TakeReceivedFile();
    return true;
}

// A null m_cursorEntry means before the first entry, and positions count from 1 within a block.
// Behind the last entry the cursor returns to that state, so one call gives false and the next
// starts over. entry is set only on success.
bool CFileOperBase::nextEntry(SEntry*& entry)
{
    Trace("CFileOperBase::nextEntry\n");
    if (m_blocks.empty()) {
        return false;
    }
    auto blockAt = [this](SBlock* block) {
        return std::find_if(m_blocks.begin(), m_blocks.end(),
                            [block](const auto& b) { return b.get() == block; });
    };
    SBlock* block = m_cursorBlock;
    if (m_cursorEntry == nullptr) {
        block = m_blocks.front().get();
        if (block->count == 0) {
            return false;
        }
        m_cursorBlock = block;
        m_cursorEntry = block->first();
        m_cursorPosition = 1;
    } else if (m_cursorPosition < block->count) {
        // The test against count protects this step: behind the last entry next() points at no
        // entry.
        m_cursorEntry = const_cast<SEntry*>(m_cursorEntry->next());
        ++m_cursorPosition;
    } else {
        // Blocks hold no link to each other, so the cursor's block is looked up by address to find
        // its successor.
        auto next = blockAt(block);
        if (next == m_blocks.end() || ++next == m_blocks.end()) {
            m_cursorBlock = nullptr;
            m_cursorEntry = nullptr;
            m_cursorPosition = 0;
            return false;
        }
        if ((*next)->count == 0) {
            return false;
        }
        m_cursorBlock = next->get();
        m_cursorEntry = m_cursorBlock->first();
        m_cursorPosition = 1;
    }
    entry = m_cursorEntry;
    if (m_nTrace != 0) {
        os::printf("   next entry id=0x%x\n", entry->id.Get());
    }
    return true;
}

// Scans in storage order, so the oldest entry wins when an id occurs twice. With moveCursor the
// place found becomes the one nextEntry continues from; block and entry are set only on success.
bool CFileOperBase::findEntry(int id, SBlock*& block, SEntry*& entry, bool moveCursor)
{
    if (m_nTrace != 0) {
        os::printf("CFileOperBase::findEntry id=0x%x\n", id);
    }
    for (const auto& candidate : m_blocks) {
        SEntry* at = candidate->first();
        for (int position = 1; position <= candidate->count; ++position) {
            if (static_cast<int>(at->id.Get()) == id) {
                block = candidate.get();
                entry = at;
                if (moveCursor) {
                    m_cursorBlock = block;
                    m_cursorEntry = entry;
                    m_cursorPosition = position;
                }
                return true;
            }
            at = const_cast<SEntry*>(at->next());
        }
    }
    Trace("entry not found!\n");
    return false;
}

bool CFileOperBase::isEntryExist(int id)
{
    if (m_nTrace != 0) {
        os::printf("CFileOperBase::isEntryExist id=0x%x\n", id);
    }
    SBlock* block = nullptr;
    SEntry* entry = nullptr;
    return findEntry(id, block, entry, false);
}

void CFileOperBase::dump() const
{
    os::printf("\n--------------- DUMP of CFileOperBase --------------\n");
    os::printf("FistBlock:           %p\n",
               m_blocks.empty() ? nullptr : static_cast<void*>(m_blocks.front().get()));
    if (m_blocks.empty()) {
        return;
    }
    os::printf("common buffer size:  %i\n", m_totalEntryBytes);
    os::printf("sirst block:\n");
    int number = 1;
    for (const auto& block : m_blocks) {
        os::printf("\n------------------------------------------------------\n");
        os::printf("Block %i:\n", number++);
        os::printf("free start:           %p\n", static_cast<void*>(block->freeStart()));
        // The print above has already raised number, so m_blocks[number - 1] is the following
        // block: at the first block number is 2 and the index 1. At the last block the test fails
        // and null is printed.
        os::printf("next block:           %p\n", number <= static_cast<int>(m_blocks.size())
                                                     ? static_cast<void*>(m_blocks[number - 1].get())
                                                     : nullptr);
        os::printf("free size:            %i\n", block->freeSize());
        os::printf("entry count:          0x%08x\n", block->count);
        const SEntry* entry = block->first();
        for (int i = 0; i < block->count; ++i) {
            os::printf("\nENTRY:                %i\n", entry->sequence.Get());
            os::printf("entry id:             0x%08x\n", entry->id.Get());
            os::printf("entry size:           %i\n", entry->size.Get());
            entry = entry->next();
        }
    }
}

void CFileOperBase::dumpBuffer(const char* data, int length)
{
    os::printf("==== buffer p=%p length=%i ====\n", static_cast<const void*>(data), length);
    for (int i = 0; i < length; ++i) {
        // As unsigned char, 0xF0 prints as f0; a signed char would be widened to fffffff0.
        const auto byte = static_cast<unsigned char>(data[i]);
        os::printf("%02x %c    ", byte, byte > ' ' ? byte : '.');
        if (i % 8 == 7) {
            os::printf("\n");
        }
    }
    os::printf("\n");
}

namespace {

int FileOperHelp()
{
    os::printf("FileOperTrace [level]\n");
    os::printf("FileOperDebug [level]\n");
    return 0;
}
SHELL_COMMAND(FileOperHelp, "list the commands of the effect file container");

// The level is shared, so containers already in use are traced from their next call on.
int FileOperTrace(int level)
{
    CFileOperBase::m_nTrace = level;
    return 0;
}
SHELL_COMMAND(FileOperTrace, "level  trace the effect file container");

int FileOperDebug(int level)
{
    CFileOperBase::m_nDebug = level;
    return 0;
}
SHELL_COMMAND(FileOperDebug, "level  kept for the old scripts; nothing reads it");

}  // namespace

}  // namespace mixer
