// What the controller board is and how it is set up for the network. Settings are kept in the board's
// configuration EEPROM and outlive a reset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/status.h"

namespace os {

inline constexpr int kEnetAddressSize = 6;

// 0x82 and 0x83 are the controller boards of real frames.
int sysModelID();
const char* sysModel();

// Group 1 are the mainframes, group 2 the control panels.
int sysDeviceGroupGet();
int sysDeviceTypeGet();
int sysRackTypeGet();
std::uint16_t sysSerialNoGet();

// A name has at most 31 characters.
STATUS sysDeviceNameGet(char* name, std::size_t size);
STATUS sysDeviceNameSet(const char* name);

std::uint16_t sysApplicationIDGet();
STATUS sysApplicationIDSet(std::uint16_t id);

// Reads the four numbers of a version file ("1.6.8.9").
STATUS sysVersionGet(const char* fileName, int* first, int* second, int* third, int* fourth);

// The board has one interface, unit 0. Address texts need INET_ADDR_LEN characters.
const char* sysNetworkIfcGet();
STATUS sysEnetAddrGet(int unit, std::uint8_t* address);

enum class AddressScope
{
    Both = 0,
    Interface = 1,
    Stored = 2
};

STATUS sysIPAddressGet(char* address, int unit);
STATUS sysIPAddressSet(const char* address, AddressScope scope);
STATUS sysGatewayGet(char* address, int unit);
STATUS sysGatewaySet(const char* address, int unit);

// Masks are in host order here: 0xFFFFFF00 is 255.255.255.0.
STATUS sysSubnetMaskGet(std::uint32_t* mask, int unit);
STATUS sysSubnetMaskSet(std::uint32_t mask, int unit);

// With 0, stops the Ethernet controller: nothing is sent or heard until the next reset.
STATUS sys596Init(int run);

// A second station inside the frame, with settings of its own. The calls fail where there is none.
bool sysNetworkDevicePresent();
int sysNetworkDeviceGroupGet();
int sysNetworkDeviceTypeGet();
STATUS sysNetworkDeviceEnetAddrGet(std::uint8_t* address);
STATUS sysNetworkDeviceIPGet(char* address);
STATUS sysNetworkDeviceIPSet(const char* address);
STATUS sysNetworkDeviceNetmaskGet(std::uint32_t* mask);
STATUS sysNetworkDeviceNetmaskSet(std::uint32_t mask);
STATUS sysNetworkDeviceGatewayGet(char* address);
STATUS sysNetworkDeviceGatewaySet(const char* address);

}  // namespace os
