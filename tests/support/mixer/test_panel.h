// A control panel on the in-memory LAN. It speaks the wire protocol only and shares no code with the frame's
// end of it.
//
//     const Target phase{kEnvironment, EnvironmentKeyword::GenlockPhase};
//     panel.Set(phase, I16(-300));
//     EXPECT_EQ(panel.Read<std::int16_t>(phase), -300);      // asks, and waits for the answer
//     EXPECT_EQ(panel.Feedback<std::int16_t>(phase), -300);  // waits for what goes to all panels
//
// The frame has handled a command when the call returns, without any time passing. Registers and feedback
// follow with the next fields.
#pragma once

#include "platform/sim/lan_peer.h"
#include "support/mixer/wire_values.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace test {

// One keyword of one object.
struct Target
{
    constexpr Target() = default;

    constexpr Target(int destination, int object, auto number)
        : cd(static_cast<std::uint8_t>(destination)), co(static_cast<std::uint8_t>(object)),
          keyword(static_cast<std::uint8_t>(number))
    {
    }

    // `address` is a _TCmdDestObj.
    constexpr Target(auto address, auto number) : Target(address.cd, address.co, number) {}

    bool operator==(const Target&) const = default;

    std::uint8_t cd = 0;
    std::uint8_t co = 0;
    std::uint8_t keyword = 0;
};

std::ostream& operator<<(std::ostream& stream, const Target& target);

enum class ArgClass : std::uint8_t
{
    Reserved,
    Absolute,
    Increment,
    Read,
    Answer,
    AbsoluteInterpolated,
    IncrementInterpolated,
    Event
};

struct Message
{
    template <typename T = int>
    T As() const
    {
        return Unpack<T>(value);
    }

    ArgClass argClass = ArgClass::Absolute;
    Target target;
    Bytes value;

    // Of a message that the panel has heard.
    bool multicast = false;
    std::uint32_t tick = 0;
    int datagram = 0;  // counts the datagrams that the panel has received
};

// A message in wire form, and the messages of a run.
Bytes Encode(const Message& message);
std::vector<Message> Decode(mixer::ByteSpan run);

class TestPanel
{
public:
    static constexpr std::uint16_t kPanelPort = 0xB41C;
    static constexpr std::uint16_t kPingPort = 0xB41E;
    static constexpr std::uint8_t kControlPanel = 0x10;
    static constexpr std::uint8_t kSidePanel = 0x30;

    // How long Read, Feedback and Await wait, in fields.
    static constexpr int kPatience = 50;

    // Listens from now on, to both multicast groups too. Commands work without connecting.
    explicit TestPanel(const char* address = "127.0.0.20", std::uint8_t deviceType = kControlPanel,
                       std::string name = "PANEL");

    std::uint32_t Address() const { return m_socket.Local().address; }

    // Enters the frame's device table, and answers its ITry from then on.
    void Announce();
    // Announces itself and sends ConnectMF. Returns the value of the acknowledgement.
    Bytes Connect();
    // Reports normal operation, upon which the frame sends what a panel needs for its display.
    void GoToNormalOperation();
    // A silent panel answers neither pings nor ITry.
    void SetSilent(bool silent) { m_silent = silent; }
    // A deaf panel counts the datagrams it gets and keeps none: a benchmark then times the frame alone.
    void SetDeaf(bool deaf) { m_deaf = deaf; }
    int PingsSeen() const { return m_pingsSeen; }

    // Commands; wire_values.h tells how values are written.
    template <typename... Values>
    void Send(ArgClass argClass, Target target, const Values&... values)
    {
        SendRun({{argClass, target, Pack(values...)}});
    }

    template <typename... Values>
    void Set(Target target, const Values&... values)
    {
        Send(ArgClass::Absolute, target, values...);
    }

    template <typename... Values>
    void Increment(Target target, const Values&... values)
    {
        Send(ArgClass::Increment, target, values...);
    }

    template <typename... Values>
    void Event(Target target, const Values&... values)
    {
        Send(ArgClass::Event, target, values...);
    }

    // Several messages in one datagram.
    void SendRun(const std::vector<Message>& messages);
    // A datagram exactly as given, length field included.
    void SendDatagram(const Bytes& datagram);

    // Sends a read, with the selector if the keyword has one, and returns the value of the first answer.
    // Getting none fails the test. Read<Bytes> gives the whole value.
    template <typename T = int, typename... Selector>
    T Read(Target target, const Selector&... selector)
    {
        const std::vector<Bytes> answers = ReadAll(target, selector...);
        EXPECT_FALSE(answers.empty()) << "no answer to a read of " << target;
        return answers.empty() ? T{} : Unpack<T>(answers.front());
    }

    // Every answer to one read; empty when the frame stays silent.
    template <typename... Selector>
    std::vector<Bytes> ReadAll(Target target, const Selector&... selector)
    {
        return Ask({ArgClass::Read, target, Pack(selector...)}, target);
    }

    // Sends any message and returns the values that come back, to this panel alone, under `answer`.
    std::vector<Bytes> Ask(const Message& request, Target answer);

    // Waits for multicast feedback of that keyword, newer than this panel's last command other than a read,
    // and returns the latest value. Getting none fails the test.
    template <typename T = int>
    T Feedback(Target target)
    {
        const std::optional<Message> message = AwaitFeedback(target);
        EXPECT_TRUE(message) << "no feedback of " << target;
        return message ? message->As<T>() : T{};
    }

    // The latest message of that keyword since Forget, after waiting for one if there is none yet.
    std::optional<Message> Await(Target target, int maxFields = kPatience);

    // What has been heard since Forget, oldest first. These never wait.
    const std::vector<Message>& Heard() const { return m_heard; }
    std::vector<Message> Heard(Target target) const;
    bool HasHeard(Target target) const { return !Heard(target).empty(); }
    void Forget();

private:
    void OnDatagram(const os::sim::Datagram& datagram);
    void OnPing(const os::sim::Datagram& datagram);
    void SendIdentity(std::uint8_t keyword);
    void SendTo(std::uint32_t address, const std::vector<Message>& messages);
    std::optional<Message> AwaitFeedback(Target target);

    os::sim::LanPeer m_socket;
    os::sim::LanPeer m_pingSocket;
    std::uint8_t m_deviceType = kControlPanel;
    std::string m_name;
    std::vector<Message> m_heard;
    std::size_t m_heardAtLastCommand = 0;
    int m_datagrams = 0;
    int m_pingsSeen = 0;
    bool m_announced = false;
    bool m_connected = false;
    bool m_silent = false;
    bool m_deaf = false;
};

}  // namespace test
