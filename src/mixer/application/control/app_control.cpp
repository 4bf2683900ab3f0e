#include "mixer/application/control/app_control.h"

#include "mixer/application/settings/app_settings.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/system/lan/device_table.h"
#include "mixer/system/system.h"
#include "mixer/system/system_keywords.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <vector>

namespace mixer {
namespace {

constexpr std::uint8_t kWarningDialog = 1;
constexpr std::uint8_t kDeviceFamilyMask = 0xF0;
constexpr std::uint8_t kControlPanelFamily = 0x10;
constexpr std::uint8_t kSidePanelFamily = 0x30;
constexpr std::size_t kTriplesPerMessage = 299;
constexpr int kLoadAndCheck = 3;
constexpr std::size_t kLongestName = sizeof(TAppSet::Name) - 1;
constexpr std::size_t kLongestLocation = sizeof(TAppSet::StorageLocation) - 1;
// A dialog's text with its terminator; a name that would make it longer is left out.
constexpr std::size_t kLongestDialogText = 250;

CAppSettings* SettingsOf(std::uint8_t application)
{
    return FindObject<CAppSettings>({kAppSettingsCd, application});
}

CAppSettings* RunningSettingsOf(std::uint8_t application)
{
    CAppSettings* settings = SettingsOf(application);
    return settings != nullptr && settings->IsRunning() ? settings : nullptr;
}

std::vector<CAppSettings*> Slots()
{
    std::vector<CAppSettings*> slots;
    while (CAppSettings* settings = SettingsOf(static_cast<std::uint8_t>(slots.size()))) {
        slots.push_back(settings);
    }
    return slots;
}

// The running application of that name, else the first free slot, else null.
CAppSettings* SlotFor(std::string_view name)
{
    const std::vector<CAppSettings*> slots = Slots();
    auto slot = std::ranges::find_if(
        slots, [&](const CAppSettings* each) { return each->IsRunning() && each->IsAppName(name); });
    if (slot == slots.end()) {
        slot = std::ranges::find(slots, false, &CAppSettings::IsRunning);
    }
    return slot != slots.end() ? *slot : nullptr;
}

std::string WithName(std::string text, std::string_view name)
{
    if (text.size() + name.size() < kLongestDialogText) {
        text += name;
    }
    return text;
}

std::string NoSlotText(const std::string& name, const char* verb)
{
    return WithName("The maximum number of running applications has been reached. A new application '",
                    name) +
           "' can't be " + verb + "!";
}

void Submit(const CAppLoad::Request& request)
{
    auto* loader = FindObject<CAppLoad>(kAppLoader);
    if (ASSERT(loader != nullptr)) {
        *loader->GetLoadStructure() = request;
        os::semGive(semBSignalAppLoad);
    }
}

}  // namespace

constinit const KeywordTable<CAppControl> CAppControl::kwFuncAppControl{
    {AppControlKeyword::AllocateDevice, Setting::None, &CAppControl::KwAllocateDevice},
    {AppControlKeyword::AllocateResource, Setting::None, &CAppControl::KwAllocateResource},
    {AppControlKeyword::MakeNewApplication, Setting::None, &CAppControl::KwMakeNewApplication},
    {AppControlKeyword::StopApplication, Setting::None, &CAppControl::KwStopApplication},
    {AppControlKeyword::AppliList, Setting::None, &CAppControl::KwAppliList},
    {AppControlKeyword::DataBaseAppliState, Setting::None, &CAppControl::KwDataBaseAppliState},
    {AppControlKeyword::LoadApplication, Setting::None, &CAppControl::KwLoadApplication},
    {AppControlKeyword::StoreApplication, Setting::None, &CAppControl::KwStoreApplication},
    {AppControlKeyword::StoreAppliInProc},
};

CAppControl::CAppControl()
{
    UseKeywords(kwFuncAppControl);
}

bool CAppControl::Init(_TCmdDestObj cdCo)
{
    Listen<&CAppControl::InitCPReady>(SystemEvent::PanelInNormalOperation, this);
    return CMessageTarget::Init(cdCo);
}

void CAppControl::InitCPReady()
{
    m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, AppControlKeyword::MulticastLoadAppliReady,
                           true);
}

void CAppControl::ParseMessage(CVideoObjectMsg& msg)
{
    const EArgClass ac = msg.argumentClass;
    if (msg.keyword > m_lastKeyword) {
        KwDefault(msg);
        CMessageTarget::ParseMessage(msg);
    } else if (msg.bfd.actuate && ac != AC_ABSOLUTE && ac != AC_READ && ac != AC_EVENT) {
        KwDefault(msg);
    } else {
        CMessageTarget::ParseMessage(msg);
    }
}

void CAppControl::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("Keyword not supported");
    ERROR_LOG("%s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co, msg.keyword);
}

// A choice, if there is one, sends the same command again.
void CAppControl::Warn(const CVideoObjectMsg& msg, const char* heading, const std::string& text,
                       const char* label, const char* choice)
{
    m_dialog.New(kWarningDialog, "WARNING!", heading, text);
    if (label != nullptr) {
        m_dialog.AddChoice(label, choice, msg.command, true);
    }
    m_dialog.Execute(msg.senderAddr.sin_addr.s_addr);
}

// A request that the less urgent loader has not picked up yet counts as a running transfer: the next command
// of the same datagram would otherwise overwrite it.
bool CAppControl::WithApplicationLock(const CVideoObjectMsg* msg, Attempt attempt, Step action)
{
    const auto* loader = FindObject<CAppLoad>(kAppLoader);
    if ((loader == nullptr || !loader->HasRequest()) && os::semTake(semMAppModify, os::NO_WAIT) == os::OK) {
        action();
        os::semGive(semMAppModify);
        return true;
    }
    if (msg != nullptr) {
        Warn(*msg, attempt.heading, std::string(attempt.sentence) + " This process could be finished now.",
             "Retry", attempt.heading);
    }
    return false;
}

void CAppControl::AllocateDevice(std::uint8_t deviceType, std::uint32_t address, std::uint8_t application,
                                 std::uint8_t unitIndex, bool dial)
{
    // Only the types of control and side panels proper; the device table counts more as control panels.
    const std::uint8_t family = deviceType & kDeviceFamilyMask;
    const bool isPanel = family == kControlPanelFamily || family == kSidePanelFamily;
    if (!isPanel || RunningSettingsOf(application) == nullptr) {
        return;
    }
    std::uint8_t accepted = kDefaultApplication;
    for (CAppSettings* settings : Slots()) {
        if (settings->AllocatePanel(address, application, deviceType, unitIndex)) {
            accepted = application;
        }
    }
    if (dial) {
        m_pCommandSender->New(AC_ABSOLUTE, kSystemObject, SystemKeyword::DialMF,
                              CDeviceTable::GetInstance()->GetMyIpAddr());
        m_pCommandSender->DoSendTo(address);
    }
    m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, AppControlKeyword::AllocateDevice, deviceType,
                           address, accepted);
}

void CAppControl::KwAllocateDevice(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t deviceType = reader.U8();
    const std::uint32_t address = reader.U32();
    const std::uint8_t application = reader.U8();
    if (msg.IsSet() && reader.Ok()) {
        WithApplicationLock(
            &msg,
            {"Allocate panel", "You tried to allocate a panel during a load or save process took action!"},
            [&] { AllocateDevice(deviceType, address, application, 0, true); });
    }
}

void CAppControl::ClearDeviceList(std::uint8_t application)
{
    CAppSettings* settings = SettingsOf(application);
    if (ASSERT(settings != nullptr)) {
        settings->ClearDeviceList();
    }
}

std::optional<std::uint8_t> CAppControl::FindApplicationNr(std::uint32_t address, std::uint8_t& unitIndex)
{
    unitIndex = 0;
    for (const CAppSettings* settings : Slots()) {
        if (!settings->IsRunning()) {
            continue;
        }
        const std::uint8_t application = settings->GetApplicationNr(address, &unitIndex);
        if (application != CAppSettings::kNoApplication) {
            return application;
        }
    }
    const CDeviceTable* devices = CDeviceTable::GetInstance();
    TDEVICE_INFO device;
    if (!ASSERT(devices != nullptr) || !devices->GetDeviceInfo(address, &device)) {
        return std::nullopt;
    }
    AllocateDevice(device.deviceType, address, kDefaultApplication, 0, false);
    return kDefaultApplication;
}

std::uint8_t CAppControl::GetApplicationNr(std::uint32_t address, std::uint8_t& unitIndex)
{
    if (const std::optional<std::uint8_t> application = FindApplicationNr(address, unitIndex)) {
        return *application;
    }
    SYSTEM_ERROR("anonymous panel connected, type not known");
    return kDefaultApplication;
}

void CAppControl::SendAllocations(_TCmdDestObj selection, Route route)
{
    _TCmdDestObj cdCo;
    std::uint16_t application = 0;
    for (int position = 0; CDataBase::GetInstance()->GetEntryData(position, selection, cdCo, application);) {
        m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, AppControlKeyword::AllocateResource, cdCo,
                               static_cast<std::uint8_t>(application));
    }
}

void CAppControl::AllocateResource(_TCmdDestObj selection, std::uint8_t application, bool feedback)
{
    if (RunningSettingsOf(application) != nullptr) {
        CDataBase::GetInstance()->SetApplication(selection, application);
    }
    if (feedback) {
        SendAllocations(selection, Route::Panels);
    }
}

void CAppControl::KwAllocateResource(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const auto selection = reader.Read<_TCmdDestObj>();
    if (msg.argumentClass == AC_READ && reader.Ok()) {
        SendAllocations(selection, msg.bfd.feedbackMulticast ? Route::Panels : Route::Sender);
        return;
    }
    const std::uint8_t application = reader.U8();
    if (!msg.IsSet() || !msg.bfd.drive || !reader.Ok()) {
        return;
    }
    const bool done = WithApplicationLock(
        &msg,
        {"Allocate video resource",
         "You tried to allocate a video resource during a load or save process took action!"},
        [&] { AllocateResource(selection, application, true); });
    if (TAppSet* settings = FindAppSet(application); done && settings != nullptr) {
        Trigger(SystemEvent::AllocationChanged, application, settings, kAllObjects);
    }
}

CAppControl::Identity CAppControl::ReadIdentity(ByteReader& reader)
{
    return {reader.U32(), reader.U32(), std::string(reader.CountedText()), std::string(reader.CountedText())};
}

void CAppControl::KwMakeNewApplication(CVideoObjectMsg& msg)
{
    if (!msg.IsSet()) {
        return;
    }
    ByteReader reader = msg.Reader();
    const Identity wanted = ReadIdentity(reader);
    if (!reader.Ok()) {
        SYSTEM_ERROR("illegal message format");
        return;
    }
    constexpr const char* kHeading = "Create application";
    CAppSettings* slot = SlotFor(wanted.name);
    if (slot == nullptr) {
        Warn(msg, kHeading, NoSlotText(wanted.name, "created"));
        return;
    }
    if (slot->IsRunning()) {
        Warn(msg, kHeading,
             WithName("It is not possible to create the new application '", wanted.name) +
                 "' because it already exists! Please choose another application name!");
        return;
    }
    WithApplicationLock(
        &msg, {kHeading, "You tried to create an application during a load or save process took action!"},
        [&] {
            if (slot->CreateNewApplication(wanted.name, wanted.serverIp, wanted.reportIp, wanted.location) !=
                0) {
                SYSTEM_ERROR("Creation error");
                return;
            }
            slot->CreateApplicationFiles();
            m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, AppControlKeyword::LoadAppliReady,
                                   CDeviceTable::GetInstance()->GetMyIpAddr(), slot->GetCmdDestObj().co, "");
        });
}

void CAppControl::StopApplication(std::uint8_t application, const CVideoObjectMsg* msg)
{
    if (application == kDefaultApplication) {
        return;
    }
    // The flexible resources go back whether or not the application still runs.
    CSystem::GetInstance()->StopApplication(application);
    CAppSettings* settings = RunningSettingsOf(application);
    if (settings == nullptr) {
        return;
    }
    const bool stopped = WithApplicationLock(
        msg,
        {"Stop application", "You tried to stop an application during a load or save process took action!"},
        [&] {
            settings->DeleteApplicationFiles();
            settings->ByeByePanels();
            settings->Clear();
            CDataBase::GetInstance()->SetThisApplicationToDefault(application);
            SendAllocations(kAllObjects, Route::Panels);
        });
    if (stopped) {
        Trigger(SystemEvent::AppSettingsChanged, kDefaultApplication, FindAppSet(kDefaultApplication),
                kAllObjects);
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, AppControlKeyword::StopApplication,
                               application);
    }
}

void CAppControl::KwStopApplication(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && !msg.data.empty()) {
        StopApplication(msg.data[0], &msg);
    }
}

void CAppControl::KwAppliList(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_READ) {
        return;
    }
    const std::vector<CAppSettings*> slots = Slots();
    const auto running = std::ranges::count(slots, true, &CAppSettings::IsRunning);
    m_pCommandSender->New(AC_ANSWER, m_tCdCo, msg.keyword, static_cast<std::uint8_t>(slots.size()),
                          static_cast<std::uint8_t>(running));
    for (const CAppSettings* settings : slots) {
        if (settings->IsRunning()) {
            m_pCommandSender->Append(settings->GetCmdDestObj().co, settings->GetAppName());
        }
    }
    m_pCommandSender->DoSend(Route::Sender);
}

void CAppControl::KwDataBaseAppliState(CVideoObjectMsg& msg)
{
    if (!msg.AnyFeedback()) {
        return;
    }
    std::vector<std::uint8_t> triples;
    _TCmdDestObj cdCo;
    std::uint16_t application = 0;
    for (int position = 0;
         CDataBase::GetInstance()->GetEntryData(position, kAllObjects, cdCo, application);) {
        triples.insert(triples.end(), {cdCo.cd, cdCo.co, static_cast<std::uint8_t>(application)});
    }
    for (ByteReader rest(triples); rest.Remaining() > 0;) {
        Answer(msg, rest.Bytes(std::min(rest.Remaining(), 3 * kTriplesPerMessage)));
    }
}

void CAppControl::InitAppLoad(Identity identity, int loadMode, CAppSettings& settings)
{
    if (identity.name.size() > kLongestName) {
        SYSTEM_ERROR("'name' length cutted!");
        identity.name.resize(kLongestName);
    }
    if (identity.location.size() > kLongestLocation) {
        SYSTEM_ERROR("'path' length cutted!");
        identity.location.resize(kLongestLocation);
    }
    const bool check = loadMode == kLoadAndCheck;
    Submit({.mode = CAppLoad::Mode::Load,
            .settings = &settings,
            .name = identity.name,
            .location = identity.location,
            .serverIp = identity.serverIp,
            .reportIp = identity.reportIp,
            .loadMode = check ? 0 : loadMode,
            .check = check,
            .correct = check});
}

void CAppControl::KwLoadApplication(CVideoObjectMsg& msg)
{
    if (!msg.IsSet()) {
        return;
    }
    ByteReader reader = msg.Reader();
    const Identity wanted = ReadIdentity(reader);
    const int loadMode = reader.U8();
    if (!reader.Ok()) {
        SYSTEM_ERROR("illegal message format");
        return;
    }
    constexpr const char* kHeading = "Load application";
    CAppSettings* slot = SlotFor(wanted.name);
    if (slot == nullptr) {
        Warn(msg, kHeading, NoSlotText(wanted.name, "loaded"));
    } else if (slot->IsRunning() && CWarningDialog::IsDialogOff()) {
        const std::string text =
            WithName(
                WithName("You tried to load the application '", wanted.name) +
                    "' that already exists! Do you really wish to overwrite all the actual settings of '",
                wanted.name) +
            "'?";
        Warn(msg, kHeading, text, "Load", "Load and initialize");
    } else {
        WithApplicationLock(
            &msg, {kHeading, "You tried to load an application during a load or save process took action!"},
            [&] { InitAppLoad(wanted, loadMode, *slot); });
    }
}

void CAppControl::InitAppStore(std::uint32_t reportIp, CAppSettings& settings)
{
    settings.SetReportIp(reportIp);
    Submit({.mode = CAppLoad::Mode::Store,
            .settings = &settings,
            .name = std::string(settings.GetAppName()),
            .location = std::string(settings.GetStorageLocation()),
            .serverIp = settings.GetServerIp(),
            .reportIp = reportIp});
}

void CAppControl::KwStoreApplication(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint32_t reportIp = reader.U32();
    CAppSettings* settings = SettingsOf(reader.U8());
    if (!msg.IsSet() || !reader.Ok() || settings == nullptr) {
        return;
    }
    if (!settings->StoreDataComplete()) {
        Warn(msg, "Application Save",
             "The application storage data is incomplete. Use 'Save As' to initialize and execute storage of "
             "application.");
        return;
    }
    WithApplicationLock(
        &msg,
        {"Save application", "You tried to save an application during a load or save process took action!"},
        [&] { InitAppStore(reportIp, *settings); });
}

}  // namespace mixer
