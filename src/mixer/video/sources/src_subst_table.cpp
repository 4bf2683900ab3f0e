/*
 * Keeps an application's rules for replacing one video source by another. The rules live in slots
 * in the application state, and m_substitutes is a lookup map derived from them, so whatever
 * changes the slots must call InitTabArray afterwards. Keywords change the slots directly through
 * ApplyRule. The settings file goes through m_settingsBuffer instead: GenerateLine writes from a
 * copy taken at the header, and the OnEntry methods fill the buffer until DriveMySettings makes it
 * the live table.
 */
#include "mixer/video/sources/src_subst_table.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/sources/input_keywords.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstdio>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugTable = 0x10;

enum KeyCode
{
    kTableNameKey = 1,
    kSubstKey = 2
};

// The callbacks get an index into this table as `entry`, and tell the keys apart by the number
// found there. The names must match those that GenerateLine writes.
constexpr EntryKey kEntryKeys[] = {
    {CAppSettingsDriver::kSection, "TableName", kTableNameKey, 1, EParameterType::String},
    {CAppSettingsDriver::kSection, "Subst#", kSubstKey, 1, EParameterType::String},
};

// The section's lines: its header, the name, then one for each slot.
enum Line
{
    kHeaderLine,
    kNameLine,
    kFirstRuleLine
};

// A plain source may come with anything in its other three bytes.
_TVideoInputNumber Normalised(_TVideoInputNumber source)
{
    return source.IsExtended() ? source : _TVideoInputNumber{source.input};
}

bool IsListed(_TVideoInputNumber source)
{
    return GetInputListIndex(source, true, true) >= 0;
}

}  // namespace

constinit const KeywordTable<CSrcSubstTable> CSrcSubstTable::kwFuncSrcSubstTable{
    {SubstitutionKeyword::Null, Setting::None, &CSrcSubstTable::KwNull},
    {SubstitutionKeyword::SrcSubst, Setting::Application, &CSrcSubstTable::KwSrcSubst},
    {SubstitutionKeyword::TableName, Setting::Application, &CSrcSubstTable::KwTableName},
};

CSrcSubstTable::CSrcSubstTable() : CAppSettingsDriver(kEntryKeys)
{
    UseKeywords(kwFuncSrcSubstTable);
}

// On failure the pointer stays null. The methods that can be called without a message test it
// themselves.
bool CSrcSubstTable::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    m_ptSubsTabApp = CApplicationState::GetInstance()->Allocate<TSubsTabApp>(cdCo);
    if (m_ptSubsTabApp == nullptr) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::printf("Application state allocation error for module CD=0x%x CO=0x%x\n", cdCo.cd, cdCo.co);
    }
    return m_ptSubsTabApp != nullptr;
}

// The keyword handlers use m_ptSubsTabApp without a test of their own, so this is what keeps them
// from a null pointer.
void CSrcSubstTable::ParseMessage(CVideoObjectMsg& msg)
{
    if (ASSERT(m_ptSubsTabApp != nullptr)) {
        CVideoObject::ParseMessage(msg);
    }
}

// Only rebuilds the map and reports true whatever the slots hold; unsound rules are reported by
// CheckRules.
bool CSrcSubstTable::CheckStateDataConsistence(bool)
{
    if (m_ptSubsTabApp != nullptr) {
        InitTabArray();
    }
    return true;
}

void CSrcSubstTable::DriveState()
{
    if (m_ptSubsTabApp != nullptr) {
        InitTabArray();
    }
}

// Also decides what counts as a free slot: an entry that fails here gets no place in the map and
// no line in the file, and FindSourceInTab may hand it out again.
bool CSrcSubstTable::SubstitutionValid(const TSubsTabEntry& entry)
{
    return entry.source != entry.substitute && IsListed(entry.source) && IsListed(entry.substitute);
}

// If two slots name the same source, the later one wins.
void CSrcSubstTable::InitTabArray()
{
    m_substitutes.clear();
    for (const TSubsTabEntry& entry : m_ptSubsTabApp->substitution) {
        if (SubstitutionValid(entry)) {
            m_substitutes[Normalised(entry.source).Packed()] = entry.substitute;
        }
    }
}

// Takes one step only: with rules 5 to 7 and 7 to 9, source 5 gives 7. Without a rule,
// `replacement` is left untouched.
bool CSrcSubstTable::Substitute(_TVideoInputNumber source, _TVideoInputNumber& replacement)
{
    const auto rule = m_substitutes.find(Normalised(source).Packed());
    if (rule == m_substitutes.end()) {
        return false;
    }
    replacement = rule->second;
    return true;
}

// Looks for the source's own slot first, so that a changed rule replaces the old one instead of
// taking a second slot. Otherwise it gives the first free slot, or null when all hold valid rules.
// The comparison covers the whole source number, so callers pass it normalised.
TSubsTabEntry* CSrcSubstTable::FindSourceInTab(_TVideoInputNumber source)
{
    auto& slots = m_ptSubsTabApp->substitution;
    auto slot = std::ranges::find(slots, source, &TSubsTabEntry::source);
    if (slot == slots.end()) {
        slot = std::ranges::find_if_not(slots, SubstitutionValid);
    }
    return slot != slots.end() ? &*slot : nullptr;
}

void CSrcSubstTable::ApplyRule(TSubsTabEntry wanted, EArgClass ac)
{
    TSubsTabEntry* slot = FindSourceInTab(wanted.source);
    if (slot == nullptr) {
        SYSTEM_ERROR("source substitution table full. First delete at least one entry.\n");
        return;
    }
    if (wanted.substitute == TSubsTabEntry::kDeleted) {
        slot->Reset();
    } else {
        // The actuator works on a copy, so that a refused source does not spoil the rule already
        // in the slot.
        TSubsTabEntry rule = *slot;
        m_pActuate->InputNumber(rule.source, wanted.source, ac,
                                {.substitute = false, .noOptionsCheck = true});
        m_pActuate->InputNumber(rule.substitute, wanted.substitute, ac, {.substitute = false});
        // The actuator turns a source that it refuses into black, which would make a rule that nobody asked
        // for.
        if (IsStepClass(ac) || (rule.source == wanted.source && rule.substitute == wanted.substitute)) {
            *slot = rule;
        }
        // A rule from a source to itself is not valid, so asking for 5 to 5 removes the rule for
        // 5.
        if (!SubstitutionValid(*slot)) {
            slot->Reset();
        }
    }
    InitTabArray();
    // Sends what the slot now holds, not what was asked for. After a refusal the panels thus get
    // the old substitute back.
    m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, SubstitutionKeyword::SrcSubst, wanted.source,
                           slot->substitute);
}

int CSrcSubstTable::CheckRules(bool init)
{
    auto& slots = m_ptSubsTabApp->substitution;
    if (init) {
        slots = {};
        // The map would otherwise go on applying the rules just cleared.
        InitTabArray();
        return CHK_INIT_OK;
    }
    const auto isSound = [](const TSubsTabEntry& entry) {
        return entry.IsDefault() || SubstitutionValid(entry);
    };
    return std::ranges::all_of(slots, isSound) ? CHK_OK : CHK_NOK;
}

// A read gets no answer: panels learn the rules from the application file and from the updates.
void CSrcSubstTable::KwSrcSubst(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const auto wanted = reader.Read<TSubsTabEntry>();
        // A message too short for a whole rule is dropped, with neither feedback nor check.
        if (!reader.Ok()) {
            return;
        }
        ApplyRule({Normalised(wanted.source), Normalised(wanted.substitute)}, msg.argumentClass);
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CheckRules(msg.bfd.andInit);
    }
}

void CSrcSubstTable::KwTableName(CVideoObjectMsg& msg)
{
    Handle(msg, Name{m_ptSubsTabApp->name, GetName()});
}

bool CSrcSubstTable::Traces() const
{
    return CVideoObject::GetDebugLevel() > 2 && CVideoObject::Debugs(kDebugTable);
}

// Gives one line for each call and counts them in m_currentLine. A result of 0 means an unused
// slot with nothing to write, and the caller has to go on until kNoMoreLines.
int CSrcSubstTable::GenerateLine(std::span<char> line)
{
    if (Traces()) {
        os::printf("CSrcSubstTable :: GenerateLine (currentLine = %i)\n", m_currentLine);
    }
    const int number = m_currentLine++;
    if (number == kHeaderLine) {
        // The later lines read this copy, so a rule changed between two calls cannot leave the
        // file half old and half new.
        m_settingsBuffer = *m_ptSubsTabApp;
        return PrintLine(line, "[%s]\r\n", GetName());
    }
    if (number == kNameLine) {
        // A quote inside the name would end it early, and the rest would not parse.
        std::string name(TextOf(m_settingsBuffer.name));
        std::ranges::replace(name, '"', '_');
        return PrintLine(line, "TableName = \"%s\"\r\n", name.c_str());
    }
    const auto slot = static_cast<std::size_t>(number - kFirstRuleLine);
    if (slot >= m_settingsBuffer.substitution.size()) {
        return CLineInterface::kNoMoreLines;
    }
    if (!SubstitutionValid(m_settingsBuffer.substitution[slot])) {
        return 0;
    }
    const ByteSpan b = BytesOf(m_settingsBuffer.substitution[slot]);
    return PrintLine(line, "%s%d = \"0x%02x 0x%02x 0x%02x 0x%02x 0x%02x 0x%02x 0x%02x 0x%02x\"\r\n", "Subst",
                     static_cast<int>(slot + 1), b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
}

void CSrcSubstTable::OnEntryString(int, int entry, int parameter, const char* text)
{
    if (Traces()) {
        os::printf("%s.%s[%i] = %s\n", GetName(), kEntryKeys[entry].name, parameter, text);
    }
    if (kEntryKeys[entry].number == kTableNameKey) {
        m_pActuate->BNamePCString(m_settingsBuffer.name, text, AC_ABSOLUTE);
    }
}

void CSrcSubstTable::OnEntryStringNumberedKey(int, int keyNumber, int entry, int, const char* text)
{
    if (Traces()) {
        os::printf(" keyCode = %i string = %s\n", kEntryKeys[entry].number, text);
    }
    if (kEntryKeys[entry].number != kSubstKey) {
        SYSTEM_ERROR(" CSrcSubstTable::OnEntryStringNumberedKey  unknown keyCode\n");
        return;
    }
    auto& slots = m_settingsBuffer.substitution;
    TSubsTabEntry rule;
    std::uint8_t* b = WritableBytesOf(rule).data();
    // The conversion accepts the 0x prefix and skips blanks. It must yield all eight bytes, four
    // of source and four of substitute; with fewer, or with a key number outside the table, the
    // buffer keeps what it had. Key Subst3 goes to index 2. Validity is not tested here, as
    // InitTabArray passes over invalid rules.
    const int count = std::sscanf(text, "%hhx%hhx%hhx%hhx%hhx%hhx%hhx%hhx", b, b + 1, b + 2, b + 3, b + 4,
                                  b + 5, b + 6, b + 7);
    if (count == sizeof rule && keyNumber >= 1 && keyNumber <= std::ssize(slots)) {
        slots[keyNumber - 1] = rule;
    }
}

void CSrcSubstTable::DriveMySettings(int appNr)
{
    // Settings read for another application stay in the buffer and do not touch the live table.
    if (appNr == GetApplication()) {
        *m_ptSubsTabApp = m_settingsBuffer;
        InitTabArray();
    }
}

bool CSrcSubstTable::OnShowState()
{
    if (m_ptSubsTabApp == nullptr) {
        return false;
    }
    os::printf("\n%s: \"%s\"", GetName(), std::string(TextOf(m_ptSubsTabApp->name)).c_str());
    for (const TSubsTabEntry& entry : m_ptSubsTabApp->substitution) {
        if (SubstitutionValid(entry)) {
            const ByteSpan b = BytesOf(entry);
            os::printf("\nInput: %02x %02x %02x %02x to Input: %02x %02x %02x %02x", b[0], b[1], b[2], b[3],
                       b[4], b[5], b[6], b[7]);
        }
    }
    os::printf("\n");
    return true;
}

}  // namespace mixer
