#include "mixer/hardware/boards/video_board.h"

#include "mixer/base/le.h"
#include "mixer/hardware/firmware/device_manager.h"
#include "mixer/hardware/frame/mainframe_hardware_base.h"
#include "platform/board/bus.h"
#include "platform/board/i2c.h"
#include "platform/io/console.h"

namespace mixer {

namespace {

// From the slot's backplane address.
constexpr std::uint32_t kRegLcaReset1 = kSlotControlSpace + 0x000;
constexpr std::uint32_t kRegLcaReset2 = kSlotControlSpace + 0x030;
constexpr std::uint32_t kRegStatus = kSlotControlSpace + 0x240;
constexpr std::uint32_t kRegPresence = kSlotControlSpace + 0x242;
constexpr std::uint32_t kRegLvdsControl = kSlotControlSpace + 0x260;

// One bit for each FPGA behind a reset register.
constexpr std::uint8_t kHoldAllInReset = 0xFF;
constexpr std::uint8_t kReleaseAll = 0;

constexpr std::uint16_t kDeviceTableOffset = 32;
constexpr std::uint16_t kDeviceEntrySize = 8;
constexpr int kNumDeviceEntries = 10;

// The part of an entry that is in use.
struct DeviceEntry
{
    std::uint8_t instance = 0;
    std::uint8_t type = 0;
    Le<std::uint16_t> firmwarePart;
};

}  // namespace

CVideoBoard::CVideoBoard(const TBoardSlot& slot, const TMapLayouts& maps) : CVideoBoardBase(slot, maps)
{
    m_regPresence = slot.backplaneAddr + kRegPresence;
}

void CVideoBoard::LCAReset()
{
    os::busWrite8(GetBackplaneAddr() + kRegLcaReset1, kHoldAllInReset);
    os::busWrite8(GetBackplaneAddr() + kRegLcaReset2, kHoldAllInReset);
    os::taskDelay(1);
    os::busWrite8(GetBackplaneAddr() + kRegLcaReset2, kReleaseAll);
    os::busWrite8(GetBackplaneAddr() + kRegLcaReset1, kReleaseAll);
}

void CVideoBoard::UpdateDeviceConfig(CDeviceManager& manager)
{
    UpdateDeviceConfig(manager, m_devBaseName.empty() ? nullptr : m_devBaseName.c_str(), 0,
                       os::kI2cEepromDevice);
}

// The manager passes over empty entries.
void CVideoBoard::UpdateDeviceConfig(CDeviceManager& manager, const char* baseName, unsigned i2cIndex,
                                     std::uint8_t device)
{
    for (int index = 0; baseName != nullptr && index < kNumDeviceEntries; ++index) {
        const auto offset = static_cast<std::uint16_t>(kDeviceTableOffset + index * kDeviceEntrySize);
        DeviceEntry entry;
        if (!I2CRead(i2cIndex, device, offset, &entry, sizeof entry)) {
            entry = {};
        }
        manager.AddDeviceFile(entry.firmwarePart, os::format("%s-%d", baseName, entry.instance).c_str(),
                              static_cast<EDeviceFileType>(entry.type));
    }
}

void CVideoBoard::LVDSSetCtrl(std::uint8_t value) const
{
    os::busWrite8(GetBackplaneAddr() + kRegLvdsControl, value);
}

std::uint16_t CVideoBoard::ReadStatusRegister() const
{
    return os::busRead16(GetBackplaneAddr() + kRegStatus);
}

std::uint16_t CVideoBoard::ReadEepromWord(std::uint16_t offset) const
{
    Le<std::uint16_t> word;
    return I2CRead(0, os::kI2cEepromDevice, offset, &word, sizeof word) ? word.Get() : 0;
}

bool CVideoBoardParallel::OnShowState()
{
    CVideoBoard::OnShowState();
    os::printf("*** CVideoBoardParallel ***\n");
    os::printf("***************************\n");
    return true;
}

void CVideoBoardParallel::ReadInmap(bool second)
{
    const EMapIdx idx = InmapIdx(second);
    if (GetMap(idx) != nullptr) {
        m_hardware->BackplaneRead(GetMapAddr(idx), GetMap(idx), static_cast<int>(GetMapSize(idx)));
    }
}

void CVideoBoardParallel::WriteOutmap(bool second)
{
    const EMapIdx idx = OutmapIdx(second);
    if (GetMap(idx) == nullptr) {
        return;
    }
    m_hardware->BackplaneWrite(GetMapAddr(idx), GetMap(idx), static_cast<int>(GetMapSize(idx)));
    if (!second) {
        CallPostWriteCallbacks();
    }
}

}  // namespace mixer
