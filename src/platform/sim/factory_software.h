// What a new frame has on its flash disk: stand-ins for the boot files, the version files and the CPLD images
// that its boards carry.
#pragma once

#include <cstdint>
#include <string>

namespace os::sim {

inline constexpr std::uint16_t kFactoryVersion = 100;

// Throws StartError.
void FurnishFactorySoftware(const std::string& applicationPartition, const std::string& bootPartition);

}  // namespace os::sim
