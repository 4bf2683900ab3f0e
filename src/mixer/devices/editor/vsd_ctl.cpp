/*
 * Takes keyword messages from an edit controller's session, renumbers their banks, aux buses and
 * sources, and dispatches them as commands of the switcher. EditorCommand does the way in: decode,
 * test the enable, map the address and then the source, test the application, dispatch now or at a
 * due time. DispatchCallback does the way back, splitting a run of answers and undoing the mapping
 * before they go out. Both read the application record that the keyword handlers and the settings
 * section change, and the default map that ChooseDefaultMap picks from the session type. Init
 * binds the state records first.
 */
#include "mixer/devices/editor/vsd_ctl.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "mixer/application/settings/app_set.h"
#include "mixer/base/counted_name.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

constexpr std::uint8_t kCommand = 8;
constexpr std::uint8_t kOptionCode = 9;
constexpr std::uint8_t kConfiguration = 2;
constexpr std::uint32_t kHostOptionMask = 0x80000000;
constexpr std::uint8_t kAuxCd = 0x10;
constexpr std::uint8_t kLastBank = 4;
constexpr std::uint8_t kCrossbarCo = 0x01;
constexpr std::uint8_t kFirstKeyCo = 0x20;
constexpr std::uint8_t kLastKeyCo = 0x23;
constexpr std::uint8_t kNoSource = 0xFF;
// Counts the leading kCommand byte too, so the keyword message itself may have 253 bytes at most.
constexpr std::size_t kLongestAnswer = 254;

}  // namespace

// The parser reports an entry by its index in this table, and the handlers look up the number
// there. The names must match those that GenerateLine writes, or a saved section would not be read
// back. "Input#" covers Input1 to Input80 and arrives through OnEntryIntNumberedKey.
const EntryKey kVsdEntryKeys[6] = {
    {CAppSettingsDriver::kSection, "MeMap", VsdKey::MeMap, 1, EParameterType::Any},
    {CAppSettingsDriver::kSection, "AuxMap", VsdKey::AuxMap, 1, EParameterType::Any},
    {CAppSettingsDriver::kSection, "InputMapEnab", VsdKey::InputMapEnab, 1, EParameterType::Any},
    {CAppSettingsDriver::kSection, "Input#", VsdKey::Input, 1, EParameterType::Any},
    {CAppSettingsDriver::kSection, "DskMap", VsdKey::DskMap, 1, EParameterType::Any},
    {CAppSettingsDriver::kSection, "AuxPvwMode", VsdKey::AuxPvwMode, 1, EParameterType::Any},
};

namespace {

const TSettingList& EnvSettingList()
{
    static const auto list = TSettingList::Of<TEnvVsdCtl>([](TSettingList& list, const TEnvVsdCtl& env) {
        list.AddSetting("Type", env.type, Text{"None"});
        list.AddSetting("Port", env.port, Decimal{.maximum = 15});
        // A panel may set any delay up to 255, and the file keeps what it set.
        list.AddSetting("Delay", env.delay, Decimal{.maximum = UINT8_MAX});
        list.AddSetting("Options", env.options, Hex{.maximum = 0xFFFFFFFF});
        list.AddSetting("OptionsVersion", env.optionsVersion, Decimal{.maximum = 255});
    });
    return list;
}

}  // namespace

constinit const KeywordTable<CVsdCtl> CVsdCtl::kwFuncVsdCtl{
    {VsdCtlKeyword::Null, Setting::None, &CVsdCtl::KwNull},
    {VsdCtlKeyword::Port, Setting::Environment, &CVsdCtl::KwPort},
    {VsdCtlKeyword::Type, Setting::Environment, &CVsdCtl::KwType},
    {VsdCtlKeyword::Delay, Setting::Environment, &CVsdCtl::KwDelay},
    {VsdCtlKeyword::OptionList, Setting::None, &CVsdCtl::KwOptionList},
    {VsdCtlKeyword::SetOption, Setting::Environment, &CVsdCtl::KwSetOption},
    {VsdCtlKeyword::MeMapping, Setting::Application, &CVsdCtl::KwMeMapping},
    {VsdCtlKeyword::AuxBusMapping, Setting::Application, &CVsdCtl::KwAuxBusMapping},
    {VsdCtlKeyword::InputMappingEnab, Setting::Application, &CVsdCtl::KwInputMappingEnab},
    {VsdCtlKeyword::InputMapping, Setting::Application, &CVsdCtl::KwInputMapping},
    {VsdCtlKeyword::QorDskMapping, Setting::Application, &CVsdCtl::KwQorDskMapping},
    {VsdCtlKeyword::AuxPvwMode, Setting::Application, &CVsdCtl::KwAuxPvwMode},
    {VsdCtlKeyword::InputMappingDefault, Setting::None, &CVsdCtl::KwInputMappingDefault},
    {VsdCtlKeyword::Enable, Setting::Operational, &CVsdCtl::KwEnable},
    {VsdCtlKeyword::Last},
};

CVsdCtl::CVsdCtl()
    : CAppSettingsDriver(kVsdEntryKeys), m_options(*this, {.code = kOptionCode,
                                                           .listKeyword = VsdCtlKeyword::OptionList,
                                                           .optionKeyword = VsdCtlKeyword::SetOption,
                                                           .hostOptions = kHostOptionMask,
                                                           .traceClass = "CVsdCtl"})
{
    UseKeywords(kwFuncVsdCtl);
}

CVsdCtl::~CVsdCtl()
{
    ForgetVSDInputMappings();
}

Setting CVsdCtl::KeywordType(int keyword) const
{
    if (!ASSERT_TEXT(keyword >= 0 && keyword <= GetLastKeyword(), "keyword <= LAST_KW_VSDCTL")) {
        return Setting::None;
    }
    return CDeviceSession::KeywordType(keyword);
}

bool CVsdCtl::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    // Until they are bound, the three record pointers aim at the object's own unstored members, so
    // they can be followed at any time. The return value tells of the operational record alone.
    const bool bound = BindState(m_ptOpVsdCtl, state, cdCo, "VsdCtl");
    if (!bound) {
        SYSTEM_ERROR("State allocation error for module CD=0x%x CO=0x%x VsdCtl", cdCo.cd, cdCo.co);
    }
    BindState(ptEnvVsdCtl, CEnvironmentState::GetInstance(), cdCo, "VsdCtl");
    BindState(ptAppVsdCtl, CApplicationState::GetInstance(), cdCo, "VsdCtl");
    // Needs the bound environment record, as the session below does for type and port. Attached
    // earlier, the options would get addresses in the unstored record.
    m_options.Attach(&ptEnvVsdCtl->options, &ptEnvVsdCtl->optionsVersion);
    InitSession();
    InitSessionPointer(0, {.folder = "/vsd/",
                           .type = ptEnvVsdCtl->type,
                           .ports = {&ptEnvVsdCtl->port, 1},
                           .typeKeyword = VsdCtlKeyword::Type,
                           .portKeyword = VsdCtlKeyword::Port});
    LoadVSDInputMappings(false);
    ChooseDefaultMap();
    Listen<&CVsdCtl::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    Listen<&CVsdCtl::AppAllocationChanged>(SystemEvent::AllocationChanged, this);
    Listen<&CVsdCtl::CpNormalOpPhase>(SystemEvent::PanelInNormalOperation, this);
    return bound;
}

void CVsdCtl::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *ptEnvVsdCtl);
    ChooseDefaultMap();
}

int CVsdCtl::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *ptEnvVsdCtl) < 0 ? -1 : 1;
}

// "Editor 1" to "Editor 4".
const char* CVsdCtl::GetMenuType(std::uint8_t) const
{
    // One buffer serves all editors, so the text holds only until the next call. "Editor 3" and
    // its closing null fill the nine characters; the modulo keeps the number to one digit.
    static std::array<char, 9> menu{};
    std::snprintf(menu.data(), menu.size(), "Editor %d", m_tCdCo.co % 10);
    return menu.data();
}

void CVsdCtl::AfterTypeNone(std::uint8_t)
{
    m_options.ClearNames();
    SetFeedbackBit(VsdCtlKeyword::OptionList);
}

void CVsdCtl::ConfigToRse()
{
    // Remembered so that AppAllocationChanged can tell whether the controller was told another
    // application, and sends this again only then.
    m_allocatedApplication = GetApplication();
    SessionMsg(0,
               std::array<std::uint8_t, 3>{kConfiguration, 1, static_cast<std::uint8_t>(GetApplication())});
    m_options.Negotiate();
}

// The type names the controller; one that the frame does not know gets the native map.
void CVsdCtl::ChooseDefaultMap()
{
    const std::string_view type = TextOf(ptEnvVsdCtl->type);
    constexpr std::size_t kLongestKnown = 40;
    if (type.size() >= kLongestKnown) {
        return;
    }
    // Ignores case in the type alone, so the names compared with it must be written in lower case.
    const auto is = [&](std::string_view name) {
        return type.size() == name.size() &&
               std::ranges::equal(type, name, [](char a, char b) { return std::tolower(a) == b; });
    };
    if (is("nrx/jx41")) {
        // No map at all: MapInput and GetMappedInput then leave source numbers as they are, even
        // when the editor's own input map is enabled. Banks and aux buses are still mapped.
        m_pDefaultInputMap = nullptr;
    } else if (is("qor/model200")) {
        m_pDefaultInputMap = &DefaultInputMap(Model200);
    } else if (is("qor/model100")) {
        m_pDefaultInputMap = &DefaultInputMap(Model100);
    } else {
        m_pDefaultInputMap = &DefaultInputMap(Native);
    }
}

void CVsdCtl::SessionInitCallback(std::uint8_t typeId)
{
    if (typeId != 0) {
        return;
    }
    ConfigToRse();
    ChooseDefaultMap();
}

void CVsdCtl::AppAllocationChanged()
{
    if (GetApplication() != m_allocatedApplication) {
        ConfigToRse();
    }
}

void CVsdCtl::AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    if (settings == nullptr || application != GetApplication() ||
        (meant != kAllObjects && meant != m_tCdCo)) {
        return;
    }
    CheckStateData(Setting::Application);
    if (m_ptOpVsdCtl->enable != settings->EditEnable) {
        m_ptOpVsdCtl->enable = settings->EditEnable;
        SetFeedbackBit(VsdCtlKeyword::Enable);
    }
}

void CVsdCtl::SessionMsgCallback(std::uint8_t typeId, const HapContent& message)
{
    const ByteSpan data = message.data;
    if (typeId != 0 || data.empty()) {
        return;
    }
    // The options get the message with its code byte, while a command loses it, since
    // EditorCommand decodes from the header of the keyword message on. Other first bytes are
    // ignored.
    if (data[0] == kOptionCode) {
        m_options.Receive(data);
    } else if (data[0] == kCommand) {
        EditorCommand(data.subspan(1), message);
    }
}

// Tells whether the first data byte of a command is a source number: keyword 1 on an aux bus, 1
// and 2 on the crossbar of a bank, 2 and 3 on the objects 0x20 to 0x23. For banks both directions
// ask here, so that a source mapped on the way in is also mapped back in the answer.
bool CVsdCtl::MapsSource(std::uint8_t cd, std::uint8_t co, std::uint8_t keyword) const
{
    if (cd == kAuxCd) {
        return keyword == 1;
    }
    const bool crossbar = co == kCrossbarCo && (keyword == 1 || keyword == 2);
    const bool keyer = co >= kFirstKeyCo && co <= kLastKeyCo && (keyword == 2 || keyword == 3);
    return cd <= kLastBank && (crossbar || keyer);
}

// Where the address begins in a decoded message: behind the header byte, and the 16-bit length of the long
// form.
std::size_t CVsdCtl::AddressOffset(const CVideoObjectMsg& msg)
{
    constexpr std::size_t kAddressAndKeyword = 3;
    // A short message of 5 bytes with 1 data byte gives 5 - 1 - 3 = 1; a long one of 306 bytes
    // with 300 data bytes gives 306 - 300 - 3 = 3.
    return msg.command.size() - msg.data.size() - kAddressAndKeyword;
}

// The editor's data holds one keyword message, whose header gives its length. Only that message is checked,
// mapped and dispatched; bytes behind it are dropped, so that nothing passes the enable and the application
// unchecked. A message that is cut or has no keyword changes nothing.
void CVsdCtl::EditorCommand(ByteSpan data, const HapContent& content)
{
    CVideoObjectMsg decoded;
    if (decoded.Decode(data) != CVideoObjectMsg::Decoded::Message) {
        return;
    }
    if (decoded.command.size() < data.size() && Traces()) {
        DebugPrint("\n%s %d bytes after the cmd dropped", GetName(),
                   static_cast<int>(data.size() - decoded.command.size()));
    }
    // With the enable off, reads and answers still pass; the other classes stop here, before
    // anything is mapped.
    if (m_ptOpVsdCtl->enable == 0 && decoded.argumentClass != AC_READ && decoded.argumentClass != AC_ANSWER) {
        if (Traces()) {
            DebugPrint("\n%s cmd not allowed (disabled)", GetName());
        }
        return;
    }
    // Mapping writes into this copy, not into the received message. cd, co and source refer into
    // it, so the vector must keep its size from here on.
    std::vector<std::uint8_t> command(decoded.command.begin(), decoded.command.end());
    const std::size_t at = AddressOffset(decoded);
    std::uint8_t& cd = command[at];
    std::uint8_t& co = command[at + 1];
    const std::uint8_t keyword = command[at + 2];
    std::uint8_t* const source = decoded.data.empty() ? nullptr : &command[at + 3];
    if (cd <= kLastBank) {
        // Kept because cd is overwritten at once, while MapsSource is asked with the editor's own
        // number. With meMap {0, 2, 1, 3, 4} a command for the editor's bank 1 goes to the
        // switcher's bank 2.
        const std::uint8_t editorBank = cd;
        cd = ptAppVsdCtl->meMap[editorBank];
        if (source != nullptr && MapsSource(editorBank, co, keyword)) {
            MapInput(*source);
        }
    } else if (cd == kAuxCd) {
        // The editor counts aux buses from 1 and the array from 0: aux 5 takes auxMap[4]. A co
        // outside 1 to 48 stays as it is.
        if (co >= 1 && co <= kVsdAuxBuses) {
            co = ptAppVsdCtl->auxMap[co - 1];
        }
        if (source != nullptr && keyword == 1) {
            MapInput(*source);
        }
    }
    // Must follow the mapping, since the mapped address is the object that the command would
    // reach. An address without an entry counts as shared, so it passes only if the editor's own
    // application is the shared one.
    const std::uint16_t application = CDataBase::GetInstance()->GetEntry({cd, co})
                                          ? CDataBase::GetInstance()->GetApplication({cd, co})
                                          : kSharedApplication;
    if (application != GetApplication()) {
        if (Traces()) {
            DebugPrint("\n%s cmd not allowed (application conflict my appl %d, cmd appl %d)", GetName(),
                       GetApplication(), application);
        }
        return;
    }
    CMsgDispatcher* dispatcher = CMsgDispatcher::GetInstance();
    // Without a valid time the command is dispatched at once. The editor passes itself along, so
    // that the answers come to its DispatchCallback.
    if (!content.timeValid) {
        dispatcher->DispatchMsg(command, this);
        return;
    }
    // The stored delay is added to the message's time, then 2 ticks come off if executionTime is
    // set, or 1 is added if not. With time 1000 and delay 5 the command is due at 1003 or at 1006.
    const std::uint32_t due = ptEnvVsdCtl->delay + content.time + (content.executionTime ? -2 : 1);
    if (Traces()) {
        DebugPrint("\n%d%s exec time %d cmd to object %04X", os::tickGet(), GetName(), due,
                   _TCmdDestObj{cd, co}.Word());
    }
    dispatcher->DispatchMsgAt(due, command, this);
}

// Each answer goes back as a message of its own; one that the session's length byte cannot carry is dropped.
void CVsdCtl::DispatchCallback(ByteSpan run)
{
    CVideoObjectMsg msg;
    for (ByteSpan rest = run; !rest.empty();) {
        const CVideoObjectMsg::Decoded decoded = msg.Decode(rest);
        if (decoded == CVideoObjectMsg::Decoded::Cut) {
            return;
        }
        const ByteSpan one = msg.command;
        // Moved on before the length test, so that dropping one answer goes on with the next
        // instead of meeting the same one again.
        rest = rest.subspan(one.size());
        // The added 1 is the kCommand byte: an answer of 253 bytes still goes, one of 254 is
        // dropped.
        if (one.size() + 1 > kLongestAnswer) {
            os::printf("\n%s: an answer of %d bytes is too long for the editor", GetName(),
                       static_cast<int>(one.size()));
            continue;
        }
        std::vector<std::uint8_t> answer{kCommand};
        answer.insert(answer.end(), one.begin(), one.end());
        // A message without a keyword goes back unmapped. The span skips kCommand and then the
        // header, so it starts at the cd.
        if (decoded == CVideoObjectMsg::Decoded::Message) {
            MapBack(std::span(answer).subspan(1 + AddressOffset(msg)), !msg.data.empty());
        }
        SessionMsg(0, answer);
    }
}

// `address` starts at the cd of an answer.
void CVsdCtl::MapBack(std::span<std::uint8_t> address, bool hasSource) const
{
    // The references write into the answer itself. address[3] is the first data byte and is
    // touched only with hasSource, because the span may end after the keyword.
    std::uint8_t& cd = address[0];
    std::uint8_t& co = address[1];
    const std::uint8_t keyword = address[2];
    if (cd <= kLastBank) {
        // Searches the map backwards, and the first match wins. With meMap {0, 1, 1, 3, 4} an
        // answer of the switcher's bank 1 returns as the editor's bank 1, never as 2. A bank that
        // no entry names keeps its number.
        const auto editorBank = std::ranges::find(ptAppVsdCtl->meMap, cd);
        if (editorBank != ptAppVsdCtl->meMap.end()) {
            cd = static_cast<std::uint8_t>(editorBank - ptAppVsdCtl->meMap.begin());
        }
        if (hasSource && MapsSource(cd, co, keyword)) {
            GetMappedInput(address[3]);
        }
    } else if (cd == kAuxCd) {
        if (co >= 1 && co <= kVsdAuxBuses) {
            const auto editorAux = std::ranges::find(ptAppVsdCtl->auxMap, co);
            if (editorAux != ptAppVsdCtl->auxMap.end()) {
                co = static_cast<std::uint8_t>(editorAux - ptAppVsdCtl->auxMap.begin() + 1);
            }
        }
        if (hasSource && keyword == 1) {
            GetMappedInput(address[3]);
        }
    }
}

void CVsdCtl::KwPort(CVideoObjectMsg& msg)
{
    HandlePort(msg, ptEnvVsdCtl->port, kSessionKeywords);
}

void CVsdCtl::KwType(CVideoObjectMsg& msg)
{
    HandleType(msg, ptEnvVsdCtl->type, kSessionKeywords);
    if (msg.IsSet()) {
        SetFeedbackBit(VsdCtlKeyword::Type);
    }
}

void CVsdCtl::KwDelay(CVideoObjectMsg& msg)
{
    Handle(msg, Index{ptEnvVsdCtl->delay, 255});
}

void CVsdCtl::KwMeMapping(CVideoObjectMsg& msg)
{
    std::array<std::uint8_t, kVsdBanks>& map = ptAppVsdCtl->meMap;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t editor = reader.U8();
        const std::uint8_t bank = reader.U8();
        // Both numbers count from 0 and must be below 5; a set that is short or out of range
        // leaves the map as it is and sends no pair.
        if (reader.Ok() && editor < kVsdBanks && bank < kVsdBanks) {
            map[editor] = bank;
            m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, editor, bank);
        }
        // A changed pair has just gone to the panels, so feedback of the whole map is no longer
        // due.
        m_feedbackBits.Reset(msg.keyword);
    }
    if (msg.bfd.check) {
        msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_OK;
        for (std::size_t i = 0; i < map.size(); ++i) {
            // An initialisation puts back every entry, a plain check only those out of range. Each
            // gets its own index: a 7 in entry 2 becomes 2, and the result of the check is
            // CHK_NOK.
            if (msg.bfd.andInit || map[i] >= kVsdBanks) {
                msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_NOK;
                map[i] = static_cast<std::uint8_t>(i);
            }
        }
    }
    if (msg.AnyFeedback()) {
        m_pCommandSender->SendArray(msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels, AC_ANSWER,
                                    m_tCdCo, msg.keyword, map);
    }
}

void CVsdCtl::KwAuxBusMapping(CVideoObjectMsg& msg)
{
    std::array<std::uint8_t, kVsdAuxBuses>& map = ptAppVsdCtl->auxMap;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t editor = reader.U8();
        const std::uint8_t aux = reader.U8();
        // Unlike the banks, aux buses count from 1 on both sides, so 0 is refused here as well as
        // 49.
        if (reader.Ok() && editor >= 1 && editor <= kVsdAuxBuses && aux >= 1 && aux <= kVsdAuxBuses) {
            map[editor - 1] = aux;
            m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, editor, aux);
        }
        m_feedbackBits.Reset(msg.keyword);
    }
    if (msg.bfd.check) {
        msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_OK;
        for (std::size_t i = 0; i < map.size(); ++i) {
            const auto identity = static_cast<std::uint8_t>(i + 1);
            // A 0 is an empty entry and becomes the identity without spoiling the result; only a
            // value above 48 makes a plain check fail.
            if (msg.bfd.andInit || map[i] == 0) {
                map[i] = identity;
            } else if (map[i] > kVsdAuxBuses) {
                map[i] = identity;
                msg.result = CHK_NOK;
            }
        }
    }
    if (msg.AnyFeedback()) {
        const Route route = msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels;
        for (std::size_t i = 0; i < map.size(); ++i) {
            m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, msg.keyword, static_cast<std::uint8_t>(i + 1),
                                   map[i]);
        }
    }
}

void CVsdCtl::KwInputMappingEnab(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{ptAppVsdCtl->inputMapEnab});
}

void CVsdCtl::KwInputMapping(CVideoObjectMsg& msg)
{
    std::array<std::uint8_t, kVsdSources>& map = ptAppVsdCtl->inputMap;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t editor = reader.U8();
        const std::uint8_t source = reader.U8();
        if (reader.Ok() && editor < kVsdSources) {
            // 0xFF is stored directly as "no source"; other values go through InputNumber, which
            // also gets the argument class and is told not to wrap.
            if (source == kNoSource) {
                map[editor] = source;
            } else {
                m_pActuate->InputNumber(map[editor], source, msg.argumentClass, {.wrap = Wrap::No});
            }
            // Answers with what the map holds now, whatever InputNumber made of the received byte.
            m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, editor, map[editor]);
        }
        m_feedbackBits.Reset(msg.keyword);
    }
    if (msg.bfd.check) {
        if (msg.bfd.andInit) {
            AssignInputMap(Native, false);
            msg.result = CHK_INIT_OK;
        } else {
            msg.result = CHK_OK;
            for (std::uint8_t& source : map) {
                // Entries without a source are valid and skipped; a source that fails its check is
                // cleared, and the other entries stay.
                if (source != kNoSource &&
                    m_pActuate->InputNumberCheck(source, false, {.ignoreFF = true}) != CHK_OK) {
                    source = kNoSource;
                    msg.result = CHK_NOK;
                }
            }
        }
    }
    if (msg.AnyFeedback()) {
        m_pCommandSender->SendArray(msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels, AC_ANSWER,
                                    m_tCdCo, VsdCtlKeyword::InputMapping, map);
    }
}

// A downstream key beyond the editor's last is no mapping: the one in force stays.
void CVsdCtl::KwQorDskMapping(CVideoObjectMsg& msg)
{
    constexpr std::uint8_t kLastDsk = 4;
    ByteReader reader = msg.Reader();
    const std::uint8_t value = reader.U8();
    // Decided before Handle, from the first data byte: a direct set of 5 or more is refused, 4 is
    // the last one accepted. Other argument classes go to Handle with the same limit.
    const bool refused = msg.IsSet() && reader.Ok() && IsSetClass(msg.argumentClass) && value > kLastDsk;
    Handle(msg, Index{ptAppVsdCtl->dskMap, kLastDsk}, {.settable = !refused});
}

void CVsdCtl::KwAuxPvwMode(CVideoObjectMsg& msg)
{
    constexpr std::uint8_t kModes[] = {0, 1, 2, 3, 4, 0xFF};
    Handle(msg, Choice{ptAppVsdCtl->auxPvwMode, kModes, 0});
}

void CVsdCtl::KwInputMappingDefault(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t map = reader.U8();
        const std::uint8_t masked = reader.U8();
        // The copy is made only while the input map is enabled and for a known map number; a
        // second byte other than 0 asks for a masked copy. The feedback bit below is set even
        // after a refusal, so that the map in force is shown.
        if (reader.Ok() && map < kDefaultMaps && ptAppVsdCtl->inputMapEnab != 0) {
            AssignInputMap(map, masked != 0);
        }
        SetFeedbackBit(msg.keyword);
    }
    if (msg.AnyFeedback()) {
        // Answers under InputMapping instead of its own keyword, since the input map is what it
        // changes.
        m_pCommandSender->SendArray(msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels, AC_ANSWER,
                                    m_tCdCo, VsdCtlKeyword::InputMapping, ptAppVsdCtl->inputMap);
    }
}

void CVsdCtl::KwEnable(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_ptOpVsdCtl->enable});
}

bool CVsdCtl::OnShowState()
{
    const TEnvVsdCtl& env = *ptEnvVsdCtl;
    const TAppVsdCtl& app = *ptAppVsdCtl;
    os::printf("\n----------------- %s ----------------------", GetName());
    ShowSessionSettings(env.type, env.port);
    os::printf("\n delay %d, enable %d", env.delay, m_ptOpVsdCtl->enable);
    constexpr std::array<const char*, kVsdBanks> kBanks{"PP", "ME1", "ME2", "ME3", "MEH"};
    for (std::size_t bank = 0; bank < kVsdBanks; ++bank) {
        os::printf("\n %s -> %d", kBanks[bank], app.meMap[bank]);
    }
    os::printf("\n aux map:");
    for (const std::uint8_t aux : app.auxMap) {
        os::printf(" %d", aux);
    }
    os::printf("\n input map %s:", app.inputMapEnab != 0 ? "on" : "off");
    for (const std::uint8_t source : app.inputMap) {
        os::printf(" %02x", source);
    }
    os::printf("\n dsk map %d, aux preview mode %d", app.dskMap, app.auxPvwMode);
    constexpr std::array<const char*, kDefaultMaps> kMapNames{"native", "model 100", "model 200"};
    for (std::uint8_t map = Native; map < kDefaultMaps; ++map) {
        const TVsdCtlDefaultInputMap& defaults = DefaultInputMap(static_cast<DefaultMap>(map));
        // DefaultInputMap hands out the one shared copy, so comparing addresses finds the map in
        // use; with a null pointer none is marked.
        os::printf("\n default map %s%s, mask %08x %08x %08x:", kMapNames[map],
                   m_pDefaultInputMap == &defaults ? " (in use)" : "", defaults.mask[0], defaults.mask[1],
                   defaults.mask[2]);
        for (const std::uint8_t source : defaults.map) {
            os::printf(" %02x", source);
        }
    }
    m_options.Show();
    os::printf("\n");
    return true;
}

}  // namespace mixer
