// The register files of the memories: a text header ("DEVICE:JX48", "TMEM", "BIN_OBJECT", the version), a
// zero byte and a 32-bit count, the information block, then the record of the object that the register holds.
// The reader takes the whole file into memory at once; the writer writes a file of its own beside the
// register and puts it in the register's place only once it is complete and safe on the drive, so a failed
// write or a power cut leaves the old register. Used by one task at a time, under the video lock.
#pragma once

#include "mixer/recall/memories/contents/memo_object.h"
#include "mixer/recall/memories/files/byte_streams.h"
#include "mixer/recall/memories/files/file_info.h"
#include "mixer/storage/files/file_header.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mixer {

class CSeqMemoIfc;

// The versions a reader takes, oldest first; writers write the last.
inline constexpr int kMemoFileVersions = 5;
inline constexpr int kBinaryTailSize = 5;
// What the memories give a writer to collect in before it writes.
inline constexpr int kMemoFileBuffer = 16384;

// What the reader and the writer of a register file share: the header lines that every register file
// carries, the file's information block and the memory that the stream serves.
class CStreamMemo
{
public:
    struct ReferenceFileHeader
    {
        std::string_view hwVersion;
        std::string_view fileType;
        std::string_view fileFormat;
        std::array<std::string_view, kMemoFileVersions> versions;
    };
    static constexpr ReferenceFileHeader m_tReferenceFileHeader{
        kFrameHwVersion,
        "TMEM",
        kFormatBinObject,
        {"VERSION: 1.0", "VERSION: 1.1", "VERSION: 1.2", "VERSION: 1.3", "VERSION: 1.4"}};
    // What every writer puts at the start of the information block.
    static constexpr std::array<std::uint8_t, 12> m_magicKey = {'J', 'X', '4',  '8',  'M',  'E',
                                                                'M', 'O', 0x1C, 0xB4, 0x01, 0x04};

protected:
    explicit CStreamMemo(CSeqMemoIfc* memo) : m_memo(memo) {}

    // A header to parse a file with, or to write one from; a parse marks its progress in it, so each
    // stream takes its own. Null when it cannot be made.
    static std::unique_ptr<TFileHeader> MakeFileHeader();

    CFileInfo m_info;
    CSeqMemoIfc* m_memo = nullptr;
};

// A file's first bytes (or all of them) as the drive gave them, taken without any lock: only the file calls,
// so that the object that reads them later holds its lock just for what it makes of them.
struct CFileBytes
{
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::int64_t sizeOnDisk = 0;
    bool read = false;  // false: the file could not be opened or read
};

class CInputStreamMemo : public CInputStreamBytes, public CStreamMemo
{
public:
    // `bytes` 0: the whole file.
    CInputStreamMemo(CSeqMemoIfc* memo, const char* path, int bytes = 0);
    // A reader of bytes read before, as a reader of the same file and count would have been.
    CInputStreamMemo(CSeqMemoIfc* memo, const CFileBytes& file);
    // The same, taking the bytes over instead of copying them.
    CInputStreamMemo(CSeqMemoIfc* memo, CFileBytes&& file);

    // `bytes` 0: the whole file. Touches nothing but the drive.
    static CFileBytes ReadFileBytes(const char* path, int bytes);
    CInputStreamMemo(CSeqMemoIfc* memo, const char* directory, std::uint8_t reg, int bytes);

    int FileType() const override { return m_info.type; }

    // Places the reader behind the header; the version's place in the list becomes the file version index.
    int ReadAndParseFileHeader();
    // The header and the information block, its names made C strings. Positive when both were read.
    int Read(CFileInfo& info);
    using CInputStreamBytes::Read;
    // The information and the given object's record; the stream fails, and reads nothing, when the file holds
    // a type that the object cannot take.
    CInputStreamMemo& Read(CMemoObject& object);
    // The last object read was refused for the file's type.
    bool TypeRefused() const { return m_typeRefused; }
    // A new object of the type that the information names, with its record read; null, and the stream
    // failed, when the file holds none.
    CMemoObject* Read();
    // Mode 1 sets the protection count, 2 adds one to it (up to 255) and reports it, and both write the file
    // anew, the drive's work going with the lock handed over for `driveWork` (as `CFieldSlices::Outside`);
    // mode 3 only reports it. A reader of the file's head does for all three. -1 on failure.
    int Protect(std::uint8_t mode, std::uint8_t& value, const void* driveWork = nullptr);
    std::uint8_t Protected();

    const char* FileName() const { return m_fileName.c_str(); }
    const CFileInfo& Info() const { return m_info; }
    // The size of the file, of which a reader of its first bytes holds less.
    std::int64_t SizeOnDisk() const { return m_sizeOnDisk; }
    // A reader of the first bytes of a longer file.
    bool Partial() const { return FileSize() < m_sizeOnDisk; }

private:
    void Init(const char* path, int bytes);
    static bool TakesType(const CMemoObject& object, std::uint8_t type);

    std::string m_fileName;
    std::int64_t m_sizeOnDisk = 0;
    bool m_typeRefused = false;
};

// The bytes at the start of a register file that hold its header, its information and its names; a reader
// of these alone spares reading a long track for them.
inline constexpr int kRegisterHeadBytes = 4096;

class COutputStreamMemo : public COutputStream, public CStreamMemo
{
public:
    // With `readExisting` the register that is there is read first: a protected one makes the writer fail.
    COutputStreamMemo(CSeqMemoIfc* memo, const char* path, int bufferSize, std::uint8_t readExisting);
    COutputStreamMemo(CSeqMemoIfc* memo, const char* directory, std::uint8_t reg, int bufferSize,
                      std::uint8_t readExisting);
    ~COutputStreamMemo() override;

    // A register is written under a name of its own and renamed when whole: a file of that name in a register
    // folder is a store that is still running or was cut off, and its register holds the file from before.
    static bool IsHalfWritten(std::string_view name) { return name.starts_with(kHalfWrittenPrefix); }
    // Whether a name is exactly the half-written name of a register's file ("~reg.N" or "~undo.N"), as the
    // folders that registers share with other files may hold under other names.
    static bool IsHalfWrittenRegister(std::string_view name);
    // Copies a file in place of a register's: beside it under the half-written name first, then, once whole
    // and safe on the drive, under the register's name. At every moment the register holds its old file or
    // the new one. False when the register was left as it was. The copy is the drive's work alone, with the
    // lock handed over where a request may go in slices for `subject` (as `CFieldSlices::Outside`): a memory
    // that names something other than itself plays on meanwhile.
    static bool CopyInPlace(const char* from, const char* to, const void* subject = nullptr);
    // The same for a register whose file changes only in its head: `head` in place of the first `keptFrom`
    // bytes of the file at `from`, then the rest of that file as it stands, put in place at `to` (the same
    // file, or the register that takes a copy of it), all of it copied by the drive with the lock handed over
    // for `subject`. A long register is then written for the length of its head under the lock.
    static bool ReplaceHead(const char* from, const char* to, std::span<const std::uint8_t> head,
                            std::int64_t keptFrom, const void* subject);
    // The head that a writer of `object` gives a register whose information block was `info`: the header,
    // the block as `Write(object)` fills it for an object of `type`, and the object's names. What follows
    // it in such a file is the rest of the object's record. Empty when no header could be made.
    static std::vector<std::uint8_t> RewrittenHead(CFileInfo info, const CMemoObject& object,
                                                   std::uint8_t type);

    int Write(const std::uint8_t* bytes, int count) override;
    using COutputStream::Write;
    // Writes what is left, makes the file safe and gives it the register's name. 0, or -1 when the register
    // was left as it was.
    int Close() override;
    bool Good() const override { return !m_fail; }
    bool Fail() const override { return m_fail; }
    bool Bad() const override { return m_fail; }

    int WriteFileHeader();
    // The information block and the object's record.
    COutputStreamMemo& Write(const CMemoObject& object);

    // Why the drive refused the file (an errno: a full or a read-only drive), or 0.
    int DriveError() const { return m_driveError; }

    // Of the register that was there, or of what was written.
    int FileType() const { return m_info.type; }
    int FileVersionIndex() const { return m_versionIndex; }
    void GetNames(char* shortName, std::size_t shortSize, char* normName, std::size_t normSize,
                  char* longName, std::size_t longSize, char* text, std::size_t textSize) const;

private:
    bool ReadReplaced(int bytes);
    static constexpr char kHalfWrittenPrefix = '~';

    void Init(const char* path, std::uint8_t readExisting);
    bool Flush(const std::uint8_t* bytes, std::size_t count);
    // The full buffer out, with the lock handed over where the task may.
    bool FlushAside();
    void Abandon();

    std::string m_fileName;
    std::string m_temporaryName;
    int m_fd = -1;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_bufferSize = 0;
    bool m_fail = false;
    int m_driveError = 0;
    // Some bytes were given: only then does the close put the new file in the register's place.
    bool m_written = false;
    int m_versionIndex = -1;
    // The object header of the register that was there.
    CMemoObject m_replaced{0};
};

}  // namespace mixer
