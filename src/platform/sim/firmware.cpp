#include "platform/sim/firmware.h"

#include "platform/sim/video_frame.h"

#include <cstdio>
#include <filesystem>

namespace os::sim {

namespace {

constexpr std::uint32_t kWipeMatrixPages = 4;

template <typename T>
bool WriteHostFile(const std::string& path, const std::vector<T>& contents)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(contents.data(), sizeof(T), contents.size(), file) == contents.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

std::string FpgaImageName(int part, int version)
{
    char name[32];
    std::snprintf(name, sizeof name, "rb%04d.%03d", part, version);
    return name;
}

std::vector<std::uint16_t> MakeWipeMatrix()
{
    std::vector<std::uint16_t> words(std::size_t{kWipeMatrixPages} * BankBoard::kMatrixPageWords);
    for (std::size_t index = 0; index < words.size(); ++index) {
        words[index] = static_cast<std::uint16_t>(index * 31 + 1);
    }
    return words;
}

bool FurnishFirmware(const std::string& hostFolder)
{
    std::error_code ignored;  // a folder that is missing shows in the first write
    std::filesystem::create_directories(hostFolder, ignored);
    for (const BoardIdentity& board : kFittedBoards) {
        for (int part = board.firstFpgaPart; part < board.firstFpgaPart + board.numFpgas; ++part) {
            if (!WriteHostFile(hostFolder + "/" + FpgaImageName(part, kFurnishedFpgaVersion),
                               MakeFpgaImage(part, kFurnishedFpgaVersion))) {
                return false;
            }
        }
    }
    return WriteHostFile(hostFolder + "/matrix.pak", MakeWipeMatrix());
}

}  // namespace os::sim
