// The diagnostic switches of the host link, and the prints and timing events that they control.
#pragma once

#include "framework/host/hap_msg.h"

namespace rse {

enum class HostDirection
{
    ToHost,
    FromHost
};

// Ids in the platform's event log.
enum class HostEvent : int
{
    Unpacked = 205,
    ReadBegin = 208,
    ReadEnd = 209,
    ReceiveBegin = 220,
    ReceiveEnd = 221,
    HandleBegin = 250,
    HandleEnd = 251,
    DataBegin = 260,
    DataSessionChecked = 261,
    DataMessageObtained = 262,
    DataParamsBegin = 263,
    DataParamsEnd = 264,
    DataStored = 265,
    DataSent = 266,
    DataEnd = 269,
    Flushed = 280,
    Sent = 281,
};

// A session or type of 0 lets all pass.
struct HostMsgFilter
{
    bool Passes(const HapMsg& msg) const;

    int session = 0;
    wire::HapType type = wire::HapType::None;
    bool traceToSocket = false;  // packed queue messages enter the trace too
};

extern HostMsgFilter msgFilter;

// 1 makes every sender of the agent build in a pool message.
extern int extTest;

void MarkHostEvent(HostEvent event, ByteSpan data = {});
void PrintHostMsg(HostDirection direction, const HapMsg& msg);
void PrintQueueMessage(HostDirection direction, ByteSpan bytes);
void PrintLostQueueMessage(std::size_t length, const void* queue);

// Once a tick: the top LED lights during one tick in ten while HostMtaLEDDiag is on.
void BlinkHostLed(std::uint32_t tick);

void SetHostDiag(std::uint8_t mode);
void SetHostDiagFilter(int session, wire::HapType type, bool traceToSocket);
void HostMtaLEDDiag(bool on);

}  // namespace rse
