#include "installer/station.h"

#include "platform/board/identity.h"
#include "platform/board/memory.h"
#include "platform/board/reset.h"

#include <cstring>

namespace installer {

namespace {

constexpr int kMainframeGroup = 1;
constexpr int kControlPanelGroup = 2;

constexpr std::size_t kMasterAddressOffset = 0x86;

}  // namespace

bool IsMainframe()
{
    return os::sysDeviceGroupGet() == kMainframeGroup;
}

bool IsControlPanel()
{
    return os::sysDeviceGroupGet() == kControlPanelGroup;
}

void StoreMasterAddress(std::uint32_t address)
{
    if (os::SRAM != nullptr) {
        std::memcpy(os::SRAM + kMasterAddressOffset, &address, sizeof(address));
    }
}

std::optional<std::uint32_t> StoredMasterAddress()
{
    if (os::SRAM == nullptr) {
        return std::nullopt;
    }
    std::uint32_t address = 0;
    std::memcpy(&address, os::SRAM + kMasterAddressOffset, sizeof(address));
    return address;
}

void ResetIntoCpldUpdate(std::uint32_t masterAddress, bool forced)
{
    StoreMasterAddress(masterAddress);
    os::sysCPLDUpdateConfirm();
    os::sysHWReset(os::kResetNewSoftware | os::kResetReloadHardware |
                   (forced ? os::kResetCpldForced : os::kResetCpldUpdate));
}

}  // namespace installer
