/*
 * Turns the function number of an input into the five-byte command that carries it out.
 * GetIndexByValue tells whether a number belongs to class_funcRange, and GpiTableCommand asks it
 * before picking a row, so the bank and action arithmetic only ever sees listed values.
 */
#include "mixer/devices/gpi/gpi_functions.h"

#include <algorithm>

namespace mixer {
namespace {

// The low five bits, 4 here and in kEvent, make GpiCommandLength return 5, the size of the whole
// array; a row of another length needs another header.
constexpr std::uint8_t kSet = 0x24;    // an absolute set with one value byte
constexpr std::uint8_t kEvent = 0xE4;  // an event with one value byte

constexpr std::uint8_t kEnvironmentCd = 0x22;
constexpr std::uint8_t kEnvironmentCo = 0x01;
constexpr std::uint8_t kStandardKeyword = 0x02;
constexpr std::uint8_t kAppSettingsCd = 0x23;
constexpr std::uint8_t kAppSettingKeyword = 0x24;
constexpr std::uint8_t kTransitionCo = 0x08;
constexpr std::uint8_t kTransitionKeyword = 0x05;
constexpr std::uint8_t kMemoryCo = 0x0E;
constexpr std::uint8_t kDefaultMemoryCd = 0x1E;
constexpr std::uint8_t kMemoryKeyword = 0x02;
constexpr std::uint8_t kMemoryValue = 0x02;

}  // namespace

std::size_t GetIndexByValue(std::uint16_t function)
{
    const auto found = std::ranges::find(class_funcRange, function);
    return found == class_funcRange.end() ? 0 : static_cast<std::size_t>(found - class_funcRange.begin()) + 1;
}

std::optional<std::array<std::uint8_t, 5>> GpiTableCommand(std::uint16_t function, std::uint8_t application)
{
    if (GetIndexByValue(function) <= 1) {
        return std::nullopt;  // the stored command, or no function of the list
    }
    if (function == GpiFunction::Standard) {
        return {{kSet, kEnvironmentCd, kEnvironmentCo, kStandardKeyword, kGpiStandard525}};
    }
    if (function == GpiFunction::AppSetting) {
        return {{kSet, kAppSettingsCd, application, kAppSettingKeyword, 1}};
    }
    // Must come before the bank test: 0x1010 also lies above FirstMemory and would come out as
    // bank 0x10.
    if (function == GpiFunction::DefaultMemory) {
        return {{kSet, kDefaultMemoryCd, application, kMemoryKeyword, kMemoryValue}};
    }
    if (function >= GpiFunction::FirstMemory) {
        const auto bank = static_cast<std::uint8_t>(function - GpiFunction::FirstMemory);
        return {{kSet, bank, kMemoryCo, kMemoryKeyword, kMemoryValue}};
    }
    // 0x203 gives bank 0x203 / 0x100 - 1 = 1 and action 3.
    const auto bank = static_cast<std::uint8_t>(function / GpiFunction::FirstTransition - 1);
    const auto action = static_cast<std::uint8_t>(function % GpiFunction::FirstTransition);
    return {{kEvent, bank, kTransitionCo, kTransitionKeyword, action}};
}

}  // namespace mixer
