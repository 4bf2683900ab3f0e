/*
 * Drives a tape-style device for panels, memories and timelines. Panel messages go through a table
 * indexed by keyword, while timelines enter through TimelineTMC; the motions commanded there end
 * in the Drive methods. The operational block belongs to the device class and is reached through
 * ptVtrCtl, which stays null until Init supplies it, so the methods test it first. m_setSpeed
 * holds the commanded speed in 16.16 fixed point. Init also subscribes to two system events: one
 * refreshes the panels' feedback, the other counts down a panel's jog field by field and stops it.
 */
#include "mixer/transport/wuv_vtr_dev.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/core/scheduling/field_slices.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mixer {
namespace {

// Lever modes of ConvSpeed, named by the tape-motion command that uses them.
constexpr int kShuttleLever = VTRCTL_SHUTTLE;
constexpr int kJogBall = VTRCTL_JOG;
constexpr int kVariableLever = VTRCTL_VARIABLE;

// A speed in 1/256 of normal play becomes 16.16 fixed point.
constexpr std::int32_t kSpeedUnit = 256;

// The shuttle lever stands still within this distance of its middle, and reaches 32 times normal speed.
constexpr std::int32_t kShuttleMiddle = 16384;
constexpr std::int32_t kShuttleDeadBand = 400;
constexpr std::int32_t kShuttleFastest = 8192;

// The variable lever's stand-still point lies a quarter of the way; it reaches three times normal speed
// forward and normal speed backward.
constexpr std::int32_t kVariableStill = 8192;
// The dead zone is lopsided: lever values 7993 to 8791 stand still around 8192.
constexpr std::int32_t kVariableDeadBack = 200;
constexpr std::int32_t kVariableDeadForward = 600;
constexpr std::int32_t kVariableFastest = 768;
constexpr std::int32_t kVariableSlowest = -256;

constexpr std::int32_t kJogFastest = 256;
// Track ball value 4 gives 64, a quarter of normal speed; from 16 on the clamp holds it at normal
// speed.
constexpr std::int32_t kJogScale = 16;

// The square makes the lever fine near the middle. At 24576 the deflection is 8192, q is 487, q *
// q / 4000 is 59 and the speed 1941, about 7.6 times normal. At the end stop q is 998 and the
// quotient 249, which gives exactly 8192. The integer division also yields 0 for q below 64.
std::int32_t ShuttleSpeed(std::int32_t value)
{
    const std::int32_t deflection = value - kShuttleMiddle;
    if (deflection > -kShuttleDeadBand && deflection < kShuttleDeadBand) {
        return 0;
    }
    const std::int32_t q = (std::abs(deflection) - kShuttleDeadBand) / 16;
    const std::int32_t speed = std::min((q * q / 4000) * kShuttleFastest / 249, kShuttleFastest);
    return deflection < 0 ? -speed : speed;
}

// Linear on both sides. At 16384 q is 474 and the speed 243, just under normal play. At 32767 q is
// 1498, which gives 769, and the clamp brings it to 768; at 0 q is 499, which gives -256.
std::int32_t VariableSpeed(std::int32_t value)
{
    const std::int32_t deflection = value - kVariableStill;
    if (deflection > -kVariableDeadBack && deflection < kVariableDeadForward) {
        return 0;
    }
    const std::int32_t dead = deflection < 0 ? kVariableDeadBack : kVariableDeadForward;
    const std::int32_t q = (std::abs(deflection) - dead) / 16;
    const std::int32_t speed = q * kVariableFastest / 1496;
    return std::clamp(deflection < 0 ? -speed : speed, kVariableSlowest, kVariableFastest);
}

// Lever modes report the direction of the commanded speed on top of their base status.
std::uint8_t WithDirection(ETmcStatus base, std::int32_t speed)
{
    if (speed == 0) {
        return base;
    }
    return static_cast<std::uint8_t>(base + (speed > 0 ? 1 : 2));
}

// The bytes are BCD, so hex output shows the decimal digits. Flag bits are not masked and show up
// in the digits.
void PrintTime(const char* label, const BcdTime& time)
{
    os::printf("%s%02x:%02x:%02x:%02x\n", label, time[0], time[1], time[2], time[3]);
}

}  // namespace

// Numbers without a handler of their own, 0 to 64 and the gaps such as 72 and 73, keep KwDefault,
// so no entry is a null pointer to call.
constexpr std::array<CWuvVtrDev::Handler, kLastVtrKeyword + 1> CWuvVtrDev::MakeTable()
{
    std::array<Handler, kLastVtrKeyword + 1> table{};
    table.fill(&CWuvVtrDev::KwDefault);
    const auto put = [&table](VtrKeyword keyword, Handler handler) {
        table[static_cast<std::size_t>(keyword)] = handler;
    };
    put(VtrKeyword::Tmc, &CWuvVtrDev::KwTMC);
    put(VtrKeyword::StandBy, &CWuvVtrDev::KwStandBy);
    put(VtrKeyword::TrackBall, &CWuvVtrDev::KwTrackBall);
    put(VtrKeyword::TBar, &CWuvVtrDev::KwTBar);
    put(VtrKeyword::Goto, &CWuvVtrDev::KwGoto);
    put(VtrKeyword::InMark, &CWuvVtrDev::KwInMark);
    put(VtrKeyword::OutMark, &CWuvVtrDev::KwOutMark);
    put(VtrKeyword::AutoCue, &CWuvVtrDev::KwAutoCue);
    put(VtrKeyword::VtrState, &CWuvVtrDev::KwVtrState);
    put(VtrKeyword::GetAllFileID, &CWuvVtrDev::KwGetAllFileID);
    put(VtrKeyword::FileID, &CWuvVtrDev::KwFileID);
    put(VtrKeyword::Duration, &CWuvVtrDev::KwDuration);
    put(VtrKeyword::StartFile, &CWuvVtrDev::KwStartFile);
    put(VtrKeyword::ActiveFilename, &CWuvVtrDev::KwActiveFilename);
    put(VtrKeyword::IsFileHandling, &CWuvVtrDev::KwIsFileHandling);
    return table;
}

constinit const std::array<CWuvVtrDev::Handler, kLastVtrKeyword + 1> CWuvVtrDev::kwFuncVtrCtl =
    CWuvVtrDev::MakeTable();

CWuvVtrDev::CWuvVtrDev(CVideoObject& owner, std::uint8_t deviceIndex)
    : m_owner(owner), m_deviceIndex(deviceIndex)
{
}

// The event registrations hold this object's address, so they must end before it does.
CWuvVtrDev::~CWuvVtrDev()
{
    if (m_listening) {
        StopListening<&CWuvVtrDev::InitCP>(SystemEvent::PanelInNormalOperation, this);
        StopListening<&CWuvVtrDev::JogTout>(SystemEvent::FieldTick, this);
    }
}

bool CWuvVtrDev::Init(TVtrCtlOperational* block, _TCmdDestObj cmdDest)
{
    ptVtrCtl = block;
    m_cmdDest = cmdDest;
    m_cueUp = 0;
    m_jogActive = 0;
    m_revPlay = 0;
    m_setSpeed = 0;
    m_pEventManager = CEventManager::GetInstance();
    // Init may run again with another block; the flag prevents a second registration. Without an
    // event manager it stays false, and a later Init tries again.
    if (!m_listening && m_pEventManager != nullptr) {
        Listen<&CWuvVtrDev::InitCP>(SystemEvent::PanelInNormalOperation, this);
        Listen<&CWuvVtrDev::JogTout>(SystemEvent::FieldTick, this);
        m_listening = true;
    }
    // Only now does a null block count as failure: the listeners above are registered in any case
    // and cope with it.
    if (ptVtrCtl == nullptr) {
        return false;
    }
    // The block travels in state files, so an old command or connection status could otherwise
    // pass for the present one.
    ptVtrCtl->tmcState = VTRCTL_STOP;
    ptVtrCtl->connected = 0;
    ptVtrCtl->sessionActive = 0;
    return true;
}

void CWuvVtrDev::ParseMessage(CVideoObjectMsg& msg)
{
    // The table ends at keyword 85, so a higher number must not reach it. Such a message is left
    // exactly as it came.
    if (msg.keyword > kLastVtrKeyword) {
        return;
    }
    // Keeps the handlers in the table from being entered without a block.
    if (ptVtrCtl == nullptr) {
        KwDefault(msg);
        return;
    }
    (this->*kwFuncVtrCtl[msg.keyword])(msg);
}

void CWuvVtrDev::KwDefault(CVideoObjectMsg& msg)
{
    msg.bfd.fromSocket = false;
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CWuvVtrDev::InitCP()
{
    SetFeedback({VtrKeyword::Goto, VtrKeyword::InMark, VtrKeyword::OutMark});
}

void CWuvVtrDev::JogTout()
{
    // While a request goes in slices the panels' jog moves wait behind it: its fields are not the jog's.
    if (CFieldSlices::Busy()) {
        return;
    }
    const std::uint32_t now = os::tickGet();
    // Counts a clock tick once, even if the event comes several times within it. m_jogCounted lets
    // the very first call through, when there is no earlier tick to compare with.
    if (m_jogCounted && now == m_jogCountedTick) {
        return;
    }
    m_jogCounted = true;
    m_jogCountedTick = now;
    if (m_jogActive == 0 || m_jogTimeout == 0) {
        return;
    }
    // A timeout of 2 becomes 1 on the first counted tick and stops the jog on the second. It then
    // rests at 0, which the test above takes as nothing to count.
    if (--m_jogTimeout == 0) {
        m_setSpeed = 0;
        DriveJog(0);
    }
}

// The lever functions work in 1/256 of normal speed, and kSpeedUnit brings that to 16.16: full
// shuttle is 8192 * 256 = 0x200000, 32 times normal. An unknown mode stands still.
std::int32_t CWuvVtrDev::ConvSpeed(std::int16_t value, int mode)
{
    switch (mode) {
    case kShuttleLever:
        return ShuttleSpeed(value) * kSpeedUnit;
    case kJogBall:
        return std::clamp(value * kJogScale, -kJogFastest, kJogFastest) * kSpeedUnit;
    case kVariableLever:
        return VariableSpeed(value) * kSpeedUnit;
    default:
        return 0;
    }
}

std::uint8_t CWuvVtrDev::GetCurrentTMCStatus() const
{
    if (ptVtrCtl == nullptr) {
        return TMC_STATUS_UNKNOWN;
    }
    // Commands and statuses are numbered differently, STILL being 5 as a command and 3 as a
    // status, so tmcState cannot be passed on directly. Commands without a status, such as pause
    // or the single steps, report unknown.
    switch (ptVtrCtl->tmcState) {
    case VTRCTL_STOP:
        return TMC_STATUS_STOP;
    case VTRCTL_PLAY:
        return TMC_STATUS_PLAY;
    case VTRCTL_REV_PLAY:
        return TMC_STATUS_REV_PLAY;
    case VTRCTL_STILL:
        return TMC_STATUS_STILL;
    case VTRCTL_FAST_FORWARD:
        return TMC_STATUS_FAST_FORWARD;
    case VTRCTL_REWIND:
        return TMC_STATUS_REWIND;
    case VTRCTL_SHUTTLE:
        // Backward shuttle, for example, gives 6 + 2 = 8.
        return WithDirection(TMC_STATUS_SHUTTLE, m_setSpeed);
    case VTRCTL_JOG:
        return WithDirection(TMC_STATUS_JOG, m_setSpeed);
    case VTRCTL_VARIABLE:
        return WithDirection(TMC_STATUS_VARIABLE, m_setSpeed);
    case VTRCTL_RECORD:
        return TMC_STATUS_RECORD;
    default:
        return TMC_STATUS_UNKNOWN;
    }
}

// `out` is also an input: with `keep` the caller's own time stays and is at most masked. Without a
// block it is likewise left in place.
void CWuvVtrDev::GetCurrentTimecode(bool keep, bool raw, BcdTime& out) const
{
    if (!keep && ptVtrCtl != nullptr) {
        out = ptVtrCtl->tc;
    }
    if (!raw) {
        out = MaskTimecode(out);
    }
}

BcdTime CWuvVtrDev::MaskTimecode(const BcdTime& time)
{
    return {static_cast<std::uint8_t>(time[0] & kBcdHoursMask),
            static_cast<std::uint8_t>(time[1] & kBcdMinutesMask),
            static_cast<std::uint8_t>(time[2] & kBcdSecondsMask),
            static_cast<std::uint8_t>(time[3] & kBcdFramesMask)};
}

bool CWuvVtrDev::GetTimecode(BcdTime& out, VtrTime which, bool mask) const
{
    if (!HasTimecode() || ptVtrCtl == nullptr) {
        return false;
    }
    // Marks are given without regard to their valid flags; a caller that cares has to read those
    // in the block. When the result is false, `out` is unchanged.
    switch (which) {
    case VtrTime::Current:
        out = ptVtrCtl->tc;
        break;
    case VtrTime::CueUp:
        out = ptVtrCtl->cueUpMark;
        break;
    case VtrTime::In:
        out = ptVtrCtl->inMark;
        break;
    case VtrTime::Out:
        out = ptVtrCtl->outMark;
        break;
    default:
        return false;
    }
    if (mask) {
        out = MaskTimecode(out);
    }
    return true;
}

bool CWuvVtrDev::GetTimecode(TBinaryTime& out, VtrTime which) const
{
    BcdTime time{};
    if (!GetTimecode(time, which, false)) {
        return false;
    }
    out = TBinaryTime(time);
    return true;
}

// The device is the memory's or timeline's now: a panel's jog that was about to run out must not stop the
// motion commanded here a few fields later.
void CWuvVtrDev::TimelineTMC(std::uint32_t command, const TBinaryTime& value)
{
    // A number beyond Reverse matches no case below, so it must not cancel a running jog either.
    if (command <= static_cast<std::uint32_t>(TimelineTmc::Reverse)) {
        m_jogTimeout = 0;
    }
    // The limits are -128 times normal speed and just under +128 times. Only the variable,
    // shuttle, jog and step commands use the result.
    const std::int32_t speed = std::clamp(value.Speed(), kVtrSlowestSpeed, kVtrWindSpeed);
    switch (static_cast<TimelineTmc>(command)) {
    case TimelineTmc::Stop:
        DriveStopFromTimeline();
        break;
    case TimelineTmc::Play:
        DrivePlay();
        break;
    case TimelineTmc::Variable:
        DriveVariable(speed);
        break;
    case TimelineTmc::Shuttle:
        DriveShuttle(speed);
        break;
    case TimelineTmc::Jog:
        DriveJog(speed);
        break;
    case TimelineTmc::Step:
        DriveStep(speed);
        break;
    case TimelineTmc::Search:
        DriveTargetSearch(value.ToBcd());
        break;
    case TimelineTmc::SearchIn:
        // An unset mark makes the search do nothing, but a panel's jog timeout has been cancelled
        // by then.
        if (ptVtrCtl != nullptr && ptVtrCtl->inMarkValid != 0) {
            DriveTargetSearch(ptVtrCtl->inMark);
        }
        break;
    case TimelineTmc::SearchOut:
        if (ptVtrCtl != nullptr && ptVtrCtl->outMarkValid != 0) {
            DriveTargetSearch(ptVtrCtl->outMark);
        }
        break;
    case TimelineTmc::Record:
        DriveRecord();
        break;
    case TimelineTmc::Reverse:
        DriveVariable(-kVtrNormalSpeed);
        break;
    }
}

// The pointer leads into m_clipList and is good only until the list changes.
const CVTRClipInfo* CWuvVtrDev::GetClipInfo(int n) const
{
    if (n < 0 || static_cast<std::size_t>(n) >= m_clipList.size()) {
        return nullptr;
    }
    return &m_clipList[static_cast<std::size_t>(n)];
}

// Writes the in mark's flag and four time bytes, then the same for the out mark, ten bytes in all.
// RecallExtra reads them in this order, so the two must change together. Returns 0 when nothing
// was written.
int CWuvVtrDev::SaveExtra(std::span<std::uint8_t> dst)
{
    if (ptVtrCtl == nullptr || dst.size() < kMarkRecordSize) {
        return 0;
    }
    std::uint8_t* out = dst.data();
    *out++ = ptVtrCtl->inMarkValid;
    out = std::copy(ptVtrCtl->inMark.begin(), ptVtrCtl->inMark.end(), out);
    *out++ = ptVtrCtl->outMarkValid;
    std::copy(ptVtrCtl->outMark.begin(), ptVtrCtl->outMark.end(), out);
    return kMarkRecordSize;
}

int CWuvVtrDev::RecallExtra(ByteSpan src, std::uint16_t /*options*/)
{
    if (!ASSERT_TEXT(src.size() == kMarkRecordSize, "FALSE") || ptVtrCtl == nullptr) {
        return 0;
    }
    ByteReader reader(src);
    ptVtrCtl->inMarkValid = reader.U8();
    ptVtrCtl->inMark = reader.Read<BcdTime>();
    ptVtrCtl->outMarkValid = reader.U8();
    ptVtrCtl->outMark = reader.Read<BcdTime>();
    // The marks must be in the block by now, because SearchIn takes its target from there and not
    // from the empty time passed along.
    if (ptVtrCtl->autoCue != 0 && ptVtrCtl->inMarkValid != 0) {
        TimelineTMC(static_cast<std::uint32_t>(TimelineTmc::SearchIn), TBinaryTime());
    }
    SetFeedback({VtrKeyword::InMark, VtrKeyword::OutMark});
    return kMarkRecordSize;
}

void CWuvVtrDev::OnShowState() const
{
    os::printf("*** CWuvVtrDev ***\n");
    if (ptVtrCtl != nullptr) {
        const TVtrCtlOperational& block = *ptVtrCtl;
        os::printf("tmcState=%d standby=%d speed=0x%x\n", block.tmcState, block.standby, block.speed.Get());
        PrintTime("TC=", block.tc);
        PrintTime("VITC=", block.vitc);
        PrintTime("TT=", block.tt);
        os::printf("local=%d connected=%d locked=%d eot=%d recInhibit=%d refMissing=%d cassetteOut=%d\n",
                   block.local, block.connected, block.locked, block.eot, block.recordInhibit,
                   block.referenceMissing, block.cassetteOut);
        os::printf("cueUpDone=%d sessionActive=%d\n", block.cueUpDone, block.sessionActive);
    }
    // -0x18000 prints as -1.500: the whole part is 1 and the remainder 0x8000 gives 500
    // thousandths. The sign is printed separately, or -0.500 would lose it with its whole part of
    // 0.
    const std::int32_t thousandths = static_cast<std::int32_t>(
        (static_cast<std::int64_t>(std::abs(m_setSpeed) % kVtrNormalSpeed) * 1000) / kVtrNormalSpeed);
    os::printf("setSpeed=0x%x (%s%d.%03d)\n", static_cast<std::uint32_t>(m_setSpeed),
               m_setSpeed < 0 ? "-" : "", std::abs(m_setSpeed) / kVtrNormalSpeed, thousandths);
    os::printf("cueUp=%d jogActive=%d revPlay=%d\n", m_cueUp, m_jogActive, m_revPlay);
    if (ptVtrCtl != nullptr) {
        os::printf("inMark valid=%d ", ptVtrCtl->inMarkValid);
        PrintTime("", ptVtrCtl->inMark);
        os::printf("outMark valid=%d ", ptVtrCtl->outMarkValid);
        PrintTime("", ptVtrCtl->outMark);
        PrintTime("cueUpMark=", ptVtrCtl->cueUpMark);
        os::printf("autoCue=%d tbar=%d trackBall=%d\n", ptVtrCtl->autoCue, ptVtrCtl->tbar.Get(),
                   ptVtrCtl->trackBall.Get());
    }
    os::printf("isFileHandling=%d clip=\"%s\" clipCount=%u isUpdating=%d\n", isFileHandling,
               m_clipName.data(), m_clipCount, isUpdating);
    for (const CVTRClipInfo& clip : m_clipList) {
        os::printf("  %s %u\n", clip.getName(), clip.getLength());
    }
}

void CWuvVtrDev::SetFeedback(std::initializer_list<VtrKeyword> keywords)
{
    for (const VtrKeyword keyword : keywords) {
        m_owner.SetFeedbackBit(keyword);
    }
}

// For a message marked as unicast feedback the owner's feedback bits stay as they are.
void CWuvVtrDev::MarkFeedback(const CVideoObjectMsg& msg, std::initializer_list<VtrKeyword> keywords)
{
    if (!msg.bfd.feedbackUnicast) {
        SetFeedback(keywords);
    }
}

}  // namespace mixer
