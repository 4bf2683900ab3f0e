// The stand-in firmware that a newly furnished frame finds in /flash/firmware.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace os::sim {

inline constexpr int kFurnishedFpgaVersion = 1;

// Where the application looks for an FPGA image, such as "/flash/firmware/rb7100.001".
std::string FpgaImagePath(int part, int version);

// The contents of the wipe matrix file: a few pages of a diagonal ramp.
std::vector<std::uint16_t> MakeWipeMatrix();

// Writes those of the files that are missing: one image for every FPGA, and the wipe matrix.
bool FurnishFirmware();

}  // namespace os::sim
