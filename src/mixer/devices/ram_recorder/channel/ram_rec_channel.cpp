/*
 * Presents one channel of the RAM recorder to the mixer as a tape machine. Messages come in
 * through ParseMessage and the keyword table, and transport commands, marks and steps go on to the
 * channel driver, which works on the same state block. CheckFeedback carries the other direction:
 * it polls the driver and turns its change bits into feedback for panels, tally and the common
 * recorder object. Init has to run first, because it binds the state and creates the driver, which
 * the transport methods use without a test. Recall and still steps ask the common object which
 * stills have a picture before they load one.
 */
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/ram_recorder/ram_rec_meta.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/video/tally/tally_walk.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

using Kw = RamRecChannelKeyword;

constexpr std::uint32_t kDebugMessages = 0x10;
constexpr std::uint8_t kLastChannelCo = 0x15;
// In this key mode StepStill moves the channel through the stills by m_keyStillIdx and leaves
// activeStillId alone.
constexpr std::uint8_t kKeyModeStepOwn = 2;
// From this speed on, in either direction, a shuttle becomes a plain fast forward or rewind.
constexpr std::int32_t kShuttleFull = 0x7FFFFF;

// Values of vtrCtl.tmcState. The three record states count alike wherever the code asks whether
// the channel records.
constexpr std::uint8_t kTmcStop = 0;
constexpr std::uint8_t kTmcRecord = 9;
constexpr std::uint8_t kTmcRecordNewClip = 17;
constexpr std::uint8_t kTmcRecordIntoClip = 20;

// The second and the fourth channel, counted from the first one, can carry the key of a still.
bool IsKeyChannel(std::uint8_t co)
{
    return co == kRamRecFirstChannelCo + 1 || co == kRamRecFirstChannelCo + 3;
}

}  // namespace

// Built at compile time. Keywords that trigger an action, such as RecordClip or StillDelete, carry
// Setting::None, while values that belong to the channel's stored state carry
// Setting::Operational.
constexpr KeywordTable<CRamRecChannel> CRamRecChannel::MakeKeywords()
{
    KeywordTable<CRamRecChannel> table{
        {Kw::Null, Setting::None, &CRamRecChannel::KwNull},
        {Kw::Source, Setting::Operational, &CRamRecChannel::KwSource},
        {Kw::ReadOutStill, Setting::Operational, &CRamRecChannel::KwReadOutStill},
        {Kw::ReadOutPlay, Setting::Operational, &CRamRecChannel::KwReadOutPlay},
        {Kw::PlayMode, Setting::Operational, &CRamRecChannel::KwPlayMode},
        {Kw::PlayOffset, Setting::Operational, &CRamRecChannel::KwPlayOffset},
        {Kw::PlayLoopCount, Setting::Operational, &CRamRecChannel::KwPlayLoopCount},
        {Kw::RecordClip, Setting::None, &CRamRecChannel::KwRecordClip},
        {Kw::RecordLen, Setting::Operational, &CRamRecChannel::KwRecordLen},
        {Kw::LoadClip, Setting::Operational, &CRamRecChannel::KwLoadClip},
        {Kw::LoadStill, Setting::Operational, &CRamRecChannel::KwLoadStill},
        {Kw::RecordStill, Setting::None, &CRamRecChannel::KwRecordStill},
        {Kw::StillDelete, Setting::None, &CRamRecChannel::KwStillDelete},
        {Kw::FreeNumOfFields, Setting::None, &CRamRecChannel::KwFreeNumOfFields},
        {Kw::PlayPositioner, Setting::Operational, &CRamRecChannel::KwPlayPositioner},
        {Kw::HoldPosition, Setting::Operational, &CRamRecChannel::KwHoldPosition},
        {Kw::SavePlayPosition, Setting::None, &CRamRecChannel::KwSavePlayPosition},
        {Kw::Bounce, Setting::Operational, &CRamRecChannel::KwBounce},
        {Kw::BreakOutPreSelect, Setting::Operational, &CRamRecChannel::KwBreakOutPreSelect},
        {Kw::BreakOut, Setting::None, &CRamRecChannel::KwBreakOut},
        {Kw::StaticKey, Setting::Operational, &CRamRecChannel::KwStaticKey},
    };
    // The area keywords share one handler over the table of their edges.
    table.Add({Kw::ActiveAreaRecEndX, Setting::Operational, &CRamRecChannel::KwActiveAreaRecEndX});
    table.Add({Kw::ActiveAreaRecEndY, Setting::Operational, &CRamRecChannel::KwActiveAreaRecEndY});
    table.Add({Kw::ActiveAreaRecordPosX, Setting::Operational, &CRamRecChannel::KwActiveAreaRecordPosX});
    table.Add({Kw::ActiveAreaRecordPosY, Setting::Operational, &CRamRecChannel::KwActiveAreaRecordPosY});
    table.Add({Kw::ActiveAreaPlayOutPosX, Setting::Operational, &CRamRecChannel::KwActiveAreaPlayOutPosX});
    table.Add({Kw::ActiveAreaPlayOutPosY, Setting::Operational, &CRamRecChannel::KwActiveAreaPlayOutPosY});
    table.Add({Kw::ActiveAreaPlayEndX, Setting::Operational, &CRamRecChannel::KwActiveAreaPlayEndX});
    table.Add({Kw::ActiveAreaPlayEndY, Setting::Operational, &CRamRecChannel::KwActiveAreaPlayEndY});
    table.Add({Kw::PlayOutPositionX, Setting::Operational, &CRamRecChannel::KwPlayOutPositionX});
    table.Add({Kw::PlayOutPositionY, Setting::Operational, &CRamRecChannel::KwPlayOutPositionY});
    table.Add({Kw::SetRecordDefault, Setting::None, &CRamRecChannel::KwSetRecordDefault});
    table.Add({Kw::SetPlayDefault, Setting::None, &CRamRecChannel::KwSetPlayDefault});
    // The motion, standby, goto, marks, auto-cue and the machine's state are kept with the channel's state.
    constexpr std::uint32_t kKept =
        DeviceKeywordBit(VtrKeyword::Tmc) | DeviceKeywordBit(VtrKeyword::StandBy) |
        DeviceKeywordBit(VtrKeyword::Goto) | DeviceKeywordBit(VtrKeyword::InMark) |
        DeviceKeywordBit(VtrKeyword::OutMark) | DeviceKeywordBit(VtrKeyword::AutoCue) |
        DeviceKeywordBit(VtrKeyword::VtrState);
    CWuvVtrDev::AddDeviceKeywords(table, &CRamRecChannel::KwDevice, kLastVtrKeyword, kKept);
    return table;
}

// With constinit the table is filled before any constructor runs, so a channel created during
// static initialisation can already use it.
constinit const KeywordTable<CRamRecChannel> CRamRecChannel::kwFuncRamRecChannel = MakeKeywords();

CRamRecChannel::CRamRecChannel() : CWuvVtrDev(static_cast<CVideoObject&>(*this), 0)
{
    UseKeywords(kwFuncRamRecChannel);
    m_lastKeyword = static_cast<std::uint8_t>(Kw::Last);
}

CRamRecChannel::~CRamRecChannel() = default;

// A failed bind or device set-up shows in the result, but the remaining steps still run, so the
// channel has its driver and its listener either way.
bool CRamRecChannel::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    bool result = BindState(m_state, state, cdCo, "RamRecChannel");
    // The tape machine part works directly on a piece of the channel's state, which is why
    // BindState has to come before it.
    if (!CWuvVtrDev::Init(&m_state->vtrCtl, cdCo)) {
        result = false;
    }
    // A recorder is always there and ready.
    m_state->vtrCtl.sessionActive = 1;
    m_state->vtrCtl.connected = 1;
    m_state->vtrCtl.cassetteOut = 0;
    // The index counts from 0 at the first channel; an object number outside the channel range
    // falls back to 0.
    m_channelIdx = cdCo.co >= kRamRecFirstChannelCo && cdCo.co <= kLastChannelCo
                       ? static_cast<std::uint8_t>(cdCo.co - kRamRecFirstChannelCo)
                       : 0;
    m_volatile.m_indexInTAppset = m_channelIdx;
    // The driver keeps no copy of its own to be updated: it is given pointers to the state and the
    // volatile data, and the Drive calls take no values for most settings.
    m_pcRamRecChannelDrv = std::make_unique<CRamRecChannelDriver>(cdCo, m_state, &m_volatile);
    ASSERT_TEXT(m_pcRamRecChannelDrv != nullptr, "m_pcRamRecChannelDrv != NULL");
    // The pointer stays null if the common object cannot be found. The methods below therefore
    // test it before use.
    m_pcRamRecCommon = FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo});
    ASSERT_TEXT(m_pcRamRecCommon != nullptr, "m_pcRamRecCommon != NULL");
    // The listener reports changes from now on, so the standard already running has to be read
    // once here.
    m_videoStandard = GetCurrentStandard();
    Listen<&CRamRecChannel::VideoStandardChanged>(SystemEvent::VideoStandardChanged, this);
    // Memories and old state files may name a still that no table holds.
    if (m_state->activeStillId > kRamRecLastStill) {
        m_state->activeStillId = kRamRecNone;
    }
    return result;
}

// The standard gives the active area its limits. The stored area stays as the operator left it; the default
// keywords fit it to the new picture.
void CRamRecChannel::VideoStandardChanged(bool)
{
    m_videoStandard = GetCurrentStandard();
}

void CRamRecChannel::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("   SYSTEM_ERROR");
    os::printf("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
               msg.keyword);
}

// A keyword outside the range is reported and counts as not stored, so the base class is never
// asked about it.
Setting CRamRecChannel::KeywordType(int keyword) const
{
    if (!ASSERT_TEXT(keyword >= 0 && keyword <= static_cast<int>(Kw::Last),
                     "keyword < (int)NELEMENTS(kwFuncRamRecChannel)")) {
        return Setting::None;
    }
    return CVideoObject::KeywordType(keyword);
}

// The cast picks the CTransiDveIfc part of the object before the type is lost in void*. The caller
// has to cast back to exactly that interface.
void* CRamRecChannel::GetInterface(int number)
{
    return number == CTransiDveIfc::kInterfaceId ? static_cast<CTransiDveIfc*>(this) : nullptr;
}

void CRamRecChannel::ParseMessage(CVideoObjectMsg& msg)
{
    if (Debugs(kDebugMessages)) {
        DebugPrint("CRamRecChannel::ParseMessage() : co=0x%-2.2x kw=0x%-2.2x", m_tCdCo.co, msg.keyword);
    }
    // A still recorded for the store starts before the transport takes commands again. The panel that sent
    // one hears the state that stands.
    if (m_stillRecording != 0 && msg.keyword == static_cast<std::uint8_t>(VtrKeyword::Tmc) && msg.IsSet()) {
        CVideoObject::MarkFeedback(msg);
        Answer(msg, m_state->vtrCtl.tmcState);
        return;
    }
    CVideoObject::ParseMessage(msg);
}

// Without the recorder's clip list the answer is false for every clip, so callers that drop a clip
// on false test m_pMeta themselves first.
bool CRamRecChannel::CheckInList(std::uint32_t clip) const
{
    // A deleted clip stays listed until the recorder has let it go, and is no longer there to load.
    return m_pMeta != nullptr && m_pMeta->HasClip(clip) &&
           (m_pcRamRecCommon == nullptr ||
            !m_pcRamRecCommon->IsDeletingClip(static_cast<std::uint16_t>(clip)));
}

// A channel that records keeps its clip: the recorder is making it, and lists it once it has a frame.
void CRamRecChannel::LetGoOfMissingClip()
{
    // Both are read once before the tests. A missing clip list is no proof that the clip is gone,
    // so the channel keeps its clip until m_pMeta is set.
    const std::uint16_t clip = m_state->activeClipId;
    const std::uint8_t state = m_state->vtrCtl.tmcState;
    const bool records = state == kTmcRecord || state == kTmcRecordNewClip || state == kTmcRecordIntoClip;
    if (IsRamRecClip(clip) && m_pMeta != nullptr && !records && !CheckInList(clip)) {
        DeleteActiveClip(clip);
    }
}

// Stops the transport if this channel is recording into the given clip, and leaves it running if
// it records another one or only plays.
void CRamRecChannel::StopRecordingInto(std::uint16_t clip)
{
    const std::uint8_t state = m_state->vtrCtl.tmcState;
    const bool records = state == kTmcRecord || state == kTmcRecordNewClip || state == kTmcRecordIntoClip;
    // The clip counts if the channel has it active or if the driver names it as the recorded one,
    // as the two numbers can differ.
    const bool into = m_state->activeClipId == clip ||
                      (m_pcRamRecChannelDrv != nullptr && m_pcRamRecChannelDrv->RecordedClip() == clip);
    if (records && into && m_pcRamRecChannelDrv != nullptr) {
        StopTransport();
    }
}

// Without the common object the mode is 0, which the still code treats as no key operation.
std::uint8_t CRamRecChannel::KeyMode() const
{
    return m_pcRamRecCommon != nullptr ? m_pcRamRecCommon->GetKeyMode(m_tCdCo.co) : 0;
}

// The limit is kept as a timecode and converted here to a number of fields.
std::uint32_t CRamRecChannel::GetMaxRecordLen() const
{
    return TBinaryTime(m_volatile.recordLenMax).Fields();
}

// A destination that is too small gets nothing and the result is 0, rather than a cut-off state
// that a recall would take for a whole one.
int CRamRecChannel::SaveExtra(Block dst)
{
    return dst.size() >= sizeof(TRamRecChannelOperational) ? SaveBlock(dst, BytesOf(*m_state)) : 0;
}

int CRamRecChannel::RecallExtra(ByteSpan src, std::uint16_t)
{
    // The recall overwrites the whole state, so the still loaded until now has to be remembered
    // before it.
    const std::uint16_t kept = m_state->activeStillId;
    const int taken = RecallBlock(src, WritableBytesOf(*m_state), kNoFill);
    // The same range rule as in Init, needed again because the recalled bytes replace the number
    // checked there.
    if (m_state->activeStillId > kRamRecLastStill) {
        m_state->activeStillId = kRamRecNone;
    }
    // A stored clip that the recorder no longer holds (deleted since, or lost with the recorder's memory at a
    // start) is not loaded again: the channel holds no clip, as a delete leaves it.
    if (IsRamRecClip(m_state->activeClipId) && m_pMeta != nullptr && !CheckInList(m_state->activeClipId)) {
        m_state->activeClipId = 0;
    }
    // A still is usable if the common object finds a slot for its fill. If still 40 is recalled
    // without one while still 12 was loaded, the number goes back to 12. A usable still is sent to
    // the driver only if the channel is in still mode.
    const bool hasFill = m_pcRamRecCommon != nullptr &&
                         m_pcRamRecCommon->GetRelatedHWStill(m_state->activeStillId) != kRamRecNone;
    if (hasFill && m_state->activeClipId == kRamRecStillClip) {
        DriveStateStill();
    } else if (!hasFill) {
        m_state->activeStillId = kept;
    }
    return taken;
}

// Sends the stored settings to the driver, beginning with the search to the cue mark. It relies on
// m_state being complete, so a recall has to be finished before it.
void CRamRecChannel::DriveState()
{
    DriveTargetSearch(m_state->vtrCtl.cueUpMark);
    CRamRecChannelBaseDriver& driver = *m_pcRamRecChannelDrv;
    driver.DriveClipID();
    driver.DriveSource();
    driver.DriveReadOutStill();
    driver.DriveReadOutPlay();
    driver.DriveRecordLen();
    driver.DrivePlayMode();
    driver.DrivePlayOffset();
    driver.DrivePlayLoopCount();
    driver.DriveMarkIn(TBinaryTime(m_state->vtrCtl.inMark));
    driver.DriveMarkOut(TBinaryTime(m_state->vtrCtl.outMark));
    // A recalled state may bring another motion or source, and the tally depends on both.
    public_TriggerTally = true;
}

void CRamRecChannel::DriveStateStill()
{
    if (m_pcRamRecCommon == nullptr) {
        return;
    }
    const std::uint16_t still = m_state->activeStillId;
    // The channel's own stepping goes on from the recalled still, not from where it stood before.
    m_keyStillIdx = still;
    // A key channel with a key mode switched on shows the key picture of the still; in other cases
    // the channel loads the fill picture under the same still number.
    const bool keyed = IsKeyChannel(m_tCdCo.co) && KeyMode() != 0;
    SetLoadStillParameter(keyed ? m_pcRamRecCommon->GetKeyHWStill(still)
                                : m_pcRamRecCommon->GetRelatedHWStill(still));
}

// Only the record states pass tally on to the input: a playing channel shows its memory, not its input.
void CRamRecChannel::MakeTally(int colour, std::uint8_t)
{
    const std::uint8_t state = m_state->vtrCtl.tmcState;
    // Tally goes on in stop and in the three record states; in any other state the walk ends at
    // this channel.
    if (state != kTmcStop && state != kTmcRecord && state != kTmcRecordNewClip &&
        state != kTmcRecordIntoClip) {
        return;
    }
    // When SetTally refuses, neither the input nor the common object hears of the tally.
    if (!SetTally(m_tCdCo, kTallyWholeObject)) {
        return;
    }
    std::uint8_t keyword = 0;
    // The source is resolved to the object behind it and the keyword of its output. MakeTally on
    // that object continues the walk towards the picture's origin.
    const _TCmdDestObj input = GetCoCdOfInput(m_state->source, keyword);
    if (auto* object = FindObject<CVideoObject>(input)) {
        object->MakeTally(colour, keyword);
    }
    if (m_pcRamRecCommon != nullptr) {
        m_pcRamRecCommon->MakeTally(colour, 0, m_tCdCo);
    }
}

void CRamRecChannel::CheckFeedback()
{
    // Without a driver there are no change bits, so the branches below that ask the driver for a
    // clip or still are not reached.
    const int changes = m_pcRamRecChannelDrv != nullptr ? m_pcRamRecChannelDrv->CheckFeedback() : 0;
    if ((changes & kChangePosition) != 0) {
        SetFeedbackBit(VtrKeyword::VtrState);
    }
    // A recorder that never takes the still holds the transport no longer than the wait.
    const bool waitOver = m_stillRecording != 0 && (m_stillRecordWait == 0 || --m_stillRecordWait == 0);
    // A reported tape motion and an expired wait both release the transport, and the panels get
    // the transport state that now holds.
    if ((changes & kChangeTapeMotion) != 0 || waitOver) {
        m_stillRecording = 0;
        SetFeedbackBit(VtrKeyword::Tmc);
    }
    if ((changes & kChangeTally) != 0) {
        public_TriggerTally = true;
    }
    if ((changes & kChangeNewClip) != 0) {
        SetFeedbackBit(Kw::LoadClip);
    }
    if ((changes & kChangeClipMeta) != 0 && m_pcRamRecCommon != nullptr) {
        m_pcRamRecCommon->SetFeedbackClipInfo(m_pcRamRecChannelDrv->RecordedClip());
    }
    if ((changes & kChangeStillMeta) != 0 && m_pcRamRecCommon != nullptr) {
        // The still that was recorded: a memory recall may have loaded another one before the recorder
        // confirmed it.
        m_pcRamRecCommon->SetFeedbackStillInfo(m_tCdCo.co, m_pcRamRecChannelDrv->RecordedStill());
    }
    if ((changes & kChangeStillUnrecorded) != 0 && m_pcRamRecCommon != nullptr) {
        m_pcRamRecCommon->ForgetUnrecordedStill(m_pcRamRecChannelDrv->UnrecordedStillSlot());
    }
    if ((changes & kChangeStillStep) != 0) {
        SetFeedbackBit(Kw::LoadStill);
    }
    if ((changes & kChangeInput) != 0) {
        SetFeedbackBit(Kw::Source);
    }
    if ((changes & kChangeFreeFields) != 0) {
        SetFeedbackBit(Kw::FreeNumOfFields);
    }
    if ((changes & kChangeBreakOut) != 0) {
        SetFeedbackBit(Kw::BreakOut);
    }
}

// The transport.

void CRamRecChannel::Transport(RamRecCommand command)
{
    // The single way for plain transport commands to the driver, which takes the command as its
    // number.
    m_pcRamRecChannelDrv->DrivePlay(static_cast<std::uint8_t>(command));
}

void CRamRecChannel::DriveStop()
{
    Transport(RamRecCommand::Stop);
}

void CRamRecChannel::DrivePause()
{
    Transport(RamRecCommand::Pause);
}

void CRamRecChannel::DrivePlay()
{
    Transport(RamRecCommand::Play);
}

void CRamRecChannel::DriveRecord()
{
    // ParseMessage holds back the keyword during a still recording; this test also covers a record
    // command that does not come through a message.
    if (m_stillRecording == 0) {
        Transport(RamRecCommand::Record);
    }
}

void CRamRecChannel::DriveShuttle(std::int32_t speed)
{
    // A speed of exactly kShuttleFull is already a fast forward and one of exactly -kShuttleFull a
    // rewind. Any speed between them goes to the driver as a variable shuttle.
    if (speed >= kShuttleFull) {
        Transport(RamRecCommand::FastForward);
    } else if (speed <= -kShuttleFull) {
        Transport(RamRecCommand::Rewind);
    } else {
        m_pcRamRecChannelDrv->DrivePlayShuttle(speed);
    }
}

void CRamRecChannel::DriveTargetSearch(const BcdTime& timecode)
{
    m_pcRamRecChannelDrv->DrivePlayGoto(TBinaryTime(timecode));
}

void CRamRecChannel::DriveMarkIn(const BcdTime& timecode)
{
    m_pcRamRecChannelDrv->DriveMarkIn(TBinaryTime(timecode));
}

void CRamRecChannel::DriveMarkOut(const BcdTime& timecode)
{
    m_pcRamRecChannelDrv->DriveMarkOut(TBinaryTime(timecode));
}

// In still mode a step changes the picture, otherwise it moves the clip by one step. For a clip a
// direction of 0 stops the transport.
void CRamRecChannel::DriveStep(std::int32_t direction)
{
    if (m_state->activeClipId == kRamRecStillClip) {
        StepStill(direction);
        return;
    }
    if (direction > 0) {
        Transport(RamRecCommand::StepForward);
    } else if (direction < 0) {
        Transport(RamRecCommand::StepBack);
    } else {
        Transport(RamRecCommand::Stop);
    }
}

// In still mode a step goes to the next still that has a picture.
void CRamRecChannel::StepStill(std::int32_t direction)
{
    if (m_pcRamRecCommon == nullptr) {
        return;
    }
    const bool ownSteps = KeyMode() == kKeyModeStepOwn;
    const int step = direction > 0 ? 1 : -1;
    // The search starts beside the current still and tries one number after another. With still 7
    // loaded and 8 and 9 empty, a step forward lands on 10.
    int start = m_state->activeStillId + step;
    if (ownSteps) {
        if (m_keyStillIdx == kRamRecNone) {
            // The first own step has no position yet and takes over the one beside the active
            // still. Stepping back from still 0 gives -1, which would wrap to a huge number in the
            // unsigned index, so it is held at 0.
            m_keyStillIdx = static_cast<std::uint16_t>(std::max(start, 0));
        } else {
            start = m_keyStillIdx + step;
        }
    }
    // There is no wrap from the last still to the first. If no further still has a picture, the
    // loop ends and the loaded one stays.
    for (int n = start; n >= 0 && n <= kRamRecLastStill; n += step) {
        const auto still = static_cast<std::uint16_t>(n);
        const std::uint16_t slot = m_pcRamRecCommon->GetRelatedHWStill(still);
        if (slot == kRamRecNone) {
            continue;
        }
        if (ownSteps) {
            // For its own steps the channel needs a key picture as well as the fill, so stills
            // without one are passed over.
            if (m_pcRamRecCommon->GetKeyHWStill(still) == kRamRecNone) {
                continue;
            }
            // Here activeStillId and the feedback bits are left alone; just the channel's own
            // position moves on.
            m_pcRamRecCommon->LoadRelatedChannel(m_tCdCo.co, still);
            m_keyStillIdx = still;
            return;
        }
        // The driver looks at the same state block, so the new number has to be stored before the
        // Drive calls below.
        m_state->activeStillId = still;
        SetLoadStillParameter(slot);
        m_pcRamRecCommon->LoadRelatedChannel(m_tCdCo.co, still);
        SetFeedbackBits({Kw::LoadStill, Kw::PlayOffset, Kw::ReadOutStill});
        DriveTargetSearch(m_state->vtrCtl.cueUpMark);
        if (direction > 0) {
            m_pcRamRecChannelDrv->DriveClipID();
        }
        m_pcRamRecChannelDrv->DrivePlayOffset();
        m_pcRamRecChannelDrv->DriveReadOutStill();
        m_pcRamRecChannelDrv->DriveRecordLen();
        // Keeps the own position level with the active still, so a later change to own stepping
        // starts from the picture on show.
        m_keyStillIdx = still;
        return;
    }
}

// The scrub of a transition: the amount moves the channel between its marks, on a frame of the right field.
void CRamRecChannel::SetTransitionAmount(std::uint16_t amount)
{
    const TVtrCtlOperational& vtr = m_state->vtrCtl;
    // Both marks have to be set and the in mark has to lie before the out mark; otherwise the
    // channel stays where it is. The distance is therefore positive from here on.
    if (vtr.inMarkValid == 0 || vtr.outMarkValid == 0) {
        return;
    }
    const TBinaryTime in(vtr.inMark);
    const TBinaryTime out(vtr.outMark);
    if (!(in < out)) {
        return;
    }
    const std::int64_t distance = std::int64_t{out.Fields()} - in.Fields();
    // Far-apart marks would overflow a 32-bit product.
    auto position = static_cast<std::int32_t>(std::int64_t{amount} * distance / 32767);
    const bool secondField = os::sysClkField() != 0;
    // During the second field the position has to be odd and during the first even, counted from
    // the in mark. A position of 50 becomes 51 in the second field and stays 50 in the first.
    if (secondField == (position % 2 == 0)) {
        ++position;
    }
    if (Debugs(kDebugMessages)) {
        DebugPrint("%#x %#x", static_cast<unsigned>(os::sysClkField()), static_cast<unsigned>(in.Fields()));
    }
    // The position is relative, so it is added to the in mark to get the timecode to go to.
    TBinaryTime target = in;
    target += position;
    m_pcRamRecChannelDrv->DrivePlayGoto(target);
}

bool CRamRecChannel::OnShowState()
{
    os::printf("******* CRamRecChannel *******\n");
    os::printf("sizeof(TRamRecChannelOperational)=0x%-4.4lx\n",
               static_cast<unsigned long>(sizeof(TRamRecChannelOperational)));
    os::printf("source=%u\n", m_state->source.input);
    os::printf("vtrCtl.tmcState=%d\n", m_state->vtrCtl.tmcState);
    const TRamRecChannelOperational& area = *m_state;
    // Get() turns the stored little-endian values into plain integers, as printf cannot take the
    // wrapper types through its variable arguments.
    os::printf("record area %d,%d..%d,%d  play area %d,%d..%d,%d  play out at %d,%d\n", area.recX.Get(),
               area.recY.Get(), area.endRecX.Get(), area.endRecY.Get(), area.playX.Get(), area.playY.Get(),
               area.endPlayX.Get(), area.endPlayY.Get(), area.playOutPosX.Get(), area.playOutPosY.Get());
    os::printf("activeClipId=%d\n", m_state->activeClipId.Get());
    os::printf("activeStillId=%d\n", m_state->activeStillId.Get());
    os::printf("m_indexInTAppset=%d\n", static_cast<int>(m_volatile.m_indexInTAppset));
    const BcdTime& length = m_state->recordLen;
    os::printf("recordLen %d %d %d %d\n", length[0], length[1], length[2], length[3]);
    const BcdTime& max = m_volatile.recordLenMax;
    os::printf("recordLenMax %d %d %d %d\n", max[0], max[1], max[2], max[3]);
    os::printf("bounce %d\n", m_state->bounce);
    os::printf("breakOut %d  breakOutPreSelect %#x\n", m_volatile.breakOut, m_state->breakOutPreSelect);
    os::printf("playMode %d \n", m_state->playMode);
    os::printf("readout still %d\n", m_state->readOutStill);
    os::printf("readout play %d\n", m_state->readOutPlay);
    os::printf("static Key %d\n", m_state->staticKey);
    os::printf("Positioner %d Hold %d\n", m_state->positioner, m_state->holdPosition);
    os::printf("Video standard %#x\n", static_cast<unsigned>(m_videoStandard));
    os::printf("Driver :\n");
    // The driver and the tape machine part print their own state after the channel's, so the
    // driver has to exist by then.
    m_pcRamRecChannelDrv->OnShowState();
    CWuvVtrDev::OnShowState();
    return true;
}

}  // namespace mixer
