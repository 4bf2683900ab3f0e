// The effect file: a gzip stream of a text header, the data size, the effect header, the line headers and the
// frames of the five lines. A save writes a new file beside the old one and puts it in place only once every
// byte is written and the file closed, so that a failed save leaves the effect as it was. The tasks that
// read and write these files rank above some of the holders of the video lock and pack or unpack for many
// fields: each chunk lets a holder that they put aside finish first, so that the field does not wait for
// them.
#include "mixer/base/logging/debug_output.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/dvx/dvx_effect.h"
#include "mixer/devices/dvx/dvx_frame.h"
#include "mixer/devices/dvx/dvx_frame_store.h"
#include "mixer/storage/files/file_sync.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace mixer {
namespace {

constexpr std::string_view s_fileHeader{"device:JX48\r\nDVXEFFECT_MF\r\nBIN_DVX\r\nVersion 1.0\r\n\0", 50};
constexpr std::size_t s_headerCharsToCompare = 36;  // up to and with the line "BIN_DVX"; any version reads
constexpr std::uint32_t kFramesPerChunk = 32;
constexpr std::size_t kCopyBlock = 4096;
constexpr std::uint32_t kHeaderRewriteNo = 999;
constexpr std::uint32_t kSlowTraceLevel = 19;
constexpr int kSlowTracePause = 100;  // ticks after each line of the slow trace
constexpr std::size_t kHeaderSizeField = sizeof(std::uint32_t);

// Closes on every path that does not hand the file on.
class GzStream
{
public:
    GzStream(const std::string& path, const char* mode) : m_file(os::gzopen(path.c_str(), mode)) {}
    GzStream(const GzStream&) = delete;
    GzStream& operator=(const GzStream&) = delete;
    ~GzStream() { Close(); }

    explicit operator bool() const { return m_file != nullptr; }

    // The bytes read; fewer (or 0, or less) at the end of the stream or in damaged data.
    int Read(void* buffer, std::size_t size) { return os::gzread(m_file, buffer, size); }
    bool ReadAll(void* buffer, std::size_t size)
    {
        return static_cast<std::size_t>(std::max(Read(buffer, size), 0)) == size;
    }
    bool Write(const void* data, std::size_t size)
    {
        return size == 0 || os::gzwrite(m_file, data, size) == static_cast<int>(size);
    }
    os::gzFile Handle() const { return m_file; }

    bool Close()
    {
        if (m_file == nullptr) {
            return true;
        }
        const os::STATUS status = os::gzclose(m_file);
        m_file = nullptr;
        return status == os::OK;
    }

private:
    os::gzFile m_file = nullptr;
};

template <typename T>
bool WriteRecord(GzStream& file, const T& record)
{
    return file.Write(&record, sizeof(record));
}

// Passes over bytes that this reader has no field for.
bool Skip(GzStream& file, std::size_t count)
{
    std::array<std::uint8_t, kCopyBlock> scratch{};
    while (count > 0) {
        const std::size_t part = std::min(count, scratch.size());
        if (!file.ReadAll(scratch.data(), part)) {
            return false;
        }
        count -= part;
    }
    return true;
}

// A header that starts with its own size: the size, then at most the rest of the record. A larger header,
// as a later version may write, keeps its fields in front and takes its whole size in the stream, so that
// what follows it is read from its place. A size below the size field itself leaves nothing readable after
// it.
template <typename T>
bool ReadSizedHeader(GzStream& file, T& header)
{
    Le<std::uint32_t> size;
    if (!file.ReadAll(&size, sizeof(size))) {
        return false;
    }
    if (size.Get() < kHeaderSizeField) {
        return false;
    }
    const std::size_t rest = std::min<std::size_t>(size.Get(), sizeof(T)) - kHeaderSizeField;
    header.headerSize = size;
    return file.ReadAll(reinterpret_cast<std::uint8_t*>(&header) + kHeaderSizeField, rest) &&
           Skip(file, size.Get() - std::min<std::size_t>(size.Get(), sizeof(T)));
}

// Whether the stream starts as an effect file does; leaves it after the zero that ends the text header.
bool ReadTextHeader(GzStream& file)
{
    std::array<char, s_headerCharsToCompare> start{};
    if (!file.ReadAll(start.data(), start.size()) ||
        std::string_view(start.data(), start.size()) != s_fileHeader.substr(0, s_headerCharsToCompare)) {
        return false;
    }
    CDVxEffect::ScanToFileHeaderEnd(file.Handle());
    return true;
}

}  // namespace

void CDVxEffect::ScanToFileHeaderEnd(os::gzFile file)
{
    while (os::gzgetc(file) > 0) {
    }
}

bool CDVxEffect::LoadFromFile(CDVxFrameStore& store, std::uint8_t effectNo, bool withFrames)
{
    m_hasFile = 0;
    if (!ReadFile(store, effectNo, withFrames)) {
        LoadEmpty(store);
        return false;
    }
    return true;
}

bool CDVxEffect::ReadFromFile(CDVxFrameStore& store, std::uint8_t effectNo)
{
    m_hasFile = 0;
    return ReadFile(store, effectNo, false);
}

void CDVxEffect::TakeFromFile(CDVxFrameStore& store, const CDVxEffect& read, bool found)
{
    m_hasFile = 0;
    if (!found) {
        LoadEmpty(store);
        return;
    }
    m_lines = read.m_lines;
    SetEffectName(read.GetEffectName());
    m_flags = static_cast<std::uint8_t>((m_flags & ~_FileFlags::kFileBits) |
                                        (read.m_flags & _FileFlags::kFileBits));
    m_hasFile = 1;
}

bool CDVxEffect::ReadFile(CDVxFrameStore& store, std::uint8_t effectNo, bool withFrames)
{
    GzStream file(GetFilename(store, effectNo), "rb");
    if (!file) {
        return false;
    }
    if (!ReadTextHeader(file)) {
        if (GetDebugLevel() != 0) {
            DebugPrint("Error : Invalid file format for DVxEffect %d\n", effectNo);
        }
        return false;
    }

    // A file cut short keeps what the clear left for the rest.
    Le<std::uint32_t> dataSize;
    _TDVxFileEffectHeader effectHeader{};
    effectHeader.numLineHeaders = 0;
    effectHeader.numGlobalLineHeaders = 0;
    bool readable = file.ReadAll(&dataSize, sizeof(dataSize)) && ReadSizedHeader(file, effectHeader);
    SetFileEffectHeader(effectHeader);
    for (auto& line : m_lines) {
        line.Clear();
    }
    for (int i = 0; readable && i < effectHeader.numLineHeaders; ++i) {
        _TDVxFileLineHeader lineHeader{};
        readable = ReadSizedHeader(file, lineHeader);
        if (readable && i < kDVxArchChannels) {
            SetFileLineHeader(static_cast<std::uint8_t>(i), lineHeader);
        }
    }
    for (int i = 0; readable && i < effectHeader.numGlobalLineHeaders; ++i) {
        _TDVxFileLineHeader lineHeader{};
        readable = ReadSizedHeader(file, lineHeader);
        if (readable && i == 0) {
            SetFileLineHeader(kDVxGlobalChannel, lineHeader);
        }
    }

    std::array<_TDVxFrame, kFramesPerChunk> frames{};
    for (std::uint8_t c = 0; readable && withFrames && c < kDVxChannels; ++c) {
        std::uint32_t start = store.GetStartFrameAbsolute(effectNo, c);
        const std::uint32_t used = store.GetNumFramesOfChannel(c);
        std::uint32_t room = used < kDVxFramesPerChannel ? kDVxFramesPerChannel - used : 0;
        const std::uint32_t count = m_lines[c].nFrames;
        if (GetDebugLevel() != 0) {
            DebugPrint("eff=%d ch=%d startFrameAbs=%u numFramesPerLine=%u\n", effectNo, c, start, count);
        }
        for (std::uint32_t index = 0; index < count;) {
            LetVideoLockHolderFinish();
            const std::uint32_t chunk = std::min(kFramesPerChunk, count - index);
            const int bytes = file.Read(frames.data(), chunk * sizeof(_TDVxFrame));
            const std::uint32_t got = bytes > 0 ? static_cast<std::uint32_t>(bytes) / sizeof(_TDVxFrame) : 0;
            for (std::uint32_t f = 0; f < got; ++f) {
                frames[f].header.effectNo = effectNo;
                frames[f].header.currentFrame = static_cast<std::uint16_t>(index + f);
                frames[f].header.numFrames = static_cast<std::uint16_t>(count);
            }
            if (got > 0 && room >= got) {
                store.WriteDVxFrames(c, start, got, frames.data());
                room -= got;
            }
            start += chunk;
            index += chunk;
            if (got < chunk) {
                readable = false;  // the file holds no more frames
                break;
            }
        }
    }

    file.Close();
    m_hasFile = 1;
    if (GetDebugLevel() != 0) {
        DebugPrint("DVxEffect %d loaded\n", effectNo);
    }
    return true;
}

bool CDVxEffect::SaveToFile(CDVxFrameStore& store, const CDVxEffect* source)
{
    const CDVxEffect& from = source != nullptr ? *source : *this;
    const std::string path = GetFilename(store);
    const std::string temporary = GetTempFilename(store);
    if (GetDebugLevel() != 0) {
        DebugPrint("CDVxEffect::SaveToFile() : filename=%s\n", path.c_str());
    }

    // The record takes the source's contents only once its file is in place.
    CDVxEffect saved;
    saved.SetEffectNo(m_effectNo);
    saved.Copy(from, false);

    GzStream file(temporary, "wb9");
    if (!file) {
        return false;
    }
    std::uint32_t dataSize = sizeof(_TDVxFileEffectHeader);
    for (std::uint8_t c = 0; c < kDVxChannels; ++c) {
        dataSize += sizeof(_TDVxFileLineHeader) + sizeof(_TDVxFrame) * from.GetNumFrames(c);
    }
    if (GetDebugLevel() != 0) {
        DebugPrint("CDVxEffect::SaveToFile() : dataSize=%u\n", dataSize);
    }
    _TDVxFileEffectHeader effectHeader{};
    saved.GetFileEffectHeader(effectHeader);
    bool written = file.Write(s_fileHeader.data(), s_fileHeader.size()) &&
                   WriteRecord(file, Le<std::uint32_t>{dataSize}) && WriteRecord(file, effectHeader);
    for (std::uint8_t c = 0; written && c < kDVxChannels; ++c) {
        _TDVxFileLineHeader lineHeader{};
        saved.GetFileLineHeader(c, lineHeader);
        written = WriteRecord(file, lineHeader);
    }

    // At the deepest debug level the writer goes slowly enough to be followed on the console.
    const bool slow = GetDebugLevel() > kSlowTraceLevel;
    std::array<_TDVxFrame, kFramesPerChunk> frames{};
    for (std::uint8_t c = 0; written && c < kDVxChannels; ++c) {
        if (slow) {
            DebugPrint("CDVxEffect::SaveToFile() : saving channel #%d\n", c);
            os::taskDelay(kSlowTracePause);
        }
        std::uint32_t start = store.GetStartFrameAbsolute(from.GetEffectNo(), c);
        std::uint32_t remaining = saved.GetNumFrames(c);
        while (written && remaining > 0) {
            LetVideoLockHolderFinish();
            const std::uint32_t chunk = std::min(kFramesPerChunk, remaining);
            if (slow) {
                DebugPrint(
                    "CDVxEffect::SaveToFile() : ReadDVxFrames : idx=%d startFrameAbs=%u framesToDo=%u\n", c,
                    start, chunk);
                os::taskDelay(kSlowTracePause);
            }
            const int done =
                std::clamp(store.ReadDVxFrames(c, start, chunk, frames.data()), 0, static_cast<int>(chunk));
            if (done == 0) {
                // The channel gives no more: the line ends early, as the reader copes with.
                if (GetDebugLevel() > 1) {
                    DebugPrint("CDVxEffect::SaveToFile() : framesDone == 0 !!\n");
                }
                break;
            }
            written = file.Write(frames.data(), sizeof(_TDVxFrame) * static_cast<std::uint32_t>(done));
            if (GetDebugLevel() > 1) {
                DebugPrint("CDVxEffect::SaveToFile() : ch#%d %d frames written from %u\n", c, done, start);
            }
            start += static_cast<std::uint32_t>(done);
            remaining -= static_cast<std::uint32_t>(done);
        }
    }
    if (slow) {
        DebugPrint("CDVxEffect::SaveToFile() : saving channels done\n");
        os::taskDelay(kSlowTracePause);
    }

    written = file.Close() && written;
    if (!written || !SyncFile(temporary.c_str()) || os::rename(temporary.c_str(), path.c_str()) != os::OK) {
        os::remove(temporary.c_str());
        return false;
    }
    Copy(saved, false);
    m_hasFile = 1;
    return true;
}

std::string CDVxEffect::GetHeaderRewriteFilename(const CDVxFrameStore& store)
{
    return GetFilename(store, kHeaderRewriteNo);
}

bool CDVxEffect::SaveHeaderToFile(CDVxFrameStore& store, std::optional<_TDVxFileEffectHeader>* onFile)
{
    const std::string path = GetFilename(store);
    GzStream old(path, "rb");
    if (!old) {
        return false;
    }
    if (!ReadTextHeader(old)) {
        if (GetDebugLevel() != 0) {
            DebugPrint("Error : Invalid file format for DVxEffect %d\n", m_effectNo);
        }
        return false;
    }
    Le<std::uint32_t> oldDataSize;
    _TDVxFileEffectHeader oldHeader{};
    if (!old.ReadAll(&oldDataSize, sizeof(oldDataSize)) || !ReadSizedHeader(old, oldHeader)) {
        return false;
    }
    // What the old header took of the stream, as the reader passed over it.
    const std::uint32_t oldHeaderSize = oldHeader.headerSize;
    if (onFile != nullptr) {
        *onFile = oldHeader;
    }

    const std::string temporary = GetHeaderRewriteFilename(store);
    GzStream file(temporary, "wb9");
    if (!file) {
        return false;
    }
    _TDVxFileEffectHeader header{};
    GetFileEffectHeader(header);
    header.frameSize = oldHeader.frameSize;
    const Le<std::uint32_t> dataSize{oldDataSize + header.headerSize - oldHeaderSize};
    bool written = file.Write(s_fileHeader.data(), s_fileHeader.size()) && WriteRecord(file, dataSize) &&
                   WriteRecord(file, header);

    std::array<std::uint8_t, kCopyBlock> block{};
    while (written) {
        LetVideoLockHolderFinish();
        const int bytes = old.Read(block.data(), block.size());
        if (bytes < 0) {
            written = false;  // damaged: the rest cannot be copied as it was
            break;
        }
        if (bytes == 0) {
            break;
        }
        written = file.Write(block.data(), static_cast<std::size_t>(bytes));
    }

    old.Close();
    written = file.Close() && written;
    if (!written || !SyncFile(temporary.c_str()) || os::rename(temporary.c_str(), path.c_str()) != os::OK) {
        os::remove(temporary.c_str());
        return false;
    }
    if (onFile != nullptr) {
        onFile->reset();
    }
    return true;
}

}  // namespace mixer
