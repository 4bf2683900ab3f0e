// "reglst.bin": the register lists of all memories as one file, the block itself behind the common header.
// Panels and tools read it; nobody writes it, because the list follows the register files and a written
// list would name registers that do not exist.
#pragma once

#include <cstdint>
#include <span>

namespace mixer {

class OBJ_DEV;

inline constexpr const char* kRegisterListFileName = "reglst.bin";
inline constexpr const char* kRegisterListFileType = "TMEM_REGLST_MF";

// The device, or null after a system error. Also adds the TFTP directory.
OBJ_DEV* PublishRegisterList(std::span<std::uint8_t> block);

}  // namespace mixer
