// The environment's tables: source substitution, the soft patch panel and the serial tally assignment.
#include "mixer/system/environment/mf_environment.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/hardware/registers/input_patch_panel_tab.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "platform/io/console.h"

#include <algorithm>
#include <optional>

namespace mixer {
namespace {

using Kw = EnvironmentKeyword;

// Upper limit for both sides of the patch panel: it bounds the logical index into the table as
// well as the physical input stored there.
constexpr std::uint8_t kLastPatchedInput = kNumPatchPanelEntries - 1;

// Entry 0 needs a real table number, while the eight others start at kSubstituteAsDefault. Each
// value is written out because an entry without an initializer would become 0, which selects table
// 0.
constexpr std::array<std::uint8_t, kNumSubstitutionEntries> kDefaultSubstitution{0,
                                                                                 kSubstituteAsDefault,
                                                                                 kSubstituteAsDefault,
                                                                                 kSubstituteAsDefault,
                                                                                 kSubstituteAsDefault,
                                                                                 kSubstituteAsDefault,
                                                                                 kSubstituteAsDefault,
                                                                                 kSubstituteAsDefault,
                                                                                 kSubstituteAsDefault};

// An entry of the input table is an input's index, or one of two values that the tally device interprets.
constexpr std::uint16_t kLastTallyInput = 62;
constexpr std::uint16_t kTallyInputSpecial = 510;

// The position is the tally bit and the value is the input assigned to it: bit 8 gets input 0, bit
// 31 gets input 19, and bit 7 gets kTallyInputSpecial.
constexpr std::array<std::uint16_t, kNumSerialTallyInBits> kDefaultTallyInputs{
    41, 42, 43, 44, 45, 46, 47, kTallyInputSpecial,
    0,  1,  2,  3,  4,  5,  6,  7,
    8,  9,  10, 11, 12, 13, 14, 48,
    38, 39, 40, 15, 16, 17, 18, 19,
    20, 21, 22, 23, 24, 25, 26, 27};

constexpr std::size_t kShowColumns = 4;

bool IsTallyBit(std::uint16_t value)
{
    return value <= kMaxSerialTallyBit;
}

// The accepted values are not one continuous range, so a plain upper limit would not do: 62 passes
// and 510 passes, but 63 is refused unless it equals kMaxSerialTallyBit.
bool IsTallyInput(std::uint16_t value)
{
    return value <= kLastTallyInput || value == kTallyInputSpecial || value == kMaxSerialTallyBit;
}

// Gives every entry that `keep` refuses its own index, and tells whether there was one.
template <typename Row, typename Keep>
bool ResetToIdentity(Row& row, Keep keep)
{
    // Set for each refused entry, even if it already held its own index. With a predicate that
    // refuses everything the result is therefore true for a row that is not empty.
    bool changed = false;
    for (std::size_t index = 0; index < row.size(); ++index) {
        if (!keep(row[index])) {
            row[index] = static_cast<Plain<typename Row::value_type>>(index);
            changed = true;
        }
    }
    return changed;
}

// Unconditional form for setters that start from a straight row. It drops the result, which would
// say nothing here.
template <typename Row>
void ResetToIdentity(Row& row)
{
    ResetToIdentity(row, [](auto) { return false; });
}

struct TallyEntry
{
    std::uint8_t color = 0;
    std::uint16_t index = 0;
    std::uint16_t value = 0;
};

// The entry that a command names, if there is such an entry. A read need not carry a value.
std::optional<TallyEntry> ReadTallyEntry(const CVideoObjectMsg& msg, std::size_t rowSize)
{
    // Each call starts a new reader at the first byte, so a handler may have parsed the same
    // message before.
    ByteReader reader = msg.Reader();
    TallyEntry entry;
    entry.color = reader.U8();
    entry.index = reader.U16();
    // A set without a value has to fail, so it reads in any case and leaves the reader not Ok. A
    // read without one keeps value 0, which passes the callers' range checks.
    if (msg.IsSet() || reader.Remaining() >= sizeof(entry.value)) {
        entry.value = reader.U16();
    }
    // Callers index the table with color and index directly, so both are bounded here.
    if (!reader.Ok() || entry.color >= kNumTallyColors || entry.index >= rowSize) {
        return std::nullopt;
    }
    return entry;
}

struct TallyRowCommand
{
    std::uint8_t color = 0;
    std::vector<std::uint16_t> values;
};

std::optional<TallyRowCommand> ReadTallyRow(const CVideoObjectMsg& msg, std::size_t rowSize)
{
    ByteReader reader = msg.Reader();
    TallyRowCommand command;
    command.color = reader.U8();
    // The count in the message is cut to the row size before the values are read. A count of 50
    // for a row of 40 reads 40 values and ignores the rest, and a count of 0 gives an empty list.
    command.values.resize(std::min<std::size_t>(reader.U16(), rowSize));
    std::ranges::generate(command.values, [&] { return reader.U16(); });
    // Checked after all values are read, so a message shorter than its count is refused as a whole
    // and no partial row reaches the table.
    if (!reader.Ok() || command.color >= kNumTallyColors) {
        return std::nullopt;
    }
    return command;
}

// Takes the values over the start of the row; one that is not valid becomes its own index.
template <typename Row>
void StoreTallyRow(Row& row, const std::vector<std::uint16_t>& values, bool (*isValid)(std::uint16_t))
{
    // The loop runs over the values, not over the row: entries behind the last value stay as they
    // are. The list must not be longer than the row, which ReadTallyRow ensures.
    for (std::size_t index = 0; index < values.size(); ++index) {
        row[index] = isValid(values[index]) ? values[index] : static_cast<std::uint16_t>(index);
    }
}

void StoreDefaultTallyInputs(SerialTallyRow<kNumSerialTallyInBits>& row)
{
    for (std::size_t index = 0; index < row.size(); ++index) {
        row[index] = kDefaultTallyInputs[index];
        os::printf("idx %zu assign %i\n", index, kDefaultTallyInputs[index]);
    }
}

// An init takes precedence: the output check marks all rows as corrected during an init, and that
// must not be reported as CHK_NOK.
int TallyCheckResult(bool init, bool invalid)
{
    if (init) {
        return CHK_INIT_OK;
    }
    return invalid ? CHK_NOK : CHK_OK;
}

template <typename Table>
void ShowTallyTable(const char* direction, bool active, const Table& table)
{
    os::printf("\nTQ5162 %s assignment table %s", direction, active ? "(ACTIVE)" : "(NOT ACTIVE)");
    os::print("\n Bit RED GRN YEL   | Bit RED GRN YEL   | Bit RED GRN YEL   ");
    const int lines = static_cast<int>(table.front().size() / kShowColumns);
    for (int line = 0; line < lines; ++line) {
        os::print("\n");
        for (int bit = line; bit < std::ssize(table.front()); bit += lines) {
            const int red = table[TALLY_TYPE_RED][bit];
            const int green = table[TALLY_TYPE_GREEN][bit];
            const int yellow = table[TALLY_TYPE_YELLOW][bit];
            // One line covers three colors, so the x appears as soon as one of them differs from
            // the bit number.
            const bool straight = red == bit && green == bit && yellow == bit;
            os::printf(" %03i %03i %03i %03i %c |", bit, red, green, yellow, straight ? ' ' : 'x');
        }
    }
}

}  // namespace

void CMfEnvironment::ShowTables() const
{
    const _TMfEnvrnmEnvironment& settings = *m_ptMfEnvrnm;
    ShowTallyTable("output", settings.serialTallyAssignActive != 0, settings.serialTallyAssignTab);
    ShowTallyTable("intput", settings.serialTallyInAssignActive != 0, settings.serialTallyInAssignTab);

    // The substitution array is one flat list: the default at 0, then kBankCount program entries,
    // then kBankCount preset entries. The offsets passed below must follow that layout.
    const auto showEntries = [&](const char* heading, std::size_t first, std::size_t count) {
        os::print(heading);
        for (const std::uint8_t table : std::span(settings.inputSubstitution).subspan(first, count)) {
            os::printf(" %02i", table);
        }
    };
    os::print("\n input substitution tables:");
    showEntries("\nDEFAULT TABLE    :", 0, 1);
    showEntries("\nPGM TABLE PP..ME3:", 1, kBankCount);
    showEntries("\nPST TABLE PP..ME3:", 1 + kBankCount, kBankCount);
}

// Hands over the complete array, also after a change of one entry, so both substitution keywords
// can share it.
void CMfEnvironment::DriveSubstitution() const
{
    ASSERT_TEXT(m_pActuate->SetSubstitutionTables(m_ptMfEnvrnm->inputSubstitution), "FALSE");
}

// Works on entry 0 alone. As that entry is also part of the array, the array keyword is marked
// too, or its receivers would keep the old default.
void CMfEnvironment::KwInputSubstitution(CVideoObjectMsg& msg)
{
    Handle(msg, Index{m_ptMfEnvrnm->inputSubstitution.front(), kLastSubstitutionTable},
           {.after = [this] { AnnounceEnvSettings(true); },
            .alsoMarks = {Kw::InputSubstitutionArray},
            .drive = [this] { DriveSubstitution(); }});
}

bool CMfEnvironment::SetSubstitutionEntry(const CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t index = reader.U8();
    const std::uint8_t table = reader.U8();
    if (!reader.Ok()) {
        return false;
    }
    // Entry 0 is the default table itself, so its limit is the last real table. The other entries
    // may go up to kSubstituteAsDefault.
    m_pActuate->BIndexArray(m_ptMfEnvrnm->inputSubstitution, index, table, msg.argumentClass,
                            index == 0 ? kLastSubstitutionTable : kSubstituteAsDefault);
    AnnounceEnvSettings(true);
    MarkFeedback(msg, {Kw::InputSubstitutionArray, Kw::InputSubstitution});
    return true;
}

void CMfEnvironment::KwInputSubstitutionArray(CVideoObjectMsg& msg)
{
    auto& entries = m_ptMfEnvrnm->inputSubstitution;
    // A set that is too short ends here, without an answer and without driving anything.
    if (msg.IsSet() && !SetSubstitutionEntry(msg)) {
        return;
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->BIndexArrayCheck(entries, kSubstituteAsDefault, msg.bfd.andInit,
                                                  kDefaultSubstitution);
        // The check above applies one limit to all entries, which would let entry 0 keep
        // kSubstituteAsDefault. It gets table 0 instead, before the answer and the drive use it.
        if (entries.front() > kLastSubstitutionTable) {
            entries.front() = 0;
        }
    }
    IndexArray{entries, kSubstituteAsDefault}.Answer(msg, *this);
    if (msg.bfd.drive) {
        DriveSubstitution();
    }
}

// Flag and table go to the patch panel first; the log in/out map is updated last, when the panel
// has both.
void CMfEnvironment::DrivePatchPanel()
{
    CInputPatchPanelTab* patchPanel = CInputPatchPanelTab::GetInstance();
    patchPanel->SetActive(m_ptMfEnvrnm->inputPatchPanelActive != 0);
    patchPanel->SetTable(kNumPatchPanelEntries, m_ptMfEnvrnm->inputPatchPanelTab.data());
    CLogInOutMap::GetInstance()->SetMainInputTab();
}

void CMfEnvironment::KwInputPatchPanelActivate(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Flag{m_ptMfEnvrnm->inputPatchPanelActive}, [&] {
        // A read only answers. The panel and the map are touched for a set alone.
        if (msg.IsSet()) {
            CInputPatchPanelTab::GetInstance()->SetActive(m_ptMfEnvrnm->inputPatchPanelActive != 0);
            CLogInOutMap::GetInstance()->SetMainInputTab();
        }
    });
}

void CMfEnvironment::KwInputPatchPanelSet(CVideoObjectMsg& msg)
{
    // Nothing is verified per entry; the check of this table is done by KwInputPatchPanelSetAll.
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t logical = reader.U8();
    // A read names only the logical input. Reading a second byte for it would make the reader fail
    // and suppress the answer.
    const std::uint8_t physical = msg.IsSet() ? reader.U8() : 0;
    if (!reader.Ok() || logical > kLastPatchedInput) {
        return;
    }

    auto& table = m_ptMfEnvrnm->inputPatchPanelTab;
    if (msg.IsSet()) {
        m_pActuate->BIndex(table[logical], physical, msg.argumentClass, {0, kLastPatchedInput});
        // Logical input 0 stays on physical input 0. A set of 0 to 5 is stored and at once undone
        // here, so the answer and the drive below report 0.
        table.front() = 0;
        AnnounceEnvSettings(true);
        MarkFeedback(msg, {Kw::InputPatchPanelSetAll});
    }
    Answer(msg, logical, table[logical]);
    if (msg.IsSet() && msg.bfd.drive) {
        CInputPatchPanelTab::GetInstance()->SetLogToPhys(logical, table[logical], true);
        CLogInOutMap::GetInstance()->SetMainInputTab();
    }
}

bool CMfEnvironment::SetPatchPanel(const CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    // The count is limited to the table size before the bytes are taken. A message that is too
    // short fails before the table is touched, so the old assignment survives.
    const ByteSpan physical = reader.Bytes(std::min<std::size_t>(reader.U8(), kNumPatchPanelEntries));
    if (!reader.Ok()) {
        return false;
    }
    auto& table = m_ptMfEnvrnm->inputPatchPanelTab;
    // Starting from identity gives a defined value to inputs that the message leaves out or sets
    // out of range. With the bytes 9, 5, 2 the table becomes 0, 5, 2, 3, 4 and so on; the 9 is
    // skipped because the loop starts at 1.
    ResetToIdentity(table);
    for (std::size_t logical = 1; logical < physical.size(); ++logical) {
        if (physical[logical] <= kLastPatchedInput) {
            table[logical] = physical[logical];
        }
    }
    AnnounceEnvSettings(true);
    MarkFeedback(msg);
    return true;
}

void CMfEnvironment::KwInputPatchPanelSetAll(CVideoObjectMsg& msg)
{
    auto& table = m_ptMfEnvrnm->inputPatchPanelTab;
    if (msg.IsSet() && !SetPatchPanel(msg)) {
        return;
    }
    // An init discards the whole table, while a plain check replaces only entries above
    // kLastPatchedInput and reports CHK_NOK if it found one.
    if (msg.bfd.check && msg.bfd.andInit) {
        ResetToIdentity(table);
        msg.result = CHK_INIT_NOK;
    } else if (msg.bfd.check) {
        const bool corrected =
            ResetToIdentity(table, [](std::uint8_t input) { return input <= kLastPatchedInput; });
        msg.result = corrected ? CHK_NOK : CHK_OK;
    }
    Answer(msg, std::uint8_t{kNumPatchPanelEntries}, table);
    if (msg.IsSet() && msg.bfd.drive) {
        DrivePatchPanel();
    }
}

// Remembers which color row changed, so that a later multicast of the row keyword sends just those
// rows. The single-entry handlers pass the row keyword too. With unicast feedback no row is
// recorded.
void CMfEnvironment::NoteTallyChange(const CVideoObjectMsg& msg, ChangedRows& rows, int color, Kw rowKeyword)
{
    AnnounceEnvSettings(true);
    if (!msg.bfd.feedbackUnicast) {
        SetFeedbackBit(rowKeyword);
        rows.set(static_cast<std::size_t>(color));
    }
}

// A read gets the row that it names, the panels get the rows that have changed.
template <typename Table>
void CMfEnvironment::AnswerTallyRows(const CVideoObjectMsg& msg, const Table& table, ChangedRows& rows)
{
    for (std::uint8_t color = 0; color < kNumTallyColors; ++color) {
        // Color is the first byte of a row command, so it can be compared without parsing the
        // rest. An empty message asks for no row.
        const bool asked = msg.bfd.feedbackUnicast && !msg.data.empty() && msg.data.front() == color;
        const bool due = msg.bfd.feedbackMulticast && rows.test(color);
        if (asked || due) {
            Answer(msg, color, static_cast<std::uint16_t>(table[color].size()), table[color]);
        }
    }
    // Cleared only once the multicast has gone out. A unicast read in between leaves the recorded
    // rows waiting.
    if (msg.bfd.feedbackMulticast) {
        rows.reset();
    }
}

void CMfEnvironment::KwSerialTallyOutAssignActive(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Flag{m_ptMfEnvrnm->serialTallyAssignActive});
}

void CMfEnvironment::KwSerialTallyInAssignActive(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Flag{m_ptMfEnvrnm->serialTallyInAssignActive});
}

void CMfEnvironment::KwSerialTallyOutAssign(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    const std::optional<TallyEntry> entry = ReadTallyEntry(msg, kNumSerialTallyOutBits);
    // A refused message gets no answer. The range check also covers a read that carries a value.
    if (!entry || !IsTallyBit(entry->value)) {
        return;
    }
    auto& stored = m_ptMfEnvrnm->serialTallyAssignTab[entry->color][entry->index];
    if (msg.IsSet()) {
        stored = entry->value;
        NoteTallyChange(msg, m_changedOutRows, entry->color, Kw::SerialTallyOutAssignAll);
    }
    Answer(msg, entry->color, entry->index, stored);
}

void CMfEnvironment::KwSerialTallyOutAssignAll(CVideoObjectMsg& msg)
{
    auto& table = m_ptMfEnvrnm->serialTallyAssignTab;
    if (msg.IsSet()) {
        const std::optional<TallyRowCommand> command = ReadTallyRow(msg, kNumSerialTallyOutBits);
        if (!command) {
            return;
        }
        // Entries behind the end of a short list return to their own index: the values 4, 4 give
        // 4, 4, 2, 3 and so on. An empty list makes the whole row straight.
        ResetToIdentity(table[command->color]);
        StoreTallyRow(table[command->color], command->values, IsTallyBit);
        NoteTallyChange(msg, m_changedOutRows, command->color, Kw::SerialTallyOutAssignAll);
    }
    if (msg.bfd.check) {
        bool corrected = false;
        for (auto& row : table) {
            // The compound assignment does not short-circuit, so later rows are still corrected
            // after a first hit. During an init the predicate refuses every entry, which resets
            // all rows.
            corrected |=
                ResetToIdentity(row, [&](std::uint16_t bit) { return !msg.bfd.andInit && IsTallyBit(bit); });
        }
        msg.result = TallyCheckResult(msg.bfd.andInit, corrected);
    }
    AnswerTallyRows(msg, table, m_changedOutRows);
}

void CMfEnvironment::KwSerialTallyInAssign(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    // Every set is shown on the console, also one that is then refused.
    if (ByteReader reader = msg.Reader(); msg.IsSet()) {
        // Braces matter here: they fix the evaluation order from left to right, so color, index
        // and value are read in the order of the message.
        const TallyEntry asked{reader.U8(), reader.U16(), reader.U16()};
        if (reader.Ok()) {
            os::printf("\ncol =%03x, index=%03x, val=%03x", asked.color, asked.index, asked.value);
        }
    }
    const std::optional<TallyEntry> entry = ReadTallyEntry(msg, kNumSerialTallyInBits);
    if (!entry) {
        return;
    }
    // That special value can be given only with a whole row.
    if (!IsTallyInput(entry->value) || entry->value == kTallyInputSpecial) {
        return;
    }
    auto& stored = m_ptMfEnvrnm->serialTallyInAssignTab[entry->color][entry->index];
    if (msg.IsSet()) {
        stored = entry->value;
        NoteTallyChange(msg, m_changedInRows, entry->color, Kw::SerialTallyInAssignAll);
    }
    Answer(msg, entry->color, entry->index, stored);
}

void CMfEnvironment::KwSerialTallyInAssignAll(CVideoObjectMsg& msg)
{
    auto& table = m_ptMfEnvrnm->serialTallyInAssignTab;
    if (msg.IsSet()) {
        const std::optional<TallyRowCommand> command = ReadTallyRow(msg, kNumSerialTallyInBits);
        if (!command) {
            return;
        }
        // An empty list is the request for the default row; StoreTallyRow then has nothing to
        // copy. A list that is short but not empty replaces only the start of the row, unlike for
        // the outputs.
        if (command->values.empty()) {
            StoreDefaultTallyInputs(table[command->color]);
        }
        StoreTallyRow(table[command->color], command->values, IsTallyInput);
        NoteTallyChange(msg, m_changedInRows, command->color, Kw::SerialTallyInAssignAll);
    }
    if (msg.bfd.check) {
        const auto isValid = [](const auto& row) { return std::ranges::all_of(row, IsTallyInput); };
        msg.result = TallyCheckResult(msg.bfd.andInit, !std::ranges::all_of(table, isValid));
    }
    AnswerTallyRows(msg, table, m_changedInRows);
}

}  // namespace mixer
