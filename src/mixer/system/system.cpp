#include "mixer/system/system.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/lan/itry.h"
#include "mixer/system/system_hooks.h"
#include "mixer/system/users/user_list.h"
#include "platform/board/calendar.h"
#include "platform/board/reset.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/shell/command.h"
#include "platform/shell/shell.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace mixer {

SystemHooks systemHooks;
namespace {

constexpr char kVersionFile[] = "/ramdisk/version.txt";
constexpr char kApplicationVersionFile[] = "/flash/version.txt";
constexpr char kFrameworkVersionFile[] = "/flash/versionRse.txt";

constexpr char kExternAccessOnScript[] = "/flash/exthwon";
constexpr char kExternAccessOffScript[] = "/flash/exthwoff";
constexpr int kExternAccessLockTicks = 50;

// The task that reports suspended tasks stops first and goes on last.
constexpr std::array kPeriodicTasks{"tLauflicht", "tLowPriority", "PActivity"};

constexpr std::string_view kResetWord = "reset";
constexpr std::uint8_t kResetMainframe = 0x01;

struct DateValue
{
    Le<std::uint16_t> year;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
};

const TSettingList& EnvSettingList()
{
    static const auto envSettingList =
        TSettingList::Of<_TSystemEnvironment>([](TSettingList& list, const _TSystemEnvironment& environment) {
            const Named noOrYes{{"No", 0}, {"Yes", 1}};
            list.AddSetting("DeviceName", environment.deviceName, Text{});
            list.AddSetting("AmericanizedKey", environment.americanizedKey, noOrYes);
            list.AddSetting("AmericanizedTMem", environment.americanizedTMem, noOrYes);
        });
    return envSettingList;
}

// What panels fetch: the application's version, and that of the framework if it is installed.
void PrepareVersionFile()
{
    os::remove(kVersionFile);
    std::string text = os::readFile(kApplicationVersionFile).value_or("");
    if (const std::optional<std::string> framework = os::readFile(kFrameworkVersionFile)) {
        text += "\r\nRSE:\n" + *framework;
    }
    os::writeFile(kVersionFile, text);
}

void RunScriptIfPresent(const char* path)
{
    if (os::fileExists(path)) {
        os::shellScriptRun(path);
    }
}

void ApplyToTask(const char* name, os::STATUS (*operation)(os::TASK_ID))
{
    if (const os::TASK_ID task = os::taskNameToId(name); task != os::ERROR) {
        operation(task);
    }
}

void BeginExternAccess()
{
    os::print("Enable extern HW access!\n");
    // The transform keyers then leave the board to whoever works on it from outside.
    systemHooks.ExternAccess(true);
    for (const char* name : kPeriodicTasks) {
        ApplyToTask(name, os::taskSuspend);
    }
    RunScriptIfPresent(kExternAccessOnScript);
}

void EndExternAccess()
{
    os::print("Disable extern HW access!\n");
    std::for_each(kPeriodicTasks.rbegin(), kPeriodicTasks.rend(),
                  [](const char* name) { ApplyToTask(name, os::taskResume); });
    systemHooks.ExternAccess(false);

    RunScriptIfPresent(kExternAccessOffScript);
}

bool IsResetWord(std::string_view word)
{
    return std::ranges::equal(word, kResetWord, {},
                              [](unsigned char letter) { return std::tolower(letter); });
}

}  // namespace

// Rows without a handler are messages that only a panel acts on.
constinit const KeywordTable<CSystem> CSystem::KwFuncSystem{
    {SystemKeyword::Null, Setting::Operational},
    {SystemKeyword::ITry, Setting::Operational, &CSystem::KwITry},
    {SystemKeyword::IAm, Setting::Operational, &CSystem::KwIAm},
    {SystemKeyword::IAmReady, Setting::Operational, &CSystem::KwIAmReady},
    {SystemKeyword::ConnectMF, Setting::Operational, &CSystem::KwConnectMF},
    {SystemKeyword::ConnectMFAck, Setting::Operational},
    {SystemKeyword::AttachCP, Setting::Operational},
    {SystemKeyword::AttachCPAck, Setting::Operational},
    {SystemKeyword::DialMF, Setting::Operational},
    {SystemKeyword::DialMFAck, Setting::Operational},
    {SystemKeyword::StorePanelApplication, Setting::Operational},
    {SystemKeyword::LoadPanelApplication, Setting::Operational},
    {SystemKeyword::Reinit, Setting::Operational},
    {SystemKeyword::TryLater, Setting::Operational},
    {SystemKeyword::Unused, Setting::Operational},
    {SystemKeyword::ByeBye, Setting::Operational},
    {SystemKeyword::LoginUser, Setting::Operational, &CSystem::KwLoginUser},
    {SystemKeyword::LoginGranted, Setting::Operational},
    {SystemKeyword::ListUser, Setting::Operational},
    {SystemKeyword::InstallUser, Setting::Operational, &CSystem::KwInstallUser},
    {SystemKeyword::InstallUserAck, Setting::Operational},
    {SystemKeyword::ChangePassword, Setting::Operational, &CSystem::KwChangePassword},
    {SystemKeyword::ChangePrivilege, Setting::Operational, &CSystem::KwChangePrivilege},
    {SystemKeyword::DeinstallUser, Setting::Operational, &CSystem::KwDeinstallUser},
    {SystemKeyword::SetDeviceName, Setting::Operational, &CSystem::KwSetDeviceName},
    {SystemKeyword::SetAmericanizedKey, Setting::Environment, &CSystem::KwSetAmericanizedKey},
    {SystemKeyword::SetAmericanizedTMem, Setting::Environment, &CSystem::KwSetAmericanizedTMem},
    {SystemKeyword::NotificationConfirmed, Setting::None},
    {SystemKeyword::SetDate, Setting::None, &CSystem::KwSetDate},
    {SystemKeyword::Reset, Setting::Operational, &CSystem::KwReset},
    {SystemKeyword::PanelToNormalOperation, Setting::Operational, &CSystem::KwPanelToNormalOperation},
    {SystemKeyword::EmergencyOperating, Setting::Operational},
    {SystemKeyword::HWOptions, Setting::Operational, &CSystem::KwHWOptions},
    {SystemKeyword::SWOptions, Setting::Operational},
    {SystemKeyword::DDPing, Setting::Operational, &CSystem::KwDDPing},
    {SystemKeyword::PeriodicMessagesCtrl, Setting::Operational, &CSystem::KwPeriodicMessagesCtrl},
    {SystemKeyword::BoardSerialNumber, Setting::Operational},
    {SystemKeyword::ExternHWAccessEnable, Setting::None, &CSystem::KwExternHWAccessEnable},
};

CSystem::CSystem() : CAppSettingsDriver(FlexibleResourceKeys()), m_users(std::make_unique<CUserList>())
{
    UseKeywords(KwFuncSystem);
    CSysConfig::SetOptionSink([](const SysOptionVector& options) { FindInstance()->SetSOVec(options); });
}

CSystem::~CSystem()
{
    CSysConfig::SetOptionSink(nullptr);
    if (CTickScheduler* scheduler = CTickScheduler::FindInstance()) {
        for (LateConnect& connect : m_lateConnects) {
            scheduler->StopBlink(connect.job);
        }
    }
}

bool CSystem::Init(_TCmdDestObj cdCo, CVideoState*)
{
    m_tCdCo = cdCo;
    CEnvironmentState* area = CEnvironmentState::FindInstance();
    if (ASSERT_TEXT(area != nullptr, "CEnvironmentState :: GetInstance () != NULL")) {
        if (auto* stored = AllocateState<_TSystemEnvironment>(area, cdCo, "System")) {
            m_environment = stored;
        }
    }
    BindState(m_applications, CApplicationState::FindInstance(), cdCo, "System");
    for (std::uint8_t location = 0; location < kBoardIdCount; ++location) {
        m_boardIds[location] = CSysConfig::GetInstance()->GetBoardID(EBordIDLocation{location});
    }
    PrepareVersionFile();
    Listen<&CSystem::SysOptionsChanged>(SystemEvent::SysOptionsChanged, this);
    return true;
}

void CSystem::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *m_environment, MultiLine::Yes);
}

int CSystem::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *m_environment, MultiLine::Yes) < 0 ? -1
                                                                                                          : 1;
}

// All but the two flags are commands, which have no value to check, feed back or drive.
void CSystem::ParseMessage(CVideoObjectMsg& msg)
{
    if (msg.bfd.actuate || KeywordType(msg.keyword) == Setting::Environment) {
        CVideoObject::ParseMessage(msg);
    } else if (msg.bfd.check && msg.keyword <= GetLastKeyword()) {
        msg.result = CHK_OK;
    }
}

Setting CSystem::KeywordType(int keyword) const
{
    return keyword >= 0 && keyword <= GetLastKeyword() ? CVideoObject::KeywordType(keyword) : Setting::None;
}

bool CSystem::OnShowState()
{
    static constexpr const char* kBoardNames[kBoardIdCount] = {"Controller", "Backplane ", "OutputProc"};
    const std::string rule = std::string(78, '-') + "\n";

    os::print(rule + "System\n");
    os::printf("----this = %p----------------------------------------------------------\n",
               static_cast<void*>(this));
    os::print("Board IDs :\n");
    for (int board = 0; board < kBoardIdCount; ++board) {
        const int id = m_boardIds[board];
        os::printf("  %s : %d (0x%-4.4x)\n", kBoardNames[board], id, id);
    }
    os::print("System options :\n");
    for (const SysOptionRow& option : sysOptionList) {
        os::printf("\n%d:%s:%X  ", option.number, option.name, m_options[option.number]);
    }
    os::print("\n" + rule + "SystemEnvironmentParameters:\n");
    os::printf("DeviceName=%s\n", std::string(GetDeviceName()).c_str());
    os::printf("americanizedKey=%02x, americanizedTMem=%02x\n", m_environment->americanizedKey,
               m_environment->americanizedTMem);
    os::print(rule);
    return true;
}

std::string_view CSystem::GetDeviceName() const
{
    return ByteReader(BytesOf(m_environment->deviceName)).CountedText();
}

int CSystem::ExternHWAccessEnable(int enable)
{
    const VideoLock lock(ELockRequest::None, kExternAccessLockTicks);
    if (!lock.Taken()) {
        os::print("ERROR ExternHWAccessEnable: can not take semMVideoObject\n");
        return 0;
    }
    m_bExternHwAccessEnable = enable != 0;
    if (m_bExternHwAccessEnable) {
        BeginExternAccess();
    } else {
        EndExternAccess();
    }
    return 0;
}

void CSystem::Reset()
{
    os::sysHWReset(0);
}

void CSystem::SendHWOptions(EVideoObjectMsgFeedback dest)
{
    if (ASSERT_TEXT(dest != FB_NONE, "(dest == UNICAST) || (dest == PANEL_MULTICAST)") &&
        operationPhase == OP_NORMAL) {
        SendToPanels(dest, SystemKeyword::HWOptions, m_options);
    }
}

void CSystem::SendToPanels(EVideoObjectMsgFeedback dest, SystemKeyword keyword, ByteSpan value)
{
    m_pCommandSender->Send(RouteOf(dest), AC_ANSWER, m_tCdCo, keyword, value);
}

void CSystem::AnnounceEnvSettings(bool changed)
{
    Trigger(SystemEvent::EnvSettingsAnnounced, m_tCdCo, m_environment, kAllObjects);
    if (changed) {
        Trigger(SystemEvent::EnvironmentChanged);
    }
}

void CSystem::SysOptionsChanged()
{
    os::print("\nSYS_OPTION_CHANGED\n");
    SendHWOptions(FB_MULTICAST);
}

void CSystem::KwSetDeviceName(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::string_view name = reader.CountedText();
    if (!msg.IsSet() || !reader.Ok()) {
        return;
    }
    auto& stored = m_environment->deviceName;
    stored.fill('\0');
    stored.front() = static_cast<char>(name.copy(&stored[1], stored.size() - 1));
    AnnounceEnvSettings(true);
    CITry::GetInstance()->SendIAmReady();
}

// A check only ever corrects a flag that is neither 0 nor 1: even one that asks for the defaults leaves a
// sound flag as the operator set it.
void CSystem::HandleLayoutFlag(CVideoObjectMsg& msg, std::uint8_t& flag)
{
    const bool andInit = std::exchange(msg.bfd.andInit, false);
    Handle(msg, Flag{flag}, {.after = [this] { AnnounceEnvSettings(true); }});
    msg.bfd.andInit = andInit;
}

void CSystem::KwSetAmericanizedKey(CVideoObjectMsg& msg)
{
    HandleLayoutFlag(msg, m_environment->americanizedKey);
}

void CSystem::KwSetAmericanizedTMem(CVideoObjectMsg& msg)
{
    HandleLayoutFlag(msg, m_environment->americanizedTMem);
}

void CSystem::KwSetDate(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const auto value = reader.Read<DateValue>();
        if (!reader.Ok()) {
            return;
        }
        const os::DateAndTime date{value.year, value.month,  value.day,
                                   value.hour, value.minute, value.second};
        if (os::sysDateCheck(date) == os::OK) {
            os::sysDateAndTimeSet(date);
        }
        MarkFeedback(msg);
    }
    const os::DateAndTime now = os::sysDateAndTimeGet();
    Answer(msg, DateValue{now.year, now.month, now.day, now.hour, now.minute, now.second});
}

void CSystem::KwReset(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t devices = reader.U8();
    const std::string_view word = reader.CountedText();
    if (msg.argumentClass == AC_EVENT && (devices & kResetMainframe) != 0 && IsResetWord(word)) {
        Reset();
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CSystem::KwHWOptions(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_READ) {
        SendHWOptions(FB_UNICAST);
    }
}

void CSystem::KwExternHWAccessEnable(CVideoObjectMsg& msg)
{
    // As for any flag, only a step may come without a value.
    if (msg.IsSet() && (!msg.data.empty() || IsStepClass(msg.argumentClass))) {
        std::uint8_t enable = 0;
        const std::uint8_t value = msg.data.empty() ? 0 : msg.data.front();
        ExternHWAccessEnable(m_pActuate->Bool(enable, value, msg.argumentClass));
    }
}

SHELL_COMMAND_AS("ExternHWAccessEnable", &CSystem::ExternHWAccessEnable,
                 "on  stop the periodic tasks, so that an outside tool can own the boards");

}  // namespace mixer
