// A wipe's record in memories, user wipes and pattern memories.
#include "mixer/video/wipe/object/wipe_base.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/video/wipe/drivers/wipe_driver.h"
#include "mixer/video/wipe/files/user_wipe_manager.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

using Loaded = CUserWipeManager::Loaded;

// The oldest layout, which had neither a limit nor a bend point.
constexpr std::size_t kSizeWithoutLimit = 148;
// The number of bytes up to and including delta. A shorter record was written before that field
// existed or does not hold all of it.
constexpr std::size_t kSizeWithDelta = offsetof(_TWipe, delta) + sizeof(_TWipe::delta);

// What follows the application and the bank, and so is never recalled.
void KeepSettings(_TWipe& wipe, const _TWipe& before)
{
    wipe.colBorder.limit = before.colBorder.limit;
    wipe.colBorder.limitOn = before.colBorder.limitOn;
    wipe.format16To9 = before.format16To9;
}

// A stored pattern also leaves alone how the operator is working.
void KeepOperation(_TWipe& wipe, const _TWipe& before)
{
    KeepSettings(wipe, before);
    wipe.normalReverse = before.normalReverse;
    wipe.reverse = before.reverse;
    wipe.directionWipe = before.directionWipe;
    wipe.patternMemoryOn = before.patternMemoryOn;
}

// Both ends count: 1 is the lowest number with a memory and kLastPatternMemo the highest. Storing
// and loading both ask here first.
bool HasPatternMemory(int patternNo)
{
    return patternNo > 0 && patternNo <= CUserWipeManager::kLastPatternMemo;
}

}  // namespace

// StoreUserWipe and StorePatternMemo also go through here, so all three kinds of storage hold the
// same complete record.
int CWipeBase::SaveExtra(Block dst)
{
    m_pcWipeDrv->SaveExtra();
    return SaveBlock(dst, BytesOf(*m_ptWipe));
}

int CWipeBase::CheckExtra(Block stored, bool init)
{
    return CheckBlock(stored, m_ptWipe, init, 0);
}

int CWipeBase::RecallExtra(ByteSpan src, std::uint16_t /*options*/)
{
    // The recall writes over the record in place, so what must survive it has to be copied
    // beforehand.
    const _TWipe before = *m_ptWipe;
    const int count = RecallState(src);
    KeepSettings(*m_ptWipe, before);
    // A record of 148 bytes says nothing about a limit, so it comes back with the limit off.
    // AdaptStateVersion has already set its size and clip to 0.
    if (src.size() == kSizeWithoutLimit) {
        m_ptWipe->limitOn = 0;
    }
    m_pcWipeDrv->RecallExtra();
    return count;
}

int CWipeBase::RecallState(ByteSpan src)
{
    // An empty block leaves the record untouched and reports 0 bytes.
    if (!ASSERT_TEXT(!src.empty(), "size > 0")) {
        return 0;
    }
    const int count = RecallBlock(src, WritableBytesOf(*m_ptWipe), kNoFill);
    // The layout is recognised by size alone, so the caller must pass the true length of what was
    // stored. Adapting comes before the consistency check, which then sees the completed record.
    AdaptStateVersion(src.size());
    m_ptWipe->patternNoUser = 0;
    CheckStateDataConsistence(false);
    return count;
}

void CWipeBase::AdaptStateVersion(std::size_t size)
{
    if (size == kSizeWithoutLimit) {
        m_ptWipe->limitSize = 0;
        m_ptWipe->limitClip = 0;
        SetBendPoint(0, 0);
    }
    CheckDelta(size < kSizeWithDelta);
}

void CWipeBase::RecallPatternForPatternKey(ByteSpan src)
{
    const _TWipe before = *m_ptWipe;
    RecallState(src);
    KeepOperation(*m_ptWipe, before);
    // RecallState has just cleared this number, so the one in force before is put back.
    m_ptWipe->patternNoUser = before.patternNoUser;
}

void CWipeBase::RecallPatternForTransition(ByteSpan src)
{
    RecallPatternForPatternKey(src);
    // With a transition under way, the limit and the transition size still belong to the old
    // pattern and have to be worked out again.
    ActuateLimit();
    ActuateTransitionSize(ClipChange::Restart);
}

// Unlike RecallState, this makes no allowance for older layouts. The operator's limit size and
// limit switch stay in force across a change of pattern, and all feedback is marked because any
// field may have changed.
int CWipeBase::RecallPatternMemo(ByteSpan src)
{
    const _TWipe before = *m_ptWipe;
    const int count = RecallBlock(src, WritableBytesOf(*m_ptWipe), kNoFill);
    KeepOperation(*m_ptWipe, before);
    m_ptWipe->limitSize = before.limitSize;
    m_ptWipe->limitOn = before.limitOn;
    m_ptWipe->patternNoUser = 0;

    CheckStateDataConsistence(false);
    ActuateLimit();
    ActuateTransitionSize(ClipChange::Restart);
    SetAllFeedbackBits();
    return count;
}

void CWipeBase::StoreUserWipe(int number, std::string_view name)
{
    _TWipe record;
    SaveExtra(WritableBytesOf(record));
    if (m_pcUserWipeMng->StoreUserWipe(BytesOf(record), number, name) != 0) {
        ReportStoreFailure(os::format("User wipe %d", number));
    }
}

// The manager has logged why the file was not written; the panel that asked hears that its store took
// nothing, and that what was stored before is still there.
void CWipeBase::ReportStoreFailure(const std::string& what)
{
    ERROR_LOG("%s not stored.\n", what.c_str());
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", "Store failed",
               os::format("%s was not stored: its file could not be written. It keeps what it held before.",
                          what.c_str()));
    dialog.Execute();
}

void CWipeBase::LoadUserWipe(int nUserWipeNo)
{
    _TWipe record;
    Block stored = WritableBytesOf(record);
    const Loaded loaded = m_pcUserWipeMng->LoadUserWipe(stored, nUserWipeNo);
    // A foreign file is announced and then, like any other result but Ok, leaves the wipe as it
    // is.
    if (loaded == Loaded::Foreign) {
        AnnounceUserWipe(nUserWipeNo);
    }
    if (loaded != Loaded::Ok) {
        return;
    }
    if (m_transiActive) {
        RecallPatternForTransition(stored);
    } else {
        RecallPatternForPatternKey(stored);
    }
    DriveState();
}

// Returns true only when the memory was really written; RememberPatternLeft relies on that before
// it reports the pattern as stored.
bool CWipeBase::StorePatternMemo(int nPatternNo)
{
    if (!HasPatternMemory(nPatternNo)) {
        return false;
    }
    _TWipe record;
    SaveExtra(WritableBytesOf(record));
    if (m_pcUserWipeMng->StorePatternMemo(BytesOf(record), nPatternNo) != 0) {
        ReportStoreFailure(os::format("The pattern memory of pattern %d", nPatternNo));
        return false;
    }
    return true;
}

void CWipeBase::LoadPatternMemo(int nPatternNo)
{
    if (!HasPatternMemory(nPatternNo)) {
        return;
    }
    _TWipe record;
    Block stored = WritableBytesOf(record);
    const Loaded loaded = m_pcUserWipeMng->LoadPatternMemo(stored, nPatternNo);
    if (loaded == Loaded::Ok) {
        const int stateSize = RecallPatternMemo(stored);
        ASSERT_TEXT(stateSize == sizeof(_TWipe), "stateSize == sizeof(TWipe)");
    } else if (loaded == Loaded::Foreign) {
        // A memory that is not ours is removed, so the next load of this pattern does not meet it
        // again. The current settings stay.
        m_pcUserWipeMng->DeletePatternMemo(nPatternNo);
    }
}

int CWipeBase::GetPatternMemoNo(int& index)
{
    const std::span<const SPattern> table = PatternTable();
    // The index is a cursor that moves on by one with each number returned. Index 0 gives pattern
    // 1 and leaves 1; index 119 gives 145 and leaves 120, which then gives -1 and stays put.
    // Numbers listed twice are returned twice.
    return index >= 0 && index < static_cast<int>(table.size()) ? table[index++].number : -1;
}

}  // namespace mixer
