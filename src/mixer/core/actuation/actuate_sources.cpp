// The actuator's operations on source selections, and the list of all valid sources.
#include "mixer/core/actuation/actuate.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

// In stepping order.
constexpr Range kPlainSources[] = {{0x00, 0x60}, {0x80, 0x8E}, {0xB8, 0xBD}, {0x90, 0x92}, {0x98, 0x99},
                                   {0xA0, 0xA4}, {0xB0, 0xB4}, {0xC0, 0xCB}, {0xD0, 0xF2}};
// Each of these objects has two outputs, so the five of them give ten extended sources per bank.
constexpr std::uint8_t kObjectsWithOutputs[] = {BankCo::Crossbar, BankCo::Key1, BankCo::Key1 + 1,
                                                BankCo::Key1 + 2, BankCo::Key1 + 3};
// The plain groups hold 97 + 15 + 6 + 3 + 2 + 5 + 5 + 12 + 35 = 180 sources, at positions 0 to
// 179. Four banks of ten extended sources follow, up to 219. Both numbers must be adapted when a
// group changes.
constexpr int kFirstExtInputIndex = 180;
constexpr int kLastInputIndex = 219;

// Built at compile time, so a source too many is a compile error and not a write past the end. All
// plain sources must come before the extended ones, as the lookup and the limits for stepping rely
// on that border.
constexpr auto inputList = [] {
    std::array<_TVideoInputNumber, kLastInputIndex + 1> list{};
    std::size_t count = 0;
    for (const Range group : kPlainSources) {
        for (int input = group.min; input <= group.max; ++input) {
            list[count++] = {static_cast<std::uint8_t>(input)};
        }
    }
    for (std::uint8_t bank = 0; bank < kBankCount; ++bank) {
        for (const std::uint8_t co : kObjectsWithOutputs) {
            list[count++] = {kExtendedInput, {bank, co}, 1};
            list[count++] = {kExtendedInput, {bank, co}, 2};
        }
    }
    return list;
}();
static_assert(!inputList[kFirstExtInputIndex - 1].IsExtended() &&
              inputList[kFirstExtInputIndex].IsExtended());
// Fails when there are too few sources, because the unused entries at the end stay plain.
static_assert(inputList.back().IsExtended());

// The list position of each plain source, or -1.
constexpr auto inputHashTable = [] {
    std::array<std::int16_t, 256> positions{};
    positions.fill(-1);
    for (std::int16_t position = 0; position < kFirstExtInputIndex; ++position) {
        positions[inputList[position].input] = position;
    }
    return positions;
}();

constexpr std::uint8_t kLastSubstitutionTable = 15;
constexpr int kDefaultTable = 0;
constexpr int kFirstProgramTable = 1;
// The order in m_subsTab: 0 is the default, 1 to 4 are the program tables and 5 to 8 the preset
// tables.
constexpr int kFirstPresetTable = kFirstProgramTable + kBankCount;

}  // namespace

int GetInputListIndex(_TVideoInputNumber input, bool extended, bool ignoreFF)
{
    // Plain sources are found whatever the flags say. kExtendedInput must stay outside the plain
    // groups, or extended sources would end here as well.
    if (const int position = inputHashTable[input.input]; position >= 0) {
        return position;
    }
    // ignoreFF only keeps the assertion quiet; the source still counts as not found.
    ASSERT(extended || ignoreFF);
    if (!extended) {
        return -1;
    }
    // Compares the whole source with bank, object and output, since the input byte is the same for
    // all extended ones.
    const auto found = std::find(inputList.begin() + kFirstExtInputIndex, inputList.end(), input);
    return found != inputList.end() ? static_cast<int>(found - inputList.begin()) : -1;
}

// The entry belongs to the constant list, so the pointer stays valid and must not be freed.
const _TVideoInputNumber* GetInputListEntry(_TVideoInputNumber input, bool extended, bool ignoreFF)
{
    const int position = GetInputListIndex(input, extended, ignoreFF);
    return position >= 0 ? &inputList[position] : nullptr;
}

bool CActuate::SelfSourced(std::uint8_t me, std::uint8_t input) const
{
    // Without a bank, or while no source definition is plugged in, nothing counts as self-sourced.
    return me != kNoBank && s_pcInputDefinition != nullptr && s_pcInputDefinition->GetMeOfInput(input) == me;
}

void CActuate::CheckVideoInputOptions(_TVideoInputNumber& input, _TVideoInputNumber fallback) const
{
    if (!ASSERT_TEXT(s_availability != nullptr, "pcSysCfg") || s_availability->VideoInputAvailable(input)) {
        return;
    }
    // The fallback may have become unavailable too, so it is tested as well before black is taken.
    input = s_availability->VideoInputAvailable(fallback) ? fallback : _TVideoInputNumber{};
}

void CActuate::CheckVideoInputOptions(std::uint8_t& input, std::uint8_t fallback) const
{
    _TVideoInputNumber source{input};
    CheckVideoInputOptions(source, {fallback});
    // Nothing is lost by keeping only the byte: the fallback and black are both plain.
    input = source.input;
}

void CActuate::SetSource(_TVideoInputNumber& dest, _TVideoInputNumber value, const SourceOptions& options)
{
    if (!value.IsExtended() && SelfSourced(options.me, value.input)) {
        // A refused source leaves the selection alone, unless that one is fed by the same ME as
        // well; then it becomes black.
        if (SelfSourced(options.me, dest.input)) {
            dest = {};
        }
    } else if (const auto* entry = GetInputListEntry(value, options.extended, options.ignoreFF)) {
        dest = *entry;
    }
}

void CActuate::StepSource(_TVideoInputNumber& dest, std::uint8_t step, int lastIndex,
                          const SourceOptions& options)
{
    // Position 0 is also where a step lands when the present selection is not in the list; its
    // distance is then not used.
    std::uint8_t position = 0;
    if (const int current = GetInputListIndex(dest, options.extended, options.ignoreFF); current >= 0) {
        position = static_cast<std::uint8_t>(current);
        // The step is signed: 0xFF from position 97 goes to 96, that is from source 0x80 back to
        // 0x60. The highest position, 219, still fits into the byte.
        BIndex(position, step, AC_INCREMENT, {0, lastIndex}, options.wrap);
    }
    SetSource(dest, inputList[position], {.me = options.me});
}

// Only a set is substituted: the value of a step is a distance, not a source.
_TVideoInputNumber CActuate::InputNumber(_TVideoInputNumber& dest, _TVideoInputNumber value, EArgClass ac,
                                         const SourceOptions& options)
{
    if (IgnoresAnswer(ac, __func__)) {
        return dest;
    }
    // Kept for the availability check at the end, which goes back to it.
    const _TVideoInputNumber before = dest;
    if (IsSetClass(ac)) {
        if (options.substitute) {
            // Comes first, so that the list and the self-source rule judge the source that will
            // really be selected.
            SubstituteSource(value, options.table);
        }
        SetSource(dest, value, options);
        // A refused value must not leave behind a selection that is no longer valid either.
        if (GetInputListIndex(dest, true, true) < 0 || SelfSourced(options.me, dest.input)) {
            dest = {};
        }
    } else if (IsStepClass(ac)) {
        // A user without extended sources would find one it stepped onto refused by its check at the next
        // start, and lose its whole state.
        StepSource(dest, value.input, options.extended ? kLastInputIndex : kFirstExtInputIndex - 1, options);
    } else if (m_debugLevel > 2) {
        DebugPrint("CActuate::InputNumber: AC not supported!\n");
    }
    // Also reached by classes that change nothing. A selection that has become unavailable then
    // turns black, because `before` is that same source.
    if (!options.noOptionsCheck) {
        CheckVideoInputOptions(dest, before);
    }
    Trace(__func__, value.Packed(), ac, dest.Packed());
    return dest;
}

std::uint8_t CActuate::InputNumber(std::uint8_t& dest, std::uint8_t value, EArgClass ac,
                                   const SourceOptions& options)
{
    if (IgnoresAnswer(ac, __func__)) {
        return dest;
    }
    _TVideoInputNumber source{dest};
    if (IsSetClass(ac)) {
        if (options.substitute) {
            SubstituteSource(value, options.table);
        }
        // The marker alone names no source and is in no list, so SetSource() would refuse it. It
        // is stored only for users that allow it with ignoreFF; for others the selection stays.
        if (value != kExtendedInput) {
            SetSource(source, {value}, options);
        } else if (options.ignoreFF) {
            source = {value};
        }
    } else if (IsStepClass(ac)) {
        // A byte has no room for bank, object and output, so steps end at the last plain source,
        // position 179, whatever options.extended says.
        StepSource(source, value, kFirstExtInputIndex - 1, options);
    }
    if (!options.noOptionsCheck) {
        CheckVideoInputOptions(source, {dest});
    }
    dest = source.input;
    Trace(__func__, value, ac, dest);
    return dest;
}

int CActuate::InputNumberCheck(_TVideoInputNumber& value, bool init, const SourceOptions& options)
{
    if (init) {
        value = {};
        return CHK_INIT_OK;
    }
    // Decided before the value is changed, as only an unlisted source counts as damage. A
    // self-sourced or unavailable one is turned to black and still gives CHK_OK.
    const bool listed = GetInputListIndex(value, options.extended, options.ignoreFF) >= 0;
    if (!listed || SelfSourced(options.me, value.input)) {
        value = {};
    }
    if (!options.noOptionsCheck) {
        CheckVideoInputOptions(value, {});
    }
    return listed ? CHK_OK : CHK_NOK;
}

int CActuate::InputNumberCheck(std::uint8_t& value, bool init, const SourceOptions& options)
{
    // Must come before the common check, which would not find the marker in the list and would
    // replace it with black.
    if (!init && value == kExtendedInput && options.ignoreFF) {
        return CHK_OK;
    }
    _TVideoInputNumber source{value};
    const int result = InputNumberCheck(source, init, options);
    value = source.input;
    return result;
}

std::uint8_t CActuate::BNCInput(std::uint8_t& dest, std::uint8_t value, EArgClass ac, bool allowZero)
{
    const std::uint8_t before = dest;
    // Looks at the value after the operation, so a step is covered as well: from 1, a step of -1
    // gives 0, which becomes 1 again if zero is not allowed.
    if (BIndex(dest, value, ac, {0, UINT8_MAX}) == 0 && !allowZero) {
        dest = 1;
    }
    CheckVideoInputOptions(dest, before);
    return dest;
}

int CActuate::BNCInputCheck(std::uint8_t& value, bool init, bool allowZero)
{
    const std::uint8_t def = allowZero ? 0 : 1;
    // With this maximum no byte is out of range, so the result is CHK_OK, or CHK_INIT_OK on init.
    // The availability check below may change the value but not the result.
    const int result = BIndexCheck(value, UINT8_MAX, init, def);
    CheckVideoInputOptions(value, def);
    return result;
}

bool CActuate::SetSubstitutionTables(ByteSpan tables)
{
    // A block of any other size is refused as a whole, and the old tables stay.
    if (!ASSERT_TEXT(tables.size() == m_subsTab.size(), "FALSE")) {
        return false;
    }
    std::ranges::copy(tables, m_subsTab.begin());
    // Only the default is corrected here, because the others fall back to it without a further
    // test. 0 means no substitution.
    if (m_subsTab[kDefaultTable] > kLastSubstitutionTable) {
        m_subsTab[kDefaultTable] = 0;
    }
    return true;
}

// A bus whose own table number is out of range follows the default table.
int CActuate::GetSubstabIndex(SubstitutionChoice choice) const
{
    if (choice.bank >= kBankCount || choice.bus == SubstitutionBus::Default) {
        return kDefaultTable;
    }
    // For bank 2 this gives 1 + 2 = 3 for program and 5 + 2 = 7 for preset.
    const int index =
        (choice.bus == SubstitutionBus::Program ? kFirstProgramTable : kFirstPresetTable) + choice.bank;
    // Table number 0 is in range: such a bus has no substitution and does not follow the default.
    return m_subsTab[index] <= kLastSubstitutionTable ? index : kDefaultTable;
}

bool CActuate::SubstituteSource(_TVideoInputNumber& input, SubstitutionChoice choice) const
{
    const std::uint8_t number = m_subsTab[GetSubstabIndex(choice)];
    // Tables apply to plain sources only; an extended one passes unchanged.
    if (number == 0 || input.IsExtended()) {
        return false;
    }
    auto* table = FindObject<CSourceSubstitutionIfc>({Cd::Substitution, number});
    // A table object that is not found leaves the source as it is. Source and result are the same
    // variable.
    return table != nullptr && table->Substitute(input, input);
}

bool CActuate::SubstituteSource(std::uint8_t& input, SubstitutionChoice choice) const
{
    _TVideoInputNumber source{input};
    const bool found = SubstituteSource(source, choice);
    input = source.input;
    return found;
}

bool CActuate::OnShowState()
{
    os::printf("------%s - State-------this=%p-----------------------------------\n", GetName(),
               static_cast<void*>(this));
    os::printf("m_subsTab = ");
    // The headings depend on the order of the tables: they come before index 0, 1 and 5.
    for (int index = 0; index < static_cast<int>(m_subsTab.size()); ++index) {
        if (index == kDefaultTable) {
            os::printf("\nDEFAULT TABLE    :");
        } else if (index == kFirstProgramTable) {
            os::printf("\nPGM TABLE PP..ME3:");
        } else if (index == kFirstPresetTable) {
            os::printf("\nPST TABLE PP..ME3:");
        }
        os::printf(" %02i", m_subsTab[index]);
    }
    os::printf("\n");
    return true;
}

}  // namespace mixer
