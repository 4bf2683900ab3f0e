// What a diagnosis pass has found, and the findings of the boards that its disable mask can hide.
#pragma once

#include <cstdint>

namespace mixer {

struct _TDiagErrorCount
{
    std::uint32_t fatalErrors = 0;
    std::uint32_t errors = 0;  // includes the fatal ones

    bool operator==(const _TDiagErrorCount&) const = default;
};

inline constexpr std::uint32_t kDiagMaskRackFan1 = 0x1;
inline constexpr std::uint32_t kDiagMaskRackFan2 = 0x2;
inline constexpr std::uint32_t kDiagMaskPowerSupplies = 0x400;
inline constexpr std::uint32_t kDiagMaskExternalReference = 0x80000;

}  // namespace mixer
