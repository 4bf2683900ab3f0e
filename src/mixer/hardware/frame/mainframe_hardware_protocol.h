// The UDP server through which a service tool reaches register images, I2C devices and status records.
// A datagram is a 32-bit command, a 32-bit number of the tool's choice ("magic") and the command's
// parameters, all little-endian. An answer has the form of the command that would set the same data, so a
// tool can store it and send it back. One task of low priority serves the requests in order, and takes no
// lock.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "platform/kernel/task.h"
#include "platform/net/socket.h"

#include <array>

namespace mixer {

class CMainframeHardwareBase;

enum class EHardwareCommand : std::uint32_t
{
    Acknowledge = 0,
    Ping = 1,
    MapWrite = 2,  // address, length, map index, data
    MapRead = 3,   // address, length, map index
    I2CWrite = 4,  // address, bus, device, register, length, data
    I2CRead = 5,   // address, bus, device, register, length
    SetTestAdaptor = 6,
    GetTestAdaptor = 7,
    SetAsyncInfo = 8,  // two 16-bit timings, a state byte for each bus, a 16-bit count for each bus
    GetAsyncInfo = 9,
    SetSignatureInfo = 10,  // a 16-bit word for each bus
    GetSignatureInfo = 11,
    SetHardwareInfo = 12,  // a presence byte for each board
    GetHardwareInfo = 13,
};

class CMainframeHardwareProtocol : public CObject, public Singleton<CMainframeHardwareProtocol>
{
public:
    static constexpr std::uint16_t kPort = 0xB4E7;
    static constexpr std::size_t kBufferSize = 4096;
    static constexpr std::size_t kMaxDataSize = 1024;  // of one answer to a map read

    explicit CMainframeHardwareProtocol(CMainframeHardwareBase& hardware);
    ~CMainframeHardwareProtocol() override;

    const char* GetName() const override { return "MFHARDWAREPROT"; }

    void StartProtocolServerTask();

    // False for a command that is unknown, too short or cannot be carried out.
    bool ProcessCommand(ByteSpan datagram, const sockaddr_in& sender);

    // The bytes sent. A datagram must be shorter than kBufferSize; a host gets it on kPort.
    int SendCommandToServer(ByteSpan datagram, const sockaddr_in& address) const;
    int SendCommandToServer(const char* host, ByteSpan datagram) const;

    int GetSocket() const { return m_socket; }
    int GetNumBytesAvailableFromSocket() const;

    // The latest command's code, magic and 32-bit parameters.
    std::uint32_t GetLastCommand(std::size_t index) const;

private:
    class Exchange;

    void CreateSocket();
    void ProtocolServerTask();

    bool MapWrite(Exchange& exchange);
    bool MapRead(Exchange& exchange);
    bool I2CTransfer(Exchange& exchange, bool read);
    bool SetTestAdaptor(Exchange& exchange);
    bool SetHardwareInfo(Exchange& exchange);
    bool GetHardwareInfo(Exchange& exchange);
    static bool SetAsyncInfo(Exchange& exchange);
    static bool GetAsyncInfo(Exchange& exchange);
    static bool SetSignatureInfo(Exchange& exchange);
    static bool GetSignatureInfo(Exchange& exchange);

    CMainframeHardwareBase& m_hardware;
    int m_socket = os::ERROR;
    os::TASK_ID m_task = os::ERROR;
    std::array<std::uint32_t, 10> m_lastCommand{};
};

}  // namespace mixer
