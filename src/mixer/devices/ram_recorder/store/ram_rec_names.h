#pragma once

// How the store reads and writes the names of stills and clips.
#include "mixer/devices/ram_recorder/ram_rec_meta.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace mixer {

// A key is named after its fill with "__k" (or "__K") in its name.
inline bool IsKeyName(std::string_view name)
{
    return name.find("__k") != std::string_view::npos || name.find("__K") != std::string_view::npos;
}

// The name of the key of a still named `fill`: the fill's name, cut so that "__k" still fits the name field.
inline std::string KeyNameOf(std::string_view fill)
{
    constexpr std::size_t kRoom = kRamRecNameSize - 1 - 3;
    return std::string(fill.substr(0, kRoom)) + "__k";
}

// A name or remark field as it goes out: always zero-filled, never longer than its field.
template <std::size_t N>
std::array<char, N> FixedText(std::string_view text)
{
    std::array<char, N> field{};
    std::copy_n(text.begin(), std::min(text.size(), N - 1), field.begin());
    return field;
}

}  // namespace mixer
