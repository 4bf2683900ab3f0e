// TFTP on real sockets, for the measures on the real clock: the server that the frame's client stores an
// application on and loads it from, and a station that reads and writes the frame's own files. Both work on
// host threads of their own and never call into the platform. As servers in the field do, the server takes
// either separator in a name.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace bench {

class LiveTftpServer
{
public:
    // Serves at `address` and `port` from now on.
    LiveTftpServer(const char* address, std::uint16_t port);
    ~LiveTftpServer();
    LiveTftpServer(const LiveTftpServer&) = delete;
    LiveTftpServer& operator=(const LiveTftpServer&) = delete;

    // What the server holds, by name with every separator a slash; only complete files.
    std::map<std::string, std::string> Files() const;
    // Transfers that ended with their last block acknowledged.
    std::size_t Completed() const { return m_completed; }

private:
    struct Transfer;

    void Run();

    int m_listener = -1;
    std::atomic<bool> m_stop = false;
    std::atomic<std::size_t> m_completed = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::thread m_thread;
};

// A station of the host that gets files from the frame's file server and puts files on it. Each transfer
// runs on a host thread while the calling task lets the fields pass: a task that waited in a host receive
// would hold up every task and the field tick.
class LiveTftpClient
{
public:
    // Sends from `address` to the frame's server at `server` and `port`.
    LiveTftpClient(const char* address, const char* server, std::uint16_t port);

    std::optional<std::string> Get(const std::string& name);
    bool Put(const std::string& name, const std::string& contents);

    // The text of the frame's error packet, or what went wrong, after a transfer that failed.
    std::string errorText;

private:
    struct Outcome
    {
        bool done = false;
        std::string contents;
        std::string error;
    };
    Outcome Run(bool put, const std::string& name, const std::string& contents);

    std::string m_address;
    std::string m_server;
    std::uint16_t m_port = 0;
};

}  // namespace bench
