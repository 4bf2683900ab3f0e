#include "mixer/devices/automation/ext_automation_control.h"

#include <string>

#include "mixer/base/counted_name.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

using wire::CGCMEnum;

constexpr std::uint32_t kDebugFunctions = 0x1000;

// The daemons by the priorities of their tasks.
constexpr int kNormalPriority = 151;
constexpr int kLowPriority = 202;
constexpr int kHighPriority = 104;

// The parameter of an init request that asks for the normal daemon; any other asks for the low one.
constexpr std::uint8_t kNormalDaemon = 1;

constexpr std::size_t kLongestType = 46;

const TSettingList& EnvSettingList()
{
    static const auto list = TSettingList::Of<TEnvExtAutomationControl>(
        [](TSettingList& list, const TEnvExtAutomationControl& env) {
            list.AddSetting("Type", env.type, Text{"None"});
            list.AddSetting("Port", env.port, Decimal{.maximum = 15});
            AddSerialSettings(list, env.serial);
        });
    return list;
}

EExtFeedbackClass DaemonOf(int priority)
{
    if (priority == kHighPriority) {
        return EExtFeedbackClass::High;
    }
    return priority == kNormalPriority ? EExtFeedbackClass::Normal : EExtFeedbackClass::Low;
}

}  // namespace

// The messages that this module builds have a diagnostic level of their own, apart from the automation
// module's.
SHELL_COMMAND_AS(
    "SetAutoCtrlMsgDiag", +[](int level) { wire::SetAutoCtrlMsgDiag(level, os::print); },
    "level  1 errors, 3 every segment, 10 every message sent to the automation");

CGCMEnum::TRetVal CExtAutoCtrlMsgToRse::Send()
{
    if (m_session == nullptr) {
        return ceInternalError;
    }
    if (GetSegmentCount() == 0) {
        return ceOk;
    }
    const ByteSpan bytes = GetMessage();
    if (wire::autoCtrlMsgDiag > 9) {
        os::printf("CExtAutoCtrlMsgToRse::Send: (pt: %08x, len: %d)\n",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(bytes.data())),
                   static_cast<int>(bytes.size()));
        for (const std::uint8_t byte : bytes) {
            os::printf(" %02X", byte);
        }
        os::printf("\n");
    }
    m_session->SendToSession(bytes);
    Release();
    return ceOk;
}

constinit const KeywordTable<CExtAutomationControl> CExtAutomationControl::kwFuncCommonControl{
    {AutomationKeyword::Null, Setting::None, &CExtAutomationControl::KwSessionNull},
    {AutomationKeyword::Port, Setting::Environment, &CExtAutomationControl::KwPort},
    {AutomationKeyword::Type, Setting::Environment, &CExtAutomationControl::KwType},
    {AutomationKeyword::Spare, Setting::None, &CExtAutomationControl::KwSessionNull},
};

CExtAutomationControl::CExtAutomationControl()
{
    UseKeywords(kwFuncCommonControl);
    m_feedback.SetSessionPointer(this);
    m_error.SetSessionPointer(this);
}

CExtAutomationControl::~CExtAutomationControl()
{
    ReleaseRequest();
}

bool CExtAutomationControl::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    const bool bound =
        BindState(m_pEnvironment, CEnvironmentState::GetInstance(), cdCo, "ExtAutomationControl");
    ASSERT_TEXT(bound, "m_pEnvironment != NULL");
    InitSession();
    InitSessionPointer(0, {.folder = "/autoctl/",
                           .type = m_pEnvironment->type,
                           .ports = {&m_pEnvironment->port, 1},
                           .typeKeyword = AutomationKeyword::Type,
                           .portKeyword = AutomationKeyword::Port});
    if (Traces(1)) {
        DebugPrint("CExtAutomationControl::Init()\n");
    }
    return bound;
}

void CExtAutomationControl::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *m_pEnvironment);
    TakeStoredType(m_pEnvironment->type, kSessionKeywords);
}

int CExtAutomationControl::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *m_pEnvironment) < 0 ? -1 : 1;
}

void CExtAutomationControl::AnnounceEnvSettings(bool save)
{
    AnnounceRecord(BytesOf(*m_pEnvironment), save);
}

// The check also repairs the line settings, which no keyword of this object sets.
void CExtAutomationControl::KwPort(CVideoObjectMsg& msg)
{
    HandlePort(msg, m_pEnvironment->port, kSessionKeywords,
               [this] { CheckSerialSettings(m_pEnvironment->serial); });
}

void CExtAutomationControl::KwType(CVideoObjectMsg& msg)
{
    // The field is longer than any name that the base accepts.
    static_assert(sizeof(TEnvExtAutomationControl::type) == kLongestType + 2);
    HandleType(msg, m_pEnvironment->type, kSessionKeywords);
}

void CExtAutomationControl::SessionMsgCallback(std::uint8_t typeId, const HapContent& message)
{
    if (typeId != 0) {
        return;
    }
    if (Traces(4) && Debugs(kDebugFunctions)) {
        DebugPrint(
            "void CExtAutomationControl::SessionMsgCallback (unsigned char, TByte *, short unsigned int, "
            "unsigned char, unsigned char, unsigned int)\n");
    }
    if (const auto taken = m_incoming.TakeMessage(message.data); taken != CGCMEnum::ceOk) {
        if (Traces(0)) {
            DebugPrint("SessionMsgCallback: TakeMessage() failed (%02x).\n", taken);
        }
        return;
    }
    if (Traces(3)) {
        m_incoming.Print(os::print);
    }
    for (bool more = m_incoming.StepFirstSegment(); more; more = m_incoming.StepNextSegment()) {
        if (Traces(3)) {
            DebugPrint("SessionMsgCallback: next segment ...\n");
        }
        wire::CExtAutoCtrlMsgSegment& segment = m_incoming.Segment();
        const CGCMEnum::TCommandType type = segment.GetCommandType();
        if (type == CGCMEnum::ceSystem) {
            HandleSystemCommand(segment);
        } else if (type >= CGCMEnum::ceNCSCommand && type <= CGCMEnum::ceNCSReleaseUpdate) {
            HandleElements(segment);
        }
    }
    m_incoming.Release();
}

void CExtAutomationControl::DBGSessionMsgCallback(ByteSpan bytes)
{
    SessionMsgCallback(0, {.data = bytes});
}

void CExtAutomationControl::HandleSystemCommand(wire::CExtAutoCtrlMsgSegment& segment)
{
    ByteSpan parameters;
    switch (segment.GetSystemCommandCode(parameters)) {
    case CGCMEnum::ceInitRequest:
        if (parameters.empty()) {
            if (Traces(0)) {
                DebugPrint("CExtAutomationControl::SessionMsgCallback: SysPara missing.\n");
            }
            return;
        }
        if (Traces(1)) {
            DebugPrint("SessionMsgCallback: InitRequest received.\n");
        }
        if (!InitRequest(parameters[0] == kNormalDaemon ? kNormalPriority : kLowPriority)) {
            if (Traces(0)) {
                DebugPrint("CExtAutomationControl::SessionMsgCallback: InitRequest() failed.\n");
            }
            SendErrorToRse(CGCMEnum::ceInitFailed, {});
        }
        return;
    case CGCMEnum::ceReleaseRequest:
        ReleaseRequest();
        return;
    case CGCMEnum::ceRequestComplete:
        SetBlockMessageHandling(true);
        return;
    case CGCMEnum::ceReleaseComplete:
        SetBlockMessageHandling(false);
        return;
    default:
        if (Traces(0)) {
            DebugPrint("CExtAutomationControl::SessionMsgCallback: Unknown CmdCode (%02x).\n",
                       segment.GetSystemCommandCode(parameters));
        }
        return;
    }
}

// A failed element is reported on the console only, and the walk goes on.
void CExtAutomationControl::HandleElements(wire::CExtAutoCtrlMsgSegment& segment)
{
    const CGCMEnum::TCommandType type = segment.GetCommandType();
    for (auto element = segment.GetFirstElement(); element; element = segment.GetNextElement()) {
        if (Traces(3)) {
            DebugPrint("SessionMsgCallback: next element ...\n");
        }
        const wire::CExtAutoCtrlMsgSegment::Address address = segment.AddressOf(*element);
        const _TCmdDestObj dest{address.cd, address.co};
        bool done = false;
        const char* trace = "";
        const char* failure = "";
        switch (type) {
        case CGCMEnum::ceNCSCommand:
            trace = "SessionMsgCallback: ceNCSCommand element\n";
            failure = "SessionMsgCallback: SendCommand failed (%02x %02x %02x).\n";
            done = HasConnection() && m_pRequest->SendCommand(dest, address.kw, element->data, this);
            break;
        case CGCMEnum::ceNCSRequestUpdate:
            trace = "SessionMsgCallback: ceNCSRequestUpdate element\n";
            failure = "SessionMsgCallback: RequestUpdate failed (%02x %02x %02x).\n";
            done = HasConnection() && m_pRequest->RequestFeedback(dest, address.kw, this);
            break;
        case CGCMEnum::ceNCSReleaseUpdate:
            trace = "SessionMsgCallback: ceNCSReleaseUpdate element\n";
            failure = "SessionMsgCallback: ReleaseUpdate failed (%02x %02x %02x).\n";
            if (HasConnection()) {
                m_pRequest->ReleaseFeedback(dest, address.kw, this);
                done = true;
            }
            break;
        default:
            trace = "SessionMsgCallback: ceNCSSingleRequest element\n";
            failure = "SessionMsgCallback: RequestRead failed (%02x %02x %02x).\n";
            done = HasConnection() && m_pRequest->RequestRead(dest, address.kw, this);
            break;
        }
        if (Traces(2)) {
            DebugPrint(trace);
        }
        if (!done && Traces(0)) {
            DebugPrint(failure, address.cd, address.co, address.kw);
        }
    }
}

bool CExtAutomationControl::InitRequest(int priority)
{
    if (HasConnection()) {
        return true;
    }
    m_pRequest = CExtFeedbackFactory::GetClassObject(DaemonOf(priority));
    if (m_pRequest == nullptr && Traces(0)) {
        DebugPrint("CExtAutomationControl::InitRequest: no feedback factory\n");
    }
    return HasConnection();
}

// Collecting ends with the connection: a daemon opened later does not call this object at the end of its
// cycles, so feedback collected for it would never leave.
void CExtAutomationControl::ReleaseRequest()
{
    CExtRequestIfc* const daemon = std::exchange(m_pRequest, nullptr);
    if (daemon == nullptr) {
        return;
    }
    daemon->ReleaseComplete(this);
    daemon->ReleaseAllFeedbacks(this, true);
    m_block = 0;
    m_feedback.Release();
}

bool CExtAutomationControl::SetBlockMessageHandling(bool block)
{
    if (!HasConnection()) {
        return false;
    }
    const bool done = block ? m_pRequest->RequestComplete(this) : m_pRequest->ReleaseComplete(this);
    m_block = block ? 1 : 0;
    return done;
}

void CExtAutomationControl::SendErrorToRse(CGCMEnum::TErrorCode code, ByteSpan bytes)
{
    m_error.Release();
    m_error.NewSegment();
    m_error.BuildErrorMessage(code, bytes);
    m_error.CompleteSegment();
    m_error.Send();
}

// A response segment of one element: the keyword and its value.
void CExtAutomationControl::SendMessage(ByteSpan message)
{
    if (Traces(4) && Debugs(kDebugFunctions)) {
        DebugPrint("void CExtAutomationControl::SendMessage (const int &, TByte *)\n");
    }
    if (Traces(3)) {
        DebugPrint("SendMessage: ");
        for (const std::uint8_t byte : message) {
            DebugPrint("%02x ", byte);
        }
        DebugPrint("\n");
    }
    // The header counts the bytes from cd on; a long answer has the count in the 16 bits behind it.
    ByteReader reader(message);
    constexpr std::uint8_t kCountBits = 0x1F;
    constexpr std::size_t kLongCount = 31;
    std::size_t count = reader.U8() & kCountBits;
    if (count == kLongCount) {
        count = reader.U16();
    }
    const std::uint8_t cd = reader.U8();
    const std::uint8_t co = reader.U8();
    const std::uint8_t kw = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    constexpr std::size_t kAddressBytes = 3;
    const std::size_t valueLength = count > kAddressBytes ? count - kAddressBytes : 0;
    const ByteSpan value = reader.Rest().first(std::min(valueLength, reader.Remaining()));

    const VideoLock lock;
    if (!IsBlockMode()) {
        m_feedback.Release();
    }
    const auto build = [&] {
        return m_feedback.NewElementList(CGCMEnum::ceNCSResponse, CGCMEnum::ceCdCo, cd, co,
                                         CGCMEnum::ceStandard);
    };
    CGCMEnum::TRetVal built = build();
    if (built == CGCMEnum::ceOk) {
        built = m_feedback.AddElement(kw, value);
    }
    if (built != CGCMEnum::ceOk) {
        if (Traces(2)) {
            DebugPrint("SendMessage: building segment failed (%x)\n", built);
        }
        if (built != CGCMEnum::ceNoSpace) {
            return;
        }
        if (Traces(2)) {
            DebugPrint("SendMessage: send message and rebuild segment\n");
        }
        m_feedback.BreakSegment();
        m_feedback.Send();
        m_feedback.Release();
        built = build();
        if (built == CGCMEnum::ceOk) {
            built = m_feedback.AddElement(kw, value);
        }
        if (built != CGCMEnum::ceOk) {
            if (Traces(0)) {
                DebugPrint("SendMessage: rebuilding segment failed (%x)\n", built);
            }
            return;
        }
    }
    m_feedback.CompleteSegment();
    if (!IsBlockMode()) {
        m_feedback.Send();
    }
}

void CExtAutomationControl::CompleteCycle()
{
    if (IsBlockMode()) {
        const VideoLock lock;
        m_feedback.Send();
    }
}

bool CExtAutomationControl::OnShowState()
{
    const TEnvExtAutomationControl& env = *m_pEnvironment;
    os::printf("\n----------------- ExtAutomationControl state ----------------------");
    os::printf("\n name = '%s', this = %#x", GetName(),
               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
    os::printf("\n----------------- Environment -----------------------");
    os::printf("\n ptEnvExtAutomationControl = %#x",
               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_pEnvironment)));
    ShowSessionSettings(env.type, env.port);
    ShowSerialSettings(env.serial);
    return true;
}

}  // namespace mixer
