// A memory: the object that keeps the state of a bank (or of the whole application) in numbered registers,
// recalls it, plays sequences and timelines from it, and answers panels and edit controllers like a VTR. The
// four bank memories and the application memory are created at start-up and live until shutdown. It is its
// own interpolator: the fader's position is the factor of a dissolve.
//
// Every keyword but 0 runs in five parts, Postpone, Actuate, Check, Drive and Feedback, which one table of
// parts names for each keyword (memo_keywords.cpp). Keywords run in the command task and Tick in the periodic
// task, both under the video-object lock; the GPI callback takes that lock itself.
#pragma once

#include "mixer/base/time/video_standard.h"
#include "mixer/core/actuation/value_ref.h"
#include "mixer/core/messaging/route.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/recall/memories/files/file_info.h"
#include "mixer/recall/memories/object/memo_base.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/seq_interpolator.h"
#include "mixer/storage/files/disk_buffer.h"
#include "mixer/storage/transfer/appli_file_types.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mixer {

class CTEMaster;

class CAdvancedTimeline;
class CMemoArchiveCheck;
class CMemoClipboard;
class CMemoStateBuffer;
class CSeqKeyframe;
class CSequence;
class CSequenceObject;
struct CFileBytes;
class CSequencer;
class CMemoStateBufferClient;
struct TAppSet;

extern std::uint8_t allowEmemDualEdit;

class CMemo : public CMemoBase, public CSeqInterpolator, public CSeqMemoIfc
{
public:
    // Where a select goes.
    enum EDestination : std::uint8_t
    {
        MEMO_PROGRAM = 0,
        MEMO_PRESET = 1,
    };

    CMemo();
    ~CMemo() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool CheckStateDataConsistence(bool correct) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    void DriveState() override;
    int GetApplicationFilesTitle(std::span<char> title, std::uint8_t application) const override;
    int SaveApplicationFiles(std::uint8_t application, const char* server, const char* path) override;
    int LoadApplicationFiles(std::uint8_t application, const char* server, const char* path, bool check,
                             bool correct) override;
    bool OnShowState() override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    bool KeepsMessagesBack() const override { return HeldRequest() != nullptr; }

    // The catalogue: every memory, in the order of creation. Each memory registers itself when it is made.
    static void RegisterMemo(CMemo* memo);
    static CMemo* GetMemo(std::uint8_t cd, std::uint8_t co);
    static void ForAllMemos(void (CMemo::*function)(std::uint8_t), std::uint8_t argument);
    static const std::vector<CMemo*>& Catalogue() { return s_catalogue; }

    // Fields a second of the current standard, 50 where it gives none; time code is never drop-frame here.
    static std::uint8_t GetClockRateFromEnv();
    static std::uint8_t GetDropFrameFromEnv() { return 0; }

    // The memory's folder, with a closing '/' for a name to follow; -1 without room for it.
    int GetDirectoryName(std::span<char> name) const;
    const char* GetPathName() const { return m_registerPath.data(); }

    // What the sequences and their elements ask of the memory.
    int Recall(_TCmdDestObj selector, const CSeqDataframe* dataframe, std::uint32_t markMask,
               const SeqRecallSwitches& switches) override;
    int Store(_TCmdDestObj selector, CSeqDataframe* dataframe, std::uint8_t capture) override;
    void Dissolve(const CSeqInterpolator& interpolator) override;
    int FinishTransition(std::uint8_t switched) override;
    void RecallKfDone(int keyframeNumber) override;
    void AutoRecallInit() override;
    double GetScaleFactor() const override { return m_scaleFactor; }
    std::uint8_t GetCurrentTMCStatus() const override { return CWuvVtrDev::GetCurrentTMCStatus(); }
    bool TapeControl() const override;
    void TapeSpeed(int speed) override;
    void FlipFlop() override;
    void SendCommand(std::uint32_t address, std::uint16_t port, std::uint8_t destination,
                     std::uint16_t length, const std::uint8_t* bytes) override;
    void TriggerMAKEMEMO(_TCmdDestObj destination, std::uint8_t value) override;
    // The register's file into `object`. With `readOnly` a missing file fails and leaves the object empty;
    // without, a missing file is a new, empty register, and a protected one is refused.
    int ReadRegister(CMemoObject& object, std::uint8_t reg, std::uint8_t readOnly) override;
    // The same, the file opened and read first with the lock handed over where the task may.
    int ReadRegisterReadAside(CMemoObject& object, std::uint8_t reg, std::uint8_t readOnly);
    int ReadNestedRegister(CMemoObject& object, std::uint8_t reg) override;
    const CVideoObject* AsVideoObject() const override { return this; }
    std::uint8_t GetOperationMode() const override { return CMemoBase::GetOperationMode(); }
    bool KeepPlayingAfterCue() const override { return m_keepPlayingAfterCue != 0; }
    void StopAtKeyframe() override;
    bool ClipboardCut(std::uint8_t clipboard, CSequenceObject* element, int index) override;
    int ClipboardPaste(std::uint8_t clipboard, CSequenceObject* cursor, std::uint8_t purge) override;

    TMemo& MemoState() override { return *m_ptMemo; }
    void MemoFeedback(std::uint8_t keyword) override { SetFeedbackBit(keyword); }
    std::uint8_t StopAtNextKeyframeLatch() const override { return m_stopAtNextKeyframe; }
    void TapeStatus(std::uint8_t tapeMode, EPlayDirection direction, int speed, int savedSpeed) override;
    void StopOperation() override { OperationRequest(OP_MODE_STOP); }
    bool Attach(CAdvancedTimeline& timeline, std::uint8_t reg, std::uint8_t notify) override;
    bool Detach(CAdvancedTimeline& timeline, std::uint8_t notify) override;

    // Register files. 0, or -1.
    int WriteRegister(CMemoObject& object, std::uint8_t reg, std::uint8_t keepNames);
    // Writes a register's content that was read for itself (a copy, a repair) with its own effect duration
    // rather than the working register's.
    int WriteOwnRegister(CMemoObject& object, std::uint8_t reg, std::uint8_t keepNames);
    int GetFileInfo(std::uint8_t reg, CFileInfoMemo& info, bool withNames, std::uint32_t* size);
    // The same from the first `bytes` of the file (0 the whole file): 0, -1, or -2 when they did not hold it.
    int ReadFileInfo(const char* path, int bytes, CFileInfoMemo& info, bool withNames, std::uint32_t* size);
    static constexpr int kReadWholeFile = -2;
    // The same from bytes of the file read before.
    int ReadFileInfo(const CFileBytes& file, CFileInfoMemo& info, bool withNames, std::uint32_t* size);
    std::uint8_t FileProtected(std::uint8_t reg);
    int DeleteFile(std::uint8_t reg);
    // Copies a register between memories through its content; the destination memory carries it out. 0, or
    // -1, and then `why`, when given, says what stood in the way.
    int CopyRegister(_TCmdDestObj destination, std::uint8_t toReg, _TCmdDestObj source, std::uint8_t fromReg,
                     std::uint8_t mode, std::uint8_t overwrite, std::uint8_t remove,
                     std::string* why = nullptr);
    // The disk's size and what is used of it, in bytes; 0, or -1 when the disk cannot tell.
    int Space(std::uint32_t& total, std::uint32_t& used) const;
    // Keeps the space figures in the state and sends them.
    void SendSpaceUpdate(const CVideoObjectMsg& to);
    // Every memory tells the panels.
    static void SendSpaceUpdate();
    // Checks (and with `save` repairs) a stored register's content; the result bits of the timeline check.
    int CheckRegister(std::uint8_t reg, std::uint8_t save, std::uint8_t print);
    // Register files that an archive brought have taken the place of the old ones. Called without the video
    // lock, which it takes for one register at a time.
    void RegistersArrived();
    // Counts the changes of each register's list entry, so that what was read of its file without the lock
    // can be told to be still what the register holds.
    std::uint32_t RegisterChanges(std::uint8_t reg) const
    {
        return isUserRegister(reg) ? m_registerChanges[reg] : 0;
    }
    // The clipboards of sequence editing, 0 to 2.
    static constexpr std::size_t kClipboards = 3;
    CMemoClipboard* Clipboard(std::uint8_t index) const;
    // The stages of a change of all keyframes, and the mode that changes times and type only.
    enum : std::uint8_t
    {
        MODIFY_START = 0,
        MODIFY_FINISH = 1,
        MODIFY_REPEAT = 2,
        MODIFY_FINISH_ACTUAL = 3
    };
    static constexpr std::uint8_t MODIFY_DURATIONS_ONLY = 5;
    // Applies the captured change to the working timeline (255) or a stored register; 0 when applied.
    int ModifyAllKeyframes(std::uint8_t index, std::uint8_t mode, std::uint16_t startIndex,
                           std::uint16_t stopIndex);
    std::uint32_t ModifyAllKeyframesStage() const { return m_modifyAllKeyframesStage; }

    // The program and preset fields follow the register list.
    void UpdateProgramPreset(std::uint8_t reg);
    // (1, 0) swaps program and preset; (1, -1) makes the preset the program as well.
    void ProgramPreset(int takeProgram, int keepPreset);
    // Applies the index, the names and the type of a destination, and tells the panels. The new index.
    std::uint8_t Select(std::uint8_t destination, std::uint8_t reg);

    // Starts (kind not 0) or ends a wait of the player, and tells the panels.
    void DoWait(std::uint8_t kind, std::uint32_t value) override;

    // Event callbacks.
    void Tick();
    // The field's work of the bank's transform engine, which the memory drives.
    void CalculateEffectsField();
    void AppSettingsChanged(std::uint16_t application, const TAppSet* settings, _TCmdDestObj meant);
    void AllocationChanged();
    void GpiTriggered(_TCmdDestObj gpi);
    void InitCP();
    // A default auto time goes with the standard that runs.
    void FollowStandard(int changed, EVideoStandard standard);

    // Define-memo.
    void InitDefineMemoTree();
    void InitDefineMemoFromTree() override;
    bool CheckDefineMemo(std::uint8_t flag);

    // The parts of one keyword. Null parts are the plain ones: no postponement, the value's own actuate and
    // check (255 without a value), and the value as the answer.
    struct KeywordParts;

    // The memory's player, for a look at what it plays.
    const CSequencer* Player() const { return m_pMemoSequencer.get(); }
    // Whether the memory edits; the end of its edit writes the preset register, which it then gives.
    bool EditsRegister() const { return StillEditing(); }
    std::uint8_t EditedRegister() const;
    // Whether a load of the memory's application is asked for or under way: its archive is about to replace
    // the memory's registers.
    bool ItsApplicationLoads() const;

private:
    bool HeldByEditor() const;
    friend struct KeywordParts;

    static const KeywordTable<CMemo>& kwFuncMemo();
    static const KeywordParts& PartsOf(std::uint8_t keyword);
    void KwTrajectory(CVideoObjectMsg& /*msg*/) {}
    // Keyword 0 is the base's; the table calls it through a member of this class, since a handler of a base
    // that lies behind the first one would be called on a moved `this`, which the sanitizers report.
    void KwStateImage(CVideoObjectMsg& msg) { KwNull(msg); }

    void InstallHWDrivers();
    bool ServesApplication(std::uint8_t application) const;
    bool ArchiveType(AppliFileTypeData::FileType& type) const;
    static int ClearFiles(const std::string& directory);
    std::uint16_t Application() const;

    // The one handler of every five-part keyword.
    void KwParts(CVideoObjectMsg& msg);
    bool ActuateValue(CVideoObjectMsg& msg, const KeywordParts& parts);
    Ref<std::int16_t> AnalogOf(const KeywordParts& parts);
    void CheckValue(CVideoObjectMsg& msg, const KeywordParts& parts);
    void AnswerValue(const CVideoObjectMsg& msg, const KeywordParts& parts);
    // A message of the memory to itself, handled at once: actuate, multicast feedback and drive.
    void SendSelf(MemoKeyword keyword, std::initializer_list<std::uint8_t> value);
    bool Postponed(CVideoObjectMsg& msg);
    CCommandDelay* DelayOf(MemoKeyword keyword) const;
    // The delay that holds a request from outside for its field, if one does.
    CCommandDelay* HeldRequest() const;
    bool WaitsBehindAHeldRequest(const CVideoObjectMsg& msg) const;
    void AnswerPanels(MemoKeyword keyword, std::initializer_list<ByteSpan> value);

    // Select, keyword 1.
    bool KwSelectPostpone(CVideoObjectMsg& msg);
    bool KwSelectActuate(CVideoObjectMsg& msg);
    void KwSelectCheck(CVideoObjectMsg& msg);
    void KwSelectFeedback(CVideoObjectMsg& msg);
    void ApplySelect(EArgClass argClass, std::uint8_t destination, std::uint8_t reg);
    // Before a select applies: the program side remembers its sender, and a running memory stops first.
    void KwSelectActuateProlog(const CVideoObjectMsg& msg, std::uint8_t destination);
    // After a select of the program applied: the panels hear of it, and the register is cut or played.
    void KwSelectActuateEpilog(const CVideoObjectMsg& msg, std::uint8_t destination);

    // Operation, keyword 2, and the waits, keyword 22.
    bool KwOperationPostpone(CVideoObjectMsg& msg);
    bool KwOperationActuate(CVideoObjectMsg& msg);
    // The Operation actuate part alone, as the memory's own request.
    bool OperationRequest(std::uint8_t mode);
    void KwOperationCheck(CVideoObjectMsg& msg);
    void KwOperationFeedback(CVideoObjectMsg& msg);
    bool KwPausePostpone(CVideoObjectMsg& msg);
    bool KwPauseActuate(CVideoObjectMsg& msg);
    void KwPauseCheck(CVideoObjectMsg& msg);
    void KwPauseFeedback(CVideoObjectMsg& msg);
    int PlayTimeline(std::uint8_t reg, std::uint8_t mode);
    int PreparePlayer(std::uint8_t reg, std::uint8_t mode);
    std::uint8_t StopsAtNextKeyframe(std::uint8_t mode) const;
    CMemoStateBufferClient* PlayerClient() const;
    CSequence* PlayerTrack() const;
    bool PlaysFirstTrackOfSequence() const;
    void StartPlayer(std::uint8_t mode, std::uint8_t preset);
    // Reads the register's file into the object; `read` tells whether it held one.
    int ReadRegisterFile(CMemoObject& object, std::uint8_t reg, std::uint8_t readOnly, bool& read);
    void ReportWriteFailure(std::uint8_t reg, const std::string& path, int driveError);
    void UpdateScaleFactor();
    void UpdateScaling(bool send);
    bool EnterEdit(std::uint8_t mode, const CVideoObjectMsg& msg);
    bool FormatConflict(const CAdvancedTimeline& timeline, bool americanized, const CVideoObjectMsg& msg);
    int EndEditTimeline(std::uint8_t reg, std::uint8_t save);
    void PlayStep();
    void StopTimelinePlay();
    void SendMode();
    // A message whose answers go to the panels.
    static CVideoObjectMsg PanelsMessage();
    void StopTape();
    // A set of one of the memory's own keywords as a panel sends it: applied, driven and fed back to every
    // panel. `value` must outlive the message.
    CVideoObjectMsg OwnSet(std::uint8_t keyword, ByteSpan value) const;
    void CueToCursor();
    bool Waiting() const { return m_ptMemo->waitStatus != WAIT_STATE_RUNNING; }

    // The fader and the play parameters.
    bool KwTBarActuate(CVideoObjectMsg& msg);
    bool KwStopNextKFrameActuate(CVideoObjectMsg& msg);
    bool KwAutoTimeActuate(CVideoObjectMsg& msg);
    void KwAutoTimeCheck(CVideoObjectMsg& msg);
    void KwCountdownCheck(CVideoObjectMsg& msg);
    bool KwEffectDurationActuate(CVideoObjectMsg& msg);
    void KwEffectDurationCheck(CVideoObjectMsg& msg);
    void KwEffectDurationFeedback(CVideoObjectMsg& msg);
    void FadeTo(std::int16_t previous);
    void SetFaderFactor(std::int16_t position);
    // A fade that the state kept, prepared anew on the program register and played where the lever
    // stands; false when it cannot go on, and the memory is then to stop.
    bool ResumeFade();

    // Define-memo, keywords 8 to 13.
    bool KwDefineMemoActuate(CVideoObjectMsg& msg);
    void KwDefineMemoFeedback(CVideoObjectMsg& msg);
    void KwWholeDefineMemoCheck(CVideoObjectMsg& msg);
    bool KwDefineRelocationActuate(CVideoObjectMsg& msg);
    void KwDefineRelocationCheck(CVideoObjectMsg& msg);
    void KwDefineRelocationFeedback(CVideoObjectMsg& msg);
    // Whether a record of the define-memo list is the memory's to change.
    bool RecordBelongs(const TDefineMemo& record) const;
    std::span<TDefineMemo> RecordsInUse();
    void ReleaseCrossbarHold(std::uint8_t cd);
    void TakeMiscGroup(bool internal, std::uint8_t action);
    std::uint8_t GroupBitsOf(const CMemoStateBuffer& buffer, const TDefineMemo& record) const;
    void SyncBankMisc(CMemoStateBuffer& buffer, const char* function);

    // Recall, store and undo, keywords 3 to 6.
    bool KwRecallSnapshotPostpone(CVideoObjectMsg& msg) { return msg.IsSet() && Postponed(msg); }
    bool KwRecallSnapshotActuate(CVideoObjectMsg& msg);
    bool KwStoreSnapshotActuate(CVideoObjectMsg& msg);
    bool KwUndoPostpone(CVideoObjectMsg& msg) { return msg.IsSet() && Postponed(msg); }
    bool KwUndoActuate(CVideoObjectMsg& msg);
    // Register, cd and co; false, without a report, for a register that does not exist.
    bool ParseStoreRecallMsg(const CVideoObjectMsg& msg, std::uint8_t& reg, std::uint8_t& cd,
                             std::uint8_t& co);
    int CutSnapshot(std::uint8_t reg);
    bool RecallAtOnce(std::uint8_t reg, std::uint8_t cd, std::uint8_t co);
    int StoreSnapshot(std::uint8_t reg, std::uint8_t cd, std::uint8_t co, std::uint32_t handle,
                      bool accumulate, std::uint8_t referenceBank);
    int StoreUndoSnapshot();
    bool GiveDissolve(std::uint8_t reg);
    int SaveUndoStoreRegister(std::uint8_t reg);
    void RecallPendingCut();
    // The file that the register is read from, and the one that it is written to.
    std::string ReadPath(std::uint8_t reg) const;
    std::string OwnFileBehindCopy(std::uint8_t reg, const std::string& readPath) const;
    std::string WritePath(std::uint8_t reg) const;
    void StopSelf();
    // The panel behind a message: its sender, or for a message that the frame sends itself on a panel's
    // behalf, the sender of the datagram in hand.
    static std::uint32_t PanelBehind(const CVideoObjectMsg& msg);

    // The register keywords that stand on the register list alone.
    int UpdateRegisterList(std::uint8_t reg, std::uint8_t type, std::uint8_t protection,
                           std::string_view shortName, std::string_view normName, std::string_view longName,
                           std::string_view text, std::uint32_t size);
    int InitRegisterList(std::uint8_t check, std::uint8_t repair, std::uint8_t reg);
    int ListRegisters();
    // The register's copy on the RAM device made again from its file, or removed where the file is gone.
    void MirrorRegisterFile(std::uint8_t reg);
    // The copy on the RAM device of a register file that has just been written. The drive's work goes with
    // the lock handed over, and the memory plays on meanwhile: the copy is put in place whole, so a field
    // that reads the register then reads the old copy or the new one, and nothing but the fields' work runs.
    void MirrorWrittenFile(const std::string& path);
    // What a copy of a register file on the drive is done for: no object's field work waits for it, and the
    // memory plays on (the file is put in place whole).
    const void* DriveWork() const { return m_pDiskBuffer.get(); }
    // The list entry of one register as its file gives it, the register checked (and repaired) as asked.
    void ReadRegisterEntry(std::uint8_t reg, std::uint8_t check, std::uint8_t repair);
    // The same from the head of the register's file, read without the lock; false, and nothing taken, when
    // the register's list entry changed after `changes` was read or the head was too short for it (then
    // `wholeFile` is set).
    // A check reads the register from `content` where that is the file it would read, and takes its bytes.
    bool TakeRegisterEntry(std::uint8_t reg, const CFileBytes& file, CFileBytes& content,
                           std::uint32_t changes, std::uint8_t check, std::uint8_t repair, bool& wholeFile);
    // The mirror and the whole list follow the register files in `directory`, which a load has replaced,
    // without the video lock: it is taken for one register at a time, so that a memory of many registers
    // leaves the fields their time. Until the last one the list names some registers as they were, as it
    // did while their files came.
    void FollowReplacedRegisters(const std::string& directory, std::uint8_t check, std::uint8_t repair);
    // The file of a register; -1 for a register that has none. `shared` names the shared places of the reset
    // and undo registers.
    int GetFileName(std::uint8_t reg, std::span<char> name, bool shared) const;
    // Chooses the disk and makes the memory's directory: 0, or -1.
    int MakeDirectory(_TCmdDestObj cdCo);
    void MirrorDirectory(const std::string& path) const;
    // At the start: removes the half-written register files that a kill or a power cut left in the folders
    // where this memory writes registers.
    void RemoveHalfWrittenRegisters() const;
    // At the start: puts back the register that a swap cut short left under its temporary name.
    void FinishCutSwaps() const;
    bool KwDirActuate(CVideoObjectMsg& msg);
    bool KwInitRegisterListActuate(CVideoObjectMsg& msg);
    bool KwFileInfoActuate(CVideoObjectMsg& msg);
    bool KwDeleteActuate(CVideoObjectMsg& msg);
    bool KwDeleteProtectActuate(CVideoObjectMsg& msg);
    bool KwNameActuate(CVideoObjectMsg& msg);
    bool KwRenameActuate(CVideoObjectMsg& msg);
    bool KwReassignActuate(CVideoObjectMsg& msg);
    bool KwCopyActuate(CVideoObjectMsg& msg);
    bool KwModifyAllKeyframesActuate(CVideoObjectMsg& msg);
    void KwModifyAllKeyframesCheck(CVideoObjectMsg& msg);
    void KwTotalObjectsCheck(CVideoObjectMsg& msg);
    void KwTotalObjectsFeedback(CVideoObjectMsg& msg);
    bool KwNoActuate(CVideoObjectMsg& msg);
    void KwTotalTimeCheck(CVideoObjectMsg& msg);
    void KwTotalTimeFeedback(CVideoObjectMsg& msg);
    bool KwSeqObjectRequestActuate(CVideoObjectMsg& msg);
    bool KwCursorIndexActuate(CVideoObjectMsg& msg);
    void KwCursorIndexCheck(CVideoObjectMsg& msg);
    void KwCursorIndexFeedback(CVideoObjectMsg& msg);
    bool KwCursorTimeActuate(CVideoObjectMsg& msg);
    void KwCursorTimeCheck(CVideoObjectMsg& msg);
    void KwCursorTimeFeedback(CVideoObjectMsg& msg);
    bool KwViewActuate(CVideoObjectMsg& msg);
    // Sequence editing, keyword 33, and the undo of an edit, keyword 51.
    bool KwSeqObjectActuate(CVideoObjectMsg& msg);
    void KwSeqObjectCheck(CVideoObjectMsg& msg);
    bool KwUndoEditActuate(CVideoObjectMsg& msg);
    void UndoLastEdit();
    void UndoLastStore();
    // The undo register's file before an edit overwrote it, absent when there was none. An edit that the
    // track then refuses puts it back, so that the undo still takes back the last edit that changed it.
    std::optional<std::string> SaveUndoEdit(CMemoObject& timeline);
    void RestoreUndoEdit(const std::optional<std::string>& before);
    // The memory's own Operation keyword asking for edit mode, as a panel's message would.
    void RequestEdit();
    void StartEditClipboards();
    void SendTrackElements();
    // The disk space, keyword 40, and the copy between memories, keyword 58.
    bool KwSpaceActuate(CVideoObjectMsg& msg);
    void KwSpaceCheck(CVideoObjectMsg& msg);
    void KwSpaceFeedback(CVideoObjectMsg& msg);
    bool KwCopyRegFromToActuate(CVideoObjectMsg& msg);
    void ReportCopyFailure(const CVideoObjectMsg& msg, _TCmdDestObj source, _TCmdDestObj destination,
                           const std::vector<std::pair<std::uint8_t, std::uint8_t>>& failed,
                           const std::string& why);
    // A delete, copy or change of protection of a register that could not be carried out, told to the panel
    // that asked; `RegisterRefusal` says what of the register stood in the way.
    static void ReportRegisterFailure(const CVideoObjectMsg& msg, const char* title, const std::string& text);
    std::string RegisterRefusal(std::uint8_t reg);
    std::string CopyRefusal(std::uint8_t from, std::uint8_t to);
    void ApplyModifyAll(CAdvancedTimeline& timeline, std::uint8_t mode, std::uint16_t startIndex,
                        std::uint16_t stopIndex);
    void SendElements(std::uint16_t startIndex, std::uint16_t stopIndex);
    // Element indices travel as 16 bits.
    static constexpr std::uint32_t kLastElementIndex = 0xFFFF;
    // Answers the element, which stands at `index` of its track, as a SequenceObject keyword.
    void SendElement(const CSequenceObject& element, std::uint32_t index, Route route);
    void SendElementRange(const CSequence& track, std::uint32_t first, std::uint32_t last, Route route);
    // What a request in slices names as the object whose play waits for it: the memory as its track knows it.
    const void* SlicesSubject() const { return static_cast<const CSeqMemoIfc*>(this); }
    // A slice of a long track's request: about half a millisecond of work, counted in units of about a
    // microsecond. Answering an element to the panels costs about three units, rescaling it a quarter of one.
    static constexpr int kUnitsPerSlice = 400;
    static constexpr int kUnitsPerAnswer = 3;
    static constexpr int kElementsPerUnit = 4;
    // A walk along the track that only looks at each element (to find one, count or number them) costs a
    // unit every dozen or so elements.
    static constexpr int kElementsWalkedPerUnit = 16;
    int WalkUnits() const;
    int CopyFile(std::uint8_t from, std::uint8_t to, std::string_view newName);
    int ReassignFile(std::uint8_t from, std::uint8_t to);
    void FollowUndoStore(std::uint8_t from, std::uint8_t to, bool swapped);
    bool UnderEdit(std::uint8_t reg) const;
    bool PlaysNow() const;
    bool StillEditing() const;
    void RefuseStore(const CVideoObjectMsg& msg);
    void RefuseStoreDuringLoad(const CVideoObjectMsg& msg);
    void RefuseStoreInto(std::uint8_t reg, const std::string& why);
    void ReportStoreFailure(std::uint8_t reg);
    // A register's list entry from its file's information, or blank for a register without one.
    void ListFromInfo(std::uint8_t reg, const CFileInfoMemo& info, bool present);
    // With `unprotect`, the register, a copy just made, loses its protection in the same write.
    int RenameFile(std::uint8_t reg, std::uint8_t kind, std::string_view shortName, std::string_view normName,
                   std::string_view longName, std::string_view text, bool unprotect = false);
    int RenameFile(std::uint8_t reg, std::string_view text, bool unprotect = false);
    int WriteNamedHead(const char* from, std::uint8_t reg, const char* to, std::uint8_t kind,
                       std::string_view shortName, std::string_view normName, std::string_view longName,
                       std::string_view text, bool unprotect);
    int RewriteNamed(std::uint8_t reg, const char* path, std::uint8_t kind, std::string_view shortName,
                     std::string_view normName, std::string_view longName, std::string_view text);
    // `size` of the file written, or 0xFFFFFFFF to have the list read it.
    void Renamed(std::uint8_t reg, std::uint8_t type, const CFileInfoMemo& names, const std::string& path,
                 std::uint32_t size);
    void NameWorkingTimeline(std::uint8_t reg, const CFileInfoMemo& names);
    // After a copy or a reassign: the program register into the working timeline, unless the memory edits.
    void ReloadProgramRegister();
    // The program register into the working timeline whatever the mode, as a put-back state or a loaded
    // application brings the memory up; the editor's timeline stays as it is. A cut or an auto ends in STOP,
    // a fade goes on under the lever.
    void ReadStateRegister();
    // Mode is an argument class: ABSOLUTE sets the protection, INCREMENT adds one (up to 255), READ reads it.
    int FileProtect(std::uint8_t reg, std::uint8_t mode, std::uint8_t& value);
    void KwDirCheck(CVideoObjectMsg& msg);
    void SendDirectoryUpdate(std::uint8_t reg, const CVideoObjectMsg& to);

    // The tape-style device: what the transport keywords and the timelines ask of the memory.
    void KwDefault(CVideoObjectMsg& msg) override;
    void SettleTapeStatus(std::uint8_t before);
    void ShowTapeMotion(int speed);
    void ShowRunOnToKeyframe();
    void StartTapePlay(std::uint8_t reverse);
    void DriveStop() override;
    void DriveStopFromTimeline() override;
    void DrivePause() override;
    void DrivePlay() override;
    void DriveRecord() override {}
    void DriveVariable(std::int32_t speed) override;
    void DriveShuttle(std::int32_t speed) override;
    void DriveJog(std::int32_t speed) override;
    void DriveReady(std::uint8_t /*standby*/) override {}
    void DriveTargetSearch(const BcdTime& timecode) override;
    void DriveStep(std::int32_t direction) override;
    void TimelineTMC(std::uint32_t command, const TBinaryTime& value) override;
    using CWuvVtrDev::GetTimecode;
    bool GetTimecode(TBinaryTime& out, VtrTime which) const override;

    static inline std::vector<CMemo*> s_catalogue;
    // The cds of the bank memories that exist.
    static inline std::array<std::uint8_t, 16> s_memoMe{};
    static inline int s_memoMeCount = 0;

    std::uint32_t m_defineMemoID = 0;
    std::uint8_t m_lastPgmSnapshot = 0;
    std::uint8_t m_lastPrstSnapshot = 0;
    std::array<std::unique_ptr<CCommandDelay>, static_cast<std::size_t>(MemoKeyword::Last) + 1> m_pcFDKw;
    std::uint32_t m_selectSenderAddress = 0;
    std::array<std::unique_ptr<CSeqKeyframe>, 2> m_workKeyframes;
    std::unique_ptr<CSequencer> m_pMemoSequencer;
    std::array<std::unique_ptr<CMemoClipboard>, kClipboards> m_clipboards;
    std::array<std::unique_ptr<CSeqKeyframe>, 2> m_pModifyAllKeyframes;
    std::uint32_t m_modifyAllKeyframesStage = 0;
    std::uint16_t m_modifyTransitionTime = 0xFFFF;
    std::uint16_t m_modifyHoldTime = 0xFFFF;
    std::uint8_t m_modifyTransitionType = 0xFF;
    std::uint8_t m_faderLock = 0;
    std::uint8_t m_stopAtNextKeyframe = 0;
    // The lever's position as the panels last set it, once they have.
    bool m_leverHeard = false;
    std::int16_t m_lever = 0;
    // Where the lever stood, in its travel from the start end, when a snapshot's fade went on from the
    // picture that a put-back or a start brought: the rest of the travel dissolves from there. -1 otherwise.
    int m_fadeOrigin = -1;
    std::array<char, 255> m_registerPath{};
    std::array<std::uint32_t, MEMO_USER_REGISTERS> m_registerChanges{};
    // A register's file as read without the lock just before, which the next read of that file takes
    // instead: its bytes move into the reader, and a later read goes to the drive.
    CFileBytes* m_readBefore = nullptr;
    std::array<char, 32> m_diskName{};
    std::uint8_t m_playing = 0;
    // What the drive refused in the store being made, in words for the panel; empty when nothing was.
    std::string m_storeFailure;
    // Why the store being made took nothing, in words for the panel; empty when nothing stood in its way.
    std::string m_storeRefusal;
    std::uint8_t m_recallRegister = 0;
    std::uint8_t m_recallPending = 0;
    std::uint8_t m_undoStoreRegister = kNoRegister;
    CFileInfoMemo m_undoStoreFileInfo;
    std::unique_ptr<CSeqKeyframe> m_pRecallKeyframe;
    std::uint8_t m_keepPlayingAfterCue = 0;
    std::uint8_t m_cutFromOperation7 = 0;
    // Looked up once the frame is on air; null when the bank has no transform engine.
    CTEMaster* m_pTEMaster = nullptr;
    bool m_teMasterLookedUp = false;
    std::unique_ptr<CDiskBuffer> m_pDiskBuffer;
    std::unique_ptr<CMemoArchiveCheck> m_pArchiveCheck;
    double m_scaleFactor = 0.0;
    // The auto time that a check gave as its default, while no panel has set one since; 0 for none. The start
    // checks before it drives its standard, so the default is taken again once the standard runs.
    std::uint16_t m_defaultAutoTime = 0;
};

}  // namespace mixer
