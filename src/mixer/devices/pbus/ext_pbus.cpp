/*
 * Sends trigger, register and learn commands to machines on a P-Bus through a device session, and
 * keeps the names and trigger references that go with them. Commands come from a timeline through
 * TimelineEvent, or from a panel through the command keywords and FireFromPanel; both ways end in
 * SendCommand. The names and references live in working copies, which are unpacked from the
 * environment record after the settings are read and packed back before they are saved. The
 * keywords change those working copies, so the packing must come before the writing. The mask in
 * the application state filters timeline commands only.
 */
#include "mixer/devices/pbus/ext_pbus.h"

#include <algorithm>
#include <string>
#include <vector>

#include "mixer/base/counted_name.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr std::uint8_t kCommandMessage = 0x21;
constexpr std::uint8_t kSetupMessage = 0x20;
constexpr std::uint8_t kSetupPort = 0x12;
constexpr std::uint8_t kLongMessageMark = 3;
constexpr std::size_t kLongestMessage = 12;
// The code, the command, two bytes of number and four bytes of mask.
constexpr std::size_t kCommandLength = 8;
constexpr std::size_t kLearnFromPanelLength = 7;  // the panel's learn leaves off the mask's top byte
constexpr std::uint16_t kRegisterCount = 4095;
constexpr std::size_t kLongestName = 8;
// References 0 to 15 name the user triggers, whose names can be changed; the default references
// form a second range further up.
constexpr std::uint8_t kLastUserTrigger = 15;
constexpr std::uint8_t kLastDefaultReference = 0x9F;

constexpr std::array<const char*, 7> kNamedDefaults{"Play", "Go cue", "Slo-Mo", "Rev Play",
                                                    "Stop", "none",   "Record"};

// Built once and used for reading and saving alike. The machine entries are numbered from 0, so
// the keys run Machine0, TriggerRef0, Machine1 and so on; a different number of machines changes
// the set of keys in the file.
const TSettingList& EnvSettingList()
{
    static const auto list = TSettingList::Of<TEnvExtPBus>([](TSettingList& list, const TEnvExtPBus& env) {
        list.AddSetting("Type", env.type, Text{"None"});
        list.AddSetting("Port", env.port, Decimal{.maximum = 15});
        AddSerialSettings(list, env.serial, 1);
        list.AddSetting("MachineEnable", env.machineEnable, Hex{.maximum = 0xFFFFFFFF});
        list.AddSetting("TriggerName", env.triggerNames, Text{""});
        for (std::size_t machine = 0; machine < kPBusMachines; ++machine) {
            list.AddSetting(os::format("Machine%d", static_cast<int>(machine)), env.machineNames[machine],
                            Text{""});
            list.AddSetting(os::format("TriggerRef%d", static_cast<int>(machine)), env.triggerRefs[machine],
                            ByteList{});
        }
    });
    return list;
}

// Two separate ranges are valid, the user triggers and the defaults: 15 passes, and so does 0x9F,
// but 0xA0 does not. ReferencedName relies on the same two ranges.
bool ValidReference(std::uint8_t reference)
{
    return reference <= kLastUserTrigger ||
           (reference >= CExtPBus::kDefaultReference && reference <= kLastDefaultReference);
}

// The view ends at the first zero, or takes in the whole field if there is none. It points into
// the array and is good only as long as the array lives and is not rewritten.
std::string_view NameOf(const std::array<char, 9>& name)
{
    return {name.data(), static_cast<std::size_t>(std::ranges::find(name, '\0') - name.begin())};
}

// Clears the field first, so nothing of a longer old name remains and the ninth character stays
// zero as the end. "Rev Play" with its eight characters just fits. The text must not lie in the
// same field, because it would be wiped before it is copied.
void StoreName(std::array<char, 9>& name, std::string_view text)
{
    name.fill('\0');
    text.substr(0, kLongestName).copy(name.data(), kLongestName);
}

// A panel's name goes in by the actuator's rule: cut to the field, unprintable characters as '_'.
void StoreName(std::array<char, 9>& name, std::string_view text, EArgClass argumentClass)
{
    CActuate::GetInstance()->BNameCCString(name, text, argumentClass);
}

// The check of the last name decides the result.
template <typename Names, typename NameOfEntry>
int CheckNames(Names& entries, bool init, NameOfEntry nameOf)
{
    int result = CHK_OK;
    for (auto& entry : entries) {
        result = CActuate::GetInstance()->BNameCStringCheck(nameOf(entry), init, "");
    }
    return result;
}

// An answer of a name: its length, then the whole field.
std::vector<std::uint8_t> NameField(const std::array<char, 9>& name)
{
    // The size of the answer is fixed at ten bytes: "Play" gives 4, the four letters and five
    // zeros.
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(NameOf(name).size())};
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

// Unlike NameField, this packs the names without padding: a count, then for each name its length
// and its characters. The two names "Play" and "none" would take 11 bytes. A reader has to walk
// the lengths to find a given entry.
template <std::size_t N>
std::vector<std::uint8_t> NameList(const std::array<std::array<char, 9>, N>& names)
{
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(N)};
    for (const auto& name : names) {
        const std::string_view text = NameOf(name);
        bytes.push_back(static_cast<std::uint8_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    return bytes;
}

}  // namespace

// The second column follows where a value lives. Enable is the operational one, as its mask is in
// the application state; the Environment rows change what is kept in the environment record. The
// commands and the pure queries leave nothing to store.
constinit const KeywordTable<CExtPBus> CExtPBus::kwFuncPBus{
    {PBusKeyword::Null, Setting::None, &CExtPBus::KwSessionNull},
    {PBusKeyword::Port, Setting::Environment, &CExtPBus::KwPort},
    {PBusKeyword::Type, Setting::Environment, &CExtPBus::KwType},
    {PBusKeyword::Machine, Setting::Environment, &CExtPBus::KwMachine},
    {PBusKeyword::Trigger, Setting::Environment, &CExtPBus::KwTrigger},
    {PBusKeyword::Activate, Setting::Environment, &CExtPBus::KwActivate},
    {PBusKeyword::CmdTrigger, Setting::None, &CExtPBus::KwCmdTrigger},
    {PBusKeyword::CmdRegister, Setting::None, &CExtPBus::KwCmdRegister},
    {PBusKeyword::CmdLearn, Setting::None, &CExtPBus::KwCmdLearn},
    {PBusKeyword::Enable, Setting::Operational, &CExtPBus::KwEnable},
    {PBusKeyword::TriggerName, Setting::Environment, &CExtPBus::KwTriggerName},
    {PBusKeyword::MachineNameList, Setting::None, &CExtPBus::KwMachineNameList},
    {PBusKeyword::TriggerNameList, Setting::None, &CExtPBus::KwTriggerNameList},
    {PBusKeyword::TriggerDefaultNameList, Setting::None, &CExtPBus::KwTriggerDefaultNameList},
    {PBusKeyword::MachineTriggerReference, Setting::None, &CExtPBus::KwMachineTriggerReference},
    {PBusKeyword::RegisterCount, Setting::None, &CExtPBus::KwRegisterCount},
    {PBusKeyword::Spare, Setting::None, &CExtPBus::KwSessionNull},
};

CExtPBus::CExtPBus()
{
    UseKeywords(kwFuncPBus);
    for (Machine& machine : m_machines) {
        for (std::size_t slot = 0; slot < kPBusSlots; ++slot) {
            // At first each slot points at its own default trigger, slot 0 at kDefaultReference,
            // slot 1 at the one after it.
            machine.triggerRefs[slot] = static_cast<std::uint8_t>(kDefaultReference + slot);
        }
    }
    // The default names are ordered by reference, counted from kDefaultReference: first one "Trg"
    // name for each slot, then the named ones. "Play" therefore belongs to kDefaultReference +
    // kPBusSlots. Moving an entry changes the name shown for references already stored.
    for (std::size_t entry = 0; entry < kPBusSlots; ++entry) {
        StoreName(m_defaultNames[entry], os::format("Trg%d", static_cast<int>(entry)));
    }
    for (std::size_t entry = 0; entry < kNamedDefaults.size(); ++entry) {
        StoreName(m_defaultNames[kPBusSlots + entry], kNamedDefaults[entry]);
    }
}

bool CExtPBus::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    if (!BindState(m_state, CApplicationState::GetInstance(), cdCo, "PBus")) {
        SYSTEM_ERROR("State allocation error for module CD=0x%x CO=0x%x PBus", cdCo.cd, cdCo.co);
        return false;
    }
    // Sets every bit of the send mask, so timeline commands reach all the machines they name until
    // the Enable keyword narrows it.
    std::ranges::fill(WritableBytesOf(*m_state), 0xFF);
    // Must be bound before InitSessionPointer, which is handed the address of the port inside this
    // record.
    ASSERT_TEXT(BindState(m_ptEnvExtPBus, CEnvironmentState::GetInstance(), cdCo, "PBus"),
                "m_ptEnvExtPBus != NULL");
    InitSession();
    InitSessionPointer(0, {.folder = "/pbus/",
                           .type = m_ptEnvExtPBus->type,
                           .ports = {&m_ptEnvExtPBus->port, 1},
                           .typeKeyword = PBusKeyword::Type,
                           .portKeyword = PBusKeyword::Port});
    return true;
}

void CExtPBus::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *m_ptEnvExtPBus);
    TakeStoredType(m_ptEnvExtPBus->type, kSessionKeywords);
    // Runs last, since it unpacks what the read has just put into the record.
    UpdateInternalStructur();
}

int CExtPBus::SaveEnvironmentSettings(FILE* file)
{
    // The name and trigger keywords change the working copies only. Without this step the file
    // would get the values of the last load.
    UpdateEnvironStructur();
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *m_ptEnvExtPBus) < 0 ? -1 : 1;
}

void CExtPBus::AnnounceEnvSettings(bool save)
{
    AnnounceRecord(BytesOf(*m_ptEnvExtPBus), save);
}

void CExtPBus::UpdateInternalStructur()
{
    const TEnvExtPBus& env = *m_ptEnvExtPBus;
    for (std::size_t m = 0; m < kPBusMachines; ++m) {
        Machine& machine = m_machines[m];
        // Bit m of the mask belongs to machine m: 0x5 enables machines 0 and 2.
        machine.enable = (env.machineEnable.Get() >> m) & 1U;
        const std::string_view name = TextOf(env.machineNames[m]);
        // A stored name that begins with a question mark is replaced by "none"; an empty one stays
        // empty.
        StoreName(machine.name, name.starts_with('?') ? "none" : name);
        GetTriggerRef(m);
    }
    GetTriggerName();
}

// A stored reference that names no trigger becomes the slot's default.
void CExtPBus::GetTriggerRef(std::size_t machine)
{
    const TEnvExtPBus& env = *m_ptEnvExtPBus;
    for (std::size_t slot = 0; slot < kPBusSlots; ++slot) {
        const std::uint8_t reference = env.triggerRefs[machine][slot];
        // A stored 0xFF in slot 3, for instance, becomes kDefaultReference + 3.
        m_machines[machine].triggerRefs[slot] =
            ValidReference(reference) ? reference : static_cast<std::uint8_t>(kDefaultReference + slot);
    }
}

// A comma ends a name, a blank the list.
void CExtPBus::GetTriggerName()
{
    const TEnvExtPBus& env = *m_ptEnvExtPBus;
    std::size_t trigger = 0;
    std::string current;
    const auto endName = [&] {
        StoreName(m_triggerNames[trigger++], current);
        current.clear();
    };
    // Starts at 1 because element 0 is not part of the text. "Play,,Stop" gives trigger 0 "Play",
    // trigger 1 an empty name and trigger 2 "Stop". Triggers after the end of the list keep the
    // names they had.
    for (std::size_t i = 1; i < env.triggerNames.size() && trigger < kPBusSlots; ++i) {
        const char c = env.triggerNames[i];
        if (c == ',') {
            endName();
        } else if (c == ' ' || c == '\0') {
            // Each name is limited to eight characters; the rest up to the comma is dropped, as
            // are characters that cannot be printed.
            break;
        } else if (c > ' ' && c <= '~' && current.size() < kLongestName) {
            current += c;
        }
    }
    // The last name has no comma behind it and is stored here. An empty rest is no name and leaves
    // its trigger alone. The index is tested again because the loop may have ended with the table
    // full.
    if (trigger < kPBusSlots && !current.empty()) {
        endName();
    }
}

// The way back from UpdateInternalStructur. The enable mask is missing on purpose of the data
// flow: KwActivate writes it to the record directly.
void CExtPBus::UpdateEnvironStructur()
{
    TEnvExtPBus& env = *m_ptEnvExtPBus;
    std::string joined;
    for (std::size_t m = 0; m < kPBusMachines; ++m) {
        // Cleared first, so that a shorter name leaves no characters of the older one in the
        // record.
        env.machineNames[m].fill('\0');
        SetText(env.machineNames[m], NameOf(m_machines[m].name));
        env.triggerRefs[m] = m_machines[m].triggerRefs;
    }
    for (std::size_t trigger = 0; trigger < kPBusSlots; ++trigger) {
        // A comma goes before each name but the first, even when the name is empty; the position
        // in the list is what ties a name to its trigger.
        joined += (trigger == 0 ? "" : ",") + std::string(NameOf(m_triggerNames[trigger]));
    }
    env.triggerNames.fill('\0');
    SetText(env.triggerNames, joined);
}

// Each start of the session sends the serial settings again. The setup is two fixed bytes, parity,
// stop bits and trep, then the baud rate in the byte order the record holds it.
void CExtPBus::SessionInitCallback(std::uint8_t typeId)
{
    if (typeId != 0) {
        return;
    }
    const TSerialSettings& serial = m_ptEnvExtPBus->serial;
    std::vector<std::uint8_t> setup{kSetupMessage, kSetupPort, serial.parity, serial.stopBits, serial.trep};
    const ByteSpan baud = BytesOf(serial.baudRate);
    setup.insert(setup.end(), baud.begin(), baud.end());
    SessionMsg(0, setup);
}

// Incoming messages are only traced, and change nothing in this object. The limit is counted with
// the leading mark: 13 bytes are reported, 12 are not.
void CExtPBus::SessionMsgCallback(std::uint8_t typeId, const HapContent& message)
{
    const ByteSpan data = message.data;
    if (typeId == 0 && !data.empty() && data[0] == kLongMessageMark && data.size() > kLongestMessage &&
        Traces()) {
        DebugPrint("\nMessage too long\n");
    }
}

// Puts the message together in full and then cuts it to the wanted length. Number 5 for machine 0
// gives 21, the command, 05 00, 01 00 00 00. The low bytes come first, so a length of 7 drops bits
// 24 to 31 of the mask. The panel is passed on to SessionCommand, and 0 stands for none.
void CExtPBus::SendCommand(Command command, std::uint16_t number, std::uint32_t mask, std::size_t length,
                           std::uint32_t panel)
{
    const Le<std::uint16_t> numberField{number};
    const Le<std::uint32_t> maskField{mask};
    std::vector<std::uint8_t> message{kCommandMessage, command};
    for (const ByteSpan field : {BytesOf(numberField), BytesOf(maskField)}) {
        message.insert(message.end(), field.begin(), field.end());
    }
    // The minimum keeps resize from padding the message with zeros when a caller asks for more
    // than the fields hold.
    message.resize(std::min(length, kCommandLength));
    const char* const kind = command == Trigger ? "trigger" : command == Register ? "register" : "learn";
    SessionCommand(0, message, os::format("The P-Bus %s %d", kind, number), panel);
}

void CExtPBus::TimelineEvent(std::uint32_t machineMask, std::uint8_t type, std::uint16_t number)
{
    if (Traces()) {
        DebugPrint("\nTimeline  machine%d   type %d   Nr %d\n", machineMask, type, number);
    }
    // Translates the timeline's numbering: type 1 is a register, 2 a learn and 3 a trigger. Type 0
    // and those above 3 send nothing.
    constexpr std::array<std::uint8_t, 4> kCommandOfType{0, Register, Learn, Trigger};
    if (type == 0 || type >= kCommandOfType.size()) {
        return;
    }
    // The mask sent is what both sides allow: 0x6 from the timeline and a send mask of 0x2 leave
    // 0x2. A mask that ends up as 0 is still sent.
    SendCommand(static_cast<Command>(kCommandOfType[type]), number, machineMask & m_state->sendMask.Get(),
                kCommandLength);
}

// Common path of the three command keywords. A check request is answered with CHK_NONE whether or
// not the message also sets something. The number and the full mask are read in each case, also
// for a learn, whose outgoing message is shorter. The send mask is not applied here: what the
// panel names is what goes out.
void CExtPBus::FireFromPanel(CVideoObjectMsg& msg, Command command, std::size_t length)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (!msg.IsSet()) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint16_t number = reader.U16();
    const std::uint32_t mask = reader.U32();
    // For a trigger only the low byte of the number must name a user trigger: 0x0105 passes with
    // its 5, 0x0010 does not. The number is then sent whole. A message too short for number and
    // mask is dropped without a trace.
    if (!reader.Ok() || (command == Trigger && (number & 0xFF) > kLastUserTrigger)) {
        return;
    }
    const auto b = FirstBytes(msg);
    // Indexed by the value of the command, so the empty strings hold the places of values that are
    // no command. A new command value needs its place here.
    const char* const names[] = {"", "testSendSave", "testSendReg", "", "testSendTrig"};
    TraceKeyword(names[command], {b[0], b[1], b[2], b[3], b[4], b[5]});
    // The keyword is traced either way; the drive bit decides whether the machine hears of it.
    if (msg.bfd.drive) {
        // A command that the frame gives itself has no panel to tell.
        SendCommand(command, number, mask, length, msg.bfd.fromSocket ? msg.senderAddr.sin_addr.s_addr : 0);
    }
}

// A negative position leaves out the "pos" part.
void CExtPBus::TraceKeyword(const char* name, std::initializer_list<unsigned> values, int position) const
{
    if (!Traces()) {
        return;
    }
    DebugPrint("\n%s:", name);
    for (const unsigned value : values) {
        DebugPrint(" %x", value);
    }
    if (position >= 0) {
        DebugPrint(" pos %d\n", position);
    } else {
        DebugPrint(" \n");
    }
}

// A shorter message is filled up with zeros, so callers may index all six without asking for its
// length.
std::array<unsigned, 6> CExtPBus::FirstBytes(const CVideoObjectMsg& msg)
{
    std::array<unsigned, 6> bytes{};
    for (std::size_t i = 0; i < bytes.size() && i < msg.data.size(); ++i) {
        bytes[i] = msg.data[i];
    }
    return bytes;
}

// User triggers have names that can change, defaults have fixed ones. A default reference past the
// end of the table gives an empty string, so the result can always be printed. It points into this
// object and follows later renaming.
const char* CExtPBus::ReferencedName(std::uint8_t reference) const
{
    if (reference <= kLastUserTrigger) {
        return m_triggerNames[reference].data();
    }
    const std::size_t entry = reference - kDefaultReference;
    return entry < m_defaultNames.size() ? m_defaultNames[entry].data() : "";
}

void CExtPBus::KwPort(CVideoObjectMsg& msg)
{
    HandlePort(msg, m_ptEnvExtPBus->port, kSessionKeywords);
}

void CExtPBus::KwType(CVideoObjectMsg& msg)
{
    HandleType(msg, m_ptEnvExtPBus->type, kSessionKeywords);
}

void CExtPBus::KwMachine(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t machine = reader.U8();
        const std::uint8_t length = reader.U8();
        const std::string_view name = reader.Text(length);
        if (reader.Ok() && machine < kPBusMachines) {
            // A name that is too long is refused whole and not cut. The machine still becomes the
            // one that is answered, so the answer carries its old name.
            if (length <= kLongestName) {
                StoreName(m_machines[machine].name, name, msg.argumentClass);
            }
            // The answer below is built for the machine set last, also when a later message sets
            // nothing.
            m_answerMachine = machine;
            const auto b = FirstBytes(msg);
            TraceKeyword("test", {b[0], b[1], b[2], b[3], b[4], b[5]}, machine);
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        // The check goes over the names of all machines, not only the one being answered.
        msg.result = CheckNames(
            m_machines, msg.bfd.andInit, [](Machine & machine) -> auto& { return machine.name; });
    }
    const std::vector<std::uint8_t> name = NameField(m_machines[m_answerMachine].name);
    Answer(msg, m_answerMachine, ByteSpan(name));
}

void CExtPBus::KwTrigger(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t machine = reader.U8();
        const std::uint8_t slot = reader.U8();
        const std::uint8_t reference = reader.U8();
        if (reader.Ok() && machine < kPBusMachines && slot < kPBusSlots) {
            // An invalid reference becomes 0, the first user trigger. That differs from
            // GetTriggerRef, where an invalid stored one becomes the default of its slot.
            m_machines[machine].triggerRefs[slot] = ValidReference(reference) ? reference : 0;
            m_answerTriggerMachine = machine;
            m_answerSlot = slot;
            TraceKeyword("testTrig", {machine, slot, reference}, slot);
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    // Machine and slot come from the last valid set. Both were checked against their limits before
    // they were kept, so the lookup stays inside the arrays.
    Answer(msg, m_answerTriggerMachine, m_answerSlot,
           m_machines[m_answerTriggerMachine].triggerRefs[m_answerSlot]);
}

void CExtPBus::KwActivate(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        if (const std::uint32_t mask = reader.U32(); reader.Ok()) {
            // The mask goes to two places: to the record, which is saved and answered, and split
            // up into the flag of each machine. Both have to change together.
            m_ptEnvExtPBus->machineEnable = mask;
            for (std::size_t m = 0; m < kPBusMachines; ++m) {
                m_machines[m].enable = (mask >> m) & 1U;
            }
            // Traced in two halves, the low one first: 0x00050001 shows as 1 5.
            TraceKeyword("testEnable", {mask & 0xFFFFU, mask >> 16});
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
        for (Machine& machine : m_machines) {
            // A flag may be 0 or 1. With andInit each one is cleared and the result is
            // CHK_INIT_OK; otherwise only a wrong one is cleared, and the CHK_NOK it causes is not
            // undone by good ones after it.
            if (msg.bfd.andInit || machine.enable > 1) {
                machine.enable = 0;
                msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_NOK;
            }
        }
    }
    Answer(msg, m_ptEnvExtPBus->machineEnable);
}

void CExtPBus::KwCmdTrigger(CVideoObjectMsg& msg)
{
    FireFromPanel(msg, Trigger, kCommandLength);
}

void CExtPBus::KwCmdRegister(CVideoObjectMsg& msg)
{
    FireFromPanel(msg, Register, kCommandLength);
}

void CExtPBus::KwCmdLearn(CVideoObjectMsg& msg)
{
    FireFromPanel(msg, Learn, kLearnFromPanelLength);
}

// Replaces the mask that TimelineEvent applies. It is kept apart from the enable mask of
// KwActivate: this one is in the application state and does not touch the flags of the machines.
void CExtPBus::KwEnable(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        if (const std::uint32_t mask = reader.U32(); reader.Ok()) {
            m_state->sendMask = mask;
            TraceKeyword("testKwEnable", {mask & 0xFFFFU, mask >> 16});
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    Answer(msg, m_state->sendMask);
}

// Works like KwMachine, for the user triggers. Slots refer to a trigger by its number, so a new
// name shows at once for each slot that points to it. A name over eight characters is not stored.
void CExtPBus::KwTriggerName(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t trigger = reader.U8();
        const std::uint8_t length = reader.U8();
        const std::string_view name = reader.Text(length);
        if (reader.Ok() && trigger < kPBusSlots) {
            if (length <= kLongestName) {
                StoreName(m_triggerNames[trigger], name, msg.argumentClass);
            }
            m_answerTrigger = trigger;
            const auto b = FirstBytes(msg);
            TraceKeyword("testTrigname", {b[0], b[1], b[2]}, trigger);
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CheckNames(
            m_triggerNames, msg.bfd.andInit, [](auto& name) -> auto& { return name; });
    }
    const std::vector<std::uint8_t> name = NameField(m_triggerNames[m_answerTrigger]);
    Answer(msg, m_answerTrigger, ByteSpan(name));
}

void CExtPBus::KwMachineNameList(CVideoObjectMsg& msg)
{
    KwSessionNull(msg);
    // The list goes only to the one who asked, and only when an answer was asked for. The names
    // are first copied out of the machines because NameList needs a plain array of name fields.
    if (msg.bfd.feedbackUnicast) {
        std::array<std::array<char, 9>, kPBusMachines> names{};
        std::ranges::transform(m_machines, names.begin(), &Machine::name);
        const std::vector<std::uint8_t> list = NameList(names);
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, ByteSpan(list));
    }
}

void CExtPBus::KwTriggerNameList(CVideoObjectMsg& msg)
{
    KwSessionNull(msg);
    if (msg.bfd.feedbackUnicast) {
        const std::vector<std::uint8_t> list = NameList(m_triggerNames);
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, ByteSpan(list));
    }
}

void CExtPBus::KwTriggerDefaultNameList(CVideoObjectMsg& msg)
{
    KwSessionNull(msg);
    if (msg.bfd.feedbackUnicast) {
        // The position in this list is the reference minus kDefaultReference, which lets the
        // receiver match a name to a reference from KwMachineTriggerReference.
        const std::vector<std::uint8_t> list = NameList(m_defaultNames);
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, ByteSpan(list));
    }
}

void CExtPBus::KwMachineTriggerReference(CVideoObjectMsg& msg)
{
    KwSessionNull(msg);
    ByteReader reader = msg.Reader();
    const std::uint8_t machine = reader.U8();
    // The machine number is part of the question. If it is absent or out of range, no list of
    // references is sent.
    if (msg.bfd.feedbackUnicast && reader.Ok() && machine < kPBusMachines) {
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, machine,
                               static_cast<std::uint8_t>(kPBusSlots), m_machines[machine].triggerRefs);
    }
}

void CExtPBus::KwRegisterCount(CVideoObjectMsg& msg)
{
    KwSessionNull(msg);
    if (msg.bfd.feedbackUnicast) {
        // 4095 is 0x0FFF and goes out as FF 0F.
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword,
                               Le<std::uint16_t>{kRegisterCount});
    }
}

// Shows the enable mask of the record next to the flag of each machine, so the two can be
// compared. Addresses are printed through unsigned, which keeps only its own width of a longer
// pointer.
bool CExtPBus::OnShowState()
{
    const TEnvExtPBus& env = *m_ptEnvExtPBus;
    os::printf("\n----------------- ExtPBus state ----------------------");
    os::printf("\n name = '%s', this = %#x", GetName(),
               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
    os::printf("\n----------------- Environment -----------------------");
    os::printf("\n ptEnvExtPBus = %#x",
               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_ptEnvExtPBus)));
    ShowSessionSettings(env.type, env.port);
    ShowSerialSettings(env.serial);
    os::printf("\n----------------- Environment Trigger Name ---------------");
    for (std::size_t trigger = 0; trigger < kPBusSlots; ++trigger) {
        os::printf("\nTrig%d  %s", static_cast<int>(trigger), m_triggerNames[trigger].data());
    }
    os::printf("\n----------------- Environment Machine ---------------");
    os::printf("\n Enable = %x ", env.machineEnable.Get());
    os::printf("\n Device description: ");
    for (std::size_t m = 0; m < kPBusMachines; ++m) {
        const Machine& machine = m_machines[m];
        os::printf("\nDevice%d  %s", static_cast<int>(m), machine.name.data());
        os::printf("\nEnable%d  %d", static_cast<int>(m), machine.enable);
        for (std::size_t slot = 0; slot < kPBusSlots; ++slot) {
            os::printf("\nMa %d Trig%d  Ref %d", static_cast<int>(m), static_cast<int>(slot),
                       machine.triggerRefs[slot]);
            os::printf(" name %s", ReferencedName(machine.triggerRefs[slot]));
        }
    }
    os::printf("\n");
    return true;
}

namespace {

void TestTimeline(std::uint32_t machineMask, std::uint8_t type, std::uint16_t number)
{
    // Looks for the object with co 1 and does nothing if there is none. The call goes through
    // TimelineEvent, so the send mask applies as it does for a real sequence.
    if (auto* pbus = FindObject<CExtPBus>({kPBusCd, 1})) {
        pbus->TimelineEvent(machineMask, type, number);
    }
}

}  // namespace

SHELL_COMMAND(TestTimeline, "mask, type, number  fire a P-Bus command as a sequence would");

}  // namespace mixer
