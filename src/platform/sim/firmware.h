// The stand-in firmware that a newly furnished frame finds in /flash/firmware.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace os::sim {

inline constexpr int kFurnishedFpgaVersion = 1;

// The file name under which the application looks for an FPGA image, such as "rb7100.001".
std::string FpgaImageName(int part, int version);

// The contents of the wipe matrix file: a few pages of a diagonal ramp.
std::vector<std::uint16_t> MakeWipeMatrix();

// Writes one image for every FPGA of the fitted boards, and the wipe matrix. Creates the host folder.
bool FurnishFirmware(const std::string& hostFolder);

}  // namespace os::sim
