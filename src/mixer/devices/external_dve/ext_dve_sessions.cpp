// What an external DVE says to its unit, and what the unit's panel may ask of the frame.
#include "mixer/devices/external_dve/ext_dve.h"

#include <vector>

#include "mixer/base/logging/debug_output.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/objects/data_base.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint8_t kConfigMessage = 0x02;
constexpr std::uint8_t kValueMessage = 0x03;
constexpr std::uint8_t kKeywordMessage = 0x08;
constexpr std::uint8_t kAuxControlConfig = 0x01;

// Transport codes, and the speeds that divide them.
constexpr std::uint8_t kPlayCode = 3;
constexpr std::uint8_t kStopCode = 4;
constexpr std::uint8_t kReverseCode = 5;
constexpr std::uint8_t kFastForwardCode = 6;
constexpr std::uint8_t kFastReverseCode = 7;
constexpr std::int32_t kPlaySpeed = 7680;
constexpr std::int32_t kFastSpeed = 76800;

constexpr std::uint8_t kAuxBusCd = 0x10;
constexpr std::uint32_t kDebugSessions = 0x8000;
constexpr std::uint32_t kDebugTypes = 0x20;

// The unit's panel sends one keyword message behind the leading byte: header (and the 16-bit length of the
// long form), cd, co, keyword, value.
constexpr std::size_t kAddressAndKeyword = 3;

// Session data carries a one-byte length, and every answer goes with the leading byte.
constexpr std::size_t kLongestAnswer = 254;

constexpr CDeviceSession::KeywordOptions SessionKeywords(std::uint8_t typeId)
{
    return {.typeId = typeId,
            .portMaximum = 15,
            .typeAnswer = Route::Sender,
            .tag = "DVE",
            .traceCategory = kDebugTypes,
            .traceListAndAnswer = typeId == CExtDve::kDveSession};
}

std::uint8_t SpeedCode(std::int32_t speed)
{
    if (speed < -kFastSpeed) {
        return kFastReverseCode;
    }
    if (speed < -kPlaySpeed) {
        return kReverseCode;
    }
    if (speed <= kPlaySpeed) {
        return kStopCode;
    }
    return speed <= kFastSpeed ? kPlayCode : kFastForwardCode;
}

}  // namespace

void CExtDve::KwPort(CVideoObjectMsg& msg)
{
    HandlePort(msg, m_env->port, SessionKeywords(kDveSession));
}

void CExtDve::KwCtrlPort(CVideoObjectMsg& msg)
{
    HandlePort(msg, m_env->ctrlPort, SessionKeywords(kAuxCtlSession));
}

void CExtDve::KwType(CVideoObjectMsg& msg)
{
    HandleType(msg, m_env->type, SessionKeywords(kDveSession));
}

void CExtDve::KwCtrlType(CVideoObjectMsg& msg)
{
    HandleType(msg, m_env->ctrType, SessionKeywords(kAuxCtlSession));
}

void CExtDve::SendConfig(std::uint8_t typeId)
{
    if (typeId == kDveSession) {
        SessionMsg(kDveSession, std::array<std::uint8_t, 2>{kConfigMessage, m_env->port});
    } else {
        SessionMsg(kAuxCtlSession, std::array<std::uint8_t, 3>{kConfigMessage, kAuxControlConfig,
                                                               static_cast<std::uint8_t>(GetApplication())});
    }
}

void CExtDve::DriveEffectNo()
{
    SessionMsg(kDveSession, std::array<std::uint8_t, 3>{
                                kValueMessage, Keyword(ExtDveKeyword::EffectNo).number, m_state->effectNo});
}

void CExtDve::DriveControl()
{
    const auto control = static_cast<std::uint16_t>(static_cast<std::int16_t>(m_state->control));
    SessionMsg(kDveSession, std::array<std::uint8_t, 4>{kValueMessage, Keyword(ExtDveKeyword::Control).number,
                                                        static_cast<std::uint8_t>(control),
                                                        static_cast<std::uint8_t>(control >> 8)});
}

void CExtDve::UpdateControlCmd()
{
    if (m_state->control != m_lastSentControl) {
        m_lastSentControl = m_state->control;
        DriveControl();
    }
}

// A run command that the device could not be given, while its session is not ready, is in the error log.
void CExtDve::DrivePlay()
{
    SessionCommand(kDveSession, std::array<std::uint8_t, 2>{kValueMessage, kPlayCode}, "The DVE play");
}

void CExtDve::DriveStop()
{
    SessionCommand(kDveSession, std::array<std::uint8_t, 2>{kValueMessage, kStopCode}, "The DVE stop");
}

void CExtDve::DriveVariable(std::int32_t speed)
{
    SessionCommand(kDveSession, std::array<std::uint8_t, 2>{kValueMessage, SpeedCode(speed)},
                   "The DVE variable speed");
}

void CExtDve::SessionInitCallback(std::uint8_t typeId)
{
    SendConfig(typeId);
    if (typeId != kDveSession) {
        return;
    }
    const bool ready = CRseSession::SessionIsReady(kDveSession);
    m_state->vtr.connected = ready ? 1 : 0;
    m_state->vtr.sessionActive = ready ? 1 : 0;
    SetFeedbackBit(VtrKeyword::VtrState);
    DriveEffectNo();
    m_lastSentControl = m_state->control;
    DriveControl();
}

void CExtDve::SessionStopCallback(std::uint8_t typeId)
{
    if (typeId != kDveSession) {
        return;
    }
    m_state->vtr.connected = 0;
    m_state->vtr.sessionActive = CRseSession::SessionIsReady(kDveSession) ? 1 : 0;
    SetFeedbackBit(VtrKeyword::VtrState);
}

// The unit's panel drives the frame's aux buses and this object, within this object's application. Aux bus
// numbers go through the map; any DVE address names this object. The data holds one keyword message, whose
// header gives its length: only that message is checked, readdressed and dispatched, and bytes behind it
// reach no object. A message that is cut or has no keyword changes nothing.
void CExtDve::SessionMsgCallback(std::uint8_t typeId, const HapContent& message)
{
    if (typeId != kAuxCtlSession || message.data.empty() || message.data[0] != kKeywordMessage) {
        return;
    }
    CVideoObjectMsg decoded;
    if (decoded.Decode(message.data.subspan(1)) != CVideoObjectMsg::Decoded::Message) {
        return;
    }
    const bool tracing = m_debugLevel >= 1 && Debugs(kDebugSessions) && (m_debugLevel & 3) <= 1;
    if (tracing && 1 + decoded.command.size() < message.data.size()) {
        DebugPrint("\n%s %d bytes after the cmd dropped", GetName(),
                   static_cast<int>(message.data.size() - 1 - decoded.command.size()));
    }
    std::vector<std::uint8_t> command(decoded.command.begin(), decoded.command.end());
    const EArgClass argClass = decoded.argumentClass;
    const bool readOnly = argClass == AC_READ || argClass == AC_ANSWER;
    if (m_auxCtrlEnable == 0 && !readOnly) {
        if (tracing) {
            DebugPrint("\n%s cmd not allowed (disabled)", GetName());
        }
        return;
    }
    CMsgDispatcher* dispatcher = CMsgDispatcher::GetInstance();
    if (dispatcher == nullptr) {
        return;
    }
    const std::size_t address = command.size() - decoded.data.size() - kAddressAndKeyword;
    const std::uint8_t cd = command[address];
    if (cd != kAuxBusCd && cd != kExtDveCd) {
        if (readOnly) {
            dispatcher->DispatchMsg(command, this);
        } else if (tracing) {
            DebugPrint("\n%s cmd not allowed (only AuxCrosspoint commands allowed)", GetName());
        }
        return;
    }
    std::uint8_t& co = command[address + 1];
    if (cd == kAuxBusCd) {
        if (co >= 1 && co <= kAuxBusCount) {
            co = m_app->auxBusMap[co - 1U];
        }
    } else {
        co = m_tCdCo.co;
    }
    const std::uint16_t commandApplication = CDataBase::GetInstance()->GetApplication({cd, co});
    if (commandApplication != GetApplication()) {
        if (tracing) {
            DebugPrint("\n%s cmd not allowed (application conflict my appl %d, cmd appl %d)", GetName(),
                       GetApplication(), commandApplication);
        }
        return;
    }
    if (!message.timeValid) {
        dispatcher->DispatchMsg(command, this);
        return;
    }
    const std::uint32_t due = message.time + m_env->ctrlDelay + (message.executionTime ? -2 : 1);
    if (tracing) {
        DebugPrint("\n%d%s exec time %d cmd to object %04X", static_cast<int>(message.time), GetName(),
                   static_cast<int>(due), (cd << 8) | co);
    }
    dispatcher->DispatchMsgAt(due, command, this);
}

// Each answer goes to the unit as a session message of its own.
void CExtDve::DispatchCallback(ByteSpan run)
{
    CVideoObjectMsg msg;
    while (!run.empty() && msg.Decode(run) != CVideoObjectMsg::Decoded::Cut) {
        const ByteSpan answer = msg.command;
        if (answer.empty()) {
            break;
        }
        run = run.subspan(answer.size());
        if (answer.size() > kLongestAnswer) {
            os::printf("%s: answer of %d bytes too long for the unit, dropped\n", GetName(),
                       static_cast<int>(answer.size()));
            continue;
        }
        std::vector<std::uint8_t> data{kKeywordMessage};
        data.insert(data.end(), answer.begin(), answer.end());
        SessionMsg(kAuxCtlSession, data);
    }
}

}  // namespace mixer
