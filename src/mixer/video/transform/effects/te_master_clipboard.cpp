// The master's effect clipboard (copy, cut, paste, move, swap and undo between effect numbers, with the
// backups in effects 101 and 102) and its keyframe clipboard inside the current effect.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transform/timelines/files/tl_file_oper.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint32_t kDebugMaster = 0x10;
constexpr unsigned kUndoTraceLevel = 3;

enum ClipboardAction : std::uint8_t
{
    kCopy = 1,
    kCut = 2,
    kPaste = 4,
    kCopyDirect = 5,
    kMove = 6,
    kSwap = 8,
    kUndo = 16,
};

bool IsUserEffect(int effect)
{
    return effect >= 0 && effect < kTEUserEffects;
}

}  // namespace

bool CTEMaster::copyEffect(std::uint8_t source, std::uint8_t destination)
{
    if (source >= kTEEffectSlots || destination >= kTEEffectSlots) {
        if (Debugs(kDebugMaster)) {
            DebugPrint("ERROR: invalid register");
        }
        return false;
    }
    if (isEffectEmpty(source)) {
        deleteEffectLevels(destination);
        deleteEffectHdr(destination);
        return false;
    }
    CTLFileOper file;
    file.setCd(bank());
    if (CopyThrough(file, source, destination)) {
        // The copy plays as its source does: both have the source's version.
        Header(destination).Version = Header(source).Version;
        if (Debugs(kDebugMaster)) {
            DebugPrint("move success");
        }
        return true;
    }
    SYSTEM_ERROR("TEMaster::copyEffect ERROR ");
    ERROR_LOG("...fileOp errCode %d, sourceEff %d", file.getErrorCode(), source);
    return false;
}

bool CTEMaster::CopyThrough(CTLFileOper& file, std::uint8_t source, std::uint8_t destination)
{
    file.setEffectNo(source);
    saveEffectData(source, file);
    if (file.getErrorCode() != 0) {
        if (Debugs(kDebugMaster)) {
            DebugPrint("ERROR: CTEMaster::copyEffect save fileOp error %d", file.getErrorCode());
        }
        return false;
    }
    file.setEffectNo(destination);
    // The load goes on past a level that fails and would leave the copy without it. The copy is refused
    // while the destination is still as it was, so that no action goes on to delete or replace the source.
    int failedLevel = 0;
    if (!LoadsWhole(file, failedLevel)) {
        ReportUncopiedEffect(source, failedLevel, file.getErrorCode());
        return false;
    }
    loadEffectData(destination, file);
    if (file.getErrorCode() != 0) {
        if (Debugs(kDebugMaster)) {
            DebugPrint("ERROR: CTEMaster::copyEffect load fileOp error %d", file.getErrorCode());
        }
        return false;
    }
    return true;
}

bool CTEMaster::LoadsWhole(CTLFileOper& file, int& failedLevel)
{
    CTEMasterRegHdr stored;
    if (file.copyMasterRegisterHdr(sizeof(stored), reinterpret_cast<std::uint8_t*>(&stored)) <
        static_cast<int>(sizeof(stored))) {
        // The load refuses such a container itself, before it clears anything.
        return true;
    }
    // The levels read the container as the load has them read it: in the version of its header.
    file.setVersionNo(stored.Version);
    for (int level = 0; level < kTimelineLevelCount; ++level) {
        file.setLevel(level);
        if (!Level(level)->loadsWhole(file)) {
            failedLevel = level;
            return false;
        }
    }
    return true;
}

// The operator learns why the action was not done; the effect itself stays where it is and plays as before.
void CTEMaster::ReportUncopiedEffect(std::uint8_t source, int level, int errorCode)
{
    CWarningDialog dialog;
    dialog.New(
        1, "ERROR!", "Effect not copied",
        os::format("Effect %d of bank %d cannot be copied: its level %d does not read back whole (error "
                   "%d). The effect action was not done.",
                   source, bank(), level, errorCode));
    dialog.ExecuteWithDevice(Route::Panels);
}

bool CTEMaster::backUpSourceEffect(std::uint8_t effect)
{
    if (isEffectEmpty(effect)) {
        deleteEffectLevels(kTESourceBackup);
        deleteEffectHdr(kTESourceBackup);
        return true;
    }
    return copyEffect(effect, kTESourceBackup);
}

bool CTEMaster::backUpDestEffect(std::uint8_t effect)
{
    if (isEffectEmpty(effect)) {
        deleteEffectLevels(kTEDestBackup);
        deleteEffectHdr(kTEDestBackup);
        return true;
    }
    return copyEffect(effect, kTEDestBackup);
}

// An empty backup is passed on as an empty effect: an undo brings back a slot that was empty before. The
// current effect emptied so goes as a cut of it does, stopped and with no edit left open.
bool CTEMaster::TransferEffect(std::uint8_t source, std::uint8_t destination)
{
    if (!isEffectEmpty(source)) {
        return copyEffect(source, destination);
    }
    ClearEffect(destination);
    return true;
}

// Every action is checked before it changes anything, and each effect that it changes in memory is saved or
// deleted on flash as well: an action is done in memory and on flash, or not at all.
void CTEMaster::effectCutCopyPasteSwap()
{
    const ClipboardRequest& request = mEffectClipboardRequest;
    const std::uint8_t source = request.sourceEffect;
    const std::uint8_t dest = request.destEffect;
    const bool sourceOk = IsUserEffect(source);
    const bool destOk = IsUserEffect(dest);
    const bool pairOk = sourceOk && destOk && source != dest;
    const auto save = [this](std::uint8_t effect) {
        saveToFileByEffectNum(effect, false);
        MarkEffect(kSetGetEffectInfo, effect);
    };
    const auto remove = [this](std::uint8_t effect) {
        RemoveEffect(effect);
        MarkEffect(kSetGetEffectInfo, effect);
    };

    bool ok = false;
    switch (request.action) {
    case kCopy:
        ok = sourceOk && backUpSourceEffect(source);
        break;
    case kCut:
        ok = sourceOk && !isEffectEmpty(source) && backUpSourceEffect(source);
        if (ok) {
            remove(source);
        }
        break;
    case kPaste:
        ok = destOk && !isEffectEmpty(kTESourceBackup) && backUpDestEffect(dest) &&
             copyEffect(kTESourceBackup, dest);
        if (ok) {
            save(dest);
        }
        break;
    case kCopyDirect:
        ok = pairOk && !isEffectEmpty(source) && backUpDestEffect(dest) && copyEffect(source, dest);
        if (ok) {
            save(dest);
        }
        break;
    case kMove:
        ok = pairOk && !isEffectEmpty(source) && backUpDestEffect(dest) && backUpSourceEffect(source) &&
             copyEffect(source, dest);
        if (ok) {
            remove(source);
            save(dest);
        }
        break;
    case kSwap:
        ok = pairOk && backUpDestEffect(dest) && backUpSourceEffect(source) &&
             TransferEffect(kTESourceBackup, dest) && TransferEffect(kTEDestBackup, source);
        if (ok) {
            save(dest);
            save(source);
            Mark(TEMasterKeyword::GetEffectInfo);
        }
        break;
    case kUndo:
        ok = UndoEffectClipboard(request);
        break;
    default:
        os::printf("ERROR  CTEMaster::effectCutCopyPasteSwap() action %d not supported\n", request.action);
        break;
    }

    // The backups belong to the last action that was done: an undo of one that failed, before it made its
    // backups, would bring back an older action's effect over one that nothing changed.
    mClipboardActionDone = ok && request.action != kUndo;
    if (!ok) {
        SYSTEM_ERROR("Failed: CutCopyPasteSwap ");
        ERROR_LOG(", mode %d, destination", request.action);
        if (Debugs(kDebugMaster)) {
            DebugPrint("CutCopyPasteSwap FAIL: source %d, destination %d\n", source, dest);
        }
        return;
    }
    if (Debugs(kDebugMaster)) {
        DebugPrint("CutCopyPasteSwap SUCCESS: source %d, destination %d \n", source, dest);
    }
}

// An undo brings back from the backups what the previous action replaced, an empty slot included.
bool CTEMaster::UndoEffectClipboard(const ClipboardRequest& request)
{
    const std::uint8_t source = request.sourceEffect;
    const std::uint8_t dest = request.destEffect;
    const bool sourceOk = IsUserEffect(source);
    const bool destOk = IsUserEffect(dest);
    const bool done = mClipboardActionDone;
    const auto restore = [this](std::uint8_t backup, std::uint8_t effect) {
        if (!TransferEffect(backup, effect)) {
            return false;
        }
        saveToFileByEffectNum(effect, false);
        MarkEffect(kSetGetEffectInfo, effect);
        return true;
    };
    switch (request.previousAction) {
    case kCut:
        return done && sourceOk && restore(kTESourceBackup, source);
    case kPaste:
    case kCopyDirect:
        if (!done || !destOk || !restore(kTEDestBackup, dest)) {
            return false;
        }
        Mark(TEMasterKeyword::GetEffectInfo);
        return true;
    case kMove:
    case kSwap:
        if (!done || !sourceOk || !destOk || source == dest || !restore(kTESourceBackup, source) ||
            !restore(kTEDestBackup, dest)) {
            return false;
        }
        Mark(TEMasterKeyword::GetEffectInfo);
        return true;
    default:
        os::printf("ERROR  CTEMaster::effectCutCopyPasteSwap() UNDO, prevAction %d not supported\n",
                   request.previousAction);
        return false;
    }
}

void CTEMaster::keyframeCutCopyPaste()
{
    if (CurrentLocked()) {
        if (Debugs(kDebugMaster)) {
            DebugPrint("Effect locked\n");
        }
        return;
    }
    const TimelineLock lock(*this);
    const std::uint8_t effect = CurrentRegNum();
    if (isEffectEmpty(effect)) {
        return;
    }
    stopToEdit();
    const KeyframeClipboardRequest& request = mKeyframeClipboardRequest;
    CKeyframeCutCopyPasteInfo info;
    info.mOperation = static_cast<std::uint16_t>(request.mode);
    info.mKeyframeTime = request.sourceTime;
    info.mKeyframeTime.setIs60Hz(true);
    info.mPasteTime = request.destTime;
    info.mPasteTime.setIs60Hz(true);
    info.mShift = ActiveKFDuration;
    info.mShift.setIs60Hz(true);
    switch (request.mode) {
    case CKeyframeCutCopyPasteInfo::kCopy:
    case CKeyframeCutCopyPasteInfo::kCut:
    case CKeyframeCutCopyPasteInfo::kPasteAfter:
    case CKeyframeCutCopyPasteInfo::kPasteBefore:
        for (int level = TEChan1; level <= Global4; ++level) {
            if (isLevelDelegated(static_cast<eTimelineLevels>(level))) {
                Level(level)->keyframeCutCopyPaste(info, effect);
            }
        }
        if (info.mPasteMoved) {
            m_TEMasterExtTime = m_TEMasterExtTime + ActiveKFDuration;
        }
        mPositionsChanged = true;
        break;
    case CKeyframeCutCopyPasteInfo::kUndo:
        if (GetDebugLevel() >= kUndoTraceLevel) {
            DebugPrint("UNDO NOT SUPPORTED");
        }
        break;
    default:
        break;
    }
    updateProjections(effect);
    mKFDurationFromUser = false;
    updateKFDuration();
    Mark(TEMasterKeyword::EditCursorTime);
}

}  // namespace mixer
