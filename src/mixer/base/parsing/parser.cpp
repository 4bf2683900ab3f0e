#include "mixer/base/parsing/parser.h"

#include <array>
#include <climits>

namespace mixer {
namespace {

constexpr std::size_t kMaxNumberedKeyLength = 31;
constexpr int kAnyParameterCount = 1;

struct TypeRule
{
    int min = INT_MIN;
    int max = INT_MAX;
    const char* outOfRange = nullptr;
    const char* onString = nullptr;  // null where a text is accepted
};

constexpr const char* kStringExpected = "Error, illegal type, string expected";
constexpr const char* kIntExpected = "Error, int parameter expected";
constexpr const char* k12BitExpected = "Error, 12bit parameter expected";

// In the order of EParameterType.
constexpr std::array<TypeRule, 11> kTypeRules{{
    {},
    {},
    {0, 1, "Error, bool parameter out of range", "Error, bool parameter expected"},
    {0, 255, "Error, byte parameter out of range", "Error, byte parameter expected"},
    {-2048, 2047, "Error, signed 12bit parameter out of range", k12BitExpected},
    {-32768, 32767, "Error, signed int parameter out of range", kIntExpected},
    {.onString = kIntExpected},
    {0, 4095, "Error, unsigned 12bit parameter out of range", k12BitExpected},
    {0, 65535, "Error, unsigned int parameter out of range", kIntExpected},
    {.onString = kIntExpected},
    {INT_MAX, INT_MIN, kStringExpected},
}};

const TypeRule& RuleOf(EParameterType type)
{
    return kTypeRules[static_cast<std::size_t>(type)];
}

}  // namespace

CParser::CParser(std::span<const SectionKey> sections, std::span<const EntryKey> entries)
    : m_sectionKeyTab(sections), m_entryKeyTab(entries)
{
}

void CParser::OnEntryInt(int, int, int, int) {}

void CParser::OnEntryString(int, int, int, const char*) {}

void CParser::OnEntryIntNumberedKey(int, int, int, int, int) {}

void CParser::OnEntryStringNumberedKey(int, int, int, int, const char*) {}

int CParser::GetSectionKeyIndex(std::string_view name) const
{
    for (int row = 0; row < std::ssize(m_sectionKeyTab); ++row) {
        if (name == m_sectionKeyTab[row].name) {
            return row;
        }
    }
    return -1;
}

int CParser::GetEntryKeyIndex(std::string_view name, int section) const
{
    if (section < 0 || section >= std::ssize(m_sectionKeyTab)) {
        return -1;
    }
    for (int row = 0; row < std::ssize(m_entryKeyTab); ++row) {
        if (m_entryKeyTab[row].sectionId == m_sectionKeyTab[section].id && name == m_entryKeyTab[row].name) {
            return row;
        }
    }
    return -1;
}

EParameterType CParser::GetParameterType(int entry, int parameter) const
{
    const EntryKey& key = m_entryKeyTab[entry];
    if (key.parameterCount == kAnyParameterCount) {
        return key.type;
    }
    const bool listed = parameter < key.parameterCount && entry + parameter < std::ssize(m_entryKeyTab);
    return listed ? m_entryKeyTab[entry + parameter].type : EParameterType::None;
}

void CParser::DetectSectionKey(const char* name)
{
    m_entry = -1;
    m_section = GetSectionKeyIndex(name);
    if (m_section < 0) {
        Error("Error, illegal section key name");
    }
}

void CParser::DetectEntryKey(const char* name)
{
    m_keyNumber.reset();
    m_parameterCount = 0;
    m_entry = GetEntryKeyIndex(name, m_section);
    if (m_entry < 0) {
        DetectNumberedKey(name);
    }
    if (m_entry < 0) {
        Error("Error, illegal entry key name");
    }
}

void CParser::DetectNumberedKey(std::string_view name)
{
    const std::size_t stemLength = name.find_last_not_of("0123456789") + 1;
    if (stemLength == name.size() || name.size() > kMaxNumberedKeyLength) {
        return;
    }
    m_keyNumber = ToNumber(name.substr(stemLength));
    m_entry = GetEntryKeyIndex(std::string(name.substr(0, stemLength)) + '#', m_section);
}

// The index of the value that has just been found, unless it is to be dropped.
std::optional<int> CParser::NextParameter()
{
    if (m_entry < 0) {
        return std::nullopt;
    }
    const int limit = m_entryKeyTab[m_entry].parameterCount;
    if (limit != kAnyParameterCount && m_parameterCount >= limit) {
        Error("Error, too many parameters");
        return std::nullopt;
    }
    return m_parameterCount++;
}

void CParser::DetectEntryInt(int value)
{
    const std::optional<int> parameter = NextParameter();
    if (!parameter) {
        return;
    }
    const EParameterType type = GetParameterType(m_entry, *parameter);
    if (const TypeRule& rule = RuleOf(type); value < rule.min || value > rule.max) {
        Error(rule.outOfRange);
        return;
    }
    if (type == EParameterType::None) {
        Error(kStringExpected);
    }

    if (m_keyNumber) {
        OnEntryIntNumberedKey(m_section, *m_keyNumber, m_entry, *parameter, value);
    } else {
        OnEntryInt(m_section, m_entry, *parameter, value);
    }
}

void CParser::DetectEntryString(const char* text)
{
    const std::optional<int> parameter = NextParameter();
    if (!parameter) {
        return;
    }
    if (const char* refusal = RuleOf(GetParameterType(m_entry, *parameter)).onString) {
        Error(refusal);
    } else if (m_keyNumber) {
        OnEntryStringNumberedKey(m_section, *m_keyNumber, m_entry, *parameter, text);
    } else {
        OnEntryString(m_section, m_entry, *parameter, text);
    }
}

}  // namespace mixer
