// One user's claim on a hardware DMA channel: the mode in which it opens it, and the first cycle of the chain
// that it runs. Several may share a hardware channel in turn. Each has one owner and no lock, and is also
// used at interrupt level. Without a driver (not acquired) every operation fails.
#pragma once

#include "platform/board/dma.h"

namespace mixer {

class CDmaCycle;

class CDmaChannel
{
public:
    bool Acquire(int driverIndex, int hardwareChannel);
    bool Release();
    bool IsValid() const { return m_driver != nullptr; }

    std::uint32_t GetMode() const { return m_mode; }
    os::EDmaChannelStatus GetStatus() const;
    // Closed, or open with nothing to do.
    bool IsAvailable() const;

    // Only remembers the mode, for Open without arguments.
    bool Prepare(std::uint32_t mode, int priority);
    bool Open();
    bool Open(std::uint32_t mode, int priority);
    // Aborts a transfer in progress.
    bool Close();

    bool BindCycle(CDmaCycle* cycle, bool wholeChain = false);
    bool UnbindCycle(bool wholeChain = false);

    // Null starts the bound cycle.
    bool Start(CDmaCycle* cycle = nullptr);
    bool Abort() { return Control(os::dcAbort); }
    bool Pause() { return Control(os::dcPause); }
    bool Resume() { return Control(os::dcResume); }

private:
    bool Control(os::EDmaCommand command);
    CDmaCycle* NextInChain(const CDmaCycle& cycle) const;
    std::uint8_t Number() const { return static_cast<std::uint8_t>(m_hardwareChannel); }

    os::CDmaDriver* m_driver = nullptr;
    int m_hardwareChannel = -1;
    std::uint32_t m_mode = 0;
    int m_priority = os::dcpLowest;
    bool m_prepared = false;
    CDmaCycle* m_cycle = nullptr;
};

}  // namespace mixer
