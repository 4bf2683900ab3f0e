// Names as records and messages hold them: a length byte, then the characters, with no terminator.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace mixer {

// Holds up to N - 1 characters.
template <std::size_t N>
using CountedName = std::array<char, N>;

// Never reaches past the field, whatever the length byte says.
inline std::string_view TextOf(std::span<const char> name)
{
    return std::string_view(name.data(), name.size()).substr(1, static_cast<std::uint8_t>(name[0]));
}

// Cuts the text to the field.
inline void SetText(std::span<char> name, std::string_view text)
{
    name[0] = static_cast<char>(text.copy(name.data() + 1, name.size() - 1));
}

}  // namespace mixer
