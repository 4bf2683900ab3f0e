// An installation master for the tests. It knows the protocol by its bytes, not through the slave's headers.
#pragma once

#include "platform/sim/lan_peer.h"
#include "support/platform_test.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

// Paths within a partition, and their contents.
using Package = std::map<std::string, std::string>;

enum MessageType
{
    kEmergency = 1,
    kCommand = 2,
    kReply = 3,
    kError = 4,
    kInstruction = 6,
    kInfo = 7
};

struct Message
{
    int type = 0;
    int command = 0;
    Bytes parameters;
    bool broadcast = false;

    static Message Decode(const Bytes& datagram);
    Bytes Encode(std::uint32_t source, const Bytes& destinationMac = {}) const;

    // A little-endian number of the parameters.
    std::int32_t Number(std::size_t offset, std::size_t size) const;
    std::string Text(std::size_t offset) const;
};

Bytes Terminated(const std::string& text);

// Software whose three boot files have this version, with the CPLD images that a new frame's boards carry.
Package Software(const std::string& bootVersion = "1.2.0.0");
void AddCpldImage(Package& package, const std::string& number);
std::string FileList(const Package& package);

class InstallerTest : public PlatformTest
{
protected:
    static constexpr char kMasterAddress[] = "127.0.0.2";

    void TearDown() override;

    static void StartSlave();

    // Carries out the reset that the slave has asked for, and starts it again.
    void FollowReset();

    void Send(int command, const Bytes& parameters = {}, int type = kCommand,
              const Bytes& destinationMac = {});

    // Takes the oldest message of that kind out of what has arrived, running the clock until there is one.
    std::optional<Message> Await(int type, int command, int maxFields = 50);

    // The parameters of the reply to a command.
    Bytes Ask(int command, const Bytes& parameters = {});

    // The text of the next error reply; "(code 0)" for one without, "(none)" when none comes.
    std::string AwaitError(int maxFields = 50);
    std::string Refusal(int command, const Bytes& parameters = {});

    void Forget();

    // Prepares the partition that does not run, copies the files and their list into it, and returns its
    // path.
    std::string PrepareAndCopy(const Package& package, std::uint8_t version = 101);

    // Ends the copying and returns the slave's result, or -1.
    int Finish();

    os::sim::LanPeer m_socket{kMasterAddress, 0xB49B};
    std::vector<Message> m_arrived;
};

}  // namespace test
