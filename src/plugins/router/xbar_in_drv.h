// Cuts a router's bytes into frames of a start byte and five data bytes, and changes the port's parity for
// its session. Nothing but the start byte marks a frame, so after stray bytes the driver waits until they
// have filled its buffer, and then takes the next start byte for one. A frame may span deliveries, but one
// delivery gives at most one frame: the bytes after it are dropped. A frame begun before the port closes, or
// two ticks before its next byte, is dropped: the router sends a frame in one go, and bytes after a pause
// belong to another. RxBytes runs at interrupt level; Trigger shares the frame state under the interrupt
// lock.
#pragma once

#include "framework/serial/protocol_drv.h"
#include "plugins/common/bytes.h"

#include <array>

namespace xbar {

constexpr const char* myVersion = "XBAR_IN_DRIVER_V1.0";

// From the session, and never sent on the line: these two bytes, a function and its value.
constexpr std::array<std::uint8_t, 2> kControlMessage{0xFF, 0xFF};
constexpr std::uint8_t kControlParity = 1;

class CXBarInDrv : public rse::CProtocolDrv
{
public:
    explicit CXBarInDrv(std::uint32_t portRef);
    ~CXBarInDrv() override;

    int AddPlugIn(std::uint32_t portRef) override;
    int RxBytes(rse::ByteSpan bytes) override;
    int TxMessage(rse::ByteSpan msg) override;
    int Trigger() override;

private:
    void ChangeParity(std::uint8_t parity);
    void DropPartialFrame();

    std::array<std::uint8_t, 29> m_rxBuffer{};
    std::size_t m_rxCount = 0;
    bool m_resynchronising = true;
    int m_rxTicksLeft = 0;  // until the bytes of a frame begun are given up
};

}  // namespace xbar
