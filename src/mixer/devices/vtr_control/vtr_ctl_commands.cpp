// A VTR control's keyword table, its session keywords, and the byte commands of its transport and clip
// requests to the plug-in.
#include <string>
#include <vector>

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/devices/vtr_control/vtr_ctl.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint8_t kDeviceMessage = 0x03;
constexpr std::uint8_t kCommandSubtype = 0x00;

// The command bytes of the plug-in: the letter of each machine command.
constexpr std::uint8_t kStop = 0x41;
constexpr std::uint8_t kVariable = 0x42;
constexpr std::uint8_t kPlay = 0x43;
constexpr std::uint8_t kStep = 0x44;
constexpr std::uint8_t kShuttle = 0x46;
constexpr std::uint8_t kReady = 0x48;
constexpr std::uint8_t kRecord = 0x4B;
constexpr std::uint8_t kTargetSearch = 0x4E;
constexpr std::uint8_t kClipList = 0x50;
constexpr std::uint8_t kDuration = 0x52;
constexpr std::uint8_t kStartClip = 0x53;
constexpr std::uint8_t kActiveClip = 0x54;

constexpr std::uint8_t kStepForward = 0x01;
constexpr std::uint8_t kStepBack = 0xFF;

std::string CommandName(std::uint8_t command)
{
    switch (command) {
    case kStop:
        return "The VTR stop";
    case kVariable:
        return "The VTR variable speed";
    case kPlay:
        return "The VTR play";
    case kStep:
        return "The VTR step";
    case kShuttle:
        return "The VTR shuttle";
    case kReady:
        return "The VTR standby";
    case kRecord:
        return "The VTR record";
    case kTargetSearch:
        return "The VTR search";
    default:
        return os::format("The VTR command %02x", command);
    }
}

// The longest names that the commands carry.
constexpr std::size_t kLongestDurationName = 15;
constexpr std::size_t kLongestStartName = 119;

constexpr CDeviceSession::KeywordOptions kSessionKeywords{
    .typeId = CVtrCtl::kSession, .portMaximum = 15, .typeAnswer = Route::Panels, .tag = "VTRCTL"};

}  // namespace

constinit const KeywordTable<CVtrCtl> CVtrCtl::kwFuncVtrCtl = [] {
    KeywordTable<CVtrCtl> table{
        {VtrCtlKeyword::Null, Setting::None, &CVtrCtl::KwNull},
        {VtrCtlKeyword::Port, Setting::Environment, &CVtrCtl::KwPort},
        {VtrCtlKeyword::Delay, Setting::Environment, &CVtrCtl::KwDelay},
        {VtrCtlKeyword::Type, Setting::Environment, &CVtrCtl::KwType},
        {VtrCtlKeyword::OptionList, Setting::None, &CVtrCtl::KwOptionList},
        {VtrCtlKeyword::SetOption, Setting::Environment, &CVtrCtl::KwSetOption},
    };
    CWuvVtrDev::AddDeviceKeywords(table, &CVtrCtl::KwDevice, Keyword(VtrCtlKeyword::Last).number);
    return table;
}();

void CVtrCtl::ParseMessage(CVideoObjectMsg& msg)
{
    if (!ASSERT_TEXT(ptVtrCtl != nullptr, "ptVtrCtl != __null") ||
        !ASSERT_TEXT(ptEnvVtrCtl != nullptr, "ptEnvVtrCtl != __null")) {
        return;
    }
    CDeviceSession::ParseMessage(msg);
}

// The device keywords that travel in the state: the transport, the standby, the marks and the status.
Setting CVtrCtl::KeywordType(int keyword) const
{
    if (!ASSERT_TEXT(keyword <= Keyword(VtrCtlKeyword::Last).number, "keyword <= LAST_KW_VTRCTL")) {
        return Setting::None;
    }
    if (keyword < kFirstVtrKeyword) {
        return CDeviceSession::KeywordType(keyword);
    }
    switch (static_cast<VtrKeyword>(keyword)) {
    case VtrKeyword::Tmc:
    case VtrKeyword::StandBy:
    case VtrKeyword::InMark:
    case VtrKeyword::OutMark:
    case VtrKeyword::VtrState:
        return Setting::Operational;
    default:
        return Setting::None;
    }
}

void CVtrCtl::KwDevice(CVideoObjectMsg& msg)
{
    CWuvVtrDev::ParseMessage(msg);
}

void CVtrCtl::KwNull(CVideoObjectMsg& msg)
{
    CVideoObject::KwNull(msg, BytesOf(*ptVtrCtl));
}

void CVtrCtl::KwPort(CVideoObjectMsg& msg)
{
    HandlePort(msg, ptEnvVtrCtl->port, kSessionKeywords);
}

// Only the panels read the delay; the frame does not wait for the machine.
void CVtrCtl::KwDelay(CVideoObjectMsg& msg)
{
    Handle(msg, Index{ptEnvVtrCtl->delay, UINT8_MAX, 6});
}

void CVtrCtl::KwType(CVideoObjectMsg& msg)
{
    HandleType(msg, ptEnvVtrCtl->type, kSessionKeywords);
}

void CVtrCtl::SendToPlugIn(std::uint8_t kind, std::uint8_t subtype, std::initializer_list<ByteSpan> arguments)
{
    std::vector<std::uint8_t> message{kind, subtype};
    for (const ByteSpan argument : arguments) {
        message.insert(message.end(), argument.begin(), argument.end());
    }
    SessionMsg(kSession, message);
}

// A command that the machine could not be given, while its session is not ready, is in the error log.
void CVtrCtl::SendCommand(std::uint8_t command, std::initializer_list<ByteSpan> arguments)
{
    std::vector<std::uint8_t> message{kDeviceMessage, kCommandSubtype, command};
    for (const ByteSpan argument : arguments) {
        message.insert(message.end(), argument.begin(), argument.end());
    }
    SessionCommand(kSession, message, CommandName(command));
}

// The plug-in takes 24 bits of the 16.16 speed, high byte first.
void CVtrCtl::SendSpeed(std::uint8_t command, std::int32_t speed)
{
    const auto bits = static_cast<std::uint32_t>(speed);
    const std::array<std::uint8_t, 3> bytes{static_cast<std::uint8_t>(bits >> 16),
                                            static_cast<std::uint8_t>(bits >> 8),
                                            static_cast<std::uint8_t>(bits)};
    SendCommand(command, {bytes});
}

void CVtrCtl::SendNamed(std::uint8_t command, std::string_view name, std::size_t longest)
{
    if (name.size() > longest) {
        return;
    }
    const auto length = static_cast<std::uint8_t>(name.size());
    SendCommand(command,
                {BytesOf(length), ByteSpan(reinterpret_cast<const std::uint8_t*>(name.data()), name.size())});
}

// The machine's stop also ends a clip list on its way, whoever asked for it.
void CVtrCtl::DriveStop()
{
    if (FileRequestBusy()) {
        m_listCut = ListCut::ByStop;
    }
    SendCommand(kStop);
}

void CVtrCtl::DrivePlay()
{
    SendCommand(kPlay);
}

void CVtrCtl::DriveRecord()
{
    SendCommand(kRecord);
}

void CVtrCtl::DriveVariable(std::int32_t speed)
{
    SendSpeed(kVariable, speed);
}

void CVtrCtl::DriveJog(std::int32_t speed)
{
    SendSpeed(kVariable, speed);
}

void CVtrCtl::DriveShuttle(std::int32_t speed)
{
    SendSpeed(kShuttle, speed);
}

void CVtrCtl::DriveReady(std::uint8_t standby)
{
    SendCommand(kReady, {BytesOf(standby)});
}

void CVtrCtl::DriveTargetSearch(const BcdTime& timecode)
{
    SendCommand(kTargetSearch, {timecode});
}

void CVtrCtl::DriveStep(std::int32_t direction)
{
    std::uint8_t step = 0;
    if (direction > 0) {
        step = kStepForward;
    } else if (direction < 0) {
        step = kStepBack;
    }
    SendCommand(kStep, {BytesOf(step)});
}

// The answers go to the panel that asked, which the tape part has noted; without a message box there is
// nobody to answer.
bool CVtrCtl::TakeRequester()
{
    return CMsgBox::GetInstance() != nullptr;
}

void CVtrCtl::GetFileID()
{
    m_listCut = ListCut::No;
    if (!TakeRequester()) {
        EndFileRequest();
        return;
    }
    SendCommand(kClipList);
}

void CVtrCtl::GetDuration(std::string_view name)
{
    if (TakeRequester()) {
        SendNamed(kDuration, name, kLongestDurationName);
    }
}

void CVtrCtl::GetStartFile(std::string_view name)
{
    if (TakeRequester()) {
        SendNamed(kStartClip, name, kLongestStartName);
    }
}

void CVtrCtl::GetActiveFile()
{
    if (TakeRequester()) {
        SendCommand(kActiveClip);
    }
}

}  // namespace mixer
