// Hands out DMA channels, cycles and DMA-safe memory from pools that never grow, and receives the driver's
// end-of-transfer interrupt. Its mutex guards the pools; what has been handed out is its owner's business.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/hardware/dma/dma_channel.h"
#include "mixer/hardware/dma/dma_cycle.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/semaphore.h"

#include <array>

namespace mixer {

class CDmaManager : public CObject, public Singleton<CDmaManager>
{
public:
    static constexpr int kAnyChannel = -1;

    CDmaManager();
    ~CDmaManager() override;

    const char* GetName() const override { return "dmaManager"; }
    bool OnShowState() override;

    // Null when the pool is used up.
    CDmaCycle* AquireCycle(ECycleMode mode);
    CDmaChannel* AquireChannel(int hardwareChannel, int driverIndex);

    os::CDmaDriver* GetDriver(int index) const;

    // A cycle by its id. Null for an id outside the pool.
    CDmaCycle* GetCycle(int id);
    CDmaVideoboardIfc* GetVideoboardIfc(int id) { return GetCycle(id); }

    // The operations of a cycle, for users that keep only its id.
    bool PrepareCycle(int id);
    bool StartCycle(int id);
    bool ConnectCycle(int id, int nextId);
    bool SetUserCallback(int id, const Listener& listener, const EventArguments& arguments = {});
    bool RemoveUserCallback(int id);
    bool AbortCycle(int id);
    bool PauseCycle(int id);

    // For buffered cycles: an array of descriptors, and DMA-safe memory by slot (-1 when there is none).
    static constexpr int GetMaxBufferedInfoCount() { return kEntriesPerArray; }
    TBufferedDMAInfo* AcquireBufferedInfoArray();
    bool ReleaseBufferedInfoArray(const TBufferedDMAInfo* array);
    int AcquirePoolElement(int size, void*& address);
    bool ReleasePoolElement(int slot);

    void IsrEOTCallback(int id);

private:
    static constexpr int DMAMGR_MAX_DMA_DEVICES = 2;
    static constexpr int kNumChannels = 16;
    static constexpr int kNumCycles = 32;
    static constexpr int kNumArrays = 24;
    static constexpr int kEntriesPerArray = 96;
    static constexpr int kNumSlots = kNumArrays * kEntriesPerArray;

    struct BufferedInfoArray
    {
        bool inUse = false;
        std::array<TBufferedDMAInfo, kEntriesPerArray> entries{};
    };

    std::array<os::CDmaDriver*, DMAMGR_MAX_DMA_DEVICES> m_drivers{};
    int m_numDrivers = 0;
    std::array<CDmaCycle, kNumCycles> m_cycles;
    std::array<CDmaChannel, kNumChannels> m_channels;
    std::array<BufferedInfoArray, kNumArrays> m_arrays{};
    std::array<void*, kNumSlots> m_slots{};
    os::SEM_ID m_mutex = nullptr;
    void* m_memory = nullptr;
    os::PART_ID m_partition = nullptr;
};

// What the driver calls at the end of a list, with the id of its cycle.
int IsrDmaEOTCallback(std::intptr_t id, std::intptr_t, std::intptr_t);

}  // namespace mixer
