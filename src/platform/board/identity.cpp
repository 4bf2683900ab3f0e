#include "platform/board/identity.h"

#include "platform/board/controller_store.h"
#include "platform/io/console.h"
#include "platform/io/stream.h"
#include "platform/net/interface.h"
#include "platform/shell/command.h"
#include "platform/sim/controller.h"

#include <cerrno>
#include <cstring>

namespace os {

using board::Store;

namespace {

constexpr int kNetworkDeviceGroup = 3;
constexpr int kNetworkDeviceType = 0x300;

// Ethernet addresses are locally administered ones, made unique by the address that the frame is started
// with.
STATUS MakeEnetAddress(std::uint8_t station, std::uint8_t* address)
{
    constexpr std::uint8_t kLocallyAdministered = 0x02;

    address[0] = kLocallyAdministered;
    address[1] = station;
    std::memcpy(address + 2, &Store().startAddress, sizeof(std::uint32_t));
    return OK;
}

STATUS GetAddress(std::uint32_t setting, char* text)
{
    inet_ntoa_b(in_addr{setting}, text);
    return OK;
}

// 0.0.0.0 means that there is none.
STATUS SetAddress(std::uint32_t& setting, const char* text)
{
    const std::uint32_t address = os::inet_addr(text);
    if (address != INADDR_ANY && !IsStationAddress(address)) {
        return failWith(EINVAL);
    }
    setting = address;
    return OK;
}

STATUS SetMask(std::uint32_t& setting, std::uint32_t mask)
{
    const std::uint32_t hostBits = ~mask;
    if (mask == 0 || (hostBits & (hostBits + 1)) != 0) {
        return failWith(EINVAL);
    }
    setting = mask;
    return OK;
}

void sysIdentityShow()
{
    std::uint8_t enet[kEnetAddressSize] = {};
    sysEnetAddrGet(0, enet);
    os::printf("name        : %.31s\n", Store().deviceName);
    os::printf("model       : %s (0x%02x), serial number %d\n", sysModel(), sysModelID(), sysSerialNoGet());
    os::printf("device      : group %d, type 0x%x, rack type %d\n", sysDeviceGroupGet(), sysDeviceTypeGet(),
               sysRackTypeGet());
    os::printf("ethernet    : %02x:%02x:%02x:%02x:%02x:%02x\n", enet[0], enet[1], enet[2], enet[3], enet[4],
               enet[5]);
    os::printf("address     : %s\n", DottedAddress(ifAddress()).c_str());
    os::printf("netmask     : %s\n", DottedAddress(htonl(Store().own.netmask)).c_str());
    os::printf("gateway     : %s\n", DottedAddress(Store().own.gateway).c_str());
}

SHELL_COMMAND(sysIdentityShow, "show the controller board's identity and network settings");

}  // namespace

void board::StartIdentity()
{
    // A stored address that this host no longer has must not keep the frame from starting.
    const std::uint32_t startAddress = ifAddress();
    const bool moved = Store().startAddress == startAddress && Store().own.address != startAddress;
    if (!moved || ifAddressChange(Store().own.address) != OK) {
        Store().own.address = startAddress;
    }
    Store().startAddress = startAddress;
}

int sysModelID()
{
    return sim::Controller().modelId;
}

const char* sysModel()
{
    return sim::Controller().model.c_str();
}

int sysDeviceGroupGet()
{
    return sim::Controller().deviceGroup;
}

int sysDeviceTypeGet()
{
    return sim::Controller().deviceType;
}

int sysRackTypeGet()
{
    return sim::Controller().rackType;
}

std::uint16_t sysSerialNoGet()
{
    return static_cast<std::uint16_t>(ntohl(Store().startAddress));
}

STATUS sysDeviceNameGet(char* name, std::size_t size)
{
    const std::size_t length = ::strnlen(Store().deviceName, sizeof(Store().deviceName) - 1);
    if (length >= size) {
        return failWith(ENAMETOOLONG);
    }
    std::memcpy(name, Store().deviceName, length);
    name[length] = '\0';
    return OK;
}

STATUS sysDeviceNameSet(const char* name)
{
    if (name == nullptr || std::strlen(name) >= sizeof(Store().deviceName)) {
        return failWith(ENAMETOOLONG);
    }
    std::strcpy(Store().deviceName, name);
    return OK;
}

std::uint16_t sysApplicationIDGet()
{
    return Store().applicationId;
}

STATUS sysApplicationIDSet(std::uint16_t id)
{
    Store().applicationId = id;
    return OK;
}

STATUS sysVersionGet(const char* fileName, int* first, int* second, int* third, int* fourth)
{
    const std::optional<std::string> text = readFile(fileName);
    if (!text) {
        return ERROR;
    }
    const int count = std::sscanf(text->c_str(), "%9d.%9d.%9d.%9d", first, second, third, fourth);
    return count == 4 ? OK : failWith(EINVAL);
}

const char* sysNetworkIfcGet()
{
    return kInterfaceName;
}

STATUS sysEnetAddrGet(int unit, std::uint8_t* address)
{
    return unit == 0 ? MakeEnetAddress(0, address) : failWith(ENXIO);
}

STATUS sysIPAddressGet(char* address, int unit)
{
    return unit == 0 ? GetAddress(ifAddress(), address) : failWith(ENXIO);
}

STATUS sysIPAddressSet(const char* text, AddressScope scope)
{
    const std::uint32_t address = os::inet_addr(text);
    if (!IsStationAddress(address)) {
        return failWith(EINVAL);
    }
    if (scope != AddressScope::Stored && ifAddressChange(address) != OK) {
        return ERROR;
    }
    if (scope != AddressScope::Interface) {
        Store().own.address = address;
    }
    return OK;
}

STATUS sysGatewayGet(char* address, int unit)
{
    return unit == 0 ? GetAddress(Store().own.gateway, address) : failWith(ENXIO);
}

STATUS sysGatewaySet(const char* address, int unit)
{
    return unit == 0 ? SetAddress(Store().own.gateway, address) : failWith(ENXIO);
}

STATUS sysSubnetMaskGet(std::uint32_t* mask, int unit)
{
    if (unit != 0) {
        return failWith(ENXIO);
    }
    *mask = Store().own.netmask;
    return OK;
}

STATUS sysSubnetMaskSet(std::uint32_t mask, int unit)
{
    return unit == 0 ? SetMask(Store().own.netmask, mask) : failWith(ENXIO);
}

STATUS sys596Init(int run)
{
    if (run == 0) {
        ifShutDown();
    }
    return run == 0 || ifIsUp() ? OK : failWith(ENETDOWN);
}

bool sysNetworkDevicePresent()
{
    return sim::Controller().networkDevicePresent;
}

int sysNetworkDeviceGroupGet()
{
    return sysNetworkDevicePresent() ? kNetworkDeviceGroup : 0;
}

int sysNetworkDeviceTypeGet()
{
    return sysNetworkDevicePresent() ? kNetworkDeviceType : 0;
}

STATUS sysNetworkDeviceEnetAddrGet(std::uint8_t* address)
{
    return sysNetworkDevicePresent() ? MakeEnetAddress(1, address) : failWith(ENODEV);
}

STATUS sysNetworkDeviceIPGet(char* address)
{
    return sysNetworkDevicePresent() ? GetAddress(Store().networkDevice.address, address) : failWith(ENODEV);
}

STATUS sysNetworkDeviceIPSet(const char* address)
{
    return sysNetworkDevicePresent() ? SetAddress(Store().networkDevice.address, address) : failWith(ENODEV);
}

STATUS sysNetworkDeviceNetmaskGet(std::uint32_t* mask)
{
    if (!sysNetworkDevicePresent()) {
        return failWith(ENODEV);
    }
    *mask = Store().networkDevice.netmask;
    return OK;
}

STATUS sysNetworkDeviceNetmaskSet(std::uint32_t mask)
{
    return sysNetworkDevicePresent() ? SetMask(Store().networkDevice.netmask, mask) : failWith(ENODEV);
}

STATUS sysNetworkDeviceGatewayGet(char* address)
{
    return sysNetworkDevicePresent() ? GetAddress(Store().networkDevice.gateway, address) : failWith(ENODEV);
}

STATUS sysNetworkDeviceGatewaySet(const char* address)
{
    return sysNetworkDevicePresent() ? SetAddress(Store().networkDevice.gateway, address) : failWith(ENODEV);
}

}  // namespace os
