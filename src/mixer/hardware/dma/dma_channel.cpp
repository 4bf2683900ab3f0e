#include "mixer/hardware/dma/dma_channel.h"

#include "mixer/hardware/dma/dma_manager.h"

namespace mixer {

bool CDmaChannel::Acquire(int driverIndex, int hardwareChannel)
{
    const CDmaManager* manager = CDmaManager::FindInstance();
    if (IsValid() || manager == nullptr) {
        return false;
    }
    if (hardwareChannel >= 0 && hardwareChannel < os::CDmaDriver::kNumChannels) {
        m_hardwareChannel = hardwareChannel;
    }
    m_driver = manager->GetDriver(driverIndex);
    return IsValid();
}

bool CDmaChannel::Release()
{
    if (!IsValid()) {
        return false;
    }
    UnbindCycle();
    Close();
    m_prepared = false;
    m_driver = nullptr;
    return true;
}

os::EDmaChannelStatus CDmaChannel::GetStatus() const
{
    return IsValid() ? m_driver->GetChannelStatus(Number()) : os::dcsInvalid;
}

bool CDmaChannel::IsAvailable() const
{
    const os::EDmaChannelStatus status = GetStatus();
    return status == os::dcsClosed || status == os::dcsIdle;
}

bool CDmaChannel::Prepare(std::uint32_t mode, int priority)
{
    if (!IsValid()) {
        return false;
    }
    m_mode = mode | os::dmScatterGather;
    m_priority = priority;
    m_prepared = true;
    return true;
}

bool CDmaChannel::Open()
{
    return m_prepared && Open(m_mode, m_priority);
}

bool CDmaChannel::Open(std::uint32_t mode, int priority)
{
    return IsAvailable() && m_driver->OpenChannel(Number(), mode | os::dmScatterGather, priority) &&
           Prepare(mode, priority);
}

bool CDmaChannel::Close()
{
    if (!IsValid()) {
        return false;
    }
    if (!IsAvailable()) {
        Abort();
    }
    return m_driver->CloseChannel(Number());
}

bool CDmaChannel::BindCycle(CDmaCycle* cycle, bool wholeChain)
{
    if (cycle == nullptr || !IsAvailable()) {
        return false;
    }
    m_cycle = cycle;
    bool assigned = false;
    for (; cycle != nullptr; cycle = wholeChain ? NextInChain(*cycle) : nullptr) {
        assigned = cycle->AssignChannel(this);
    }
    return assigned;
}

bool CDmaChannel::UnbindCycle(bool wholeChain)
{
    if (!IsValid()) {
        return false;
    }
    Abort();
    for (CDmaCycle* cycle = m_cycle; cycle != nullptr; cycle = wholeChain ? NextInChain(*cycle) : nullptr) {
        cycle->ReleaseChannel();
    }
    m_cycle = nullptr;
    return true;
}

// The callback is set anew for every start, so that the interrupt names the cycle that has just run.
bool CDmaChannel::Start(CDmaCycle* cycle)
{
    if (cycle == nullptr) {
        cycle = m_cycle;
    }
    if (!IsValid() || cycle == nullptr || cycle->GetSglID() == os::CDmaDriver::kNoList) {
        return false;
    }
    return m_driver->SetEndOfTransferCallback(Number(), IsrDmaEOTCallback, cycle->GetID()) &&
           m_driver->StartList(Number(), cycle->GetSglID());
}

bool CDmaChannel::Control(os::EDmaCommand command)
{
    return IsValid() && m_driver->ControlChannel(Number(), command);
}

// A chain may be a ring.
CDmaCycle* CDmaChannel::NextInChain(const CDmaCycle& cycle) const
{
    return cycle.GetNext() != m_cycle ? cycle.GetNext() : nullptr;
}

}  // namespace mixer
