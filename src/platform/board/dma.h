// The controller board's DMA engine: two channels that run scatter-gather lists between memory and the bus.
// A list ends within the tick in which it was started, possibly before StartList returns. Its end-of-transfer
// function runs at interrupt level and may close, open and start channels.
#pragma once

#include "platform/board/bus.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace os {

enum EDmaDirection : int
{
    ddOut = 0,  // memory to board
    ddIn = 1,   // board to memory
};

enum EDmaMode : std::uint32_t
{
    dmScatterGather = 0x01,
    dmAddrConstant = 0x02,  // the bus address is a data port and does not advance
    dmIOBusWidth16 = 0x04,
    dmIOBusWidth32 = 0x08,
    dmLocalBurst = 0x10,
};

enum EDmaChannelPriority : int
{
    dcpLowest = 0,
    dcpRotational = 1,
    dcpHighest = 2
};

enum EDmaSglFlags : std::uint32_t
{
    dsfNone = 0
};

enum EDmaChannelStatus : int
{
    dcsInvalid = -1,
    dcsClosed = 0,
    dcsIdle = 1,
    dcsRunning = 3,
    dcsPaused = 4,
};

enum EDmaCommand : int
{
    dcPause = 1,
    dcResume = 2,
    dcAbort = 3
};

using DmaCallback = int (*)(std::intptr_t, std::intptr_t, std::intptr_t);

class CDmaDriver
{
public:
    static constexpr int kNumChannels = 2;
    static constexpr int kNoList = -1;

    EDmaChannelStatus GetChannelStatus(std::uint8_t channel) const;
    bool OpenChannel(std::uint8_t channel, std::uint32_t mode, int priority);
    bool CloseChannel(std::uint8_t channel);
    bool ControlChannel(std::uint8_t channel, EDmaCommand command);
    bool SetEndOfTransferCallback(std::uint8_t channel, DmaCallback function, std::intptr_t argument);

    int CreateList();
    bool AddDescriptor(int list, void* local, BusAddress remote, int size, EDmaDirection direction,
                       EDmaSglFlags flags);
    bool DeleteList(int list);
    bool StartList(std::uint8_t channel, int list);

    // Completes every running list, including those that the end-of-transfer functions start.
    void Service();

private:
    struct Descriptor
    {
        void* local = nullptr;
        BusAddress remote = 0;
        std::size_t size = 0;
        EDmaDirection direction = ddOut;
    };

    struct Channel
    {
        EDmaChannelStatus status = dcsClosed;
        std::uint32_t mode = 0;
        int priority = dcpLowest;
        int list = kNoList;
        DmaCallback callback = nullptr;
        std::intptr_t argument = 0;
    };

    Channel* Find(std::uint8_t channel);
    Channel* NextRunning();
    void Transfer(const Channel& channel) const;

    std::array<Channel, kNumChannels> m_channels{};
    std::map<int, std::vector<Descriptor>> m_lists;
    bool m_servicing = false;
};

// The driver of engine `index`, or null. The controller has engine 0 only.
CDmaDriver* DmaDriverGet(int index);

// Memory that the engine can reach, on a cache line's boundary. Null when there is none left.
void* cacheDmaMalloc(std::size_t size);
void cacheDmaFree(void* memory);

// For other buffers: flush before the engine reads them, invalidate after it has written them.
void cacheFlush(const void* buffer, std::size_t size);
void cacheInvalidate(void* buffer, std::size_t size);

}  // namespace os
