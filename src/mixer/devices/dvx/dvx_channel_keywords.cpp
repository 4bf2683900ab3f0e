// A DVx channel's keyword table and its keywords, but for the frame editing.
#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/actuation/interpolator.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/dvx/dvx_channel.h"
#include "mixer/transport/transport_switches.h"
#include "wire/byte_reader.h"

#include <algorithm>

namespace mixer {
namespace {

using Kw = DVxChannelKeyword;

constexpr std::uint8_t kNoBankSource = 0xFF;
constexpr std::uint8_t kNoLoopInput = 0xFF;
constexpr std::uint8_t kMaxSourceNum = 6;
constexpr Range kControlRange{0, INT16_MAX};
constexpr std::uint8_t kAllEffects = kDVxEffects;
constexpr std::size_t kSourceListCopy = 200;

// A single source from a panel: any input the frame offers, never a bank output.
constexpr SourceOptions kSingleSource{.wrap = Wrap::Yes, .extended = false, .substitute = true};
// An entry of a list: also the bank outputs that a transition loops through the channel.
constexpr SourceOptions kListSource{.wrap = Wrap::No, .extended = true, .substitute = true};

constexpr std::uint8_t kChannelModes[] = {DVX_CHANNEL_EDIT, DVX_CHANNEL_PLAY};
constexpr std::uint8_t kInhibitValues[] = {0, 1, 2, 3};
constexpr std::uint8_t kDefaultInhibit = 3;

std::uint8_t BankOf(const _TVideoInputNumber& source)
{
    return source.IsExtended() ? source.tCdCo.cd : kNoBankSource;
}

}  // namespace

constexpr KeywordTable<CDVxChannel> CDVxChannel::MakeKeywords()
{
    KeywordTable<CDVxChannel> table{
        {Kw::Null, Setting::None, &CDVxChannel::KwNull},
        {Kw::Source, Setting::Operational, &CDVxChannel::KwSource},
        {Kw::SourceExt, Setting::Operational, &CDVxChannel::KwSourceExt},
        {Kw::Control, Setting::Operational, &CDVxChannel::KwControl},
        {Kw::EffectNo, Setting::None, &CDVxChannel::KwEffectNo},
        {Kw::SourceFar, Setting::Operational, &CDVxChannel::KwSourceFar},
        {Kw::EffectIdent, Setting::None, &CDVxChannel::KwEffectIdent},
        {Kw::EffectReverse, Setting::Operational, &CDVxChannel::KwEffectReverse},
        {Kw::KeyBusCoupled, Setting::Application, &CDVxChannel::KwKeyBusCoupled},
        {Kw::NumEffects, Setting::None, &CDVxChannel::KwNumEffects},
        {Kw::EditGotoDVxFrame, Setting::None, &CDVxChannel::KwEditGotoDVxFrame},
        {Kw::EditAppendDVxFrame, Setting::None, &CDVxChannel::KwEditAppendDVxFrame},
        {Kw::EditInsertDVxFrame, Setting::None, &CDVxChannel::KwEditInsertDVxFrame},
        {Kw::EditDeleteDVxFrame, Setting::None, &CDVxChannel::KwEditDeleteDVxFrame},
        {Kw::EditResetDVxFrame, Setting::None, &CDVxChannel::KwEditResetDVxFrame},
        {Kw::EditClearDVxLine, Setting::None, &CDVxChannel::KwEditClearDVxLine},
        {Kw::EditScaleDVxLine, Setting::None, &CDVxChannel::KwEditScaleDVxLine},
        {Kw::EditSetDVxFrame, Setting::None, &CDVxChannel::KwEditSetDVxFrame},
        {Kw::EditAcceleration, Setting::None, &CDVxChannel::KwEditAcceleration},
        {Kw::EditGeometricParam, Setting::None, &CDVxChannel::KwEditGeometricParam},
        {Kw::EditTransitionType, Setting::None, &CDVxChannel::KwEditTransitionType},
        {Kw::EditMirrorSource, Setting::None, &CDVxChannel::KwEditMirrorSource},
        {Kw::EditMirrorSourceFar, Setting::None, &CDVxChannel::KwEditMirrorSourceFar},
        {Kw::EditSetTimecode, Setting::None, &CDVxChannel::KwEditSetTimecode},
        {Kw::EditShiftTimecodes, Setting::None, &CDVxChannel::KwEditShiftTimecodes},
        {Kw::EditStoreDVxFrame, Setting::None, &CDVxChannel::KwEditStoreDVxFrame},
        {Kw::EditRestoreDVxFrame, Setting::None, &CDVxChannel::KwEditRestoreDVxFrame},
        {Kw::EditPriority, Setting::None, &CDVxChannel::KwEditPriority},
        {Kw::EditApplyGlobalChannel, Setting::None, &CDVxChannel::KwEditApplyGlobalChannel},
        {Kw::EditRemoveDVxFrame, Setting::None, &CDVxChannel::KwEditRemoveDVxFrame},
        {Kw::EditReadOut, Setting::None, &CDVxChannel::KwEditReadOut},
        {Kw::EditFreeze, Setting::None, &CDVxChannel::KwEditFreeze},
        {Kw::EditPause, Setting::None, &CDVxChannel::KwEditPause},
        {Kw::EditWashMode, Setting::None, &CDVxChannel::KwEditWashMode},
        {Kw::EditPageTurn, Setting::None, &CDVxChannel::KwEditPageTurn},
        {Kw::EditAutoKey, Setting::None, &CDVxChannel::KwEditAutoKey},
        {Kw::EditNumDVxFramesFree, Setting::None, &CDVxChannel::KwEditNumDVxFramesFree},
        {Kw::ChannelMode, Setting::None, &CDVxChannel::KwChannelMode},
        {Kw::SourceInhibit, Setting::Operational, &CDVxChannel::KwSourceInhibit},
        {Kw::Last, Setting::None, nullptr},
    };
    for (int keyword = kFirstVtrKeyword; keyword <= kLastVtrKeyword; ++keyword) {
        table.Add({static_cast<std::uint8_t>(keyword), Setting::None, &CDVxChannel::KwDevice});
    }
    return table;
}

constinit const KeywordTable<CDVxChannel> CDVxChannel::kwFuncDVxChannel = MakeKeywords();

Setting CDVxChannel::KeywordType(int keyword) const
{
    if (!ASSERT_TEXT(keyword >= 0 && keyword <= static_cast<int>(Kw::Last),
                     "keyword < (int)NELEMENTS(kwFuncDVxChannel)")) {
        return Setting::None;
    }
    return kwFuncDVxChannel.SettingOf(keyword);
}

template <typename... Values>
void CDVxChannel::AnswerTyped(const CVideoObjectMsg& msg, const Values&... values)
{
    const Route route = RouteOf(msg.GetFeedbackType());
    if (route != Route::Nowhere) {
        m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, msg.keyword, values...);
    }
}

void CDVxChannel::MarkUnlessUnicast(const CVideoObjectMsg& msg)
{
    if (!msg.bfd.feedbackUnicast) {
        SetFeedbackBit(msg.keyword);
    }
}

// A source from a panel ends a looped list: the bank that fed it is let go first.
void CDVxChannel::KwSource(CVideoObjectMsg& msg)
{
    _TVideoInputNumber& main = m_state->source[0];
    if (msg.IsSet()) {
        // A value too short for a source changes nothing, the looped bank included.
        ByteReader probe = msg.Reader();
        probe.Read<_TVideoInputNumber>();
        if (!probe.Ok()) {
            return;
        }
        if (main.IsExtended()) {
            TransiClearFxStream(main.tCdCo.cd);
        }
        if (!Source{main, kSingleSource}.Apply(msg, m_tCdCo)) {
            return;
        }
        m_state->sourceNum = 1;
        m_volatile.loopInput = kNoLoopInput;
        public_TriggerTally = true;
        MarkUnlessUnicast(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    AnswerTyped(msg, main);
    if (msg.bfd.drive) {
        m_pcDVxChannelDrv->DriveSource();
        if (m_volatile.visibleSide == EDVxVisibleSide::source) {
            AnnounceSource(EDVxVisibleSide::source);
        }
    }
}

void CDVxChannel::KwSourceFar(CVideoObjectMsg& msg)
{
    _TVideoInputNumber& far = m_state->sourceFar[0];
    if (msg.IsSet()) {
        if (!Source{far, kSingleSource}.Apply(msg, m_tCdCo)) {
            return;
        }
        m_state->sourceFarNum = 1;
        public_TriggerTally = true;
        MarkUnlessUnicast(msg);
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->InputNumberCheck(far, msg.bfd.andInit, kSingleSource);
    }
    AnswerTyped(msg, far);
    if (msg.bfd.drive) {
        m_pcDVxChannelDrv->DriveSourceFar();
        if (m_volatile.visibleSide == EDVxVisibleSide::sourceFar) {
            AnnounceSource(EDVxVisibleSide::sourceFar);
        }
    }
}

// A list of bank outputs is first offered to the transitions, which keep the streams they can loop; those
// move to the front. A plain input first makes a list of one. Returns the entries left.
int CDVxChannel::CheckSourceList(std::array<_TVideoInputNumber, kDVxSourceListSize>& list, int count)
{
    if (count == 0) {
        return 0;
    }
    if (!list[0].IsExtended()) {
        return 1;
    }
    const std::size_t offered = std::min<std::size_t>(static_cast<std::size_t>(count), kDVxSourceListSize);
    for (std::size_t i = 0; i < offered; ++i) {
        m_fxStreams[i].Clear();
        m_fxStreams[i].SetInput(list[i]);
        m_fxStreams[i].SetAction(true);
    }
    m_fxStreamCount = static_cast<std::uint32_t>(offered);
    if (m_pcDVxCommon != nullptr) {
        m_pcDVxCommon->TransiCheckFxStream(FxStreams(m_fxStreams.data(), offered), m_tCdCo.co);
    }
    std::size_t valid = 0;
    for (std::size_t i = 0; i < offered; ++i) {
        if (m_fxStreams[i].GetValid()) {
            m_fxStreams[valid] = m_fxStreams[i];
            list[valid] = m_fxStreams[valid].GetInput();
            ++valid;
        }
    }
    m_fxStreamCount = static_cast<std::uint32_t>(valid);
    return static_cast<int>(valid);
}

void CDVxChannel::KwSourceExt(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        const std::uint8_t previousBank = BankOf(m_state->source[0]);
        ByteReader reader(msg.data.first(std::min(msg.data.size(), kSourceListCopy)));
        const std::uint8_t count = reader.U8();
        if (count == 0 || count > kDVxSourceListSize) {
            return;
        }
        std::array<_TVideoInputNumber, kDVxSourceListSize> list{};
        for (std::size_t i = 0; i < count; ++i) {
            list[i] = reader.Read<_TVideoInputNumber>();
        }
        if (!reader.Ok()) {
            return;
        }
        const int kept = CheckSourceList(list, count);
        if (kept == 0) {
            return;
        }
        // A list keeps at most six entries.
        m_pActuate->BIndex(m_state->sourceNum, static_cast<std::uint8_t>(kept), msg.argumentClass,
                           {0, kMaxSourceNum});
        for (std::size_t i = 0; i < m_state->sourceNum; ++i) {
            m_pActuate->InputNumber(m_state->source[i], list[i], msg.argumentClass, kListSource);
        }
        if (previousBank != m_state->source[0].tCdCo.cd) {
            TransiClearFxStream(previousBank);
        }
        MarkUnlessUnicast(msg);
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->BIndexCheck(m_state->sourceNum, kMaxSourceNum, msg.bfd.andInit, 0);
        for (std::size_t i = 0; i < m_state->sourceNum && msg.result == CHK_OK; ++i) {
            msg.result = m_pActuate->InputNumberCheck(m_state->source[i], msg.bfd.andInit, kListSource);
        }
    }
    const std::size_t used = std::min<std::size_t>(m_state->sourceNum, kDVxSourceListSize);
    AnswerTyped(msg, m_state->sourceNum, BytesOf(m_state->source).first(used * sizeof(_TVideoInputNumber)));
    if (msg.bfd.drive) {
        if (m_volatile.loopMode != 0 && m_fxStreamCount > 0 && m_pcDVxCommon != nullptr) {
            m_pcDVxCommon->TransiSetFxStream(FxStreams(m_fxStreams.data(), m_fxStreamCount));
        }
        DriveSourceExt();
        if (m_volatile.visibleSide == EDVxVisibleSide::source) {
            AnnounceSource(EDVxVisibleSide::source);
        }
    }
}

// The play fader. A step from a panel moves the hardware's fader by itself and leaves the stored amount; a
// set, and each step of a ramp that a set has started, moves the stored amount.
void CDVxChannel::KwControl(CVideoObjectMsg& msg)
{
    Le<std::int16_t>& amount = m_state->controlAmount;
    const bool rampStep = m_volatile._InterpolatorActive != 0 && CInterpolator::InpolActive();
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::int16_t value = reader.I16();
        if (!reader.Ok()) {
            return;
        }
        const EArgClass ac = msg.argumentClass;
        if (IsStepClass(ac) && !rampStep) {
            m_volatile._InterpolatorActive = 0;
            Le<std::int16_t> step;
            m_pActuate->Analog({m_tCdCo, msg.keyword}, step, value, AC_ABSOLUTE, {INT16_MIN, INT16_MAX},
                               {.mark = false});
            if (Traces(1)) {
                DebugPrint("CDVxChannel::KwControl() : ac=%d inc=%d\n", ac, step.Get());
            }
            if (msg.bfd.drive) {
                m_pcDVxChannelDrv->DrivePlayFaderRelative(step.Get());
            }
        } else if (IsStepClass(ac) || ac == AC_ABSOLUTE || ac == AC_ABSOLUTE_INTP) {
            const EArgClass applied = kwcontrolabs == 1 ? AC_ABSOLUTE : ac;
            const AnalogStatus status = m_pActuate->Analog({m_tCdCo, msg.keyword, -1, &msg.senderAddr},
                                                           amount, value, applied, kControlRange);
            if (!rampStep || status == AnalogStatus::Interpolating) {
                m_volatile._InterpolatorActive = status == AnalogStatus::Interpolating ? 1 : 0;
            }
            if (Traces(1)) {
                DebugPrint("CDVxChannel::KwControl() : ac=%d amount=%d\n", ac, amount.Get());
            }
            if (status != AnalogStatus::Applied) {
                return;
            }
            if (msg.bfd.drive) {
                m_pcDVxChannelDrv->DrivePlayFader();
            }
        } else {
            return;
        }
        MarkUnlessUnicast(msg);
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->AnalogCheck(amount, kControlRange, msg.bfd.andInit);
    }
    AnswerTyped(msg, amount);
    if (msg.bfd.drive && !msg.bfd.actuate) {
        if (Traces(1)) {
            DebugPrint("CDVxChannel::KwControl() : drive amount=%d  kwcontrolbymemo=%d\n", amount.Get(),
                       kwcontrolbymemo);
        }
        if (kwcontrolbymemo != 0) {
            m_pcDVxChannelDrv->DrivePlayFader();
        }
    }
}

void CDVxChannel::KwEffectNo(CVideoObjectMsg& msg)
{
    if (msg.bfd.actuate && msg.argumentClass == AC_READ) {
        MarkUnlessUnicast(msg);
    }
    const std::uint8_t effectNo =
        m_pcDVxCommon != nullptr ? m_pcDVxCommon->GetCurrentEffect(m_channelIdx) : 0;
    Answer(msg, effectNo);
}

// Kept in the application settings although the table counts it as operational: the check of a stored
// operational block must leave it alone.
void CDVxChannel::KwEffectReverse(CVideoObjectMsg& msg)
{
    if (m_ptDVxApp == nullptr || (msg.bfd.check && msg.bfd.checkStored)) {
        KwDefault(msg);
        return;
    }
    Handle(msg, Flag{m_ptDVxApp->reverse});
}

void CDVxChannel::KwKeyBusCoupled(CVideoObjectMsg& msg)
{
    if (m_ptDVxApp == nullptr) {
        KwDefault(msg);
        return;
    }
    Handle(msg, Flag{m_ptDVxApp->keyBusCoupled, true});
}

void CDVxChannel::KwNumEffects(CVideoObjectMsg& msg)
{
    Answer(msg, kAllEffects);
}

void CDVxChannel::KwEditNumDVxFramesFree(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        MarkUnlessUnicast(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    Answer(msg, Le<std::uint16_t>(m_volatile.framesFree));
}

// The mode is the store's to choose with the effect; a panel may switch it, and hears the effect with it.
void CDVxChannel::KwChannelMode(CVideoObjectMsg& msg)
{
    std::uint8_t& mode = m_volatile.channelMode;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t value = reader.U8();
        if (!reader.Ok()) {
            return;
        }
        m_pActuate->BEnum(mode, value, msg.argumentClass, kChannelModes);
        MarkUnlessUnicast(msg);
    }
    if (msg.bfd.check) {
        m_pActuate->BEnumCheck(mode, kChannelModes, msg.bfd.andInit, DVX_CHANNEL_PLAY);
        msg.result = CHK_NONE;
    }
    const std::uint8_t effectNo =
        m_pcDVxCommon != nullptr ? m_pcDVxCommon->GetCurrentEffect(m_channelIdx) : 0;
    Answer(msg, mode, effectNo);
    if (msg.bfd.drive) {
        m_pcDVxChannelDrv->DriveChannelMode();
    }
}

void CDVxChannel::KwSourceInhibit(CVideoObjectMsg& msg)
{
    std::uint8_t& inhibit = m_state->sourceInhibit;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t value = reader.U8();
        if (!reader.Ok()) {
            return;
        }
        m_pActuate->BEnum(inhibit, value, msg.argumentClass, kInhibitValues);
        MarkUnlessUnicast(msg);
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->BEnumCheck(inhibit, kInhibitValues, msg.bfd.andInit, kDefaultInhibit);
    }
    AnswerTyped(msg, inhibit);
}

}  // namespace mixer
