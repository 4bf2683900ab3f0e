/*
 * Gives each kind of effect data its own calls on top of newBuffer and getBuffer. The setters
 * store the chosen effect, cd, timeline and level, while the data calls pass just a kind to
 * LevelId or TimelineId, or use the fixed id of the master register header. setLevel also turns on
 * m_reuse, which decides for several kinds whether a repeated write gets the stored entry back.
 */
#include "mixer/video/transform/timelines/files/tl_file_oper.h"

#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr int kMaxNumber = 255;
constexpr std::uint8_t kMaxCd = 3;

}  // namespace

void CTLFileOper::TraceCall(const char* name)
{
    if (m_nTrace != 0) {
        os::printf("\n----------------\nCTLFileOper::%s\n", name);
    }
}

// CFileOperBase::clear is not virtual, so loadFromFile, which clears through the base, leaves
// m_errorCode and m_versionNo alone. The values chosen with the setters outlive this call.
void CTLFileOper::clear()
{
    CFileOperBase::clear();
    m_errorCode = kTLFileOpNoError;
    m_versionNo = 0;
}

bool CTLFileOper::setEffectNo(int effect)
{
    if (m_nTrace != 0) {
        os::printf("CTLFileOper::setEffectNo (%i)\n", effect);
    }
    m_effectNo = effect;
    return true;
}

bool CTLFileOper::setCd(std::uint8_t cd)
{
    if (m_nTrace != 0) {
        os::printf("CTLFileOper::setCd (%i)\n", cd);
    }
    // 0 to 3 pass; a refused value leaves the earlier choice in force. The printed number tells
    // which setter refused: 1 here, 2 for the timeline, 3 for the level.
    if (cd > kMaxCd) {
        os::printf("Assert in %d\n", 1);
        return false;
    }
    m_cd = cd;
    return true;
}

bool CTLFileOper::setTimelineNo(int timeline)
{
    if (m_nTrace != 0) {
        os::printf("CTLFileOper::setTimelineNo (%i)\n", timeline);
    }
    if (timeline > kMaxNumber) {
        os::printf("Assert in %d\n", 2);
        return false;
    }
    m_timelineNo = timeline;
    return true;
}

bool CTLFileOper::setLevel(int level)
{
    if (m_nTrace != 0) {
        os::printf("CTLFileOper::setLevel (%i)\n", level);
    }
    if (level > kMaxNumber) {
        os::printf("Assert in %d\n", 3);
        return false;
    }
    m_level = level;
    // Levels above 4 share one index: level 4 gives 4, level 200 gives kGlobalLevelIndex, and
    // m_level keeps the real number.
    m_levelIndex = level <= 4 ? level : kGlobalLevelIndex;
    m_reuse = true;
    return true;
}

bool CTLFileOper::newMasterRegisterHdr(int size, std::uint8_t*& data)
{
    TraceCall("newMasterRegisterHdr");
    return newBuffer(kMasterRegisterHdrId, size, data, false);
}

bool CTLFileOper::getMasterRegisterHdr(int& size, std::uint8_t*& data)
{
    TraceCall("getMasterRegisterHdr");
    return getBuffer(kMasterRegisterHdrId, size, data);
}

int CTLFileOper::copyMasterRegisterHdr(int capacity, std::uint8_t* destination)
{
    TraceCall("copyMasterRegisterHdr");
    return copyBuffer(kMasterRegisterHdrId, capacity, destination);
}

bool CTLFileOper::newTriggerBuffer(int size, std::uint8_t*& data)
{
    TraceCall("newTriggerBuffer");
    // With m_reuse set, a request for more bytes than the stored entry has fails.
    return newBuffer(LevelId(kTriggerKind), size, data, m_reuse);
}

bool CTLFileOper::getTriggerBuffer(int& size, std::uint8_t*& data)
{
    TraceCall("getTriggerBuffer");
    return getBuffer(LevelId(kTriggerKind), size, data);
}

bool CTLFileOper::newKeyframeBuffer(int size, std::uint8_t*& data)
{
    TraceCall("newKeyframeBuffer");
    return newBuffer(TimelineId(kKeyframeKind), size, data, m_reuse);
}

bool CTLFileOper::getKeyframeBuffer(int& size, std::uint8_t*& data)
{
    TraceCall("getKeyframeBuffer");
    return getBuffer(TimelineId(kKeyframeKind), size, data);
}

bool CTLFileOper::newBoundElementBuffer(int size, std::uint8_t*& data)
{
    TraceCall("newBoundElementBuffer");
    return newBuffer(TimelineId(kBoundElementKind), size, data, m_reuse);
}

bool CTLFileOper::getBoundElementBuffer(int& size, std::uint8_t*& data)
{
    TraceCall("getBoundElementBuffer");
    return getBuffer(TimelineId(kBoundElementKind), size, data);
}

bool CTLFileOper::newLevelHdr(int size, std::uint8_t*& data)
{
    TraceCall("newLevelHdr");
    return newBuffer(LevelId(kLevelHdrKind), size, data, m_reuse);
}

// size is input as well as output: when the header is missing, getBuffer leaves it untouched and
// it becomes the size of a new entry. A read can therefore add an entry and raise getSize().
bool CTLFileOper::getLevelHdr(int& size, std::uint8_t*& data)
{
    TraceCall("getLevelHdr");
    if (getBuffer(LevelId(kLevelHdrKind), size, data)) {
        return true;
    }
    return newBuffer(LevelId(kLevelHdrKind), size, data, true);
}

bool CTLFileOper::newSnapshotBuffer(int size, std::uint8_t*& data)
{
    TraceCall("newSnapshotBuffer");
    // Ignores m_reuse: each call adds an entry, and a search by id finds the oldest.
    return newBuffer(LevelId(kSnapshotKind), size, data, false);
}

bool CTLFileOper::getSnapshotBuffer(int& size, std::uint8_t*& data)
{
    TraceCall("getSnapshotBuffer");
    return getBuffer(LevelId(kSnapshotKind), size, data);
}

}  // namespace mixer
