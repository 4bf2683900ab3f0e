// Registers by name instead of by number. The register map knows where each one lies:
//
//     TLogME& bank = test::Map().logME[1];
//     EXPECT_EQ(test::OnBoard(bank.logKey[0].rwKeyOpacity), 0x400);
//     EXPECT_EQ(test::OnBoard(bank.logCrossbar.programSrc), test::CrossbarCode(5));
//     os::sim::Bank(1).Read16(test::RegisterAddress(bank.logWipe.rwMode));
#pragma once

#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/log_mixer.h"
#include "platform/board/bus.h"

#include <gtest/gtest.h>

namespace test {

// A change on a board is read in one field and put into the image with the next.
inline constexpr int kFieldsForStatus = 2;

inline mixer::TLogMixer& Map()
{
    return *mixer::CLogInOutMap::GetInstance()->GetLogMixer();
}

// The backplane address of a register, such as 0x29386; 0 if it has no hardware.
inline std::uint32_t BackplaneAddress(const void* pointer)
{
    return mixer::BoardAddressOf(pointer) & (mixer::board_address::kBoardMask | 0xFFFF);
}

// Its address within its board, as the simulated boards take it.
inline std::uint16_t RegisterAddress(const void* pointer)
{
    return static_cast<std::uint16_t>(BackplaneAddress(pointer));
}

// What the simulated board holds at a backplane address. A store gets there with the next field.
inline std::uint16_t OnBoardAt(std::uint32_t backplaneAddress)
{
    return os::busRead16(mixer::board_address::kBus + backplaneAddress);
}

inline std::uint16_t OnBoard(const void* pointer)
{
    EXPECT_NE(BackplaneAddress(pointer), 0u) << "this register has no hardware";
    return OnBoardAt(BackplaneAddress(pointer));
}

inline std::uint16_t OnBoard(const std::unique_ptr<mixer::TLogCrosspoint>& crosspoint)
{
    return OnBoard(crosspoint ? crosspoint->src : nullptr);
}

// What a crosspoint holds when it shows a physical input.
inline std::uint16_t CrossbarCode(std::uint8_t input)
{
    return mixer::TLogCrosspointKP6182::CodeOfInput(input);
}

}  // namespace test
