// The named options that a protocol plug-in offers, on their way from the plug-in to the panels. Their byte
// form is a count and, for each option, its id, a length byte and the characters of its name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mixer/base/bytes.h"

namespace mixer {

class CProtocolOptionInfo
{
public:
    struct Option
    {
        std::uint8_t id = 0;
        std::string name;  // at most 63 characters
    };

    void Clear() { m_options.clear(); }

    // Replaces the list. False when the bytes end early; the options that were whole are kept.
    bool Buffer2OptionNames(ByteSpan buffer);
    std::vector<std::uint8_t> OptionNames2Buffer() const;

    const std::vector<Option>& Options() const { return m_options; }

private:
    std::vector<Option> m_options;
};

}  // namespace mixer
