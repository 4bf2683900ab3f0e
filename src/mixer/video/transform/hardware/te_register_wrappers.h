// The register blocks of a bank's transform hardware as named registers: the anti-alias filter devices
// (three pairs of digital filters, reached directly on the bus), the transform-engine block and the output
// recursion block. At board initialisation the filter wrapper downloads the devices' set-up and coefficients
// and the output wrapper clears the recursion controls. Used in the start-up sequence only.
#pragma once

#include "platform/board/bus.h"

#include <array>
#include <cstdint>
#include <span>

namespace mixer {

// One transfer to a filter device: 20 bytes in the download table.
struct TLF3310Packet
{
    std::uint16_t address = 0;
    std::uint8_t device = 0;  // 0 to 5, the chip-select bit
    std::uint8_t count = 0;   // 1 to 8
    std::array<std::int16_t, 8> data{};
};

inline constexpr int kLF3310Packets = 804;
inline constexpr int kLF3310Devices = 6;
inline constexpr int kLF3310CoefficientRows = 128;

// The whole download, in the order in which it is sent.
std::span<const TLF3310Packet, kLF3310Packets> LF3310InitData();

// Word offsets of the filter devices' packet registers.
inline constexpr std::uint32_t kFilterPacketControl = 30;
inline constexpr std::uint32_t kFilterPacketAddress = 31;
inline constexpr std::uint32_t kFilterPacketData = 32;

class cTEFilterControl
{
public:
    // The devices' port address on the bus.
    explicit cTEFilterControl(os::BusAddress base);

    void initFilters();
    void xferFilterPacket(std::uint16_t address, std::uint8_t device, std::uint8_t count,
                          const std::int16_t* data);

    os::BusAddress base() const { return m_base; }

private:
    os::BusAddress Word(std::uint32_t offset) const { return m_base + 2 * offset; }

    os::BusAddress m_base = 0;
    // The named registers of the devices, as the hardware documents them.
    std::array<os::BusAddress, 20> m_registers{};
};

class cTETransform
{
public:
    explicit cTETransform(std::int16_t* base);

private:
    std::array<std::int16_t*, 25> m_registers{};
};

class cTEOutput
{
public:
    explicit cTEOutput(std::int16_t* base);

    // Clears the recursion control words 0 to 4.
    void initOutputRecur();

private:
    std::int16_t* m_base = nullptr;
    std::array<std::int16_t*, 17> m_registers{};
};

}  // namespace mixer
