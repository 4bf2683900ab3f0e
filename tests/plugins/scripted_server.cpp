/*
 * Plays the far end of the serial line from a stream of bytes: Answer gathers them until
 * CommandSize says that a command is whole, checks its checksum, records it unless it starts with
 * 0x61, and returns the reply with a checksum added. Execute picks that reply and hands questions
 * about clips to AnswerAboutClips. An unfinished command waits in m_received for the next call.
 * The name questions and DurationIndex share the position m_nextClip, so the order of questions
 * matters.
 */
#include "plugins/scripted_server.h"

#include "plugins/common/bytes.h"

#include <gtest/gtest.h>

#include <numeric>
#include <utility>

namespace test {
namespace {

using plugins::Compose;

const Bytes kAck{0x10, 0x01};
const Bytes kNak{0x11, 0x12, 0x01};

int Checksum(const Bytes& bytes)
{
    return std::accumulate(bytes.begin(), bytes.end(), 0) % 256;
}

// With the checksum; 0 while that cannot be told yet.
std::size_t CommandSize(const Bytes& start)
{
    if (start.size() < 2) {
        return 0;
    }
    // After these two first bytes the fourth byte holds the count: 0x4E with a count of 15 makes 4
    // + 15 + 1 = 20 bytes. Otherwise the low half of the first byte is the count, so 0x20 0x01 is
    // 3 bytes long with its checksum.
    const bool counted = start[0] == 0x4E || start[0] == 0xA2;
    if (!counted) {
        return (start[0] & 0x0F) + 3;
    }
    return start.size() < 4 ? 0 : start[3] + 5;
}

}  // namespace

Bytes ScriptedServer::Answer(std::span<const std::uint8_t> bytes)
{
    Bytes answers;
    for (const std::uint8_t byte : bytes) {
        m_received.push_back(byte);
        if (m_received.size() != CommandSize(m_received)) {
            continue;
        }
        Bytes command = std::exchange(m_received, {});
        command.pop_back();
        EXPECT_EQ(byte, Checksum(command));
        if (command[0] != 0x61) {
            m_commands.push_back(command);
        }
        const bool aboutClips = command[0] >> 4 == 0xA && command[1] >= 0x14;
        // A command that gets no answer has been checked and recorded all the same, so a test can
        // see what went to a silent server.
        if (!silent && (answersClips || !aboutClips)) {
            const Bytes answer = Execute(command);
            plugins::Append(answers, Compose(answer, Checksum(answer)));
        }
    }
    return answers;
}

std::vector<Bytes> ScriptedServer::TakeCommands()
{
    return std::exchange(m_commands, {});
}

Bytes ScriptedServer::Execute(const Bytes& command)
{
    if (command == Bytes{0x61, 0x20, 0x0A}) {
        return Compose(0x7A, 0x20, status);
    }
    if (command == Bytes{0x61, 0x0C, 0x01}) {
        return Compose(0x74, 0x04, ltc);
    }
    if (command == Bytes{0x61, 0x0C, 0x04}) {
        return Compose(0x74, 0x00, 0, 0, 0, 0);
    }
    if (command[0] >> 4 == 0xA && command[1] >= 0x14) {
        return AnswerAboutClips(command);
    }
    if (command[0] >> 4 == 0x2 && followsCommands) {
        Follow(command[1]);
    }
    return kAck;
}

void ScriptedServer::Follow(std::uint8_t transportCommand)
{
    const struct
    {
        std::uint8_t command, status1, status2;
    } effects[] = {{0x00, 0x20, 0x00}, {0x01, 0x01, 0x80}, {0x02, 0x03, 0x80}, {0x10, 0x04, 0x00},
                   {0x20, 0x08, 0x00}, {0x12, 0x00, 0x08}, {0x22, 0x00, 0x0C}, {0x13, 0x00, 0x20},
                   {0x23, 0x00, 0x24}, {0x14, 0x00, 0x10}, {0x24, 0x00, 0x14}, {0x31, 0x20, 0x01}};
    for (const auto& effect : effects) {
        if (effect.command == transportCommand) {
            status[1] = effect.status1;
            status[2] = effect.status2;
        }
    }
}

// The clip that a duration request names, or else the one listed last.
std::size_t ScriptedServer::DurationIndex(const Bytes& command) const
{
    const bool amp = command[1] == 0x17;
    const std::size_t idOffset = amp ? 6 : 2;
    std::string id(command.begin() + static_cast<std::ptrdiff_t>(std::min(idOffset, command.size())),
                   command.end());
    // Padding zeros go. For an empty or all-zero name npos + 1 wraps to 0, and the whole string is
    // erased.
    id.erase(id.find_last_not_of('\0') + 1);
    for (std::size_t clip = 0; clip < clips.size(); ++clip) {
        if (clips[clip] == id || (!amp && clips[clip].substr(0, 8) == id)) {
            return clip;
        }
    }
    return m_nextClip - 1;
}

Bytes ScriptedServer::AnswerAboutClips(const Bytes& command)
{
    if (!forgedClipAnswers.empty()) {
        const Bytes answer = forgedClipAnswers.front();
        forgedClipAnswers.erase(forgedClipAnswers.begin());
        return answer;
    }
    // Frames come first, and each byte has flag bits above its digits: clip 2 gives 0x42 0x83 0x82
    // 0xC1.
    const Bytes flaggedDuration = Compose(0x40 | DurationIndex(command), 0x83, 0x82, 0xC1);
    switch (command[1]) {
    case 0x16:
        return knowsDurations ? Compose(0x88, 0x16, 9, 9, 9, 9, flaggedDuration) : kAck;
    case 0x17:
        return knowsDurations ? Compose(0x84, 0x17, flaggedDuration) : kNak;
    case 0x14:
        m_nextClip = 0;
        break;
    }
    // The end of the list is an answer without data. The position stays there until 0x14 starts
    // the list over.
    if (m_nextClip == clips.size()) {
        return {0x80, command[1]};
    }
    const std::string& name = clips[m_nextClip++];
    const bool amp = command[0] != 0xA0;
    return amp ? Compose(0x8A, command[1], 0, name.size() + 2, 0, name.size(), name)
               : Compose(0x80 | name.size(), command[1], name);
}

}  // namespace test
