/*
 * Passes router source names on to the switcher's inputs. Each router output has a record with a
 * name and the head of a doubly linked list of inputs; the links are input numbers, 0 ends a list,
 * and so entry 0 of the input table stays unused. EnvUpdateSetting moves inputs between lists as
 * their settings are announced. Names arrive through SessionMsgCallback, SendInternalName or the
 * shell and meet in ReceiveName, which stores the name and walks the list. Init must run first,
 * because it sizes the output table and creates the command sender.
 */
#include "mixer/devices/router_ident/xbar.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mixer/base/counted_name.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/sources/input_keywords.h"
#include "mixer/video/sources/video_input.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr std::uint8_t kOptionCode = 9;
constexpr std::uint8_t kNameMessage = 3;
constexpr std::uint8_t kIgnoredMessage = 6;
// One code byte, two bytes of output number and at least one character.
constexpr std::size_t kShortestNameMessage = 4;
constexpr std::size_t kLongestNameMessage = 12;
constexpr std::size_t kNameLength = 4;
// With the three bytes put in front, the longest internal name makes a message of 9 bytes, inside
// the limit of 12 that ReceiveName checks.
constexpr std::size_t kLongestInternalName = 6;
constexpr std::uint32_t kGrowth = 20;

// The plug-in takes "3, 2" as the news that the session is new, and sends every name again.
constexpr std::array<std::uint8_t, 2> kSendAllNames{kNameMessage, 2};

constexpr _TCmdDestObj kExtAuxBusAddress{0x1C, 0x01};
constexpr Keyword kExtAuxBusRouterInput = 12;

// Built on the first call and then shared by reading and saving, so both use the same names,
// formats and ranges.
const TSettingList& EnvSettingList()
{
    static const auto list = TSettingList::Of<TEnvXBar>([](TSettingList& list, const TEnvXBar& env) {
        list.AddSetting("Type", env.type, Text{"None"});
        list.AddSetting("Port", env.port, Decimal{.maximum = 15});
        list.AddSetting("Options", env.options, Hex{.maximum = 0xFFFFFFFF});
        list.AddSetting("OptionsVersion", env.optionsVersion, Decimal{.maximum = 255});
    });
    return list;
}

}  // namespace

constinit const KeywordTable<CXBar> CXBar::kwFuncXBar{
    {XBarKeyword::Null, Setting::None, &CXBar::KwSessionNull},
    {XBarKeyword::Port, Setting::Environment, &CXBar::KwPort},
    {XBarKeyword::Type, Setting::Environment, &CXBar::KwType},
    {XBarKeyword::OptionList, Setting::None, &CXBar::KwOptionList},
    {XBarKeyword::SetOption, Setting::Environment, &CXBar::KwSetOption},
    {XBarKeyword::Spare8},
};

CXBar::CXBar()
    : m_options(*this, {.code = kOptionCode,
                        .listKeyword = XBarKeyword::OptionList,
                        .optionKeyword = XBarKeyword::SetOption})
{
    UseKeywords(kwFuncXBar);
    m_pTheInstance = this;
}

CXBar::~CXBar()
{
    // A newer object may have taken over the pointer; destroying an older one must not hide it.
    if (m_pTheInstance == this) {
        m_pTheInstance = nullptr;
    }
}

bool CXBar::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    // Starts with 100 empty records, for outputs 0 to 99; higher outputs make the table grow
    // later.
    m_ptRelationOutInput.assign(kInitialOutputs, {});
    const bool bound = BindState(m_ptEnvXBar, CEnvironmentState::GetInstance(), cdCo, "XBar");
    // Must follow BindState: the options keep pointers into the record that m_ptEnvXBar points to,
    // and before binding that is the local m_unstoredEnv.
    m_options.Attach(&m_ptEnvXBar->options, &m_ptEnvXBar->optionsVersion);
    m_pcCmdSend = std::make_unique<CCommandSender>();
    InitSession();
    InitSessionPointer(0, {.folder = "/xbar/",
                           .type = m_ptEnvXBar->type,
                           .ports = {&m_ptEnvXBar->port, 1},
                           .typeKeyword = XBarKeyword::Type,
                           .portKeyword = XBarKeyword::Port});
    // The handlers use the output table and the command sender, so they are registered after both
    // exist. A failed binding does not stop the set-up; it only shows in the return value.
    Listen<&CXBar::EnvUpdateSetting>(SystemEvent::EnvSettingsAnnounced, this);
    Listen<&CXBar::GetExternalName>(SystemEvent::AllocationChanged, this);
    Listen<&CXBar::CpNormalOpPhase>(SystemEvent::PanelInNormalOperation, this);
    return bound;
}

void CXBar::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *m_ptEnvXBar);
    TakeStoredType(m_ptEnvXBar->type, kSessionKeywords);
}

int CXBar::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *m_ptEnvXBar) < 0 ? -1 : 1;
}

// A panel never gets a unicast answer here, so its read is answered to all panels.
void CXBar::KwPort(CVideoObjectMsg& msg)
{
    if (!NormalisePanelMessage(msg)) {
        return;
    }
    HandlePort(msg, m_ptEnvXBar->port, kSessionKeywords);
    if (msg.bfd.actuate && msg.argumentClass == AC_READ && !msg.bfd.feedbackUnicast) {
        SetFeedbackBit(XBarKeyword::Port);
    }
}

void CXBar::KwType(CVideoObjectMsg& msg)
{
    if (NormalisePanelMessage(msg)) {
        HandleType(msg, m_ptEnvXBar->type, kSessionKeywords);
    }
}

// Only the option names are dropped here and the emptied list reported. The source names in the
// output records stay.
void CXBar::AfterTypeNone(std::uint8_t)
{
    m_options.ClearNames();
    SetFeedbackBit(XBarKeyword::OptionList);
}

void CXBar::SessionInitCallback(std::uint8_t typeId)
{
    if (typeId == 0) {
        m_options.Negotiate();
        AskForNames();
    }
}

void CXBar::AskForNames()
{
    SessionMsg(0, kSendAllNames);
}

// Runs when the allocation changes. The answers come back through SessionMsgCallback as ordinary
// name messages, so the inputs get their names written again.
void CXBar::GetExternalName()
{
    AskForNames();
}

void CXBar::SessionMsgCallback(std::uint8_t typeId, const HapContent& message)
{
    const ByteSpan data = message.data;
    // The test for an empty message has to come before data[0] is read below.
    if (typeId != 0 || data.empty()) {
        return;
    }
    if (data[0] == kNameMessage) {
        ReceiveName(data);
    } else if (data[0] == kOptionCode) {
        m_options.Receive(data);
    } else if (data[0] != kIgnoredMessage && Traces()) {
        DebugPrint("\nCXBar: message %02x ignored\n", data[0]);
    }
}

// A name shorter than four characters is filled with blanks.
void CXBar::ReceiveName(ByteSpan message)
{
    if (message.size() < kShortestNameMessage || message.size() > kLongestNameMessage) {
        if (Traces()) {
            DebugPrint("\nMessage too long\n");
        }
        return;
    }
    // The output number follows the code byte, low byte first. For example 3, 5, 0, 'C', 'A', 'M'
    // gives output 5 and the name "CAM ".
    ByteReader reader(message.subspan(1));
    const std::uint16_t output = reader.U16();
    if (output >= m_ptRelationOutInput.size() && !ReallocOutInputStruc(output)) {
        if (Traces()) {
            DebugPrint("\n Missed to realloc the output structure");
        }
        return;
    }
    std::string characters(reader.Text(std::min(kNameLength, reader.Remaining())));
    characters.resize(kNameLength, ' ');
    // The reference is taken only after the table may have grown, since growing can move the
    // records.
    OutputRecord& record = m_ptRelationOutInput[output];
    // A name for an output without inputs is not stored. An input that joins later gets it when
    // the names are sent again.
    if (record.firstInput == 0) {
        return;
    }
    // Clearing all eight bytes first leaves zeros behind the length byte and the four characters.
    record.name.fill('\0');
    SetText(std::span(record.name).first(kNameLength + 1), characters);

    // The walk is bounded, whatever the links say.
    std::uint32_t input = record.firstInput;
    // After Init the table has at least 100 records, more than the 96 inputs, so the step limit
    // cuts no sound list short.
    for (std::size_t steps = 0; input != 0 && input <= kInputs && steps < m_ptRelationOutInput.size();
         ++steps) {
        SendMessageToInput(input, record.name);
        input = m_tVideoInput[input].next;
    }
}

// Builds the same message the plug-in would send and passes it through ReceiveName, with the level
// handed over in m_levelFilter. A name of length 0 gives only three bytes, which ReceiveName turns
// away.
void CXBar::SendInternalName(std::uint16_t output, std::uint8_t level, const char* name, std::size_t length)
{
    if (name == nullptr || length > kLongestInternalName) {
        return;
    }
    std::vector<std::uint8_t> message{kNameMessage, static_cast<std::uint8_t>(output), 0};
    message.insert(message.end(), name, name + length);
    m_levelFilter = level;
    ReceiveName(message);
    // Without this reset, later names from the plug-in would reach only the inputs on this level.
    m_levelFilter = kNoLevel;
}

void CXBar::SendMessageToInput(std::uint32_t input, const std::array<char, 8>& name)
{
    if (static_cast<std::uint8_t>(name[0]) > kNameLength + 1) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
    }
    const InputEntry& entry = m_tVideoInput[input];
    // kNoLevel as the filter lets the name through to inputs on every level.
    if (m_levelFilter != kNoLevel && entry.level != m_levelFilter) {
        return;
    }
    m_pcCmdSend->Send(Route::Local, AC_ABSOLUTE, {Cd::Input, static_cast<std::uint8_t>(input)},
                      InputKeyword::VideoIdent, TextOf(name));
}

// Asks the input itself rather than the table here, so the answer does not depend on an
// announcement having been handled. When it returns false, level and output are left untouched.
bool CXBar::GetExternalConfig(std::uint8_t input, std::uint8_t& level, std::uint16_t& output) const
{
    if (input < 1 || input > kInputs) {
        return false;
    }
    const CVideoInput* const video = FindVideoInput(input);
    if (video == nullptr || !video->GetIdentXBarActive()) {
        return false;
    }
    level = static_cast<std::uint8_t>(video->GetIdentXBarLevel());
    output = video->GetIdentXBarOutput();
    return true;
}

// Brings the lists in line with one input's new settings. Announcements from other devices, or
// from inputs outside 1 to 96, are ignored.
void CXBar::EnvUpdateSetting(_TCmdDestObj announcer, const void*, _TCmdDestObj)
{
    if (announcer.cd != Cd::Input || announcer.co < 1 || announcer.co > kInputs) {
        return;
    }
    const std::uint32_t input = announcer.co;
    InputEntry& entry = m_tVideoInput[input];
    entry.pVideoInput = FindVideoInput(announcer.co);
    if (!ASSERT_TEXT(entry.pVideoInput != nullptr, "m_tVideoInput[tCo].pVideoInput != NULL")) {
        return;
    }
    if (!entry.pVideoInput->GetIdentXBarActive()) {
        // Unlinking comes before the entry is cleared, because ExcludeVideoInput needs its links
        // and output to mend the list.
        if (entry.output != kNoOutput) {
            ExcludeVideoInput(input);
        }
        entry = {};
        return;
    }
    const std::uint16_t output = entry.pVideoInput->GetIdentXBarOutput();
    const auto level = static_cast<std::uint8_t>(entry.pVideoInput->GetIdentXBarLevel());
    // Many announcements change nothing about the router ident; returning here keeps the input's
    // place in its list and sends nothing.
    if (output == entry.output && level == entry.level) {
        return;
    }
    // Growing comes before unlinking, so a failure here would leave the input on its old list.
    if (output >= m_ptRelationOutInput.size() && !ReallocOutInputStruc(output)) {
        os::printf("\n Missed to realloc the output structure");
        return;
    }
    // A change of level alone also passes through here: the input leaves its list and rejoins the
    // same one at the end.
    if (entry.output != kNoOutput) {
        ExcludeVideoInput(input);
    }
    if (!IncludeVideoInput(input, output)) {
        return;
    }
    // Set only now, since ExcludeVideoInput above had to find the old list by the old output.
    entry.output = output;
    entry.level = level;
    // The first byte is the name's length, so 0 means no name has been stored. Otherwise the input
    // gets the known name at once, without waiting for the router.
    if (m_ptRelationOutInput[output].name[0] != 0) {
        SendMessageToInput(input, m_ptRelationOutInput[output].name);
    }
    if (level != kNoLevel) {
        // The external aux buses pass the new feed on to a router that keeps the inputs' names.
        m_pcCmdSend->Send(Route::Local, AC_ABSOLUTE, kExtAuxBusAddress, kExtAuxBusRouterInput, level,
                          Le<std::uint16_t>{output});
    }
}

// The neighbours are read before the input lets go of them, so the rest of the list stays linked.
void CXBar::ExcludeVideoInput(std::uint32_t input)
{
    InputEntry& entry = m_tVideoInput[input];
    const std::uint32_t previous = entry.previous;
    const std::uint32_t next = entry.next;
    // With the list 3, 7, 9, removing 7 links 3 to 9 and 9 back to 3. Removing 3 instead makes 7
    // the head, with previous 0.
    if (previous != 0) {
        m_tVideoInput[previous].next = next;
    } else if (entry.output < m_ptRelationOutInput.size() &&
               m_ptRelationOutInput[entry.output].firstInput == input) {
        m_ptRelationOutInput[entry.output].firstInput = next;
    }
    if (next != 0) {
        m_tVideoInput[next].previous = previous;
    }
    entry.previous = 0;
    entry.next = 0;
    entry.output = kNoOutput;
}

// Appends the input at the end of the output's list. The input must be unlinked, with next and
// previous both 0, or the list would run on into its old neighbours. The caller sets the entry's
// output and level.
bool CXBar::IncludeVideoInput(std::uint32_t input, std::uint16_t output)
{
    if (output >= m_ptRelationOutInput.size()) {
        SYSTEM_ERROR("video input has an illegal extern xbar output\n");
        return false;
    }
    OutputRecord& record = m_ptRelationOutInput[output];
    if (record.firstInput == 0) {
        record.firstInput = input;
        return true;
    }
    std::uint32_t last = record.firstInput;
    for (std::size_t steps = 0; m_tVideoInput[last].next != 0 && steps < kInputs; ++steps) {
        last = m_tVideoInput[last].next;
    }
    m_tVideoInput[last].next = input;
    m_tVideoInput[input].previous = last;
    return true;
}

// Called only for an output beyond the end, so the table never shrinks here. Output 130 gives 150
// records; existing ones keep their contents and the new ones are empty.
bool CXBar::ReallocOutInputStruc(std::uint32_t output)
{
    m_ptRelationOutInput.resize(output + kGrowth);
    return true;
}

std::vector<std::uint8_t> CXBar::InputsOf(std::uint16_t output) const
{
    std::vector<std::uint8_t> inputs;
    if (output >= m_ptRelationOutInput.size()) {
        return inputs;
    }
    // The size limit ends the walk after 96 inputs even if the links form a loop.
    for (std::uint32_t input = m_ptRelationOutInput[output].firstInput; input != 0 && inputs.size() < kInputs;
         input = m_tVideoInput[input].next) {
        inputs.push_back(static_cast<std::uint8_t>(input));
    }
    return inputs;
}

bool CXBar::OnShowState()
{
    os::printf("\n----------------- XBar state ----------------------");
    ShowSessionSettings(m_ptEnvXBar->type, m_ptEnvXBar->port);
    m_options.Show();
    for (std::size_t input = 1; input <= kInputs; ++input) {
        const InputEntry& entry = m_tVideoInput[input];
        if (entry.output == kNoOutput) {
            os::printf("\n input %2d internal", static_cast<int>(input));
            continue;
        }
        // The index is valid because an entry gets its output only after the table reaches that
        // far, and the table does not shrink afterwards.
        const std::string name(TextOf(m_ptRelationOutInput[entry.output].name));
        os::printf("\n input %2d '%s' output %d level %d previous %d next %d", static_cast<int>(input),
                   name.c_str(), entry.output, entry.level, entry.previous, entry.next);
    }
    os::printf("\n");
    return true;
}

namespace {

void ShowTest()
{
    if (CXBar* const xbar = CXBar::GetInstance()) {
        xbar->OnShowState();
    }
}

void SendTest(int mode, int output, const char* name)
{
    CXBar* const xbar = CXBar::GetInstance();
    if (xbar == nullptr || name == nullptr || (mode != 1 && mode != 2)) {
        return;
    }
    std::vector<std::uint8_t> message{kNameMessage, static_cast<std::uint8_t>(output), 0};
    // Takes at most four characters; the resize below then fills up to seven bytes with blanks, so
    // "AB" goes out as "AB  ".
    message.insert(message.end(), name, name + std::min<std::size_t>(std::strlen(name), kNameLength));
    message.resize(kNameLength + 3, ' ');
    xbar->ReceiveName(message);
}

}  // namespace

SHELL_COMMAND(ShowTest, "the state of the input router");
SHELL_COMMAND(SendTest, "mode, output, \"name\"  give a router output a name as the router would");

}  // namespace mixer
