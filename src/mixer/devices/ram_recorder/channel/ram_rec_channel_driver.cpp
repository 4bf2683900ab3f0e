#include "mixer/devices/ram_recorder/channel/ram_rec_channel_driver.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel_state.h"
#include "mixer/devices/ram_recorder/ram_rec_meta.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common_driver.h"
#include "mixer/devices/ram_recorder/store/ram_rec_names.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/main_board/log_ram_rec_channel.h"
#include "platform/io/console.h"

#include <algorithm>
#include <string>
#include <utility>

namespace mixer {
namespace {

// The state bits of the channel's status area.
constexpr std::uint32_t kStateRecord = 0x00001;
constexpr std::uint32_t kStateStop = 0x00010;
constexpr std::uint32_t kStateTallyBits = kStateRecord | kStateStop;
constexpr std::uint32_t kStateRecordingEnded = 0x1007F;
constexpr std::uint32_t kStateTransportBits = 0x300FF;
constexpr std::uint32_t kStateForcedStop = 0x20000;

constexpr std::uint8_t kTmcStop = 0;
constexpr std::uint8_t kTmcPlay = 1;
constexpr std::uint8_t kTmcRevPlay = 2;
constexpr std::uint8_t kTmcStill = 5;
constexpr std::uint8_t kTmcVariable = 8;
constexpr std::uint8_t kTmcRecord = 9;
constexpr std::uint8_t kTmcPause = 10;
constexpr std::uint8_t kTmcDelayLine = 16;
constexpr std::uint8_t kTmcRecordNewClip = 17;

constexpr std::uint32_t kOffsetFieldMask = 0xFFFF;
constexpr std::uint32_t kDebugDriver = 0x10;

// Which transport state each status bit stands for, and which states it leaves as they are.
struct StateBit
{
    std::uint32_t bit;
    std::uint8_t state;
    std::uint8_t keep1;
    std::uint8_t keep2;
};

constexpr StateBit kStateBits[] = {
    {0x00001, kTmcRecord, kTmcRecord, kTmcRecord},
    {0x00002, kTmcPause, kTmcPause, kTmcPause},
    {0x00004, kTmcPlay, kTmcPlay, kTmcRevPlay},
    {0x00008, kTmcStill, kTmcStill, kTmcStill},
    {0x00010, kTmcStop, kTmcStop, kTmcStop},
    {0x00020, kTmcDelayLine, kTmcDelayLine, kTmcDelayLine},
    {0x00040, kTmcVariable, kTmcVariable, kTmcRevPlay},
    {0x00080, kTmcRecordNewClip, kTmcRecordNewClip, kTmcStill},
};

std::uint32_t FieldsOf(const BcdTime& time)
{
    return TBinaryTime(time).Fields();
}

}  // namespace

CRamRecChannelBaseDriver::CRamRecChannelBaseDriver(const _TCmdDestObj& cmdDest,
                                                   TRamRecChannelOperational* operational,
                                                   _TRamRecChannelVolatile* volatileState)
    : CVideoHardwareDriver(cmdDest, cmdDest.co >= kRamRecFirstChannelCo && cmdDest.co <= 0x15
                                        ? "RAMRECCHANNEL" + std::to_string(cmdDest.co - 0x0F) + "_DRV"
                                        : std::string("RAMRECCHANNEL?_DRV")),
      m_pOperational(operational), m_pVolatile(volatileState)
{
}

void CRamRecChannelBaseDriver::InitDriver()
{
    m_pCommonDriver = nullptr;
    if (auto* common = FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo})) {
        m_pCommonDriver = common->GetDriver();
    }
}

bool CRamRecChannelBaseDriver::OnShowState() const
{
    os::printf("******* CRamRecChannelBaseDriver *******\n");
    os::printf("m_pCommonDriver=%p\n", static_cast<const void*>(m_pCommonDriver));
    return true;
}

CRamRecChannelDriver::CRamRecChannelDriver(const _TCmdDestObj& cmdDest,
                                           TRamRecChannelOperational* operational,
                                           _TRamRecChannelVolatile* volatileState)
    : CRamRecChannelBaseDriver(cmdDest, operational, volatileState)
{
    CLogInOutMap* map = CLogInOutMap::FindInstance();
    if (!ASSERT_TEXT(map != nullptr, "m_pcLM")) {
        return;
    }
    m_pLogChannel = map->GetNode<TLogRamRecChannel>(cmdDest);
    if (m_pLogChannel == nullptr || m_pLogChannel->chOut == nullptr || m_pLogChannel->chIn == nullptr ||
        m_pLogChannel->rrMeta == nullptr) {
        m_pLogChannel = nullptr;
        return;
    }
    m_pCommandArea = m_pLogChannel->chOut;
    m_pStatusArea = m_pLogChannel->chIn;
    m_pStatusBlock = m_pLogChannel->rrIn;
    m_pMetaBlock = reinterpret_cast<_TRamRecCommonMeta*>(m_pLogChannel->rrMeta);
}

void CRamRecChannelDriver::MarkMetaChanged() const
{
    m_pMetaBlock->MarkChanged();
}

TRamRecClipRecord* CRamRecChannelDriver::SelectedRecord() const
{
    if (m_pCommandArea == nullptr) {
        return nullptr;
    }
    const std::uint32_t clip = m_pCommandArea->clipId;
    if (IsRamRecClip(clip)) {
        return &m_pMetaBlock->clips[clip];
    }
    const std::uint32_t slot = m_pCommandArea->position / 2;
    if (clip == kRamRecStillClip && slot <= kRamRecLastStill) {
        return &m_pMetaBlock->stills[slot];
    }
    return nullptr;
}

void CRamRecChannelDriver::DriveMarkIn(const TBinaryTime& time)
{
    if (m_pCommandArea == nullptr) {
        return;
    }
    if (Debugs(kDebugDriver)) {
        DebugPrint("DriveMarkIn() : fields=%d", static_cast<int>(time.Fields()));
    }
    m_pCommandArea->markIn = time.Fields();
    if (TRamRecClipRecord* record = SelectedRecord()) {
        record->markIn = time.Fields();
        MarkMetaChanged();
    }
}

void CRamRecChannelDriver::DriveMarkOut(const TBinaryTime& time)
{
    if (m_pCommandArea == nullptr) {
        return;
    }
    if (Debugs(kDebugDriver)) {
        DebugPrint("DriveMarkOut() : fields=%d", static_cast<int>(time.Fields()));
    }
    m_pCommandArea->markOut = time.Fields();
    if (TRamRecClipRecord* record = SelectedRecord()) {
        record->markOut = time.Fields();
        MarkMetaChanged();
    }
}

void CRamRecChannelDriver::DrivePlayLoopCount()
{
    if (m_pCommandArea == nullptr) {
        return;
    }
    m_pCommandArea->loopCount = m_pOperational->playLoopCount;
    if (TRamRecClipRecord* record = SelectedRecord()) {
        record->loopCount = m_pOperational->playLoopCount.Get();
        MarkMetaChanged();
    }
}

void CRamRecChannelDriver::DrivePlayMode()
{
    if (m_pCommandArea == nullptr) {
        return;
    }
    m_pCommandArea->mode = m_pOperational->playMode;
    if (TRamRecClipRecord* record = SelectedRecord()) {
        record->mode = m_pOperational->playMode;
        MarkMetaChanged();
    }
}

void CRamRecChannelDriver::DrivePlayOffset()
{
    if (m_pCommandArea == nullptr) {
        return;
    }
    const std::uint32_t offset = FieldsOf(m_pOperational->playOffset) & kOffsetFieldMask;
    m_pCommandArea->offset = offset;
    if (TRamRecClipRecord* record = SelectedRecord()) {
        record->offset = offset;
        MarkMetaChanged();
    }
}

void CRamRecChannelDriver::DriveReadOutPlay()
{
    if (m_pCommandArea == nullptr) {
        return;
    }
    const std::uint32_t bits = (m_pOperational->readOutPlay & 3U) << TRamRecClipRecord::kPlayReadOutShift;
    m_pCommandArea->options.word = (m_pCommandArea->options.word & ~TRamRecClipRecord::kPlayReadOut) | bits;
    if (TRamRecClipRecord* record = SelectedRecord()) {
        record->options = (record->options & ~TRamRecClipRecord::kPlayReadOut) | bits;
        MarkMetaChanged();
    }
}

void CRamRecChannelDriver::DriveReadOutStill()
{
    if (m_pCommandArea == nullptr) {
        return;
    }
    const std::uint32_t bits = m_pOperational->readOutStill & TRamRecClipRecord::kStillReadOut;
    m_pCommandArea->options.word = (m_pCommandArea->options.word & ~TRamRecClipRecord::kStillReadOut) | bits;
    if (TRamRecClipRecord* record = SelectedRecord()) {
        record->options = (record->options & ~TRamRecClipRecord::kStillReadOut) | bits;
        MarkMetaChanged();
    }
}

void CRamRecChannelDriver::DriveSource()
{
    if (m_pLogChannel != nullptr) {
        m_pLogChannel->SetSrc(static_cast<EVideoInputNumber>(m_pOperational->source.input));
    }
}

void CRamRecChannelDriver::DriveRecordLen()
{
    if (m_pCommandArea != nullptr) {
        m_pCommandArea->recordLength = FieldsOf(m_pOperational->recordLen);
    }
}

void CRamRecChannelDriver::DriveClipID()
{
    if (m_pCommandArea == nullptr) {
        return;
    }
    const std::uint32_t clip = m_pOperational->activeClipId;
    m_pCommandArea->clipId = clip;
    if (IsRamRecClip(clip)) {
        m_pCommandArea->options.outputBlack = 0;
        return;
    }
    const std::uint32_t slot = m_pCommandArea->position / 2;
    if (clip == kRamRecStillClip && slot <= kRamRecLastStill) {
        m_pCommandArea->options.outputBlack =
            (m_pMetaBlock->stills[slot].options & TRamRecClipRecord::kOutputBlack) != 0 ? 1U : 0U;
    }
}

void CRamRecChannelDriver::DriveOptionOutBlack(std::uint8_t black)
{
    if (m_pCommandArea != nullptr) {
        m_pCommandArea->options.outputBlack = black & 1U;
    }
}

// Only the commands of DrivePlay wait for the recorder's confirmation: a goto, a speed or the forced stop
// leaves the pending command alone, as DrivePlay does for a command that the recorder does not confirm, so
// that the end of a recording that they cut is still seen and reported.
void CRamRecChannelDriver::Post(std::uint32_t command)
{
    m_pCommandArea->TMC = command;
    ++m_pCommandArea->TMCCounter;
}

void CRamRecChannelDriver::DrivePlay(std::uint8_t command)
{
    if (m_pCommandArea == nullptr) {
        return;
    }
    // The recorder may have taken the command that waits for its confirmation, and said so, before the poll
    // has read it: a command that took its place first would lose the confirmation, and a new clip that the
    // recorder began would stay unnamed. What the recorder has said is read first.
    if (m_pendingCommand != kCompleted && m_pStatusArea != nullptr &&
        m_pStatusArea->updateCounter != m_lastStatusSeq) {
        m_unreportedChanges |= ReadStatus();
    }
    const auto kind = static_cast<RamRecCommand>(command);
    if (kind == RamRecCommand::Record) {
        m_pCommandArea->options.outputBlack = 0;
        if (TRamRecClipRecord* record = SelectedRecord()) {
            record->options = record->options & ~TRamRecClipRecord::kOutputBlack;
            MarkMetaChanged();
        }
    } else if (kind == RamRecCommand::Stop || kind == RamRecCommand::RecordNewClip) {
        m_pCommandArea->options.outputBlack = 0;
    }
    Post(command);
    // A command that the recorder does not confirm (play, stop, pause, a wind) leaves a running recording's
    // confirmation standing: the recording that it ends is still seen to end, and the panels hear what was
    // recorded. A step is confirmed, and its confirmation keeps the recording's while the recorder records.
    const bool confirmed = kind == RamRecCommand::Record || kind == RamRecCommand::RecordNewClip ||
                           kind == RamRecCommand::RecordIntoClip || kind == RamRecCommand::TrimClip ||
                           kind == RamRecCommand::StepForward || kind == RamRecCommand::StepBack;
    if (confirmed || m_pendingCommand != kCompleted) {
        m_pendingCommand = command;
    }
    if (kind == RamRecCommand::Record || kind == RamRecCommand::RecordIntoClip ||
        kind == RamRecCommand::TrimClip) {
        m_recordClip = m_pCommandArea->clipId;
    } else if (kind == RamRecCommand::RecordNewClip) {
        m_recordClip = 0;
    }
    if (kind == RamRecCommand::Record || kind == RamRecCommand::RecordIntoClip) {
        // The recorder records into what the command area names when it takes the command; a clip loaded
        // before it confirms (a memory recall in the same field) is not what it records.
        m_recordCommand = CommandSettings();
        m_recordStill = m_pOperational->activeStillId;
    }
}

void CRamRecChannelDriver::DrivePlayGoto(const TBinaryTime& time)
{
    if (m_pCommandArea == nullptr) {
        return;
    }
    m_pCommandArea->position = time.Fields();
    Post(static_cast<std::uint32_t>(RamRecCommand::Goto));
}

void CRamRecChannelDriver::Transport(RamRecCommand command, int speed)
{
    if (m_pCommandArea == nullptr) {
        return;
    }
    m_pCommandArea->speed = static_cast<std::uint32_t>(speed);
    Post(static_cast<std::uint32_t>(command));
}

CRamRecChannelDriver::RecordSettings CRamRecChannelDriver::CommandSettings() const
{
    const TLogRamRecOutQSD::Channel& area = *m_pCommandArea;
    return {.clipId = area.clipId,
            .position = area.position,
            .mode = area.mode,
            .options = area.options.word,
            .markIn = area.markIn,
            .markOut = area.markOut,
            .offset = area.offset,
            .loopCount = area.loopCount};
}

void CRamRecChannelDriver::CopyPlaySettings(TRamRecClipRecord& record, const RecordSettings& command)
{
    record.markIn = command.markIn;
    record.markOut = command.markOut;
    record.mode = command.mode;
    record.offset = command.offset;
    record.loopCount = command.loopCount;
    const std::uint32_t keep = ~(TRamRecClipRecord::kPlayReadOut | TRamRecClipRecord::kOutputBlack);
    const std::uint32_t take =
        command.options & (TRamRecClipRecord::kPlayReadOut | TRamRecClipRecord::kOutputBlack);
    record.options = (record.options & keep) | take;
}

int CRamRecChannelDriver::GenerateClipName()
{
    const std::uint32_t clip = m_pStatusArea->currentNewClipID;
    if (!IsRamRecClip(clip)) {
        return 0;
    }
    TRamRecClipRecord& record = m_pMetaBlock->clips[clip];
    record.StampNow();
    record.SetName(os::format("ramChan%iClip%i", m_cmdDest.co - 0x0F, static_cast<int>(clip)));
    record.version = 1;
    CopyPlaySettings(record, CommandSettings());
    MarkMetaChanged();
    return kChangeClipMeta;
}

// A new clip that ended without a frame (the memory was full) was never made: its name goes, so that the
// catalogue lists nothing there and the number is free for the next clip, and the channel holds no clip. The
// clip is the one recorded, though a memory recall that ended the recording has loaded another since.
int CRamRecChannelDriver::ForgetUnmadeClip()
{
    const std::uint32_t clip = m_recordClip;
    if (!IsRamRecClip(clip) || m_pMetaBlock->ClipFrames(clip) != 0 || !m_pMetaBlock->clips[clip].IsUsed()) {
        return 0;
    }
    m_pMetaBlock->clips[clip].Clear();
    MarkMetaChanged();
    if (m_pCommandArea->clipId != clip) {
        return 0;
    }
    m_pCommandArea->clipId = 0;
    if (m_pOperational->activeClipId != clip) {
        return 0;
    }
    m_pOperational->activeClipId = 0;
    return kChangeNewClip;
}

int CRamRecChannelDriver::GenerateCreateDate()
{
    // A channel that loaded another clip or still before the recorder confirmed the record (a memory recall
    // in the same field) would have its new record dated and the recorded one left unnamed: the recorder
    // records what the command named when it took it.
    const bool moved = m_pCommandArea->clipId != m_recordCommand.clipId ||
                       (m_recordCommand.clipId == kRamRecStillClip &&
                        m_pCommandArea->position / 2 != m_recordCommand.position / 2);
    const RecordSettings command = moved ? m_recordCommand : CommandSettings();
    const std::uint32_t clip = command.clipId;
    const std::uint32_t slot = command.position / 2;
    if (IsRamRecClip(clip)) {
        TRamRecClipRecord& record = m_pMetaBlock->clips[clip];
        record.StampNow();
        CopyPlaySettings(record, command);
        MarkMetaChanged();
        return kChangeClipMeta;
    }
    if (clip != kRamRecStillClip || slot > kRamRecLastStill) {
        return 0;
    }
    TRamRecStillRecord& still = m_pMetaBlock->stills[slot];
    // A still deleted before the recorder confirmed it belongs to no still number: naming it would leave a
    // picture that no number reaches and a slot that is never free again.
    if (still.virtualStill > kRamRecLastStill && still.isKey == 0) {
        return 0;
    }
    still.StampNow();
    if (still.version != 1) {
        const std::uint16_t relation = still.relation;
        if (still.isKey != 0 && relation <= kRamRecLastStill) {
            // A key bears its fill's name, as a rename gives it: the relations are rebuilt from the names
            // after every picture put, and a renamed fill would lose a key named after its number.
            const TRamRecStillRecord& fill = m_pMetaBlock->stills[relation];
            still.SetName(fill.IsUsed() ? KeyNameOf(fill.Name())
                                        : os::format("ramStill%i__k", fill.virtualStill.Get()));
        } else {
            still.SetName(os::format("ramStill%i", still.virtualStill.Get()));
        }
        still.version = 1;
    }
    still.mode = command.mode;
    const std::uint32_t mask = TRamRecClipRecord::kStillReadOut | TRamRecClipRecord::kOutputBlack;
    still.options = (still.options & ~mask) | (command.options & mask);
    MarkMetaChanged();
    return kChangeStillMeta;
}

int CRamRecChannelDriver::CheckState()
{
    if (m_pStatusArea == nullptr) {
        return 0;
    }
    const std::uint32_t state = m_pStatusArea->currentState;
    int result = 0;
    if ((state & kStateTallyBits) != m_lastTallyBits) {
        m_lastTallyBits = state & kStateTallyBits;
        public_TriggerTally = true;
    }

    const std::uint32_t pending = m_pendingCommand;
    const bool recording = (state & kStateRecord) != 0;
    const bool records = pending == static_cast<std::uint32_t>(RamRecCommand::Record) ||
                         pending == static_cast<std::uint32_t>(RamRecCommand::RecordIntoClip);
    if (pending == static_cast<std::uint32_t>(RamRecCommand::RecordNewClip) && recording) {
        result = GenerateClipName() | kChangeNewClip;
        const std::uint32_t clip = m_pStatusArea->currentNewClipID;
        m_pOperational->activeClipId = static_cast<std::uint16_t>(clip);
        m_pCommandArea->clipId = clip;
        m_recordClip = clip;
        m_pendingCommand = kCompleted;
    } else if (records && recording) {
        // A recording into the selected clip is confirmed as a record is: the clip it went into is dated and
        // its end is seen.
        result |= GenerateCreateDate();
        m_pendingCommand = kCompleted;
    } else if (records && m_pCommandArea->TMC != pending) {
        // Another command took the record's place in the command area before the recorder took the record
        // (a memory recall that loads the channel in the same field): nothing was recorded, and no
        // confirmation will come.
        m_pendingCommand = static_cast<std::uint32_t>(RamRecCommand::Pause);
        const std::uint32_t slot = m_recordCommand.position / 2;
        if (m_recordCommand.clipId == kRamRecStillClip && slot <= kRamRecLastStill) {
            m_unrecordedStillSlot = static_cast<std::uint16_t>(slot);
            result |= kChangeStillUnrecorded;
        }
    } else if (pending == static_cast<std::uint32_t>(RamRecCommand::TrimClip) ||
               (pending == kCompleted && (state & kStateRecordingEnded) != kStateRecord)) {
        MarkMetaChanged();
        result |= kChangeClipMeta | ForgetUnmadeClip();
        m_pendingCommand = static_cast<std::uint32_t>(RamRecCommand::Pause);
    } else if (pending == static_cast<std::uint32_t>(RamRecCommand::StepBack) ||
               pending == static_cast<std::uint32_t>(RamRecCommand::StepForward)) {
        const std::uint32_t position = m_pStatusArea->currentPosition;
        if (m_pOperational->activeClipId == kRamRecStillClip && position / 2 <= kRamRecLastStill) {
            m_pCommandArea->position = position;
            m_pOperational->activeStillId = static_cast<std::uint16_t>(position / 2);
            result |= kChangeStillStep;
        }
        m_pendingCommand = recording ? kCompleted : static_cast<std::uint32_t>(RamRecCommand::Pause);
    }

    std::uint8_t& tmcState = m_pOperational->vtrCtl.tmcState;
    for (const StateBit& entry : kStateBits) {
        if ((state & kStateTransportBits & entry.bit) == 0 || tmcState == entry.keep1 ||
            tmcState == entry.keep2 || tmcState == entry.state) {
            continue;
        }
        tmcState = entry.state;
        result |= kChangeTapeMotion;
    }
    if ((state & kStateForcedStop) != 0) {
        Post(static_cast<std::uint32_t>(RamRecCommand::Stop));
        tmcState = kTmcStop;
        result |= kChangeTapeMotion;
    }
    return result;
}

int CRamRecChannelDriver::CheckFeedback()
{
    if (m_pStatusArea == nullptr) {
        return 0;
    }
    int result = std::exchange(m_unreportedChanges, 0);
    if (m_pStatusArea->updateCounter != m_lastStatusSeq) {
        result |= ReadStatus();
    }
    const std::uint32_t framesPerBlock = m_pStatusBlock->framesPerRamAllocUnit;
    const std::uint32_t blocks = m_pStatusBlock->numRamAllocationUntits;
    if (framesPerBlock == m_lastFramesPerBlock && blocks == m_lastBlockCount) {
        return result;
    }
    m_lastFramesPerBlock = framesPerBlock;
    m_lastBlockCount = blocks;
    const std::uint64_t fields =
        std::min<std::uint64_t>(std::uint64_t{framesPerBlock} * blocks * 2, UINT32_MAX);
    m_pVolatile->recordLenMax = TBinaryTime(static_cast<std::uint32_t>(fields)).ToBcd();
    if (m_pCommonDriver != nullptr) {
        m_pCommonDriver->ResetUpdateRamMapCounter();
    }
    return result;
}

int CRamRecChannelDriver::ReadStatus()
{
    m_lastStatusSeq = m_pStatusArea->updateCounter;
    m_pOperational->vtrCtl.tc = TBinaryTime(m_pStatusArea->currentPosition).ToBcd();
    return kChangePosition | CheckState();
}

void CRamRecChannelDriver::PrintState() const
{
    OnShowState();
    os::printf("m_pendingCommand=%u m_lastStatusSeq=%u m_lastTallyBits=%#x\n", m_pendingCommand,
               m_lastStatusSeq, m_lastTallyBits);
    if (m_pCommandArea != nullptr) {
        os::printf("TMC=%u TMCCounter=%u clipId=%u position=%u\n", m_pCommandArea->TMC,
                   m_pCommandArea->TMCCounter, m_pCommandArea->clipId, m_pCommandArea->position);
    }
}

}  // namespace mixer
