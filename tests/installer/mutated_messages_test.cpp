// Mutated messages from a master: the slave refuses or carries out each one, and keeps answering.

#include "master.h"
#include "platform/net/inet.h"
#include "support/fuzz.h"

namespace test {
namespace {

using MutatedMessageTest = InstallerTest;

constexpr std::size_t kMessageSize = 168;
constexpr std::size_t kTypeAt = 32;

TEST_F(MutatedMessageTest, TheSlaveSurvivesMutatedCommands)
{
    Fuzz fuzz;
    StartSlave();
    const std::string address = os::DottedAddress(os::sim::FrameAddress());
    // Every command that a master sends, with the parameters of a good example. The address command goes
    // to no frame in particular, so that it is ignored; a reset is left out, but a mutation may make one.
    const std::vector<Message> valid = {
        {kCommand, 1, {}},
        {kCommand, 2, {0}},
        {kCommand, 2, {1}},
        {kCommand, 3, {}},
        {kCommand, 36, {127, 0, 0, 33}},
        {kCommand, 37, {255, 255, 0, 0}},
        {kCommand, 38, {127, 0, 0, 254}},
        {kCommand, 39, {0xE0, 0x07, 2, 29, 12, 30, 0}},
        {kCommand, 40, {}},
        {kCommand, 49, Terminated("Studio 2")},
        {kCommand, 50, {0x34, 0x12}},
        {kCommand, 52, {}},
        {kCommand, 54, {9, 10, 0, 0, 5}},
        {kCommand, 55, {9, 255, 0, 0, 0}},
        {kCommand, 56, {9, 10, 0, 0, 1}},
        {kCommand, 65, {}},
        {kCommand, 66, {}},
        {kCommand, 67, {2, 0, 0, 0, 1, 0, 0}},
        {kCommand, 68, {2}},
        {kCommand, 69, {2, 1}},
        {kCommand, 70, {}},
        {kCommand, 71, {}},
        {kCommand, 7, {0, 1, 0, 0}},
        {kEmergency, 1, {}},
        {kInfo, 113, {1, 2}},
    };
    int resets = 0;
    int answers = 0;
    for (int round = 0; round < Fuzz::Rounds(300); ++round) {
        const Bytes good = valid[fuzz.Below(static_cast<int>(valid.size()))].Encode(m_socket.Local().address);
        Bytes datagram;
        if (fuzz.OneIn(4)) {
            datagram = fuzz.Mutate(good);
        } else {
            // Behind the head and the addresses, in a datagram of the right size, which reaches the commands.
            datagram.assign(good.begin(), good.begin() + kTypeAt);
            Bytes rest = fuzz.Mutate(Bytes(good.begin() + kTypeAt, good.end()));
            rest.resize(kMessageSize - kTypeAt, fuzz.Byte());
            datagram.insert(datagram.end(), rest.begin(), rest.end());
        }
        m_socket.Send({os::sim::FrameAddress(), 0xB49A}, datagram);
        RunFields(fuzz.Below(3));
        if (ResetRequested()) {
            ++resets;
            FollowReset();
        }
        answers += static_cast<int>(m_socket.Pending());
        Forget();
    }
    RunFields(50);
    if (ResetRequested()) {
        FollowReset();
    }
    EXPECT_EQ(os::DottedAddress(os::sim::FrameAddress()), address);
    EXPECT_FALSE(Ask(3).empty());
    EXPECT_EQ(Ask(1).size(), 2U);
    EXPECT_GT(answers, 0) << "no mutation got through to a command";
    std::printf("%d answers, %d resets\n", answers, resets);
}

}  // namespace
}  // namespace test
