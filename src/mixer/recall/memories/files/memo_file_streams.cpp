#include "mixer/recall/memories/files/memo_file_streams.h"

#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/storage/files/file_header.h"
#include "mixer/storage/files/file_sync.h"
#include "mixer/system/system.h"
#include "platform/io/directory.h"
#include "platform/io/io.h"
#include "platform/kernel/clock.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <utility>

namespace mixer {
namespace {

// A file this long takes the drive a good part of a millisecond to read.
constexpr std::int64_t kBytesReadAside = 64 * 1024;

constexpr std::uint8_t kMostProtection = 255;

std::string RegisterPath(const char* directory, std::uint8_t reg)
{
    std::string path = directory == nullptr ? std::string() : std::string(directory);
    path += CMemoObject::GetFileName(reg);
    return path.substr(0, os::kMaxPathSize - 1);
}

}  // namespace

std::unique_ptr<TFileHeader> CStreamMemo::MakeFileHeader()
{
    const ReferenceFileHeader& reference = m_tReferenceFileHeader;
    CFileHeaderParser parser;
    auto header = parser.CreateFileHeader(0, reference.hwVersion, reference.fileType, reference.fileFormat,
                                          reference.versions);
    if (header != nullptr) {
        header->binary = true;
        header->user = TFileHeader::User::Stream;
    }
    return header;
}

CInputStreamMemo::CInputStreamMemo(CSeqMemoIfc* memo, const char* path, int bytes) : CStreamMemo(memo)
{
    m_versionIndex = -1;
    Init(path, bytes);
}

CInputStreamMemo::CInputStreamMemo(CSeqMemoIfc* memo, const char* directory, std::uint8_t reg, int bytes)
    : CStreamMemo(memo)
{
    m_versionIndex = -1;
    Init(RegisterPath(directory, reg).c_str(), bytes);
}

CInputStreamMemo::CInputStreamMemo(CSeqMemoIfc* memo, const CFileBytes& file) : CStreamMemo(memo)
{
    m_versionIndex = -1;
    m_fileName = file.path.substr(0, os::kMaxPathSize - 1);
    m_sizeOnDisk = file.sizeOnDisk;
    if (file.read) {
        m_bytes = file.bytes;
    } else {
        m_fail = true;
    }
}

CInputStreamMemo::CInputStreamMemo(CSeqMemoIfc* memo, CFileBytes&& file) : CStreamMemo(memo)
{
    m_versionIndex = -1;
    m_fileName = file.path.substr(0, os::kMaxPathSize - 1);
    m_sizeOnDisk = file.sizeOnDisk;
    if (file.read) {
        m_bytes = std::move(file.bytes);
    } else {
        m_fail = true;
    }
}

CFileBytes CInputStreamMemo::ReadFileBytes(const char* path, int bytes)
{
    CFileBytes file;
    file.path = path == nullptr ? std::string() : std::string(path).substr(0, os::kMaxPathSize - 1);
    const os::UniqueFd fd(os::open(file.path.c_str(), O_RDONLY));
    os::FileStatus status{};
    if (!fd || os::fstat(fd.Get(), &status) != os::OK) {
        return file;
    }
    const auto size = static_cast<std::int64_t>(status.st_size);
    file.sizeOnDisk = size;
    const std::int64_t wanted = bytes <= 0 || bytes > size ? size : bytes;
    if (wanted > 0) {
        file.bytes.resize(static_cast<std::size_t>(wanted));
        if (os::read(fd.Get(), file.bytes.data(), file.bytes.size()) != wanted) {
            file.bytes.clear();
            return file;
        }
    }
    file.read = true;
    return file;
}

// The file comes into the stream's own bytes. A long track's file is a wait on the drive that leaves the
// boards their fields, where the request may hand the lock over.
void CInputStreamMemo::Init(const char* path, int bytes)
{
    m_fileName = path == nullptr ? std::string() : std::string(path).substr(0, os::kMaxPathSize - 1);
    const os::UniqueFd file(os::open(m_fileName.c_str(), O_RDONLY));
    os::FileStatus status{};
    if (!file || os::fstat(file.Get(), &status) != os::OK) {
        m_fail = true;
        return;
    }
    const auto size = static_cast<std::int64_t>(status.st_size);
    m_sizeOnDisk = size;
    const std::int64_t wanted = bytes <= 0 || bytes > size ? size : bytes;
    if (wanted <= 0) {
        return;
    }
    bool read = false;
    // The buffer is the stream's own: a long one is made outside the lock too.
    const auto readAll = [&] {
        m_bytes.resize(static_cast<std::size_t>(wanted));
        read = os::read(file.Get(), m_bytes.data(), m_bytes.size()) == wanted;
    };
    if (wanted >= kBytesReadAside) {
        CFieldSlices::Outside(readAll, m_memo);
    } else {
        readAll();
    }
    if (!read) {
        m_bytes.clear();
        m_fail = true;
    }
}

int CInputStreamMemo::ReadAndParseFileHeader()
{
    if (m_fail) {
        return -1;
    }
    const auto header = MakeFileHeader();
    ByteSpan block(m_bytes);
    int versionIndex = -1;
    CFileHeaderParser parser;
    if (header == nullptr || parser.ParseFileHeader(*header, block, versionIndex) != HeaderResult::Complete ||
        versionIndex < 0) {
        m_fail = true;
        return -1;
    }
    m_versionIndex = versionIndex;
    m_cursor = m_bytes.size() - block.size();
    return static_cast<int>(m_cursor);
}

int CInputStreamMemo::Read(CFileInfo& info)
{
    if (ReadAndParseFileHeader() <= 0) {
        return 0;
    }
    CFileInfo block;
    const int count = Read(reinterpret_cast<std::uint8_t*>(&block), static_cast<int>(sizeof(block)));
    if (count <= 0 || Bad()) {
        m_fail = true;
        return 0;
    }
    block.ConvertNames();
    info = block;
    m_info = block;
    return count;
}

CInputStreamMemo& CInputStreamMemo::Read(CMemoObject& object)
{
    m_typeRefused = false;
    CFileInfo info;
    if (Read(info) <= 0) {
        m_fail = true;
        return *this;
    }
    if (!TakesType(object, info.type)) {
        m_typeRefused = true;
        m_fail = true;
        return *this;
    }
    object.SetAmericanized(info.americanized);
    object.SetDualModeEdit(info.dualModeEdit);
    object.SetEffectDuration(info.effectDuration);
    object.Read(*this);
    return *this;
}

// A keyframe reads only a snapshot's record and a sequence a snapshot's or a sequence's: another type's
// record would be taken apart as if it were one, and a recall would send its bytes to the objects. A timeline
// wraps every type, and a bare memory object reads only the names.
bool CInputStreamMemo::TakesType(const CMemoObject& object, std::uint8_t type)
{
    if (dynamic_cast<const CSeqKeyframe*>(&object) != nullptr) {
        return type == REG_TYPE_SNAPSHOT;
    }
    if (dynamic_cast<const CSequence*>(&object) != nullptr) {
        return type == REG_TYPE_SNAPSHOT || type == REG_TYPE_SEQUENCE;
    }
    return true;
}

CMemoObject* CInputStreamMemo::Read()
{
    CFileInfo info;
    if (Read(info) <= 0) {
        m_fail = true;
        return nullptr;
    }
    std::unique_ptr<CMemoObject> object;
    switch (info.type) {
    case REG_TYPE_SNAPSHOT:
        object = std::make_unique<CSeqKeyframe>(m_memo, 1);
        break;
    case REG_TYPE_SEQUENCE:
        object = std::make_unique<CSequence>(m_memo);
        break;
    case REG_TYPE_TIMELINE:
        object =
            std::make_unique<CAdvancedTimeline>(dynamic_cast<CMemo*>(m_memo), 0, nullptr, kAnyId, nullptr);
        break;
    default:
        m_fail = true;
        return nullptr;
    }
    object->SetAmericanized(info.americanized);
    object->SetDualModeEdit(info.dualModeEdit);
    object->SetEffectDuration(info.effectDuration);
    object->Read(*this);
    return object.release();
}

int CInputStreamMemo::Protect(std::uint8_t mode, std::uint8_t& value, const void* driveWork)
{
    CFileInfo info;
    if (Read(info) <= 0) {
        return -1;
    }
    if (mode == 1 || mode == 2) {
        const std::size_t blockEnd = static_cast<std::size_t>(FileSize()) - Remaining();
        // A block that ends early is no block to write over.
        if (!Good() || blockEnd < sizeof(info)) {
            return -1;
        }
        // Counting stops at the top instead of coming round to "not protected".
        info.protection =
            mode == 1 ? value
                      : static_cast<std::uint8_t>(std::min<int>(info.protection + 1, kMostProtection));
        value = info.protection;
        // Only the block changes: the bytes up to its end are written anew, and the drive copies the rest of
        // the file behind them, so a long register costs its head under the lock.
        std::vector<std::uint8_t> head(m_bytes.begin(),
                                       m_bytes.begin() + static_cast<std::ptrdiff_t>(blockEnd));
        std::memcpy(head.data() + blockEnd - sizeof(info), &info, sizeof(info));
        return COutputStreamMemo::ReplaceHead(m_fileName.c_str(), m_fileName.c_str(), head,
                                              static_cast<std::int64_t>(blockEnd), driveWork)
                   ? static_cast<int>(m_sizeOnDisk)
                   : -1;
    }
    value = info.protection;
    m_cursor = 0;
    return mode == 3 ? 0 : -1;
}

std::uint8_t CInputStreamMemo::Protected()
{
    std::uint8_t value = 0;
    return Protect(3, value) == 0 ? value : 0;
}

COutputStreamMemo::COutputStreamMemo(CSeqMemoIfc* memo, const char* path, int bufferSize,
                                     std::uint8_t readExisting)
    : CStreamMemo(memo), m_bufferSize(static_cast<std::size_t>(std::max(bufferSize, 0)))
{
    Init(path, readExisting);
}

COutputStreamMemo::COutputStreamMemo(CSeqMemoIfc* memo, const char* directory, std::uint8_t reg,
                                     int bufferSize, std::uint8_t readExisting)
    : CStreamMemo(memo), m_bufferSize(static_cast<std::size_t>(std::max(bufferSize, 0)))
{
    Init(RegisterPath(directory, reg).c_str(), readExisting);
}

// Only an explicit close puts the new file in the register's place. A writer that goes without one (a return
// on a failure, or a task deleted in the middle of a write and unwound through here) leaves the register as
// it was.
COutputStreamMemo::~COutputStreamMemo()
{
    if (m_fd >= 0) {
        Abandon();
    }
}

namespace {

// Beside the register, under a name that no register has.
std::string HalfWrittenName(const std::string& path, char prefix)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name) + prefix + path.substr(name);
}

// What a writer of `object` tells of it in the information block; the rest of the block is the replaced
// file's.
void FillInfo(CFileInfo& info, const CMemoObject& object, std::uint8_t type)
{
    info.magic = CStreamMemo::m_magicKey;
    const std::time_t now = os::time();
    std::tm local{};
    if (os::localtime_r(&now, &local) != nullptr) {
        info.created = TFileTime::From(local);
    }
    info.type = type;
    info.americanized = object.Americanized() != 0 ? 1 : 0;
    const CSystem* system = CSystem::FindInstance();
    const bool americanizedTMem = system != nullptr && system->IsAmericanizedTMem();
    info.dualModeEdit =
        (object.Americanized() != 0) == americanizedTMem ? (object.DualModeEdit() != 0 ? 1 : 0) : 1;
    info.effectDuration = object.EffectDuration();
}

// The file at `path` from `offset` to its end, behind what `to` holds.
bool AppendFrom(int to, const char* path, std::int64_t offset)
{
    const os::UniqueFd from(os::open(path, O_RDONLY));
    if (!from || offset > std::numeric_limits<int>::max() ||
        os::lseek(from.Get(), static_cast<int>(offset), SEEK_SET) != offset) {
        return false;
    }
    std::vector<std::uint8_t> chunk(kBytesReadAside);
    for (;;) {
        const int got = os::read(from.Get(), chunk.data(), chunk.size());
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (os::write(to, chunk.data(), static_cast<std::size_t>(got)) != got) {
            return false;
        }
    }
}

}  // namespace

bool COutputStreamMemo::ReplaceHead(const char* from, const char* to, std::span<const std::uint8_t> head,
                                    std::int64_t keptFrom, const void* subject)
{
    const std::string source = from == nullptr ? std::string() : std::string(from);
    const std::string target = to == nullptr ? std::string() : std::string(to);
    const std::string temporary = HalfWrittenName(target, kHalfWrittenPrefix);
    bool replaced = false;
    CFieldSlices::Outside(
        [&] {
            os::UniqueFd file(os::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC));
            const bool written =
                file && os::write(file.Get(), head.data(), head.size()) == static_cast<int>(head.size()) &&
                AppendFrom(file.Get(), source.c_str(), keptFrom);
            const bool safe = written && os::fsync(file.Get()) == os::OK;
            const bool closed = file.Close() == os::OK;
            replaced = safe && closed && os::rename(temporary.c_str(), target.c_str()) == os::OK;
            if (!replaced) {
                os::remove(temporary.c_str());
            }
        },
        subject);
    return replaced;
}

std::vector<std::uint8_t> COutputStreamMemo::RewrittenHead(CFileInfo info, const CMemoObject& object,
                                                           std::uint8_t type)
{
    const auto header = MakeFileHeader();
    if (header == nullptr) {
        return {};
    }
    CFileHeaderParser parser;
    std::vector<std::uint8_t> bytes = parser.GenerateHeader(*header);
    FillInfo(info, object, type);
    const auto* const block = reinterpret_cast<const std::uint8_t*>(&info);
    bytes.insert(bytes.end(), block, block + sizeof(info));
    COutputStreamBytes names;
    object.CMemoObject::Write(names);
    bytes.insert(bytes.end(), names.Bytes().begin(), names.Bytes().end());
    return bytes;
}

bool COutputStreamMemo::IsHalfWrittenRegister(std::string_view name)
{
    if (!IsHalfWritten(name)) {
        return false;
    }
    name.remove_prefix(1);
    for (const std::string_view kind : {std::string_view("reg."), std::string_view("undo.")}) {
        if (name.starts_with(kind)) {
            const std::string_view number = name.substr(kind.size());
            return !number.empty() && number.size() <= 3 &&
                   std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
        }
    }
    return false;
}

bool COutputStreamMemo::CopyInPlace(const char* from, const char* to, const void* subject)
{
    const std::string temporary = HalfWrittenName(to, kHalfWrittenPrefix);
    bool copied = false;
    // The drive's work leaves the boards their fields where a request goes in slices. The lock handed over
    // may go to a less urgent task that waited for it: that one finishes before each block, since the
    // drive's quick calls would never give it the processor, and the field would wait behind it.
    CFieldSlices::Outside(
        [&] {
            copied = os::copy(from, temporary.c_str(), LetVideoLockHolderFinish) == os::OK &&
                     SyncFile(temporary.c_str()) && os::rename(temporary.c_str(), to) == os::OK;
            if (!copied) {
                os::remove(temporary.c_str());
            }
        },
        subject);
    return copied;
}

void COutputStreamMemo::Init(const char* path, std::uint8_t readExisting)
{
    m_fileName = path == nullptr ? std::string() : std::string(path).substr(0, os::kMaxPathSize - 1);
    m_temporaryName = HalfWrittenName(m_fileName, kHalfWrittenPrefix);
    // The register replaced and the new file are the stream's own: the boards have their fields while the
    // drive reads and opens them, and the memory's play waits.
    try {
        CFieldSlices::Outside(
            [&] {
                if (readExisting != 0 && !ReadReplaced(kRegisterHeadBytes)) {
                    ReadReplaced(0);
                }
                if (m_fail) {
                    return;
                }
                m_buffer.reserve(m_bufferSize);
                m_fd = os::open(m_temporaryName.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
                if (m_fd < 0) {
                    m_driveError = os::errnoGet();
                    m_fail = true;
                }
            },
            m_memo);
    } catch (...) {
        // The task is deleted while it waits for the lock again: no destructor follows a constructor that
        // throws, so the new file goes here.
        if (m_fd >= 0) {
            Abandon();
        }
        throw;
    }
}

// What the register being replaced holds: its information and names. False when a reader of the file's first
// `bytes` ran out before them, and the whole file must be read.
bool COutputStreamMemo::ReadReplaced(int bytes)
{
    CInputStreamMemo existing(m_memo, m_fileName.c_str(), bytes);
    CFileInfo info;
    if (existing.Read(info) <= 0) {
        return !existing.Partial();
    }
    if (info.protection != 0) {
        // A protected register keeps its file.
        m_fail = true;
        return true;
    }
    m_replaced.Read(existing);
    if (existing.Fail() && existing.Partial()) {
        return false;
    }
    m_versionIndex = existing.FileVersionIndex();
    m_info = info;
    return true;
}

bool COutputStreamMemo::Flush(const std::uint8_t* bytes, std::size_t count)
{
    if (count == 0) {
        return true;
    }
    if (os::write(m_fd, bytes, count) != static_cast<int>(count)) {
        m_driveError = m_driveError != 0 ? m_driveError : os::errnoGet();
        m_fail = true;
        return false;
    }
    return true;
}

// A slow drive would hold the outputs still for as long as it takes a full buffer, which a long register
// fills many times on its way. The bytes go with the boards having their fields, as the last ones do at the
// close: the buffer and the file are the stream's own, and the memory's play waits meanwhile.
bool COutputStreamMemo::FlushAside()
{
    bool written = false;
    CFieldSlices::Outside([&] { written = Flush(m_buffer.data(), m_buffer.size()); }, m_memo);
    return written;
}

int COutputStreamMemo::Write(const std::uint8_t* bytes, int count)
{
    if (m_fail || m_fd < 0) {
        return -1;
    }
    if (count <= 0) {
        return 0;
    }
    m_written = true;
    std::size_t left = static_cast<std::size_t>(count);
    // The buffer goes out whole each time it fills; without one, everything goes out at once.
    while (m_bufferSize != 0 && m_buffer.size() + left >= m_bufferSize) {
        const std::size_t taken = m_bufferSize - m_buffer.size();
        m_buffer.insert(m_buffer.end(), bytes, bytes + taken);
        if (!FlushAside()) {
            return -1;
        }
        m_buffer.clear();
        bytes += taken;
        left -= taken;
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + left);
    return count;
}

void COutputStreamMemo::Abandon()
{
    if (m_fd >= 0) {
        os::close(m_fd);
        m_fd = -1;
    }
    os::remove(m_temporaryName.c_str());
}

int COutputStreamMemo::Close()
{
    if (m_fd < 0) {
        return m_fail ? -1 : 0;
    }
    // A writer that was given nothing, or whose rewrite failed, leaves the register as it was.
    if (m_fail || !m_written) {
        Abandon();
        m_fail = true;
        return -1;
    }
    bool renamed = false;
    int failure = 0;
    // The register changes only when the whole new file is safe on the drive. The stream's own file is all
    // that this touches, so the boards have their fields meanwhile, and the memory's play waits.
    try {
        CFieldSlices::Outside(
            [&] {
                const bool written = Flush(m_buffer.data(), m_buffer.size());
                const bool safe = written && os::fsync(m_fd) == os::OK;
                const bool closed = os::close(std::exchange(m_fd, -1)) == os::OK;
                renamed = safe && closed && os::rename(m_temporaryName.c_str(), m_fileName.c_str()) == os::OK;
                failure = renamed ? 0 : os::errnoGet();
            },
            m_memo);
    } catch (...) {
        // The task is deleted while the drive's work runs: nothing is left open, and a register that was
        // not renamed yet keeps its file.
        m_buffer.clear();
        m_fail = true;
        if (m_fd >= 0) {
            os::close(std::exchange(m_fd, -1));
        }
        if (!renamed) {
            os::remove(m_temporaryName.c_str());
        }
        throw;
    }
    m_buffer.clear();
    if (!renamed) {
        m_driveError = m_driveError != 0 ? m_driveError : failure;
        m_fail = true;
        os::remove(m_temporaryName.c_str());
        return -1;
    }
    return 0;
}

int COutputStreamMemo::WriteFileHeader()
{
    const auto header = MakeFileHeader();
    if (header == nullptr) {
        return -1;
    }
    CFileHeaderParser parser;
    const std::vector<std::uint8_t> bytes = parser.GenerateHeader(*header);
    return Write(bytes.data(), static_cast<int>(bytes.size()));
}

COutputStreamMemo& COutputStreamMemo::Write(const CMemoObject& object)
{
    if (m_fail || m_fd < 0) {
        return *this;
    }
    const int header = WriteFileHeader();
    if (header <= 0) {
        m_fail = true;
        return *this;
    }
    FillInfo(m_info, object, object.Type());
    m_versionIndex = kMemoFileVersions - 1;
    if (Write(reinterpret_cast<const std::uint8_t*>(&m_info), static_cast<int>(sizeof(m_info))) < 0) {
        m_fail = true;
        return *this;
    }
    object.Write(*this);
    return *this;
}

void COutputStreamMemo::GetNames(char* shortName, std::size_t shortSize, char* normName, std::size_t normSize,
                                 char* longName, std::size_t longSize, char* text, std::size_t textSize) const
{
    if (!m_fail) {
        m_replaced.GetNames(shortName, shortSize, normName, normSize, longName, longSize, text, textSize);
    }
}

}  // namespace mixer
