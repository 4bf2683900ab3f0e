#include "mixer/devices/aux_panel/aux_cp.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

using Function = TAuxCpDelegation::Function;

// Session data, both ways.
constexpr std::uint8_t kConfiguration = 0x02;
constexpr std::uint8_t kKeys = 0x03;
constexpr std::uint8_t kInputKeys = 0x00;
constexpr std::uint8_t kDelegationKeys = 0x01;
constexpr std::uint8_t kConfigurationEntries = 1;

constexpr std::uint8_t kLastDelegation = kAuxCpDelegations - 1;
constexpr std::uint8_t kLastKey = kAuxCpKeys - 1;
constexpr std::uint8_t kHighestPage = 2;
constexpr std::uint8_t kAllLamps = 0xFF;

constexpr std::uint8_t kAuxCd = 0x10;
constexpr std::uint8_t kDvxCd = 0x13;
constexpr std::uint8_t kStoreCd = 0x14;
constexpr std::uint8_t kRamRecCd = 0x1D;
constexpr std::uint8_t kDefaultMemoryCd = 0x1E;
constexpr std::uint8_t kMemoryCo = 0x0E;
constexpr std::uint8_t kFirstChannelCo = 0x10;
constexpr std::uint8_t kLastChannelCo = 0x13;
constexpr std::uint8_t kFirstExtAuxCo = 0x91;
constexpr std::uint8_t kLastExtAuxCo = 0x9F;
constexpr std::uint8_t kLastBankCd = 4;
constexpr std::uint8_t kDefaultMemorySlot = 5;
constexpr std::uint8_t kAnyBank = 0xFF;
constexpr std::uint32_t kNoRegister = 0xFFFFFFFF;

// The buses of a bank that a crosspoint delegation can name: cd (any bank), co, keyword.
struct BusRow
{
    std::uint8_t cd;
    std::uint8_t co;
    std::uint8_t keyword;
};
constexpr std::array<BusRow, 13> commandToBusAssignment{{
    {kAnyBank, 0x01, 1},
    {kAnyBank, 0x01, 2},
    {kAnyBank, 0x20, 3},
    {kAnyBank, 0x20, 2},
    {kAnyBank, 0x21, 3},
    {kAnyBank, 0x21, 2},
    {kAnyBank, 0x22, 3},
    {kAnyBank, 0x22, 2},
    {kAnyBank, 0x23, 3},
    {kAnyBank, 0x23, 2},
    {kAnyBank, 0x60, 1},
    {kAnyBank, 0x61, 1},
    {kAnyBank, 0x03, 1},
}};

constexpr auto defaultAssignment = [] {
    std::array<std::uint8_t, kAuxCpKeys> keys{};
    keys.fill(TAppAuxCp::kNoSource);
    std::size_t key = 0;
    const auto run = [&](int first, int last) {
        for (int source = first; source <= last; ++source) {
            keys[key++] = static_cast<std::uint8_t>(source);
        }
    };
    run(0x00, 0x30);
    run(0x89, 0x8C);
    run(0x90, 0x92);
    run(0xF0, 0xF0);
    run(0xA0, 0xA0);
    run(0xD0, 0xD0);
    run(0xA1, 0xA3);
    run(0xB0, 0xB3);
    key += 4;
    run(0xE0, 0xEF);
    return keys;
}();

constexpr int kDelegationKey = 1;
constexpr int kAssignKey = 2;
constexpr EntryKey kEntryKeys[] = {
    {CAppSettingsDriver::kSection, "Delegation#", kDelegationKey, 1, EParameterType::String},
    {CAppSettingsDriver::kSection, "Key#", kAssignKey, 1, EParameterType::Int},
};

const TSettingList& EnvSettingList()
{
    static const auto list = TSettingList::Of<TEnvAuxCp>([](TSettingList& list, const TEnvAuxCp& env) {
        list.AddSetting("Type", env.type, Text{"None"});
        list.AddSetting("Port", env.port, Decimal{.maximum = 15});
        list.AddSetting("MpkAddr", env.mpkAddr, Hex{.maximum = 0xFFFFFFFF});
        list.AddSetting("InputKeys", env.inputKeys, Decimal{.maximum = 100});
        list.AddSetting("DelegationKeys", env.delegationKeys, Decimal{.maximum = 10});
        list.AddSetting("InputKeyOffset", env.inputKeyOffset, Decimal{.maximum = 100});
    });
    return list;
}

bool Pressed(std::uint8_t state, std::uint8_t previous)
{
    return state != 0 && state != previous;
}

bool SameEntry(const TAuxCpDelegation& a, const TAuxCpDelegation& b)
{
    return a.function == b.function && a.q1 == b.q1 && a.q2 == b.q2 && a.q3 == b.q3;
}

}  // namespace

constinit const KeywordTable<CAuxCp> CAuxCp::kwFuncAuxCp{
    {AuxCpKeyword::Null, Setting::None, &CAuxCp::KwNull},
    {AuxCpKeyword::Port, Setting::Environment, &CAuxCp::KwPort},
    {AuxCpKeyword::Type, Setting::Environment, &CAuxCp::KwType},
    {AuxCpKeyword::MpkAddr, Setting::Environment, &CAuxCp::KwMpkAddr},
    {AuxCpKeyword::DelegationFunct, Setting::Application, &CAuxCp::KwDelegationFunct},
    {AuxCpKeyword::Assign, Setting::Application, &CAuxCp::KwAssign},
    {AuxCpKeyword::ResetAssign, Setting::None, &CAuxCp::KwResetAssign},
    {AuxCpKeyword::Enable, Setting::Operational, &CAuxCp::KwEnable},
    {AuxCpKeyword::NoOfKeys, Setting::Operational, &CAuxCp::KwNoOfKeys},
    {AuxCpKeyword::SetLamp, Setting::None, &CAuxCp::KwSetLamp},
    {AuxCpKeyword::Button, Setting::None, &CAuxCp::KwButton},
    {AuxCpKeyword::Last},
};

CAuxCp::CAuxCp() : CAppSettingsDriver(kEntryKeys)
{
    SetDebug(kDefaultDebugMask);
    UseKeywords(kwFuncAuxCp);
    m_timeMemos.fill(kNoRegister);
}

CAuxCp::~CAuxCp()
{
    ReleaseAllDelegatedFeedbacks(true);
}

bool CAuxCp::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    m_stateBound = BindState(m_ptOpAuxCp, state, cdCo, "AuxCp");
    if (!m_stateBound) {
        SYSTEM_ERROR("State allocation error for module CD=0x%x CO=0x%x AuxCp", cdCo.cd, cdCo.co);
    }
    BindState(m_ptEnvAuxCp, CEnvironmentState::GetInstance(), cdCo, "AuxCp");
    BindState(m_ptAppAuxCp, CApplicationState::GetInstance(), cdCo, "AuxCp");
    m_ptEnvAuxCp->inputKeys = 0;
    m_ptEnvAuxCp->delegationKeys = 0;
    m_ptEnvAuxCp->inputKeyOffset = 0;
    if (m_ptOpAuxCp->page > kHighestPage) {
        m_ptOpAuxCp->page = 0;
    }
    m_pcCmdSend = std::make_unique<CCommandSender>();
    InitSession();
    InitSessionPointer(0, {.folder = "/auxcp/",
                           .type = m_ptEnvAuxCp->type,
                           .ports = {&m_ptEnvAuxCp->port, 1},
                           .typeKeyword = AuxCpKeyword::Type,
                           .portKeyword = AuxCpKeyword::Port,
                           .portCharacteristic = kPortRs485,
                           .sharedPort = true});
    Listen<&CAuxCp::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    return m_stateBound;
}

void CAuxCp::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *m_ptEnvAuxCp);
}

int CAuxCp::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *m_ptEnvAuxCp) < 0 ? -1 : 1;
}

void CAuxCp::DriveEnvirAndAppli()
{
    AnnounceEnvSettings(false);
}

void CAuxCp::AnnounceEnvSettings(bool save)
{
    AnnounceRecord(BytesOf(*m_ptEnvAuxCp), save);
    SetFeedbackBit(AuxCpKeyword::NoOfKeys);
}

// "Aux CP 1" to "Aux CP 4".
const char* CAuxCp::GetMenuType(std::uint8_t) const
{
    static std::array<char, 9> menu{};
    std::snprintf(menu.data(), menu.size(), "Aux CP %d", m_tCdCo.co % 10);
    return menu.data();
}

void CAuxCp::AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    if (settings == nullptr || application != GetApplication() ||
        (meant != kAllObjects && meant != m_tCdCo)) {
        return;
    }
    CheckStateData(Setting::Application);
    if (m_ptOpAuxCp->enable != settings->AuxEnable) {
        m_ptOpAuxCp->enable = settings->AuxEnable;
        SetFeedbackBit(AuxCpKeyword::Enable);
    }
}

void CAuxCp::SendConfiguration()
{
    std::vector<std::uint8_t> message{kConfiguration, kConfigurationEntries, m_ptEnvAuxCp->port};
    const ByteSpan address = BytesOf(m_ptEnvAuxCp->mpkAddr);
    message.insert(message.end(), address.begin(), address.end());
    SessionMsg(0, message);
}

void CAuxCp::SessionInitCallback(std::uint8_t typeId)
{
    if (typeId != 0) {
        return;
    }
    RequestAllDelegatedFeedbacks();
    SendConfiguration();
    UpdateLamps(true);
}

void CAuxCp::SessionMsgCallback(std::uint8_t typeId, const HapContent& message)
{
    const ByteSpan data = message.data;
    if (typeId != 0 || data.empty()) {
        return;
    }
    if (data[0] == kConfiguration) {
        PanelConfiguration(data.subspan(1));
    } else if (data[0] == kKeys && data.size() >= 2 && data[1] == kInputKeys) {
        InputKeys(data.subspan(2));
    } else if (data[0] == kKeys && data.size() >= 2 && data[1] == kDelegationKeys) {
        DelegationKeys(data.subspan(2));
    } else {
        UpdateLamps(false);
    }
}

bool CAuxCp::IsPageFunction(std::size_t delegation) const
{
    const std::uint8_t function = m_ptAppAuxCp->delegation[delegation].function;
    return function == Function::Page1 || function == Function::Page2;
}

// The active delegation never rests on a page key.
void CAuxCp::MoveOffPageKeys()
{
    if (!IsPageFunction(m_ptOpAuxCp->activeDelegation)) {
        return;
    }
    for (std::uint8_t d = 0; d < m_ptEnvAuxCp->delegationKeys && d < kAuxCpDelegations; ++d) {
        if (!IsPageFunction(d)) {
            m_ptOpAuxCp->activeDelegation = d;
            return;
        }
    }
}

void CAuxCp::PanelConfiguration(ByteSpan counts)
{
    ByteReader reader(counts);
    m_physicalKeys = std::min<std::uint8_t>(reader.U8(), kAuxCpKeys);
    m_physicalDelegations = std::min<std::uint8_t>(reader.U8(), kAuxCpDelegations);
    m_keyOffset = std::min<std::uint8_t>(reader.U8(), kAuxCpKeys);
    TEnvAuxCp& env = *m_ptEnvAuxCp;
    TOpAuxCp& op = *m_ptOpAuxCp;
    env.inputKeyOffset = m_physicalKeys;
    env.inputKeys = static_cast<std::uint8_t>(std::min<int>(3 * m_physicalKeys, kAuxCpKeys));
    env.delegationKeys = m_physicalDelegations;
    bool anyPage = false;
    for (std::size_t d = 0; d < m_physicalDelegations; ++d) {
        anyPage = anyPage || IsPageFunction(d);
    }
    if (!anyPage) {
        op.page = 0;
    }
    if (m_physicalDelegations == 2 && IsPageFunction(0) && IsPageFunction(1)) {
        env.delegationKeys = 3;
    }
    if (op.activeDelegation >= env.delegationKeys) {
        op.activeDelegation = 0;
    }
    MoveOffPageKeys();
    if (op.page > kHighestPage) {
        op.page = 0;
    }
    SetFeedbackBit(AuxCpKeyword::NoOfKeys);
    UpdateLamps(false);
}

void CAuxCp::InputKeys(ByteSpan states)
{
    const std::size_t count = std::min(states.size(), kAuxCpKeys);
    const TAuxCpDelegation& entry =
        m_ptAppAuxCp->delegation[m_ptOpAuxCp->activeDelegation % kAuxCpDelegations];
    const _TCmdDestObj target{entry.q1, entry.q2};
    for (std::size_t i = 0; i < count && m_ptOpAuxCp->enable != 0; ++i) {
        if (!Pressed(states[i], m_previousKeys[i])) {
            continue;
        }
        const std::size_t logical = i + std::size_t{m_ptOpAuxCp->page} * m_keyOffset;
        if (logical > kLastKey) {
            continue;
        }
        const auto key = static_cast<std::uint8_t>(logical);
        switch (entry.function) {
        case Function::Crosspoint:
            // As a whole source number, which every bus takes; the frame's buses refuse a single byte.
            if (m_ptAppAuxCp->key[key] != TAppAuxCp::kNoSource) {
                m_pcCmdSend->Send(Route::Local, AC_ABSOLUTE, target, entry.q3,
                                  _TVideoInputNumber{.input = m_ptAppAuxCp->key[key]});
            }
            break;
        case Function::ExternalSource:
            m_pcCmdSend->Send(Route::Local, AC_ABSOLUTE, target, 1, static_cast<std::int32_t>(key + 1));
            break;
        case Function::MemoryRegister:
            m_pcCmdSend->Send(Route::Local, AC_ABSOLUTE, target, 1, std::uint8_t{0}, key);
            m_keyLamps.fill(0);
            break;
        default:
            break;
        }
    }
    std::copy_n(states.begin(), count, m_previousKeys.begin());
    UpdateLamps(false);
}

void CAuxCp::DelegationKeys(ByteSpan states)
{
    const std::size_t count =
        std::min({states.size(), kAuxCpDelegations, std::size_t{m_ptEnvAuxCp->delegationKeys}});
    TOpAuxCp& op = *m_ptOpAuxCp;
    for (std::size_t d = 0; d < count; ++d) {
        if (!Pressed(states[d], m_previousDelegations[d])) {
            continue;
        }
        switch (m_ptAppAuxCp->delegation[d].function) {
        case Function::None:
            break;
        case Function::Page1:
            op.page = op.page == 1 ? 0 : 1;
            break;
        case Function::Page2:
            op.page = op.page == 2 ? 0 : 2;
            break;
        case Function::MemoryRegister:
            op.activeDelegation = static_cast<std::uint8_t>(d);
            m_keyLamps.fill(0);
            break;
        default:
            op.activeDelegation = static_cast<std::uint8_t>(d);
            break;
        }
    }
    std::copy_n(states.begin(), std::min(states.size(), kAuxCpDelegations), m_previousDelegations.begin());
    UpdateLamps(false);
}

std::optional<std::uint8_t> CAuxCp::CurrentSourceOf(const TAuxCpDelegation& entry) const
{
    const std::uint8_t q1 = entry.q1;
    const std::uint8_t q2 = entry.q2;
    const bool channel = q2 >= kFirstChannelCo && q2 <= kLastChannelCo;
    if (q1 == kAuxCd) {
        return q2 >= 1 && q2 <= m_auxCrosspoints.size() ? std::optional(m_auxCrosspoints[q2 - 1])
                                                        : std::nullopt;
    }
    if (q1 == kStoreCd) {
        return q2 >= 1 && q2 <= m_stores.size() ? std::optional(m_stores[q2 - 1]) : std::nullopt;
    }
    if (q1 == kDvxCd && channel) {
        return entry.q3 == 1 ? m_dvxForeground[q2 - kFirstChannelCo] : m_dvxBackground[q2 - kFirstChannelCo];
    }
    if (q1 == kRamRecCd && channel) {
        return m_ramRecCrosspoints[q2 - kFirstChannelCo];
    }
    const auto row = std::ranges::find_if(commandToBusAssignment, [&](const BusRow& bus) {
        return (bus.cd == kAnyBank || bus.cd == q1) && bus.co == q2 && bus.keyword == entry.q3;
    });
    if (row == commandToBusAssignment.end() || q1 > kLastBankCd) {
        return std::nullopt;
    }
    return m_busCrosspoints[q1][static_cast<std::size_t>(row - commandToBusAssignment.begin())];
}

void CAuxCp::ComputeKeyLamps()
{
    const TAuxCpDelegation& entry =
        m_ptAppAuxCp->delegation[m_ptOpAuxCp->activeDelegation % kAuxCpDelegations];
    switch (entry.function) {
    case Function::None:
        m_keyLamps.fill(0);
        m_delegationLamps.fill(0);
        break;
    case Function::Page1:
    case Function::Page2:
    case Function::Refused:
        m_keyLamps.fill(0);
        break;
    case Function::Crosspoint: {
        m_keyLamps.fill(0);
        if (const auto source = CurrentSourceOf(entry)) {
            for (std::size_t key = 0; key < kAuxCpKeys; ++key) {
                m_keyLamps[key] = m_ptAppAuxCp->key[key] == *source ? 1 : 0;
            }
        }
        break;
    }
    case Function::ExternalSource:
        if (entry.q1 != kAuxCd) {
            break;
        }
        m_keyLamps.fill(0);
        if (entry.q2 >= kFirstExtAuxCo && entry.q2 <= kLastExtAuxCo) {
            const int key = m_extAuxCrosspoints[entry.q2 - kFirstExtAuxCo] - 1;
            if (key >= 0 && key <= kLastKey) {
                m_keyLamps[static_cast<std::size_t>(key)] = 1;
            }
        }
        break;
    case Function::MemoryRegister: {
        m_keyLamps.fill(0);
        const std::uint8_t slot = entry.q1 == kDefaultMemoryCd ? kDefaultMemorySlot : entry.q1;
        if (slot < m_timeMemos.size() && m_timeMemos[slot] != kNoRegister && m_timeMemos[slot] <= kLastKey) {
            m_keyLamps[m_timeMemos[slot]] = 1;
        }
        break;
    }
    default:
        break;
    }
}

void CAuxCp::UpdateLamps(bool force)
{
    ComputeKeyLamps();
    const TOpAuxCp& op = *m_ptOpAuxCp;
    for (std::size_t d = 0; d < kAuxCpDelegations; ++d) {
        switch (m_ptAppAuxCp->delegation[d].function) {
        case Function::None:
            break;
        case Function::Page1:
            m_delegationLamps[d] = op.page == 1 ? 1 : 0;
            break;
        case Function::Page2:
            m_delegationLamps[d] = op.page == 2 ? 1 : 0;
            break;
        case Function::Crosspoint:
        case Function::ExternalSource:
        case Function::MemoryRegister:
            m_delegationLamps[d] = d == op.activeDelegation ? 1 : 0;
            break;
        default:
            m_delegationLamps[d] = 0;
            break;
        }
    }

    if (force || m_delegationLamps != m_sentDelegationLamps ||
        m_physicalDelegations != m_sentPhysicalDelegations) {
        m_sentDelegationLamps = m_delegationLamps;
        m_sentPhysicalDelegations = m_physicalDelegations;
        std::vector<std::uint8_t> message{kKeys, kDelegationKeys};
        message.insert(message.end(), m_delegationLamps.begin(), m_delegationLamps.end());
        SessionMsg(0, message);
        // The key lamps follow, whatever they show.
        m_sentKeyLamps[0] = static_cast<std::uint8_t>(~m_keyLamps[0]);
    }
    if (force || m_keyLamps != m_sentKeyLamps || m_physicalKeys != m_sentPhysicalKeys) {
        m_sentKeyLamps = m_keyLamps;
        m_sentPhysicalKeys = m_physicalKeys;
        const int first = m_keyOffset * op.page;
        const int count = static_cast<int>(kAuxCpKeys) - first;
        if (count >= 1) {
            std::vector<std::uint8_t> message{kKeys, kInputKeys};
            message.insert(message.end(), m_keyLamps.begin() + first, m_keyLamps.end());
            message.resize(2 + kAuxCpKeys, 0);
            SessionMsg(0, message);
        }
    }
}

// Feedback of a target; a source goes into its mirror, and the lamps follow.
void CAuxCp::SendMessage(ByteSpan message)
{
    ByteReader reader(message);
    reader.Skip(1);
    const std::uint8_t cd = reader.U8();
    const std::uint8_t co = reader.U8();
    const std::uint8_t keyword = reader.U8();
    const std::uint8_t value = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    const VideoLock lock;
    const bool channel = co >= kFirstChannelCo && co <= kLastChannelCo;
    const bool memory = (cd <= kLastBankCd && co == kMemoryCo) || cd == kDefaultMemoryCd;
    bool changed = true;
    if (memory) {
        if ((keyword == 1 || keyword == 2) && value == 0) {
            m_timeMemos[cd == kDefaultMemoryCd ? kDefaultMemorySlot : cd] = message.back();
        }
    } else if (cd == kAuxCd && co >= 1 && co <= m_auxCrosspoints.size()) {
        m_auxCrosspoints[co - 1] = value;
    } else if (cd == kAuxCd && co >= kFirstExtAuxCo && co <= kLastExtAuxCo) {
        m_extAuxCrosspoints[co - kFirstExtAuxCo] = value;
    } else if (cd == kRamRecCd && channel) {
        m_ramRecCrosspoints[co - kFirstChannelCo] = value;
    } else if (cd == kDvxCd && channel && (keyword == 1 || keyword == 10)) {
        (keyword == 1 ? m_dvxForeground : m_dvxBackground)[co - kFirstChannelCo] = value;
    } else if (cd == kStoreCd && co >= 1 && co <= m_stores.size()) {
        m_stores[co - 1] = value;
    } else if (cd <= kLastBankCd) {
        int bus = -1;
        if (co == 0x01 && (keyword == 1 || keyword == 2)) {
            bus = keyword - 1;
        } else if (co >= 0x20 && co <= 0x23 && (keyword == 2 || keyword == 3)) {
            bus = 2 * (co - 0x20) + 5 - keyword;
        } else if (co == 0x60 || co == 0x61) {
            bus = 10 + co - 0x60;
        } else if (co == 0x03) {
            bus = 12;
        }
        if (bus < 0) {
            if (Traces()) {
                DebugPrint("CAuxCp::SendMessage: cannot update (%02x, %02x, %02x)\n", cd, co, keyword);
            }
            return;
        }
        m_busCrosspoints[cd][static_cast<std::size_t>(bus)] = value;
    } else {
        changed = false;
    }
    if (changed) {
        UpdateLamps(false);
    }
}

bool CAuxCp::NeedsFeedback(const TAuxCpDelegation& entry)
{
    return entry.function != Function::None && entry.function != Function::Page1 &&
           entry.function != Function::Page2;
}

bool CAuxCp::IsMemory(const TAuxCpDelegation& entry)
{
    return ((entry.q1 <= kLastBankCd && entry.q2 == kMemoryCo) || entry.q1 == kDefaultMemoryCd) &&
           entry.q3 == 1;
}

void CAuxCp::RequestFeedbackOf(const TAuxCpDelegation& entry)
{
    if (m_pRequest == nullptr || !NeedsFeedback(entry)) {
        return;
    }
    const _TCmdDestObj target{entry.q1, entry.q2};
    if (IsMemory(entry)) {
        m_pRequest->RequestFeedback(target, 2, this);
    }
    m_pRequest->RequestFeedback(target, entry.q3, this);
}

void CAuxCp::ReleaseFeedbackOf(const TAuxCpDelegation& entry)
{
    if (m_pRequest == nullptr || !NeedsFeedback(entry)) {
        return;
    }
    const _TCmdDestObj target{entry.q1, entry.q2};
    if (IsMemory(entry)) {
        m_pRequest->ReleaseFeedback(target, 2, this);
    }
    m_pRequest->ReleaseFeedback(target, entry.q3, this);
}

void CAuxCp::RequestAllDelegatedFeedbacks()
{
    if (m_pRequest == nullptr) {
        m_pRequest = CExtFeedbackFactory::GetClassObject(EExtFeedbackClass::Normal);
        if (m_pRequest == nullptr && Traces()) {
            DebugPrint("CAuxCp::SessionInitCallback: getting ExtRequestIfc failed\n");
        }
    }
    for (const TAuxCpDelegation& entry : m_ptAppAuxCp->delegation) {
        RequestFeedbackOf(entry);
    }
}

void CAuxCp::ReleaseAllDelegatedFeedbacks(bool forget)
{
    if (m_pRequest == nullptr) {
        return;
    }
    m_pRequest->ReleaseAllFeedbacks(this, forget);
    if (forget) {
        m_pRequest = nullptr;
    }
}

void CAuxCp::KwPort(CVideoObjectMsg& msg)
{
    HandlePort(msg, m_ptEnvAuxCp->port, kSessionKeywords);
}

void CAuxCp::KwType(CVideoObjectMsg& msg)
{
    HandleType(msg, m_ptEnvAuxCp->type, kSessionKeywords);
}

void CAuxCp::KwMpkAddr(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t index = reader.U8();
        const std::uint32_t address = reader.U32();
        if (reader.Ok() && index == 0 && msg.argumentClass == AC_ABSOLUTE &&
            address != m_ptEnvAuxCp->mpkAddr) {
            m_ptEnvAuxCp->mpkAddr = address;
            AnnounceEnvSettings(true);
            SendConfiguration();
            MarkFeedback(msg);
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    Answer(msg, std::uint8_t{0}, m_ptEnvAuxCp->mpkAddr);
}

void CAuxCp::KwDelegationFunct(CVideoObjectMsg& msg)
{
    if (!NormalisePanelMessage(msg)) {
        return;
    }
    TAppAuxCp& app = *m_ptAppAuxCp;
    TOpAuxCp& op = *m_ptOpAuxCp;
    TEnvAuxCp& env = *m_ptEnvAuxCp;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t d = reader.U8();
        TAuxCpDelegation wanted{
            .function = reader.U8(), .q1 = reader.U8(), .q2 = reader.U8(), .q3 = reader.U8()};
        if (!reader.Ok() || d > kLastDelegation || wanted.function >= Function::Refused) {
            return;
        }
        TAuxCpDelegation& entry = app.delegation[d];
        const TAuxCpDelegation old = entry;
        if ((old.function == Function::Page1 && wanted.function != Function::Page1) ||
            (old.function == Function::Page2 && wanted.function != Function::Page2)) {
            op.page = 0;
        }
        const bool shared = std::ranges::count_if(app.delegation, [&](const TAuxCpDelegation& other) {
                                return SameEntry(other, old);
                            }) > 1;
        entry = wanted;
        if (m_physicalDelegations == 2) {
            if (env.delegationKeys == 3 && (!IsPageFunction(0) || !IsPageFunction(1))) {
                env.delegationKeys = 2;
                op.activeDelegation = d;
                SetFeedbackBit(AuxCpKeyword::NoOfKeys);
            } else if (env.delegationKeys == 2 && IsPageFunction(0) && IsPageFunction(1)) {
                env.delegationKeys = 3;
                op.activeDelegation = 2;
                SetFeedbackBit(AuxCpKeyword::NoOfKeys);
            }
        }
        MoveOffPageKeys();
        if (m_pRequest != nullptr) {
            if (!shared) {
                ReleaseFeedbackOf(old);
            }
            RequestFeedbackOf(wanted);
            UpdateLamps(false);
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_OK;
        bool anyPage = false;
        for (TAuxCpDelegation& entry : app.delegation) {
            if (msg.bfd.andInit || entry.function > Function::Refused) {
                entry.function = Function::None;
            }
            anyPage = anyPage || entry.function == Function::Page1 || entry.function == Function::Page2;
        }
        if (msg.bfd.andInit || !anyPage) {
            op.page = 0;
        }
    }
    if (msg.AnyFeedback()) {
        for (std::uint8_t d = 0; d < kAuxCpDelegations; ++d) {
            const TAuxCpDelegation& entry = app.delegation[d];
            SendAnswer(msg, AC_ANSWER, msg.keyword,
                       {BytesOf(d), BytesOf(entry.function), BytesOf(entry.q1), BytesOf(entry.q2),
                        BytesOf(entry.q3)});
        }
    }
}

void CAuxCp::KwAssign(CVideoObjectMsg& msg)
{
    if (!NormalisePanelMessage(msg)) {
        return;
    }
    TAppAuxCp& app = *m_ptAppAuxCp;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t key = reader.U8();
        const std::uint8_t source = reader.U8();
        if (reader.Ok() && key <= kLastKey) {
            if (source == TAppAuxCp::kNoSource) {
                app.key[key] = source;
            } else {
                m_pActuate->InputNumber(app.key[key], source, msg.argumentClass, {.wrap = Wrap::No});
            }
            UpdateLamps(false);
            m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, key, app.key[key]);
        }
        m_feedbackBits.Reset(msg.keyword);
    }
    if (msg.bfd.check) {
        if (msg.bfd.andInit) {
            app.key = defaultAssignment;
            msg.result = CHK_INIT_OK;
        } else {
            for (std::size_t key = 0; key < kAuxCpKeys; ++key) {
                std::uint8_t& source = app.key[key];
                if (source == TAppAuxCp::kNoSource) {
                    continue;
                }
                const std::uint8_t before = source;
                if (m_pActuate->InputNumberCheck(source, false, {.ignoreFF = true}) != CHK_OK) {
                    source = defaultAssignment[key];
                    if (source != before) {
                        source = TAppAuxCp::kNoSource;
                    }
                }
            }
            msg.result = CHK_OK;
        }
    }
    if (msg.bfd.feedbackUnicast || msg.bfd.feedbackMulticast) {
        m_pCommandSender->SendArray(msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels, AC_ANSWER,
                                    m_tCdCo, msg.keyword, app.key);
    }
}

// The keywords that only act: they have no check, and a read does nothing.
bool CAuxCp::BeginCommand(CVideoObjectMsg& msg)
{
    if (!NormalisePanelMessage(msg)) {
        return false;
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    return msg.IsSet();
}

void CAuxCp::KwResetAssign(CVideoObjectMsg& msg)
{
    if (!BeginCommand(msg)) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t mode = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    constexpr std::uint8_t kDefaults = 0;
    constexpr std::uint8_t kNothing = 255;
    if (mode == kDefaults) {
        m_ptAppAuxCp->key = defaultAssignment;
    } else if (mode == kNothing) {
        m_ptAppAuxCp->key.fill(TAppAuxCp::kNoSource);
    } else if (mode == 2 || mode == 3) {
        CWarningDialog dialog;
        dialog.New(0, "USER INFO", "", "Sorry - not supported in E-Box");
        dialog.Execute(0);
    }
    UpdateLamps(false);
    SetFeedbackBit(AuxCpKeyword::Assign);
}

void CAuxCp::KwEnable(CVideoObjectMsg& msg)
{
    if (!NormalisePanelMessage(msg)) {
        return;
    }
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        // As a flag, which its own check accepts.
        if (const std::uint8_t enable = reader.U8(); reader.Ok()) {
            m_pActuate->Bool(m_ptOpAuxCp->enable, enable, msg.argumentClass);
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->BoolCheck(m_ptOpAuxCp->enable, msg.bfd.andInit, 0);
    }
    Answer(msg, m_ptOpAuxCp->enable);
}

// Before the panel has reported, the panels see what a panel could have at most, or nothing without a type.
void CAuxCp::KwNoOfKeys(CVideoObjectMsg& msg)
{
    if (!NormalisePanelMessage(msg)) {
        return;
    }
    if (msg.bfd.actuate && msg.argumentClass == AC_READ) {
        msg.bfd.feedbackUnicast = true;
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    TEnvAuxCp& env = *m_ptEnvAuxCp;
    if (msg.bfd.feedbackUnicast) {
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, env.inputKeys,
                               env.delegationKeys, env.inputKeyOffset);
    }
    if (msg.bfd.feedbackMulticast) {
        if (!SessionIsReady(0)) {
            const std::string_view type = TextOf(env.type);
            const bool noType = IsNone(type) || !VerifyProtocolName(type);
            constexpr std::uint8_t kMostKeys = 100;
            constexpr std::uint8_t kMostDelegations = 6;
            env.inputKeys = noType ? 0 : kMostKeys;
            env.delegationKeys = noType ? 0 : kMostDelegations;
            env.inputKeyOffset = noType ? 0 : kMostKeys;
        }
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, env.inputKeys,
                               env.delegationKeys, env.inputKeyOffset);
    }
}

void CAuxCp::KwSetLamp(CVideoObjectMsg& msg)
{
    if (!BeginCommand(msg)) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint16_t selector = reader.U16();
    const std::uint8_t value = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    constexpr std::uint16_t kEveryLamp = 0xFFFF;
    const std::uint8_t low = selector & 0xFF;
    const std::uint8_t high = selector >> 8;
    if (selector == kEveryLamp) {
        m_keyLamps.fill(value);
        m_delegationLamps.fill(value);
    } else if (high == 0 && low <= kLastKey) {
        m_keyLamps[low] = value;
    } else if (high == 1 && low <= kLastDelegation) {
        m_delegationLamps[low] = value;
    }
    UpdateLamps(false);
    MarkFeedback(msg);
}

void CAuxCp::KwButton(CVideoObjectMsg& msg)
{
    if (!NormalisePanelMessage(msg)) {
        return;
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (!msg.bfd.actuate || msg.argumentClass == AC_ANSWER) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint16_t selector = reader.U16();
    if (!reader.Ok()) {
        return;
    }
    const std::uint8_t low = selector & 0xFF;
    const std::uint8_t high = selector >> 8;
    if (high == 0 && low <= kLastKey) {
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, m_keyLamps[low]);
    } else if (high == 1 && low <= kLastDelegation) {
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, m_delegationLamps[low]);
    }
}

int CAuxCp::GenerateLine(std::span<char> line)
{
    const int number = m_currentLine++;
    if (number == 0) {
        m_settingsBuffer = *m_ptAppAuxCp;
        return PrintLine(line, "[%s]\r\n", GetName());
    }
    const int delegation = number - 1;
    if (delegation < static_cast<int>(kAuxCpDelegations)) {
        const TAuxCpDelegation& entry = m_settingsBuffer.delegation[static_cast<std::size_t>(delegation)];
        return PrintLine(line, "%s%d = \"0x%02x 0x%02x 0x%02x 0x%02x\"\r\n", "Delegation", delegation + 1,
                         entry.function, entry.q1, entry.q2, entry.q3);
    }
    const int key = delegation - static_cast<int>(kAuxCpDelegations);
    if (key < static_cast<int>(kAuxCpKeys)) {
        return PrintLine(line, "%s%d = %d\r\n", "Key", key + 1,
                         m_settingsBuffer.key[static_cast<std::size_t>(key)]);
    }
    return CLineInterface::kNoMoreLines;
}

void CAuxCp::OnEntryStringNumberedKey(int, int keyNumber, int entry, int, const char* text)
{
    if (kEntryKeys[entry].number != kDelegationKey) {
        SYSTEM_ERROR("unknown keyCode\n");
        return;
    }
    unsigned function = 0;
    unsigned q1 = 0;
    unsigned q2 = 0;
    unsigned q3 = 0;
    if (std::sscanf(text, "%x%x%x%x", &function, &q1, &q2, &q3) == 4 && keyNumber >= 1 &&
        keyNumber <= static_cast<int>(kAuxCpDelegations)) {
        m_settingsBuffer.delegation[static_cast<std::size_t>(keyNumber - 1)] = {
            .function = static_cast<std::uint8_t>(function),
            .q1 = static_cast<std::uint8_t>(q1),
            .q2 = static_cast<std::uint8_t>(q2),
            .q3 = static_cast<std::uint8_t>(q3)};
    }
}

void CAuxCp::OnEntryIntNumberedKey(int, int keyNumber, int entry, int, int value)
{
    if (kEntryKeys[entry].number != kAssignKey) {
        SYSTEM_ERROR("unknown keyCode\n");
        return;
    }
    if (keyNumber >= 1 && keyNumber <= static_cast<int>(kAuxCpKeys)) {
        m_settingsBuffer.key[static_cast<std::size_t>(keyNumber - 1)] = static_cast<std::uint8_t>(value);
    }
}

void CAuxCp::DriveMySettings(int appNr)
{
    if (appNr != GetApplication()) {
        return;
    }
    *m_ptAppAuxCp = m_settingsBuffer;
    SetFeedbackBits({AuxCpKeyword::DelegationFunct, AuxCpKeyword::Assign});
    if (m_pRequest != nullptr) {
        ReleaseAllDelegatedFeedbacks(false);
        RequestAllDelegatedFeedbacks();
    }
    UpdateLamps(false);
}

bool CAuxCp::OnShowState()
{
    const TEnvAuxCp& env = *m_ptEnvAuxCp;
    os::printf("\n----------------- %s ----------------------", GetName());
    ShowSessionSettings(env.type, env.port);
    os::printf("\n address %08x, keys %d, delegations %d, offset %d", env.mpkAddr.Get(), env.inputKeys,
               env.delegationKeys, env.inputKeyOffset);
    os::printf("\n enable %d, page %d, active delegation %d, panel P %d D %d S %d", m_ptOpAuxCp->enable,
               m_ptOpAuxCp->page, m_ptOpAuxCp->activeDelegation, m_physicalKeys, m_physicalDelegations,
               m_keyOffset);
    for (std::size_t d = 0; d < kAuxCpDelegations; ++d) {
        const TAuxCpDelegation& entry = m_ptAppAuxCp->delegation[d];
        os::printf("\n delegation %d: function %d target %02x %02x %02x lamp %d", static_cast<int>(d + 1),
                   entry.function, entry.q1, entry.q2, entry.q3, m_delegationLamps[d]);
    }
    os::printf("\n");
    return true;
}

}  // namespace mixer
