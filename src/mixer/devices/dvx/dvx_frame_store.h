// What an effect record needs of the store that keeps the effects: the folder of the effect files and the
// frames of each channel's frame memory. The effect store implements it; the record calls it under the video
// lock, from the store's own tasks.
#pragma once

#include <cstdint>
#include <string>

namespace mixer {

struct _TDVxFrame;

// Frames that one channel's frame memory holds, for all effects together.
inline constexpr std::uint32_t kDVxFramesPerChannel = 4096;

class CDVxFrameStore
{
public:
    // With its closing slash.
    virtual std::string GetEffectsDirectory() const = 0;
    // Where the frames of an effect's line begin in the channel's frame memory.
    virtual std::uint32_t GetStartFrameAbsolute(std::uint8_t effectNo, std::uint8_t channel) const = 0;
    // Frames that all effects together take on a channel.
    virtual std::uint32_t GetNumFramesOfChannel(std::uint8_t channel) const = 0;
    // Frames read or written; fewer when the memory or the channel holds no more.
    virtual int ReadDVxFrames(std::uint8_t channel, std::uint32_t start, std::uint32_t count,
                              _TDVxFrame* frames) = 0;
    virtual int WriteDVxFrames(std::uint8_t channel, std::uint32_t start, std::uint32_t count,
                               const _TDVxFrame* frames) = 0;

protected:
    ~CDVxFrameStore() = default;
};

}  // namespace mixer
