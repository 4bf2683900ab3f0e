// A TFTP station on the in-memory LAN: the server that the frame's client calls, and a client of the frame's
// server. Both are driven by the datagrams that arrive, so they need no task.
#pragma once

#include "platform/sim/lan_peer.h"

#include <cstdint>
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
    void ForgetEndedTransfers();
    bool Await(const Transfer& transfer);

    std::string m_address;
    os::sim::LanPeer m_listener;
    std::list<Transfer> m_transfers;
    int m_breakAfter = 0;
    int m_breakCount = 0;
};

}  // namespace test
