/*
 * Encodes and decodes the 168-byte datagrams and drives the slave with them. Send puts one message
 * on the simulated LAN; Await empties the socket into m_arrived and runs the clock field by field
 * until the wanted message is there. Ask, AwaitError, Refusal and Finish are built on these two.
 * Messages that Await passes over stay in m_arrived until a later Await takes them or Forget drops
 * them.
 */
#include "master.h"

#include "installer/slave.h"
#include "platform/net/inet.h"

#include <algorithm>
#include <cstring>
#include <numeric>

extern "C" int CreateConfigSlave();

namespace test {

namespace {

constexpr std::size_t kMessageSize = 168;
constexpr std::size_t kParametersAt = 36;
// The last four bytes. The parameter area before it runs from 36 to 163, which is 128 bytes.
constexpr std::size_t kChecksumAt = 164;
const Bytes kHead{0x1C, 0xB4, 0x1C, 0xB4, 1, 0, 2, 0};

}  // namespace

Message Message::Decode(const Bytes& datagram)
{
    if (datagram.size() != kMessageSize || !std::equal(kHead.begin(), kHead.end(), datagram.begin())) {
        // The empty message returned here has type 0, which is none of the MessageType values, so
        // a wait for one of those never takes it.
        ADD_FAILURE() << "not a message";
        return {};
    }
    std::int32_t checksum = 0;
    std::memcpy(&checksum, &datagram[kChecksumAt], sizeof(checksum));
    // The sum counts bytes as signed: 0xB4 adds -76, not 180. Taking every byte off the received
    // sum must leave 0.
    for (std::size_t index = 0; index < kChecksumAt; ++index)
        checksum -= static_cast<std::int8_t>(datagram[index]);
    EXPECT_EQ(checksum, 0);

    const auto parameters = datagram.begin() + kParametersAt;
    return {datagram[32], datagram[34], {parameters, parameters + datagram[35]}};
}

// Without a checksum, which the slave must not mind.
Bytes Message::Encode(std::uint32_t source, const Bytes& destinationMac) const
{
    // Starts out as zeros, so whatever is not set below, such as an omitted destination MAC, is
    // sent as zeros.
    Bytes datagram(kMessageSize);
    std::ranges::copy(kHead, datagram.begin());
    std::memcpy(&datagram[14], &source, sizeof(source));
    std::ranges::copy(destinationMac, &datagram[18]);
    datagram[32] = static_cast<std::uint8_t>(type);
    datagram[33] = 1;
    datagram[34] = static_cast<std::uint8_t>(command);
    datagram[35] = static_cast<std::uint8_t>(parameters.size());
    std::ranges::copy(parameters, &datagram[kParametersAt]);
    return datagram;
}

// Goes from the highest byte down: {0x34, 0x12} gives 0x12 and then 0x1234. Only four-byte numbers
// can come out negative; two bytes of 0xFF give 65535. Reading past the parameters throws.
std::int32_t Message::Number(std::size_t offset, std::size_t size) const
{
    std::uint32_t value = 0;
    while (size-- > 0)
        value = value << 8 | parameters.at(offset + size);
    return static_cast<std::int32_t>(value);
}

// The text must end in a zero byte within the parameters, or at() throws.
std::string Message::Text(std::size_t offset) const
{
    std::string text;
    while (parameters.at(offset) != 0)
        text += static_cast<char>(parameters[offset++]);
    return text;
}

Bytes Terminated(const std::string& text)
{
    // Includes the terminating zero: "Studio 2" becomes 9 bytes.
    return {text.c_str(), text.c_str() + text.size() + 1};
}

Package Software(const std::string& bootVersion)
{
    Package package{{"boot/bootline.dat", "new line"},      {"boot/script", "new script"},
                    {"boot/bootrom.sys", "new boot ROM"},   {"boot/bootrom.ver", bootVersion},
                    {"boot/kernel.sys", "new kernel"},      {"boot/kernel.ver", bootVersion},
                    {"boot/modules/driver", "new driver"},  {"boot/modules/modules.ver", bootVersion},
                    {"version.txt", "the new software\r\n"}};
    for (const char* number : {"6183.001", "5814.001", "4469.001"})
        AddCpldImage(package, number);
    return package;
}

// The cs file holds the sum of the image's characters as decimal text; an image "ab" would give
// "195".
void AddCpldImage(Package& package, const std::string& number)
{
    const std::string image = "image " + number;
    package["firmware/rb" + number] = image;
    package["firmware/cs" + number] = std::to_string(std::accumulate(image.begin(), image.end(), 0));
}

// One line for each file, as in "10 boot/kernel.sys". The list does not name itself, because
// PrepareAndCopy writes it separately.
std::string FileList(const Package& package)
{
    std::string list;
    for (const auto& [path, contents] : package)
        list += std::to_string(contents.size()) + " " + path + "\r\n";
    return list;
}

void InstallerTest::TearDown()
{
    // The slave is a single instance and has to go before the platform it runs on is torn down.
    installer::CSlave::DeleteInstance();
    PlatformTest::TearDown();
}

void InstallerTest::StartSlave()
{
    EXPECT_EQ(CreateConfigSlave(), 0);
}

void InstallerTest::FollowReset()
{
    // On failure this leaves only FollowReset; the calling test goes on.
    ASSERT_TRUE(RunUntil(ResetRequested, 20));
    installer::CSlave::DeleteInstance();
    Reset();
    // Drops what the old slave sent, so that it is not taken for an answer of the new one.
    Forget();
    StartSlave();
}

void InstallerTest::Send(int command, const Bytes& parameters, int type, const Bytes& destinationMac)
{
    const Message message{type, command, parameters};
    m_socket.Send({os::sim::FrameAddress(), 0xB49A},
                  message.Encode(m_socket.Local().address, destinationMac));
}

std::optional<Message> InstallerTest::Await(int type, int command, int maxFields)
{
    // Looks before it runs the clock, so a maxFields of 0 only searches what has already arrived.
    for (;; RunFields(1)) {
        while (const auto datagram = m_socket.Receive()) {
            m_arrived.push_back(Message::Decode(datagram->bytes));
            m_arrived.back().broadcast = datagram->to.address == INADDR_BROADCAST;
        }
        const auto found = std::ranges::find_if(m_arrived, [&](const Message& message) {
            return message.type == type && message.command == command;
        });
        if (found != m_arrived.end()) {
            // Copied first, since erasing invalidates the iterator.
            const Message message = *found;
            m_arrived.erase(found);
            return message;
        }
        if (maxFields-- == 0)
            return std::nullopt;
    }
}

Bytes InstallerTest::Ask(int command, const Bytes& parameters)
{
    // An earlier reply with the same number would otherwise be taken for this one. Errors not yet
    // read are lost too.
    Forget();
    Send(command, parameters);
    const std::optional<Message> reply = Await(kReply, command + 128);
    // Waits no further: it only shows an error that arrived in the meantime.
    EXPECT_TRUE(reply) << "command " << command << ": " << AwaitError(0);
    return reply ? reply->parameters : Bytes{};
}

std::string InstallerTest::AwaitError(int maxFields)
{
    const std::optional<Message> error = Await(kError, 0, maxFields);
    if (!error)
        return "(none)";
    // The parameters begin with a four-byte number, and the text follows at offset 4. It is not
    // read when the number is 0.
    return error->Number(0, 4) == 0 ? "(code 0)" : error->Text(4);
}

// Does not forget first, unlike Ask, so an error still waiting from an earlier step would be
// returned instead.
std::string InstallerTest::Refusal(int command, const Bytes& parameters)
{
    Send(command, parameters);
    return AwaitError();
}

void InstallerTest::Forget()
{
    m_arrived.clear();
    while (m_socket.Receive()) {
    }
}

std::string InstallerTest::PrepareAndCopy(const Package& package, std::uint8_t version)
{
    // The version is the fifth byte, and the reply's text is the path of the prepared partition.
    const std::string target = Message{.parameters = Ask(67, {0, 0, 0, 0, version, 0, 7})}.Text(0);
    for (const auto& [path, contents] : package)
        WriteFile(target + "/" + path, contents);
    WriteFile(target + "/filelist.dat", FileList(package));
    return target;
}

int InstallerTest::Finish()
{
    Send(68, {2});
    // An error sent instead stays in m_arrived, where AwaitError can still fetch it after the -1.
    const std::optional<Message> reply = Await(kReply, 196, 100);
    return reply ? reply->Number(0, 1) : -1;
}

}  // namespace test
