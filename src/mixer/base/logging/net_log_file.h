// One file on a log server: it is opened by name, sent in numbered UDP blocks and closed. All files share one
// socket and one server, which the operator sets from the shell. Any task may write; nothing is acknowledged.
#pragma once

#include "mixer/base/bytes.h"

#include <cstdint>
#include <string>

namespace mixer {

class CNetLogFile
{
public:
    // The server decides what the two ways to open a file mean.
    enum class EMode : std::uint8_t
    {
        Mode1 = 1,
        Mode2 = 2
    };

    static constexpr int kDefaultPort = 0xB4B4;

    // Names the server. The device id is the frame's address in network order. True means failure.
    static bool Init(std::uint32_t deviceId, const char* serverIp, int port);

    // Closes the socket; from then on nothing is sent.
    static void Shutdown();

    // Shell commands.
    static void NetLogFileInit(const char* serverIp, int port);
    static void NetLogFileShow();
    static void NetLogFileTest();

    CNetLogFile();
    ~CNetLogFile();
    CNetLogFile(const CNetLogFile&) = delete;
    CNetLogFile& operator=(const CNetLogFile&) = delete;

    bool Open(const char* name, EMode mode);
    void Close();

    // Both give the number of bytes that went out.
    int Write(ByteSpan data);
    int WriteString(const char* text);

protected:
    bool IsOpen() const { return m_state == EState::Open || m_state == EState::Error; }

private:
    enum class EState
    {
        None,
        Open,
        Closed,
        Error
    };

    bool SendDatagram(std::uint8_t type, ByteSpan payload);
    const char* StateText() const;

    EState m_state = EState::None;
    std::uint16_t m_fileID = 0;
    std::uint16_t m_blockCount = 0;
    std::uint32_t m_bytes = 0;
    std::string m_name;
};

}  // namespace mixer
