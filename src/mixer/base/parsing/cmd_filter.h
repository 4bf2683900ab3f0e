// A filter for keyword messages, as an operator writes it at the shell: one term for each byte, in the order
// class, cd, co, keyword, value. A term is a star, or up to three comparisons with two hexadecimal digits,
// joined by & and | from left to right:
//
//     * 00 10|11 >1F&!22
#pragma once

#include "mixer/base/bytes.h"

#include <string>
#include <string_view>
#include <vector>

namespace mixer {

// One term. Without rules it accepts every byte.
class CByteFilter
{
public:
    // Reads up to the first blank. Explains a failure on the console.
    bool Parse(std::string_view text);
    bool IsInFilter(std::uint8_t value) const;
    std::string Text() const;

private:
    // Join and comparison are kept as their signs.
    struct CByteFilterRule
    {
        char join = '\0';
        char comp = '=';
        std::uint8_t byte = 0;

        bool Eval(bool resultSoFar, std::uint8_t value) const;
    };

    std::vector<CByteFilterRule> m_rules;
};

class CCmdFilter
{
public:
    // Explains a failure on the console, and then leaves the filter as it was.
    bool Parse(std::string_view expression);

    // The body runs from cd to the end of the value. Bytes beyond it count as 0.
    bool IsInFilter(std::uint8_t argClass, ByteSpan body) const;

    // The terms other than stars, each followed by a blank.
    std::string Text() const;

private:
    struct Term
    {
        std::size_t position = 0;
        CByteFilter filter;
    };

    std::vector<Term> m_terms;
};

}  // namespace mixer
