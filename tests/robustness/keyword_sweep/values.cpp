// The values that the sweep sends: fixed ones of every shape, and random ones from a seed.
#include "keyword_sweep.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace mixer::keyword_sweep {

const std::vector<Bytes>& ValueSource::Fixed()
{
    static const std::vector<Bytes> values = [] {
        std::vector<Bytes> fixed = {
            {},
            {0x00},
            {0x01},
            {0x7F},
            {0x80},
            {0xFF},
            {0x00, 0x00},
            {0xFF, 0xFF},
            {0xFF, 0x7F},
            {0x00, 0x80},
            {0x01, 0x00, 0x00},
            {0x00, 0x00, 0x00, 0x00},
            {0xFF, 0xFF, 0xFF, 0xFF},
            {0xFF, 0xFF, 0xFF, 0x7F},
            {0x00, 0x00, 0x00, 0x80},
            Pack(std::numeric_limits<float>::quiet_NaN()),
            Pack(std::numeric_limits<float>::infinity()),
            Pack(-std::numeric_limits<float>::infinity()),
            Pack(-1e30f),
            Pack(std::numeric_limits<float>::denorm_min()),
            Bytes{0xFF, 'A', 'B'},       // a length that runs past the value
            Pack(std::string(16, 'N')),  // a name that fills its field
            Pack(std::string(40, 'L')),  // and one that is too long for any
            Bytes(31, 0xFF),             // the first long form
            Bytes(250, 0x80),
        };
        return fixed;
    }();
    return values;
}

Bytes ValueSource::Next(std::size_t turn)
{
    const std::vector<Bytes>& fixed = Fixed();
    if (turn % 2 == 0) {
        return fixed[(turn / 2 + m_random()) % fixed.size()];
    }
    return Random();
}

Bytes ValueSource::Random()
{
    // Short values are the common case; now and then one is long.
    const std::size_t size = m_random() % 8 == 0 ? m_random() % 300 : m_random() % 12;
    Bytes value(size);
    const int kind = static_cast<int>(m_random() % 3);
    for (std::uint8_t& byte : value) {
        const std::uint32_t r = m_random();
        byte =
            kind == 0 ? static_cast<std::uint8_t>(r) : static_cast<std::uint8_t>(r % 4 == 0 ? 0xFF : r % 3);
    }
    return value;
}

}  // namespace mixer::keyword_sweep
