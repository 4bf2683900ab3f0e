// One DVx effect as the effect store holds it: a line for each of the five channels (frame count, timecodes,
// architecture), the name and number, whether a file exists, and the file flags. The store keeps effects 0 to
// 119 and the work buffer 120. The record checks architectures against the table of allowed combinations and
// reads and writes its own effect file. Called from the store and its tasks, under the video lock.
#pragma once

#include "mixer/core/objects/object.h"
#include "mixer/devices/dvx/dvx_effect_file.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace os {
struct GzipFile;
}

namespace mixer {

class CDVxFrameStore;

inline constexpr std::uint8_t kDVxChannels = 5;
inline constexpr std::uint8_t kDVxArchChannels = 4;  // the global channel 4 has no architecture of its own
inline constexpr std::uint8_t kDVxGlobalChannel = 4;
inline constexpr std::uint8_t kDVxWorkBuffer = 120;
inline constexpr std::uint8_t kDVxNoEffect = 255;

// Four architecture values, one for each of channels 0 to 3.
using DVxArch = std::array<std::uint8_t, kDVxArchChannels>;

struct CDVxLine
{
    std::uint32_t nFrames = 1;
    std::uint32_t tcStart = 0;
    std::uint32_t tcEnd = 0;
    std::uint8_t archGroup = 0;  // mask of the channels 0 to 3 that work together with this one
    std::uint8_t archInput = 2;
    std::uint8_t archOutput = 1;
    std::uint8_t archGlobal = 0;

    void Clear() { *this = CDVxLine{}; }
};

class CDVxEffect : public CObject
{
public:
    // The record keeps its flags as the file does; bits 3 to 7 are left as they are.
    using _FileFlags = _TFileFlags;

    CDVxEffect();
    CDVxEffect(const CDVxEffect& other);
    CDVxEffect& operator=(const CDVxEffect& other);
    ~CDVxEffect() override = default;

    const char* GetName() const override { return m_objectName.data(); }
    bool OnShowState() override;

    void Clear();
    void Copy(const CDVxEffect& source, bool withNumber);

    void SetEffectNo(std::uint32_t effectNo);
    std::uint8_t GetEffectNo() const { return m_effectNo; }
    void SetEffectName(const char* name);
    const char* GetEffectName() const { return m_effectName ? m_effectName.get() : ""; }

    std::uint32_t GetNumFrames(std::uint8_t channel) const;
    void SetNumFrames(std::uint8_t channel, std::uint32_t frames);
    bool SetNumFramesCheckModified(std::uint8_t channel, std::uint32_t frames);
    void GetTimecodeStartEnd(std::uint8_t channel, std::uint32_t& start, std::uint32_t& end) const;
    void SetTimecodeStartEnd(std::uint8_t channel, std::uint32_t start, std::uint32_t end);
    bool SetTimecodeStartEndCheckModified(std::uint8_t channel, std::uint32_t start, std::uint32_t end);

    std::uint8_t GetPlaybackMode() const;
    std::uint8_t GetPlaybackOptions() const { return GetPlaybackMode(); }
    void SetPlaybackMode(std::uint8_t mode);
    bool IsDeleteProtected() const { return (m_flags & _FileFlags::kDeleteProtect) != 0; }
    void SetDeleteProtect(std::uint8_t flag);
    bool HasFile() const { return m_hasFile != 0; }
    void SetHasFile(std::uint8_t flag) { m_hasFile = flag; }

    std::uint8_t GetArchitectureGroup(std::uint8_t channel) const;
    std::uint8_t GetArchitectureInput(std::uint8_t channel) const;
    std::uint8_t GetArchitectureOutput(std::uint8_t channel) const;
    std::uint8_t GetArchitectureGlobal(std::uint8_t channel) const;
    int GetArchitectureGroup(DVxArch& values) const;
    int GetArchitectureInput(DVxArch& values) const;
    int GetArchitectureOutput(DVxArch& values) const;
    int GetArchitectureGlobal(DVxArch& values) const;
    bool IsChannelUsed(std::uint8_t channel) const;

    bool SetArchitectureGroup(const DVxArch& values);
    bool SetArchitectureInput(const DVxArch& values);
    bool SetArchitectureOutput(const DVxArch& values);
    bool SetArchitectureGlobal(const DVxArch& values);

    static bool IsArchitectureGroupValid(const DVxArch& values);
    bool IsArchitectureInputValid(const DVxArch& values) const;
    bool IsArchitectureInputValid() const;
    static bool IsArchitectureOutputValid(const DVxArch& values);
    static bool IsArchitectureGlobalValid(const DVxArch& values);

    void GetFileEffectHeader(_TDVxFileEffectHeader& header) const;
    void SetFileEffectHeader(const _TDVxFileEffectHeader& header);
    void GetFileLineHeader(std::uint8_t channel, _TDVxFileLineHeader& header) const;
    void SetFileLineHeader(std::uint8_t channel, const _TDVxFileLineHeader& header);

    static std::string GetFilename(const CDVxFrameStore& store, std::uint32_t effectNo);
    std::string GetFilename(const CDVxFrameStore& store) const { return GetFilename(store, m_effectNo); }
    // A name that no other call gives, for a file that is being written.
    static std::string GetTempFilename(const CDVxFrameStore& store);
    // The name a swap gives the first effect's file while the second's takes its place.
    static std::string GetSwapFilename(const CDVxFrameStore& store, std::uint32_t first,
                                       std::uint32_t second);
    // The name under which a header's new file is written before it replaces the effect's file.
    static std::string GetHeaderRewriteFilename(const CDVxFrameStore& store);
    // Whether a name in the folder is one that a save or copy writes before its file is whole.
    static bool IsTempFilename(std::string_view name);
    // Whether a name in the folder is a swap's, and the two effects it names.
    static bool IsSwapFilename(std::string_view name, unsigned& first, unsigned& second);

    void LoadEmpty(CDVxFrameStore& store);
    bool LoadFromFile(CDVxFrameStore& store, std::uint8_t effectNo, bool withFrames);
    bool LoadFromFile(CDVxFrameStore& store) { return LoadFromFile(store, m_effectNo, true); }
    // A load without frames in two steps, so that the file is read without the video lock: the file's
    // record goes into a record of the caller's own, which no other task sees (false where there is no
    // effect file), and the store's record then takes it under the lock, as the load would have left it.
    bool ReadFromFile(CDVxFrameStore& store, std::uint8_t effectNo);
    void TakeFromFile(CDVxFrameStore& store, const CDVxEffect& read, bool found);
    bool SaveToFile(CDVxFrameStore& store, const CDVxEffect* source);
    // A rewrite that fails once the file's own header has been read hands that header to `onFile`.
    bool SaveHeaderToFile(CDVxFrameStore& store, std::optional<_TDVxFileEffectHeader>* onFile = nullptr);
    // Moves an effect file's stream past the zero byte that ends its text header, or to its end.
    static void ScanToFileHeaderEnd(os::GzipFile* file);

private:
    // The file into this record, and with `withFrames` its frames into the store; false where it is no
    // effect file, with nothing of the record changed.
    bool ReadFile(CDVxFrameStore& store, std::uint8_t effectNo, bool withFrames);
    const CDVxLine* Line(std::uint8_t channel) const;
    CDVxLine* Line(std::uint8_t channel);
    DVxArch Groups() const;

    std::array<CDVxLine, kDVxChannels> m_lines{};
    std::array<char, 16> m_objectName{};
    std::unique_ptr<char[]> m_effectName;
    std::uint8_t m_effectNo = kDVxNoEffect;
    std::uint8_t m_hasFile = 0;
    std::uint8_t m_flags = 0;
};

}  // namespace mixer
