#include "mixer/recall/memories/object/memo.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/memories/files/memo_archive_check.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/state_records/memo_state_cdco.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/kernel/status.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugSettings = 0x10;
constexpr std::size_t kBankMemoryLimit = 16;

// The keywords whose outside messages wait for their field.
constexpr MemoKeyword kDelayedKeywords[] = {MemoKeyword::Select, MemoKeyword::Operation,
                                            MemoKeyword::RecallSnapshot, MemoKeyword::Undo,
                                            MemoKeyword::Pause};

}  // namespace

CMemo::CMemo() : CSeqInterpolator(1, 0, 1)
{
    RegisterMemo(this);
    for (std::unique_ptr<CSeqKeyframe>& keyframe : m_pModifyAllKeyframes) {
        keyframe = std::make_unique<CSeqKeyframe>(this, std::uint8_t{0});
    }
    for (std::unique_ptr<CSeqKeyframe>& keyframe : m_workKeyframes) {
        keyframe = std::make_unique<CSeqKeyframe>(this, std::uint8_t{0});
    }
    for (std::unique_ptr<CMemoClipboard>& clipboard : m_clipboards) {
        clipboard = std::make_unique<CMemoClipboard>(this);
    }
    m_pDiskBuffer = std::make_unique<CDiskBuffer>("/flash3", "/appram");
    std::snprintf(m_diskName.data(), m_diskName.size(), "%s", "/ramdisk");
    UseKeywords(kwFuncMemo());
}

void CMemo::RegisterMemo(CMemo* memo)
{
    s_catalogue.push_back(memo);
}

std::uint8_t CMemo::GetClockRateFromEnv()
{
    constexpr int kNoStandardRate = 50;
    const int rate = TBinaryTime::FieldsPerSecond();
    return static_cast<std::uint8_t>(rate > 0 && rate <= 0xFF ? rate : kNoStandardRate);
}

CMemo::~CMemo()
{
    AppliFileTypeData::FileType type = AppliFileTypeData::FILE_TMEM_APP;
    if (m_pArchiveCheck != nullptr && ArchiveType(type)) {
        SetArchiveCheck(type, nullptr);
    }
    std::erase(s_catalogue, this);
    // The state buffer serves the memories alone, and goes with the last of them.
    if (s_catalogue.empty()) {
        s_memoMeCount = 0;
        CMemoStateBuffer::DeleteInstance();
    }
}

CMemoClipboard* CMemo::Clipboard(std::uint8_t index) const
{
    return index < m_clipboards.size() ? m_clipboards[index].get() : nullptr;
}

CMemo* CMemo::GetMemo(std::uint8_t cd, std::uint8_t co)
{
    for (CMemo* memo : s_catalogue) {
        if (memo->m_tCdCo.cd == cd && memo->m_tCdCo.co == co) {
            return memo;
        }
    }
    return nullptr;
}

void CMemo::ForAllMemos(void (CMemo::*function)(std::uint8_t), std::uint8_t argument)
{
    for (CMemo* memo : s_catalogue) {
        (memo->*function)(argument);
    }
}

bool CMemo::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    if (!CMemoBase::Init(cdCo, state)) {
        return false;
    }
    if (IsBankCd(cdCo.cd)) {
        if (ASSERT(static_cast<std::size_t>(s_memoMeCount) < kBankMemoryLimit)) {
            s_memoMe[static_cast<std::size_t>(s_memoMeCount++)] = cdCo.cd;
        }
    }
    m_pMemoSequencer = std::make_unique<CSequencer>(this, GetName());

    if (MakeDirectory(cdCo) != 0) {
        SYSTEM_ERROR("memo - create directory error\n");
        ERROR_LOG("create directory error 0x%x in module CD=0x%x CO=0x%x memo\n", os::errnoGet(), cdCo.cd,
                  cdCo.co);
        return false;
    }
    RemoveHalfWrittenRegisters();
    FinishCutSwaps();
    if (m_pDiskBuffer != nullptr) {
        m_pDiskBuffer->CopyDir(CDiskBuffer::kDevice2, m_registerPath.data(), true);
    }
    // The copies were made from the folder just now: the list is read from it without making them again.
    if (ListRegisters() != 0) {
        return false;
    }
    // Registers that come by an archive must be memory files before they replace these.
    AppliFileTypeData::FileType type = AppliFileTypeData::FILE_TMEM_APP;
    if (ArchiveType(type)) {
        m_pArchiveCheck = std::make_unique<CMemoArchiveCheck>(*this);
        SetArchiveCheck(type, m_pArchiveCheck.get());
    }
    InstallHWDrivers();

    if (TraceOn()) {
        os::printf("add AppSettingsChanged to global event manager...\n");
    }
    Listen<&CMemo::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    if (TraceOn()) {
        os::printf("add AllocationChanged to global event manager...\n");
    }
    Listen<&CMemo::AllocationChanged>(SystemEvent::AllocationChanged, this);
    if (TraceOn()) {
        os::printf("add Tick to global event manager...\n");
    }
    Listen<&CMemo::Tick>(SystemEvent::FieldTick, this);
    Listen<&CMemo::InitCP>(SystemEvent::PanelInNormalOperation, this);
    Listen<&CMemo::GpiTriggered>(SystemEvent::GpiTriggered, this);
    Listen<&CMemo::FollowStandard>(SystemEvent::VideoStandardChanged, this);
    return true;
}

void CMemo::InstallHWDrivers()
{
    for (const MemoKeyword keyword : kDelayedKeywords) {
        std::unique_ptr<CCommandDelay>& delay = m_pcFDKw[static_cast<std::size_t>(keyword)];
        if (delay == nullptr) {
            delay = std::make_unique<CCommandDelay>(this);
        }
    }
}

CCommandDelay* CMemo::DelayOf(MemoKeyword keyword) const
{
    return m_pcFDKw[static_cast<std::size_t>(keyword)].get();
}

bool CMemo::CheckStateDataConsistence(bool correct)
{
    CMemoBase::CheckStateDataConsistence(correct);
    m_ptMemo->memoStateVersion = kMemoStateVersion;
    CMemoStateBuffer::GetInstance(1)->Init();
    AllocationChanged();
    return true;
}

// The editor holds the memory while its player plays a timeline other than the memory's own: the edit that
// the editor began there lasts until the editor's edit stop.
bool CMemo::HeldByEditor() const
{
    if (m_pMemoSequencer == nullptr || !m_pMemoSequencer->HasAttachedTimeline()) {
        return false;
    }
    const CAdvancedTimeline* const timeline = m_pMemoSequencer->GetCurrentTimeline();
    return timeline != nullptr && timeline->AttachedToClient();
}

int CMemo::RecallExtra(ByteSpan src, std::uint16_t options)
{
    // A state put back while the editor edits through this memory leaves that edit standing: the mode the
    // state kept (an edit of its own, or none) would hand the editor's timeline to an edit that nobody holds,
    // and the editor's edit stop could then no longer end it.
    const bool held = HeldByEditor();
    const std::uint8_t mode = m_ptMemo->operationMode;
    const int result = CMemoBase::RecallExtra(src, options);
    if (held) {
        m_ptMemo->operationMode = mode;
    }
    CheckDefineMemo(1);
    InitDefineMemoTree();
    return result;
}

void CMemo::DriveState()
{
    CVideoObject::DriveState();
    ReadStateRegister();
}

void CMemo::ReadStateRegister()
{
    // The lever is the panel's: a state put back or loaded moves no lever, and the memory keeps the position
    // that it last heard, from which the next move goes on. After a start it has heard none, and the state
    // holds the last.
    if (m_leverHeard) {
        m_ptMemo->tBarPosition = m_lever;
    }
    if (m_pMemoSequencer != nullptr && m_pMemoSequencer->GetCurrentTimeline() != nullptr) {
        // The objects already stand as they were left, on air. Reading places the edit cursor, and in edit
        // mode with the view on that would recall the keyframe there over them: the view waits for the
        // operator's next cursor move or view request.
        const std::uint8_t show = std::exchange(m_ptMemo->show, 0);
        // The editor's timeline holds its edit, not yet in any register: reading over it would lose the edit.
        if (!HeldByEditor()) {
            CAdvancedTimeline& timeline = *m_pMemoSequencer->GetCurrentTimeline();
            ReadRegisterReadAside(timeline, m_ptMemo->pgmRegisterIndex, 1);
            // An edit that the state kept begins anew on what was read, as an edit begins: the undo register
            // held the timeline before an edit of the frame's own (or, after a load or a start, nothing,
            // which reads as an empty timeline), and an undo edit would bring that over the register.
            if (m_ptMemo->operationMode == OP_MODE_EDIT) {
                WriteRegister(timeline, kUndoEditRegister, 1);
            }
        }
        // The count, the cursor and the length came with the state as they were when it was kept; where the
        // register read nothing the track still holds what it held, and the memory goes by that.
        if (CSequence* const track = m_pMemoSequencer->GetCurrentTimeline()->GetTrack(-1)) {
            track->TellElements(this);
        }
        m_ptMemo->show = show;
    }
    // A run that the state kept has nothing behind it: the state holds no place in the run to go on from,
    // and the read ended whatever played. The memory stands still, as the panels then hear, where it would
    // show a run that no continue, trigger or end could move. A fade has its place in the lever, and goes on
    // from where the lever stands.
    const std::uint8_t mode = m_ptMemo->operationMode;
    const bool playMode = mode == OP_MODE_CUT || mode == OP_MODE_AUTO || mode == OP_MODE_FADE;
    if (playMode && !HeldByEditor() && !(mode == OP_MODE_FADE && ResumeFade())) {
        StopTimelinePlay();
    }
}

std::uint16_t CMemo::Application() const
{
    if (m_tCdCo.cd == CD_APP_MEMO) {
        return m_tCdCo.co;
    }
    return m_pDataBase->GetApplication(m_tCdCo);
}

void CMemo::AllocationChanged()
{
    CMemoStateBuffer& buffer = *CMemoStateBuffer::GetInstance(1);
    if (m_defineMemoID == 0) {
        m_defineMemoID = buffer.AllocDefineMemoId();
    } else {
        buffer.ClearApplication(m_defineMemoID, 0);
    }
    const std::uint16_t application = Application();
    int position = 0;
    while (const PDataBaseEntry entry = m_pDataBase->GetEntryWithAppNo(application, position)) {
        const _TCmdDestObj object = entry->GetCmdDestObj();
        const bool taken = m_tCdCo.cd == CD_APP_MEMO || object.cd == m_tCdCo.cd || object.cd > CD_HALF_ME;
        if (CMemoStateCdco* const record = buffer.DefineMemo(object); taken && record != nullptr) {
            record->AddApplication(m_defineMemoID);
        }
    }
    CheckDefineMemo(1);
    InitDefineMemoTree();
}

void CMemo::AppSettingsChanged(std::uint16_t application, const TAppSet* settings, _TCmdDestObj meant)
{
    ASSERT(operationPhase > OP_CHECK_DATA_CONSISTENCE);
    if (settings == nullptr || !(meant == kAllObjects || meant == m_tCdCo) || application != Application()) {
        return;
    }
    if (m_debugLevel > 3 && Debugs(kDebugSettings)) {
        os::printf("Application%x Settings changed: p=%p\n", application, static_cast<const void*>(settings));
    }
    if (settings->FieldDominance != 0) {
        m_ptMemo->undoEnable = 0;
        SetFeedbackBit(MemoKeyword::UndoEnable);
    }
    for (const std::unique_ptr<CCommandDelay>& delay : m_pcFDKw) {
        if (delay != nullptr) {
            delay->SetFieldDominancePreset(settings->FieldDominance);
        }
    }
}

void CMemo::InitCP()
{
    CWuvVtrDev::InitCP();
}

// The GPI task fires this without the video-object lock, and the wait lives in the state record.
void CMemo::GpiTriggered(_TCmdDestObj gpi)
{
    const VideoLock lock;
    if (TraceOn()) {
        os::printf("CMemo::_GpiTriggered: CD:%x CO:%x\n", gpi.cd, gpi.co);
    }
    if (m_ptMemo->waitStatus != WAIT_STATE_WAITING || m_ptMemo->waitForWhat != WAIT_GPI ||
        gpi.co != m_ptMemo->waitGpi) {
        return;
    }
    if (TraceOn()) {
        os::printf("CMemo::_GpiTriggered: it's for me.\n");
    }
    m_ptMemo->waitStatus = WAIT_STATE_RUNNING;
    m_ptMemo->waitForWhat = WAIT_CONTINUE;
    m_ptMemo->waitGpi = kNoGpi;
    if (m_pMemoSequencer != nullptr) {
        m_pMemoSequencer->Continue();
    }
    DoWait(WAIT_CONTINUE, 0);
}

void CMemo::UpdateProgramPreset(std::uint8_t reg)
{
    const TRegisterListEntry* const entry = RegisterListEntry(reg);
    if (entry == nullptr) {
        return;
    }
    CActuate& actuate = *CActuate::GetInstance();
    const auto take = [&](std::span<char> shortName, std::span<char> normName, std::span<char> longName,
                          std::span<char> text, std::uint8_t& type) {
        const auto view = [](const auto& field) {
            return std::string_view(field.data(), strnlen(field.data(), field.size()));
        };
        actuate.BNamePCString(shortName, view(entry->shortName), AC_ABSOLUTE);
        actuate.BNamePCString(normName, view(entry->normalName), AC_ABSOLUTE);
        actuate.BNamePCString(longName, view(entry->longName), AC_ABSOLUTE);
        actuate.BNamePCString(text, view(entry->text), AC_ABSOLUTE);
        actuate.BIndex(type, entry->type, AC_ABSOLUTE, Range{0, REG_TYPE_TIMELINE});
    };
    TMemo& memo = *m_ptMemo;
    if (reg == memo.pgmRegisterIndex) {
        take(memo.pgmShortRegisterName, memo.pgmNormRegisterName, memo.pgmRegisterName, memo.pgmRegisterText,
             memo.pgmRegisterType);
    }
    if (reg == memo.prstRegisterIndex) {
        take(memo.prstShortRegisterName, memo.prstNormRegisterName, memo.prstRegisterName,
             memo.prstRegisterText, memo.prstRegisterType);
    }
}

void CMemo::ProgramPreset(int takeProgram, int keepPreset)
{
    const std::uint8_t preset = m_ptMemo->prstRegisterIndex;
    const std::uint8_t program = m_ptMemo->pgmRegisterIndex;
    if (keepPreset == 0) {
        Select(MEMO_PRESET, program);
    }
    if (takeProgram == 1) {
        Select(MEMO_PROGRAM, preset);
    }
}

}  // namespace mixer
