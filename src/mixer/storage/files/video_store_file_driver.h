// The driver of the video-store metadata files. This frame keeps no such data: the file is its header alone,
// and whatever a panel writes is accepted and dropped.
#pragma once

#include "mixer/storage/files/file_driver.h"

namespace mixer {

inline constexpr std::string_view kVideoStore1FileType = "VIDEO_STORE1_BIN";
inline constexpr std::string_view kVideoStore2FileType = "VIDEO_STORE2_BIN";

class CVideoStoreFileDriver : public CFileDriver
{
public:
    CVideoStoreFileDriver();

    int Open(const FileOpenRequest& request) override;
    int Read(std::span<std::uint8_t> buffer) override;
    int Write(ByteSpan bytes) override { return static_cast<int>(bytes.size()); }
    int Close(bool, int) override { return 0; }
    int Drive(int) override { return 0; }
};

}  // namespace mixer
