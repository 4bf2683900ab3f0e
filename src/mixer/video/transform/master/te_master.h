// The transform master of one bank (cd = bank, co 0xa0): it owns the bank's nine timeline levels (its own,
// the four channels' and the four global levels'), holds the headers of the 103 effect slots, plays, edits,
// stores and recalls effects, keeps them as files on flash, and each field drives the levels, has the
// channels calculated and orders them for the transition. Panels reach it by keyword; the bank's transition
// through CTransiDveIfc; the memories through the state hooks and fieldCalc; a channel's VTR emulation
// through executeTapeMotionCmd. All under the video-object lock; mTimelineMutex, taken first, also guards the
// levels against the task that loads the effects at start-up. The flash files follow from the task
// "tTEFlash", which holds a bank's mFileMutex and takes the video-object lock only to look at or encode an
// effect.
#pragma once

#include "mixer/core/objects/keyword_table.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/video/transform/master/te_master_records.h"
#include "mixer/video/transform/timelines/level/timeline_if.h"
#include "mixer/video/transform/timelines/time/tl_convert.h"
#include "mixer/video/transform/vov_vtr_ifc.h"
#include "mixer/video/transition/resources/transi_dve_ifc.h"

#include "mixer/base/time/video_standard.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"

#include <array>
#include <bitset>
#include <memory>
#include <span>
#include <vector>

namespace mixer {

class CCommandDelay;
class CTECommonVidObj;
class CTEChannelVidObj;
class CTLFileOper;
class CTimelinesVidObj;
class CVovTransiIfc;
class OBJ_DEV;

enum class TEMasterKeyword : std::uint8_t
{
    Null = 0,
    RecallRegister = 1,
    Run = 2,
    Stop = 3,
    ControlRun = 4,
    Reverse = 5,
    Rewind = 6,
    FastForward = 7,
    AutoRun = 9,
    Store = 16,
    Save = 17,
    StartUpLoad = 18,
    Load = 19,
    RestoreToDefault = 20,
    DeleteEffect = 21,
    InsertBefore = 23,
    InsertAfter = 24,
    EffectDuration = 25,
    ConstantDuration = 26,
    StartTime = 27,
    Modify = 28,
    DeleteKeyframe = 29,
    EffectCutCopyPasteSwap = 30,
    KeyframeCutCopyPaste = 31,
    KeyframeDuration = 33,
    SetPause = 34,
    InsertUserWait = 35,
    EditMode = 37,
    GangEditMask = 38,
    Enable = 39,
    Delegate = 40,
    Lock = 41,
    UsePriorities = 42,
    PlaybackMode = 43,
    GetEnableByEffNum = 44,
    SavedVelquorMode = 46,
    EditCursorTime = 48,
    GoToKeyframe = 49,
    EffectPositions = 50,
    ChannelEffNums = 57,
    EffectName = 58,
    GetEffectInfo = 60,
    VelquorMode = 62,
    TapeMotion = 65,
    Last = 65,
};

// When not 1, keywords 46 and 62 keep their modes.
extern int EnableVelquor;
// Ticks between removing an effect's old flash file and writing the new one.
extern int nTEMasterRemoveTaskDelay;
// Traces of the priorities and of the VTR timecodes.
extern int R_TestShowPriorities;
extern int R_TestTC_Dump;

// Prints `bytes`/2 words, eight to a line, with a blank line every 32.
void showRegisters(const std::uint16_t* words, std::int16_t bytes);

// Copies a file, keeping its times: 0 or -1.
int TE_copy(const char* source, const char* destination);

class CTEMaster : public CVideoObject, public CTransiDveIfc, public CVovVtrIfc
{
public:
    static constexpr std::uint8_t kCo = 0xA0;
    static constexpr int kBanks = 4;
    static constexpr int kChannels = 4;
    static constexpr std::size_t kHeaderImageSize = kTEUserEffects * sizeof(CTEMasterRegHdr);

    // The edit state that the panels see.
    struct EditingState
    {
        std::uint8_t EditMode = 0;
        std::uint8_t ConstantDuration = 0;
        std::uint16_t EnableMask = CTEMasterRegHdr::kAllLevels;  // bits 0-3 channel levels, 4-7 global levels
        std::uint16_t DelegateMask = CTEMasterRegHdr::kAllLevels;  // bit n-1: level n is edited
        std::uint16_t GangEditMask = 0;                            // bits 0-3: channels edited together
        std::array<std::uint8_t, kChannels> CurrentEffectNums{kTEDefaultEffect, kTEDefaultEffect,
                                                              kTEDefaultEffect, kTEDefaultEffect};
        float mCurrentEffectDuration = 0;
    };

    struct ClipboardRequest
    {
        std::uint8_t action = 0x11;
        std::uint8_t sourceBank = 0;
        std::uint8_t sourceEffect = 0;
        std::uint8_t destBank = 0;
        std::uint8_t destEffect = 0;
        std::uint8_t previousAction = 0x11;
    };

    struct KeyframeClipboardRequest
    {
        std::uint32_t mode = 0x11;
        CTLTime sourceTime;
        CTLTime destTime;
        std::uint32_t previousMode = 0;
    };

    CTEMaster();
    ~CTEMaster() override;
    CTEMaster(const CTEMaster&) = delete;
    CTEMaster& operator=(const CTEMaster&) = delete;

    // The object.
    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    std::uint8_t GetLastKeyword() const override { return static_cast<std::uint8_t>(TEMasterKeyword::Last); }
    Setting KeywordType(int keyword) const override;
    void SetFeedbacksForKeywordType(Setting type) override;
    void* GetInterface(int number) override;
    bool OnShowState() override;
    void DriveState() override {}
    bool VolatileState() override { return true; }

    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override;
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;
    void StartInterpolation(std::uint16_t options) override;

    int SaveApplicationFiles(std::uint8_t application, const char* server, const char* path) override;
    int LoadApplicationFiles(std::uint8_t application, const char* server, const char* path, bool check,
                             bool correct) override;
    int GetApplicationFilesTitle(std::span<char> title, std::uint8_t application) const override;

    // The transition.
    void SetDveLoop(std::uint8_t) override {}
    void SetDveInput(FxStreams) override {}
    void SetTransitionAmount(std::uint16_t amount) override;
    void SetTransitionAmount(std::uint16_t amount, std::uint8_t channel) override;
    std::uint8_t GetDelay() const override;
    std::uint16_t GetGroupArchitecture() const override;
    bool GetGroupArchitecture(CEffectNumber* numbers) const override;
    // The transform engine has no output of its own.
    _TVideoInputNumber GetDveVideoOutput() const override { return {}; }
    _TVideoInputNumber GetDveKeyOutput() const override { return {}; }
    bool IsVisible(std::uint8_t channel) const override;

    // A VTR-style command for the whole effect.
    int TimelineTMC_VOV(std::uint32_t command, const TBinaryTime& speed) override;

    // Levels, masks and gangs.
    bool isChannelEnabled(std::uint16_t co) const;
    bool isGlobalOn(_TCmdDestObj cdCo) const;
    bool isLevelEnabled(eTimelineLevels level) const;
    // The same for the enable mask of a stored effect.
    static bool isLevelEnabledIn(std::uint16_t enables, eTimelineLevels level);
    bool isLevelDelegated(eTimelineLevels level) const;
    bool constrainGangEditMask(std::int16_t mask);
    bool constrainDelegateMask(std::uint16_t mask);
    void notifyGangEditMaskChanged();
    void forwardGangMessage(CVideoObjectMsg& msg);
    const EditingState& GetEditingState() const { return mEditingStateInfo; }
    const CTEMasterRegHdr& getCurrentEffectInfo() const;
    std::uint32_t getCurrentEffectFileVersion() const { return mpCurrentEffectInfo->Version; }

    // Effects and keyframes.
    void store(std::uint8_t effect);
    // A store into a locked effect takes nothing: the panel that asked is told in a dialog, and the log says
    // it.
    void RefuseStoreIntoLocked(std::uint8_t effect);
    void recall(std::uint8_t effect);
    void recallKeyframe(std::uint8_t effect);
    void recallMultiEffect(bool goToEffectPosition);
    void insertKeyframe(bool before);
    void deleteKF(eTLKFDeleteMode mode);
    void deleteEffectLevels(std::uint8_t effect);
    void takeEffectLevels(std::uint8_t effect, CTimelineRemains& remains);
    void deleteEffectHdr(std::uint8_t effect);
    void deleteEffectFile(std::uint8_t effect);
    bool isEffectEmpty(int effect) const;
    bool areLevelsEmpty(std::uint8_t effect);
    void saveEffectNumHistory(std::uint8_t effect);
    void updateKFDuration();
    bool isAnyDelegatedLevelOnAKeyframe();
    void BeginLoadToRam();

    // Run control.
    void run(eTimelineLevels level);
    void stop(eTimelineLevels level);
    void reversePlay(eTimelineLevels level);
    void fastForward(eTimelineLevels level);
    void rewind(eTimelineLevels level);
    void shuttle(eTimelineLevels level, float speed);
    void jog(eTimelineLevels level, float speed);
    void variable(eTimelineLevels level, float speed);
    void gotoTimeCode(eTimelineLevels level, const TBinaryTime* timecode);
    void sendTapeMotionToEffect(eTETapeMotion command, float speed, const TBinaryTime* timecode);
    void sendTapeMotionToChannels(eTimelineLevels level, eTETapeMotion command, float speed,
                                  const TBinaryTime* timecode);
    void goToMasterExtTime();
    void resyncTopLevel(std::int16_t effect, CTLTime time, eTLResyncAction action, CTLTime outTime);
    void resyncEnabledLevels(std::int16_t effect, CTLTime time, eTLResyncAction action, CTLTime time2);
    void resyncToOperationalState();
    const CTLRunState& executeTapeMotionCmd(std::uint8_t motion, eTimelineLevels level, float speed,
                                            const TBinaryTime* timecode);

    // Effect data.
    bool saveEffectData(std::int16_t effect, CTLFileOper& file);
    void loadEffectData(std::int16_t effect, CTLFileOper& file);
    void loadEffectData(std::int16_t effect, const std::uint8_t* data, std::int16_t size, CTLFileOper& file);

    // The field.
    void fieldCalc(std::uint16_t unused = 0);
    void setVideoStandard();
    void fieldTick();
    void processChannelPriorities();
    const CTLRunState& interp(const CTLTime& extTime, CTriggerQueue& triggers, CTLTime& scratch);
    void processTriggers(CTriggerQueue& triggers);
    void updateProjections(std::uint8_t effect);
    void rereadEffectDuration(std::uint8_t effect);
    void stopToEdit();
    void showSyncVals();

    // Effect files.
    static int convertTEEffectNumToFileName(std::int16_t effect, char* buffer, std::int16_t size);
    static int convertTEFileNameToEffectNum(const char* name);
    int buildTEFlashFilePathname(std::int16_t effect, char* destination, std::int16_t size) const;
    int buildTEDriverFilePathname(std::int16_t effect, char* destination, std::int16_t size) const;
    int loadFromFileByEffectNum(std::int16_t effect);
    int saveToFileByEffectNum(std::int16_t effect, bool storeEnables);
    void makeDefaultEffectName(std::uint8_t unused = 0);
    int saveAllEffectHdrData(std::uint8_t* buffer, std::size_t size) const;
    int loadAllEffectHdrData(const std::uint8_t* buffer, std::size_t size);
    // `settle`: wait for the start to settle first, as the loading task does.
    static void startLoadAllFromFlashDisk(CTEMaster* master, bool settle = true);
    static void startLoadAllMEFromFlashDisk();
    // Brings the flash files of the effects saved or deleted since the last call in line with memory. The
    // writer task calls it; a caller must not hold the video-object lock.
    void writeDueFlashFiles();
    // At the stop, once the writer task has gone with the others: writes the files that it had still to
    // write, for every bank, from the effects in memory, so that no store made before an orderly stop is
    // lost. Neither the effect device nor a task is needed for it. What the drive refuses is told by the next
    // start.
    static void writeDueFlashFilesAtStop();
    // Also while its file is being written: until then the flash holds an older effect.
    bool isFlashWriteDue(int effect) const
    {
        return effect >= 0 && effect < kTEUserEffects &&
               (mFlashDue.test(static_cast<std::size_t>(effect)) || effect == mFlashWriting);
    }

    // Clipboards.
    bool copyEffect(std::uint8_t source, std::uint8_t destination);
    bool backUpSourceEffect(std::uint8_t effect);
    bool backUpDestEffect(std::uint8_t effect);
    void effectCutCopyPasteSwap();
    void keyframeCutCopyPaste();

    // For tests and the shell.
    std::uint8_t bank() const { return m_tCdCo.cd; }
    const TTEMasterOper& Oper() const { return *mpOper; }
    const CTEMasterRegHdr& EffectInfo(int effect) const
    {
        return mEffectInfo[static_cast<std::size_t>(effect)];
    }
    CTimelineIF* Level(int level) const { return mpLevels[static_cast<std::size_t>(level)].get(); }
    std::uint8_t tapeMotion() const { return TapeMotionCmd; }
    const CTLTime& masterExtTime() const { return m_TEMasterExtTime; }
    const CTLTime& masterLocalTime() const { return m_TEMasterLocalTime; }
    const CTLRunState& runState(int level) const { return m_TLRunState[static_cast<std::size_t>(level)]; }
    const CChannelList& channelOrder() const { return mChannelOrder; }
    std::uint8_t globalEffect(int channel) const
    {
        return mCurrentGlobalEffectNum[static_cast<std::size_t>(channel)];
    }

    static CTEMaster* Find(int bank);

    static std::array<CTEMaster*, kBanks> mpThis;
    static OBJ_DEV* s_pTEFileObjDev;
    static OBJ_DEV* s_pTLEffHeaderInfoFileObjDev;

private:
    // The parts of a field's interp.
    void CueAtEffectEnd();
    void InterpLevels(std::int16_t effect, CTriggerQueue& triggers, CTLTime& scratch);
    void StepPlaybackRepeat();
    // A stop, an edit or a recall ends a repeat or a bounce between its steps.
    void CancelPlaybackRepeat();
    bool UndoEffectClipboard(const ClipboardRequest& request);
    bool TransferEffect(std::uint8_t source, std::uint8_t destination);
    // Whether every level of the effect in the container loads back without a fault; false names the first
    // level that does not, with its code left in the container.
    bool LoadsWhole(CTLFileOper& file, int& failedLevel);
    void ReportUncopiedEffect(std::uint8_t source, int level, int errorCode);
    // The save of the source and its load into the destination; false leaves the code in the container.
    bool CopyThrough(CTLFileOper& file, std::uint8_t source, std::uint8_t destination);
    // The keywords that keep a set of effects whose answers are due.
    enum EffectSet : int
    {
        kSetEffectName,
        kSetGetEnableByEffNum,
        kSetPlaybackMode,
        kSetLock,
        kSetUsePriorities,
        kSetSavedVelquorMode,
        kSetGetEffectInfo,
        kEffectSets,
    };
    using EffectBits = std::bitset<128>;

    // Holds mTimelineMutex for a scope.
    class TimelineLock
    {
    public:
        explicit TimelineLock(const CTEMaster& master) : m_guard(master.mTimelineMutex) {}

    private:
        os::SemGuard m_guard;
    };

    static const KeywordTable<CTEMaster> mMasterKWFuncList;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void ForgetCurrentEffect();
    void ForgetEffectDuration(std::uint8_t effect);
    void ParkAtStart(std::uint8_t effect);
    void CreateEffectDevices();
    void MarkEffect(EffectSet set, int effect);
    // The parts of an effect's load from a container.
    bool ReadStoredHeader(std::int16_t effect, CTLFileOper& file, CTEMasterRegHdr& stored);
    void LoadStoredLevels(std::int16_t effect, CTLFileOper& file, const CTEMasterRegHdr& stored);
    void MarkLoadedEffect(std::int16_t effect);
    void MarkAllEffects(EffectSet set);
    void Mark(TEMasterKeyword keyword) { SetFeedbackBit(static_cast<std::uint8_t>(keyword)); }
    CTEMasterRegHdr& Header(int effect) { return mEffectInfo[static_cast<std::size_t>(effect)]; }
    std::uint8_t CurrentRegNum() const { return static_cast<std::uint8_t>(mpCurrentEffectInfo->getRegNum()); }
    bool CurrentLocked() const { return mpCurrentEffectInfo->Lock != 0; }
    CTimelineIF* TopLevel() const { return Level(mTopLevel); }
    CTLRunState& RunState(int level) { return m_TLRunState[static_cast<std::size_t>(level)]; }
    // The part of recallKeyframe that a layered recall shares.
    void RecallChannelsOf(std::uint8_t effect, std::uint16_t oldEnableMask);
    // The master level's picture of where the enabled levels' keyframes, waits and ends lie.
    void WriteProjection(std::uint8_t effect);
    void WriteProjectionOf(std::uint8_t effect);
    // Deletes the levels, header and file of an effect, the current one included.
    void RemoveEffect(std::uint8_t effect);
    // The same in memory only: the caller's save makes the file follow.
    void ClearEffect(std::uint8_t effect);
    std::int16_t ScaledPosition(const CTLTime& position, const CTLTime& duration) const;
    bool LoadApplicationArchive(const char* server, const char* path);
    // False when the file is not replaced; `driveError` then holds the errno of a drive that refused it (full
    // or read-only), or 0 for a failure that may pass, such as a transfer holding the effect device.
    bool ReplaceFlashFile(const char* devicePath, const char* flashPath, int& driveError);
    // The flash writer: saves under the video-object lock only mark the effect; the files are written by a
    // task of their own, so that no field waits for a flash copy.
    void QueueFlashWork();
    // False when the file could not be brought in line, and the write is to be tried again.
    bool WriteFlashFile(std::uint8_t effect, int& driveError);
    void ReportFlashRefusal(std::uint8_t effect, int driveError);
    // Adds a line for each effect that it cannot write.
    void writeOwnDueFlashFilesAtStop(std::string& unwritten);
    // The effects that the last stop could not write, which the start has loaded as the flash kept them.
    static void ReportUnwrittenAtLastStop();
    std::vector<std::uint8_t> EncodeEffectFile(std::uint8_t effect);
    static bool ReplaceFlashFileWith(std::span<const std::uint8_t> bytes, const char* flashPath);
    // Before the effects are read from the flash: removes the files that a write cut short left there.
    void RemoveHalfWrittenFlashFiles() const;
    static void FlashWriterTask();

    // Keywords.
    void KwNull(CVideoObjectMsg& msg);
    void KwRecallRegister(CVideoObjectMsg& msg);
    void KwRun(CVideoObjectMsg& msg);
    void KwStop(CVideoObjectMsg& msg);
    void KwControlRun(CVideoObjectMsg& msg);
    void KwReverse(CVideoObjectMsg& msg);
    void KwRewind(CVideoObjectMsg& msg);
    void KwFastForward(CVideoObjectMsg& msg);
    void KwAutoRun(CVideoObjectMsg& msg);
    void KwStore(CVideoObjectMsg& msg);
    void KwSave(CVideoObjectMsg& msg);
    void KwStartUpLoad(CVideoObjectMsg& msg);
    void KwLoad(CVideoObjectMsg& msg);
    void KwRestoreToDefault(CVideoObjectMsg& msg);
    void KwDeleteEffect(CVideoObjectMsg& msg);
    void KwInsertBefore(CVideoObjectMsg& msg);
    void KwInsertAfter(CVideoObjectMsg& msg);
    void KwEffectDuration(CVideoObjectMsg& msg);
    void KwConstantDuration(CVideoObjectMsg& msg);
    void KwStartTime(CVideoObjectMsg& msg);
    void KwModify(CVideoObjectMsg& msg);
    void KwDeleteKeyframe(CVideoObjectMsg& msg);
    void KwEffectCutCopyPasteSwap(CVideoObjectMsg& msg);
    void KwKeyframeCutCopyPaste(CVideoObjectMsg& msg);
    void KwKeyframeDuration(CVideoObjectMsg& msg);
    void KwSetPause(CVideoObjectMsg& msg);
    void KwInsertUserWait(CVideoObjectMsg& msg);
    void KwEditMode(CVideoObjectMsg& msg);
    void KwGangEditMask(CVideoObjectMsg& msg);
    void KwEnable(CVideoObjectMsg& msg);
    // The enable mask becomes `wanted`, with the levels that follow it; false when nothing changed.
    bool TakeEnableMask(std::uint16_t wanted);
    bool ChannelsJoinOrLeave(std::uint16_t before);
    void KwDelegate(CVideoObjectMsg& msg);
    void KwLock(CVideoObjectMsg& msg);
    void KwUsePriorities(CVideoObjectMsg& msg);
    void KwPlaybackMode(CVideoObjectMsg& msg);
    void KwGetEnableByEffNum(CVideoObjectMsg& msg);
    void KwSavedVelquorMode(CVideoObjectMsg& msg);
    void KwEditCursorTime(CVideoObjectMsg& msg);
    void KwGoToKeyframe(CVideoObjectMsg& msg);
    void KwEffectPositions(CVideoObjectMsg& msg);
    void KwChannelEffNums(CVideoObjectMsg& msg);
    void KwEffectName(CVideoObjectMsg& msg);
    void KwGetEffectInfo(CVideoObjectMsg& msg);
    void KwVelquorMode(CVideoObjectMsg& msg);
    void KwTapeMotion(CVideoObjectMsg& msg);

    // The common rule of the per-effect attribute keywords 42, 43, 46 and 58.
    template <typename Apply>
    void SetEffectAttribute(CVideoObjectMsg& msg, EffectSet set, std::uint8_t effect, Apply apply);
    template <typename Value>
    void AnswerEffectSet(const CVideoObjectMsg& msg, EffectSet set, Value value);
    void TransportKeyword(CVideoObjectMsg& msg, void (CTEMaster::*operation)(eTimelineLevels), int result);
    // The user effect (0 to 99) that a keyword's argument names from `start`; false for a number beyond them
    // and for a class that sets nothing.
    static bool ReadEffect(ByteReader& reader, std::uint8_t& effect, EArgClass argClass);
    static bool UserEffectArgument(EArgClass argClass, std::uint8_t argument, std::uint8_t start,
                                   std::uint8_t& effect);
    void ResyncToCursor();
    void LeaveEditFor(std::uint8_t effect);
    void SendHeader(const CVideoObjectMsg& msg, const CTEMasterRegHdr& header);

    std::array<CTECommonVidObj*, kChannels> mpGlobals{};
    std::array<CTEChannelVidObj*, kChannels> mpChannels{};
    EditingState mEditingStateInfo;
    TTEMasterOper mUnstored;  // stands in when the state area has no room
    TTEMasterOper* mpOper = &mUnstored;
    const CTEMasterRegHdr* mpCurrentEffectInfo = nullptr;
    std::uint8_t TapeMotionCmd = kTMStop;
    std::array<CTEMasterRegHdr, kTEEffectSlots> mEffectInfo{};
    CVovTransiIfc* mpTransiPP = nullptr;
    CTriggerQueue mTriggerQueue;
    bool mNewEffectLoaded = false;
    std::array<EffectBits, kEffectSets> mEffectFeedbackSets{};
    std::array<std::unique_ptr<CTimelineIF>, kTimelineLevelCount> mpLevels{};
    CTimelinesVidObj* mpTimelinesVidObj = nullptr;
    EVideoStandard mLastVideoStandard = EVideoStandard::Automatic;
    CTLTime mEditCursorTime;
    CTLTime m_TEMasterExtTime;
    CTLTime m_TEMasterLocalTime;
    std::array<double, kTimelineLevelCount> m_EffectPositions{};
    std::array<CTLTime, kTimelineLevelCount> mLastVtrPosition{};
    std::array<CTLTime, kTimelineLevelCount> mChannelEffectDuration{};
    bool mPositionsChanged = false;
    std::uint16_t VelquorMode = 0;
    CTLTime ActiveKFDuration{CTLTime::kUnitsPerSecond};
    os::SEM_ID mTimelineMutex = nullptr;
    std::unique_ptr<CCommandDelay> mpFieldDominanceDelay;
    CChannelList mChannelOrder;
    std::array<std::uint8_t, kChannels> mChannelPriority{};
    std::array<float, kChannels> mChannelDepth{};
    CTallyStatus mTallyStatus;
    eTimelineLevels mTopLevel = TEMaster;
    std::array<CTLRunState, kTimelineLevelCount> m_TLRunState{};
    std::array<CTLRunState, kTimelineLevelCount> mLastReportedRunState{};
    bool mResyncAfterLoad = true;
    // Where the last recalled state had the current effect. The fields move the live position on with the
    // effects in memory until an application's own effects are in; the load goes back to this one.
    decltype(TTEMasterOper::mEffectPosHist) mRecalledPosHist{};
    std::array<std::uint8_t, kChannels> mCurrentGlobalEffectNum{kTENoEffect, kTENoEffect, kTENoEffect,
                                                                kTENoEffect};
    ClipboardRequest mEffectClipboardRequest;
    KeyframeClipboardRequest mKeyframeClipboardRequest;
    // The last action of the effect clipboard was done, so that its backups are there for an undo.
    bool mClipboardActionDone = false;
    bool mKFDurationFromUser = false;
    std::uint32_t mPlaybackRepeatStep = 0;

    // Effects whose flash files are to follow memory, and a load of all effects asked by keyword 18.
    std::bitset<kTEUserEffects> mFlashDue;
    bool mLoadAllDue = false;
    // An application's effects are on flash and not yet in memory; their files are not removed meanwhile.
    bool mEffectsArriving = false;
    // The slots that the load of all effects has passed: what memory holds of them is the operator's.
    std::bitset<kTEUserEffects> mEffectsArrived;
    int mFlashWriting = -1;
    std::array<std::uint8_t, kTEUserEffects> mFlashAttempts{};
    // Held around the work on the bank's effect folder: the writer, the loads of all effects and the
    // application files. Taken before the video-object lock, never under it.
    os::SEM_ID mFileMutex = nullptr;

    static os::TASK_ID mLoadAllTaskId;
    static os::TASK_ID mFlashWriterTaskId;
    static os::SEM_ID mFlashWriterSignal;
};

}  // namespace mixer
