/*
 * Keeps a session with an external router so that auxiliary buses can use its outputs and levels,
 * and passes names and selections between that session, the panels and the CXBar object. Once the
 * session starts, each answer triggers the next question: capabilities, highest level, input
 * count, output count. The last answer sizes the name table and decides how names are fetched.
 * After that, router status sets the active input of the bus panel objects, and SendMessage
 * carries a bus selection the other way. The environment state holds the output and level of each
 * bus, and the level is the index into the name table.
 */
#include "mixer/devices/ext_aux_bus/ext_aux_bus.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mixer/base/counted_name.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus_com.h"
#include "mixer/devices/router_ident/xbar.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr std::uint8_t kOptionCode = 0x27;

// The codes of the session messages, both ways.
enum Code : std::uint8_t
{
    kIgnoredName = 0x03,
    kIgnored = 0x06,
    kPluginOption = 0x09,
    kSelect = 0x0B,
    // The four configuration codes from here to kOutputCount serve as answers in
    // SessionMsgCallback, and kBusCount is the one that goes out at session start.
    kBusCount = 0x10,
    kCapabilities = 0x11,
    kHighestLevel = 0x12,
    kInputCount = 0x13,
    kOutputCount = 0x14,
    kOneName = 0x15,
    kPollingEnd = 0x16,
    kRouterStatus = 0x1A,
    kNamesInBlocks = 0x1C,
    kSelectionsWanted = 0x21,
    kNameBlock = 0x22,
    kRouterName = 0x23,
    kInputConfigWanted = 0x24,
    kInputConfig = 0x25,
    kSelections = 0x26,
};

constexpr std::uint8_t kNameRequest = 0x17;
// Stands in for the real count from session start until the router has answered with its own.
constexpr std::uint8_t kOutputCountAtActivation = 49;
// Marks "no value" in a byte, so the count keywords refuse 255 and accept 0 to 254.
constexpr std::uint8_t kNoValue = 255;
constexpr std::uint8_t kLargestRouterCount = kNoValue - 1;  // a count below kNoValue is taken
constexpr std::uint8_t kEndOfNames = 255;
constexpr std::size_t kLevelsOfPanelBlocks = 15;
constexpr std::size_t kNameBlockEntry = 6;  // input, level, four characters
constexpr std::size_t kMostConfigBytes = 120;
constexpr std::size_t kLongestIgnoredName = 12;

// The list is built once, on the first call. Reading and writing the section both go through it,
// so a setting added here is loaded and saved alike.
const TSettingList& EnvSettingList()
{
    static const auto list =
        TSettingList::Of<TEnvExtAuxBus>([](TSettingList& list, const TEnvExtAuxBus& env) {
            list.AddSetting("Type", env.type, Text{"None"});
            list.AddSetting("Port", env.port, Decimal{.maximum = 15});
            // A bus may take any output and level below the router's counts, which reach 254: the file
            // keeps them all, or a restart would cut a larger router's outputs to 99 and its levels to 7.
            for (std::size_t bus = 0; bus < kExtAuxBuses; ++bus) {
                // Setting names count buses from 1 while the arrays count from 0: busOutputs[0] is
                // stored as ExtAuxBus1 and its level as ExtAuxBusLev1.
                list.AddSetting(os::format("ExtAuxBus%d", static_cast<int>(bus + 1)), env.busOutputs[bus],
                                Decimal{.maximum = kLargestRouterCount});
            }
            for (std::size_t bus = 0; bus < kExtAuxBuses; ++bus) {
                list.AddSetting(os::format("ExtAuxBusLev%d", static_cast<int>(bus + 1)), env.busLevels[bus],
                                Decimal{.maximum = kLargestRouterCount});
            }
            list.AddSetting("ExtAuxBusOutputNum", env.outputCount, Decimal{.maximum = kLargestRouterCount});
            list.AddSetting("ExtAuxBusLevelNum", env.levelCount, Decimal{.maximum = kLargestRouterCount});
            list.AddSetting("Options", env.options, Hex{.maximum = 0xFFFFFFFF});
            list.AddSetting("OptionsVersion", env.optionsVersion, Decimal{.maximum = 255});
        });
    return list;
}

bool IsBusCo(std::uint8_t co)
{
    return co >= kFirstExtAuxBusCo && co <= kLastExtAuxBusCo;
}

// Inputs are numbered from 1 and 0 means no input. This check has to come before any "input - 1"
// index, which would otherwise run out of the table for 0.
bool IsSource(std::uint8_t input)
{
    return input >= 1 && input <= kExtAuxSources;
}

}  // namespace

// Pairs each keyword with its handler and its kind of setting. AuxNameBlock is a message this
// class sends to the panels; on receipt it has no handler of its own and shares KwSessionNull with
// the null keyword.
constinit const KeywordTable<CExtAuxBus> CExtAuxBus::kwFuncXBar{
    {ExtAuxBusKeyword::Null, Setting::None, &CExtAuxBus::KwSessionNull},
    {ExtAuxBusKeyword::Port, Setting::Environment, &CExtAuxBus::KwPort},
    {ExtAuxBusKeyword::Type, Setting::Environment, &CExtAuxBus::KwType},
    {ExtAuxBusKeyword::Output, Setting::Environment, &CExtAuxBus::KwOutput},
    {ExtAuxBusKeyword::AuxName, Setting::None, &CExtAuxBus::KwAuxName},
    {ExtAuxBusKeyword::Level, Setting::Environment, &CExtAuxBus::KwLevel},
    {ExtAuxBusKeyword::OutputCount, Setting::None, &CExtAuxBus::KwOutputCount},
    {ExtAuxBusKeyword::LevelCount, Setting::None, &CExtAuxBus::KwLevelCount},
    {ExtAuxBusKeyword::AuxAudio, Setting::None, &CExtAuxBus::KwAuxAudio},
    {ExtAuxBusKeyword::AudioEnable, Setting::None, &CExtAuxBus::KwAudioEnable},
    {ExtAuxBusKeyword::AuxNameBlock, Setting::None, &CExtAuxBus::KwSessionNull},
    {ExtAuxBusKeyword::XBarConfigChanged, Setting::None, &CExtAuxBus::KwXBarConfigChanged},
    {ExtAuxBusKeyword::OptionList, Setting::None, &CExtAuxBus::KwOptionList},
    {ExtAuxBusKeyword::SetOption, Setting::Environment, &CExtAuxBus::KwSetOption},
    {ExtAuxBusKeyword::Last},
};

// Option answers from the router do not reach m_options by themselves: SessionMsgCallback hands
// over messages that start with the reply code given here.
CExtAuxBus::CExtAuxBus()
    : m_options(*this, {.code = kOptionCode,
                        .replyCode = kPluginOption,
                        .listKeyword = ExtAuxBusKeyword::OptionList,
                        .optionKeyword = ExtAuxBusKeyword::SetOption})
{
    UseKeywords(kwFuncXBar);
}

Setting CExtAuxBus::KeywordType(int keyword) const
{
    // A keyword outside the table is answered with Setting::None here and does not reach the
    // lookup of the base class.
    if (!ASSERT_TEXT(keyword >= 0 && keyword <= GetLastKeyword(), "keyword <= LAST_KW_EXT_AUX")) {
        return Setting::None;
    }
    return CDeviceSession::KeywordType(keyword);
}

bool CExtAuxBus::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    // Binding has to come first, because the option handler and the session description below take
    // addresses of fields inside the bound state. The result is only returned at the end; the
    // steps in between run either way.
    const bool bound = BindState(m_ptEnvExtAuxBus, CEnvironmentState::GetInstance(), cdCo, "ExtAuxBus");
    m_options.Attach(&m_ptEnvExtAuxBus->options, &m_ptEnvExtAuxBus->optionsVersion);
    InitSession();
    InitSessionPointer(0, {.folder = "/auxbus/",
                           .type = m_ptEnvExtAuxBus->type,
                           .ports = {&m_ptEnvExtAuxBus->port, 1},
                           .typeKeyword = ExtAuxBusKeyword::Type,
                           .portKeyword = ExtAuxBusKeyword::Port});
    Listen<&CExtAuxBus::SendNameToPanel>(SystemEvent::PanelInNormalOperation, this);
    Listen<&CExtAuxBus::SendInputsToPanel>(SystemEvent::PanelInNormalOperation, this);
    return bound;
}

void CExtAuxBus::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *m_ptEnvExtAuxBus);
    // Works on the type that the line above has just read from the section, so the two calls
    // cannot change places.
    TakeStoredType(m_ptEnvExtAuxBus->type, kSessionKeywords);
}

int CExtAuxBus::SaveEnvironmentSettings(FILE* file)
{
    // Folds the writer's result into two values: -1 for a negative result and 1 for everything
    // else, including 0.
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *m_ptEnvExtAuxBus) < 0 ? -1 : 1;
}

// Takes a bus index from 0 and finds the panel object by its address. The result can be null, so
// callers test it before use.
CExtAuxBusCom* CExtAuxBus::Bus(std::size_t index) const
{
    return FindObject<CExtAuxBusCom>({kExtAuxBusCd, static_cast<std::uint8_t>(kFirstExtAuxBusCo + index)});
}

// Passes one flag to the bus panel objects that exist. It is false from session start until the
// configuration is done, and true again afterwards and when the session stops.
void CExtAuxBus::SetFeedback(bool followRouter) const
{
    for (std::size_t bus = 0; bus < kExtAuxBuses; ++bus) {
        if (CExtAuxBusCom* const com = Bus(bus)) {
            com->NoFeedback(followRouter);
        }
    }
}

void CExtAuxBus::DriveAllBuses() const
{
    for (std::size_t bus = 0; bus < kExtAuxBuses; ++bus) {
        if (CExtAuxBusCom* const com = Bus(bus)) {
            com->DriveState();
        }
    }
}

// For short messages whose bytes are known at the call. The first byte is the message code, and
// the message goes out on session 0, the same number the callbacks accept as typeId.
void CExtAuxBus::Send(std::initializer_list<std::uint8_t> bytes)
{
    const std::vector<std::uint8_t> message(bytes);
    SessionMsg(0, message);
}

void CExtAuxBus::SendMessage(std::uint8_t co, std::uint8_t source)
{
    // Without this check a number below the first bus would turn the subtraction below into a huge
    // index and read outside busOutputs and busLevels.
    if (!IsBusCo(co)) {
        os::printf("CExtAuxBus::SendMessage  Wrong ExtAuxBus\n");
        return;
    }
    const std::size_t bus = co - kFirstExtAuxBusCo;
    // Order on the wire: code, bus index from 0, router output, source, level. With output 12 and
    // level 1 set for the third bus, source 7 goes out as kSelect, 2, 12, 7, 1.
    Send({kSelect, static_cast<std::uint8_t>(bus), m_ptEnvExtAuxBus->busOutputs[bus], source,
          m_ptEnvExtAuxBus->busLevels[bus]});
}

void CExtAuxBus::BeforeSessionStop(std::uint8_t)
{
    // Flags belong to one session. With them cleared, the branches that depend on a capability
    // stay off until a new session has reported its own.
    m_capabilities = 0;
    SetFeedback(true);
}

// Starts the question chain and puts provisional values in place until the answers come. Feedback
// is switched off before the buses are driven, and ConfigurationDone switches it on again after
// the output count has arrived.
void CExtAuxBus::SessionInitCallback(std::uint8_t typeId)
{
    if (typeId != 0) {
        return;
    }
    m_options.Negotiate();
    m_capabilities = 0;
    Send({kBusCount, kExtAuxBuses});
    SetFeedback(false);
    DriveAllBuses();
    m_namesComplete = 0;
    // Only the first question is asked here. The others follow from SessionMsgCallback, one for
    // each usable answer.
    SendConfigData(AskCapabilities);
    m_highestLevel = 0;
    m_outputCount = kOutputCountAtActivation;
    SendLevelAndOutputNum(0, kOutputCountAtActivation);
    SetFeedbackBits({ExtAuxBusKeyword::LevelCount, ExtAuxBusKeyword::OutputCount});
}

// The panels get the arguments, but the environment gets the members, so the members must be set
// before the call. After a router answer of 50 outputs the panels receive 49 and the environment
// stores 50.
void CExtAuxBus::SendLevelAndOutputNum(std::uint8_t level, std::uint8_t outputs)
{
    m_pCommandSender->Send(Route::Panels, AC_ABSOLUTE, m_tCdCo, ExtAuxBusKeyword::LevelCount, level);
    m_pCommandSender->Send(Route::Panels, AC_ABSOLUTE, m_tCdCo, ExtAuxBusKeyword::OutputCount, outputs);
    m_ptEnvExtAuxBus->levelCount = m_highestLevel;
    m_ptEnvExtAuxBus->outputCount = m_outputCount;
}

// Each level starts with a name that shows which level it is: "aaaa", "bbbb" and so on.
void CExtAuxBus::ReallocNames(std::size_t levels)
{
    // Replaces the whole table, so names held before are lost. The letters repeat after 26 levels:
    // level 0 and level 26 both start as "aaaa".
    m_pNameStruct.assign(levels, {});
    for (std::size_t level = 0; level < levels; ++level) {
        const char letter = static_cast<char>('a' + level % 26);
        for (TExtAuxBusName& name : m_pNameStruct[level]) {
            name = {letter, letter, letter, letter, '\0'};
        }
    }
}

// Returns a pointer into the table, or null for a level or input outside it. ReallocNames and a
// new table make the pointer invalid, so it is for immediate use and not for keeping.
const TExtAuxBusName* CExtAuxBus::NameOf(std::uint8_t level, std::uint8_t input) const
{
    return level < m_pNameStruct.size() && IsSource(input) ? &m_pNameStruct[level][input - 1] : nullptr;
}

bool CExtAuxBus::StoreName(std::uint8_t level, std::uint8_t input, ByteSpan characters)
{
    // The level is held against both limits because they can differ: KwAuxName makes fifteen
    // levels while the highest level is 1, and a level count set by keyword does not resize the
    // table.
    if (level > m_highestLevel || level >= m_pNameStruct.size() || !IsSource(input) ||
        characters.size() < kExtAuxNameLength) {
        return false;
    }
    TExtAuxBusName& name = m_pNameStruct[level][input - 1];
    std::copy_n(characters.begin(), kExtAuxNameLength, name.begin());
    // The router sends four characters with no terminator. It is added here because OnShowState
    // prints the names as C strings.
    name[kExtAuxNameLength] = '\0';
    return true;
}

// Copies the names of one level to the caller. On false, names is left as it was.
bool CExtAuxBus::InputName(std::uint8_t level, TExtAuxBusApplication& names) const
{
    if (level >= kLevelsOfPanelBlocks || level > m_highestLevel || level >= m_pNameStruct.size()) {
        return false;
    }
    names = m_pNameStruct[level];
    return true;
}

bool CExtAuxBus::InputAudio(std::uint8_t co, TExtAuxBusApplication& table) const
{
    // 0 in m_audioBuses means an unused place. Without the first test, a caller asking for bus 0
    // would match such a place and be given the table.
    if (co == 0 || std::ranges::find(m_audioBuses, co) == m_audioBuses.end()) {
        return false;
    }
    table = m_audioTable;
    return true;
}

void CExtAuxBus::SessionMsgCallback(std::uint8_t typeId, const HapContent& message)
{
    const ByteSpan data = message.data;
    // The handlers called below skip the code byte with subspan(1) or read from index 1, and rely
    // on this test that the message has at least that byte.
    if (typeId != 0 || data.empty()) {
        return;
    }
    ByteReader reader(data.subspan(1));
    switch (data[0]) {
    case kIgnoredName:
        if (data.size() > kLongestIgnoredName && Traces()) {
            DebugPrint("\nMessage too long\n");
        }
        break;
    case kPluginOption:
        m_options.Receive(data);
        break;
    case kCapabilities:
        // The flag byte counts only if it was really there. A message without it is dropped and
        // the next question is not asked; the three answers below work the same way.
        if (const std::uint8_t flags = reader.U8(); reader.Ok()) {
            SendConfigData(AskHighestLevel);
            m_capabilities = flags;
            // Makes the names count as incomplete again, so that they are fetched anew under the
            // flags just received.
            m_namesComplete = 0;
        }
        break;
    case kHighestLevel:
        if (const std::uint8_t level = reader.U8(); reader.Ok()) {
            m_highestLevel = level;
            SendConfigData(AskInputCount);
            SetFeedbackBit(ExtAuxBusKeyword::LevelCount);
        }
        break;
    case kInputCount:
        if (const std::uint8_t count = reader.U8(); reader.Ok()) {
            m_inputCount = count;
            SendConfigData(AskOutputCount);
        }
        break;
    case kOutputCount:
        if (const std::uint8_t count = reader.U8(); reader.Ok()) {
            m_outputCount = count;
            ConfigurationDone();
        }
        break;
    case kOneName: {
        const std::uint8_t request = reader.U8();
        const std::uint8_t input = reader.U8();
        const std::uint8_t level = reader.U8();
        const ByteSpan characters = reader.Rest();
        if (reader.Ok() && request == kNameRequest) {
            StoreName(level, input, characters);
        }
        // The next name is asked for even when this answer could not be used; that entry then
        // keeps its placeholder and the polling does not stall. Once the names are complete, a
        // late answer asks for nothing more.
        if (m_namesComplete == 0) {
            SendConfigData(PollName);
        }
        break;
    }
    case kRouterStatus:
        TransferNameToInput(data);
        break;
    case kSelectionsWanted:
        RequestInputsFromRSE();
        break;
    case kNameBlock:
        ReceiveNameBlock(data);
        break;
    case kRouterName:
        ReceiveRouterName(data);
        break;
    case kInputConfigWanted:
        SendXBarConfigToRSE();
        break;
    default:
        break;
    }
}

// Runs when the output count, the last answer of the chain, has arrived. The highest level and the
// capabilities are known by then, and both are needed to size the table and to choose how names
// are fetched.
void CExtAuxBus::ConfigurationDone()
{
    if ((m_capabilities & TakesSelections) != 0) {
        RequestInputsFromRSE();
    }
    // Levels count from 0, so a highest level of 3 needs four tables. This must happen before
    // names are requested, as StoreName refuses levels the table does not have.
    ReallocNames(static_cast<std::size_t>(m_highestLevel) + 1);
    // The first flag that fits wins: no names, then blocks, then one by one. With none of the
    // three set, no names are requested and m_namesComplete stays 0.
    if ((m_capabilities & HasNoNames) != 0) {
        SendConfigData(NamesCompleteQuietly);
    } else if ((m_capabilities & NamesInBlocks) != 0) {
        SendConfigData(NamesCompleteInBlocks);
    } else if ((m_capabilities & NamesOneByOne) != 0) {
        SendConfigData(PollName);
    }
    SendLevelAndOutputNum(m_highestLevel, static_cast<std::uint8_t>(m_outputCount - 1));
    SetFeedback(true);
    SetFeedbackBit(ExtAuxBusKeyword::OutputCount);
}

// Carries out one step of the configuration. The codes either send a question, ask for the next
// name, or declare the names complete.
void CExtAuxBus::SendConfigData(TMsgCode code)
{
    switch (code) {
    case AskCapabilities:
    case AskHighestLevel:
    case AskInputCount:
    case AskOutputCount:
        // Each question puts the name polling back to level 0, input 1, so polling started after
        // the last answer begins at the first name.
        m_pollLevel = 0;
        m_pollInput = 1;
        // The value of the enumerator itself is the message code on the wire, so it must not be
        // renumbered.
        Send({code});
        break;
    case PollName:
        PollNextName();
        break;
    case NamesCompleteQuietly:
        m_namesComplete = 1;
        SetFeedback(true);
        break;
    case NamesCompleteInBlocks:
        // Set before the blocks arrive: they come unasked after the message below and are stored
        // as they come, with no poll to mark the end.
        m_namesComplete = 1;
        Send({kNamesInBlocks});
        SetFeedback(true);
        break;
    }
}

// Sends one request per call and moves on by one; the answer triggers the next call. Inputs run
// from 1 to 96 within a level. With a highest level of 1 that makes 192 requests, and the call
// after them moves to level 2 and ends the polling.
void CExtAuxBus::PollNextName()
{
    if (m_pollInput > kExtAuxSources) {
        m_pollInput = 1;
        ++m_pollLevel;
    }
    if (m_pollLevel > m_highestLevel) {
        // Must be set before SendNameToPanel, which sends nothing while the names are incomplete.
        m_namesComplete = 1;
        Send({kPollingEnd});
        SendNameToPanel();
        SetFeedback(true);
        return;
    }
    Send({kOneName, kNameRequest, m_pollInput, m_pollLevel});
    ++m_pollInput;
}

// The two messages enclose the selections: 1 opens the run, the buses are driven, and 0 closes it.
void CExtAuxBus::RequestInputsFromRSE()
{
    Send({kSelections, 1});
    DriveAllBuses();
    Send({kSelections, 0});
}

// What each level of a router output carries; the buses on that output show it.
void CExtAuxBus::TransferNameToInput(ByteSpan message)
{
    if (message.size() < 2 || message[1] == 0) {
        return;
    }
    // After the output come the sources, one byte for each level from 0. With the bytes 5, 7, 9
    // after the code, a bus on output 5 and level 1 gets source 9.
    const std::uint8_t output = message[1];
    const ByteSpan sources = message.subspan(2);
    CXBar* const xbar = CXBar::GetInstance();
    for (std::size_t bus = 0; bus < kExtAuxBuses; ++bus) {
        if (m_ptEnvExtAuxBus->busOutputs[bus] != output) {
            continue;
        }
        const std::uint8_t level = m_ptEnvExtAuxBus->busLevels[bus];
        if (level > m_highestLevel || level >= sources.size()) {
            continue;
        }
        const std::uint8_t source = sources[level];
        // Source 0 or one above the reported input count leaves the bus as it is.
        if (source == 0 || source > m_inputCount) {
            continue;
        }
        const TExtAuxBusName* const name = NameOf(level, source);
        // The name goes to the crossbar only if names are complete and the router does not keep
        // the input names itself. The assertion stands last so that a missing crossbar is reported
        // only when there is a name to send. The input is set below in either case.
        if (m_namesComplete != 0 && (m_capabilities & KeepsInputNames) == 0 && name != nullptr &&
            ASSERT_TEXT(xbar != nullptr, "XBar != NULL")) {
            xbar->SendInternalName(output, level, name->data(), kExtAuxNameLength);
        }
        SetInputToCom(bus, source);
    }
}

// The bus panel object shows what the router switched, and the panels see it.
void CExtAuxBus::SetInputToCom(std::size_t bus, std::uint8_t source)
{
    if (CExtAuxBusCom* const com = Bus(bus)) {
        com->SetActiveInput(source);
        com->SetFeedbackListManually(ExtAuxBusComKeyword::SetRouter);
    }
}

// Only whole entries for a level in the table and an input 1 to 96 are taken.
void CExtAuxBus::ReceiveNameBlock(ByteSpan message)
{
    const ByteSpan entries = message.subspan(1);
    std::uint8_t lowest = 0;
    std::uint8_t highest = 0;
    std::uint8_t level = 0;
    bool stored = false;
    // The bound leaves out an incomplete entry at the end: 14 bytes hold entries at 0 and 6, and
    // the last 2 bytes are ignored.
    for (std::size_t at = 0; at + kNameBlockEntry <= entries.size(); at += kNameBlockEntry) {
        const std::uint8_t input = entries[at];
        const std::uint8_t entryLevel = entries[at + 1];
        if (!StoreName(entryLevel, input, entries.subspan(at + 2, kExtAuxNameLength))) {
            continue;
        }
        // The first stored entry gives the level reported to the panels and starts the range.
        // Refused entries do not widen it.
        if (!stored) {
            level = entryLevel;
            lowest = input;
            highest = input;
            stored = true;
        }
        lowest = std::min(lowest, input);
        highest = std::max(highest, input);
    }
    if (stored) {
        // The panels get one unbroken range, counted from 0. Stored inputs 5 and 8 give first 4
        // and count 4, so inputs 6 and 7 are sent along with the names the table holds for them.
        SendBlockOfNamesToPanel(level, static_cast<std::uint8_t>(lowest - 1),
                                static_cast<std::uint8_t>(highest - lowest + 1));
    }
}

void CExtAuxBus::ReceiveRouterName(ByteSpan message)
{
    ByteReader reader(message.subspan(1));
    const std::uint8_t level = reader.U8();
    const std::uint8_t output = reader.U8();
    const std::uint8_t input = reader.U8();
    const std::uint8_t ownName = reader.U8();
    const ByteSpan characters = reader.Bytes(kExtAuxNameLength);
    CXBar* const xbar = CXBar::GetInstance();
    // The four characters are read before the flag is looked at, so a message without them is
    // dropped even if it only refers to an input.
    if (!reader.Ok() || xbar == nullptr) {
        return;
    }
    if (ownName != 0) {
        // These characters have no terminator, which is why the length is passed with them.
        xbar->SendInternalName(output, level, reinterpret_cast<const char*>(characters.data()),
                               kExtAuxNameLength);
    } else if (const TExtAuxBusName* const name = NameOf(level, input);
               name != nullptr && level <= m_highestLevel && input <= m_inputCount) {
        xbar->SendInternalName(output, level, name->data(), kExtAuxNameLength);
    }
}

// Sends each bus the whole name table of its level. It also runs when a panel enters normal
// operation and after a bus changes output or level, so it does nothing until the names are
// complete.
void CExtAuxBus::SendNameToPanel()
{
    if (m_namesComplete == 0) {
        return;
    }
    for (std::size_t bus = 0; bus < kExtAuxBuses; ++bus) {
        const std::uint8_t level = m_ptEnvExtAuxBus->busLevels[bus];
        if (level >= m_pNameStruct.size()) {
            continue;
        }
        m_pCommandSender->Send(Route::Panels, AC_ABSOLUTE, m_tCdCo, ExtAuxBusKeyword::AuxName,
                               static_cast<std::uint8_t>(bus), m_pNameStruct[level]);
    }
    // Closes the series: 255 stands where the other messages carry the bus index, and no names
    // follow.
    m_pCommandSender->Send(Route::Panels, AC_ABSOLUTE, m_tCdCo, ExtAuxBusKeyword::AuxName,
                           Le<std::uint32_t>{kEndOfNames});
    if ((m_capabilities & KeepsInputNames) == 0) {
        SendNameToXBar();
    }
}

void CExtAuxBus::SendBlockOfNamesToPanel(std::uint8_t level, std::uint8_t first, std::uint8_t count)
{
    std::uint32_t mask = 0;
    for (std::size_t bus = 0; bus < kExtAuxBuses; ++bus) {
        if (m_ptEnvExtAuxBus->busLevels[bus] == level && m_ptEnvExtAuxBus->busOutputs[bus] != 0) {
            // One bit for each bus that shows this level and has an output; output 0 counts as
            // unassigned. Buses 0 and 3 give mask 9. With no such bus the panels are sent nothing.
            mask |= 1U << bus;
        }
    }
    if (mask != 0 && level < m_pNameStruct.size() && first + count <= kExtAuxSources) {
        const ByteSpan names =
            ByteSpan(reinterpret_cast<const std::uint8_t*>(m_pNameStruct[level][first].data()),
                     std::size_t{count} * sizeof(TExtAuxBusName));
        m_pCommandSender->Send(Route::Panels, AC_ABSOLUTE, m_tCdCo, ExtAuxBusKeyword::AuxNameBlock,
                               Le<std::uint32_t>{mask}, Le<std::uint16_t>{first}, Le<std::uint16_t>{count},
                               names);
    }
    SendNameToXBar();
}

// Sends the crossbar the name of the active input for each bus that has a panel object. Buses
// whose level or source lies outside the known ranges are passed over.
void CExtAuxBus::SendNameToXBar()
{
    CXBar* const xbar = CXBar::GetInstance();
    if (!ASSERT_TEXT(xbar != nullptr, "XBar != NULL")) {
        return;
    }
    for (std::size_t bus = 0; bus < kExtAuxBuses; ++bus) {
        const CExtAuxBusCom* const com = Bus(bus);
        if (com == nullptr) {
            continue;
        }
        const std::uint8_t level = m_ptEnvExtAuxBus->busLevels[bus];
        const std::uint8_t source = com->GetActiveInput();
        const TExtAuxBusName* const name = NameOf(level, source);
        if (level <= m_highestLevel && source >= 1 && source <= m_inputCount && name != nullptr) {
            xbar->SendInternalName(m_ptEnvExtAuxBus->busOutputs[bus], level, name->data(), kExtAuxNameLength);
        }
    }
}

void CExtAuxBus::SendInputsToPanel()
{
    // Sends the active inputs to the panels when the router takes selections or has no names.
    if ((m_capabilities & (TakesSelections | HasNoNames)) != 0) {
        for (std::size_t bus = 0; bus < kExtAuxBuses; ++bus) {
            if (const CExtAuxBusCom* const com = Bus(bus)) {
                m_pCommandSender->Send(Route::Panels, AC_ABSOLUTE, com->GetCmdDestObj(),
                                       ExtAuxBusComKeyword::SetRouter, com->GetActiveInput());
            }
        }
    }
    if ((m_capabilities & KeepsInputNames) != 0) {
        SendXBarConfigToRSE();
    }
    SetFeedbackBit(ExtAuxBusKeyword::OptionList);
}

// At most 60 pairs to a message.
void CExtAuxBus::SendXBarConfigToRSE()
{
    const CXBar* const xbar = CXBar::GetInstance();
    if (xbar == nullptr) {
        return;
    }
    std::vector<std::uint8_t> pairs;
    const auto flush = [&] {
        if (pairs.empty()) {
            return;
        }
        // The second byte counts pairs, not bytes: 20 collected bytes give 10. An empty list sends
        // nothing, so the last flush after the loop is harmless when all pairs have gone.
        std::vector<std::uint8_t> message{kInputConfig, static_cast<std::uint8_t>(pairs.size() / 2)};
        message.insert(message.end(), pairs.begin(), pairs.end());
        SessionMsg(0, message);
        pairs.clear();
    };
    for (std::uint8_t input = 1; input <= kExtAuxSources; ++input) {
        std::uint8_t level = 0;
        std::uint16_t output = 0;
        // Inputs without an external configuration are left out, so the number of pairs can be
        // below the number of inputs.
        if (xbar->GetExternalConfig(input, level, output)) {
            pairs.push_back(level);
            pairs.push_back(static_cast<std::uint8_t>(output));
        }
        if (pairs.size() > kMostConfigBytes) {
            flush();
        }
    }
    flush();
}

void CExtAuxBus::KwPort(CVideoObjectMsg& msg)
{
    HandlePort(msg, m_ptEnvExtAuxBus->port, kSessionKeywords);
}

void CExtAuxBus::KwType(CVideoObjectMsg& msg)
{
    HandleType(msg, m_ptEnvExtAuxBus->type, kSessionKeywords);
}

// Shared by the output and level keywords, which differ in array, upper limit and check default. A
// set message names a bus and a value, and the answer always refers to m_currentBus, the bus last
// set.
void CExtAuxBus::HandleBusValue(CVideoObjectMsg& msg, std::array<std::uint8_t, kExtAuxBuses>& values,
                                std::uint8_t maximum, std::uint8_t checkDefault)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t bus = reader.U8();
        const std::uint8_t value = reader.U8();
        if (!reader.Ok()) {
            return;
        }
        if (bus >= kExtAuxBuses) {
            // An unknown bus changes no value, but the answer below still needs a valid index, so
            // it falls back to the first bus.
            m_currentBus = 0;
        } else {
            m_currentBus = bus;
            m_pActuate->BIndex(values[bus], value, msg.argumentClass, {0, maximum});
            SendNameToPanel();
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->BIndexCheck(values[0], maximum, msg.bfd.andInit, checkDefault);
    }
    Answer(msg, m_currentBus, values[m_currentBus]);
}

void CExtAuxBus::KwOutput(CVideoObjectMsg& msg)
{
    HandleBusValue(msg, m_ptEnvExtAuxBus->busOutputs, m_outputCount, kNoValue);
}

void CExtAuxBus::KwLevel(CVideoObjectMsg& msg)
{
    HandleBusValue(msg, m_ptEnvExtAuxBus->busLevels, m_highestLevel, 0);
}

// A panel that sends names sets up fifteen levels with block 0.
void CExtAuxBus::KwAuxName(CVideoObjectMsg& msg)
{
    KwSessionNull(msg);
    if (!msg.IsSet()) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t block = reader.U8();
    const ByteSpan names = reader.Bytes(sizeof(TExtAuxBusApplication));
    if (!reader.Ok()) {
        return;
    }
    // Block 0 must come first: it replaces the table and wipes blocks received earlier. Later
    // blocks each fill the level of their own number and are dropped if the table is too small.
    if (block == 0) {
        m_highestLevel = 1;
        ReallocNames(kLevelsOfPanelBlocks);
    }
    if (block < m_pNameStruct.size()) {
        std::memcpy(m_pNameStruct[block].data(), names.data(), names.size());
        for (TExtAuxBusName& name : m_pNameStruct[block]) {
            // The bytes come from a panel as they are, so the terminator is forced on each name
            // rather than taken from the message.
            name[kExtAuxNameLength] = '\0';
        }
    }
}

void CExtAuxBus::KwOutputCount(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        // A refused or missing count leaves the old one in place, and the answer below then
        // reports that old value.
        if (const std::uint8_t count = reader.U8(); reader.Ok() && count < kNoValue) {
            m_outputCount = count;
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    Answer(msg, m_outputCount);
}

void CExtAuxBus::KwLevelCount(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        if (const std::uint8_t level = reader.U8(); reader.Ok() && level < kNoValue) {
            m_highestLevel = level;
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    Answer(msg, m_highestLevel);
}

void CExtAuxBus::KwAuxAudio(CVideoObjectMsg& msg)
{
    KwSessionNull(msg);
    if (!msg.IsSet()) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t first = reader.U8();
    const std::uint8_t second = reader.U8();
    const ByteSpan table = reader.Bytes(sizeof(TExtAuxBusApplication));
    const auto busOrNone = [](std::uint8_t co) { return co == 0 || IsBusCo(co); };
    // Table and bus pair are taken together or not at all, so InputAudio does not match new buses
    // against an old table. 0 is allowed for a place without a bus.
    if (reader.Ok() && busOrNone(first) && busOrNone(second)) {
        std::memcpy(m_audioTable.data(), table.data(), table.size());
        m_audioBuses = {first, second};
    }
}

void CExtAuxBus::KwAudioEnable(CVideoObjectMsg& msg)
{
    KwSessionNull(msg);
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        if (const std::uint8_t flag = reader.U8(); reader.Ok()) {
            // Only 1 switches it on; any other value counts as off.
            m_audioEnable = flag == 1 ? 1 : 0;
        }
    }
}

void CExtAuxBus::KwXBarConfigChanged(CVideoObjectMsg& msg)
{
    KwSessionNull(msg);
    if (!msg.IsSet()) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t level = reader.U8();
    const std::uint16_t output = reader.U16();
    if (!reader.Ok()) {
        return;
    }
    if ((m_capabilities & KeepsInputNames) != 0) {
        // The same message that SendXBarConfigToRSE builds, here with a single pair for the entry
        // that changed.
        Send({kInputConfig, 1, level, static_cast<std::uint8_t>(output)});
    }
    if ((m_capabilities & NamesInBlocks) != 0) {
        SendNameToXBar();
    }
}

bool CExtAuxBus::OnShowState()
{
    const TEnvExtAuxBus& env = *m_ptEnvExtAuxBus;
    os::printf("\n----------------- ExtAuxBus state ----------------------");
    ShowSessionSettings(env.type, env.port);
    m_options.Show();
    for (std::size_t bus = 0; bus < kExtAuxBuses; ++bus) {
        // Buses are printed from 1, as in the settings, while levels are printed from 0.
        os::printf("\n bus %2d: output %3d level %d", static_cast<int>(bus + 1), env.busOutputs[bus],
                   env.busLevels[bus]);
    }
    os::printf("\n outputs %d, highest level %d, inputs %d, capabilities %#x, names %s", m_outputCount,
               m_highestLevel, m_inputCount, m_capabilities,
               m_namesComplete != 0 ? "complete" : "incomplete");
    for (std::size_t level = 0; level < m_pNameStruct.size(); ++level) {
        os::printf("\n level %d:", static_cast<int>(level));
        for (const TExtAuxBusName& name : m_pNameStruct[level]) {
            os::printf(" %s", name.data());
        }
    }
    os::printf("\n");
    return true;
}

namespace {

void ShowTestAux() {}

void SendTestAux(int mode, int port, const char* name)
{
    // A null name is printed as empty text, since printing a null pointer with %s is undefined.
    os::printf("\nSendTestAux: mode %d port %d name %s\n", mode, port, name != nullptr ? name : "");
}

}  // namespace

SHELL_COMMAND(ShowTestAux, "nothing: kept for the service scripts");
SHELL_COMMAND(SendTestAux, "mode, port, \"name\"  prints its arguments and sends nothing");

}  // namespace mixer
