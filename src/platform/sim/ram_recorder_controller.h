// The controller of the simulated RAM recorder. It works on the words behind the main board's recorder port:
// it carries out the command block's commands (delete a clip, lay out the stills, start a clip write), runs
// each channel's transport field by field, and keeps the status block (memory map, clip lengths, update
// counters, each channel's state, position and new clip). A recording that ends, by a command or by running
// out of length or memory, is cued to its first field as a clip store does, so that a play shows it from its
// start. Tests hold state bits on a channel with Inject.
// It runs inside the bus calls of the refresh task.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace os::sim {

class RamRecorderController
{
public:
    static constexpr int kChannels = 4;
    static constexpr std::uint32_t kFramesPerBlock = 8;
    static constexpr std::uint32_t kBlocks = 24;

    // The port's words: the status block from word 0, the command block from word kCommandWord.
    static constexpr std::size_t kCommandWord = 0x800 / 4;
    static constexpr std::size_t kCommandWords = 56;

    explicit RamRecorderController(std::span<std::uint32_t> port);

    // The port has written the whole command block: one field of the recorder.
    void Run();

    // Held state bits show in the channel's status beside its own, until they are released with 0.
    void Inject(int channel, std::uint32_t bits);
    std::uint32_t State(int channel) const;
    std::uint32_t Position(int channel) const;

private:
    struct Channel
    {
        std::uint32_t lastSequence = 0;
        std::uint32_t state = 0x10;
        std::int32_t speed = 0;         // fields each field
        std::uint32_t recordLeft = 0;   // fields still to record; 0: records until stopped
        std::uint32_t recordClip = 0;   // the clip being recorded
        std::uint32_t recordStart = 0;  // the field at which the recording began
        bool recordsNewClip = false;
        std::uint32_t injected = 0;
        std::uint32_t lastGoto = 0;  // a goto and the next command can share one field
    };

    std::uint32_t& Status(std::size_t word) { return m_port[word]; }
    std::uint32_t& Command(std::size_t word) { return m_port[kCommandWord + word]; }
    std::uint8_t* Tables() { return reinterpret_cast<std::uint8_t*>(m_port.data()); }
    std::uint16_t ClipFrames(std::uint32_t clip);
    void SetClipFrames(std::uint32_t clip, std::uint32_t frames);
    bool Allocate(std::uint32_t owner, std::uint32_t frames);
    void Free(std::uint32_t owner);
    std::uint32_t FreeClip();
    void MapChanged();

    void RunCommand();
    void RunChannel(int index);
    void Start(int index, std::uint32_t command);
    void Move(int index);
    // A recording that ends stands cued at its first field, ready to play.
    void EndRecording(int index);
    void Report(int index);

    std::span<std::uint32_t> m_port;
    std::uint32_t m_lastCommand = 0;
    std::array<Channel, kChannels> m_channels{};
};

}  // namespace os::sim
