/*
 * Takes one line apart from left to right, without going back: the parser holds a view of the
 * unread rest, and its methods cut accepted characters off the front. Parse picks the statement's
 * form, reads operands or a script path, then an optional redirection and semicolon, and insists
 * that nothing but a comment follows. Names are not looked up here; an operand that is a name
 * stays one until the line is run. A line that breaks the grammar ends in a LineError, so no
 * half-filled statement comes back.
 */
#include "platform/shell/statement.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace os::shell {
namespace {

// Beyond this a real number has no integer form.
constexpr double kLargestConvertible = 9e18;

bool IsNameStart(unsigned char character)
{
    return std::isalpha(character) || character == '_';
}

bool IsNamePart(unsigned char character)
{
    // The colon lets a name be written as "module:name", the second form that FindSymbol knows.
    return std::isalnum(character) || character == '_' || character == ':' || character == '.';
}

bool IsNumberPart(unsigned char character)
{
    // Deliberately wide: letters admit 0x1F and 1.5e-3, and a slip such as 12abc is taken as one
    // word, which ParseNumber then rejects whole.
    return std::isalnum(character) || character == '.' || character == '-' || character == '+';
}

bool IsPathPart(unsigned char character)
{
    return !std::isspace(character) && character != '>' && character != ';';
}

Value IntegerValue(std::int64_t number)
{
    return {Kind::Integer, number, static_cast<double>(number)};
}

// Decimal, 0x hexadecimal, 0 octal, or a real number with a point.
Value ParseNumber(const std::string& word)
{
    char* end = nullptr;
    // A successful strtoull leaves errno alone, so an old error would otherwise make a good number
    // fail below.
    errno = 0;
    if (word.find('.') != std::string::npos) {
        const double real = std::strtod(word.c_str(), &end);
        // The whole word must have been used. The limit lies below 2^63, about 9.22e18, because
        // casting a larger real to the integer is undefined.
        if (*end == '\0' && std::fabs(real) < kLargestConvertible) {
            return {Kind::Real, static_cast<std::int64_t>(real), real};
        }
    } else {
        // The unsigned parse takes the full 64 bits, and the cast gives them a sign:
        // 0xffffffffffffffff becomes -1, and "-5" wraps round and comes back as -5. Base 0 reads
        // 010 as 8.
        const auto integer = static_cast<std::int64_t>(std::strtoull(word.c_str(), &end, 0));
        if (*end == '\0' && errno == 0) {
            return IntegerValue(integer);
        }
    }
    throw LineError("not a number: " + word);
}

class Parser
{
public:
    explicit Parser(std::string_view line) : m_rest(line) {}

    Statement Parse()
    {
        Statement statement;
        if (AtEnd()) {
            return statement;
        }
        if (Accept("<")) {
            statement.form = Statement::Form::Script;
            statement.name = Path();
        } else {
            ParseUse(statement);
        }

        // The longer token goes first: Accept(">") would also match the start of ">>", and Path
        // would then find a ">" and no file name.
        statement.appendOutput = Accept(">>");
        if (statement.appendOutput || Accept(">")) {
            statement.outputPath = Path();
        }
        Accept(";");
        if (!AtEnd()) {
            Fail();
        }
        return statement;
    }

private:
    void ParseUse(Statement& statement)
    {
        if (!IsNameStart(Peek())) {
            Fail();
        }
        statement.name = TakeWhile(IsNamePart);
        if (Accept("=")) {
            statement.form = Statement::Form::Assignment;
            statement.operands.push_back(ParseOperand());
            return;
        }

        statement.form = Statement::Form::Use;
        const bool bracketed = Accept("(");
        // Commas are optional, so "f 1 2" equals "f 1, 2". The loop ends because ParseOperand
        // either consumes something or throws.
        while (!AtEnd() && Peek() != ')' && Peek() != '>' && Peek() != ';') {
            statement.operands.push_back(ParseOperand());
            Accept(",");
        }
        if (bracketed && !Accept(")")) {
            Fail();
        }
    }

    Operand ParseOperand()
    {
        const char first = Peek();
        if (first == '"') {
            return {.form = Operand::Form::Text, .text = Quoted()};
        }
        if (first == '\'') {
            const std::string character = Quoted();
            if (character.size() != 1) {
                throw LineError("one character goes between single quotes");
            }
            // The unsigned cast keeps codes above 127 positive; 'A' gives 65.
            return {.number = IntegerValue(static_cast<unsigned char>(character[0]))};
        }
        // Must precede the number test, because letters satisfy both.
        if (IsNameStart(first)) {
            return {.form = Operand::Form::Name, .text = TakeWhile(IsNamePart)};
        }
        if (!IsNumberPart(first)) {
            Fail();
        }
        return {.number = ParseNumber(TakeWhile(IsNumberPart))};
    }

    std::string Path()
    {
        std::string path = Peek() == '"' ? Quoted() : TakeWhile(IsPathPart);
        if (path.empty()) {
            throw LineError("a file name is missing");
        }
        return path;
    }

    std::string Quoted()
    {
        const char quote = Take();
        std::string text;
        for (char character = Take(); character != quote; character = Take()) {
            // The character after a backslash is taken here, out of the loop condition's sight, so
            // \" does not end the text.
            text += character == '\\' ? Escaped(Take()) : character;
        }
        return text;
    }

    static char Escaped(char letter)
    {
        constexpr std::string_view kLetters = "nrt0";
        constexpr char kCharacters[] = {'\n', '\r', '\t', '\0'};
        const std::size_t index = kLetters.find(letter);
        return index == std::string_view::npos ? letter : kCharacters[index];
    }

    char Take()
    {
        // Only Quoted can get here with nothing left, since TakeWhile checks first; hence the
        // wording.
        if (m_rest.empty()) {
            throw LineError("a closing quote is missing");
        }
        const char character = m_rest.front();
        m_rest.remove_prefix(1);
        return character;
    }

    std::string TakeWhile(bool (*belongs)(unsigned char))
    {
        std::string word;
        while (!m_rest.empty() && belongs(m_rest.front())) {
            word += Take();
        }
        return word;
    }

    // The next character that is not blank, or 0.
    char Peek()
    {
        TakeWhile([](unsigned char character) { return std::isspace(character) != 0; });
        return m_rest.empty() ? '\0' : m_rest.front();
    }

    bool Accept(std::string_view token)
    {
        Peek();
        if (!m_rest.starts_with(token)) {
            return false;
        }
        m_rest.remove_prefix(token.size());
        return true;
    }

    // A comment runs to the end of the line.
    bool AtEnd()
    {
        // The first Peek removes the blanks, and the later tests on m_rest rely on that.
        return Peek() == '\0' || Peek() == '#' || m_rest.starts_with("//") || m_rest.starts_with("/*");
    }

    [[noreturn]] void Fail()
    {
        if (AtEnd()) {
            throw LineError("syntax error: the line ends too early");
        }
        throw LineError("syntax error at: " + std::string(m_rest) + " (text goes between double quotes)");
    }

    std::string_view m_rest;
};

}  // namespace

Statement ParseStatement(std::string_view line)
{
    return Parser(line).Parse();
}

}  // namespace os::shell
