#include "mixer/link/protocol_option_info.h"

namespace mixer {
namespace {

constexpr std::size_t kMaxNameLength = 63;

}  // namespace

bool CProtocolOptionInfo::Buffer2OptionNames(ByteSpan buffer)
{
    Clear();
    ByteReader reader(buffer);
    for (int count = reader.U8(); count > 0; --count) {
        const std::uint8_t id = reader.U8();
        const std::string_view name = reader.CountedText();
        if (!reader.Ok()) {
            break;
        }
        m_options.push_back({id, std::string(name.substr(0, kMaxNameLength))});
    }
    return reader.Ok();
}

std::vector<std::uint8_t> CProtocolOptionInfo::OptionNames2Buffer() const
{
    std::vector<std::uint8_t> buffer{static_cast<std::uint8_t>(m_options.size())};
    for (const Option& option : m_options) {
        buffer.push_back(option.id);
        buffer.push_back(static_cast<std::uint8_t>(option.name.size()));
        buffer.insert(buffer.end(), option.name.begin(), option.name.end());
    }
    return buffer;
}

}  // namespace mixer
