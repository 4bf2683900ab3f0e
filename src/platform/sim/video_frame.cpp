/*
 * Builds the one simulated frame, fills its EEPROMs with identity data and ties its life to the
 * platform's. Frame() makes the frame on first demand, so a test can reach a board before
 * start-up. The constructor writes the fitted contents; PowerUp, at the hardware stage, then
 * attaches the EEPROMs to host files, whose earlier contents take over, and writes the firmware
 * files. PowerDown drops the frame, so the next call of Frame() builds another.
 */
#include "platform/sim/video_frame.h"

#include "platform/board/i2c.h"
#include "platform/kernel/lifecycle.h"
#include "platform/sim/firmware.h"

#include <sys/stat.h>

#include <memory>

namespace os::sim {

namespace {

// Layout of a board's EEPROM.
constexpr std::uint8_t kEepromSize = 0;
constexpr std::uint8_t kBoardId = 10;
constexpr std::uint8_t kBoardType = 12;
constexpr std::uint8_t kHardwareIndex = 14;
constexpr std::uint8_t kCpldIdentity = 18;
constexpr std::uint8_t kCpldIndex = 22;
constexpr std::uint8_t kDeviceTable = 32;
constexpr std::uint8_t kDeviceEntrySize = 8;
constexpr std::uint8_t kDeviceTypeFpga = 1;

// The main board and the controller also describe the frame.
constexpr std::uint8_t kBankCount = 0x8B;
constexpr std::uint8_t kInputCount = 0x8E;
constexpr std::uint8_t kFittedBanks = 2;
constexpr std::uint16_t kFittedInputs = 90;

constexpr std::uint16_t kControllerId = 0x1000;

// Serial presence data of the recorder's memory modules.
constexpr std::array<const char*, 2> kMemoryModuleNames{"sdram1", "sdram2"};
constexpr std::uint8_t kModuleRows = 3;
constexpr std::uint8_t kModuleColumns = 4;
constexpr std::uint8_t kModuleBanks = 5;
constexpr std::uint8_t kModuleBankSize = 31;

// Leaves the checksum unsealed: the caller must seal it after its last write to the EEPROM.
void DescribeFrame(I2cDevice& eeprom)
{
    eeprom.SetWord(kEepromSize, I2cDevice::kSize);
    eeprom.SetByte(kBankCount, kFittedBanks);
    eeprom.SetWord(kInputCount, kFittedInputs);
}

void DescribeBoard(I2cDevice& eeprom, const BoardIdentity& identity, int slot)
{
    eeprom.SetWord(kEepromSize, I2cDevice::kSize);
    // The controller has 0x1000, so slots 0, 1 and 2 get 0x1001, 0x1002 and 0x1003.
    eeprom.SetWord(kBoardId, static_cast<std::uint16_t>(kControllerId + 1 + slot));
    eeprom.SetWord(kBoardType, identity.boardType);
    eeprom.SetWord(kHardwareIndex, kFittedHardwareIndex);
    eeprom.SetWord(kCpldIdentity, identity.cpldIdentity);
    eeprom.SetWord(kCpldIndex, kFittedCpldIndex);
    for (int fpga = 0; fpga < identity.numFpgas; ++fpga) {
        // FPGA 3 has its entry at 32 + 3 * 8 = 56. On the main board the table must stay below
        // kBankCount at 139: a fourteenth entry would start at 136 and put its part number over
        // that byte.
        const auto entry = static_cast<std::uint8_t>(kDeviceTable + fpga * kDeviceEntrySize);
        eeprom.SetByte(entry, static_cast<std::uint8_t>(fpga));
        eeprom.SetByte(entry + 1, kDeviceTypeFpga);
        eeprom.SetWord(entry + 2, static_cast<std::uint16_t>(identity.firstFpgaPart + fpga));
    }
    eeprom.SealChecksum();
}

void DescribeMemoryModule(I2cDevice& eeprom)
{
    eeprom.SetByte(kModuleRows, 13);
    eeprom.SetByte(kModuleColumns, 10);
    eeprom.SetByte(kModuleBanks, 2);
    eeprom.SetByte(kModuleBankSize, 64);
}

// Null until the first call of Frame() and again after PowerDown, which leaves references to the
// old frame or its boards dangling.
std::unique_ptr<VideoFrame> theFrame;

void PowerUp()
{
    const std::string eepromFolder = rootPath("eeprom");
    ::mkdir(eepromFolder.c_str(), 0777);
    Frame().KeepEepromsIn(eepromFolder);
    if (!FurnishFirmware()) {
        throw StartError("cannot write the firmware files below " + rootPath("flash"));
    }
}

void PowerDown()
{
    theFrame.reset();
}

const Service kService{Stage::Hardware, PowerUp, PowerDown};

}  // namespace

VideoFrame::VideoFrame()
{
    // Has to come before the loop, where DescribeBoard seals the checksum of slot 0.
    DescribeFrame(m_main.Eeprom());
    for (int slot = 0; Board(slot) != nullptr; ++slot) {
        DescribeBoard(Eeprom(slot), kFittedBoards[static_cast<std::size_t>(slot)], slot);
    }

    I2cDevice& controller = m_controllerI2c.Device(kI2cEepromDevice);
    DescribeFrame(controller);
    controller.SetWord(kBoardId, kControllerId);
    controller.SealChecksum();

    for (I2cBus& module : m_memoryModuleI2c) {
        DescribeMemoryModule(module.Device(kI2cEepromDevice));
    }
}

// Slot 0 is the main board and slot n is bank n - 1, so with two banks slot 3 gives null. The
// loops over all slots end on that null, and kFittedBoards needs an entry for each slot before it.
VideoBoard* VideoFrame::Board(int slot)
{
    if (slot < 0 || slot > static_cast<int>(m_banks.size())) {
        return nullptr;
    }
    return slot == 0 ? static_cast<VideoBoard*>(&m_main) : &Bank(slot - 1);
}

// Searches the boards first, then the memory modules, and gives null for an unknown name. The
// controller's bus has no name here; ControllerI2c() returns it.
I2cBus* VideoFrame::FindI2cBus(std::string_view name)
{
    for (std::size_t slot = 0; slot < kFittedBoards.size(); ++slot) {
        if (name == kFittedBoards[slot].i2cName) {
            return &Board(static_cast<int>(slot))->I2c();
        }
    }
    for (std::size_t module = 0; module < kMemoryModuleNames.size(); ++module) {
        if (name == kMemoryModuleNames[module]) {
            return &m_memoryModuleI2c[module];
        }
    }
    return nullptr;
}

void VideoFrame::KeepEepromsIn(const std::string& hostFolder)
{
    m_controllerI2c.Device(kI2cEepromDevice).KeepIn(hostFolder + "/controller-i2c.bin");
    for (int slot = 0; Board(slot) != nullptr; ++slot) {
        Eeprom(slot).KeepIn(hostFolder + "/slot" + std::to_string(slot) + ".bin");
    }
}

VideoFrame& Frame()
{
    if (theFrame == nullptr) {
        theFrame = std::make_unique<VideoFrame>();
    }
    return *theFrame;
}

}  // namespace os::sim
