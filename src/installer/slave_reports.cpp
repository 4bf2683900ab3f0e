// What the slave tells the masters about the frame.
#include "installer/slave.h"

#include "platform/board/identity.h"
#include "platform/net/inet.h"

namespace installer {

namespace {

constexpr std::uint16_t kSlaveVersion = 101;
constexpr std::size_t kAliveNameWidth = 20;
constexpr std::size_t kMaxInfoText = 31;

constexpr const char* kBootVersionFiles[] = {"/flash0/bootrom.ver", "/flash0/kernel.ver",
                                             "/flash0/modules/modules.ver"};

const char* TextOf(ErrorCode code)
{
    switch (code) {
    case ErrorCode::Installing:
        return "performing installation";
    case ErrorCode::IPAddress:
        return "setting IP address failed";
    case ErrorCode::InvalidBootFiles:
        return "invalid bootfiles";
    case ErrorCode::Installation:
        return "installation failed";
    case ErrorCode::Common:
        return "common error";
    case ErrorCode::ExchangingBootFiles:
        return "exchanging bootfiles failed";
    case ErrorCode::PartitionStatus:
        return "partition status error";
    default:
        return "unknown error code";
    }
}

void AddPartition(Parameters& info, Partition partition)
{
    const ApplicationVersion version = GetApplicationVersion(partition);
    info.U16(GetInstallationStatus(partition)).U16(version.number).U8(version.revision).U8(0);
}

void AddBootVersion(Parameters& info, const char* versionFile)
{
    int product = 0;
    int release = 0;
    int update = 0;
    int build = 0;
    if (os::sysVersionGet(versionFile, &product, &release, &update, &build) != os::OK) {
        release = update = 0;
    }
    info.U16(static_cast<std::uint16_t>(release)).U16(static_cast<std::uint16_t>(update));
}

Parameters NetworkDeviceReport()
{
    char text[os::INET_ADDR_LEN] = {};
    const std::uint32_t address = os::sysNetworkDeviceIPGet(text) == os::OK ? os::inet_addr(text) : 0;
    return Parameters()
        .U8(static_cast<std::uint8_t>(os::sysNetworkDeviceGroupGet()))
        .U16(static_cast<std::uint16_t>(os::sysNetworkDeviceTypeGet()))
        .U32(address);
}

}  // namespace

std::string CSlave::getLastErrorMessage() const
{
    return std::string(TextOf(m_errorCode))
        .append(m_errorDetail.empty() ? "" : "\n-> ")
        .append(m_errorDetail);
}

// A master that has no address yet can still find the frames.
void CSlave::SendAlive(const CCCIMMessage* request, bool withInfo)
{
    if (request != nullptr && request->SourceIP() == 0) {
        request = nullptr;
    }
    if (!withInfo) {
        Reply(request, Command::Alive);
        return;
    }
    Reply(request, Command::AliveWithInfo, AliveInformation());
    if (os::sysNetworkDevicePresent()) {
        Reply(request, Command::NetworkDevice, NetworkDeviceReport());
    }
}

Parameters CSlave::AliveInformation() const
{
    char name[32] = {};
    if (os::sysDeviceNameGet(name, sizeof(name)) != os::OK) {
        name[0] = '\0';
    }
    MacAddress networkDeviceMac{};
    if (os::sysNetworkDeviceEnetAddrGet(networkDeviceMac.data()) != os::OK) {
        networkDeviceMac = {};
    }

    Parameters info;
    info.U16(static_cast<std::uint16_t>(os::sysDeviceTypeGet()));
    info.U16(static_cast<std::uint16_t>(os::sysRackTypeGet()));
    info.Bytes(GetMACAddress());
    info.U16(m_status);
    info.U16(static_cast<std::uint16_t>(GetCurrentPartition()));
    AddPartition(info, Partition::First);
    AddPartition(info, Partition::Second);
    info.U32(GetNetmask());
    info.U16(static_cast<std::uint8_t>(os::sysDeviceGroupGet()));
    info.U16(os::sysApplicationIDGet());
    info.U16(kSlaveVersion);
    for (const char* versionFile : kBootVersionFiles) {
        AddBootVersion(info, versionFile);
    }
    info.Field(name, kAliveNameWidth);
    info.U16(os::sysSerialNoGet());
    info.U32(GetGateway());
    info.Bytes(networkDeviceMac);
    return info;
}

void CSlave::SendEmergency(const CCCIMMessage* request, bool recheck)
{
    if (recheck) {
        Check();
    }
    SendEmergencyMessage(request, m_emergencyBits);
}

void CSlave::SendInfo(const CCCIMMessage* request, Info info, int first, int second, std::string_view text)
{
    Parameters parameters;
    parameters.I32(first).I32(second).I32(0).Text(text.size() <= kMaxInfoText ? text : "");
    Answer(request, MessageType::Info, static_cast<std::uint8_t>(info), parameters);
}

void CSlave::SendPartitionStatus(const CCCIMMessage* request)
{
    Reply(request, Command::PartitionStatus,
          Parameters()
              .U16(GetInstallationStatus(Partition::First))
              .U16(GetInstallationStatus(Partition::Second)));
}

void CSlave::BroadcastStatus()
{
    m_statusSent = m_status;
    Reply(nullptr, Command::CommonStatus, Parameters().U16(m_status));
}

void CSlave::ReplyErrorToSavedRequest()
{
    if (m_savedRequest.IsComplete()) {
        ReplyError(m_savedRequest);
    }
}

}  // namespace installer
