#include "mixer/hardware/dma/dma_manager.h"

#include "platform/io/console.h"

#include <algorithm>

namespace mixer {

namespace {

constexpr std::size_t kDmaMemorySize = 0x80000;

void ShowEntry(const TBufferedDMAInfo& info)
{
    os::printf("  IO map address  : %08zx\n", reinterpret_cast<std::size_t>(info.ioMap));
    os::printf("  buffered address: %08zx\n", reinterpret_cast<std::size_t>(info.buffered));
    os::printf("  size            : %d\n", info.size);
    os::printf("  direction       : %s\n", info.direction == os::ddIn ? "in" : "out");
    os::printf("  sglIndex        : %d\n", info.sglIndex);
    os::printf("  bufferIndex     : %d\n", info.bufferIndex);
}

}  // namespace

CDmaManager::CDmaManager()
{
    m_drivers[0] = os::DmaDriverGet(0);
    if (m_drivers[0] == nullptr) {
        os::logMsg("CDmaManager: no dma device\n");
        return;
    }
    m_mutex = os::semMCreate(os::SEM_Q_PRIORITY);
    if (m_mutex == nullptr) {
        os::logMsg("CDmaManager: semMCreate failed\n");
        return;
    }
    m_numDrivers = 1;
    m_memory = os::cacheDmaMalloc(kDmaMemorySize);
    m_partition = m_memory != nullptr ? os::memPartCreate(m_memory, kDmaMemorySize) : nullptr;
    if (m_partition == nullptr) {
        os::printf("memPartCreate() failed.\n");
    }
}

CDmaManager::~CDmaManager()
{
    for (CDmaChannel& channel : m_channels) {
        channel.Release();
    }
    for (CDmaCycle& cycle : m_cycles) {
        cycle.ClearAll();
    }
    os::memPartDelete(m_partition);
    os::cacheDmaFree(m_memory);
    os::semDelete(m_mutex);
}

bool CDmaManager::OnShowState()
{
    for (int index = 0; index < kNumArrays; ++index) {
        if (m_arrays[index].inUse) {
            os::printf("index: %d\n", index);
            std::ranges::for_each(m_arrays[index].entries, ShowEntry);
        }
    }
    return true;
}

CDmaCycle* CDmaManager::AquireCycle(ECycleMode mode)
{
    const os::SemGuard lock(m_mutex);
    for (int id = 0; id < kNumCycles && m_numDrivers > 0; ++id) {
        if (m_cycles[id].Acquire(id, this, mode)) {
            return &m_cycles[id];
        }
    }
    return nullptr;
}

CDmaChannel* CDmaManager::AquireChannel(int hardwareChannel, int driverIndex)
{
    if (driverIndex < 0 || driverIndex >= m_numDrivers) {
        os::printf("CDmaManager::AquireChannel: invalid driver index (%d)\n", driverIndex);
        return nullptr;
    }
    const os::SemGuard lock(m_mutex);
    for (CDmaChannel& channel : m_channels) {
        if (channel.Acquire(driverIndex, hardwareChannel == kAnyChannel ? 0 : hardwareChannel)) {
            return &channel;
        }
    }
    return nullptr;
}

os::CDmaDriver* CDmaManager::GetDriver(int index) const
{
    return index >= 0 && index < DMAMGR_MAX_DMA_DEVICES ? m_drivers[index] : nullptr;
}

CDmaCycle* CDmaManager::GetCycle(int id)
{
    return id >= 0 && id < kNumCycles ? &m_cycles[id] : nullptr;
}

bool CDmaManager::PrepareCycle(int id)
{
    CDmaCycle* cycle = GetCycle(id);
    if (cycle != nullptr) {
        cycle->Copy();
    }
    return cycle != nullptr;
}

bool CDmaManager::StartCycle(int id)
{
    CDmaCycle* cycle = GetCycle(id);
    if (cycle == nullptr) {
        os::logMsg("CDmaManager::StartCycleCB: invalid cycle id\n");
        return false;
    }
    return cycle->Start();
}

bool CDmaManager::ConnectCycle(int id, int nextId)
{
    if (GetCycle(id) == nullptr || GetCycle(nextId) == nullptr) {
        os::logMsg("CDmaManager::ConnectCycle: invalid cycle id\n");
        return false;
    }
    return GetCycle(id)->ConnectCycle(GetCycle(nextId));
}

bool CDmaManager::SetUserCallback(int id, const Listener& listener, const EventArguments& arguments)
{
    return GetCycle(id) != nullptr && GetCycle(id)->SetUserCallback(listener, arguments);
}

bool CDmaManager::RemoveUserCallback(int id)
{
    return GetCycle(id) != nullptr && GetCycle(id)->RemoveUserCallback();
}

bool CDmaManager::AbortCycle(int id)
{
    return GetCycle(id) != nullptr && GetCycle(id)->Abort();
}

bool CDmaManager::PauseCycle(int id)
{
    return GetCycle(id) != nullptr && GetCycle(id)->Pause();
}

TBufferedDMAInfo* CDmaManager::AcquireBufferedInfoArray()
{
    const os::SemGuard lock(m_mutex);
    for (BufferedInfoArray& array : m_arrays) {
        if (!std::exchange(array.inUse, true)) {
            return array.entries.data();
        }
    }
    return nullptr;
}

bool CDmaManager::ReleaseBufferedInfoArray(const TBufferedDMAInfo* entries)
{
    const os::SemGuard lock(m_mutex);
    for (BufferedInfoArray& array : m_arrays) {
        if (array.entries.data() == entries) {
            array.inUse = false;
            return true;
        }
    }
    return false;
}

int CDmaManager::AcquirePoolElement(int size, void*& address)
{
    const os::SemGuard lock(m_mutex);
    const auto slot = std::ranges::find(m_slots, nullptr);
    if (m_partition == nullptr || slot == m_slots.end() || size <= 0) {
        return -1;
    }
    address = *slot = os::memPartAlloc(m_partition, static_cast<std::size_t>(size));
    return address != nullptr ? static_cast<int>(slot - m_slots.begin()) : -1;
}

bool CDmaManager::ReleasePoolElement(int slot)
{
    if (slot < 0 || slot >= kNumSlots) {
        return false;
    }
    const os::SemGuard lock(m_mutex);
    if (void* memory = std::exchange(m_slots[slot], nullptr)) {
        os::memPartFree(m_partition, memory);
    }
    return true;
}

void CDmaManager::IsrEOTCallback(int id)
{
    CDmaCycle* cycle = GetCycle(id);
    if (cycle == nullptr) {
        os::logMsg("CDmaManager::IsrCallback: invalid cycle id\n");
    } else if (cycle->IsValid()) {
        cycle->EOTCallbacks();
    }
}

int IsrDmaEOTCallback(std::intptr_t id, std::intptr_t, std::intptr_t)
{
    if (CDmaManager* manager = CDmaManager::FindInstance()) {
        manager->IsrEOTCallback(static_cast<int>(id));
    }
    return 0;
}

}  // namespace mixer
