/*
 * Drives an external audio mixer over a serial session so that its sound follows the picture.
 * Crosspoint events of the followed mix bank and of two assigned ext aux buses are turned into
 * channel masks through two button tables, and cuts and auto transitions are passed on as
 * commands. Keyword handlers edit the tables, names, masks and bus assignments in the application
 * state, and the panels get names, enable state and button feedback in return. Application files
 * pass through the separate copy m_tAppExtEsam2: loading fills it before DriveMySettings makes it
 * live, and saving takes its snapshot there. Init must bind both state pointers before anything
 * else here can run.
 */
#include "mixer/devices/audio_mixer/ext_esam2.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "mixer/base/counted_name.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus_com.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint8_t kOptionCode = 0x09;
constexpr std::uint8_t kSetupMessage = 0x20;
constexpr std::uint8_t kSetupPort = 0x12;
constexpr std::uint8_t kAudioMessage = 0x21;
constexpr std::uint8_t kIgnoredName = 0x03;
// In bytes, with the message code counted: a message of 13 bytes or more is reported when tracing
// is on.
constexpr std::size_t kLongestIgnored = 12;
constexpr std::uint8_t kLastBank = 3;
constexpr std::uint8_t kNoExtAux = 0xFF;  // in the file
// Lets bus numbers count from 1, with 0 left free for no bus: bus 1 gives kFirstExtAuxBusCo, bus 3
// gives kFirstExtAuxBusCo + 2.
constexpr std::uint8_t kExtAuxBase = kFirstExtAuxBusCo - 1;
constexpr std::size_t kLongestName = 4;
constexpr std::size_t kValuesPerLine = 3;

// The numbers tie a row of kEntryKeys to its case in OnEntryInt and OnEntryString, so rows may be
// moved without touching the switch.
enum KeyCode
{
    kAssignMe = 1,
    kAssignVideo,
    kAssignPrgAuxBus,
    kAssignPreAuxBus,
    kAssignAux,
    kAssignAudio,
};

// The keys must be spelt as GenerateLine writes them, or a saved file would not be read back.
// AssignAudio mixes quoted names with numbers, so its values arrive through OnEntryString and
// OnEntryInt in turn.
constexpr EntryKey kEntryKeys[] = {
    {CAppSettingsDriver::kSection, "AssignMe", kAssignMe, 1, EParameterType::Any},
    {CAppSettingsDriver::kSection, "AssignVideo", kAssignVideo, 1, EParameterType::Byte},
    {CAppSettingsDriver::kSection, "AssignPrgAuxBus", kAssignPrgAuxBus, 1, EParameterType::Any},
    {CAppSettingsDriver::kSection, "AssignPreAuxBus", kAssignPreAuxBus, 1, EParameterType::Any},
    {CAppSettingsDriver::kSection, "AssignAux", kAssignAux, 1, EParameterType::Byte},
    {CAppSettingsDriver::kSection, "AssignAudio", kAssignAudio, 1, EParameterType::Any},
};

// The lines of the section, in order.
constexpr int kHeaderLine = 0;
constexpr int kBankLine = 1;
// The division must leave no remainder, or the last buttons would be missing from the file: 96
// buttons give 32 lines.
constexpr int kTableLines = static_cast<int>(kAudioButtons / kValuesPerLine);
constexpr int kFirstVideoLine = 2;
constexpr int kProgramBusLine = kFirstVideoLine + kTableLines;
constexpr int kPresetBusLine = kProgramBusLine + 1;
constexpr int kFirstAuxLine = kPresetBusLine + 1;
constexpr int kFirstAudioLine = kFirstAuxLine + kTableLines;
constexpr int kLastLine = kFirstAudioLine + static_cast<int>(kAudioSources) - 1;

// Reading and saving share this list, so both agree on names, defaults and limits.
const TSettingList& EnvSettingList()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const auto list = TSettingList::Of<TEnvExtEsam2>([](TSettingList& list, const TEnvExtEsam2& env) {
        list.AddSetting("Type", env.type, Text{"None"});
        list.AddSetting("Port", env.port, Decimal{.maximum = 15});
        AddSerialSettings(list, env.serial);
        list.AddSetting("Options", env.options, Hex{.maximum = 0xFFFFFFFF});
        list.AddSetting("OptionsVersion", env.optionsVersion, Decimal{.maximum = 255});
    });
    return list;
}

bool IsBusCo(std::uint8_t co)
{
    return co >= kFirstExtAuxBusCo && co <= kLastExtAuxBusCo;
}

// The view points into the source and ends before the first zero, or at the end of the array if
// there is none. It must not outlive the source or be used across a change of the name.
std::string_view NameOf(const TAudioSource& source)
{
    return {source.name.data(),
            static_cast<std::size_t>(std::ranges::find(source.name, '\0') - source.name.begin())};
}

// Stores at most four characters and pads with zeros, so the fifth byte stays a terminator. Every
// byte outside printable ASCII becomes an underscore: a tab between A and B is stored as A_B.
void StoreName(TAudioSource& source, std::string_view text)
{
    source.name.fill('\0');
    std::string cleaned(text.substr(0, kLongestName));
    std::ranges::replace_if(
        cleaned, [](char c) { return c < ' ' || c > '~'; }, '_');
    // copy adds no terminator of its own; the fill above provides it.
    cleaned.copy(source.name.data(), kLongestName);
}

// Three values to a line; the last of the table has no comma after it.
int TableLine(std::span<char> line, const char* key, int indent,
              const std::array<std::uint8_t, kAudioButtons>& table, int row,
              int (*print)(std::span<char>, const char*, ...))
{
    // Only the first row carries the key. The later rows are continuation lines, indented with
    // spaces.
    std::string text =
        row == 0 ? std::string(key) + " = " : std::string(static_cast<std::size_t>(indent), ' ');
    for (std::size_t column = 0; column < kValuesPerLine; ++column) {
        // Row 1 prints entries 3, 4 and 5. With 96 entries the last row is 31 and ends with entry
        // 95, which gets no comma.
        const std::size_t entry = static_cast<std::size_t>(row) * kValuesPerLine + column;
        text += std::to_string(table[entry]);
        if (entry + 1 < table.size()) {
            text += ',';
        }
    }
    return print(line, "%s\r\n", text.c_str());
}

}  // namespace

// The setting type beside each keyword says which state its handler changes: Environment for the
// connection and the options, Application for what is saved with an application. The list keywords
// change neither and carry None.
constinit const KeywordTable<CExtEsam2> CExtEsam2::kwFuncEsam2{
    {EsamKeyword::Null, Setting::None, &CExtEsam2::KwSessionNull},
    {EsamKeyword::Port, Setting::Environment, &CExtEsam2::KwPort},
    {EsamKeyword::Type, Setting::Environment, &CExtEsam2::KwType},
    {EsamKeyword::Name, Setting::Application, &CExtEsam2::KwName},
    {EsamKeyword::ExtAux, Setting::Application, &CExtEsam2::KwExtAux},
    {EsamKeyword::Input, Setting::Application, &CExtEsam2::KwInput},
    {EsamKeyword::AudioKanal, Setting::Application, &CExtEsam2::KwAudioKanal},
    {EsamKeyword::Bus, Setting::Application, &CExtEsam2::KwBus},
    {EsamKeyword::ExtAuxPrg, Setting::Application, &CExtEsam2::KwExtAuxPrg},
    {EsamKeyword::ExtAuxPre, Setting::Application, &CExtEsam2::KwExtAuxPre},
    {EsamKeyword::AudioNameList, Setting::None, &CExtEsam2::KwAudioNameList},
    {EsamKeyword::ExtAuxList, Setting::None, &CExtEsam2::KwExtAuxList},
    {EsamKeyword::InputList, Setting::None, &CExtEsam2::KwInputList},
    {EsamKeyword::AudioBitFieldList, Setting::None, &CExtEsam2::KwAudioBitFieldList},
    {EsamKeyword::OptionList, Setting::Environment, &CExtEsam2::KwOptionList},
    {EsamKeyword::SetOption, Setting::Environment, &CExtEsam2::KwSetOption},
    {EsamKeyword::Spare, Setting::None, &CExtEsam2::KwSessionNull},
};

// The option code given here is the one by which SessionMsgCallback picks out the messages for
// m_options, and the two keywords are those that the table routes to the option handlers.
CExtEsam2::CExtEsam2()
    : CAppSettingsDriver(kEntryKeys), m_options(*this, {.code = kOptionCode,
                                                        .listKeyword = EsamKeyword::OptionList,
                                                        .optionKeyword = EsamKeyword::SetOption,
                                                        .asksForMask = false})
{
    UseKeywords(kwFuncEsam2);
}

Setting CExtEsam2::KeywordType(int keyword) const
{
    // Checked before the base class looks the keyword up, so that a number outside the table is
    // reported and counts as no setting.
    if (!ASSERT_TEXT(keyword >= 0 && keyword <= GetLastKeyword(), "keyword <= LAST_KW_EXT_ESAM2")) {
        return Setting::None;
    }
    return CDeviceSession::KeywordType(keyword);
}

// The order matters: the options, the session and the event handlers all work on the state that
// BindState attaches, so both pointers are bound first and the listeners are added last.
bool CExtEsam2::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    const bool env = BindState(m_ptEnvExtEsam2, CEnvironmentState::GetInstance(), cdCo, "Esam");
    ASSERT_TEXT(env, "m_ptEnvExtEsam2 != NULL");
    const bool app = BindState(m_ptAppExtEsam2, CApplicationState::GetInstance(), cdCo, "Esam");
    ASSERT_TEXT(app, "m_ptAppExtEsam2 != NULL");
    // Hands over addresses inside the environment state, so the options work directly on the
    // stored values.
    m_options.Attach(&m_ptEnvExtEsam2->options, &m_ptEnvExtEsam2->optionsVersion);
    InitSession();
    // One port, given as a span of length 1 over the stored value, so the session refers to the
    // setting itself and not to a copy.
    InitSessionPointer(0, {.folder = "/esam/",
                           .type = m_ptEnvExtEsam2->type,
                           .ports = {&m_ptEnvExtEsam2->port, 1},
                           .typeKeyword = EsamKeyword::Type,
                           .portKeyword = EsamKeyword::Port});
    Listen<&CExtEsam2::MeCrspChanged>(SystemEvent::BankCrosspointChanged, this);
    Listen<&CExtEsam2::AuxCrspChanged>(SystemEvent::AuxCrosspointChanged, this);
    Listen<&CExtEsam2::SendNameEnable>(SystemEvent::PanelInNormalOperation, this);
    return true;
}

void CExtEsam2::InitEnvironmentSettings()
{
    // The type can be taken over only after the section has been read, since the read fills it in.
    ReadEnvironmentSection(GetName(), EnvSettingList(), *m_ptEnvExtEsam2);
    TakeStoredType(m_ptEnvExtEsam2->type, kSessionKeywords);
}

int CExtEsam2::SaveEnvironmentSettings(FILE* file)
{
    // Any negative result of the writer becomes -1, and everything else, a count of 0 included,
    // becomes 1.
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *m_ptEnvExtEsam2) < 0 ? -1 : 1;
}

// Brings a new connection into step: first the serial parameters for the mixer, then the buses are
// taken over and the panels told that audio is on, with the names, and last the options are
// negotiated. BeforeSessionStop undoes the bus and enable steps.
void CExtEsam2::SessionInitCallback(std::uint8_t typeId)
{
    if (typeId != 0) {
        return;
    }
    const TSerialSettings& serial = m_ptEnvExtEsam2->serial;
    // The setup is the code, the port byte, parity, stop bits and trep, followed by the bytes of
    // the baud rate as they are stored.
    std::vector<std::uint8_t> setup{kSetupMessage, kSetupPort, serial.parity, serial.stopBits, serial.trep};
    const ByteSpan baud = BytesOf(serial.baudRate);
    setup.insert(setup.end(), baud.begin(), baud.end());
    SessionMsg(0, setup);
    SetFeedback(true);
    SendAudioEnable(1);
    SendName();
    m_options.Negotiate();
}

// Only option messages have an effect. An overlong name message is at most traced, and whatever
// else the mixer sends is dropped.
void CExtEsam2::SessionMsgCallback(std::uint8_t typeId, const HapContent& message)
{
    const ByteSpan data = message.data;
    // The empty test must come before data[0] is read.
    if (typeId != 0 || data.empty()) {
        return;
    }
    if (data[0] == kIgnoredName && data.size() > kLongestIgnored && Traces()) {
        DebugPrint("\nMessage too long\n");
    } else if (data[0] == kOptionCode) {
        m_options.Receive(data);
    }
}

// Gives the buses back to the panels and clears the enable state, which SendAudioEnable also
// remembers, so a panel that comes up later is told 0 as well.
void CExtEsam2::BeforeSessionStop(std::uint8_t)
{
    SetFeedback(false);
    SendAudioEnable(0);
}

void CExtEsam2::AfterTypeNone(std::uint8_t)
{
    // The names belong to the mixer that was connected. The feedback bit follows the clearing so
    // that the panels are shown the emptied list.
    m_options.ClearNames();
    SetFeedbackBit(EsamKeyword::OptionList);
}

// Follows one bank and ignores transitions of the others. Cuts and auto transitions go to the
// mixer at once, while a fader movement only updates m_faderPosition.
void CExtEsam2::SetAudioCompAmount(std::int16_t amount, std::int16_t time, std::uint8_t kind, std::uint8_t,
                                   _TCmdDestObj bank)
{
    if (bank.cd != m_ptAppExtEsam2->followedBank) {
        return;
    }
    // A transition that the mixer could not be given, while its session is not ready, is in the error log.
    if (kind == kCut) {
        SessionCommand(0, std::array<std::uint8_t, 2>{kAudioMessage, Cut}, "The audio cut");
    } else if (kind == kAuto) {
        // The 16-bit time is widened to 32 bits for the message. It needs a named variable,
        // because begin and end below come from two calls of BytesOf and must point into the same
        // object.
        const Le<std::int32_t> duration{time};
        std::vector<std::uint8_t> message{kAudioMessage, AutoTransition};
        message.insert(message.end(), BytesOf(duration).begin(), BytesOf(duration).end());
        SessionCommand(0, message, "The audio auto transition");
    } else if (kind == kFader) {
        constexpr int kFaderShift = 7;
        // The shift brings the amount down to one byte: 32767 becomes 255 and 16384 becomes 128.
        m_faderPosition = static_cast<std::uint8_t>(amount >> kFaderShift);
    }
}

// Takes program and preset of the followed bank; higher bus numbers have no audio side. The mixer
// gets the new masks, and the assigned ext aux bus is shown the matching button.
void CExtEsam2::MeCrspChanged(std::uint8_t bank, std::uint8_t bus, _TVideoInputNumber source)
{
    if (bank != m_ptAppExtEsam2->followedBank || bus > PresetCrosspoint) {
        return;
    }
    const auto kind = static_cast<TBusStatus>(bus);
    CallSendCrossMsg(kind, source.input, m_ptAppExtEsam2->inputAudio);
    InformAuxBus(kind, source.input);
}

void CExtEsam2::AuxCrspChanged(std::uint8_t, std::uint8_t co, std::uint8_t button)
{
    const TAppExtEsam2& app = *m_ptAppExtEsam2;
    // An unassigned side is stored as 0, so without the first test an event for co 0 would match
    // it.
    if (co == 0 || (co != app.programExtAux && co != app.presetExtAux)) {
        return;
    }
    // If both sides are assigned to the same bus, it counts as program.
    const TBusStatus kind = co == app.programExtAux ? ProgramExtAux : PresetExtAux;
    if (button < 1 || button > kAudioButtons) {
        return;
    }
    const std::uint8_t audio = app.extAuxAudio[button - 1];
    // CallSendCrossMsg tests this too, but the feedback below must also stay away for a button
    // that carries no audio.
    if (audio == 0 || audio > kAudioSources) {
        return;
    }
    CallSendCrossMsg(kind, button, app.extAuxAudio);
    SendFeedback(co, button);
}

// The masks of the audio source that the table gives for `number`, 1 to 96.
void CExtEsam2::CallSendCrossMsg(TBusStatus kind, std::uint8_t number,
                                 const std::array<std::uint8_t, kAudioButtons>& table)
{
    if (number < 1 || number > kAudioButtons) {
        return;
    }
    // Buttons and audio numbers both count from 1, and 0 in the table means no audio. Number 5
    // reads table[4]; an entry of 12 there selects audio[11].
    const std::uint8_t audio = table[number - 1];
    if (audio == 0 || audio > kAudioSources) {
        return;
    }
    const TAudioSource& source = m_ptAppExtEsam2->audio[audio - 1];
    std::vector<std::uint8_t> message{kAudioMessage, kind};
    // The high mask goes first, in the same order as in KwAudioBitFieldList and KwAudioKanal.
    for (const ByteSpan mask : {BytesOf(source.maskHigh), BytesOf(source.maskLow)}) {
        message.insert(message.end(), mask.begin(), mask.end());
    }
    SessionMsg(0, message);
}

// The first button that carries the same audio lights on the bus of that side.
void CExtEsam2::InformAuxBus(TBusStatus bus, std::uint8_t source)
{
    const TAppExtEsam2& app = *m_ptAppExtEsam2;
    if (source < 1 || source > kAudioButtons) {
        return;
    }
    const std::uint8_t audio = app.inputAudio[source - 1];
    if (audio == 0 || audio > kAudioSources) {
        return;
    }
    // Searches by audio number, not by button: if input 7 carries audio 3 and the first 3 in the
    // aux table is at index 9, button 10 lights. When no button carries that audio, no feedback is
    // sent and the display keeps its last state.
    const auto found = std::ranges::find(app.extAuxAudio, audio);
    if (found != app.extAuxAudio.end()) {
        const auto button = static_cast<std::uint8_t>(found - app.extAuxAudio.begin() + 1);
        SendFeedback(bus == ProgramCrosspoint ? app.programExtAux : app.presetExtAux, button);
    }
}

// Sent as an answer under the address of the ext aux bus, so that the panels take it as the state
// of that bus.
void CExtEsam2::SendFeedback(std::uint8_t co, std::uint8_t button)
{
    m_pCommandSender->Send(Route::Panels, AC_ANSWER, {kExtAuxBusCd, co}, ExtAuxBusComKeyword::SetRouter,
                           Le<std::uint32_t>{button});
}

// While the mixer is on line the buses that carry the audio show what it reports. A bus that it lets go,
// as it goes off line or the audio moves to another bus, follows the panels again and keeps switching the
// router: with the router link taken away too, the bus would reach the router no more until a restart.
void CExtEsam2::SetFeedback(bool flag) const
{
    // Works on the buses assigned at this moment. Whoever changes an assignment must therefore
    // release with false before the change and take over with true after it, or the old bus would
    // stay held.
    for (const std::uint8_t co : {m_ptAppExtEsam2->presetExtAux, m_ptAppExtEsam2->programExtAux}) {
        if (!IsBusCo(co)) {
            continue;
        }
        if (CExtAuxBusCom* const bus = FindObject<CExtAuxBusCom>({kExtAuxBusCd, co})) {
            bus->NoFeedback(flag);
            bus->EnableRouter(true);
        }
    }
}

// Sends the panels both bus numbers and a name for every ext aux button, so it must follow each
// change of a name, a button or a bus.
void CExtEsam2::SendName()
{
    const TAppExtEsam2& app = *m_ptAppExtEsam2;
    const bool assigned = IsBusCo(app.programExtAux) && IsBusCo(app.presetExtAux);
    // With a side at 0 the list still goes out, which tells the panels that the side is free. It
    // is held back when both are set and one lies outside the bus range.
    if (!assigned && app.programExtAux != 0 && app.presetExtAux != 0) {
        return;
    }
    // Two bus bytes, then five bytes per button with the terminator included: 2 + 96 * 5 = 482
    // bytes for 96 buttons.
    std::vector<std::uint8_t> names{app.programExtAux, app.presetExtAux};
    for (const std::uint8_t audio : app.extAuxAudio) {
        // A button without audio gets four blanks, so that every entry has the same width.
        std::array<char, 5> name{' ', ' ', ' ', ' ', '\0'};
        if (audio != 0 && audio <= kAudioSources) {
            name = app.audio[audio - 1].name;
        }
        names.insert(names.end(), name.begin(), name.end());
    }
    m_pCommandSender->Send(Route::Panels, AC_ABSOLUTE, kExtAuxBusSession, ExtAuxBusKeyword::AuxAudio,
                           ByteSpan(names));
}

void CExtEsam2::SendAudioEnable(std::uint32_t value)
{
    // Kept so that SendNameEnable can repeat the present state to a panel that comes up later.
    m_audioEnable = value;
    m_pCommandSender->Send(Route::Panels, AC_ABSOLUTE, kExtAuxBusSession, ExtAuxBusKeyword::AudioEnable,
                           Le<std::uint32_t>{value});
}

// A panel that returns to normal operation may have missed earlier messages, so it gets both the
// enable state and the names anew.
void CExtEsam2::SendNameEnable()
{
    SendAudioEnable(m_audioEnable);
    SendName();
}

void CExtEsam2::KwPort(CVideoObjectMsg& msg)
{
    // The serial settings have no keyword here, so they are checked along with the port, through
    // the function handed over.
    HandlePort(msg, m_ptEnvExtEsam2->port, kSessionKeywords,
               [this] { CheckSerialSettings(m_ptEnvExtEsam2->serial); });
}

void CExtEsam2::KwType(CVideoObjectMsg& msg)
{
    HandleType(msg, m_ptEnvExtEsam2->type, kSessionKeywords);
}

// Message: index, length, text. The answer refers to m_lastName, so a later request that carries
// no index reports the source addressed last.
void CExtEsam2::KwName(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t index = reader.U8();
    // Returns without an answer and before m_lastName changes, which keeps that index within the
    // array.
    if (msg.bfd.actuate && (!reader.Ok() || index >= kAudioSources)) {
        return;
    }
    if (msg.IsSet()) {
        const std::uint8_t length = reader.U8();
        const std::string_view text = reader.Text(length);
        // A name of more than four characters is not stored, yet the feedback is still marked, so
        // the answer corrects the sender with the name that is kept.
        if (reader.Ok() && length <= kLongestName) {
            StoreName(m_ptAppExtEsam2->audio[index], text);
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.actuate) {
        m_lastName = index;
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
        for (std::size_t source = 0; source < kAudioSources; ++source) {
            msg.result =
                m_pActuate->BNameCStringCheck(m_ptAppExtEsam2->audio[source].name, msg.bfd.andInit, "");
        }
    }
    const TAudioSource& source = m_ptAppExtEsam2->audio[m_lastName];
    Answer(msg, m_lastName, static_cast<std::uint8_t>(NameOf(source).size()), source.name);
    // The button labels on the panels are built from these names, so they are refreshed together
    // with the feedback.
    if (msg.bfd.feedbackMulticast) {
        SendName();
    }
}

// Shared by the ext aux and the input table. Message: button index from 0, then audio number from
// 1, with 0 for none. `remembered` belongs to the table and picks the entry for the answer.
void CExtEsam2::HandleAudioTable(CVideoObjectMsg& msg, std::array<std::uint8_t, kAudioButtons>& table,
                                 std::uint8_t& remembered, bool sendsNames)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t index = reader.U8();
    const std::uint8_t audio = reader.U8();
    if (msg.IsSet()) {
        // An audio number above the last source ends the call without an answer, and the table
        // stays as it was.
        if (!reader.Ok() || audio > kAudioSources) {
            return;
        }
        // An index outside the table changes nothing, but the message is still answered: index 200
        // sets `remembered` to 0, and the answer shows entry 0.
        if (index < kAudioButtons) {
            table[index] = audio;
            // The name list is ordered by ext aux button, so a change of the input table does not
            // affect it.
            if (sendsNames) {
                SendName();
            }
        }
        MarkFeedback(msg);
    }
    // A request without data keeps the entry addressed before.
    if (msg.bfd.actuate && msg.GetDataSize() > 0) {
        remembered = index < kAudioButtons ? index : 0;
    }
    if (msg.bfd.check) {
        for (std::uint8_t& entry : table) {
            msg.result = m_pActuate->BIndexCheck(entry, kAudioSources, msg.bfd.andInit);
        }
    }
    Answer(msg, remembered, table[remembered]);
}

void CExtEsam2::KwExtAux(CVideoObjectMsg& msg)
{
    HandleAudioTable(msg, m_ptAppExtEsam2->extAuxAudio, m_lastExtAux, true);
}

void CExtEsam2::KwInput(CVideoObjectMsg& msg)
{
    HandleAudioTable(msg, m_ptAppExtEsam2->inputAudio, m_lastInput, false);
}

void CExtEsam2::KwAudioKanal(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t index = reader.U8();
    if (msg.bfd.actuate && (!reader.Ok() || index >= kAudioSources)) {
        return;
    }
    if (msg.IsSet()) {
        const std::uint32_t high = reader.U32();
        const std::uint32_t low = reader.U32();
        // Both masks are stored together or not at all, so a message cut short cannot leave a new
        // high mask beside an old low one.
        if (reader.Ok()) {
            m_ptAppExtEsam2->audio[index].maskHigh = high;
            m_ptAppExtEsam2->audio[index].maskLow = low;
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.actuate) {
        m_lastMask = index;
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
        // Every bit pattern is a valid mask, so a plain check has nothing to test; only an
        // initialisation changes the masks.
        if (msg.bfd.andInit) {
            for (TAudioSource& source : m_ptAppExtEsam2->audio) {
                source.maskHigh = 0;
                source.maskLow = 0;
            }
            msg.result = CHK_INIT_OK;
        }
    }
    const TAudioSource& source = m_ptAppExtEsam2->audio[m_lastMask];
    Answer(msg, m_lastMask, source.maskHigh, source.maskLow);
}

void CExtEsam2::KwBus(CVideoObjectMsg& msg)
{
    std::uint8_t& bank = m_ptAppExtEsam2->followedBank;
    // Banks 0 to 3 or the value for no bank. The same rule serves for incoming values and for the
    // check of the stored one.
    const auto valid = [](std::uint8_t value) {
        return value <= kLastBank || value == TAppExtEsam2::kNoBank;
    };
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t value = reader.U8();
        if (!reader.Ok() || !valid(value)) {
            return;
        }
        bank = value;
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
        // Both cases end at no bank; the result tells them apart, CHK_INIT_OK for a requested
        // reset and CHK_NOK for a bad stored value.
        if (msg.bfd.andInit || !valid(bank)) {
            msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_NOK;
            bank = TAppExtEsam2::kNoBank;
        }
    }
    Answer(msg, bank);
}

// Assigns one side to a bus. The message counts buses from 1, with 0 for none, while the state
// holds the co of the bus object; the conversion goes through kExtAuxBase both ways.
void CExtEsam2::HandleExtAuxBus(CVideoObjectMsg& msg, std::uint8_t& co, bool wordAnswer)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t bus = reader.U8();
        if (!reader.Ok() || bus > kExtAuxBuses) {
            return;
        }
        // Off line the mixer holds no bus; it takes the new one when it comes, as after an application load.
        const bool online = SessionIsReady(0);
        if (online) {
            // Must run before `co` changes, because SetFeedback finds the buses through the
            // assignment. It releases both sides, and the call with true takes both again.
            SetFeedback(false);
        }
        co = bus == 0 ? 0 : static_cast<std::uint8_t>(kExtAuxBase + bus);
        if (online) {
            SetFeedback(true);
        }
        SendName();
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
        if (msg.bfd.andInit || (co != 0 && !IsBusCo(co))) {
            msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_NOK;
            co = 0;
        }
    }
    const std::uint8_t number = co == 0 ? 0 : static_cast<std::uint8_t>(co - kExtAuxBase);
    // The preset side answers with a 32-bit number and the program side with one byte; 0 goes out
    // as one byte on either side.
    if (number == 0 || !wordAnswer) {
        Answer(msg, number);
    } else {
        Answer(msg, Le<std::uint32_t>{number});
    }
}

void CExtEsam2::KwExtAuxPrg(CVideoObjectMsg& msg)
{
    HandleExtAuxBus(msg, m_ptAppExtEsam2->programExtAux, false);
}

void CExtEsam2::KwExtAuxPre(CVideoObjectMsg& msg)
{
    HandleExtAuxBus(msg, m_ptAppExtEsam2->presetExtAux, true);
}

// The lists are read only, and answered only to the panel that asks.
void CExtEsam2::AnswerList(CVideoObjectMsg& msg, ByteSpan list)
{
    KwSessionNull(msg);
    // A set leaves the data alone and merely marks the list for feedback.
    if (msg.bfd.actuate) {
        SetFeedbackBit(msg.keyword);
    }
    if (msg.bfd.feedbackUnicast) {
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, list);
    }
}

// The first byte is the number of sources. Each name follows with its length, terminator counted:
// MIC goes out as 4, M, I, C, 0, and an empty name as 1, 0.
void CExtEsam2::KwAudioNameList(CVideoObjectMsg& msg)
{
    std::vector<std::uint8_t> list{static_cast<std::uint8_t>(kAudioSources)};
    for (const TAudioSource& source : m_ptAppExtEsam2->audio) {
        const std::string_view name = NameOf(source);
        list.push_back(static_cast<std::uint8_t>(name.size() + 1));
        list.insert(list.end(), name.begin(), name.end());
        list.push_back(0);
    }
    AnswerList(msg, list);
}

void CExtEsam2::KwExtAuxList(CVideoObjectMsg& msg)
{
    // The count goes first, then one audio number per button in button order, 0 for none.
    // KwInputList uses the same form.
    std::vector<std::uint8_t> list{static_cast<std::uint8_t>(kAudioButtons)};
    list.insert(list.end(), m_ptAppExtEsam2->extAuxAudio.begin(), m_ptAppExtEsam2->extAuxAudio.end());
    AnswerList(msg, list);
}

void CExtEsam2::KwInputList(CVideoObjectMsg& msg)
{
    std::vector<std::uint8_t> list{static_cast<std::uint8_t>(kAudioButtons)};
    list.insert(list.end(), m_ptAppExtEsam2->inputAudio.begin(), m_ptAppExtEsam2->inputAudio.end());
    AnswerList(msg, list);
}

void CExtEsam2::KwAudioBitFieldList(CVideoObjectMsg& msg)
{
    std::vector<std::uint8_t> list{static_cast<std::uint8_t>(kAudioSources)};
    for (const TAudioSource& source : m_ptAppExtEsam2->audio) {
        // Per source the high mask, then the low one, with no index: the position in the list
        // identifies the source.
        for (const ByteSpan mask : {BytesOf(source.maskHigh), BytesOf(source.maskLow)}) {
            list.insert(list.end(), mask.begin(), mask.end());
        }
    }
    AnswerList(msg, list);
}

// Gives one line of the section per call and counts m_currentLine on by itself. The header must
// come first, since it takes the snapshot from which all later lines are written.
int CExtEsam2::GenerateLine(std::span<char> line)
{
    const int number = m_currentLine++;
    const TAppExtEsam2& app = m_tAppExtEsam2;
    if (number == kHeaderLine) {
        // Copying here keeps the section consistent when keywords change the live state between
        // two lines.
        m_tAppExtEsam2 = *m_ptAppExtEsam2;
        return PrintLine(line, "[%s]\r\n", GetName());
    }
    if (number == kBankLine) {
        return PrintLine(line, "%s = %d ;PP = 0, ME1 = 1, ME2 = 2, ME3 = 3, NONE = 0xff\r\n", "AssignMe",
                         app.followedBank);
    }
    if (number < kProgramBusLine) {
        constexpr int kVideoIndent = 11;
        return TableLine(line, "AssignVideo", kVideoIndent, app.inputAudio, number - kFirstVideoLine,
                         PrintLine);
    }
    if (number == kProgramBusLine || number == kPresetBusLine) {
        const std::uint8_t co = number == kProgramBusLine ? app.programExtAux : app.presetExtAux;
        // The file counts buses from 0, one less than the keywords do: bus 3 is written as 2.
        // Anything that is not a bus co becomes 255.
        const int value = IsBusCo(co) ? co - kFirstExtAuxBusCo : kNoExtAux;
        return PrintLine(line, "%s = %d ;0-14 ExtAuxBus1-15, NONE = 0xff\r\n",
                         number == kProgramBusLine ? "AssignPrgAuxBus" : "AssignPreAuxBus", value);
    }
    if (number < kFirstAudioLine) {
        constexpr int kAuxIndent = 15;
        return TableLine(line, "AssignAux", kAuxIndent, app.extAuxAudio, number - kFirstAuxLine, PrintLine);
    }
    if (number > kLastLine) {
        return CLineInterface::kNoMoreLines;
    }
    // One line per source, with name, high mask and low mask.
    const auto index = static_cast<std::size_t>(number - kFirstAudioLine);
    const TAudioSource& source = app.audio[index];
    // A quote would end the name early, and every value after it would slide onto the next source.
    std::string name(NameOf(source).substr(0, kLongestName));
    std::ranges::replace(name, '"', '_');
    // The key stands before the first source, and every third line after it is indented by four
    // blanks: sources 3, 6, 9 and so on.
    const char* prefix = index == 0 ? "AssignAudio = " : (index % kValuesPerLine == 0 ? "    " : "");
    // The masks are written as signed numbers because OnEntryInt receives an int: 0x80000000 is
    // written as -2147483648, and the cast there restores the same bits.
    return PrintLine(line, "%s\"%s\",%d,%d%s\r\n", prefix, name.c_str(),
                     static_cast<std::int32_t>(source.maskHigh.Get()),
                     static_cast<std::int32_t>(source.maskLow.Get()), index + 1 < kAudioSources ? "," : "");
}

// Collects the numbers of a file in m_tAppExtEsam2; nothing takes effect until DriveMySettings.
// `entry` is the row in kEntryKeys, and `parameter` counts the values of a key from 0 across all
// its lines.
void CExtEsam2::OnEntryInt(int, int entry, int parameter, int value)
{
    TAppExtEsam2& app = m_tAppExtEsam2;
    // A negative parameter becomes a huge number here and so fails the range tests below.
    const auto position = static_cast<std::size_t>(parameter);
    const auto byte = static_cast<std::uint8_t>(value);
    switch (kEntryKeys[entry].number) {
    case kAssignMe:
        if (position == 0) {
            app.followedBank = byte;
        }
        break;
    case kAssignVideo:
        if (position < kAudioButtons) {
            app.inputAudio[position] = byte;
        }
        break;
    case kAssignAux:
        if (position < kAudioButtons) {
            app.extAuxAudio[position] = byte;
        }
        break;
    case kAssignPrgAuxBus:
    case kAssignPreAuxBus: {
        std::uint8_t& co =
            kEntryKeys[entry].number == kAssignPrgAuxBus ? app.programExtAux : app.presetExtAux;
        // The reverse of GenerateLine: 0 gives the first bus and 255 gives none. Any other value
        // outside the range leaves the assignment as it is.
        if (value >= 0 && value < kExtAuxBuses) {
            co = static_cast<std::uint8_t>(kFirstExtAuxBusCo + value);
        } else if (value == kNoExtAux) {
            co = 0;
        }
        break;
    }
    case kAssignAudio:
        // Three values per source: parameter 7 is 2 * 3 + 1, the high mask of audio[2], and
        // parameter 8 is its low mask. The names at 0, 3, 6 and so on come through OnEntryString.
        if (position / kValuesPerLine < kAudioSources) {
            TAudioSource& source = app.audio[position / kValuesPerLine];
            (position % kValuesPerLine == 2 ? source.maskLow : source.maskHigh) =
                static_cast<std::uint32_t>(value);
        }
        break;
    default:
        SYSTEM_ERROR(" CExtEsam2::OnEntryInt unknown keyCode\n");
        break;
    }
}

void CExtEsam2::OnEntryString(int, int entry, int parameter, const char* text)
{
    if (kEntryKeys[entry].number != kAssignAudio) {
        SYSTEM_ERROR(" CExtEsam2::OnEntryString  unknown keyCode\n");
        return;
    }
    const auto position = static_cast<std::size_t>(parameter);
    // Parameter 6 is the name of audio[2]. A string in the place of a mask, or one longer than
    // four characters, is skipped and the old name stays.
    if (position / kValuesPerLine < kAudioSources && position % kValuesPerLine == 0 &&
        std::strlen(text) <= kLongestName) {
        StoreName(m_tAppExtEsam2.audio[position / kValuesPerLine], text);
    }
}

// While the mixer is on line the buses that carry its audio follow it; a new application hands them over as
// the bus keywords do, so that a bus the audio has left follows the panels again.
void CExtEsam2::DriveMySettings(int appNr)
{
    // Settings for an application other than the current one must not replace the live state.
    if (appNr != GetApplication()) {
        return;
    }
    const bool online = SessionIsReady(0);
    // The release needs the old assignment, so it comes before the copy, and the take-over after
    // it uses the new one. Off line the copy is enough: SessionInitCallback takes the buses and
    // sends the names when the mixer connects.
    if (online) {
        SetFeedback(false);
    }
    *m_ptAppExtEsam2 = m_tAppExtEsam2;
    if (online) {
        SetFeedback(true);
        SendName();
    }
}

bool CExtEsam2::OnShowState()
{
    const TEnvExtEsam2& env = *m_ptEnvExtEsam2;
    const TAppExtEsam2& app = *m_ptAppExtEsam2;
    os::printf("\n----------------- Esam2 state ----------------------");
    ShowSessionSettings(env.type, env.port);
    ShowSerialSettings(env.serial);
    os::printf("\n followed bank %d, program ext aux %#x, preset ext aux %#x", app.followedBank,
               app.programExtAux, app.presetExtAux);
    os::printf("\n input audio:");
    for (const std::uint8_t audio : app.inputAudio) {
        os::printf(" %d", audio);
    }
    os::printf("\n ext aux audio:");
    for (const std::uint8_t audio : app.extAuxAudio) {
        os::printf(" %d", audio);
    }
    for (std::size_t index = 0; index < kAudioSources; ++index) {
        const TAudioSource& source = app.audio[index];
        // Numbered from 1, as the entries of the two tables above count. The name is copied into a
        // string because the view carries no terminator for the format.
        os::printf("\n audio %2d '%s' %08x %08x", static_cast<int>(index + 1),
                   std::string(NameOf(source)).c_str(), source.maskHigh.Get(), source.maskLow.Get());
    }
    m_options.Show();
    os::printf("\n");
    return true;
}

}  // namespace mixer
