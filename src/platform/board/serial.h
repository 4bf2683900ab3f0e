// The six serial ports of the controller board, driven through one request function.
//
// The board calls the port's callback at interrupt level, always with portRef set. After a Transmit request
// it asks for bytes (TransmitterReady: up to `length` bytes to `data`) until it gets a block with more = 0.
// Received bytes come as Received events of at most kSerialFifoSize bytes.
#pragma once

#include <cstdint>

#include "platform/kernel/status.h"

namespace os {

inline constexpr int kSerialPortCount = 6;
inline constexpr int kSerialFifoSize = 16;

enum class SerialCode : std::int32_t
{
    // Requests; those that set something take it from `value`.
    Transmit = 6,
    TransmitWithBreak = 8,
    Open = 128,
    Close = 129,
    SetCallback = 131,
    SetBaudRate = 132,
    SetDataBits = 134,  // 0 to 3 for five to eight bits
    SetStopBits = 135,
    SetParity = 136,  // 0 none, 1 odd, 2 even
    EnableTransmitter = 137,
    EnableReceiver = 138,
    SetBusController = 139,  // pin-out: 1 controller, 0 tributary
    SetBreakDetection = 140,
    SetExtraParity = 246,

    // Events.
    BreakReceived = 0x8D,
    TransmitterReady = 0xF0,
    Received = 0xF1,
    ParityError = 0xF3,
    FramingError = 0xF4,
    Overrun = 0xF5,
};

struct DevDrvrParam
{
    std::int32_t portRef = 0;  // 1 to kSerialPortCount
    SerialCode code{};
    std::int32_t value = 0;
    int (*callback)(DevDrvrParam*) = nullptr;
    std::uint8_t* data = nullptr;
    std::int32_t length = 0;
    std::int32_t more = 0;
};

STATUS ObjIoctl(DevDrvrParam* param);

}  // namespace os
