/*
 * Sets up one key panel object, ties its three state records and its serial session together, and
 * moves its settings to and from text. Init binds the records and prepares the session; when the
 * session comes up, SessionInitCallback subscribes to the delegation targets, sends the panel its
 * address and sends the lamps. Panel messages enter through SessionMsgCallback, which passes them
 * on by their leading bytes. Application settings go through m_settingsBuffer in both directions,
 * so the record in force changes in one step in DriveMySettings.
 */
#include "mixer/devices/aux_panel/aux_cp.h"
#include "mixer/devices/aux_panel/aux_cp_protocol.h"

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

using namespace aux_cp;

namespace {

// The two numbers tell the numbered-key callbacks which row of kEntryKeys they were called for; a
// callback looks the row up by its entry index and refuses the other kind.
constexpr int kDelegationKey = 1;
constexpr int kAssignKey = 2;
constexpr EntryKey kEntryKeys[] = {
    {CAppSettingsDriver::kSection, "Delegation#", kDelegationKey, 1, EParameterType::String},
    {CAppSettingsDriver::kSection, "Key#", kAssignKey, 1, EParameterType::Int},
};

// Reading and saving share this one list, so a name or limit changed here changes for both. It is
// built on the first call and reused after that.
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

}  // namespace

// Ties each keyword to its handler and to the kind of setting it belongs to. The row with Last has
// no handler and closes the table.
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
    // Zero is a valid register and would light the first key, so the memory mirrors start as
    // kNoRegister until feedback arrives.
    m_timeMemos.fill(kNoRegister);
}

CAuxCp::~CAuxCp()
{
    // The feedback requests hand out a pointer to this object, so they must end before it does.
    ReleaseAllDelegatedFeedbacks(true);
}

Setting CAuxCp::KeywordType(int keyword) const
{
    // The number is checked before the base class looks it up; one outside the range yields
    // Setting::None.
    if (!ASSERT_TEXT(keyword >= 0 && keyword <= GetLastKeyword(), "keyword <= LAST_KW_AUXCP")) {
        return Setting::None;
    }
    return CDeviceSession::KeywordType(keyword);
}

// The return value reports the binding of the operational record alone. The records are bound
// first because the lines after it write through their pointers, and the session is given
// references into the environment record.
bool CAuxCp::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    m_stateBound = BindState(ptOpAuxCp, state, cdCo, "AuxCp");
    if (!m_stateBound) {
        SYSTEM_ERROR("State allocation error for module CD=0x%x CO=0x%x AuxCp", cdCo.cd, cdCo.co);
    }
    BindState(ptEnvAuxCp, CEnvironmentState::GetInstance(), cdCo, "AuxCp");
    BindState(ptAppAuxCp, CApplicationState::GetInstance(), cdCo, "AuxCp");
    // The bound record may hold counts from an earlier run. They are cleared here, and
    // PanelConfiguration fills them once the panel reports what it has.
    ptEnvAuxCp->inputKeys = 0;
    ptEnvAuxCp->delegationKeys = 0;
    ptEnvAuxCp->inputKeyOffset = 0;
    // The page multiplies the key offset when keys and lamps are mapped, so a stored page beyond
    // the highest one goes back to 0.
    if (ptOpAuxCp->page > kHighestPage) {
        ptOpAuxCp->page = 0;
    }
    m_pcCmdSend = std::make_unique<CCommandSender>();
    InitSession();
    InitSessionPointer(0, {.folder = "/auxcp/",
                           .type = ptEnvAuxCp->type,
                           .ports = {&ptEnvAuxCp->port, 1},
                           .typeKeyword = AuxCpKeyword::Type,
                           .portKeyword = AuxCpKeyword::Port,
                           .portCharacteristic = kPortRs485,
                           .sharedPort = true});
    Listen<&CAuxCp::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    return m_stateBound;
}

void CAuxCp::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *ptEnvAuxCp);
}

int CAuxCp::SaveEnvironmentSettings(FILE* file)
{
    // Any result that isn't negative becomes 1, so the caller learns of success or failure but not
    // of an amount.
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *ptEnvAuxCp) < 0 ? -1 : 1;
}

void CAuxCp::DriveEnvirAndAppli()
{
    AnnounceEnvSettings(false);
}

void CAuxCp::AnnounceEnvSettings(bool save)
{
    AnnounceRecord(BytesOf(*ptEnvAuxCp), save);
    // The record also carries the key counts, which the panels hear through a keyword of their
    // own.
    SetFeedbackBit(AuxCpKeyword::NoOfKeys);
}

// "Aux CP 1" to "Aux CP 4".
const char* CAuxCp::GetMenuType(std::uint8_t) const
{
    // Seven characters, one digit and the terminator fill the nine bytes; co % 10 keeps the number
    // to one digit. The buffer is static and shared by all objects of this class, so a caller has
    // to use the text before the next call.
    static std::array<char, 9> menu{};
    std::snprintf(menu.data(), menu.size(), "Aux CP %d", m_tCdCo.co % 10);
    return menu.data();
}

void CAuxCp::AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    // Skips a change of another application or one meant for another object; kAllObjects passes
    // for each panel.
    if (settings == nullptr || application != GetApplication() ||
        (meant != kAllObjects && meant != m_tCdCo)) {
        return;
    }
    CheckStateData(Setting::Application);
    // Feedback is raised just for a real change of the flag, so a repeated notice stays silent.
    if (ptOpAuxCp->enable != settings->AuxEnable) {
        ptOpAuxCp->enable = settings->AuxEnable;
        SetFeedbackBit(AuxCpKeyword::Enable);
    }
}

void CAuxCp::SendConfiguration()
{
    // Seven bytes in all: the command, the entry count, the port, then the four address bytes as
    // they are stored in the record. An incoming message with the same first byte is read as the
    // panel's report of its keys.
    std::vector<std::uint8_t> message{kConfiguration, kConfigurationEntries, ptEnvAuxCp->port};
    const ByteSpan address = BytesOf(ptEnvAuxCp->mpkAddr);
    message.insert(message.end(), address.begin(), address.end());
    SessionMsg(0, message);
}

void CAuxCp::SessionInitCallback(std::uint8_t typeId)
{
    if (typeId != 0) {
        return;
    }
    // The subscriptions come first so that the mirrors can start to fill. The lamps are forced
    // because the m_sent copies describe what went out in an earlier session, not what this panel
    // shows now.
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
    // The header bytes are cut off before a handler sees the data: one for a configuration, two
    // for keys. A key message too short to name its kind ends in the last branch, which sends
    // lamps if they have changed.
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

// Produces one line per call, driven by m_currentLine: number 0 is the section header, 1 to 10 are
// the delegations, 11 to 110 the keys, and 111 ends the output.
int CAuxCp::GenerateLine(std::span<char> line)
{
    const int number = m_currentLine++;
    if (number == 0) {
        // The record is copied once, with the header, so that a command arriving between two calls
        // can't mix old and new values in the text.
        m_settingsBuffer = *ptAppAuxCp;
        return PrintLine(line, "[%s]\r\n", GetName());
    }
    const int delegation = number - 1;
    if (delegation < static_cast<int>(kAuxCpDelegations)) {
        const TAuxCpDelegation& entry = m_settingsBuffer.delegation[static_cast<std::size_t>(delegation)];
        return PrintLine(line, "%s%d = \"0x%02x 0x%02x 0x%02x 0x%02x\"\r\n", "Delegation", delegation + 1,
                         entry.function, entry.q1, entry.q2, entry.q3);
    }
    // Line number 11 gives delegation 10 and so key 0, written as "Key1"; the names in the text
    // count from 1.
    const int key = delegation - static_cast<int>(kAuxCpDelegations);
    if (key < static_cast<int>(kAuxCpKeys)) {
        return PrintLine(line, "%s%d = %d\r\n", "Key", key + 1,
                         m_settingsBuffer.key[static_cast<std::size_t>(key)]);
    }
    return CLineInterface::kNoMoreLines;
}

// Takes text such as "0x10 0x01 0x02 0x01", the form GenerateLine writes. All four numbers must
// parse and the key number must be 1 to 10, otherwise the buffer entry stays as it was. The casts
// keep the low byte of each number.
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
        // The cast keeps the low byte, so 255 and -1 both end up as kNoSource.
        m_settingsBuffer.key[static_cast<std::size_t>(keyNumber - 1)] = static_cast<std::uint8_t>(value);
    }
}

void CAuxCp::DriveMySettings(int appNr)
{
    if (appNr != GetApplication()) {
        return;
    }
    *ptAppAuxCp = m_settingsBuffer;
    // The whole record has just been replaced, so both keywords that show it are announced.
    SetFeedbackBits({AuxCpKeyword::DelegationFunct, AuxCpKeyword::Assign});
    // Without a request interface no session has subscribed yet, and SessionInitCallback will do
    // it from the new entries. Otherwise the release must come before the requests, as it drops
    // all subscriptions of this object and would take the new ones too. Passing false keeps the
    // interface for the second call.
    if (m_pRequest != nullptr) {
        ReleaseAllDelegatedFeedbacks(false);
        RequestAllDelegatedFeedbacks();
    }
    UpdateLamps(false);
}

bool CAuxCp::OnShowState()
{
    const TEnvAuxCp& env = *ptEnvAuxCp;
    os::printf("\n----------------- %s ----------------------", GetName());
    ShowSessionSettings(env.type, env.port);
    os::printf("\n address %08x, keys %d, delegations %d, offset %d", env.mpkAddr.Get(), env.inputKeys,
               env.delegationKeys, env.inputKeyOffset);
    // P, D and S are the numbers taken from the panel's report, while the counts printed before
    // them are the logical ones, which include pages.
    os::printf("\n enable %d, page %d, active delegation %d, panel P %d D %d S %d", ptOpAuxCp->enable,
               ptOpAuxCp->page, ptOpAuxCp->activeDelegation, m_physicalKeys, m_physicalDelegations,
               m_keyOffset);
    for (std::size_t d = 0; d < kAuxCpDelegations; ++d) {
        const TAuxCpDelegation& entry = ptAppAuxCp->delegation[d];
        os::printf("\n delegation %d: function %d target %02x %02x %02x lamp %d", static_cast<int>(d + 1),
                   entry.function, entry.q1, entry.q2, entry.q3, m_delegationLamps[d]);
    }
    os::printf("\n");
    return true;
}

}  // namespace mixer
