/*
 * Answers the diagnosis object's messages through a table that leads from a keyword to its
 * handler. A handler first deals with a set and calls MarkFeedback, then goes on to the part that
 * serves a check or a requested feedback, so one message can pass through both. Settings live in
 * the block behind ptEnvDiagnose and are announced when set, while error counts, a waiting debug
 * command and the LAN test block are held in members. Trap target settings are also passed to the
 * SNMP device if there is one.
 */
#include "mixer/base/logging/transition_error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/ip_address.h"
#include "mixer/core/messaging/message_check.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/hardware/snmp/snmp_device.h"
#include "mixer/system/diagnosis/diagnose_base.h"
#include "mixer/system/lan/device_table.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>

namespace mixer {
namespace {

using Kw = DiagnoseKeyword;
using TrapTarget = _TEnvDiagnose::TrapTarget;

// What one feedback run holds behind a long message header and an address.
constexpr std::size_t kLongHeaderSize = 3;
constexpr std::size_t kMaxLanTestSize =
    CMsgBox::kMaxFeedbackSize - kLongHeaderSize - CVideoObjectMsg::LENGTH_OFFSET;

int s_RuntimeDiagnosisDebug = 0;
int s_LanTestDebug = 0;

// Touches the result only when the message asks for a check, so a handler can call it on its way
// to the answer without a test of its own.
void AnswerNoCheck(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void TraceDebugCommand(const char* command)
{
    if (s_RuntimeDiagnosisDebug != 0) {
        os::printf("\n%s %s_TransErrorLogging", "KwRuntimeDebug", command);
    }
}

}  // namespace

SHELL_VARIABLE(s_RuntimeDiagnosisDebug, "not 0: say when a panel switches the transition error log");
SHELL_VARIABLE(s_LanTestDebug, "not 0: print a dot for each LAN test block");

// The second column matters beyond the table: ParseMessage announces the settings block only for
// keywords marked Setting::Environment.
constinit const KeywordTable<CDiagnoseBase> CDiagnoseBase::kwFuncDiagnose{
    {Kw::Null, Setting::None},
    {Kw::Diagnostics, Setting::Operational, &CDiagnoseBase::KwDiagnostics},
    {Kw::ClearEvents, Setting::Operational, &CDiagnoseBase::KwClearEvents},
    {Kw::RedundantPowerSupply, Setting::Environment, &CDiagnoseBase::KwRedundantPowerSupply},
    {Kw::DiagnosisEnable, Setting::Environment, &CDiagnoseBase::KwDiagnosisEnable},
    {Kw::DiagnosisDisableMask, Setting::Environment, &CDiagnoseBase::KwDiagnosisDisableMask},
    {Kw::RuntimeDebug, Setting::None, &CDiagnoseBase::KwRuntimeDebug},
    {Kw::TrapTargetIPAddress, Setting::Environment, &CDiagnoseBase::KwTrapTargetIPAddress},
    {Kw::TrapTargetCommunity, Setting::Environment, &CDiagnoseBase::KwTrapTargetCommunity},
    {Kw::MessageCheck, Setting::None, &CDiagnoseBase::KwMessageCheck},
    {Kw::LanTest, Setting::None, &CDiagnoseBase::KwLanTest},
};

// The base class goes first, so the announcement shows the block as the message left it. A read
// without the drive bit announces nothing. Other messages pass on their actuate bit, so a read
// that only drives announces with false.
void CDiagnoseBase::ParseMessage(CVideoObjectMsg& msg)
{
    CVideoObject::ParseMessage(msg);
    if (kwFuncDiagnose.SettingOf(msg.keyword) != Setting::Environment) {
        return;
    }
    if (msg.argumentClass != AC_READ || msg.bfd.drive) {
        AnnounceEnvSettings(msg.bfd.actuate);
    }
}

// Every device on the LAN reports its counts with this keyword.
void CDiagnoseBase::KwDiagnostics(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint32_t value = reader.U32();
        if (!reader.Ok()) {
            return;
        }
        std::uint32_t both = 0;
        // The target starts at 0 and not at the counts held so far, so an earlier report has no
        // part in the result.
        m_pActuate->DIndex(both, value, msg.argumentClass, UINT32_MAX);
        // The low 16 bits come first and the high 16 bits second: 0x00020005 gives 5 and 2.
        const Counts counts{static_cast<std::uint16_t>(both), static_cast<std::uint16_t>(both >> 16)};
        const std::uint32_t sender = msg.senderAddr.sin_addr.s_addr;
        // The device table takes the counts of any sender, but m_ownCounts must hold this device's
        // alone, because the multicast answer below sends them as its report.
        if (sender == CIPAddress::GetInstance()->MyLongMFAddress().sin_addr.s_addr) {
            m_ownCounts = counts;
        }
        CDeviceTable::GetInstance()->SetDeviceErrorCount(sender, counts.errors, counts.fatalErrors);
        MarkFeedback(msg);
    }
    if (msg.bfd.feedbackMulticast) {
        m_pCommandSender->Send(Route::Multicast, AC_ANSWER, m_tCdCo, msg.keyword, m_ownCounts.errors,
                               m_ownCounts.fatalErrors);
    }
}

void CDiagnoseBase::HandleSwitch(CVideoObjectMsg& msg, std::uint8_t& setting)
{
    // The value from before the message is kept, so setting a switch to the state it already has
    // makes the after step announce with false.
    const std::uint8_t before = setting;
    Handle(msg, Flag{setting}, {.after = [&] { AnnounceEnvSettings(setting != before); }});
}

void CDiagnoseBase::KwRedundantPowerSupply(CVideoObjectMsg& msg)
{
    HandleSwitch(msg, ptEnvDiagnose->RedundantPowerSupply);
}

void CDiagnoseBase::KwDiagnosisEnable(CVideoObjectMsg& msg)
{
    HandleSwitch(msg, ptEnvDiagnose->DiagnosisEnable);
}

void CDiagnoseBase::KwDiagnosisDisableMask(CVideoObjectMsg& msg)
{
    Le<std::uint32_t>& mask = ptEnvDiagnose->DiagnosisDisableMask;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint32_t value = reader.U32();
        if (!reader.Ok()) {
            return;
        }
        // The comparison has to come before the store; afterwards the two values would be equal.
        const bool changed = value != mask;
        mask = value;
        AnnounceEnvSettings(changed);
        MarkFeedback(msg);
    }
    AnswerNoCheck(msg);
    Answer(msg, mask);
}

// A command is taken only from a socket and only while no earlier one is waiting. It then stays in
// m_pendingDebugCommand until a message asks for multicast feedback, which passes it to the panels
// and makes room for the next.
void CDiagnoseBase::KwRuntimeDebug(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && msg.bfd.fromSocket) {
        ByteReader reader = msg.Reader();
        const auto command = reader.Read<RuntimeDebugCommand>();
        // A command that arrives while another waits is neither run nor remembered: a stop sent
        // before the start was passed on leaves the log running.
        if (!reader.Ok() || m_pendingDebugCommand != RuntimeDebugCommand::None) {
            return;
        }
        RunDebugCommand(command);
        MarkFeedback(msg);
    }
    AnswerNoCheck(msg);
    if (msg.bfd.feedbackMulticast && m_pendingDebugCommand != RuntimeDebugCommand::None) {
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, m_pendingDebugCommand);
        // Cleared once sent, so the panels hear of a command one time and the next one can be
        // accepted.
        m_pendingDebugCommand = RuntimeDebugCommand::None;
    }
}

void CDiagnoseBase::RunDebugCommand(RuntimeDebugCommand command)
{
    switch (command) {
    case RuntimeDebugCommand::StartTransErrorLog:
        TraceDebugCommand("START");
        CTransitionErrorBox::GetInstance();
        // Emptied before it is enabled, so the new log does not begin with entries of an earlier
        // run.
        CTransitionErrorBox::ClearTransErrorBox();
        CTransitionErrorBox::EnableTransErrorBox();
        break;
    case RuntimeDebugCommand::StopTransErrorLog:
        TraceDebugCommand("STOP");
        CTransitionErrorBox::DisableTransErrorBox();
        break;
    default:
        // Leaves before the assignment below, so an unknown command is not left pending and the
        // panels are told nothing.
        return;
    }
    m_pendingDebugCommand = command;
}

void CDiagnoseBase::KwTrapTargetIPAddress(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t index = reader.U8();
        const std::uint32_t address = reader.U32();
        // The index comes from the message and selects an array element, so it is tested before
        // anything is stored. A short message or an index of kNumTrapTargets or more changes
        // nothing and gets no answer.
        if (!reader.Ok() || index >= kNumTrapTargets) {
            return;
        }
        ptEnvDiagnose->trapTargets[index].IPAddress = address;
        if (m_snmpDevice != nullptr) {
            m_snmpDevice->SetTrapTargetIPAddress(index, address);
        }
        TrapTargetSet(msg, m_changedAddresses, index);
    }
    CheckAndReportTargets(msg, m_changedAddresses,
                          [](const TrapTarget& target) { return BytesOf(target.IPAddress); });
}

void CDiagnoseBase::KwTrapTargetCommunity(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t index = reader.U8();
        const std::string_view text = reader.CountedText();
        if (!reader.Ok() || index >= kNumTrapTargets) {
            return;
        }
        auto& community = ptEnvDiagnose->trapTargets[index].Community;
        m_pActuate->BNamePCString(community, text, AC_ABSOLUTE);
        if (m_snmpDevice != nullptr) {
            // The name is read back from the block, so the device gets what BNamePCString kept
            // rather than the raw text. The temporary string supplies the closing zero and lives
            // until the call returns.
            m_snmpDevice->SetTrapTargetCommunity(index, std::string(TextOf(community)).c_str());
        }
        TrapTargetSet(msg, m_changedCommunities, index);
    }
    CheckAndReportTargets(msg, m_changedCommunities, [](const TrapTarget& target) {
        // Sends the count byte and the characters in use: a name of 6 characters goes out as 7
        // bytes, without the unused rest of the field.
        return BytesOf(target.Community).first(1 + TextOf(target.Community).size());
    });
}

// The bit set here is what makes CheckAndReportTargets report the target, so a set that skipped
// this step would stay unreported.
void CDiagnoseBase::TrapTargetSet(const CVideoObjectMsg& msg, TargetSet& changed, std::size_t index)
{
    changed.set(index);
    AnnounceEnvSettings(true);
    MarkFeedback(msg);
}

// Only a target that has changed is reported, even to a read.
void CDiagnoseBase::CheckAndReportTargets(CVideoObjectMsg& msg, TargetSet& changed,
                                          FunctionRef<ByteSpan(const TrapTarget&)> valueOf)
{
    AnswerNoCheck(msg);
    // Without a feedback request the change bits stay set, and the report waits for a later
    // message that asks for one.
    if (!msg.AnyFeedback()) {
        return;
    }
    for (std::uint8_t index = 0; index < kNumTrapTargets; ++index) {
        if (changed.test(index)) {
            // Several sets of one target before a report end in a single answer that carries the
            // latest value.
            changed.reset(index);
            Answer(msg, index, valueOf(ptEnvDiagnose->trapTargets[index]));
        }
    }
}

void CDiagnoseBase::KwMessageCheck(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || !msg.bfd.fromSocket) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint16_t kind = reader.U16();
    const auto command = reader.Read<ECheckCommand>();
    const std::uint32_t value = reader.U32();
    if (!reader.Ok()) {
        return;
    }
    // Made with the first complete message and then kept, so that later messages meet the same
    // checker.
    if (m_pCMessageCheck == nullptr) {
        m_pCMessageCheck = std::make_unique<CMessageCheck>();
    }
    // Sender address and kind form the stream together, so two senders that use the same kind can
    // be told apart.
    m_pCMessageCheck->Evaluate(CMessageCheck::StreamId(msg.senderAddr.sin_addr.s_addr, kind), command, value);
}

// A read brings its block along and gets it back; a set has it echoed to all panels.
void CDiagnoseBase::KwLanTest(CVideoObjectMsg& msg)
{
    // An answer must not replace the block held here, and the length field needs its two bytes
    // before StoreLanTestBlock reads it.
    if (msg.bfd.actuate && msg.argumentClass != AC_ANSWER && msg.data.size() >= sizeof(std::uint16_t)) {
        StoreLanTestBlock(msg.data);
        MarkFeedback(msg);
    }
    // Taken after the store, because assign may move the vector's storage and an earlier span
    // would then point to the old place.
    const ByteSpan block = m_lanTestBlock;
    if (msg.bfd.feedbackUnicast) {
        m_lanTestSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, block);
    }
    if (msg.bfd.feedbackMulticast) {
        m_lanTestSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, block);
    }
}

void CDiagnoseBase::StoreLanTestBlock(ByteSpan block)
{
    const std::size_t claimed = ByteReader(block).U16();
    // The least of the three wins: a block that claims 100 bytes but brings 60 is kept as 60, if
    // the limit is no lower. The claim comes from 16 bits, so the result fits the cast.
    const auto size = static_cast<std::uint16_t>(std::min({claimed, block.size(), kMaxLanTestSize}));
    m_lanTestBlock.assign(block.begin(), block.begin() + size);
    // The length actually kept replaces the claimed one, so the block sent back describes itself.
    // A claim of 0 or 1 leaves no room for the field and is stored without it.
    if (size >= sizeof size) {
        std::ranges::copy(BytesOf(size), m_lanTestBlock.begin());
    }
    if (s_LanTestDebug != 0) {
        os::print(".");
    }
}

}  // namespace mixer
