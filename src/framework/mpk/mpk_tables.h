// The records of the MPK supervisor. Their field names are those of its status displays.
#pragma once

#include "framework/csm/csm_addr.h"
#include "framework/mpk/mpk_device.h"

#include <deque>
#include <memory>
#include <optional>

namespace rse {

constexpr const char* kMpkDefaultDriver = "MPK_OUT_DRIVER_V1.0";
constexpr std::uint8_t kMpkPorts = 10;
constexpr std::uint8_t kMpkDevicesPerPort = 32;
constexpr int kMpkObjects = 150;

struct TMpkDevEntry
{
    std::unique_ptr<CMpkDevice> objPt;
    CCallback* callback = nullptr;
    int objId = 0;
    std::uint8_t port = 0;
    std::uint8_t portId = 0;  // its index on the port
    TMpkDeviceParam deviceParam;
    std::string device;  // the type's name
    int appliNo = 0;
    std::uint32_t physAdr = 0;
    std::uint8_t logAdr = kMpkNoAddress;
    std::uint8_t trib = 0;
    bool lineStat = false;  // connected

    int pMain = 5;  // ticks until the next address assignment, while it does not answer
    int pNew = 0;   // ticks until the next poll
    int upd = 0;    // ticks until the next Update
    int pTout = 0;  // unanswered commands in a row; in tributary mode, ticks without a frame
};

struct TMpkQueuedFrame
{
    std::uint8_t portId = 0;
    MpkFrame frame;
};
using TMpkSendQueue = std::deque<TMpkQueuedFrame>;

// Exists while the port has devices.
struct TMpkPortState
{
    std::array<TMpkSendQueue, 2> queues;  // queue 1 is served first

    // The command that awaits its answer, in controller mode.
    bool busy = false;
    std::uint8_t portId = 0;
    int timeout = 0;

    // The time-out grows when acknowledgements keep coming late.
    int extraTimeout = 2;
    int lateAcks = 0;
    int lastLateAcks = 0;
    int quietCount = 0;
};

struct TMpkPort
{
    bool IsController() const { return trib == 0; }

    std::array<std::unique_ptr<TMpkDevEntry>, kMpkDevicesPerPort> entries;
    std::optional<TMpkPortState> state;
    std::uint8_t trib = 0;
    std::string driverName = kMpkDefaultDriver;
    CsmAddr addr;  // of its end point; zero until resolved
};

struct TMpkSessionMsg
{
    static constexpr std::size_t kMaxData = 120;

    int objId = 0;
    std::uint8_t code = 0;
    std::uint8_t flag = 0;
    std::vector<std::uint8_t> data;
};

}  // namespace rse
