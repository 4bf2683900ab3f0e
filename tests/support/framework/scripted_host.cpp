/*
 * Plays the application's side of the two message queues that link it to the framework. Whatever
 * the framework sends is unpacked by Collect into one inbox, and a service request is answered on
 * the way. Tests take messages out of that inbox by filter, at once or while the virtual clock
 * runs, and what no filter wants stays for a later call. Requests go out under rising ids, by
 * which Ask finds their answers. Start must come before anything is sent, since it creates the
 * queue that Send writes to.
 */
#include "support/framework/scripted_host.h"

#include "platform/board/host_queues.h"
#include "platform/kernel/task.h"
#include "support/platform_test.h"

#include <algorithm>

namespace test {

using wire::HapCode;
using wire::HapType;

namespace {

constexpr int kHostPriority = 100;
constexpr int kHostStack = 20000;

// The session byte of a request that belongs to no session.
constexpr std::uint8_t kNoSession = 1;

bool IsDataOf(const HostMessage& message, std::uint8_t session)
{
    return message.header.type == HapType::Ascii && message.header.session == session;
}

void Append(Bytes& bytes, std::string_view text)
{
    std::copy(text.begin(), text.end(), std::back_inserter(bytes));
}

}  // namespace

void ScriptedHost::Start(bool askForPacking)
{
    m_askForPacking = askForPacking;
    // Created before the task is spawned, because the task's first Collect may already have a
    // service request to answer through it.
    os::msgQCpRseID =
        os::msgQCreate(wire::kToFrameworkQueueDepth, wire::kToFrameworkQueueMessageSize, os::MSG_Q_FIFO);
    // The task never ends and uses this object at each turn, so the object must live as long as
    // the task runs.
    os::taskSpawn("tScriptedHost", kHostPriority, 0, kHostStack, [this] {
        for (;;) {
            Collect();
            os::taskDelay(1);
        }
    });
}

void ScriptedHost::Collect()
{
    // The queue to the host is not created here; until it exists there is nothing to collect.
    while (os::msgQRseCpID != nullptr && os::msgQNumMsgs(os::msgQRseCpID) > 0) {
        Bytes bytes(wire::kToHostQueueMessageSize);
        // A failed receive gives a negative count, which becomes an empty message rather than a
        // huge size.
        bytes.resize(std::max(os::msgQReceive(os::msgQRseCpID, bytes.data(), bytes.size(), os::NO_WAIT), 0));
        ++m_queueMessages;
        wire::ByteReader reader(bytes);
        while (const std::optional<wire::HapView> view = wire::ReadHapMessage(reader)) {
            EXPECT_EQ(view->header.moreFollows != 0, reader.Remaining() != 0);
            // HAP messages packed into one queue message get the same number: two that came in the
            // third queue message both carry 3.
            const HostMessage message{
                view->header, {view->params.begin(), view->params.end()}, m_queueMessages};
            m_inbox.push_back(message);
            if (message.header.type == HapType::Admin && message.header.code == HapCode::RequestService) {
                GrantService(message.params);
            }
        }
    }
}

void ScriptedHost::GrantService(const Bytes& request)
{
    Bytes reply = request;
    // The reply opens with the request's own first bytes, cut or zero-filled to the length of the
    // framework's identity, whatever followed them in the request.
    reply.resize(wire::kHapFrameworkIdentity.size());
    reply.push_back(0);
    Append(reply, wire::kHapHostIdentity);
    reply.push_back(m_askForPacking ? 1 : 0);
    Send(HapType::Admin, HapCode::RequestServiceReply, kNoSession, reply);
    m_granted = true;
}

// An empty tickle changes nothing, and is acknowledged as soon as the framework reads its queue in earnest.
bool ScriptedHost::AwaitService()
{
    return PlatformTest::RunUntil([this] { return m_granted; }, kPatience) &&
           Ask(HapType::Admin, HapCode::HostTickle, kNoSession).has_value();
}

std::uint32_t ScriptedHost::Send(HapType type, HapCode code, std::uint8_t session, const Bytes& params)
{
    const std::uint32_t id = ++m_lastId;
    Bytes bytes;
    wire::AppendHapMessage(
        bytes, {.id = id, .session = session, .type = type, .code = code, .flags = wire::kHapHostFlags},
        params);
    SendQueueMessage(bytes);
    return id;
}

void ScriptedHost::SendQueueMessage(const Bytes& bytes)
{
    // With NO_WAIT a full queue fails the test at once instead of blocking the sender.
    EXPECT_EQ(os::msgQSend(os::msgQCpRseID, bytes.data(), bytes.size(), os::NO_WAIT, os::MSG_PRI_NORMAL),
              os::OK);
}

std::vector<HostMessage> ScriptedHost::Take(const Filter& wanted)
{
    // Messages still in the queue count too, not just those the task has already fetched.
    Collect();
    std::vector<HostMessage> taken;
    std::copy_if(m_inbox.begin(), m_inbox.end(), std::back_inserter(taken), wanted);
    std::erase_if(m_inbox, wanted);
    return taken;
}

std::optional<HostMessage> ScriptedHost::Await(const Filter& wanted, int maxFields)
{
    std::optional<HostMessage> message;
    PlatformTest::RunUntil(
        [&] {
            Collect();
            const auto found = std::find_if(m_inbox.begin(), m_inbox.end(), wanted);
            // Once a message is held, a further call of this condition must not remove a second
            // one from the inbox.
            if (!message && found != m_inbox.end()) {
                message = *found;
                m_inbox.erase(found);
            }
            return message.has_value();
        },
        maxFields);
    return message;
}

std::optional<HostMessage> ScriptedHost::Ask(HapType type, HapCode code, std::uint8_t session,
                                             const Bytes& params)
{
    // An answer carries the request's id with the reply bit set, so this is the id to look for.
    const std::uint32_t id = Send(type, code, session, params) | wire::kHapIdReply;
    std::optional<HostMessage> answer = Await(
        [id](const HostMessage& message) { return message.header.id == id && message.header.segment <= 1; });
    if (answer) {
        // The further segments have come before it, highest first.
        const std::vector<HostMessage> rest =
            Take([id](const HostMessage& message) { return message.header.id == id; });
        // Segments 3, 2, 1 of an answer arrive in that order. Await removes 1, Take returns 3 and
        // 2, and the walk backwards appends 2 and then 3 to the data of 1. A gap or a changed
        // order fails the expectation.
        for (auto segment = rest.rbegin(); segment != rest.rend(); ++segment) {
            EXPECT_EQ(segment->header.segment, 2 + (segment - rest.rbegin()));
            std::copy(segment->params.begin(), segment->params.end(), std::back_inserter(answer->params));
        }
    }
    return answer;
}

std::vector<std::string> ScriptedHost::ListProtocols()
{
    const std::optional<HostMessage> answer = Ask(HapType::Config, HapCode::RequestProtocols, kNoSession);
    if (!answer || answer->params.empty()) {
        ADD_FAILURE() << "no protocol list";
        return {};
    }
    std::vector<std::string> names;
    // The first byte is the number of names, and each name ends with a zero: 2, "ab", 0, "c", 0
    // gives "ab" and "c". A last name without its zero is still taken, and the step past the zero
    // is left out there.
    for (auto name = answer->params.begin() + 1; name < answer->params.end();) {
        const auto end = std::find(name, answer->params.end(), 0);
        names.emplace_back(name, end);
        name = end == answer->params.end() ? end : end + 1;
    }
    EXPECT_EQ(names.size(), answer->params.front());
    return names;
}

std::optional<SessionReply> ScriptedHost::RequestSession(std::uint8_t session, const std::string& config,
                                                         const Bytes& ports)
{
    // The session asked for travels in the data, as the request itself belongs to none. Session 5
    // with config "A" and ports 2 and 3 becomes 5, 'A', 0, 2, 2, 3, where the first 2 is the port
    // count.
    Bytes params{session};
    Append(params, config);
    params.push_back(0);
    params.push_back(static_cast<std::uint8_t>(ports.size()));
    std::copy(ports.begin(), ports.end(), std::back_inserter(params));
    const std::optional<HostMessage> answer =
        Ask(HapType::Config, HapCode::RequestSession, kNoSession, params);
    if (!answer || answer->header.code != HapCode::SessionReply || answer->params.size() != 2) {
        return std::nullopt;
    }
    return SessionReply{answer->params[0], static_cast<wire::HapSessionResult>(answer->params[1])};
}

bool ScriptedHost::Acknowledged(HapCode code, std::uint8_t session)
{
    const std::optional<HostMessage> answer = Ask(HapType::Config, code, session);
    return answer && answer->header.code == HapCode::Ack && answer->header.session == session;
}

bool ScriptedHost::StartSession(std::uint8_t session, const std::string& config, const Bytes& ports)
{
    // An absent reply, another session number or another result compares unequal, and then no
    // activation is sent.
    return RequestSession(session, config, ports) == SessionReply{session, wire::HapSessionResult::Created} &&
           Activate(session);
}

void ScriptedHost::SendData(std::uint8_t session, const Bytes& data)
{
    Send(HapType::Ascii, HapCode::SessionData, session, data);
}

std::vector<Bytes> ScriptedHost::TakeData(std::uint8_t session)
{
    std::vector<Bytes> data;
    // Each message stays an entry of its own, in order of arrival, so a test can see how the data
    // was divided.
    for (const HostMessage& message :
         Take([session](const auto& message) { return IsDataOf(message, session); })) {
        data.push_back(message.params);
    }
    return data;
}

std::optional<Bytes> ScriptedHost::AwaitData(std::uint8_t session, const Bytes& prefix, int maxFields)
{
    const std::optional<HostMessage> message = Await(
        [&](const HostMessage& candidate) {
            // The size is checked first because std::equal reads as many bytes from the candidate
            // as the prefix has. An empty prefix accepts any data of the session.
            return IsDataOf(candidate, session) && candidate.params.size() >= prefix.size() &&
                   std::equal(prefix.begin(), prefix.end(), candidate.params.begin());
        },
        maxFields);
    return message ? std::optional(message->params) : std::nullopt;
}

}  // namespace test
