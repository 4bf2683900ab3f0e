/*
 * Plays a panel towards the frame on the simulated LAN. Outgoing messages are encoded into a run,
 * given a length field and sent; incoming datagrams are taken apart in OnDatagram and appended to
 * m_heard. Ask, AwaitFeedback and Await let simulated fields pass and search that list, each from
 * its own starting point. Pings arrive on a second socket and are answered there without entering
 * the list.
 */
#include "support/mixer/test_panel.h"

#include "mixer/system/system_keywords.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/net/inet.h"
#include "support/platform_test.h"

#include <algorithm>

namespace test {
namespace {

using mixer::SystemKeyword;

// A message begins with a byte that holds the class in its upper three bits and the count in its
// lower five; 31 there says that the count follows in two bytes.
constexpr int kClassShift = 5;
constexpr std::uint8_t kLongForm = 31;
constexpr std::size_t kAddressSize = 3;  // cd, co and keyword

constexpr Target System(SystemKeyword keyword)
{
    return {0x30, 0x01, keyword};
}

std::uint32_t IdentityGroup()
{
    return os::inet_addr("239.0.0.0");
}

// The frame's address with 239 as its first octet.
std::uint32_t PanelGroup()
{
    return (os::sim::FrameAddress() & ~0xFFU) | 239U;
}

Bytes DatagramOf(const std::vector<Message>& messages)
{
    Bytes run;
    for (const Message& message : messages) {
        AppendValue(run, Encode(message));
    }
    // The length field counts the run and not itself: a run of 5 bytes makes a datagram of 7.
    return Pack(U16(static_cast<int>(run.size())), run);
}

std::vector<Message> MessagesOf(const os::sim::Datagram& datagram)
{
    mixer::ByteReader reader(datagram.bytes);
    EXPECT_EQ(reader.U16() + sizeof(std::uint16_t), datagram.bytes.size()) << "wrong length field";
    return Decode(reader.Rest());
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const Target& target)
{
    return stream << os::format("cd 0x%02x co 0x%02x keyword %d", target.cd, target.co, target.keyword);
}

Bytes Encode(const Message& message)
{
    // The count covers the address too. A one-byte Absolute gives 1 << 5 | 4 = 0x24; a value of 27
    // bytes still fits the short form with 30, one of 28 needs the long.
    const int count = static_cast<int>(kAddressSize + message.value.size());
    const int classBits = static_cast<int>(message.argClass) << kClassShift;
    const Bytes header =
        count < kLongForm ? Pack(classBits | count) : Pack(classBits | kLongForm, U16(count));
    return Pack(header, message.target, message.value);
}

std::vector<Message> Decode(mixer::ByteSpan run)
{
    std::vector<Message> messages;
    mixer::ByteReader reader(run);
    while (reader.Remaining() > 0) {
        const std::uint8_t header = reader.U8();
        const std::size_t count = (header & kLongForm) == kLongForm ? reader.U16() : header & kLongForm;
        const Target target = reader.Read<Target>();
        const mixer::ByteSpan value = reader.Bytes(count - kAddressSize);
        // Checked before the message is kept, so that a cut-off one is dropped and those before it
        // are still returned.
        if (!reader.Ok()) {
            ADD_FAILURE() << "a message runs past the end of its run";
            break;
        }
        messages.push_back(
            {static_cast<ArgClass>(header >> kClassShift), target, {value.begin(), value.end()}});
    }
    return messages;
}

TestPanel::TestPanel(const char* address, std::uint8_t deviceType, std::string name)
    : m_socket(address, kPanelPort), m_pingSocket(address, kPingPort), m_deviceType(deviceType),
      m_name(std::move(name))
{
    m_socket.Join(IdentityGroup());
    m_socket.Join(PanelGroup());
    m_socket.OnReceive([this](const os::sim::Datagram& datagram) { OnDatagram(datagram); });
    m_pingSocket.OnReceive([this](const os::sim::Datagram& datagram) { OnPing(datagram); });
}

void TestPanel::Announce()
{
    // Set first, so that an ITry arriving during the send is answered.
    m_announced = true;
    SendIdentity(static_cast<std::uint8_t>(SystemKeyword::IAmReady));
}

Bytes TestPanel::Connect()
{
    // Set before Announce, because SendIdentity reads it: the identity then carries the frame's
    // address instead of 0.
    m_connected = true;
    Announce();
    const Message request{ArgClass::Absolute, System(SystemKeyword::ConnectMF),
                          Pack(Address(), m_deviceType, m_name)};
    const std::vector<Bytes> answers = Ask(request, System(SystemKeyword::ConnectMFAck));
    EXPECT_EQ(answers.size(), 1U) << "ConnectMF was not acknowledged";
    return answers.empty() ? Bytes{} : answers.front();
}

void TestPanel::GoToNormalOperation()
{
    Event(System(SystemKeyword::PanelToNormalOperation));
}

void TestPanel::SendRun(const std::vector<Message>& messages)
{
    const auto isRead = [](const Message& message) { return message.argClass == ArgClass::Read; };
    // The mark is set before sending, since feedback may arrive during the send. A run of reads
    // alone leaves it, so reading a value does not hide earlier feedback from AwaitFeedback.
    if (!std::ranges::all_of(messages, isRead)) {
        m_heardAtLastCommand = m_heard.size();
    }
    SendTo(os::sim::FrameAddress(), messages);
}

void TestPanel::SendDatagram(const Bytes& datagram)
{
    m_socket.Send({os::sim::FrameAddress(), kPanelPort}, datagram);
}

std::vector<Bytes> TestPanel::Ask(const Message& request, Target answer)
{
    const std::size_t first = m_heard.size();
    std::vector<Bytes> answers;
    // Appends without clearing, so a run after a hit would list the answers twice; RunUntil is
    // therefore entered only when the first look found nothing. Multicast messages are feedback
    // and do not count as answers.
    const auto collect = [&] {
        for (std::size_t i = first; i < m_heard.size(); ++i) {
            if (m_heard[i].target == answer && !m_heard[i].multicast) {
                answers.push_back(m_heard[i].value);
            }
        }
        return !answers.empty();
    };

    // Answers leave with the next field at the latest; a long one may begin to arrive at once.
    SendRun({request});
    PlatformTest::RunFields(1);
    if (!collect()) {
        PlatformTest::RunUntil(collect, kPatience);
    }
    return answers;
}

std::optional<Message> TestPanel::AwaitFeedback(Target target)
{
    std::optional<Message> latest;
    const auto find = [&] {
        for (std::size_t i = m_heardAtLastCommand; i < m_heard.size(); ++i) {
            if (m_heard[i].target == target && m_heard[i].multicast) {
                latest = m_heard[i];
            }
        }
        return latest.has_value();
    };

    // Feedback is made in one field and sent in the next, so an older value may still be on its way.
    PlatformTest::RunFields(2);
    PlatformTest::RunUntil(find, kPatience);
    return latest;
}

std::optional<Message> TestPanel::Await(Target target, int maxFields)
{
    // Takes direct and multicast messages alike, even from before the last command; call Forget
    // first to insist on a new one.
    if (!PlatformTest::RunUntil([&] { return HasHeard(target); }, maxFields)) {
        return std::nullopt;
    }
    return Heard(target).back();
}

std::vector<Message> TestPanel::Heard(Target target) const
{
    std::vector<Message> messages;
    std::ranges::copy_if(m_heard, std::back_inserter(messages),
                         [target](const Message& message) { return message.target == target; });
    return messages;
}

void TestPanel::Forget()
{
    // The mark is an index into m_heard and would point past its end if it stayed.
    m_heard.clear();
    m_heardAtLastCommand = 0;
}

void TestPanel::OnDatagram(const os::sim::Datagram& datagram)
{
    // Other panels send their identities to a group joined here too.
    if (datagram.from.address != os::sim::FrameAddress()) {
        return;
    }
    // Counted before the deaf check. A deaf panel also leaves ITry unanswered, as it returns
    // before the loop.
    ++m_datagrams;
    if (m_deaf) {
        return;
    }
    for (Message& message : MessagesOf(datagram)) {
        message.multicast = os::IsGroupAddress(datagram.to.address);
        message.tick = os::tickGet();
        message.datagram = m_datagrams;
        m_heard.push_back(message);
        if (message.target == System(SystemKeyword::ITry) && m_announced && !m_silent) {
            SendIdentity(static_cast<std::uint8_t>(SystemKeyword::IAm));
        }
    }
}

void TestPanel::OnPing(const os::sim::Datagram& datagram)
{
    for (const Message& ping : MessagesOf(datagram)) {
        ++m_pingsSeen;
        if (!m_silent) {
            // Echoes the ping's keyword and the first two bytes of its value, then adds the
            // panel's address and a zero byte.
            const Message pong{ArgClass::Event, ping.target, Pack(ping.As<std::uint16_t>(), Address(), 0)};
            m_pingSocket.Send(datagram.from, DatagramOf({pong}));
        }
    }
}

void TestPanel::SendIdentity(std::uint8_t keyword)
{
    const Bytes ethernetAddress = Pack(0x02, 0x50, Address());
    const std::uint32_t connected = m_connected ? os::sim::FrameAddress() : 0;
    // The types set the layout: this packs as four bytes, the int below as one. With the name
    // PANEL the whole value has 26 bytes.
    const std::uint32_t attached = 0;
    const int application = 0;
    const Bytes value =
        Pack(ethernetAddress, Address(), m_deviceType, m_name, connected, attached, application);
    SendTo(IdentityGroup(), {{ArgClass::Absolute, System(static_cast<SystemKeyword>(keyword)), value}});
}

void TestPanel::SendTo(std::uint32_t address, const std::vector<Message>& messages)
{
    m_socket.Send({address, kPanelPort}, DatagramOf(messages));
}

}  // namespace test
