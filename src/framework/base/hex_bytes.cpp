#include "framework/base/hex_bytes.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace rse {

std::vector<std::uint8_t> ParseHexBytes(std::string_view text, std::size_t limit)
{
    const std::string terminated(text);
    std::vector<std::uint8_t> bytes;
    for (const char* next = terminated.c_str(); bytes.size() < limit;) {
        next += std::strspn(next, " \t,");
        char* end = nullptr;
        const unsigned long value = std::strtoul(next, &end, 16);
        if (end == next) {
            break;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
        next = end;
    }
    return bytes;
}

}  // namespace rse
