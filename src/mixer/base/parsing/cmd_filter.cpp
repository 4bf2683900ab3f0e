#include "mixer/base/parsing/cmd_filter.h"

#include "platform/io/console.h"

#include <algorithm>
#include <charconv>

namespace mixer {
namespace {

constexpr std::size_t kMaxRules = 3;
constexpr std::size_t kMaxFilters = 4;
constexpr std::size_t kMaxPositions = 20;

// -1 for a character that is no hexadecimal digit.
int ToDez(char character)
{
    int value = -1;
    std::from_chars(&character, &character + 1, value, 16);
    return value;
}

bool IsOneOf(char character, std::string_view signs)
{
    return signs.find(character) != signs.npos;
}

bool Error(std::string_view text, std::size_t position, const char* message)
{
    constexpr std::size_t kCaretLimit = 40;
    constexpr int kQuoteColumn = 10;
    os::printf("Error in '%.*s' at pos %zu. %s\n", static_cast<int>(text.size()), text.data(), position,
               message);
    if (position < kCaretLimit) {
        os::printf("%*s^\n", static_cast<int>(position) + kQuoteColumn, "");
    }
    return false;
}

}  // namespace

bool CByteFilter::CByteFilterRule::Eval(bool resultSoFar, std::uint8_t value) const
{
    const bool holds = (comp == '=' && value == byte) || (comp == '!' && value != byte) ||
                       (comp == '<' && value < byte) || (comp == '>' && value > byte);
    return join == '|' ? resultSoFar || holds : resultSoFar && holds;
}

// A rule that the end of the term cuts short is dropped.
bool CByteFilter::Parse(std::string_view text)
{
    enum class Expect
    {
        ComparisonOrDigit,
        HighDigit,
        LowDigit,
        Join
    };

    m_rules.clear();
    Expect expect = Expect::ComparisonOrDigit;
    CByteFilterRule rule;
    for (std::size_t position = 0; position < text.size() && text[position] != ' '; ++position) {
        const char character = text[position];
        const int digit = ToDez(character);
        if (expect == Expect::Join && IsOneOf(character, "&|")) {
            rule = {.join = character};
            expect = Expect::ComparisonOrDigit;
        } else if (expect == Expect::ComparisonOrDigit && IsOneOf(character, "=!<>")) {
            rule.comp = character;
            expect = Expect::HighDigit;
        } else if (expect == Expect::Join || digit < 0) {
            return Error(text, position, "unexpected symbol");
        } else if (expect != Expect::LowDigit) {
            rule.byte = static_cast<std::uint8_t>(digit << 4);
            expect = Expect::LowDigit;
        } else if (m_rules.size() == kMaxRules) {
            return Error(text, position + 1, "to many rules");
        } else {
            rule.byte |= digit;
            m_rules.push_back(rule);
            expect = Expect::Join;
        }
    }
    return true;
}

bool CByteFilter::IsInFilter(std::uint8_t value) const
{
    bool result = true;
    for (const CByteFilterRule& rule : m_rules) {
        result = rule.Eval(result, value);
    }
    return result;
}

std::string CByteFilter::Text() const
{
    std::string text;
    for (const CByteFilterRule& rule : m_rules) {
        text.append(rule.join != '\0' ? 1 : 0, rule.join);
        text.append(rule.comp != '=' ? 1 : 0, rule.comp);
        text += os::format("%02X", rule.byte);
    }
    return text;
}

bool CCmdFilter::Parse(std::string_view expression)
{
    std::vector<Term> terms;
    for (std::size_t position = 0; !expression.empty(); ++position) {
        if (terms.size() == kMaxFilters) {
            os::printf("parse error: to many expressions!");
            return false;
        }
        if (position == kMaxPositions) {
            os::printf("parse error: to many (*) expressions!");
            return false;
        }

        expression.remove_prefix(std::min(expression.find_first_not_of(' '), expression.size()));
        if (expression.starts_with('*')) {
            expression.remove_prefix(1);
            continue;
        }
        terms.push_back({position});
        if (!terms.back().filter.Parse(expression)) {
            return false;
        }
        expression.remove_prefix(std::min(expression.find(' '), expression.size()));
    }
    m_terms = std::move(terms);
    return true;
}

bool CCmdFilter::IsInFilter(std::uint8_t argClass, ByteSpan body) const
{
    return std::ranges::all_of(m_terms, [&](const Term& term) {
        if (term.position == 0) {
            return term.filter.IsInFilter(argClass);
        }
        return term.filter.IsInFilter(term.position <= body.size() ? body[term.position - 1] : 0);
    });
}

std::string CCmdFilter::Text() const
{
    std::string text;
    for (const Term& term : m_terms) {
        text += term.filter.Text() + ' ';
    }
    return text;
}

}  // namespace mixer
