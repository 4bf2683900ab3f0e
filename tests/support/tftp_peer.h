// A TFTP station on the in-memory LAN: the server that the frame's client calls, and a client of the frame's
// server. Both are driven by the datagrams that arrive, so they need no task.
#pragma once

#include "platform/sim/lan_peer.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

class TftpPeer
{
public:
    // Serves `files` at this address from now on.
    explicit TftpPeer(const char* address = "127.0.0.1");
    ~TftpPeer();
    TftpPeer(const TftpPeer&) = delete;
    TftpPeer& operator=(const TftpPeer&) = delete;

    // As a client of the frame. Both let the clock run until the transfer has ended or fallen silent.
    std::optional<std::string> Get(const std::string& name);
    bool Put(const std::string& name, const std::string& contents);

    // How a transfer that nobody waits for stands; it lives as long as the peer.
    struct Flight
    {
        bool complete = false;
        bool failed = false;
        std::string contents;  // what came so far, or what is sent
        int errorCode = -1;    // of the frame's error packet, if one came
        std::string errorText;
    };
    // Given the blocks moved so far, says whether the peer answers the frame now. One that does not is a
    // slow peer: the frame repeats its packet a second later and asks again.
    using Answers = std::function<bool(std::size_t blocks)>;

    // As a client of the frame, returning at once: the clock runs as the test lets it.
    const Flight& BeginGet(const std::string& name, Answers answers);
    const Flight& BeginPut(const std::string& name, const std::string& contents, Answers answers);

    // The code and text of the frame's last error packet; -1 when the last transfer had none.
    int errorCode = -1;
    std::string errorText;

    // What the server holds, by the names that the frame asks for. Only complete files are stored.
    std::map<std::string, std::string> files;

    // Each request that the server got, as "get NAME" or "put NAME".
    std::vector<std::string> requests;

    // The server answers no request at all, or refuses every "put".
    bool silent = false;
    bool readOnly = false;
    // The server answers no request whose name holds this text, while it is not empty: a transfer waits
    // there for as long as the test likes (the frame repeats its request each second).
    std::string holdNamesWith;

    // The next `count` transfers, in either role, end with an error packet after that many data blocks.
    void BreakAfterBlocks(int blocks, int count = 1);

private:
    class Transfer;

    void Serve(const os::sim::Datagram& datagram);
    Transfer& NewTransfer(os::sim::Endpoint partner);
    Transfer& BeginFlight(Answers answers);
    void ForgetEndedTransfers();
    bool Await(const Transfer& transfer);

    std::string m_address;
    os::sim::LanPeer m_listener;
    std::list<Transfer> m_transfers;
    std::list<Flight> m_flights;
    int m_breakAfter = 0;
    int m_breakCount = 0;
};

}  // namespace test
