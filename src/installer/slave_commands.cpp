// The slave's table of commands, and those that only ask or act at once.
#include "installer/slave.h"

#include "installer/station.h"
#include "platform/board/cpld.h"
#include "platform/board/reset.h"
#include "platform/io/console.h"

#include <algorithm>

namespace installer {

bool CSlave::ProcessMessage(const CCCIMMessage& message)
{
    if (!message.IsComplete()) {
        return false;
    }
    if ((slaveDebug & kDebugMessages) != 0) {
        os::printf("CSlave::ProcessMessage:\n");
        message.Show();
    }

    // While a CPLD is being programmed the board must be left alone; a master may still see that it lives.
    if (os::HWAccessForbidden != 0) {
        const bool asksAlive =
            message.Type() == MessageType::Command && Command{message.CommandNumber()} == Command::Alive;
        if (asksAlive) {
            SendAlive(&message, false);
        }
        return asksAlive;
    }

    switch (message.Type()) {
    case MessageType::Command:
        return ProcessCommand(message);
    case MessageType::Instruction:
        return ProcessInstruction(message);
    case MessageType::Notice:
        return false;
    default:
        os::logMsg("CSlave::ProcessMessage: no command message\n");
        return false;
    }
}

bool CSlave::ProcessCommand(const CCCIMMessage& request)
{
    enum Rule
    {
        kAlways = 0,
        kNotWhileInstalling = 1,
        kAddressedOnly = 2
    };

    struct Row
    {
        Command command;
        bool (CSlave::*handler)(const CCCIMMessage&);
        std::size_t parameterBytes = 0;
        int rules = kAlways;
    };

    static constexpr Row kCommands[] = {
        {Command::CommonStatus, &CSlave::OnCommonStatus},
        {Command::Alive, &CSlave::OnAlive},
        {Command::AliveWithInfo, &CSlave::OnAliveWithInfo},
        {Command::Reset, &CSlave::OnReset},
        {Command::ReInit, &CSlave::OnReInit, 4},
        {Command::IPAddress, &CSlave::OnIPAddress, 4, kNotWhileInstalling | kAddressedOnly},
        {Command::Netmask, &CSlave::OnNetmask, 4, kNotWhileInstalling},
        {Command::Gateway, &CSlave::OnGateway, 4, kNotWhileInstalling},
        {Command::SetDate, &CSlave::OnSetDate, 7},
        {Command::GetDate, &CSlave::OnGetDate},
        {Command::DeviceName, &CSlave::OnDeviceName, 1},
        {Command::ApplicationId, &CSlave::OnApplicationId, 2},
        {Command::ReleaseGui, &CSlave::OnReleaseGui},
        {Command::NetworkDeviceIPAddress, &CSlave::OnNetworkDeviceIPAddress, 5},
        {Command::NetworkDeviceNetmask, &CSlave::OnNetworkDeviceNetmask, 5},
        {Command::NetworkDeviceGateway, &CSlave::OnNetworkDeviceGateway, 5},
        {Command::PartitionStatus, &CSlave::OnPartitionStatus},
        {Command::ApplicationVersions, &CSlave::OnApplicationVersions},
        {Command::PrepareInstallation, &CSlave::OnPrepareInstallation, 7},
        {Command::EndOfCopying, &CSlave::OnEndOfCopying, 1},
        {Command::InstallBootFiles, &CSlave::OnInstallBootFiles, 2, kNotWhileInstalling},
        {Command::KernelVersion, &CSlave::OnKernelVersion},
        {Command::InstallRunningBootFiles, &CSlave::OnInstallRunningBootFiles, 0, kNotWhileInstalling},
    };

    const Row* const row = std::ranges::find(kCommands, Command{request.CommandNumber()}, &Row::command);
    if (row == std::end(kCommands)) {
        return false;
    }
    if ((row->rules & kAddressedOnly) != 0 && request.DestinationMAC() != GetMACAddress()) {
        return false;
    }

    if ((row->rules & kNotWhileInstalling) != 0 && InstallationRunning()) {
        setError(ErrorCode::Installing);
    } else if (request.ParameterReader().Remaining() < row->parameterBytes) {
        RefuseParameters();
    } else if ((this->*row->handler)(request)) {
        return true;
    }
    ReplyError(request);
    return true;
}

bool CSlave::RefuseParameters()
{
    return setError(ErrorCode::Common, "invalid parameter");
}

bool CSlave::OnCommonStatus(const CCCIMMessage& request)
{
    Reply(&request, Command::CommonStatus, Parameters().U16(m_status));
    return true;
}

bool CSlave::OnAlive(const CCCIMMessage& request)
{
    if (request.ParameterReader().U8() != kAliveAddressedOnly ||
        request.DestinationMAC() == GetMACAddress()) {
        SendAlive(&request, false);
    }
    return true;
}

bool CSlave::OnAliveWithInfo(const CCCIMMessage& request)
{
    SendAlive(&request, true);
    if (m_emergencyBits != 0) {
        SendEmergency(&request, true);
    }
    return true;
}

bool CSlave::OnReset(const CCCIMMessage& request)
{
    if (InstallationRunning() || BootInstallRunning()) {
        return setError(ErrorCode::Common, "installation running");
    }

    switch (ResetKind{request.ParameterReader().U8()}) {
    case ResetKind::Software:
        os::sysSWReset(m_resetCode);
        break;
    case ResetKind::Hardware:
        os::sysHWReset(m_resetCode | os::kResetNewSoftware | os::kResetReloadHardware);
        break;
    case ResetKind::ConfirmCpldUpdate:
        ResetIntoCpldUpdate(request.SourceIP(), false);
        break;
    default:
        os::sysHWReset(m_resetCode);
    }
    return true;
}

bool CSlave::OnReleaseGui(const CCCIMMessage&)
{
    os::semGive(m_guiRelease);
    return true;
}

bool CSlave::OnPartitionStatus(const CCCIMMessage& request)
{
    SendPartitionStatus(&request);
    return true;
}

bool CSlave::OnApplicationVersions(const CCCIMMessage& request)
{
    const ApplicationVersion first = GetApplicationVersion(Partition::First);
    const ApplicationVersion second = GetApplicationVersion(Partition::Second);
    Reply(&request, Command::ApplicationVersions,
          Parameters().U16(first.number).U8(first.revision).U8(0).U16(second.number).U8(second.revision));
    return true;
}

// The versions themselves travel with the alive information.
bool CSlave::OnKernelVersion(const CCCIMMessage& request)
{
    Reply(&request, Command::KernelVersion);
    return true;
}

}  // namespace installer
