/*
 * Converts between the panel table in an application's settings and the lines of a [Devices]
 * section. Render walks the table to produce the text. In the other direction the parser hands
 * each numbered key to OnEntryStringNumberedKey, which gathers the panels in m_panels. They reach
 * CAppControl when Drive is called for the loader's panel pass, where DriveDevices replaces the
 * application's device list with them.
 */
#include "mixer/application/files/device_file_driver.h"

#include "mixer/application/control/app_control.h"
#include "mixer/application/loader/app_load.h"
#include "mixer/application/settings/app_settings.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/storage/files/ram_files.h"
#include "mixer/system/lan/device_table.h"
#include "platform/io/console.h"
#include "platform/net/inet.h"

#include <algorithm>

namespace mixer {
namespace {

// Each kind of panel has the 32 device types from its first one.
constexpr int kMainframeType = 0x00;
constexpr int kControlPanelType = 0x10;
constexpr int kSidePanelType = 0x30;
// Control panels thus run from 0x10 to 0x2F and side panels from 0x30 to 0x4F. The two ranges
// adjoin, so Render can tell them apart by one comparison with kSidePanelType.
constexpr int kTypesOfAKind = 0x20;
// Taken from the array in the settings, so the limit on gathered panels follows the size of that
// record.
constexpr std::size_t kMostPanels = std::tuple_size_v<decltype(TAppSet::aPanel)>;

constexpr SectionKey kSections[] = {{1, "Devices", 1}};
// The third value becomes the device type of a panel that is read, so a line conveys just the
// kind: a panel of type 0x12 is written as CP and read back as 0x10.
constexpr EntryKey kKeys[] = {
    {1, "MF#", kMainframeType, 1, EParameterType::String},
    {1, "SP#", kSidePanelType, 1, EParameterType::String},
    {1, "CP#", kControlPanelType, 1, EParameterType::String},
};

const FileDriverRegistration kDevicesFiles{
    "DEVICES_MF", [](const ObjectDeviceSpec&) { return std::make_shared<CDeviceFileDriver>(); }};

}  // namespace

CDeviceFileDriver::CDeviceFileDriver()
    : CApplicationTextFile("CDeviceFileDriver", kDevicesFileName), CParser(kSections, kKeys)
{
}

std::string CDeviceFileDriver::Render()
{
    const std::uint32_t myAddress = CDeviceTable::GetInstance()->GetMyIpAddr();
    // The frame's own line does not come from the panel table, and the reading side skips it.
    std::string text =
        "\r\n[Devices]\r\n" + os::format("MF1 = \"%s\"\r\n", os::DottedAddress(myAddress).c_str());
    const VideoLock lock;
    for (const TAppPanel& panel : m_pcAppSettings->GetSettingsBeginAddr()->aPanel) {
        // The first zero address ends the table; entries behind it are not written.
        if (panel.address == 0U) {
            break;
        }
        if (panel.deviceType < kControlPanelType || panel.deviceType >= kSidePanelType + kTypesOfAKind) {
            SYSTEM_ERROR("   SYSTEM_ERROR");
            break;
        }
        text += os::format(panel.deviceType < kSidePanelType ? "CP%i = \"%s\"\r\n" : "SP%i = \"%s\"\r\n",
                           panel.unitIndex, os::DottedAddress(panel.address).c_str());
    }
    return text;
}

// The parser's entry is an index into kKeys: the key CP2 arrives with keyNumber 2 and the entry of
// "CP#", which makes unit 2 of type 0x10.
void CDeviceFileDriver::OnEntryStringNumberedKey(int, int keyNumber, int entry, int, const char* text)
{
    const TAppPanel panel{os::inet_addr(text), static_cast<std::uint8_t>(keyNumber),
                          static_cast<std::uint8_t>(kKeys[entry].number)};
    if (Debugs(kDebugFile)) {
        os::printf("\nCDeviceFileDriver :: OnEntryStringNumberedKey()\n   %s\n", kKeys[entry].name);
        os::printf("   unit index : %i\n   panel type : %i\n   panel Ip   : %s\n", keyNumber,
                   panel.deviceType, text);
    }
    // The failed conversion is the broadcast address, which would make every device on the LAN this panel.
    if (panel.deviceType == kMainframeType || panel.address == os::kInvalidAddress) {
        return;
    }
    // A panel is identified by unit and kind together, so CP1 and SP1 stand side by side, while a
    // second CP1 takes the place of the first. This is looked up before the size check, so a
    // replacement still works when the list is full.
    const auto earlier = std::ranges::find_if(m_panels, [&](const TAppPanel& other) {
        return other.unitIndex == panel.unitIndex && other.deviceType == panel.deviceType;
    });
    if (earlier != m_panels.end()) {
        *earlier = panel;
        Error("warning: multiple declaration of panel resource");
    } else if (m_panels.size() < kMostPanels) {
        m_panels.push_back(panel);
    } else {
        Error("warning: too many declarations of panel resources");
    }
}

int CDeviceFileDriver::Drive(int callNr)
{
    if (Debugs(kDebugFile)) {
        os::printf("CDeviceFileDriver :: Drive()\n   callNr = %i (required %i)\n", callNr,
                   CAppLoad::kPanelPass);
    }
    if (!m_fileOk) {
        return -1;
    }
    if (callNr == CAppLoad::kPanelPass) {
        // LoaderTask holds this semaphore throughout a load, so its owner must be able to take it
        // again here.
        const os::SemGuard applicationLock(semMAppModify);
        DriveDevices();
    }
    return 0;
}

int CDeviceFileDriver::DriveDevices()
{
    auto* control = FindObject<CAppControl>(kAppControl);
    if (control == nullptr) {
        return -1;
    }
    const auto application = static_cast<std::uint8_t>(m_appNr);
    // Clearing comes first, so panels that the new file no longer names are dropped; an empty list
    // leaves the application without allocated devices.
    control->ClearDeviceList(application);
    for (const TAppPanel& panel : m_panels) {
        if (panel.address == 0U) {
            break;
        }
        if (Debugs(kDebugFile)) {
            os::printf("   Allocate\n   unit index : %i\n   panel type : %i\n   appNr      : %i\n   panel Ip "
                       "  : %i\n",
                       panel.unitIndex, panel.deviceType, m_appNr, panel.address.Get());
        }
        control->AllocateDevice(panel.deviceType, panel.address, application, panel.unitIndex, false);
    }
    return 0;
}

}  // namespace mixer
