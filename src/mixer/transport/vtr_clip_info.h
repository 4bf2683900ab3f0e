// One clip of a device's clip list: its name and its length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mixer {

class CVTRClipInfo
{
public:
    CVTRClipInfo(std::string_view name, std::uint32_t length) : m_name(name), m_length(length) {}

    const char* getName() const { return m_name.c_str(); }
    std::uint32_t getLength() const { return m_length; }

private:
    std::string m_name;
    std::uint32_t m_length = 0;
};

}  // namespace mixer
