#include "mixer/core/objects/setting_list.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"

namespace mixer {

const TSetting* TSettingList::AddSetting(std::string_view name, ETopicVariableType variableType,
                                         std::uint32_t offset, std::uint32_t size,
                                         ETopicChoicesType choicesType, Choices choices)
{
    if (GetNumSettings() >= m_capacity) {
        os::printf("AddSetting() : too many settings (max %d allowed)\n", m_capacity);
        return nullptr;
    }
    m_settings.push_back({std::string(name), variableType, offset, size, choicesType, std::move(choices)});
    return &m_settings.back();
}

const TSetting* TSettingList::AddMember(std::string_view name, ETopicVariableType variableType,
                                        std::size_t offset, std::size_t size, ETopicChoicesType choicesType,
                                        Choices choices)
{
    const bool isMemberOfTheRecord = m_sample != 0 && offset < m_recordSize && size <= m_recordSize - offset;
    if (!ASSERT(isMemberOfTheRecord)) {
        return nullptr;
    }
    return AddSetting(name, variableType, static_cast<std::uint32_t>(offset),
                      static_cast<std::uint32_t>(size), choicesType, std::move(choices));
}

TSettingList::Choices Decimal::List() const
{
    return {{std::to_string(defaultValue), defaultValue}, {std::to_string(maximum), maximum}};
}

TSettingList::Choices Hex::List() const
{
    return {{os::format("0x%x", defaultValue), defaultValue}, {os::format("0x%x", maximum), maximum}};
}

// The default has no text: an empty one leaves the bytes of the default value.
TSettingList::Choices ByteList::List() const
{
    return {{"", defaultValue}, {std::to_string(maximum), maximum}};
}

}  // namespace mixer
