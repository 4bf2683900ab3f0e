/*
 * Packs the files of a folder into one byte stream and unpacks such a stream into a folder, in
 * pieces of whatever size the caller brings. The stream is a head and then the content, file after
 * file. createArchive lists the files and serialize queues them as the reader asks for bytes;
 * openArchive prepares for deserialize, which switches between head and content by m_remaining.
 * m_queue serves both directions: bytes waiting to be read, or a head that has come only in part.
 * Failures while unpacking are remembered, and finishUnpacking must be called to learn of them.
 */
#include "mixer/storage/transfer/file_archive.h"

#include <algorithm>
#include <cctype>

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/storage/files/file_driver.h"
#include "mixer/storage/files/file_header.h"
#include "mixer/storage/transfer/tftp_file_manager.h"
#include "platform/shell/command.h"

namespace mixer {

int nFileArchiveDebug = 0;
SHELL_VARIABLE(nFileArchiveDebug, "debug level of the archives opened from now on");

namespace {

constexpr std::size_t kChunkSize = 1024;
// Applies in both directions: "verylongpattern.01" travels as "verylongpattern".
constexpr std::size_t kMaxMemberNameLength = 15;
constexpr std::uint32_t kDebugErrors = 0x10;

// A panel's settings and its state each travel alone, under a fixed name.
const char* SingleFileOf(const std::string& archiveName)
{
    if (archiveName == "appli_cp_ini") {
        return "appli_cp.ini";
    }
    return archiveName == "state_cp_bin" ? "state_cp.bin" : nullptr;
}

std::string MemberName(const CFileArchive::FileHead& head)
{
    std::string name(ByteReader(BytesOf(head.name)).Text(kMaxMemberNameLength));
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::ranges::transform(name, name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// The name comes from outside and must not lead out of the folder.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

CFileArchive::CFileArchive()
{
    // The variable is read only here, so a change does not reach an archive object that already
    // exists.
    if (nFileArchiveDebug != 0) {
        SetDebug(kDefaultDebugMask);
        SetDebugLevel(static_cast<std::uint32_t>(nFileArchiveDebug));
    }
}

void CFileArchive::Start(const std::string& folder, const std::string& name)
{
    m_archiveName = name;
    m_objectName = "Archive_" + name;
    m_folder = folder;
    m_queue.clear();
    m_queuePosition = 0;
    m_entries.clear();
    m_nextEntry = 0;
    // Closes a file that an earlier, unfinished unpacking left open.
    m_output.reset();
    m_remaining = 0;
    m_failed = false;
    m_nameLeftFolder = false;
}

void CFileArchive::createArchive(const std::string& folder, const std::string& pattern,
                                 const std::string& name,
                                 const std::function<bool(const std::string&)>& packs)
{
    Start(folder, name);
    m_pattern = pattern;
    const char* const singleFile = SingleFileOf(name);
    m_singleFile = singleFile != nullptr;
    if (m_singleFile) {
        // The file is listed without a look at the folder, and `packs` is not asked about it.
        m_entries = {{singleFile, FolderEntry::Kind::File}};
        return;
    }
    // Start has emptied m_entries, so a folder that cannot be listed gives an archive without
    // files.
    m_entries = ListFolder(folder).value_or(m_entries);
    std::erase_if(m_entries, [&packs](const FolderEntry& entry) {
        return entry.kind != FolderEntry::Kind::File || entry.name == kContentsFileName ||
               (packs && !packs(entry.name));
    });
}

void CFileArchive::openArchive(const std::string& folder, const std::string& name)
{
    Start(folder, name);
}

int CFileArchive::serialize(std::span<std::uint8_t> buffer)
{
    // Whole files are queued until the buffer can be filled or no entry is left. With 1000 bytes
    // waiting and a buffer of 1024, one more file is read; what does not fit waits for the next
    // call.
    while (m_queue.size() - m_queuePosition < buffer.size() && m_nextEntry < m_entries.size()) {
        QueueFile(m_entries[m_nextEntry++]);
    }
    return DeliverBytes(m_queue, m_queuePosition, buffer);
}

// The head's size is that of the bytes really read, so a file that changes meanwhile cannot derail the rest.
// One that has gone is left out: an empty one in its place would wipe the receiver's copy.
void CFileArchive::QueueFile(const FolderEntry& entry)
{
    const std::optional<std::string> content = os::readFile(JoinPath(m_folder, entry.name).c_str());
    if (!content) {
        return;
    }
    FileHead head;
    entry.name.copy(head.name.data(), kMaxMemberNameLength);
    head.time = entry.modificationTime;
    head.size = m_singleFile ? FileHead::kOpenEnded : static_cast<std::uint32_t>(content->size());

    // Bytes already delivered are dropped first, so the queue holds the undelivered rest and the
    // new file, not the whole archive.
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(m_queuePosition));
    m_queuePosition = 0;
    std::ranges::copy(BytesOf(head), std::back_inserter(m_queue));
    m_queue.insert(m_queue.end(), content->begin(), content->end());
}

int CFileArchive::deserialize(ByteSpan bytes)
{
    // A piece may end anywhere, even inside a head. Zero in m_remaining means that the next byte
    // belongs to a head. The full size is returned even after a failure, so the sender carries on
    // and the verdict comes at the end.
    for (ByteSpan rest = bytes; !rest.empty();) {
        rest = m_remaining == 0 ? TakeHead(rest) : TakeContent(rest);
    }
    return static_cast<int>(bytes.size());
}

ByteSpan CFileArchive::TakeHead(ByteSpan bytes)
{
    const ByteSpan piece = bytes.first(std::min(bytes.size(), sizeof(FileHead) - m_queue.size()));
    std::ranges::copy(piece, std::back_inserter(m_queue));
    if (m_queue.size() == sizeof(FileHead)) {
        StartFile(ByteReader(m_queue).Read<FileHead>());
        // An empty queue is also the sign that no head is half received, which finishUnpacking and
        // failureReason rely on.
        m_queue.clear();
    }
    return bytes.subspan(piece.size());
}

// The content of a file that cannot be created is dropped, and unpacking goes on behind it. A name that
// would lead out of the folder comes from the sender, so it fails the stream but is no fault of the frame.
void CFileArchive::StartFile(const FileHead& head)
{
    const std::string name = MemberName(head);
    if (!IsPlainFileName(name)) {
        m_nameLeftFolder = true;
        m_failed = true;
    } else {
        // A full or read-only drive is no fault of the code: the log names the file and why.
        const std::string path = JoinPath(m_folder, name);
        m_output.reset(os::fopen(path.c_str(), "wb"));
        if (m_output == nullptr) {
            SYSTEM_ERROR("cannot write %s: %s\n", path.c_str(), os::errorText(os::errnoGet()));
            m_failed = true;
        }
    }
    // Set even when no file was opened: TakeContent must count the content off, or its bytes would
    // be read as the next head.
    m_remaining = head.size;
    // An empty file has no content to bring it to TakeContent, so it is closed here.
    if (m_remaining == 0) {
        EndFile();
    }
}

ByteSpan CFileArchive::TakeContent(ByteSpan bytes)
{
    // With 300 bytes remaining and 1024 at hand, 300 are written and the other 724 go back to the
    // caller, where the next head begins.
    const std::size_t count = std::min<std::size_t>(bytes.size(), m_remaining);
    if (m_output != nullptr && os::fwrite(bytes.data(), 1, count, m_output.get()) != count) {
        SYSTEM_ERROR("cannot write into folder %s: %s\n", m_folder.c_str(), os::errorText(os::errnoGet()));
        // Without an output the rest of this file is still counted but no longer written, so the
        // files behind it can be unpacked.
        m_output.reset();
        m_failed = true;
    }
    // An open-ended file never counts down: everything that follows belongs to it, and
    // finishUnpacking closes it.
    if (m_remaining != FileHead::kOpenEnded) {
        m_remaining -= static_cast<std::uint32_t>(count);
    }
    if (m_remaining == 0) {
        EndFile();
    }
    return bytes.subspan(count);
}

void CFileArchive::EndFile()
{
    // Buffered bytes may fail to reach the drive only at the close, so its result counts.
    // release() gives the handle up first, so it is not closed twice; a second call finds no file
    // and does nothing.
    if (m_output != nullptr && os::fclose(m_output.release()) != 0) {
        m_failed = true;
    }
}

bool CFileArchive::finishUnpacking()
{
    // Must come before m_failed is read, since closing the last file can set it. A stream of no
    // bytes at all counts as complete.
    EndFile();
    const bool betweenFiles = m_queue.empty() && (m_remaining == 0 || m_remaining == FileHead::kOpenEnded);
    return betweenFiles && !m_failed;
}

// Ask after finishUnpacking, whose close may add a failure. A bad name is reported before a cut
// archive, and that before a write error; null means that none was found.
const char* CFileArchive::failureReason() const
{
    if (m_nameLeftFolder) {
        return "a file name in the archive leaves its folder";
    }
    if (!m_queue.empty() || (m_remaining != 0 && m_remaining != FileHead::kOpenEnded)) {
        return "archive ends inside a file";
    }
    return m_failed ? "a file of the archive cannot be written" : nullptr;
}

bool CFileArchive::serialize(const std::string& fileName)
{
    os::UniqueFile file(os::fopen(fileName.c_str(), "wb"));
    if (!ASSERT(file != nullptr)) {
        return false;
    }
    std::array<std::uint8_t, kChunkSize> chunk{};
    // A count of zero is the end of the archive.
    while (const auto count = static_cast<std::size_t>(serialize(chunk))) {
        if (os::fwrite(chunk.data(), 1, count, file.get()) != count) {
            return false;
        }
    }
    // Closed by hand rather than by the destructor, so that a failed last write is reported.
    return os::fclose(file.release()) == 0;
}

bool CFileArchive::deserialize(const std::string& fileName)
{
    const os::UniqueFile file(os::fopen(fileName.c_str(), "rb"));
    if (file == nullptr) {
        if (Debugs(kDebugErrors)) {
            DebugPrint("ERROR: CFileArchive::deserialize() fopen %s fails!\n", fileName.c_str());
        }
        return false;
    }
    std::array<std::uint8_t, kChunkSize> chunk{};
    while (const std::size_t count = os::fread(chunk.data(), 1, chunk.size(), file.get())) {
        deserialize(ByteSpan(chunk).first(count));
    }
    return finishUnpacking();
}

// The name comes from createArchive or openArchive, so one of them has to run first.
std::vector<std::uint8_t> CFileArchive::getFileHeader(int count) const
{
    CFileHeaderParser parser;
    const auto header = parser.CreateFileHeader(count, kFrameHwVersion, m_archiveName, kFormatBinByte,
                                                {&kFirstFileVersion, 1});
    header->binary = true;
    return parser.GenerateHeader(*header);
}

}  // namespace mixer
