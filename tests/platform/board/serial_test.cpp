/*
 * Drives a serial port from both ends and checks that bytes, breaks and errors arrive in order.
 * The near end is a callback that feeds out toSend and gathers input in received; the far end is a
 * simulated peer or a terminal device opened through the host. The port has to be open before a
 * transmit request, and the platform has to run before input reaches the callback. On the real
 * clock a test waits for a result, on the virtual one it counts fields.
 */
#include "platform/board/serial.h"
#include "platform/sim/serial_peer.h"
#include "support/frame_process.h"
#include "support/platform_test.h"

#include <fcntl.h>
#include <unistd.h>

namespace test {
namespace {

using os::SerialCode;

constexpr int kPort = 2;

// The port driver's side. Breaks and errors show in the received text.
std::string toSend;
std::string received;

int Callback(os::DevDrvrParam* block)
{
    EXPECT_EQ(block->portRef, kPort);
    if (block->code == SerialCode::TransmitterReady) {
        // On entry length is the room in the block, on return the bytes put there. With room for
        // 16, a toSend of 40 would go as 16, 16 and 8, with more false only at the last.
        block->length = static_cast<int>(toSend.copy(reinterpret_cast<char*>(block->data), block->length));
        toSend.erase(0, block->length);
        block->more = !toSend.empty();
    } else if (block->code == SerialCode::Received)
        received.append(block->data, block->data + block->length);
    else
        received += block->code == SerialCode::BreakReceived ? "<break>" : "<error>";
    return 0;
}

os::STATUS Request(SerialCode code, int value = 0)
{
    os::DevDrvrParam block{.portRef = kPort, .code = code, .value = value, .callback = Callback};
    return os::ObjIoctl(&block);
}

void OpenPort()
{
    // A failed ASSERT leaves only this helper; the calling test runs on.
    for (const SerialCode code : {SerialCode::Open, SerialCode::SetCallback, SerialCode::EnableTransmitter,
                                  SerialCode::EnableReceiver, SerialCode::SetBreakDetection})
        ASSERT_EQ(Request(code, 1), os::OK);
}

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

using SerialTest = PlatformTest;

TEST_F(SerialTest, CarriesBytesAndBreaksInOrderAtTheBaudRate)
{
    os::sim::SerialPeer peer(kPort);
    EXPECT_EQ(Request(SerialCode::Transmit), os::ERROR);
    OpenPort();

    const std::string message(40, 'm');
    toSend = message;
    Request(SerialCode::TransmitWithBreak);
    RunFields(1);
    EXPECT_EQ(peer.Receive(), Bytes(message));
    EXPECT_EQ(peer.Breaks(), 1);

    peer.Send(Bytes("a"));
    peer.SendBreak();
    peer.Send(Bytes(message));
    peer.SendLineError(SerialCode::ParityError);
    RunFields(1);
    // The a and the break take two of the 19 places, which leaves 17 for the message. The other 23
    // and the error fit into the next two fields.
    EXPECT_EQ(received, "a<break>" + message.substr(0, 17));  // 9600 baud carry 19 characters a field
    RunFields(2);
    EXPECT_EQ(received, "a<break>" + message + "<error>");

    Request(SerialCode::Close);
    received.clear();
    peer.Send(Bytes("unheard"));
    RunFields(1);
    EXPECT_EQ(received, "");
}

class TerminalTest : public PlatformTest
{
protected:
    TerminalTest()
    {
        m_config.clock = os::ClockMode::Real;
        m_config.address = FrameProcess::UniqueAddress();
    }
};

TEST_F(TerminalTest, PortIsARawTerminalInTheRootFolder)
{
    // The explicit length keeps the zero byte and what follows it. A terminal that is not raw
    // would translate or act on bytes such as carriage return, Ctrl-C and XOFF.
    const std::string awkward("\r\n\x03\x11\x13\x7F\xFF\0end", 11);
    OpenPort();
    const int device = ::open((Root() + "/dev/port2").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(device, 0);

    ASSERT_EQ(::write(device, awkward.data(), awkward.size()), 11);
    EXPECT_TRUE(RunUntil([&] { return received == awkward; }));

    toSend = awkward;
    Request(SerialCode::Transmit);
    std::string heard;
    EXPECT_TRUE(RunUntil([&] {
        // The device is non-blocking, so the loop ends when nothing waits, and heard gathers the
        // pieces over several tries.
        for (char byte = 0; ::read(device, &byte, 1) == 1;)
            heard += byte;
        return heard == awkward;
    }));
    EXPECT_EQ(received, awkward) << "the line echoes";
    ::close(device);
}

// On the virtual clock too, when the test asks for it; the other ports stay cables to test devices.
class VirtualTerminalTest : public PlatformTest
{
protected:
    // Bit 0 stands for port 1, so port 2 gives the mask 2.
    VirtualTerminalTest() { m_config.terminalPorts = 1U << (kPort - 1); }
};

TEST_F(VirtualTerminalTest, BytesCrossTheTerminalAtAKnownField)
{
    EXPECT_NE(::access((Root() + "/dev/port2").c_str(), F_OK), -1);
    EXPECT_EQ(::access((Root() + "/dev/port1").c_str(), F_OK), -1);
    EXPECT_FALSE(os::sim::AwaitTerminalInput(1, 1, 10)) << "port 1 has no terminal";
    OpenPort();
    const int device = ::open((Root() + "/dev/port2").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(device, 0);

    // Written at the far end, taken by the first field after it has come through.
    received.clear();
    ASSERT_EQ(::write(device, "editor", 6), 6);
    // The host passes the bytes on in its own time, not on the virtual clock; without this wait
    // the field could run too early.
    ASSERT_TRUE(os::sim::AwaitTerminalInput(kPort, 6));
    RunFields(1);
    EXPECT_EQ(received, "editor");
    EXPECT_FALSE(os::sim::AwaitTerminalInput(kPort, 1, 10)) << "nothing more is waiting";

    // A longer message takes more fields, the same ones in every run.
    const std::string message(100, 'm');
    received.clear();
    ASSERT_EQ(::write(device, message.data(), message.size()), 100);
    ASSERT_TRUE(os::sim::AwaitTerminalInput(kPort, message.size()));
    RunFields(1);
    // The first field takes 64 of the 100 bytes, the second the other 36.
    EXPECT_EQ(received, message.substr(0, 64));
    RunFields(1);
    EXPECT_EQ(received, message);

    // Sent by the frame, there to be read at once, however long the test then lets the clock run.
    toSend = "frame";
    Request(SerialCode::Transmit);
    char heard[8] = {};
    EXPECT_EQ(::read(device, heard, sizeof(heard)), 5);
    EXPECT_STREQ(heard, "frame");
    ::close(device);
}

}  // namespace
}  // namespace test
