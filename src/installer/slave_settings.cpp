// The commands that change the frame's addresses, name and date. A new address or name is broadcast, so that
// every master's list follows.
#include "installer/slave.h"

#include "platform/board/identity.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"
#include "platform/net/inet.h"

namespace installer {

namespace {

// Time for another station to object to an address.
constexpr int kDuplicateWaitTicks = 4;

constexpr std::size_t kNameReplyWidth = 21;

constexpr int kFirstSettableYear = 2003;
constexpr int kLastSettableYear = 10000;

// The first byte would number the network devices; there is at most one.
std::uint32_t NetworkDeviceValue(const CCCIMMessage& request)
{
    wire::ByteReader reader = request.ParameterReader();
    reader.Skip(1);
    return reader.U32();
}

Parameters NetworkDeviceAddress(os::STATUS (*get)(char*))
{
    char text[os::INET_ADDR_LEN] = {};
    return Parameters().U8(0).U32(get(text) == os::OK ? os::inet_addr(text) : 0);
}

bool ApplyAddress(std::uint32_t address, os::AddressScope scope)
{
    if (os::sysIPAddressSet(os::DottedAddress(address).c_str(), scope) == os::OK) {
        return true;
    }
    os::print(scope == os::AddressScope::Stored
                  ? "(CSlave::SetIPAddress) ERROR: sysIPAddressSet() into eeprom failed.\n"
                  : "(CSlave::SetIPAddress) ERROR: sysIPAddressSet() failed.\n");
    return false;
}

}  // namespace

bool CSlave::OnIPAddress(const CCCIMMessage& request)
{
    const os::SemGuard lock(m_addressMutex);
    bool duplicate = false;
    if (!SetIPAddress(request.ParameterReader().U32(), false, duplicate)) {
        return false;
    }
    Reply(nullptr, Command::IPAddress, Parameters().U32(GetIPAddress()));
    return true;
}

// The address is tried on the interface first, and stored only if nobody else has it.
bool CSlave::SetIPAddress(std::uint32_t address, bool checkOnly, bool& duplicate)
{
    const std::uint32_t previous = GetIPAddress();
    duplicate = false;
    if (!ApplyAddress(address, os::AddressScope::Interface)) {
        return setError(ErrorCode::IPAddress, "sysIPAddressSet(netifc) failed");
    }

    os::taskDelay(kDuplicateWaitTicks);
    duplicate = CheckForDuplicateIPInLog();
    if (checkOnly && address == previous) {
        return true;
    }

    if (duplicate) {
        if (!ApplyAddress(previous, os::AddressScope::Both)) {
            return setError(ErrorCode::IPAddress, "sysIPAddressSet(eeprom) failed");
        }
        return setError(ErrorCode::IPAddress, "duplicate IP address detected");
    }
    if (!ApplyAddress(address, os::AddressScope::Stored)) {
        return setError(ErrorCode::IPAddress, "sysIPAddressSet() failed");
    }
    return true;
}

bool CSlave::OnNetmask(const CCCIMMessage& request)
{
    if (os::sysSubnetMaskSet(request.ParameterReader().U32BigEndian(), 0) != os::OK) {
        return false;
    }
    Reply(nullptr, Command::Netmask, Parameters().U32(GetNetmask()));
    return true;
}

bool CSlave::OnGateway(const CCCIMMessage& request)
{
    if (os::sysGatewaySet(os::DottedAddress(request.ParameterReader().U32()).c_str(), 0) != os::OK) {
        return false;
    }
    Reply(nullptr, Command::Gateway, Parameters().U32(GetGateway()));
    return true;
}

bool CSlave::OnSetDate(const CCCIMMessage& request)
{
    wire::ByteReader reader = request.ParameterReader();
    const os::DateAndTime date{reader.U16(), reader.U8(), reader.U8(), reader.U8(), reader.U8(), reader.U8()};
    return SetDate(date) && OnGetDate(request);
}

bool CSlave::SetDate(const os::DateAndTime& date)
{
    if (date.hour > 23 || date.minute > 59 || date.second > 59) {
        return setError(ErrorCode::InvalidDate, "invalid time");
    }
    if (date.year < kFirstSettableYear || date.year > kLastSettableYear ||
        os::sysDateAndTimeSet(date) != os::OK) {
        return setError(ErrorCode::InvalidDate, "invalid date");
    }
    EndEmergency(kEmergencyDate);
    return true;
}

bool CSlave::OnGetDate(const CCCIMMessage& request)
{
    const os::DateAndTime now = os::sysDateAndTimeGet();
    Reply(&request, Command::SetDate,
          Parameters().U16(now.year).U8(now.month).U8(now.day).U8(now.hour).U8(now.minute).U8(now.second));
    return true;
}

bool CSlave::OnDeviceName(const CCCIMMessage& request)
{
    wire::ByteReader reader = request.ParameterReader();
    const std::size_t room = reader.Remaining();
    const std::string name(reader.Text(room));
    if (name.size() == room) {
        return RefuseParameters();
    }

    char stored[32] = {};
    if (os::sysDeviceNameSet(name.c_str()) != os::OK ||
        os::sysDeviceNameGet(stored, sizeof(stored)) != os::OK) {
        return false;
    }
    Reply(nullptr, Command::DeviceName, Parameters().Field(stored, kNameReplyWidth));
    return true;
}

bool CSlave::OnApplicationId(const CCCIMMessage& request)
{
    if (os::sysApplicationIDSet(request.ParameterReader().U16()) != os::OK) {
        return false;
    }
    Reply(&request, Command::ApplicationId, Parameters().U16(os::sysApplicationIDGet()));
    return true;
}

bool CSlave::OnNetworkDeviceIPAddress(const CCCIMMessage& request)
{
    if (os::sysNetworkDeviceIPSet(os::DottedAddress(NetworkDeviceValue(request)).c_str()) != os::OK) {
        return false;
    }
    Reply(nullptr, Command::NetworkDeviceIPAddress, NetworkDeviceAddress(os::sysNetworkDeviceIPGet));
    return true;
}

bool CSlave::OnNetworkDeviceNetmask(const CCCIMMessage& request)
{
    if (os::sysNetworkDeviceNetmaskSet(ntohl(NetworkDeviceValue(request))) != os::OK) {
        return false;
    }
    std::uint32_t mask = 0;
    os::sysNetworkDeviceNetmaskGet(&mask);
    Reply(nullptr, Command::NetworkDeviceNetmask, Parameters().U8(0).U32(htonl(mask)));
    return true;
}

bool CSlave::OnNetworkDeviceGateway(const CCCIMMessage& request)
{
    if (os::sysNetworkDeviceGatewaySet(os::DottedAddress(NetworkDeviceValue(request)).c_str()) != os::OK) {
        return false;
    }
    Reply(nullptr, Command::NetworkDeviceGateway, NetworkDeviceAddress(os::sysNetworkDeviceGatewayGet));
    return true;
}

}  // namespace installer
