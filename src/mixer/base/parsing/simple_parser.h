// Splits the lines of a settings file into a [section], or a key= with a comma-separated list of numbers,
// ranges (2-4) and quoted texts. A semicolon starts a comment; a line without a key continues the list.
// A derived class is told what was found. Errors are reported and parsing goes on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mixer {

// Shell variable: when not 0, parse errors are printed.
extern int public_sparserError;

class CSimpleParser
{
public:
    virtual ~CSimpleParser() = default;

    void ParseLine(std::string_view line);

protected:
    virtual void DetectSectionKey(const char* name) = 0;
    virtual void DetectEntryKey(const char* name) = 0;
    virtual void DetectEntryInt(int value) = 0;
    virtual void DetectEntryString(const char* text) = 0;
    virtual void OnError(int line, int column, const char* message);

    void Error(const char* message) { OnError(m_lineNumber, 0, message); }

    // A leading zero means octal, which files in the field rely on. Wraps at 32 bits.
    static int ToNumber(std::string_view digits);

private:
    struct IntRange
    {
        std::int64_t first = 0;
        std::int64_t last = -1;  // below `first`: nothing to deliver
    };

    // Each takes its token off the front of `rest`, or fails and leaves `rest` alone.
    std::optional<std::string> ParseName(std::string_view& rest);
    std::optional<std::string> ParseSectionKey(std::string_view& rest);
    std::optional<std::string> ParseKey(std::string_view& rest);
    std::string_view ParseInt(std::string_view& rest);
    std::optional<IntRange> ParseMultiInt(std::string_view& rest);
    std::optional<std::string> ParseString(std::string_view& rest);
    bool ParseValue(std::string_view& rest, const char* missingComma);

    void ParseKeyValues(std::string_view& rest);
    void ParseContinuation(std::string_view& rest);
    IntRange MakeRange(std::string_view from, std::string_view to);

    int m_lineNumber = 0;
    bool m_parameterExpected = false;  // after a key or a comma, also across lines
};

}  // namespace mixer
