/*
 * Plays a panel towards a frame over UDP, with a datagram being a length of two bytes and then a
 * run of messages. Receive waits on all sockets, and ReceiveAll decodes what is there, answers
 * pings and puts the messages into m_inbox, from which Await and AwaitAll take them. There is no
 * thread behind it: pings are answered only while a test waits, listens or drains. Reads that ran
 * out of time are kept in m_late, so that their answers are not taken for those of later reads.
 */
#include "support/mixer/host_panel.h"

#include "mixer/system/system_keywords.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace test {
namespace {

using mixer::kSystemObject;
using mixer::SystemKeyword;

constexpr Target System(SystemKeyword keyword)
{
    return {kSystemObject, keyword};
}

// A loaded machine answers late, but not this late: past it the frame is taken never to answer.
constexpr auto kLateAnswerPatience = std::chrono::seconds(30);

}  // namespace

HostPanel::HostPanel(const std::string& address, const std::string& frame, std::uint16_t port)
    : m_address(inet_addr(address.c_str())), m_frame(inet_addr(frame.c_str()))
{
    // The own socket must be opened first: SendTo sends through the front one, which makes this
    // address and port the source that the frame sees.
    Open(m_address, port);
    Open(m_address, TestPanel::kPingPort);
    for (const std::uint32_t group : {inet_addr("239.0.0.0"), (m_frame & ~0xFFU) | 239U}) {
        const ip_mreq request{{group}, {m_address}};
        EXPECT_EQ(setsockopt(Open(group, port), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof(request)), 0);
    }
}

HostPanel::~HostPanel()
{
    for (const pollfd& socket : m_sockets) {
        close(socket.fd);
    }
}

bool HostPanel::Connect()
{
    if (!HearStart()) {
        return false;
    }
    const Bytes identity = Pack(m_address, TestPanel::kControlPanel, "HOST");
    Send({ArgClass::Absolute, System(SystemKeyword::IAmReady),
          Pack(2, 0x50, m_address, identity, m_frame, U32(0), 0)});
    // ReceiveAll has already answered this ping when it turns up here, unless the panel is silent.
    // Waiting for it shows that the frame has begun to talk to this panel.
    if (!Await(System(SystemKeyword::DDPing))) {
        return false;
    }
    Send({ArgClass::Absolute, System(SystemKeyword::ConnectMF), identity});
    if (!Await(System(SystemKeyword::ConnectMFAck))) {
        return false;
    }
    Send({ArgClass::Event, System(SystemKeyword::PanelToNormalOperation)});
    return Await(System(SystemKeyword::BoardSerialNumber)).has_value();
}

bool HostPanel::HearStart(int timeoutMs)
{
    return AwaitAll(
        {System(SystemKeyword::ITry), System(SystemKeyword::IAmReady), System(SystemKeyword::Reinit)},
        timeoutMs);
}

void HostPanel::Send(const std::vector<Message>& messages) const
{
    SendTo(m_frame, TestPanel::kPanelPort, messages);
}

std::optional<Message> HostPanel::Await(Target target, int timeoutMs, std::vector<Message>* before)
{
    // The deadline is fixed at the start, so other traffic does not prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The inbox comes before the clock: a message that is already there is found even with a
        // timeout of 0. Those behind the match stay for the next call.
        while (!m_inbox.empty()) {
            const Message message = m_inbox.front();
            m_inbox.pop_front();
            if (message.target == target) {
                return message;
            }
            if (before != nullptr) {
                before->push_back(message);
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !Receive(static_cast<int>(left.count()))) {
            return std::nullopt;
        }
    }
}

bool HostPanel::AwaitAll(std::vector<Target> targets, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Unlike Await, this empties the whole inbox, including what follows the last target. One
        // message strikes out every equal entry of `targets`, so a target listed twice needs to be
        // heard only once.
        for (; !m_inbox.empty(); m_inbox.pop_front()) {
            std::erase(targets, m_inbox.front().target);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (targets.empty() || left.count() <= 0 || !Receive(static_cast<int>(left.count()))) {
            return targets.empty();
        }
    }
}

std::optional<Message> HostPanel::Read(Target target, const Bytes& value, int timeoutMs)
{
    return ReadAfter({}, target, value, timeoutMs);
}

std::optional<Message> HostPanel::ReadAfter(const std::vector<Message>& before, Target target,
                                            const Bytes& value, int timeoutMs)
{
    // Must come before the send, or an older answer for the same target could pass for this one.
    Drain();
    std::vector<Message> run = before;
    run.push_back({ArgClass::Read, target, value});
    Send(run);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Messages that are not the answer use up the same time. A negative rest becomes 0, with
        // which Await looks at the inbox alone.
        std::optional<Message> message = Await(target, static_cast<int>(std::max<long>(left.count(), 0)));
        if (!message) {
            m_late.push_back({target, std::chrono::steady_clock::now() + kLateAnswerPatience});
            return std::nullopt;
        }
        // A change of the same target heard on a group, or one that is no Answer, is passed over
        // and the wait goes on.
        if (message->argClass == ArgClass::Answer && !message->multicast) {
            return message;
        }
    }
}

void HostPanel::Drain()
{
    // Reading before clearing matters: pings among the dropped messages are still counted and
    // answered, and late answers still strike out their reads.
    for (std::size_t socket = 0; socket < m_sockets.size(); ++socket) {
        ReceiveAll(socket);
    }
    m_inbox.clear();
}

void HostPanel::Forget()
{
    Drain();
    m_late.clear();
}

int HostPanel::Open(std::uint32_t address, std::uint16_t port)
{
    // ReceiveAll reads until a socket has nothing more, which ends only because the sockets do not
    // block.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    const sockaddr_in local{AF_INET, htons(port), {address}, {}};
    // Has to be set before the bind, so that several panels on one machine can share a group and
    // port.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)), 0);
    // Both lists grow together, as ReceiveAll uses one index for the two.
    m_sockets.push_back({fd, POLLIN, 0});
    m_group.push_back(IN_MULTICAST(ntohl(address)));
    return fd;
}

void HostPanel::SendTo(std::uint32_t address, std::uint16_t port, const std::vector<Message>& messages) const
{
    Bytes run;
    for (const Message& message : messages) {
        const Bytes encoded = Encode(message);
        run.insert(run.end(), encoded.begin(), encoded.end());
    }
    // The length counts the messages without itself: two of 6 and 10 bytes give a length of 16 and
    // a datagram of 18 bytes.
    const Bytes datagram = Pack(U16(static_cast<int>(run.size())), run);
    const sockaddr_in to{AF_INET, htons(port), {address}, {}};
    sendto(m_sockets.front().fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
           sizeof(to));
}

// False when nothing came in time.
bool HostPanel::Receive(int timeoutMs)
{
    // A failed poll counts as nothing heard, like a timeout.
    if (poll(m_sockets.data(), m_sockets.size(), timeoutMs) <= 0) {
        return false;
    }
    for (std::size_t socket = 0; socket < m_sockets.size(); ++socket) {
        if ((m_sockets[socket].revents & POLLIN) != 0) {
            ReceiveAll(socket);
        }
    }
    return true;
}

// One datagram at a time from each socket would let a busy group fall behind the own socket by ever more.
void HostPanel::ReceiveAll(std::size_t socket)
{
    for (;;) {
        std::array<std::uint8_t, 4000> buffer{};
        sockaddr_in from{};
        socklen_t fromSize = sizeof(from);
        const auto size = recvfrom(m_sockets[socket].fd, buffer.data(), buffer.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (size < 0) {
            return;
        }
        // A datagram from another sender or too short for the length is skipped, and the loop goes
        // on. An empty one has size 0 and so does not end it either.
        if (size < 2 || from.sin_addr.s_addr != m_frame) {
            continue;
        }
        for (Message& message : Decode(mixer::ByteSpan(buffer).subspan(2, size - 2))) {
            message.multicast = m_group[socket];
            const bool ping = message.target == System(SystemKeyword::DDPing);
            m_pingsSeen += ping ? 1 : 0;
            if (ping && !m_silent) {
                // The pong returns the ping's number to the address and port it came from, not to
                // kPanelPort. The ping itself still reaches the inbox, where Connect waits for it.
                const Message pong{ArgClass::Event, message.target,
                                   Pack(message.As<std::uint16_t>(), m_address, 0)};
                SendTo(from.sin_addr.s_addr, ntohs(from.sin_port), {pong});
            }
            if (!TakenAsLate(message)) {
                m_inbox.push_back(message);
            }
        }
    }
}

// The answer to a read that was given up is no answer to the next one.
bool HostPanel::TakenAsLate(const Message& message)
{
    const auto now = std::chrono::steady_clock::now();
    // Reads past their time go first, so an answer that comes after that counts as a new one.
    std::erase_if(m_late, [now](const LateRead& read) { return read.forgetAt < now; });
    if (message.argClass != ArgClass::Answer || message.multicast) {
        return false;
    }
    // One answer strikes out one read, the oldest for its target: after two reads of the same
    // target were given up, the next two answers are swallowed and the third gets through.
    const auto late =
        std::ranges::find_if(m_late, [&](const LateRead& read) { return read.target == message.target; });
    if (late == m_late.end()) {
        return false;
    }
    m_late.erase(late);
    return true;
}

}  // namespace test
