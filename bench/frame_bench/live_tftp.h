// A TFTP server on a real socket, for the measures on the real clock: the server that the frame's client
// stores an application on and loads it from. It is a host thread of its own and never calls into the
// platform. As servers in the field do, it takes either separator in a name.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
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

}  // namespace bench
