// The device at the far end of a serial cable. It takes the line over from the pseudo-terminal, if there is
// one, for as long as it lives, and needs no task.
//
// What the frame transmits arrives with the next field. Bytes to the frame travel from then on, as many in
// each field as the baud rate allows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/board/serial.h"

namespace os::sim {

// What the frame has asked of a port.
struct SerialSettings
{
    bool open = false;
    int baudRate = 9600;
    int dataBits = 3;
    int stopBits = 1;
    int parity = 0;
    int extraParity = 0;
    bool transmitter = false;
    bool receiver = false;
    bool busController = false;
    bool breakDetection = false;
};

class SerialPeer
{
public:
    using Handler = std::function<void(std::span<const std::uint8_t> bytes, bool afterBreak)>;

    explicit SerialPeer(int portRef);
    ~SerialPeer();
    SerialPeer(const SerialPeer&) = delete;
    SerialPeer& operator=(const SerialPeer&) = delete;

    void Send(std::span<const std::uint8_t> bytes);
    void SendBreak();

    // ParityError, FramingError or Overrun.
    void SendLineError(SerialCode error);

    // What the frame has sent since the last call.
    std::vector<std::uint8_t> Receive();
    int Breaks() const { return m_breaks; }

    // From now on each whole transmission goes to the handler, at interrupt level, and not to Receive.
    // It may send.
    void OnReceive(Handler handler) { m_handler = std::move(handler); }

    const SerialSettings& Settings() const;

    // For the line.
    void Deliver(std::span<const std::uint8_t> bytes, bool afterBreak);

private:
    int m_portRef = 0;
    int m_breaks = 0;
    std::vector<std::uint8_t> m_received;
    Handler m_handler;
};

// For a port that ends in a pseudo-terminal on the virtual clock. The host passes bytes through a terminal
// in its own time, while the virtual clock would run on without them: this waits on the host, up to
// `timeoutMs`, until `count` bytes written at the far end are waiting at the frame's end, where the next
// field takes them, up to 64 bytes a field. False when they do not come, or the port has none.
bool AwaitTerminalInput(int portRef, std::size_t count, int timeoutMs = 5'000);

}  // namespace os::sim
