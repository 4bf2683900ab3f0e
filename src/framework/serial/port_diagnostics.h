// What the port driver reports about its traffic: to the log, the event log, the LED test word and the
// message trace. One set of switches serves all ports. None of it changes the data.
#pragma once

#include "framework/serial/port_drv.h"

namespace rse {

enum class PortPoint
{
    MsgToPort,
    Transfer,
    TransmitCallback,
    ReceiveCallback,
    MsgToMta,
    ToCep
};

// Reports a message at one point of the port driver, and keeps the point's LED lit for its own life.
class PortActivity
{
public:
    PortActivity(PortPoint point, std::uint32_t portRef, ByteSpan msg);
    ~PortActivity();
    PortActivity(const PortActivity&) = delete;
    PortActivity& operator=(const PortActivity&) = delete;

private:
    std::uint16_t m_led;
};

// Most error texts appear only while some diagnostic mode is on.
bool PortErrorsWanted();

void MarkPortInit(std::uint32_t portRef, bool begin);
void LogPortControl(std::uint32_t portRef, PortControl control);
void LogLineEvent(std::uint32_t portRef, os::SerialCode event);
void TracePortMsg(const char* label, std::uint32_t portRef, ByteSpan msg);

void SetPortDrvDiag(std::uint8_t mode, std::uint8_t port, bool ascii);
void PortDrvLEDDiag(bool on, std::uint8_t port);
void PortTracePort(std::uint8_t port);

// `text` is hexadecimal bytes between blanks. From the port it may begin with "BREAK".
void SimulateCmdFromPort(std::uint8_t port, const char* text);
void SimulateCmdToPort(std::uint8_t port, const char* text);

}  // namespace rse
