// Bytes as an engineer types them at the console.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace rse {

// Reads at most `limit` hexadecimal values between blanks or commas, up to the first word that is none.
std::vector<std::uint8_t> ParseHexBytes(std::string_view text, std::size_t limit);

}  // namespace rse
