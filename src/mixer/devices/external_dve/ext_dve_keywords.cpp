// An external DVE's keyword table and its keywords.
#include "mixer/devices/external_dve/ext_dve.h"

#include <string>

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/video/bank/control/me_ctrl.h"
#include "mixer/video/sources/video_input.h"
#include "platform/io/console.h"
#include "wire/byte_reader.h"

namespace mixer {
namespace {

constexpr SourceOptions kSendSources{.wrap = Wrap::Yes, .substitute = true};
constexpr std::uint8_t kLastEffect = CExtDve::kEffectCount - 1;
constexpr std::size_t kMaxListCount = TExtDveOperational::kMaxExt + 1;

// Bank outputs: the crossbar's own output has white as its key, the bank's outputs carry a key of their own.
constexpr std::uint8_t kCrossbarOutputCo = 0x01;
constexpr std::uint8_t kFirstKeyedOutputCo = 0x20;
constexpr std::uint8_t kLastKeyedOutputCo = 0x23;
constexpr std::uint8_t kKeyOutputKeyword = 2;

bool IsKeyedOutput(const _TVideoInputNumber& source)
{
    return source.tCdCo.co >= kFirstKeyedOutputCo && source.tCdCo.co <= kLastKeyedOutputCo;
}

_TVideoInputNumber KeyOf(const _TVideoInputNumber& output)
{
    _TVideoInputNumber key = output;
    key.keyword = kKeyOutputKeyword;
    return key;
}

}  // namespace

constinit const KeywordTable<CExtDve> CExtDve::kwFuncExtDve = [] {
    KeywordTable<CExtDve> table{
        {ExtDveKeyword::Null, Setting::None, &CExtDve::KwNull},
        {ExtDveKeyword::Fill, Setting::Operational, &CExtDve::KwFill},
        {ExtDveKeyword::Key, Setting::Operational, &CExtDve::KwKey},
        {ExtDveKeyword::Control, Setting::Operational, &CExtDve::KwControl},
        {ExtDveKeyword::EffectNo, Setting::Operational, &CExtDve::KwEffectNo},
        {ExtDveKeyword::FillFar, Setting::Operational, &CExtDve::KwFillFar},
        {ExtDveKeyword::KeyFar, Setting::Operational, &CExtDve::KwKeyFar},
        {ExtDveKeyword::EffectIdent, Setting::Application, &CExtDve::KwEffectIdent},
        {ExtDveKeyword::EffectAssign, Setting::Application, &CExtDve::KwEffectAssign},
        {ExtDveKeyword::EffectReverse, Setting::Application, &CExtDve::KwEffectReverse},
        {ExtDveKeyword::VideoIn, Setting::Environment, &CExtDve::KwVideoIn},
        {ExtDveKeyword::KeyIn, Setting::Environment, &CExtDve::KwKeyIn},
        {ExtDveKeyword::Port, Setting::Environment, &CExtDve::KwPort},
        {ExtDveKeyword::Delay, Setting::Environment, &CExtDve::KwDelay},
        {ExtDveKeyword::Type, Setting::Environment, &CExtDve::KwType},
        {ExtDveKeyword::Tally, Setting::Environment, &CExtDve::KwTally},
        {ExtDveKeyword::CtrlPort, Setting::Environment, &CExtDve::KwCtrlPort},
        {ExtDveKeyword::CtrlType, Setting::Environment, &CExtDve::KwCtrlType},
        {ExtDveKeyword::CtrlDelay, Setting::Environment, &CExtDve::KwCtrlDelay},
        {ExtDveKeyword::EffectStart, Setting::Application, &CExtDve::KwEffectStart},
        {ExtDveKeyword::EffectEnd, Setting::Application, &CExtDve::KwEffectEnd},
        {ExtDveKeyword::AuxBusMapping, Setting::Application, &CExtDve::KwAuxBusMapping},
        {ExtDveKeyword::KeyBusCoupled, Setting::Application, &CExtDve::KwKeyBusCoupled},
        {ExtDveKeyword::AuxBusVideo1, Setting::Environment, &CExtDve::KwAuxBusVideo1},
        {ExtDveKeyword::AuxBusKey1, Setting::Environment, &CExtDve::KwAuxBusKey1},
        {ExtDveKeyword::AuxBusVideo2, Setting::Environment, &CExtDve::KwAuxBusVideo2},
        {ExtDveKeyword::AuxBusKey2, Setting::Environment, &CExtDve::KwAuxBusKey2},
        {ExtDveKeyword::ExtFill, Setting::Operational, &CExtDve::KwExtFill},
        {ExtDveKeyword::ExtKey, Setting::Operational, &CExtDve::KwExtKey},
    };
    CWuvVtrDev::AddDeviceKeywords(table, &CExtDve::KwDevice, Keyword(ExtDveKeyword::Last).number);
    return table;
}();

// The device keywords beyond the last one, the clip keywords among them, are refused before their handler.
void CExtDve::ParseMessage(CVideoObjectMsg& msg)
{
    if (!ASSERT_TEXT(m_state != nullptr, "ptExtDve != __null") ||
        !ASSERT_TEXT(m_app != nullptr, "ptAppExtDve != __null") ||
        !ASSERT_TEXT(m_env != nullptr, "ptEnvExtDve != __null")) {
        return;
    }
    CDeviceSession::ParseMessage(msg);
}

Setting CExtDve::KeywordType(int keyword) const
{
    if (!ASSERT_TEXT(keyword <= Keyword(ExtDveKeyword::Last).number, "keyword <= LAST_KW_EXTDVE")) {
        return Setting::None;
    }
    // Of the transport keywords the motion, the standby and the machine's state count as operational.
    if (keyword == Keyword(VtrKeyword::Tmc).number || keyword == Keyword(VtrKeyword::StandBy).number ||
        keyword == Keyword(VtrKeyword::VtrState).number) {
        return Setting::Operational;
    }
    return keyword >= kFirstVtrKeyword ? Setting::None : CDeviceSession::KeywordType(keyword);
}

void CExtDve::KwDevice(CVideoObjectMsg& msg)
{
    CWuvVtrDev::ParseMessage(msg);
}

void CExtDve::KwNull(CVideoObjectMsg& msg)
{
    CVideoObject::KwNull(msg, BytesOf(*m_state));
}

// The key follows the fill: a bank output brings its own key, a plain input its coupled key when the key
// bus is coupled. False when the fill names an output that has none.
bool CExtDve::CoupleKey(const _TVideoInputNumber& fill, ExtDveKeyword feedback)
{
    if (fill.IsExtended()) {
        if (fill.tCdCo.co == kCrossbarOutputCo) {
            m_state->key = feedback == ExtDveKeyword::ExtKey ? fill : _TVideoInputNumber{kWhiteInput};
        } else if (IsKeyedOutput(fill)) {
            m_state->key = KeyOf(fill);
        } else {
            ERROR_LOG("illegal co=%#x", fill.tCdCo.co);
            ASSERT_TEXT(false, "FALSE");
            return false;
        }
        SetFeedbackBit(feedback);
        return true;
    }
    if (m_app->keyBusCoupled == 0) {
        return true;
    }
    const CVideoInput* input = FindVideoInput(fill.input);
    if (!ASSERT_TEXT(input != nullptr, "FALSE")) {
        return false;
    }
    m_state->key = _TVideoInputNumber{input->GetCoupledKey(false)};
    SetFeedbackBit(feedback);
    return true;
}

void CExtDve::HandleSendSource(CVideoObjectMsg& msg, _TVideoInputNumber& source, Step drive)
{
    Handle(msg, Source{source, kSendSources}, drive);
}

void CExtDve::KwFill(CVideoObjectMsg& msg)
{
    const auto after = [this] {
        if (CoupleKey(m_state->fill, ExtDveKeyword::Key)) {
            DriveKey();
        }
        CMeCtrl::UpdateFXIndicatorStates(m_state->fill, this);
    };
    const auto set = [&] {
        m_state->extNum = 0;
        Source{m_state->fill, kSendSources}.Apply(msg, m_tCdCo);
    };
    Handle(msg, Source{m_state->fill, kSendSources},
           {.set = set, .after = after, .drive = [this] { DriveFill(); }});
}

void CExtDve::KwKey(CVideoObjectMsg& msg)
{
    HandleSendSource(msg, m_state->key, [this] { DriveKey(); });
}

void CExtDve::KwFillFar(CVideoObjectMsg& msg)
{
    HandleSendSource(msg, m_state->fillFar, {});
}

void CExtDve::KwKeyFar(CVideoObjectMsg& msg)
{
    HandleSendSource(msg, m_state->keyFar, {});
}

// A changed control reaches the unit on the next tick.
void CExtDve::KwControl(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->control, Range{0, INT16_MAX}});
}

void CExtDve::KwEffectNo(CVideoObjectMsg& msg)
{
    Handle(msg, Index{m_state->effectNo, kLastEffect}, [this] { DriveEffectNo(); });
}

// The effect table: a set names one effect; a check covers all of them and keeps the worst result; an answer
// lists all of them. A panel's index beyond the table, or a value too short, ends the handling quietly.
// `set` reads the value and applies it to the named effect: false when the value is too short.
template <typename Field, typename Set, typename Check>
void CExtDve::HandleEffectTable(CVideoObjectMsg& msg, Field TAppDveEffect::*field, Set set, Check check)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t index = reader.U8();
    if (msg.IsSet()) {
        if (!reader.Ok() || index > kLastEffect || !set(m_app->effect[index], reader)) {
            return;
        }
        CMessageTarget::MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        int result = CHK_NONE;
        for (std::uint8_t i = 0; i <= kLastEffect; ++i) {
            const int found = check(m_app->effect[i], i);
            if (result == CHK_NONE || found == CHK_NOK || found == CHK_INIT_NOK) {
                result = found;
            }
        }
        msg.result = result;
    }
    if (msg.AnyFeedback()) {
        const Route route = msg.bfd.feedbackMulticast ? Route::Panels : Route::Sender;
        for (std::uint8_t i = 0; i <= kLastEffect; ++i) {
            m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, msg.keyword, i, m_app->effect[i].*field);
        }
    }
}

void CExtDve::KwEffectIdent(CVideoObjectMsg& msg)
{
    HandleEffectTable(
        msg, &TAppDveEffect::ident,
        [&](TAppDveEffect& effect, ByteReader& reader) {
            m_pActuate->BNameString(effect.ident, reader.Rest(), msg.argumentClass);
            return true;
        },
        [&](TAppDveEffect& effect, std::uint8_t i) {
            const std::string def = "EfctNo" + std::to_string(i + 1);
            return m_pActuate->BNameStringCheck(effect.ident, msg.bfd.andInit, def.c_str());
        });
}

// A set stores the remote number as a sign-extended byte, so the check takes any number a set can leave.
void CExtDve::KwEffectAssign(CVideoObjectMsg& msg)
{
    HandleEffectTable(
        msg, &TAppDveEffect::assign,
        [&](TAppDveEffect& effect, ByteReader& reader) {
            const auto remote = static_cast<std::int8_t>(reader.U8());
            if (!reader.Ok()) {
                return false;
            }
            m_pActuate->WIndex(effect.assign, static_cast<std::uint16_t>(remote), msg.argumentClass,
                               UINT16_MAX);
            return true;
        },
        [&](TAppDveEffect& effect, std::uint8_t i) {
            return m_pActuate->WIndexCheck(effect.assign, UINT16_MAX, msg.bfd.andInit, i);
        });
}

void CExtDve::KwEffectReverse(CVideoObjectMsg& msg)
{
    HandleEffectTable(
        msg, &TAppDveEffect::reverse,
        [&](TAppDveEffect& effect, ByteReader& reader) {
            const std::uint8_t reverse = reader.U8();
            if (!reader.Ok()) {
                return false;
            }
            m_pActuate->Bool(effect.reverse, reverse, msg.argumentClass);
            return true;
        },
        [&](TAppDveEffect& effect, std::uint8_t /*i*/) {
            return m_pActuate->BoolCheck(effect.reverse, msg.bfd.andInit);
        });
}

// No keyword stores a time: a set only marks the feedback, and a check clears the times of all effects.
void CExtDve::HandleEffectTimes(CVideoObjectMsg& msg, bool start)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t index = reader.U8();
        if (!reader.Ok() || index > kLastEffect) {
            return;
        }
        CMessageTarget::MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
        for (TAppDveEffect& effect : m_app->effect) {
            (start ? effect.start : effect.end).fill(0);
        }
    }
}

void CExtDve::KwEffectStart(CVideoObjectMsg& msg)
{
    HandleEffectTimes(msg, true);
}

void CExtDve::KwEffectEnd(CVideoObjectMsg& msg)
{
    HandleEffectTimes(msg, false);
}

void CExtDve::KwVideoIn(CVideoObjectMsg& msg)
{
    HandleReturnInput(msg, m_env->videoInput);
}

void CExtDve::KwKeyIn(CVideoObjectMsg& msg)
{
    HandleReturnInput(msg, m_env->keyInput);
}

// A return is a connector of the frame: one that this frame lacks keeps the input set before, and a stored
// one that it lacks becomes the first input. 0 means no return.
void CExtDve::HandleReturnInput(CVideoObjectMsg& msg, std::uint8_t& input)
{
    const std::uint8_t before = input;
    Handle(msg, Index{input, IN_LAST_EXTERNAL, 1},
           {.after = [&] { m_pActuate->CheckVideoInputOptions(input, before); },
            .afterCheck = [&] { m_pActuate->CheckVideoInputOptions(input, 1); }});
}

// Panels may set any delay up to 255, more than the file's range.
void CExtDve::KwDelay(CVideoObjectMsg& msg)
{
    Handle(msg, Index{m_env->delay, UINT8_MAX, 6});
}

void CExtDve::KwCtrlDelay(CVideoObjectMsg& msg)
{
    Handle(msg, Index{m_env->ctrlDelay, 16});
}

void CExtDve::KwTally(CVideoObjectMsg& msg)
{
    Handle(msg, Index{m_env->tally, TExtDveEnvironment::ExternOnly}, [this] { NotifyTallyToAux(); });
}

void CExtDve::KwKeyBusCoupled(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_app->keyBusCoupled});
}

// The map turns the unit's aux bus numbers into the frame's. A set is answered to the panels at once.
void CExtDve::KwAuxBusMapping(CVideoObjectMsg& msg)
{
    std::array<std::uint8_t, kAuxBusCount>& map = m_app->auxBusMap;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t aux = reader.U8();
        const std::uint8_t mapped = reader.U8();
        if (reader.Ok() && aux >= 1 && aux <= kAuxBusCount && mapped >= 1 && mapped <= kAuxBusCount) {
            map[aux - 1U] = mapped;
            m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, aux, mapped);
        }
        m_feedbackBits.Reset(msg.keyword);
    }
    if (msg.bfd.check) {
        msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_OK;
        for (std::size_t a = 0; a < map.size(); ++a) {
            const auto identity = static_cast<std::uint8_t>(a + 1);
            if (msg.bfd.andInit) {
                map[a] = identity;
            } else if (map[a] < 1 || map[a] > kAuxBusCount) {
                map[a] = identity;
                msg.result = CHK_NOK;
            }
        }
    }
    if (msg.AnyFeedback()) {
        const Route route = msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels;
        for (std::size_t a = 0; a < map.size(); ++a) {
            m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, msg.keyword, static_cast<std::uint8_t>(a + 1),
                                   map[a]);
        }
    }
}

void CExtDve::HandleAuxBus(CVideoObjectMsg& msg, std::uint8_t& aux, ExtDveKeyword send)
{
    const std::uint8_t before = aux;
    std::uint8_t previous = 0;
    const bool warn = msg.bfd.actuate;
    const auto after = [&] { previous = before; };
    const auto drive = [&] {
        if (!AllocateAuxForDveBus(send, previous, warn)) {
            return;
        }
        switch (send) {
        case ExtDveKeyword::AuxBusVideo1:
            DriveFill();
            break;
        case ExtDveKeyword::AuxBusKey1:
            DriveKey();
            break;
        case ExtDveKeyword::AuxBusVideo2:
            DriveFillFar();
            break;
        default:
            DriveKeyFar();
            break;
        }
    };
    Handle(msg, Index{aux, kAuxBusCount}, {.after = after, .drive = drive});
}

void CExtDve::KwAuxBusVideo1(CVideoObjectMsg& msg)
{
    HandleAuxBus(msg, m_env->auxBusVideo1, ExtDveKeyword::AuxBusVideo1);
}

void CExtDve::KwAuxBusKey1(CVideoObjectMsg& msg)
{
    HandleAuxBus(msg, m_env->auxBusKey1, ExtDveKeyword::AuxBusKey1);
}

void CExtDve::KwAuxBusVideo2(CVideoObjectMsg& msg)
{
    HandleAuxBus(msg, m_env->auxBusVideo2, ExtDveKeyword::AuxBusVideo2);
}

void CExtDve::KwAuxBusKey2(CVideoObjectMsg& msg)
{
    HandleAuxBus(msg, m_env->auxBusKey2, ExtDveKeyword::AuxBusKey2);
}

// A list: a count of 1 to 7, the main source, then the further ones. The key follows a list of fills.
void CExtDve::HandleExtList(CVideoObjectMsg& msg, bool fillList)
{
    _TVideoInputNumber& main = fillList ? m_state->fill : m_state->key;
    auto& further = fillList ? m_state->extFill : m_state->extKey;
    if (msg.IsSet()) {
        // Only a set carries a count; a read, a check and the feedback go on to the answer.
        ByteReader reader = msg.Reader();
        const std::uint8_t count = reader.U8();
        if (count == 0 || count > kMaxListCount) {
            return;
        }
        std::array<_TVideoInputNumber, kMaxListCount> sources{};
        for (std::size_t i = 0; i < count; ++i) {
            sources[i] = reader.Read<_TVideoInputNumber>();
        }
        if (!reader.Ok()) {
            return;
        }
        m_state->extNum = static_cast<std::uint8_t>(count - 1);
        for (std::size_t i = 0; i < count; ++i) {
            _TVideoInputNumber& member = i == 0 ? main : further[i - 1];
            CVideoObjectMsg one = msg;
            one.data = BytesOf(sources[i]);
            Source{member, kSendSources}.Apply(one, m_tCdCo);
        }
        CMessageTarget::MarkFeedback(msg);
        if (fillList && CoupleFillList()) {
            DriveKey();
        }
    }
    if (msg.bfd.check) {
        if (m_state->extNum > TExtDveOperational::kMaxExt) {
            m_state->extNum = 0;
        }
        msg.result = Source{main, kSendSources}.Check(msg.bfd.andInit);
        for (std::size_t i = 0; i < m_state->extNum; ++i) {
            msg.result = Source{further[i], kSendSources}.Check(msg.bfd.andInit);
        }
    }
    if (msg.AnyFeedback()) {
        const std::size_t used = std::min<std::size_t>(m_state->extNum, TExtDveOperational::kMaxExt);
        const auto value = BytesOf(further).first(used * sizeof(_TVideoInputNumber));
        const Route route = msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels;
        m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, msg.keyword, static_cast<std::uint8_t>(used + 1),
                               main, value);
    }
    if (msg.bfd.drive) {
        fillList ? DriveFill() : DriveKey();
    }
}

// The key list follows a fill list of bank outputs position by position. False when one has no key.
bool CExtDve::CoupleFillList()
{
    const _TVideoInputNumber& fill = m_state->fill;
    if (!fill.IsExtended()) {
        return CoupleKey(fill, ExtDveKeyword::ExtKey);
    }
    if (!CoupleKey(fill, ExtDveKeyword::ExtKey)) {
        return false;
    }
    for (std::size_t i = 0; i < m_state->extNum; ++i) {
        const _TVideoInputNumber& further = m_state->extFill[i];
        if (!IsKeyedOutput(further)) {
            ERROR_LOG("illegal co=%#x", further.tCdCo.co);
            ASSERT_TEXT(false, "FALSE");
            return false;
        }
        m_state->extKey[i] = KeyOf(further);
    }
    SetFeedbackBit(ExtDveKeyword::ExtKey);
    return true;
}

void CExtDve::KwExtFill(CVideoObjectMsg& msg)
{
    HandleExtList(msg, true);
}

void CExtDve::KwExtKey(CVideoObjectMsg& msg)
{
    HandleExtList(msg, false);
}

}  // namespace mixer
