// The simulated video hardware behind the bus, DMA and I2C calls: a main board in slot 0, two bank boards in
// slots 1 and 2, and the controller's own EEPROM. It starts healthy, and may be broken before or after a
// boot:
//
//     os::sim::Bank(1).Pull();                            os::sim::Main().FailFan(1);
//     os::sim::Bank(0).Fpga(3).DropDone();                os::sim::Main().SetReference(Reference::Lines525);
//     os::sim::Bank(0).SetSignal(BankBus::Key1, Signal::Missing);
//     EXPECT_EQ(os::sim::Main().Read16(0x8104), 500);
#pragma once

#include "platform/sim/bank_board.h"
#include "platform/sim/main_board.h"

#include <array>
#include <string>
#include <string_view>

namespace os::sim {

// What the EEPROM of a board says when the frame is new.
struct BoardIdentity
{
    const char* i2cName;
    std::uint16_t boardType;
    std::uint16_t cpldIdentity;
    std::uint16_t firstFpgaPart;  // FPGA n takes firmware part firstFpgaPart + n
    int numFpgas;
};

// By slot.
inline constexpr std::array<BoardIdentity, 3> kFittedBoards{{
    {"Board_QSD_MAIN_I2C0", 6182, 6183, 7100, MainBoard::kNumFpgas},
    {"Board_QSD_ME0_I2C0", 5813, 5814, 7200, BankBoard::kNumFpgas},
    {"Board_QSD_ME1_I2C0", 4468, 4469, 7200, BankBoard::kNumFpgas},
}};

inline constexpr std::uint16_t kFittedHardwareIndex = 2;
inline constexpr std::uint16_t kFittedCpldIndex = 1;

// Test controls of the DMA engine.
struct DmaFaults
{
    bool refuseStart = false;

    // Started lists stay running. Clear this and call CDmaDriver::Service to let them end.
    bool stall = false;
};

class VideoFrame
{
public:
    VideoFrame();

    MainBoard& Main() { return m_main; }
    BankBoard& Bank(int bank) { return m_banks.at(static_cast<std::size_t>(bank)); }

    // Null for a slot that never has a board. A pulled board is still returned.
    VideoBoard* Board(int slot);
    I2cDevice& Eeprom(int slot) { return Board(slot)->Eeprom(); }

    I2cBus& ControllerI2c() { return m_controllerI2c; }
    I2cBus* FindI2cBus(std::string_view name);

    // Keeps the EEPROMs in files of this host folder, taking over what an earlier run left there.
    void KeepEepromsIn(const std::string& hostFolder);

    DmaFaults dmaFaults;
    std::uint64_t dmaBytesMoved = 0;

private:
    MainBoard m_main;
    std::array<BankBoard, 2> m_banks;
    I2cBus m_controllerI2c;
    std::array<I2cBus, 2> m_memoryModuleI2c;
};

// Every start of the platform finds a fresh one; only the EEPROMs are kept.
VideoFrame& Frame();

inline MainBoard& Main()
{
    return Frame().Main();
}

// Bank 0 is program/preset, in slot 1.
inline BankBoard& Bank(int bank)
{
    return Frame().Bank(bank);
}

}  // namespace os::sim
