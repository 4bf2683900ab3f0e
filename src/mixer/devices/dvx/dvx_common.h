// The store of the DVx effects: effects 0 to 119 and the work buffer 120, the architecture that the five DVx
// channels play with, the output crossbar, the editor's slave mask and character size. It selects effects
// for play or edit on the channels, tells the bank transitions of newly loaded effects, and sends the
// panels one effect's information per feedback pass. Keywords run under the video-object lock; the file
// work runs in the store's own tasks, which take the lock only where they change records.
#pragma once

#include "mixer/base/containers/bit_array.h"
#include "mixer/base/le.h"
#include "mixer/core/messaging/route.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/devices/dvx/dvx_common_driver.h"
#include "mixer/devices/dvx/dvx_effect.h"
#include "mixer/devices/dvx/dvx_frame_store.h"
#include "mixer/video/transition/resources/transi_dve_ifc.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mixer {

class CDVxChannel;
class CDveTransiIfc;

inline constexpr std::uint8_t kDVxCd = 0x13;
inline constexpr std::uint8_t kDVxCommonCo = 0x20;
// The channels' objects: channels 0 to 3, then the global channel.
inline constexpr std::array<std::uint8_t, kDVxChannels> DVxCoTable{0x10, 0x11, 0x12, 0x13, 0x18};
inline constexpr std::uint8_t kDVxEffects = 120;  // stored effects; the work buffer comes after them
inline constexpr std::uint8_t kDVxRecords = kDVxEffects + 1;

enum class DVxCommonKeyword : std::uint8_t
{
    Null = 0,
    LoadPlayDVxEffect = 1,
    LoadEditDVxEffect = 2,
    SaveDVxEffect = 3,
    DVxEffectIdent = 4,
    ReloadWorkBuffer = 5,
    SaveWorkBuffer = 6,
    DeleteDVxEffect = 7,
    CopyDVxEffect = 8,
    MoveDVxEffect = 9,
    SwapDVxEffects = 10,
    EditCharGenSize = 13,
    EditSlaveMask = 14,
    OutputCrossbar = 15,
    ArchitectureGroup = 16,
    ArchitectureInput = 17,
    ArchitectureOutput = 18,
    ArchitectureGlobal = 19,
    InitDirectoryList = 20,
    GetDVxEffectInfo = 21,
    GetCurrentEffectNo = 22,
    GetCurrentState = 23,
    PlaybackMode = 24,
    ReloadAllDVxEffects = 31,
    DeleteProtect = 47,
};

enum EDVxLoadEffectMode : std::uint8_t
{
    DVX_LOAD_PLAY = 0,
    DVX_LOAD_EDIT = 1,    // copied into the work buffer, which the channels then play
    DVX_LOAD_RELOAD = 2,  // the work buffer again
};

enum EDVxSaveEffectMode : std::uint8_t
{
    DVX_SAVE_FROM_CHANNEL = 0,
    DVX_SAVE_FROM_CACHE = 1,
};

enum EDVxFileOperation : std::uint8_t
{
    DVX_FILE_DELETE = 1,
    DVX_FILE_COPY = 2,
    DVX_FILE_MOVE = 3,
    DVX_FILE_SWAP = 4,
};

// Which architecture a query reads: the one stored in the effect, or the one active in the channel.
enum EDVxLineArchitectureIndex : std::uint8_t
{
    DVX_ARCH_EFFECT = 0,
    DVX_ARCH_ACTIVE = 1,
};

inline constexpr std::size_t kDVxCrossbarEntries = 8;

struct _TDVxCommonOperational
{
    std::uint8_t lastEffectPlay = 0;
    std::uint8_t lastEffectEdit = kDVxWorkBuffer;
    std::uint8_t editCharGenSize = 0;
    std::uint8_t reserved = 0;
    std::array<std::uint8_t, kDVxCrossbarEntries> outputCrossbar{8, 8, 8, 8, 8, 8, 8, 8};
};
static_assert(Record<_TDVxCommonOperational> && sizeof(_TDVxCommonOperational) == 12);

struct _TDVxCommonVolatile
{
    std::array<std::uint8_t, kDVxChannels> currentEffect{};
    std::array<std::uint8_t, kDVxChannels> archGroup{};
    std::array<std::uint8_t, kDVxChannels> archInput{};
    std::array<std::uint8_t, kDVxChannels> archOutput{};
    std::array<std::uint8_t, kDVxChannels> archGlobal{};
    std::array<std::uint8_t, kDVxChannels> playbackOptions{};
    std::uint16_t slaveMask = 0;
    std::uint8_t loadMode = 0;  // 1 after a selection for play, 2 after one for edit
};

using TBitArray_NumDVxEffects = TBitArray<kDVxRecords>;

class CDVxCommon;

// What a bank's transition would ask of one DVx channel. There is no DVx hardware, so every answer is the
// neutral one.
class CDVxCommonTransiIfc : public CTransiDveIfc
{
public:
    void Init(std::uint8_t /*index*/, CDVxCommon* /*store*/) {}

    void SetDveLoop(std::uint8_t) override {}
    void SetDveInput(FxStreams) override {}
    void SetTransitionAmount(std::uint16_t) override {}
    void SetTransitionAmount(std::uint16_t, std::uint8_t) override {}
    std::uint8_t GetDelay() const override { return 0; }
    std::uint16_t GetGroupArchitecture() const override { return 0; }
    bool GetGroupArchitecture(CEffectNumber*) const override { return false; }
    _TVideoInputNumber GetDveVideoOutput() const override { return _TVideoInputNumber::FromPacked(0); }
    _TVideoInputNumber GetDveKeyOutput() const override { return _TVideoInputNumber::FromPacked(0); }
    bool IsVisible(std::uint8_t) const override { return false; }
};

class CDVxCommon : public CVideoObject, public CDVxFrameStore
{
public:
    CDVxCommon();
    ~CDVxCommon() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    void* GetInterface(int number) override;
    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override;
    bool CheckStateDataConsistence(bool) override { return true; }
    void DriveEnvirAndAppli() override;
    // No area holds the folder or the effects: the store keeps what it read, and the drive that follows
    // selects the played effect again. Only a start, the reload and an application's archive read the folder.
    void SettleEnvirAndAppli() override {}
    void DriveState() override { SelectEffect(m_pOperational->lastEffectPlay, DVX_LOAD_PLAY); }
    int SaveApplicationFiles(std::uint8_t application, const char* server, const char* path) override;
    int LoadApplicationFiles(std::uint8_t application, const char* server, const char* path, bool,
                             bool) override;
    int GetApplicationFilesTitle(std::span<char> title, std::uint8_t application) const override;
    CDriverInitIfc* GetVideoHardwareDriver(int index) const override;
    void MakeTally(int colour, std::uint8_t keyword) override;
    // A channel on air: the hardware's tally of that channel.
    void MakeTally(int colour, std::uint8_t keyword, _TCmdDestObj channel);
    bool OnShowState() override;

    // Runs in the load task, or at once in the caller (see LoadAllDVxEffects).
    virtual void LoadTask();
    virtual void SelectEffect(std::uint8_t effectNo, EDVxLoadEffectMode mode);
    // The file operations; they run in the file task, and take the video lock only for the records.
    virtual bool DeleteDVxEffect(std::uint8_t effectNo);
    virtual bool CopyDVxEffect(std::uint8_t source, std::uint8_t destination);
    virtual bool MoveDVxEffect(std::uint8_t source, std::uint8_t destination);
    virtual bool SwapDVxEffects(std::uint8_t first, std::uint8_t second);
    // Before the effects are read, with the folder held: puts back or removes what a power cut left there.
    void TidyEffectFiles();
    virtual _TVideoInputNumber GetDveKeyOutput(std::uint8_t channel) const;
    virtual _TVideoInputNumber GetDveVideoOutput(std::uint8_t channel) const;
    virtual void SetDveInput(std::uint8_t channel, FxStreams streams, bool flag);
    virtual void SetDveLoop(std::uint8_t channel, std::uint8_t loop);
    virtual void TransiCheckFxStream(FxStreams streams, std::uint8_t receiverCo);
    virtual void TransiCheckFxStream(std::uint8_t bank, FxStreams streams, std::uint8_t receiverCo);
    virtual void TransiNotifyDVxEffectChanged();
    virtual void TransiSetFxStream(FxStreams streams);
    // Called by the feedback task every field.
    virtual void CheckFeedback() {}

    std::uint8_t GetCurrentEffect(std::uint8_t channel) const;
    std::uint8_t GetArchitectureGroup(std::uint8_t channel, EDVxLineArchitectureIndex index) const;
    std::uint8_t GetArchitectureInput(std::uint8_t channel, EDVxLineArchitectureIndex index) const;
    std::uint8_t GetArchitectureOutput(std::uint8_t channel, EDVxLineArchitectureIndex index) const;
    std::uint8_t GetArchitectureGlobal(std::uint8_t channel, EDVxLineArchitectureIndex index) const;
    std::uint8_t GetArchitectureGroup(std::uint8_t effectNo, std::uint8_t channel,
                                      EDVxLineArchitectureIndex index) const;
    std::uint8_t GetArchitectureInput(std::uint8_t effectNo, std::uint8_t channel,
                                      EDVxLineArchitectureIndex index) const;
    std::uint8_t GetArchitectureOutput(std::uint8_t effectNo, std::uint8_t channel,
                                       EDVxLineArchitectureIndex index) const;
    std::uint8_t GetArchitectureGlobal(std::uint8_t effectNo, std::uint8_t channel,
                                       EDVxLineArchitectureIndex index) const;
    std::uint32_t GetNumFrames(std::uint8_t channel) const;
    std::uint32_t GetNumFrames(std::uint8_t effectNo, std::uint8_t channel) const;
    std::uint32_t GetStartFrameAbsolute(std::uint8_t channel) const;
    void GetTimecodeStartEnd(std::uint8_t channel, std::uint32_t& start, std::uint32_t& end) const;
    void GetTimecodeStartEnd(std::uint8_t effectNo, std::uint8_t channel, std::uint32_t& start,
                             std::uint32_t& end) const;
    void UpdateDVxLine(std::uint8_t channel, const _TDVxFrame& frame);
    void UpdateDVxLineNumFrames(std::uint8_t effectNo, std::uint8_t channel, std::uint16_t frames);
    void ParseMessageClients(CVideoObject* channel, CVideoObjectMsg& msg);
    void TriggerGetDVxEffectInfo(std::uint8_t effectNo);
    void SetSaveEffectMode(EDVxSaveEffectMode mode) { dvxSaveEffectMode = mode; }

    // The frame memory and the files, for the effect records.
    std::string GetEffectsDirectory() const override;
    std::uint32_t GetStartFrameAbsolute(std::uint8_t effectNo, std::uint8_t channel) const override;
    std::uint32_t GetNumFramesOfChannel(std::uint8_t channel) const override;
    int ReadDVxFrames(std::uint8_t channel, std::uint32_t start, std::uint32_t count,
                      _TDVxFrame* frames) override;
    int WriteDVxFrames(std::uint8_t channel, std::uint32_t start, std::uint32_t count,
                       const _TDVxFrame* frames) override;

    void LoadAllDVxEffects(bool clear, bool inTask);
    bool SaveEffect(std::uint8_t source, std::uint8_t destination);
    void StartFeedbackTask();
    void StartFileTask(EDVxFileOperation operation, std::uint8_t first, std::uint8_t second);
    void StartLoadTask();
    // False when the save is refused; it then stores nothing.
    bool StartSaveTask(std::uint8_t source, std::uint8_t destination);
    // A save that stores nothing is heard by the panels: a refusal by the panel that asked, a save that the
    // task cannot carry out by all of them, since the task runs after the request. The error log says it too.
    void RefuseSave(std::uint8_t destination, const char* why);
    void ReportSaveFailure(std::uint8_t destination, const std::string& why);
    // A changed name, playback mode or protection goes into the effect's file header in a task of its own,
    // so that no field waits for the file to be copied. Effects 0 to 120.
    void RewriteHeaderLater(std::uint8_t effectNo);
    // An orderly stop makes the saves that were still to be made and writes the headers that were still to be
    // rewritten, once the store's tasks have gone.
    static void WriteDueFilesAtStop();

    const CDVxEffect& Effect(std::uint8_t effectNo) const { return m_pDVxEffects[effectNo % kDVxRecords]; }
    const _TDVxCommonVolatile& Volatile() const { return *m_pVolatile; }
    // No load and no save runs, and no save waits for its turn.
    bool TasksIdle() const;
    // No file operation runs and none waits for its turn.
    bool FileWorkIdle() const;

private:
    static const KeywordTable<CDVxCommon> kwFuncDVxCommon;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void SetVideoStandard(bool changed);
    void CheckAndCorrectArchitectures(std::uint8_t effectNo);
    void CheckAndCorrectEditSlaveMask();
    void TakeActiveArchitecture(std::uint8_t channel, const CDVxEffect& effect);
    // The channel's frames of the first `records` effects.
    std::uint32_t SumOfFrames(std::uint8_t channel, std::uint8_t records) const;
    void FeedbackTask();
    struct PendingFileWork
    {
        EDVxFileOperation operation{};
        std::uint8_t first = 0;
        std::uint8_t second = 0;
        std::uint32_t generation = 0;
    };
    // Carries the operation out; one that does not take place is told to the panels and the error log.
    void RunFileOperation(const PendingFileWork& work);
    void FileTask();
    // Whether the operation finds something to do: a file to delete, a source file to copy or move
    // elsewhere, a file to swap.
    bool FileRequestHasWork(const PendingFileWork& work) const;
    // What the records take of a move or a swap whose files are in place.
    void TakeMovedRecord(std::uint8_t source, std::uint8_t destination);
    void TakeSwappedRecords(std::uint8_t first, std::uint8_t second);
    // At a stop: ends the operation that the stop cut off, from what the folder shows of it. False when the
    // folder shows something that the operation cannot have left; the next start then settles its files.
    bool FinishCutOffFileOperation(const PendingFileWork& work);
    bool FinishCutOffSwap(std::uint8_t first, std::uint8_t second);
    // The file task's work, in turn, as an orderly stop finds it.
    void RunFileWorkAtStop();
    static std::string DescribeFileRequest(const PendingFileWork& work);
    // A request whose operation could not take place, after it was taken: to every panel, since the task
    // runs after the request, and in the error log.
    void ReportFileFailure(const PendingFileWork& work, const std::string& why);
    struct PendingSave
    {
        std::uint8_t source = kDVxWorkBuffer;
        std::uint8_t destination = kDVxWorkBuffer;
        std::uint32_t generation = 0;
    };
    void SaveTask();
    void RunSave(PendingSave work);
    void StartHeaderTask();
    void HeaderTask();
    // The effect's file header from its record, when it has a file; the caller holds the folder. A header
    // that the drive refuses leaves the record with the one that the file keeps.
    void RewriteHeader(std::uint8_t effectNo);
    // Every header that waits for its rewrite, now; the caller holds the folder.
    void WriteDueHeaders();
    // A record that takes another's place takes the rewrite that still waited for the other's file.
    void CarryHeaderRewrite(std::uint8_t from, std::uint8_t to);
    void WaitForOwnId(const os::TASK_ID& id) const;
    template <typename Call>
    void ForEachOfGroup(std::uint8_t channel, Call call);
    void MarkChanged(std::initializer_list<std::uint8_t> effects);
    bool TransferEffectFile(std::uint8_t source, std::uint8_t destination, bool move);
    void AnswerEffectInfo(const CVideoObjectMsg& msg, std::uint8_t effectNo, Route route, bool more);
    bool ReadEffectNumber(CVideoObjectMsg& msg, ByteReader& reader, std::uint8_t& effectNo,
                          std::uint8_t last);
    template <typename Set>
    void KwArchitecture(CVideoObjectMsg& msg, std::uint8_t prefill, Set set,
                        std::array<std::uint8_t, kDVxChannels> _TDVxCommonVolatile::*active);
    void KwFileOperation(CVideoObjectMsg& msg, EDVxFileOperation operation);
    static std::optional<EDVxFileOperation> FileOperationOf(DVxCommonKeyword keyword);
    // The effect numbers of a file request; false when they name no effects.
    bool ReadFileRequest(CVideoObjectMsg& msg, EDVxFileOperation operation, std::uint8_t& first,
                         std::uint8_t& second);
    // To the panel that asked, and in the error log.
    void RefuseFileRequest(EDVxFileOperation operation, std::uint8_t first, std::uint8_t second,
                           const char* why);
    // To every panel, and in the error log: a request that waited for its turn and is not carried out.
    void RefuseWaitingFileRequest(const PendingFileWork& work, const std::string& why);

    void KwNull(CVideoObjectMsg& msg);
    void KwLoadPlayDVxEffect(CVideoObjectMsg& msg);
    void KwLoadEditDVxEffect(CVideoObjectMsg& msg);
    void KwSaveDVxEffect(CVideoObjectMsg& msg);
    void KwDVxEffectIdent(CVideoObjectMsg& msg);
    void KwReloadWorkBuffer(CVideoObjectMsg& msg);
    void KwSaveWorkBuffer(CVideoObjectMsg& msg);
    void KwDeleteDVxEffect(CVideoObjectMsg& msg) { KwFileOperation(msg, DVX_FILE_DELETE); }
    void KwCopyDVxEffect(CVideoObjectMsg& msg) { KwFileOperation(msg, DVX_FILE_COPY); }
    void KwMoveDVxEffect(CVideoObjectMsg& msg) { KwFileOperation(msg, DVX_FILE_MOVE); }
    void KwSwapDVxEffects(CVideoObjectMsg& msg) { KwFileOperation(msg, DVX_FILE_SWAP); }
    void KwEditCharGenSize(CVideoObjectMsg& msg);
    void KwEditSlaveMask(CVideoObjectMsg& msg);
    void KwOutputCrossbar(CVideoObjectMsg& msg);
    void KwArchitectureGroup(CVideoObjectMsg& msg);
    void KwArchitectureInput(CVideoObjectMsg& msg);
    void KwArchitectureOutput(CVideoObjectMsg& msg);
    void KwArchitectureGlobal(CVideoObjectMsg& msg);
    void KwInitDirectoryList(CVideoObjectMsg& msg);
    void KwGetDVxEffectInfo(CVideoObjectMsg& msg);
    void KwGetCurrentEffectNo(CVideoObjectMsg& msg);
    void KwGetCurrentState(CVideoObjectMsg& msg);
    void KwPlaybackMode(CVideoObjectMsg& msg);
    void KwReloadAllDVxEffects(CVideoObjectMsg& msg);
    void KwDeleteProtect(CVideoObjectMsg& msg);

    std::array<CDVxCommonTransiIfc, 4> m_transiIfc{};
    std::array<CDveTransiIfc*, 4> m_transiDVxIfc{};
    std::array<CDVxChannel*, kDVxChannels> m_pDVxChannel{};
    _TDVxCommonOperational m_unstored;  // stands in when the state area has no room
    _TDVxCommonOperational* m_pOperational = &m_unstored;
    std::unique_ptr<_TDVxCommonVolatile> m_pVolatile = std::make_unique<_TDVxCommonVolatile>();
    os::TASK_ID feedbackTaskID = os::ERROR;
    os::TASK_ID fileTaskID = os::ERROR;
    os::TASK_ID loadTaskID = os::ERROR;
    os::TASK_ID saveTaskID = os::ERROR;
    os::TASK_ID headerTaskID = os::ERROR;
    // File operations asked for while one runs, in the order they came; the file task takes them in turn.
    // Read and written under the video lock.
    std::deque<PendingFileWork> m_pendingFileWork;
    // The operation that the file task was started for or has taken from the queue, until it has ended (done,
    // or failed and told), and whether its file work has begun: a stop carries out one that has not begun and
    // ends one that has.
    std::optional<PendingFileWork> m_fileWorkInHand;
    bool m_fileWorkBegun = false;
    // Set under the video lock once the operation in hand has changed the records: it is then done.
    bool m_fileWorkTaken = false;
    // How far the swap in hand has come: the renames it has made (0 to 3), or kSwapUndoing while it puts the
    // files back after a rename that failed.
    static constexpr int kSwapUndoing = -1;
    int m_swapProgress = 0;
    // Set by an orderly stop: no task of the store may start any more.
    bool m_stopped = false;
    // Saves asked for while one runs, in the order they came; the save task takes them in turn. Read and
    // written under the video lock.
    std::deque<PendingSave> m_pendingSaves;
    // The save that the save task was started for or has taken from the queue, until it is done.
    std::optional<PendingSave> m_saveInWork;
    // The file, save, load and header tasks change the effect files one at a time, and never wait for it
    // while they hold the video lock.
    os::SEM_ID m_fileSem = nullptr;
    TBitArray_NumDVxEffects m_headerRewrites;
    int m_headerWriting = -1;  // the effect whose header is being written
    // The effects whose files a running file operation or save changes; -1 for none.
    std::array<int, 2> m_filesInWork{-1, -1};
    // Counts the application loads that have replaced the effects folder. A save or a file operation asked
    // for before such a load was meant for the effects that went, and is dropped.
    std::uint32_t m_folderGeneration = 0;
    std::vector<CDVxEffect> m_pDVxEffects;
    CDVxEffect* m_pWorkBuffer = nullptr;
    EDVxSaveEffectMode dvxSaveEffectMode = DVX_SAVE_FROM_CACHE;
    TBitArray_NumDVxEffects m_feedbackEffects;
    std::unique_ptr<CDVxCommonDriver> m_pcDVxCommonDrv;
};

}  // namespace mixer
