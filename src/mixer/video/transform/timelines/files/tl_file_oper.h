// The timeline meaning of the effect container's entries: the master register header of the effect, and for
// each level index (0 to 4 the level, 5 the four global levels) its snapshot, trigger line, bound elements
// and keyframe line. It also carries what travels with one save or load: effect number, level, error code
// and the effect-file version. Created by the effect file driver or an effect copy, used by one task.
#pragma once

#include "mixer/video/transform/timelines/files/file_oper_base.h"

#include <cstdint>

namespace mixer {

class CTLFileOper : public CFileOperBase
{
public:
    enum EEntryKind : int
    {
        kMasterRegisterHdrId = 0x100,
        kTriggerKind = 0x10000,
        kKeyframeKind = 0x20000,
        kBoundElementKind = 0x30000,
        kLevelHdrKind = 0x40000,
        kSnapshotKind = 0x50000,
    };

    // What a load leaves in the error code.
    enum EErrorCode : std::uint8_t
    {
        kTLFileOpNoError = 0,
        kTLFileOpErrorUnknownFile = 1,
        kTLFileOpErrorBindIndex = 10,
        kTLFileOpErrorTriggerLine = 11,
        kTLFileOpErrorKFLine = 12,
    };

    // Effect-file versions that the loader treats apart.
    static constexpr std::uint32_t vIZ_EFF_FileVer2 = 40205;  // keyframe lines without a head
    static constexpr std::uint32_t vIZ_EFF_FileVer4 = 40415;  // warps of a demonstration build
    static constexpr std::uint32_t vIZ_EFF_FileVer5 = 40723;  // snapshots with the present warp block
    static constexpr std::uint32_t vIZ_EFF_FileVerCurrent = 70328;

    static constexpr int kGlobalLevelIndex = 5;

    void clear();
    bool setEffectNo(int effect);
    int getEffectNo() const { return m_effectNo; }
    bool setCd(std::uint8_t cd);
    bool setTimelineNo(int timeline);
    int getTimelineNo() const { return m_timelineNo; }
    bool setLevel(int level);
    int getLevel() const { return m_level; }
    static int getIdOffset(int levelIndex, int n) { return (levelIndex << 8) | n; }

    bool newMasterRegisterHdr(int size, std::uint8_t*& data);
    bool getMasterRegisterHdr(int& size, std::uint8_t*& data);
    int copyMasterRegisterHdr(int capacity, std::uint8_t* destination);
    bool setMasterRegisterHdr(int /*size*/, std::uint8_t*& /*data*/) { return false; }
    bool newTriggerBuffer(int size, std::uint8_t*& data);
    bool getTriggerBuffer(int& size, std::uint8_t*& data);
    bool newKeyframeBuffer(int size, std::uint8_t*& data);
    bool getKeyframeBuffer(int& size, std::uint8_t*& data);
    bool newBoundElementBuffer(int size, std::uint8_t*& data);
    bool getBoundElementBuffer(int& size, std::uint8_t*& data);
    bool newLevelHdr(int size, std::uint8_t*& data);
    bool getLevelHdr(int& size, std::uint8_t*& data);
    bool newSnapshotBuffer(int size, std::uint8_t*& data);
    bool getSnapshotBuffer(int& size, std::uint8_t*& data);
    // Entries live until the container is released.
    bool releaseTriggerBuffer() { return true; }
    bool releaseKeyframeBuffer() { return true; }
    bool releaseBoundElementBuffer() { return true; }
    bool releaseLevelHdr() { return true; }
    bool releaseSnapshotBuffer() { return true; }
    bool release() { return true; }
    bool setKeyframeSize() { return false; }
    int getKeyframeSize() const { return 0; }
    int getTimelineCount() const { return 0; }

    void setErrorCode(std::uint8_t code) { m_errorCode = code; }
    std::uint8_t getErrorCode() const { return m_errorCode; }
    void setVersionNo(std::uint32_t version) { m_versionNo = version; }
    std::uint32_t getVersionNo() const { return m_versionNo; }

private:
    int LevelId(int kind) const { return kind + (m_levelIndex << 8); }
    int TimelineId(int kind) const { return kind + getIdOffset(m_levelIndex, m_timelineNo); }
    static void TraceCall(const char* name);

    int m_level = 0;
    int m_levelIndex = 0;
    bool m_reuse = false;
    int m_timelineNo = 0;
    int m_effectNo = -1;
    std::uint8_t m_cd = 0;
    std::uint8_t m_errorCode = kTLFileOpNoError;
    std::uint32_t m_versionNo = 0;
};

}  // namespace mixer
