/*
 * Plays the other end of the application's two host queues from a task of its own. The task takes
 * what arrives on msgQCpRseID, records it in `received` and answers the Config messages on
 * msgQRseCpID, keeping a Session for each request it grants. The test's own calls go out through
 * Originate or SendQueueMessage, which settle before they return, while the task's answers go
 * straight to Post and do not settle. Both sides share `received` and `sessions`, so a test looks
 * at them after a settling call.
 */
#include "support/mixer/framework_peer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/board/host_queues.h"
#include "platform/kernel/clock.h"
#include "support/platform_test.h"

namespace test {
namespace {

using wire::HapCode;
using wire::HapType;

constexpr int kPriority = 60;
constexpr int kStackSize = 20000;
constexpr std::uint16_t kFlags = wire::kHapTypeValid | wire::kHapSessionValid;

Bytes TextBytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

}  // namespace

FrameworkPeer::FrameworkPeer()
{
    // The queue comes before the task, which may have to answer through it as soon as it runs.
    os::msgQRseCpID = os::msgQCreate(wire::kToHostQueueDepth, wire::kToHostQueueMessageSize, os::MSG_Q_FIFO);
    m_task = os::taskSpawn("tFrameworkPeer", kPriority, 0, kStackSize, [this] { Run(); });
}

FrameworkPeer::~FrameworkPeer()
{
    // The task goes first, so that it cannot post to a deleted queue. The exchange has set the
    // global to null by the time msgQDelete runs.
    os::taskDelete(m_task);
    os::msgQDelete(std::exchange(os::msgQRseCpID, nullptr));
}

void FrameworkPeer::Run()
{
    std::array<std::uint8_t, wire::kToFrameworkQueueMessageSize> buffer{};
    for (;;) {
        const int size = os::msgQReceive(os::msgQCpRseID, buffer.data(), buffer.size(), os::WAIT_FOREVER);
        // A failed receive can return at once in spite of WAIT_FOREVER. The delay of one tick
        // keeps the loop from spinning until a receive succeeds again.
        if (size == os::ERROR) {
            os::taskDelay(1);
            continue;
        }
        // Only the bytes received are read, not the rest of the buffer, which may hold an earlier
        // message. One queue message can carry several host messages, hence the inner loop.
        wire::ByteReader reader(wire::ByteSpan(buffer).first(static_cast<std::size_t>(size)));
        while (const auto view = wire::ReadHapMessage(reader)) {
            const HostMessage message{view->header, {view->params.begin(), view->params.end()}};
            // Recorded before it is handled, so that a silent peer and a message without an answer
            // leave their trace too.
            received.push_back(message);
            Handle(message);
        }
    }
}

void FrameworkPeer::Handle(const HostMessage& message)
{
    const HapCode code = message.header.code;
    // Null for a number that was not opened or is already terminated. Data for such a session
    // stays in `received` alone, and a Config message for it is rejected below.
    Session* const session = FindOpen(message.header.session);
    if (message.header.type == HapType::Ascii && session != nullptr) {
        session->data.push_back(message.params);
    }
    // Acks and rejects travel as Admin, so the application's own are not answered here and the two
    // sides do not acknowledge each other for ever.
    if (message.header.type != HapType::Config || silent) {
        return;
    }
    // These two come before the session check because they need no open session: a request for a
    // session carries its new number in the parameters.
    if (code == HapCode::RequestSession) {
        OpenSession(message);
    } else if (code == HapCode::RequestProtocols) {
        SendProtocols(message);
    } else if (session == nullptr) {
        Answer(message, HapCode::Reject, message.header.session, {0});
    } else {
        // Any code that gets here sets both flags anew. ActivateSession gives active and not
        // terminated, TerminateSession the reverse, and another code clears both. After a
        // termination FindOpen passes the session over, so a second one for the same number is
        // rejected.
        session->active = code == HapCode::ActivateSession;
        session->terminated = code == HapCode::TerminateSession;
        Answer(message, HapCode::Ack, session->number, {});
    }
}

void FrameworkPeer::OpenSession(const HostMessage& request)
{
    // The parameters are a number, the protocol with a closing zero, a count and that many ports:
    // 5, '/', 'a', 0, 2, 1, 2 asks for session 5 of "/a" with ports 1 and 2. Bytes left over or
    // missing fail the test, but the request is still answered.
    wire::ByteReader reader(request.params);
    Session session{.number = reader.U8()};
    while (const char character = static_cast<char>(reader.U8())) {
        session.protocol += character;
    }
    const wire::ByteSpan ports = reader.Bytes(reader.U8());
    session.ports.assign(ports.begin(), ports.end());
    EXPECT_TRUE(reader.Ok() && reader.Remaining() == 0) << "malformed request for " << session.protocol;

    // A refused request leaves no Session behind and is answered with number 0, in the header as
    // in the parameters. A granted one stays inactive until ActivateSession comes.
    const bool created = sessionResult == wire::HapSessionResult::Created;
    if (created) {
        sessions.push_back(session);
    }
    const std::uint8_t number = created ? session.number : 0;
    Answer(request, HapCode::SessionReply, number, Pack(number, sessionResult));
}

// In segments, the last one first.
void FrameworkPeer::SendProtocols(const HostMessage& request)
{
    // A count, then the names with their closing zeros: "/a" and "/bc" give 2, '/', 'a', 0, '/',
    // 'b', 'c', 0.
    Bytes list{static_cast<std::uint8_t>(protocols.size())};
    for (const std::string& name : protocols) {
        list.insert(list.end(), name.c_str(), name.c_str() + name.size() + 1);
    }
    // Segments count from 1, and the division rounds up. Were the limit 100, a list of 250 bytes
    // would go as segment 3 with bytes 200 to 249, then 2, then 1. The count byte is there even
    // without protocols, so at least one segment goes out.
    for (std::size_t segment = (list.size() - 1) / wire::kHapMaxParams + 1; segment > 0; --segment) {
        const wire::ByteSpan rest = wire::ByteSpan(list).subspan((segment - 1) * wire::kHapMaxParams);
        Post({.id = request.header.id | wire::kHapIdReply,
              .type = HapType::Config,
              .code = HapCode::ProtocolsReply,
              .segment = static_cast<std::uint8_t>(segment),
              .flags = kFlags | wire::kHapSegmentValid},
             rest.first(std::min(rest.size(), wire::kHapMaxParams)));
    }
}

FrameworkPeer::Session* FrameworkPeer::FindOpen(std::uint8_t number)
{
    const auto found = std::ranges::find_if(
        sessions, [number](const Session& each) { return each.number == number && !each.terminated; });
    return found != sessions.end() ? &*found : nullptr;
}

void FrameworkPeer::Post(wire::HapHeader header, wire::ByteSpan params)
{
    Bytes message;
    wire::AppendHapMessage(message, header, params);
    // A full queue fails the test at once; waiting could block the peer's task.
    EXPECT_EQ(os::msgQSend(os::msgQRseCpID, message.data(), message.size(), os::NO_WAIT, os::MSG_PRI_NORMAL),
              os::OK);
}

void FrameworkPeer::Answer(const HostMessage& request, HapCode code, std::uint8_t session,
                           const Bytes& params)
{
    const HapType type = code == HapCode::Ack || code == HapCode::Reject ? HapType::Admin : HapType::Config;
    Post({.id = request.header.id | wire::kHapIdReply,
          .session = session,
          .type = type,
          .code = code,
          .flags = kFlags},
         params);
}

void FrameworkPeer::Originate(HapType type, HapCode code, std::uint8_t session, const Bytes& params)
{
    // Ids of its own start at 1 and carry the framework bit, which Answer does not add to the id
    // it takes over from a request.
    const std::uint32_t id = ++m_counter | wire::kHapIdReply | wire::kHapIdFramework;
    Post({.id = id, .session = session, .type = type, .code = code, .flags = kFlags}, params);
    Settle();
}

void FrameworkPeer::Connect(bool allowCollecting)
{
    RequestService(allowCollecting);
    Tickle();
    Tickle();
}

void FrameworkPeer::RequestService(bool allowCollecting)
{
    Bytes params = TextBytes(wire::kHapFrameworkIdentity);
    // The resize fills up with zeros to the fixed size, and must come before the write at the
    // offset, which lies in the resized part of the parameters or over the identity.
    params.resize(wire::kHapServiceRequestSize);
    params[wire::kHapServiceRequestPackOffset] = allowCollecting ? 1 : 0;
    Originate(HapType::Admin, HapCode::RequestService, 0, params);
}

void FrameworkPeer::Tickle()
{
    Originate(HapType::Admin, HapCode::RemoteTickle, 0, Pack(wire::HapClockForm::Ticks, os::tickGet()));
}

void FrameworkPeer::SendData(std::uint8_t session, const Bytes& data)
{
    Originate(HapType::Ascii, HapCode::None, session, data);
}

void FrameworkPeer::SendKeywords(std::uint8_t session, const Bytes& run)
{
    Originate(HapType::Keyword, HapCode::None, session, run);
}

// The bytes go out as they are, with no header put before them, so a test can send several
// messages in one or a malformed one.
void FrameworkPeer::SendQueueMessage(const Bytes& bytes)
{
    EXPECT_EQ(os::msgQSend(os::msgQRseCpID, bytes.data(), bytes.size(), os::NO_WAIT, os::MSG_PRI_NORMAL),
              os::OK);
    Settle();
}

// One more field lets collected messages and feedback out.
void FrameworkPeer::Settle()
{
    // If the queue does not empty, the test is marked as failed but goes on.
    EXPECT_TRUE(PlatformTest::RunUntil([] { return os::msgQNumMsgs(os::msgQRseCpID) == 0; }))
        << "the application does not read its queue";
    PlatformTest::RunFields(1);
}

FrameworkPeer::Session* FrameworkPeer::AwaitSession(const std::string& protocol)
{
    Settle();
    // The oldest match wins, and a session that was opened but not activated does not count. The
    // pointer leads into a std::list, so it stays valid while further sessions are added.
    const auto found = std::ranges::find_if(
        sessions, [&protocol](const Session& each) { return each.active && each.protocol == protocol; });
    return found != sessions.end() ? &*found : nullptr;
}

std::vector<FrameworkPeer::HostMessage> FrameworkPeer::Received(HapCode code) const
{
    std::vector<HostMessage> matching;
    std::ranges::copy_if(received, std::back_inserter(matching),
                         [code](const HostMessage& message) { return message.header.code == code; });
    return matching;
}

}  // namespace test
