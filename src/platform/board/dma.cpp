#include "platform/board/dma.h"

#include "platform/kernel/lifecycle.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/task.h"
#include "platform/sim/video_frame.h"

#include <atomic>
#include <cstdlib>

namespace os {

namespace {

constexpr std::size_t kCacheLine = 64;

CDmaDriver theDriver;

const Service kService{Stage::Hardware, [] { theDriver = {}; }, nullptr};

bool IsBusy(EDmaChannelStatus status)
{
    return status == dcsRunning || status == dcsPaused;
}

// The widest cycle that the mode allows and that divides the size.
BusWidth CycleWidth(std::uint32_t mode, std::size_t size)
{
    if ((mode & dmIOBusWidth32) != 0 && size % 4 == 0) {
        return BusWidth::Long;
    }
    if ((mode & (dmIOBusWidth32 | dmIOBusWidth16)) != 0 && size % 2 == 0) {
        return BusWidth::Word;
    }
    return BusWidth::Byte;
}

}  // namespace

EDmaChannelStatus CDmaDriver::GetChannelStatus(std::uint8_t channel) const
{
    return channel < kNumChannels ? m_channels[channel].status : dcsInvalid;
}

bool CDmaDriver::OpenChannel(std::uint8_t channel, std::uint32_t mode, int priority)
{
    Channel* found = Find(channel);
    if (found == nullptr || IsBusy(found->status)) {
        return false;
    }
    found->status = dcsIdle;
    found->mode = mode;
    found->priority = priority;
    return true;
}

bool CDmaDriver::CloseChannel(std::uint8_t channel)
{
    Channel* found = Find(channel);
    if (found == nullptr || IsBusy(found->status)) {
        return false;
    }
    found->status = dcsClosed;
    return true;
}

bool CDmaDriver::ControlChannel(std::uint8_t channel, EDmaCommand command)
{
    Channel* found = Find(channel);
    if (found == nullptr || !IsBusy(found->status)) {
        return false;
    }
    found->status = command == dcAbort ? dcsIdle : command == dcPause ? dcsPaused : dcsRunning;
    Service();
    return true;
}

bool CDmaDriver::SetEndOfTransferCallback(std::uint8_t channel, DmaCallback function, std::intptr_t argument)
{
    Channel* found = Find(channel);
    if (found == nullptr || IsBusy(found->status)) {
        return false;
    }
    found->callback = function;
    found->argument = argument;
    return true;
}

int CDmaDriver::CreateList()
{
    int list = 0;
    while (!m_lists.try_emplace(list).second) {
        ++list;
    }
    return list;
}

bool CDmaDriver::AddDescriptor(int list, void* local, BusAddress remote, int size, EDmaDirection direction,
                               EDmaSglFlags /*flags*/)
{
    const auto found = m_lists.find(list);
    if (found == m_lists.end() || local == nullptr || size <= 0) {
        return false;
    }
    found->second.push_back({local, remote, static_cast<std::size_t>(size), direction});
    return true;
}

bool CDmaDriver::DeleteList(int list)
{
    // The list's buffers are about to go, so nothing may still run it.
    for (Channel& channel : m_channels) {
        if (IsBusy(channel.status) && channel.list == list) {
            channel.status = dcsIdle;
        }
    }
    return m_lists.erase(list) != 0;
}

bool CDmaDriver::StartList(std::uint8_t channel, int list)
{
    Channel* found = Find(channel);
    if (found == nullptr || found->status != dcsIdle || !m_lists.contains(list) ||
        sim::Frame().dmaFaults.refuseStart) {
        return false;
    }
    found->list = list;
    found->status = dcsRunning;
    Service();
    return true;
}

// A list that an end-of-transfer function starts waits for this loop, so a long chain does not nest.
void CDmaDriver::Service()
{
    if (m_servicing || sim::Frame().dmaFaults.stall) {
        return;
    }
    const IntLockGuard switchesWait;  // a task that a callback readies runs when this is lifted
    const Scheduler::Interrupt interruptLevel;
    m_servicing = true;
    while (Channel* channel = NextRunning()) {
        Transfer(*channel);
        channel->status = dcsIdle;
        if (channel->callback != nullptr) {
            channel->callback(channel->argument, 0, 0);
        }
    }
    m_servicing = false;
}

CDmaDriver::Channel* CDmaDriver::Find(std::uint8_t channel)
{
    return channel < kNumChannels ? &m_channels[channel] : nullptr;
}

CDmaDriver::Channel* CDmaDriver::NextRunning()
{
    Channel* next = nullptr;
    for (Channel& channel : m_channels) {
        if (channel.status == dcsRunning && (next == nullptr || channel.priority > next->priority)) {
            next = &channel;
        }
    }
    return next;
}

void CDmaDriver::Transfer(const Channel& channel) const
{
    const bool port = (channel.mode & dmAddrConstant) != 0;
    for (const Descriptor& descriptor : m_lists.at(channel.list)) {
        const BusWidth width = CycleWidth(channel.mode, descriptor.size);
        const std::size_t count = descriptor.size / static_cast<std::size_t>(width);
        if (descriptor.direction == ddIn) {
            (port ? busReadPort : busReadBlock)(descriptor.remote, descriptor.local, count, width);
        } else {
            (port ? busWritePort : busWriteBlock)(descriptor.remote, descriptor.local, count, width);
        }
        sim::Frame().dmaBytesMoved += descriptor.size;
    }
}

CDmaDriver* DmaDriverGet(int index)
{
    return index == 0 ? &theDriver : nullptr;
}

void* cacheDmaMalloc(std::size_t size)
{
    return std::aligned_alloc(kCacheLine, (size + kCacheLine - 1) / kCacheLine * kCacheLine);
}

void cacheDmaFree(void* memory)
{
    std::free(memory);
}

// This engine sees the processor's caches, so only the order of the accesses has to be kept.
void cacheFlush(const void* /*buffer*/, std::size_t /*size*/)
{
    std::atomic_signal_fence(std::memory_order_release);
}

void cacheInvalidate(void* /*buffer*/, std::size_t /*size*/)
{
    std::atomic_signal_fence(std::memory_order_acquire);
}

}  // namespace os
