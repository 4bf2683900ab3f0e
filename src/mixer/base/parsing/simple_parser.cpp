#include "mixer/base/parsing/simple_parser.h"

#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <cctype>

namespace mixer {
namespace {

constexpr std::size_t kMaxNameLength = 40;
constexpr std::size_t kMaxIntLength = 20;
constexpr std::size_t kMaxStringLength = 109;
constexpr std::int64_t kMaxRangeSpan = 65535;  // no list of the system is anywhere near this long

void EatWhite(std::string_view& rest)
{
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
}

bool IsEnd(std::string_view rest)
{
    EatWhite(rest);
    return rest.empty() || rest.front() == ';' || rest.front() == '\n' || rest.front() == '\r';
}

// Steps over blanks, and over the character if it comes next.
bool ParseDefChar(std::string_view& rest, char character)
{
    EatWhite(rest);
    if (!rest.starts_with(character)) {
        return false;
    }
    rest.remove_prefix(1);
    return true;
}

// Moves behind the next comma outside quotes; a comment ends the line.
void SkipToNextToken(std::string_view& rest)
{
    bool quoted = false;
    while (!rest.empty()) {
        const char character = rest.front();
        rest.remove_prefix(1);
        if (character == '"') {
            quoted = !quoted;
        } else if (!quoted && character == ',') {
            return;
        } else if (!quoted && character == ';') {
            rest = {};
        }
    }
}

bool IsNameCharacter(unsigned char character)
{
    return std::isalnum(character) != 0 || character == '_';
}

}  // namespace

int public_sparserError = 0;
SHELL_VARIABLE(public_sparserError, "not 0: print the errors found in settings files");

void CSimpleParser::OnError(int line, int /*column*/, const char* message)
{
    if (public_sparserError != 0) {
        os::printf("%s in line %i\n", message, line);
    }
}

int CSimpleParser::ToNumber(std::string_view digits)
{
    const bool negative = ParseDefChar(digits, '-');
    const std::uint32_t base = digits.starts_with('0') ? 8 : 10;
    std::uint32_t value = 0;
    for (const char character : digits) {
        const auto digit = static_cast<std::uint32_t>(character - '0');
        if (digit >= base) {
            break;
        }
        value = value * base + digit;
    }
    return static_cast<int>(negative ? 0 - value : value);
}

void CSimpleParser::ParseLine(std::string_view line)
{
    ++m_lineNumber;
    std::string_view rest = line.substr(0, line.find('\0'));

    const std::optional<std::string> section = ParseSectionKey(rest);
    const std::optional<std::string> key = section ? std::nullopt : ParseKey(rest);
    if ((section || key) && m_parameterExpected) {
        Error("warning, parameter expected");
    }
    if (section) {
        DetectSectionKey(section->c_str());
    } else if (key) {
        DetectEntryKey(key->c_str());
        ParseKeyValues(rest);
    }
    ParseContinuation(rest);
}

void CSimpleParser::ParseKeyValues(std::string_view& rest)
{
    m_parameterExpected = true;
    while (!IsEnd(rest) && ParseValue(rest, "warning, unexpected parameter, missing ','")) {
    }
}

void CSimpleParser::ParseContinuation(std::string_view& rest)
{
    if (ParseDefChar(rest, ',')) {
        if (m_parameterExpected) {
            Error("warning, unexpected ','");
        }
        m_parameterExpected = true;
    }
    while (!IsEnd(rest)) {
        if (!ParseValue(rest, "unexpected parameter, missing ','")) {
            SkipToNextToken(rest);
        }
    }
}

bool CSimpleParser::ParseValue(std::string_view& rest, const char* missingComma)
{
    const std::optional<IntRange> range = ParseMultiInt(rest);
    const std::optional<std::string> text = range ? std::nullopt : ParseString(rest);
    if (!range && !text) {
        return false;
    }
    if (!m_parameterExpected) {
        Error(missingComma);
    }
    m_parameterExpected = ParseDefChar(rest, ',');

    if (text) {
        DetectEntryString(text->c_str());
        return true;
    }
    for (std::int64_t value = range->first; value <= range->last; ++value) {
        DetectEntryInt(static_cast<int>(value));
    }
    return true;
}

std::optional<std::string> CSimpleParser::ParseName(std::string_view& rest)
{
    EatWhite(rest);
    const auto length =
        static_cast<std::size_t>(std::ranges::find_if_not(rest, IsNameCharacter) - rest.begin());
    if (length == 0) {
        return std::nullopt;
    }
    if (length > kMaxNameLength) {
        Error("Token too long");
    }
    const std::string name(rest.substr(0, std::min(length, kMaxNameLength)));
    rest.remove_prefix(name.size());
    return name;
}

std::optional<std::string> CSimpleParser::ParseSectionKey(std::string_view& rest)
{
    std::string_view ahead = rest;
    if (!ParseDefChar(ahead, '[')) {
        return std::nullopt;
    }
    std::optional<std::string> name = ParseName(ahead);
    if (!name || !ParseDefChar(ahead, ']')) {
        return std::nullopt;
    }
    rest = ahead;
    return name;
}

std::optional<std::string> CSimpleParser::ParseKey(std::string_view& rest)
{
    std::string_view ahead = rest;
    std::optional<std::string> name = ParseName(ahead);
    if (!name || !ParseDefChar(ahead, '=')) {
        return std::nullopt;
    }
    rest = ahead;
    return name;
}

// The sign and the digits; empty when there is neither.
std::string_view CSimpleParser::ParseInt(std::string_view& rest)
{
    EatWhite(rest);
    const std::size_t length =
        std::min(rest.find_first_not_of("0123456789", rest.starts_with('-') ? 1 : 0), rest.size());
    if (length > kMaxIntLength) {
        Error("Integer too long");
    }
    const std::string_view number = rest.substr(0, std::min(length, kMaxIntLength));
    rest.remove_prefix(number.size());
    return number;
}

std::optional<CSimpleParser::IntRange> CSimpleParser::ParseMultiInt(std::string_view& rest)
{
    std::string_view ahead = rest;
    const std::string_view from = ParseInt(ahead);
    if (from.empty()) {
        return std::nullopt;
    }
    const std::string_view to = ParseDefChar(ahead, '-') ? ParseInt(ahead) : from;
    EatWhite(ahead);
    if (to.empty() || !(IsEnd(ahead) || ahead.starts_with(','))) {
        return std::nullopt;
    }
    rest = ahead;
    return MakeRange(from, to);
}

CSimpleParser::IntRange CSimpleParser::MakeRange(std::string_view from, std::string_view to)
{
    if (from == "-" || to == "-") {
        Error("Error, digits expected");
        return {};
    }
    const IntRange range{std::min(ToNumber(from), ToNumber(to)), std::max(ToNumber(from), ToNumber(to))};
    if (range.last - range.first > kMaxRangeSpan) {
        Error("Error, range too large");
        return {};
    }
    return range;
}

std::optional<std::string> CSimpleParser::ParseString(std::string_view& rest)
{
    std::string_view ahead = rest;
    if (!ParseDefChar(ahead, '"')) {
        return std::nullopt;
    }
    const std::string_view text = ahead.substr(0, ahead.find('"'));
    if (text.size() > kMaxStringLength) {
        Error("String too long");
        return std::nullopt;
    }
    if (text.size() == ahead.size()) {
        return std::nullopt;
    }
    rest = ahead.substr(text.size() + 1);
    return std::string(text);
}

}  // namespace mixer
