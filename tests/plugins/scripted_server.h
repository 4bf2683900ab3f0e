// A clip server that speaks both 9-pin dialects. It is given the frame's bytes and returns its own.
#pragma once

#include "support/framework/scripted_host.h"

#include <array>
#include <span>

namespace test {

class ScriptedServer
{
public:
    Bytes Answer(std::span<const std::uint8_t> bytes);

    // What has come since the last call, apart from the polls; without checksums.
    std::vector<Bytes> TakeCommands();

    bool silent = false;
    bool knowsDurations = true;
    bool followsCommands = true;
    bool answersClips = true;  // false: questions about clips get no answer at all, the polls do
    std::array<std::uint8_t, 10> status{0x00, 0x20};
    Bytes ltc{0, 0, 0, 0};

    // Clip n lasts one hour, two minutes, three seconds and n frames.
    std::vector<std::string> clips;

    // Go out in place of the next answers about clips; without checksums.
    std::vector<Bytes> forgedClipAnswers;

private:
    Bytes Execute(const Bytes& command);
    Bytes AnswerAboutClips(const Bytes& command);
    std::size_t DurationIndex(const Bytes& command) const;
    void Follow(std::uint8_t transportCommand);

    Bytes m_received;
    std::vector<Bytes> m_commands;
    std::size_t m_nextClip = 0;
};

}  // namespace test
