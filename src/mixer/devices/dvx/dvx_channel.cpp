/*
 * Runs one channel of the DVx engine: keywords, loops from transitions and hardware polls change
 * its state, and the channel driver carries that state to the hardware. Init hands the driver
 * pointers to the operational and volatile state, so a field is set here first and the matching
 * Drive call follows. Keywords go through ParseMessage to the transport or to the keyword table.
 * In the other direction, CheckFeedback polls the driver and TakeHardwareChanges turns the
 * reported bits into new sources, feedback and tally. While loopMode is set, the source list comes
 * from the transition's streams instead of the shown frame.
 */
#include "mixer/devices/dvx/dvx_channel.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/tally/tally_walk.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

using Kw = DVxChannelKeyword;

constexpr std::uint32_t kDebugMask = 0xfffc;
// The shuttle speed, 8388607 either way, from which DriveShuttle changes to the plain fast forward
// and rewind commands.
constexpr std::int32_t kShuttleFull = 0x7FFFFF;
constexpr std::size_t kShownIdent = 11;

// The position in DVxCoTable is the channel index. A co that is not in the table also gives 0, so
// the caller cannot tell it from the first entry.
std::uint8_t ChannelIndexOf(std::uint8_t co)
{
    for (std::uint8_t c = 0; c < DVxCoTable.size(); ++c) {
        if (DVxCoTable[c] == co) {
            return c;
        }
    }
    return 0;
}

}  // namespace

// The transport base takes a reference to this same object as its video object. That works because
// CVideoObject stands first in the base list and is already constructed by then.
CDVxChannel::CDVxChannel() : CWuvVtrDev(static_cast<CVideoObject&>(*this), 0)
{
    UseKeywords(kwFuncDVxChannel);
    m_lastKeyword = static_cast<std::uint8_t>(Kw::Last);
    SetDebug(kDebugMask);
}

CDVxChannel::~CDVxChannel() = default;

// The order matters: BindState settles where m_state points, and the transport, the driver and the
// writes below all use that pointer. The channel index must also be known before the driver is
// made. A false result means that the state binding or the transport failed, but the rest of the
// set-up has still been done.
bool CDVxChannel::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    const bool stored = BindState(m_state, state, cdCo, "DVxChannel");
    const bool device = CWuvVtrDev::Init(&m_state->vtrCtl, cdCo);
    // The channel is a part of the frame: always there, and ready.
    m_state->vtrCtl.connected = 1;
    m_state->vtrCtl.sessionActive = 1;
    m_state->vtrCtl.cassetteOut = 0;
    m_channelIdx = ChannelIndexOf(cdCo.co);
    m_volatile.m_indexInTAppset = m_channelIdx;
    m_pcDVxChannelDrv = std::make_unique<CDVxChannelDriver>(cdCo, m_state, &m_volatile, m_channelIdx);
    ASSERT_TEXT(m_pcDVxChannelDrv != nullptr, "m_pcDVxChannelDrv != NULL");
    // The later uses of this pointer test it for null, so a channel without its store still runs,
    // but without the store's part of the work.
    m_pcDVxCommon = FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo});
    ASSERT_TEXT(m_pcDVxCommon != nullptr, "m_pcDVxCommon != NULL");
    return stored && device;
}

// Needs the index that Init works out; before that it would pick entry 0. The modulo keeps the
// index inside the array: with four entries, index 4 would land on entry 0.
void CDVxChannel::InitApplicationSettings()
{
    TAppSet* settings = FindAppSet(GetApplication());
    if (!ASSERT_TEXT(settings != nullptr, "ptAppSet != NULL")) {
        m_ptDVxApp = nullptr;
        return;
    }
    m_ptDVxApp = &settings->dvxChannel[m_channelIdx % settings->dvxChannel.size()];
}

void CDVxChannel::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd,
                 m_tCdCo.co, msg.keyword);
}

// No keyword of a channel is one of its group's: the table's group column is clear throughout, so the store's
// forwarding (CDVxCommon::ParseMessageClients) is reached only by those who call it.
void CDVxChannel::ParseMessage(CVideoObjectMsg& msg)
{
    if (Traces(1)) {
        DebugPrint("CDVxChannel::ParseMessage() : co=0x%-2.2x kw=0x%-2.2x\n", m_tCdCo.co, msg.keyword);
    }
    ParseGroupMessage(msg);
}

// Sorts a keyword three ways: the transport's range goes to the VTR base, edit keywords pass only
// in edit mode, and the rest go to the keyword table. For example, EditFreeze (118) is dropped
// while the channel plays, whereas ChannelMode (128) lies above the edit range and always gets
// past the edit check.
void CDVxChannel::ParseGroupMessage(CVideoObjectMsg& msg)
{
    if (msg.keyword >= kFirstVtrKeyword && msg.keyword <= kLastVtrKeyword) {
        CWuvVtrDev::ParseMessage(msg);
        return;
    }
    const bool editKeyword = msg.keyword >= static_cast<std::uint8_t>(Kw::EditGotoDVxFrame) &&
                             msg.keyword <= static_cast<std::uint8_t>(Kw::EditNumDVxFramesFree);
    // The drop is silent: neither an answer nor an error is sent from here.
    if (editKeyword && msg.keyword <= m_lastKeyword && !InEditMode()) {
        return;
    }
    CVideoObject::ParseMessage(msg);
}

_TVideoInputNumber CDVxChannel::GetSource(EDVxVisibleSide side) const
{
    return side == EDVxVisibleSide::sourceFar ? m_state->sourceFar[0] : m_state->source[0];
}

// The bus number is ignored, since the channel has one picture: that of the visible side.
void CDVxChannel::TriggerCrosspointEvent(std::uint8_t) const
{
    AnnounceSource(m_volatile.visibleSide);
}

void CDVxChannel::AnnounceSource(EDVxVisibleSide side) const
{
    Trigger(SystemEvent::AuxCrosspointChanged, m_tCdCo.cd, m_tCdCo.co, GetSource(side));
}

// Sets the mode before driving it, because the driver reads the volatile state it shares with the
// channel. Edit and reload both end in edit mode, which opens the edit keywords. An unknown load
// mode changes and drives nothing.
void CDVxChannel::SelectEffect(std::uint8_t effectNo, EDVxLoadEffectMode mode)
{
    switch (mode) {
    case DVX_LOAD_PLAY:
        m_volatile.channelMode = DVX_CHANNEL_PLAY;
        break;
    case DVX_LOAD_EDIT:
    case DVX_LOAD_RELOAD:
        m_volatile.channelMode = DVX_CHANNEL_EDIT;
        break;
    default:
        return;
    }
    m_pcDVxChannelDrv->DriveChannelMode();
    m_pcDVxChannelDrv->DriveEffectNo(effectNo);
    SetFeedbackBits({Kw::EffectNo, Kw::ChannelMode});
}

// Only records the loop and marks the matching feedback; the hardware is not driven here. It must
// come before SetDveInput, which ignores streams while loopMode is 0.
void CDVxChannel::SetDveLoop(std::uint8_t loop)
{
    if (m_volatile.loopMode == loop) {
        return;
    }
    m_volatile.loopMode = loop;
    SetFeedbackBit(loop != 0 ? Kw::SourceExt : Kw::Source);
}

// The bank outputs that a transition loops through the channel become its source list.
void CDVxChannel::SetDveInput(FxStreams streams)
{
    if (m_volatile.loopMode == 0) {
        return;
    }
    m_fxStreamCount = 0;
    m_state->sourceNum = 0;
    // Streams beyond the size of the source list are left out.
    const std::size_t offered = std::min(streams.size(), kDVxSourceListSize);
    for (std::size_t i = 0; i < offered; ++i) {
        // Valid streams are packed together: if the first and third of three are valid, they land
        // in entries 0 and 1 and both counts become 2. Entries past the count keep their old
        // contents. If none is valid the count stays 0, and DriveSourceExt leaves the source
        // undriven.
        if (!streams[i].GetValid()) {
            continue;
        }
        m_fxStreams[m_fxStreamCount] = streams[i];
        m_state->source[m_fxStreamCount] = streams[i].GetInput();
        ++m_fxStreamCount;
        ++m_state->sourceNum;
    }
    DriveSourceExt();
    SetFeedbackBit(Kw::SourceExt);
}

void CDVxChannel::TransiClearFxStream(std::uint8_t bank)
{
    if (m_pcDVxCommon == nullptr) {
        return;
    }
    // An active architecture input of 1 is the case in which DriveSourceExt uses the key output.
    // In the other cases the store is given an empty stream list for this bank.
    if (m_pcDVxCommon->GetArchitectureInput(m_channelIdx, DVX_ARCH_ACTIVE) != 1) {
        m_pcDVxCommon->TransiCheckFxStream(bank, {}, m_tCdCo.co);
    }
}

// A looped bank reaches the channel on its key output or on its video output, as the input architecture says.
void CDVxChannel::DriveSourceExt()
{
    if (m_volatile.loopMode != 0 && m_fxStreamCount > 0) {
        const bool key = m_pcDVxCommon != nullptr &&
                         m_pcDVxCommon->GetArchitectureInput(m_channelIdx, DVX_ARCH_ACTIVE) == 1;
        const CFxStream& first = m_fxStreams[0];
        // loopInput has to be set before DriveSource is called. Only the first stream decides it,
        // and without a store the video output is taken.
        m_volatile.loopInput = static_cast<std::uint8_t>(key ? first.GetMeOutKeyInputNumber()
                                                             : first.GetMeOutVideoInputNumber());
        m_pcDVxChannelDrv->DriveSource();
    }
    // Raised even when no stream was there to drive, so that the tally also follows a loop that
    // has lost its inputs.
    public_TriggerTally = true;
}

int CDVxChannel::ReadDVxFrames(std::uint32_t first, std::uint32_t count, _TDVxFrame* frames)
{
    return m_pcDVxChannelDrv != nullptr ? m_pcDVxChannelDrv->ReadDVxFrames(first, count, frames) : 0;
}

int CDVxChannel::WriteDVxFrames(std::uint32_t first, std::uint32_t count, const _TDVxFrame* frames)
{
    return m_pcDVxChannelDrv != nullptr ? m_pcDVxChannelDrv->WriteDVxFrames(first, count, frames) : 0;
}

void CDVxChannel::CheckFeedback()
{
    if (m_pcDVxChannelDrv == nullptr) {
        return;
    }
    // A poll that reports nothing ends here, without taking the video lock.
    if (const int changes = m_pcDVxChannelDrv->CheckFeedback(); changes != 0) {
        TakeHardwareChanges(changes);
    }
}

// The frame that the hardware shows brings its own sources, unless the operator has held them. True when the
// visible side has changed.
bool CDVxChannel::TakeFrameSources()
{
    // Bit 0 holds the sources. With the value exactly 1, both sides are still marked for feedback;
    // a value such as 3 holds them without feedback.
    if ((m_state->sourceInhibit & 1) != 0) {
        if (m_state->sourceInhibit == 1) {
            SetFeedbackBits({Kw::Source, Kw::SourceFar});
        }
        return false;
    }
    const _TDVxStaticParams& frame = m_volatile.currentFrame.staticParams;
    bool visibleChanged = false;
    for (const EDVxVisibleSide side : {EDVxVisibleSide::source, EDVxVisibleSide::sourceFar}) {
        const bool near = side == EDVxVisibleSide::source;
        const _TVideoInputNumber fromFrame =
            _TVideoInputNumber::FromPacked(near ? frame.source : frame.sourceFar);
        _TVideoInputNumber& own = near ? m_state->source[0] : m_state->sourceFar[0];
        if (own == fromFrame) {
            continue;
        }
        own = fromFrame;
        // Only a change on the visible side counts for the result. If sourceFar alone differs
        // while the near side is visible, it is stored and fed back, but the result is false.
        visibleChanged = visibleChanged || side == m_volatile.visibleSide;
        SetFeedbackBit(near ? Kw::Source : Kw::SourceFar);
    }
    return visibleChanged;
}

// The poll runs beside the keywords: what it does to other objects (the store's lines, the buses that follow
// the channel, frame feedback) it does under the video lock, so that it never meets a handler half way.
void CDVxChannel::TakeHardwareChanges(int changes)
{
    const VideoLock lock;
    if ((changes & kDVxChangeLineFrames) != 0 && m_pcDVxCommon != nullptr) {
        m_pcDVxCommon->UpdateDVxLineNumFrames(kDVxWorkBuffer, m_channelIdx, m_volatile.lineNumFrames);
    }
    bool changed = false;
    if ((changes & kDVxChangeCurrentFrame) != 0) {
        if (m_pcDVxCommon != nullptr) {
            m_pcDVxCommon->UpdateDVxLine(m_channelIdx, m_volatile.currentFrame);
        }
        // A looped channel has its sources from SetDveInput, and the frame must not overwrite
        // them.
        if (m_volatile.loopMode == 0) {
            changed = TakeFrameSources();
        }
        // In edit mode the panels get the whole frame at once; otherwise only the keyword is
        // marked for feedback.
        if (InEditMode()) {
            FeedbackDVxFrame(FB_MULTICAST);
        } else {
            SetFeedbackBit(Kw::EditSetDVxFrame);
        }
    }
    if ((changes & kDVxChangeFramesFree) != 0) {
        SetFeedbackBit(Kw::EditNumDVxFramesFree);
    }
    changed = changed || (changes & kDVxChangeCrossbar) != 0;
    if ((changes & kDVxChangeTapeMotion) != 0) {
        SetFeedbackBit(VtrKeyword::Tmc);
    }
    if ((changes & kDVxChangeTapeState) != 0) {
        SetFeedbackBit(VtrKeyword::VtrState);
    }
    if ((changes & kDVxChangeControl) != 0) {
        SetFeedbackBit(Kw::Control);
    }
    if ((changes & kDVxChangeTally) != 0) {
        public_TriggerTally = true;
    }
    // With 0x40 (crossbar) alone and no loop, the crossbar is driven again although no source
    // changed. With 0x10 (current frame) alone, that happens only if the frame brought a new
    // visible source. A looped channel skips this step in both cases.
    if (changed && m_volatile.loopMode == 0) {
        m_pcDVxChannelDrv->DriveSourceCrossbar();
        public_TriggerTally = true;
        TriggerCrosspointEvent(0);
    }
}

// Frame feedback: the frame feedback number, then the frame that the hardware shows.
void CDVxChannel::FeedbackDVxFrame(int feedbackType)
{
    const Route route = feedbackType == FB_MULTICAST ? Route::Panels : Route::Sender;
    m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, Kw::EditSetDVxFrame,
                           Le<std::uint32_t>(m_volatile.frameFeedbackNumber), m_volatile.currentFrame);
}

// Sends the whole state to the driver again, so Init must have run. A loop without streams falls
// back to the plain source, as DriveSourceExt would drive nothing.
void CDVxChannel::DriveState()
{
    if (m_volatile.loopMode == 0 || m_fxStreamCount == 0) {
        m_pcDVxChannelDrv->DriveSource();
    } else {
        DriveSourceExt();
    }
    m_pcDVxChannelDrv->DriveSourceFar();
    m_pcDVxChannelDrv->DrivePlayFader();
    m_pcDVxChannelDrv->ResetDVxFrameUpdateCounter();
    TriggerCrosspointEvent(0);
}

// At 8388607 or more the tape runs fast forward, at -8388607 or less it rewinds; 8388606 still
// goes out as a shuttle speed.
void CDVxChannel::DriveShuttle(std::int32_t speed)
{
    if (speed >= kShuttleFull) {
        m_pcDVxChannelDrv->DrivePlay(kPlayFastForward);
    } else if (speed <= -kShuttleFull) {
        m_pcDVxChannelDrv->DrivePlay(kPlayRewind);
    } else {
        m_pcDVxChannelDrv->DrivePlayShuttle(speed);
    }
}

void CDVxChannel::DriveTargetSearch(const BcdTime& timecode)
{
    m_pcDVxChannelDrv->DrivePlayGoto(TBinaryTime(timecode));
}

void CDVxChannel::DriveStep(std::int32_t direction)
{
    if (direction > 0) {
        m_pcDVxChannelDrv->DrivePlay(kPlayStepForward);
    } else if (direction < 0) {
        m_pcDVxChannelDrv->DrivePlay(kPlayStepBack);
    } else {
        m_pcDVxChannelDrv->DrivePlay(kPlayStop);
    }
}

// The global channel carries no picture of its own, so it adds no tally.
void CDVxChannel::MakeTally(int colour, std::uint8_t keyword)
{
    // When SetTally returns false, the walk stops here and does not reach the store.
    if (IsGlobalChannel() || !SetTally(m_tCdCo, kTallyWholeObject)) {
        return;
    }
    if (m_pcDVxCommon != nullptr) {
        m_pcDVxCommon->MakeTally(colour, keyword, m_tCdCo);
    }
}

int CDVxChannel::SaveExtra(Block dst)
{
    // All or nothing: a block too small for the whole state gets no data, and the result is 0.
    return dst.size() >= sizeof(_TDVxChannelOperational) ? SaveBlock(dst, BytesOf(*m_state)) : 0;
}

// A memory brings the channel's sources back only while the operator has asked for that (sourceInhibit 1);
// sourceInhibit itself stays as it is.
int CDVxChannel::RecallExtra(ByteSpan src, std::uint16_t)
{
    // The copy must be made first, as RecallBlock writes over the whole state. The sourceInhibit
    // in force now decides, not the one in the memory.
    const _TDVxChannelOperational kept = *m_state;
    const int taken = RecallBlock(src, WritableBytesOf(*m_state), kNoFill);
    m_state->sourceInhibit = kept.sourceInhibit;
    if (kept.sourceInhibit != 1) {
        m_state->source = kept.source;
        m_state->sourceFar = kept.sourceFar;
        m_state->sourceNum = kept.sourceNum;
        m_state->sourceFarNum = kept.sourceFarNum;
    }
    return taken;
}

int CDVxChannel::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    interpolator->BeginRegister(m_state);
    interpolator->RegisterAnalog(m_state->controlAmount, Kw::Control, 0);
    interpolator->EndRegister();
    return 0;
}

bool CDVxChannel::OnShowState()
{
    const std::uint8_t effectNo =
        m_pcDVxCommon != nullptr ? m_pcDVxCommon->GetCurrentEffect(m_channelIdx) : 0;
    const std::uint32_t numFrames = m_pcDVxCommon != nullptr ? m_pcDVxCommon->GetNumFrames(m_channelIdx) : 0;
    os::printf("******* CDVxChannel *******\n");
    os::printf("sizeof(TDVxFrame)=0x%-4.4lx\n", static_cast<unsigned long>(sizeof(_TDVxFrame)));
    os::printf("Volatile :\n");
    os::printf("channelMode=%d  currentFrame=%d  numFrames=%d  framesFree=%d  effectNo=%d\n",
               m_volatile.channelMode, m_volatile.currentFrame.header.currentFrame.Get(),
               static_cast<int>(numFrames), m_volatile.framesFree, effectNo);
    os::printf("Operational :\n");
    os::printf("source=%-8.8x  sourceFar=%-8.8x  sourceNum=%d  sourceInhibit=%d \n",
               static_cast<unsigned>(m_state->source[0].Packed()),
               static_cast<unsigned>(m_state->sourceFar[0].Packed()), m_state->sourceNum,
               m_state->sourceInhibit);
    os::printf("transi : loopMode=%d loopInput=0x%-2.2x\n", m_volatile.loopMode, m_volatile.loopInput);
    os::printf("Application :\n");
    os::printf("m_indexInTAppset=%d  m_ptDVxApp=%p\n", static_cast<int>(m_volatile.m_indexInTAppset),
               static_cast<void*>(m_ptDVxApp));
    if (m_ptDVxApp != nullptr) {
        // Bounds the text by its stated length, 11 characters and the array, so the print needs no
        // terminating zero. A negative length counts as 0, and a length of 20 shows at most 11
        // characters.
        const std::size_t length =
            std::min<std::size_t>({static_cast<std::size_t>(std::max<int>(m_ptDVxApp->identLength, 0)),
                                   kShownIdent, m_ptDVxApp->ident.size()});
        os::printf("\"%.*s\"\n", static_cast<int>(length), m_ptDVxApp->ident.data());
        os::printf("reverse=%d  keyBusCoupled=%d\n", m_ptDVxApp->reverse, m_ptDVxApp->keyBusCoupled);
    }
    os::printf("Driver :\n");
    if (m_pcDVxChannelDrv != nullptr) {
        m_pcDVxChannelDrv->OnShowState();
    }
    os::printf("**************************\n");
    return true;
}

}  // namespace mixer
