// Plays the switcher application on the two host queues. Its task collects whatever the framework sends;
// calls that wait for an answer run the clock, so they belong in the test's own task.
#pragma once

#include "wire/host_message.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

struct HostMessage
{
    wire::HapHeader header;
    Bytes params;
    int queueMessage = 0;  // counts the queue messages; packed host messages share a number
};

struct SessionReply
{
    bool operator==(const SessionReply&) const = default;

    std::uint8_t session = 0;
    wire::HapSessionResult result{};
};

class ScriptedHost
{
public:
    static constexpr int kPatience = 500;

    // Creates the queue to the framework and answers service requests from then on. The host must outlive
    // the platform's run, as a member of the fixture does.
    void Start(bool askForPacking = false);

    // Runs until the framework answers requests.
    bool AwaitService();

    // Gives the message's id.
    std::uint32_t Send(wire::HapType type, wire::HapCode code, std::uint8_t session,
                       const Bytes& params = {});
    void SendQueueMessage(const Bytes& bytes);

    // Sends a request and waits for its answer, whose segments are joined.
    std::optional<HostMessage> Ask(wire::HapType type, wire::HapCode code, std::uint8_t session,
                                   const Bytes& params = {});

    std::vector<std::string> ListProtocols();
    std::optional<SessionReply> RequestSession(std::uint8_t session, const std::string& config,
                                               const Bytes& ports);

    // Whether the framework acknowledged.
    bool Activate(std::uint8_t session) { return Acknowledged(wire::HapCode::ActivateSession, session); }
    bool Deactivate(std::uint8_t session) { return Acknowledged(wire::HapCode::DeactivateSession, session); }
    bool Terminate(std::uint8_t session) { return Acknowledged(wire::HapCode::TerminateSession, session); }

    // Requests and activates.
    bool StartSession(std::uint8_t session, const std::string& config, const Bytes& ports);

    void SendData(std::uint8_t session, const Bytes& data);

    // The session's data that has come and not yet been taken, oldest first.
    std::vector<Bytes> TakeData(std::uint8_t session);

    // Waits for the session's next data that begins with `prefix`, and leaves the rest.
    std::optional<Bytes> AwaitData(std::uint8_t session, const Bytes& prefix = {}, int maxFields = kPatience);

    using Filter = std::function<bool(const HostMessage&)>;
    std::vector<HostMessage> Take(const Filter& wanted);
    std::optional<HostMessage> Await(const Filter& wanted, int maxFields = kPatience);

private:
    void Collect();
    void GrantService(const Bytes& request);
    bool Acknowledged(wire::HapCode code, std::uint8_t session);

    std::vector<HostMessage> m_inbox;
    std::uint32_t m_lastId = 0;
    int m_queueMessages = 0;
    bool m_askForPacking = false;
    bool m_granted = false;
};

}  // namespace test
