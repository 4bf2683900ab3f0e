// What a device on the studio LAN says about itself, and the wire form in which it does so.
#pragma once

#include "mixer/base/bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mixer {

constexpr std::size_t kMaxDeviceNameLength = 32;

using EthernetAddress = std::array<std::uint8_t, 6>;

// The family of a device, from the high nibble of its device type.
enum class GenericDeviceType : std::uint32_t
{
    Ebox = 0,  // a mainframe of the first family
    ControlPanel = 1,
    Unknown = 2,
    SidePanel = 3,
    SharedMemory = 4,  // a host inside a mainframe; never pinged
    MainframePL = 5,
    MainframePomr = 6,
    MainframeSD = 7,
    MainframeHD = 8,
    Any = 0xFF  // for searches
};

GenericDeviceType GenericTypeOf(std::uint8_t deviceType);
bool IsMainframe(GenericDeviceType type);

// IP addresses are in network order.
struct TDEVICE_INFO
{
    std::string Name() const;
    void SetName(std::string_view text);

    EthernetAddress ethernetAddr{};
    std::uint32_t ipAddr = 0;
    std::uint32_t connected = 0;  // of a panel or a shared-memory host: its mainframe
    std::uint32_t attached = 0;   // of a control panel its side panel, and the other way round
    GenericDeviceType genericType = GenericDeviceType::Ebox;
    std::uint8_t deviceType = 0;
    std::uint8_t application = 0;
    std::array<char, kMaxDeviceNameLength> name{};  // a full field has no terminator
};

// As the shell's lists show it.
const char* DeviceTypeName(const TDEVICE_INFO& device);

// The value of an ITry, and that of an IAm or IAmReady, which adds the device's connections.
std::vector<std::uint8_t> EncodeIdentity(const TDEVICE_INFO& device);
std::vector<std::uint8_t> EncodeAnnouncement(const TDEVICE_INFO& device);

// Reads either form; nothing for a value that ends before its name does.
std::optional<TDEVICE_INFO> DecodeAnnouncement(ByteSpan value);

}  // namespace mixer
