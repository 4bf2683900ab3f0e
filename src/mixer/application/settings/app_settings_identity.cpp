// An application's name, addresses, RAM files and panels.
#include "mixer/application/settings/app_settings.h"

#include "mixer/application/settings/key_memory_frame_ifc.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/system/lan/device_table.h"
#include "mixer/system/system_keywords.h"

#include <algorithm>
#include <cctype>

namespace mixer {
namespace {

// Keeps an application's identity and its list of panels in the settings record, and keeps the RAM
// files in step with the name. Renames and name checks share one order: delete the files, write
// the name, create the files again. CreateNewApplication stands apart, as it leaves the files to
// its caller. The panel list has its used entries at the front and ends at address 0, so a gap
// would hide the entries behind it; AllocatePanel keeps it closed. Lookup, numbering and messages
// to the listed panels go through Panels().
constexpr std::string_view kDefaultApplicationName = "default";
// A control panel's device type, in its high nibble.
constexpr std::uint8_t kDeviceFamilyMask = 0xF0;
constexpr std::uint8_t kControlPanelFamily = 0x10;

std::uint32_t MyAddress()
{
    return CDeviceTable::GetInstance()->GetMyIpAddr();
}

// The values are passed on in the order given, so the order of the arguments at the call is the
// layout that the panel has to expect.
template <typename... Values>
void SendToPanel(std::uint32_t address, EArgClass argClass, SystemKeyword keyword, const Values&... values)
{
    CCommandSender sender;
    sender.New(argClass, kSystemObject, keyword, values...);
    sender.DoSendTo(address);
}

}  // namespace

void CAppSettings::SetServerIp(std::uint32_t address)
{
    ptAppSet->ServerIp = address;
    SetFeedbackBit(AppSettingsKeyword::ServerSP);
}

void CAppSettings::SetReportIp(std::uint32_t address)
{
    ptAppSet->ReportIp = address;
    SetFeedbackBit(AppSettingsKeyword::ReportSP);
}

bool CAppSettings::IsAppName(std::string_view name) const
{
    // Taking unsigned char matters: std::toupper is undefined for the negative values that a plain
    // char can hold for accented letters.
    const auto upper = [](unsigned char character) { return std::toupper(character); };
    return std::ranges::equal(name, GetAppName(), {}, upper, upper);
}

void CAppSettings::SetIdentity(std::string_view name, std::string_view location, std::uint32_t serverIp,
                               std::uint32_t reportIp)
{
    // Writes the four fields and nothing else: no feedback bit is set and no file is touched, so
    // both are up to the caller.
    m_pActuate->BNamePCString(ptAppSet->Name, name, AC_ABSOLUTE);
    m_pActuate->BNamePCString(ptAppSet->StorageLocation, location, AC_ABSOLUTE);
    ptAppSet->ServerIp = serverIp;
    ptAppSet->ReportIp = reportIp;
}

int CAppSettings::CreateNewApplication(std::string_view name, std::uint32_t serverIp, std::uint32_t reportIp,
                                       std::string_view location)
{
    // An empty name is refused before anything is cleared, because a record without a name counts
    // as not running.
    if (name.empty()) {
        return -1;
    }
    // The texts may lie in the very record that is about to be cleared.
    const std::string keptName(name);
    const std::string keptLocation(location);
    Clear();
    SetIdentity(keptName, keptLocation, serverIp, reportIp);
    return 0;
}

// Takes the report address before the server address, the reverse of CreateNewApplication. Both
// have the same type, so the compiler does not notice a swap.
bool CAppSettings::RenameApplication(std::uint32_t reportIp, std::uint32_t serverIp, std::string_view name,
                                     std::string_view location)
{
    if (name.empty()) {
        return false;
    }
    DeleteApplicationFiles();
    SetIdentity(name, location, serverIp, reportIp);
    CreateApplicationFiles();
    return true;
}

void CAppSettings::CreateApplicationFiles()
{
    // The frames come from the key memory with this application's number. If there is none, the
    // assertion reports it and the files are created with an empty block.
    auto* keyMemory = FindObject<CKeyMemoryFrameIfc>({kKeyMemoryCd, m_tCdCo.co});
    m_files.Create(GetAppName(), m_tCdCo.co,
                   ASSERT(keyMemory != nullptr) ? keyMemory->KeyMemoryFrameBytes() : Block{});
}

void CAppSettings::Rename(ByteSpan value, EArgClass ac)
{
    const std::string_view name = ByteReader(value).CountedText();
    // The comparison is exact, so going from "show" to "Show" is a rename, although IsAppName
    // takes the two as equal. An unchanged name returns here and spares the files a needless
    // delete and create.
    if (name.empty() || name == GetAppName()) {
        return;
    }
    DeleteApplicationFiles();
    m_pActuate->BNamePCString(ptAppSet->Name, name, ac);
    CreateApplicationFiles();
    m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, AppSettingsKeyword::ApplicationName,
                           GetAppName());
}

// The default application always runs, and always comes back under its own name.
int CAppSettings::CheckName(bool init)
{
    // The check below may replace the name, and the files are created under it. They therefore go
    // first and come back at the end, even when the name turns out unchanged.
    DeleteApplicationFiles();
    int result = CHK_INIT_OK;
    if (m_tCdCo.co == kDefaultApplication) {
        SetText(ptAppSet->Name, kDefaultApplicationName);
    } else {
        result = m_pActuate->BNameStringCheck(ptAppSet->Name, init, "");
    }
    // A check with initialisation also empties the panel list; a plain check keeps it.
    if (init) {
        ClearDeviceList();
    }
    CreateApplicationFiles();
    return result;
}

void CAppSettings::KwApplicationName(CVideoObjectMsg& msg)
{
    if (Applies(msg)) {
        Rename(msg.data, msg.argumentClass);
    }
    if (msg.bfd.actuate) {
        SetFeedbackBit(msg.keyword);
    }
    if (msg.bfd.check) {
        msg.result = CheckName(msg.bfd.andInit);
    }
    // Comes last, so that the answer carries the name as a rename or a check has left it.
    AnswerText(msg, GetAppName());
}

void CAppSettings::KwStorageLocation(CVideoObjectMsg& msg)
{
    if (Applies(msg)) {
        ByteReader reader = msg.Reader();
        const std::uint32_t server = reader.U32();
        // The server address is stored only after the text was accepted. On a refusal the old
        // address stays, and neither feedback nor an answer follows.
        if (!m_pActuate->BNameString(ptAppSet->StorageLocation, reader.Rest(), msg.argumentClass)) {
            return;
        }
        ptAppSet->ServerIp = server;
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->BNameStringCheck(ptAppSet->StorageLocation, msg.bfd.andInit, GetName());
    }
    // In the record the text begins after one leading byte, which is skipped here; its length is
    // sent separately. For "ABC" the answer is the server address, 3, and the three letters.
    const ByteSpan location = BytesOf(ptAppSet->StorageLocation).subspan(1, GetStorageLocation().size());
    Answer(msg, ptAppSet->ServerIp, static_cast<std::uint8_t>(location.size()), location);
}

void CAppSettings::HandleAddress(CVideoObjectMsg& msg, Le<std::uint32_t>& address)
{
    // A value shorter than four bytes changes nothing, but the message still gets to the answer
    // with the old address.
    if (Applies(msg) && msg.GetDataSize() >= sizeof address) {
        address = msg.Reader().U32();
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
        // Only a check with initialisation resets the address to 0, which StoreDataComplete takes
        // as no server; a plain check leaves it alone.
        if (msg.bfd.andInit) {
            address = 0;
        }
    }
    Answer(msg, address);
}

void CAppSettings::KwReportSP(CVideoObjectMsg& msg)
{
    HandleAddress(msg, ptAppSet->ReportIp);
}

void CAppSettings::KwServerSP(CVideoObjectMsg& msg)
{
    HandleAddress(msg, ptAppSet->ServerIp);
}

void CAppSettings::KwAllocateDevice(CVideoObjectMsg& msg)
{
    // A read yields one answer for each listed panel, and so none at all for an empty list.
    // Entries are changed through AllocatePanel, not by this keyword.
    if (msg.bfd.actuate && msg.argumentClass == AC_READ) {
        for (const TAppPanel& panel : Panels()) {
            FeedbackPanelAllocation(Route::Sender, panel.address, true);
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

// The list ends at its first empty entry.
std::span<TAppPanel> CAppSettings::Panels() const
{
    auto& all = ptAppSet->aPanel;
    // The span refers to the record itself, so writing through it changes the list. With no empty
    // entry the search returns the end, and the span covers the whole array.
    return {all.begin(),
            std::ranges::find_if(all, [](const TAppPanel& panel) { return panel.address == 0U; })};
}

const TAppPanel* CAppSettings::FindPanel(std::uint32_t address) const
{
    const std::span<TAppPanel> panels = Panels();
    const auto found =
        std::ranges::find_if(panels, [&](const TAppPanel& panel) { return panel.address == address; });
    // The result points into the record. Do not keep it across AllocatePanel, which may move
    // another panel into that place.
    return found != panels.end() ? &*found : nullptr;
}

bool CAppSettings::AllocatePanel(std::uint32_t address, std::uint8_t application, std::uint8_t deviceType,
                                 std::uint8_t unitIndex)
{
    auto& all = ptAppSet->aPanel;
    // Looked up before the list changes, so that a panel removed below still counts as handled.
    bool handled = FindPanel(address) != nullptr;
    if (application != m_tCdCo.co) {
        const auto leaves = [&](const TAppPanel& panel) {
            return panel.address == address || panel.address == 0U;
        };
        // Removal also closes the gap: from A, B, C, taking out B leaves A, C, and all places
        // behind them are reset to empty. Without the reset, stale copies would remain at the tail
        // and be read as panels.
        std::ranges::fill(std::ranges::remove_if(all, leaves), TAppPanel{});
    } else if (const std::size_t count = Panels().size(); !handled && count < all.size()) {
        // The count of used entries is also the index of the first free one. A panel that is
        // already listed keeps its unit number and type, and a full list takes no more.
        all[count] = {address, unitIndex, deviceType};
        handled = true;
    }
    if (handled) {
        UpdateControlUnitNumbers();
    }
    FeedbackPanelAllocation(Route::Panels, address, handled);
    return handled;
}

void CAppSettings::UpdateControlUnitNumbers()
{
    const std::span<TAppPanel> panels = Panels();
    for (TAppPanel& panel : panels) {
        // Gives each panel with unit 0 the lowest number not in use: units 1, 0, 3 become 1, 2, 3.
        // Numbers already set are kept. One is always free, since the panels, including the one
        // without a number, are no more than the numbers tried.
        for (std::uint8_t unit = 1; panel.unitIndex == 0 && unit <= ptAppSet->aPanel.size(); ++unit) {
            if (std::ranges::count(panels, unit, &TAppPanel::unitIndex) == 0) {
                panel.unitIndex = unit;
            }
        }
    }
}

void CAppSettings::FeedbackPanelAllocation(Route route, std::uint32_t address, bool allocated)
{
    const VideoLock lock;
    m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, AppSettingsKeyword::AllocateDevice, address, allocated);
}

std::uint8_t CAppSettings::GetApplicationNr(std::uint32_t address, std::uint8_t* unitIndex) const
{
    const TAppPanel* panel = FindPanel(address);
    if (panel == nullptr) {
        // The caller's unitIndex is left untouched in this case, so look at the returned number
        // first.
        return kNoApplication;
    }
    if (unitIndex != nullptr) {
        *unitIndex = panel->unitIndex;
    }
    return m_tCdCo.co;
}

int CAppSettings::GetCpUnitNumber(std::uint32_t address) const
{
    const TAppPanel* panel = FindPanel(address);
    if (panel == nullptr) {
        return -1;
    }
    // Only the high nibble decides: type 0x12 masks to 0x10 and gives the unit number, while 0x23
    // masks to 0x20 and gives 0.
    return (panel->deviceType & kDeviceFamilyMask) == kControlPanelFamily ? panel->unitIndex : 0;
}

void CAppSettings::ByeByePanels()
{
    // Only sends; the list itself stays as it is.
    for (const TAppPanel& panel : Panels()) {
        SendToPanel(panel.address, AC_ABSOLUTE, SystemKeyword::DialMF, MyAddress());
    }
}

void CAppSettings::SendStoreOrLoadAppliToPanels(bool stored)
{
    const VideoLock lock;
    if (!lock.Taken()) {
        SYSTEM_ERROR("CAppSettings::SendStoreAppliToPanels: illeg. resource!\n");
        return;
    }
    const auto keyword = stored ? SystemKeyword::StorePanelApplication : SystemKeyword::LoadPanelApplication;
    for (const TAppPanel& panel : Panels()) {
        // AllocatePanel numbers the panels whenever it enters one, so a 0 here means that an entry
        // came into the list by another way.
        ASSERT(panel.unitIndex != 0);
        SendToPanel(panel.address, AC_ANSWER, keyword, MyAddress(), ptAppSet->ReportIp, ptAppSet->ServerIp,
                    m_tCdCo.co, panel.unitIndex, GetStorageLocation(), GetAppName());
    }
    if (stored) {
        return;
    }
    // This frame's other panels have lost their place, and must connect anew.
    TDEVICE_INFO device;
    for (unsigned index = 0;
         CDeviceTable::GetInstance()->GetNextDevice(device, GenericDeviceType::Any, index);) {
        // Only panels connected to this very address and absent from the list are told to start
        // again. The listed ones have just received the load message.
        const bool isPanel = device.genericType == GenericDeviceType::ControlPanel ||
                             device.genericType == GenericDeviceType::SidePanel;
        if (isPanel && device.connected == MyAddress() && FindPanel(device.ipAddr) == nullptr) {
            SendToPanel(device.ipAddr, AC_ANSWER, SystemKeyword::Reinit);
        }
    }
}

}  // namespace mixer
