/*
 * Supplies the firmware folder with one image per FPGA of the fitted boards and with the wipe
 * matrix. Files that exist are left as they are, so changed contents reach only a folder that
 * lacks the file.
 */
#include "platform/sim/firmware.h"

#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/sim/video_frame.h"

namespace os::sim {

namespace {

constexpr const char* kFirmwareFolder = "/flash/firmware";
constexpr std::uint32_t kWipeMatrixPages = 4;

// Stores the elements as they lie in memory, in host byte order, so T must be a plain type such as
// the bytes of an image or the words of the matrix.
template <typename T>
bool Write(const std::string& path, const std::vector<T>& contents)
{
    return writeFile(path.c_str(),
                     {reinterpret_cast<const char*>(contents.data()), contents.size() * sizeof(T)}) == OK;
}

}  // namespace

std::string FpgaImagePath(int part, int version)
{
    return format("%s/rb%04d.%03d", kFirmwareFolder, part, version);
}

std::vector<std::uint16_t> MakeWipeMatrix()
{
    std::vector<std::uint16_t> words(std::size_t{kWipeMatrixPages} * BankBoard::kMatrixPageWords);
    for (std::size_t index = 0; index < words.size(); ++index) {
        // The ramp runs 1, 32, 63 and so on, and the cast keeps the low 16 bits: index 2114 gives
        // 65535, index 2115 would give 30.
        words[index] = static_cast<std::uint16_t>(index * 31 + 1);
    }
    return words;
}

bool FurnishFirmware()
{
    if (!isDirectory(kFirmwareFolder) && mkdir(kFirmwareFolder) != OK) {
        return false;
    }
    for (const BoardIdentity& board : kFittedBoards) {
        // The parts of a board are numbered consecutively: a first part of 7100 with three FPGAs
        // means 7100 to 7102.
        for (int part = board.firstFpgaPart; part < board.firstFpgaPart + board.numFpgas; ++part) {
            const std::string path = FpgaImagePath(part, kFurnishedFpgaVersion);
            if (!fileExists(path.c_str()) && !Write(path, MakeFpgaImage(part, kFurnishedFpgaVersion))) {
                return false;
            }
        }
    }
    const std::string matrix = format("%s/matrix.pak", kFirmwareFolder);
    return fileExists(matrix.c_str()) || Write(matrix, MakeWipeMatrix());
}

}  // namespace os::sim
