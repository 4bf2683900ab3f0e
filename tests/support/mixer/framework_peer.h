// Stands in for the remote-services framework on the two host queues. It records what the application sends
// and opens every session that is asked for.
//
//     FrameworkPeer framework;
//     framework.Connect();
//     panel->Set(port, 2);
//     const FrameworkPeer::Session* session = framework.AwaitSession("/tally/serial");
//     EXPECT_THAT(session->data, Contains(Bytes{2, 1}));
//     framework.SendData(session->number, {3, 0});
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/kernel/task.h"
#include "support/mixer/wire_values.h"
#include "wire/host_message.h"

namespace test {

class FrameworkPeer
{
public:
    struct HostMessage
    {
        wire::HapHeader header;
        Bytes params;
    };

    struct Session
    {
        std::uint8_t number = 0;
        std::string protocol;
        Bytes ports;
        bool active = false;
        bool terminated = false;
        std::vector<Bytes> data;  // what the application has sent, oldest first
    };

    // Create it once the application has started, and let it go before the frame restarts.
    FrameworkPeer();
    ~FrameworkPeer();
    FrameworkPeer(const FrameworkPeer&) = delete;
    FrameworkPeer& operator=(const FrameworkPeer&) = delete;

    // The request for service and two tickles, upon which the application starts its sessions.
    void Connect(bool allowCollecting = false);
    void RequestService(bool allowCollecting = false);
    void Tickle();

    // Runs the clock until the application has taken everything, answers to its answers included.
    void Settle();

    // The active session of that protocol, after settling; null if there is none.
    Session* AwaitSession(const std::string& protocol);

    // These settle too.
    void SendData(std::uint8_t session, const Bytes& data);
    void SendKeywords(std::uint8_t session, const Bytes& run);
    void SendQueueMessage(const Bytes& bytes);

    // Answers a recorded request by hand.
    void Answer(const HostMessage& request, wire::HapCode code, std::uint8_t session, const Bytes& params);

    std::vector<HostMessage> Received(wire::HapCode code) const;

    std::vector<HostMessage> received;
    std::list<Session> sessions;  // every one that was ever opened

    bool silent = false;  // requests are recorded and not answered
    wire::HapSessionResult sessionResult = wire::HapSessionResult::Created;
    std::vector<std::string> protocols;

private:
    void Run();
    void Handle(const HostMessage& message);
    void OpenSession(const HostMessage& request);
    void SendProtocols(const HostMessage& request);
    Session* FindOpen(std::uint8_t number);
    void Post(wire::HapHeader header, wire::ByteSpan params);
    void Originate(wire::HapType type, wire::HapCode code, std::uint8_t session, const Bytes& params);

    os::TASK_ID m_task = os::ERROR;
    std::uint32_t m_counter = 0;
};

}  // namespace test
