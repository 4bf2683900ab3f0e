#include "plugins/video_server/odectics_base.h"

#include "framework/base/platform.h"
#include "plugins/common/host_data.h"
#include "plugins/video_server/basic_multi_app_ifc.h"
#include "plugins/video_server/osnoutdrv.h"

#include <algorithm>

namespace vsrv {
namespace {

constexpr std::uint8_t kDiagFromHost = 0x01;
constexpr std::uint8_t kDiagToPort = 0x02;
constexpr std::uint8_t kDiagToHost = 0x08;
constexpr std::uint8_t kDiagLifeCycle = 0x0F;

// Lets the messages that are on their way to the port get there.
constexpr int kTicksBeforeDeletion = 2;

void Trace(std::uint8_t bits, const char* heading, ByteSpan bytes = {})
{
    if ((diagOut1 & bits) != 0) {
        LogMessage(heading, " %02X", bytes);
    }
}

void ReportWrongSize(ByteSpan message)
{
    logPrintf("\nCOdecticsBase::MsgToPort wrong message size %d (%2X %2X %2X)",
              static_cast<int>(message.size()) + 1, ByteAt(message, 0), ByteAt(message, 1),
              ByteAt(message, 2));
}

// Calls `action` with the argument, if the message holds it.
template <typename Argument, typename Action>
bool WithArgument(ByteReader arguments, Action action)
{
    const auto argument = arguments.Read<Argument>();
    if (arguments.Ok()) {
        action(argument);
    }
    return arguments.Ok();
}

}  // namespace

std::uint8_t diagOut1 = 0;
std::uint8_t diagOut2 = 0;

COdecticsBase::COdecticsBase()
{
    Trace(kDiagLifeCycle, "\nCOdecticsBase constructed");
}

COdecticsBase::~COdecticsBase()
{
    Trace(kDiagLifeCycle, "\nCOdecticsBase deleted");
}

void COdecticsBase::DelInstance()
{
    const auto slot = std::ranges::find(m_allInstances, this);
    if (slot == m_allInstances.end()) {
        logPrintf("\n\rGrell: ERROR no instance to delete \n\r");
        return;
    }
    // The slot is given up before the wait: a stop that comes meanwhile finds the object gone, and leaves
    // its deletion to this call.
    *slot = nullptr;
    Deactivate();
    os::taskDelay(kTicksBeforeDeletion);
    delete this;
}

RetVal COdecticsBase::SetPort(const char* name)
{
    m_portName = name;
    return kOk;
}

const char* COdecticsBase::GetProtocol() const
{
    return myVersion;
}

RetVal COdecticsBase::MsgFromHost(ByteSpan data)
{
    Trace(kDiagFromHost, "\nCOdecticsBase::MsgFromHost", data);
    ByteReader reader(data);
    switch (reader.Read<HostKind>()) {
    case HostKind::Configuration:
        return kOk;
    case HostKind::Device:
        HandleCommand(reader);
        return kOk;
    case HostKind::Options:
        OptionHandler().HandleOptions(data);
        return kOk;
    default:
        Trace(kDiagFromHost, "\nCOdecticsBase::MsgFromHost illegal KW");
        return kBadArgument;
    }
}

void COdecticsBase::HandleCommand(ByteReader message)
{
    const auto topic = message.Read<Topic>();
    const auto letter = message.Read<Letter>();
    if (!message.Ok() || topic != Topic::Command || !ExecuteCommand(letter, message)) {
        return;
    }
    m_lastCommand = letter;
    if (!DeviceFollowsCommands()) {
        m_state = letter;
        TmcStatusToHost();
    }
}

bool COdecticsBase::ExecuteCommand(Letter letter, ByteReader arguments)
{
    switch (letter) {
    case Letter::Stop:
        Stop();
        return true;
    case Letter::Play:
        Play();
        return true;
    case Letter::Record:
        Record();
        return true;
    case Letter::Variable:
        return WithArgument<HostSpeed>(arguments, [this](const HostSpeed& speed) { Variable(speed); });
    case Letter::Shuttle:
        return WithArgument<HostSpeed>(arguments, [this](const HostSpeed& speed) { Shuttle(speed); });
    case Letter::Step:
        return WithArgument<std::int8_t>(arguments, [this](std::int8_t count) { Step(count); });
    case Letter::Ready:
        return WithArgument<std::uint8_t>(arguments, [this](std::uint8_t on) { Standby(on != 0); });
    case Letter::TargetSearch:
        return WithArgument<Timecode>(arguments, [this](const Timecode& target) { TargetSearch(target); });
    default:
        return true;
    }
}

void COdecticsBase::Stop()
{
    MsgToPort(cmd::Stop);
}

void COdecticsBase::Play()
{
    MsgToPort(cmd::Play);
}

void COdecticsBase::Record()
{
    MsgToPort(cmd::Record);
}

void COdecticsBase::Standby(bool on)
{
    MsgToPort(on ? cmd::StandbyOn : cmd::StandbyOff);
}

void COdecticsBase::Step(std::int8_t count)
{
    MsgToPort(Compose(count >= 0 ? cmd::StepForward : cmd::StepReverse, std::abs(count)));
}

void COdecticsBase::TargetSearch(const Timecode& hoursFirst)
{
    MsgToPort(Compose(cmd::CueUp, Reversed(hoursFirst)));
}

void COdecticsBase::MsgToPort(ByteSpan message)
{
    if (const std::optional<Bytes> framed = Framed(message)) {
        SendToPort(*framed);
    } else {
        ReportWrongSize(message);
    }
}

void COdecticsBase::MsgToPortExt(ByteSpan message)
{
    if (message.size() >= kHeaderSize) {
        SendToPort(Compose(message, CalcSnChecksum(message)));
    } else {
        ReportWrongSize(message);
    }
}

void COdecticsBase::SendToPort(ByteSpan framed)
{
    Trace(kDiagToPort, "\nCOdecticsBase::MsgToPort", framed);
    m_appIfcInstancePt->SendMessageToPort(this, framed);
}

RetVal COdecticsBase::MsgToHost(ByteSpan message)
{
    Trace(kDiagToHost, "\nCOdecticsBase::MsgToHost", message);
    return m_appIfcInstancePt->SendMessageToHost(this, message);
}

}  // namespace vsrv
