// One DMA transfer: a scatter-gather list, the cycle that starts when it ends, and a user's callback for that
// moment. Callbacks run at interrupt level and must not wait. A buffered cycle works on copies in DMA-safe
// memory, which Copy exchanges with the user's buffers between two runs. Each cycle has one owner and no
// lock. Until it is acquired every operation fails.
#pragma once

#include "mixer/core/events/event_manager.h"
#include "platform/board/dma.h"

namespace mixer {

class CDmaChannel;
class CDmaManager;

enum ECycleMode : std::uint32_t
{
    cmDirectDma = 0,
    cmBufferedDma = 0x10000
};

// One descriptor of a buffered cycle.
struct TBufferedDMAInfo
{
    int bufferIndex = 0;  // the manager's slot for `buffered`
    int sglIndex = 0;
    void* buffered = nullptr;
    void* ioMap = nullptr;  // the user's buffer
    int size = 0;
    os::EDmaDirection direction = os::ddOut;
};

// What a video board needs of a cycle.
class CDmaVideoboardIfc
{
public:
    // Whether the cycle's channel works on a data port.
    virtual bool HpiPrepared() const = 0;
    virtual bool AddMap(void* local, std::uint32_t pciAddress, int size, os::EDmaDirection direction) = 0;
    virtual bool RemoveAllMaps() = 0;

protected:
    ~CDmaVideoboardIfc() = default;
};

class CDmaCycle final : public CDmaVideoboardIfc, public CObject
{
public:
    using UserFunction = void (*)(std::intptr_t, std::intptr_t, std::intptr_t);

    bool OnShowState() override;

    bool Acquire(int id, CDmaManager* manager, ECycleMode mode);
    // Refused while the cycle has a channel.
    bool Release();
    bool IsValid() const { return m_manager != nullptr; }
    int GetID() const { return m_id; }
    int GetSglID() const { return m_sglID; }

    bool AssignChannel(CDmaChannel* channel);
    bool ReleaseChannel();

    bool AddDescriptor(void* local, std::uint32_t pciAddress, int size, os::EDmaDirection direction,
                       os::EDmaSglFlags flags = os::dsfNone);
    bool ClearAll();
    bool HpiPrepared() const override;
    bool AddMap(void* local, std::uint32_t pciAddress, int size, os::EDmaDirection direction) override;
    bool RemoveAllMaps() override { return ClearAll(); }

    bool ConnectCycle(CDmaCycle* next);
    bool DisconnectCycle() { return ConnectCycle(nullptr); }
    // The end of a chain closes its channel instead of starting another cycle.
    bool SetEndOfChain(bool end);
    CDmaCycle* GetNext() const { return m_next; }
    void SetPrevious(CDmaCycle* previous) { m_previous = previous; }

    // For this cycle and those behind it: hands over what the last run read, and takes what the next writes.
    void Copy();

    // Starts the head of the chain, whichever of its cycles this is.
    bool Start();
    bool Abort();
    bool Pause();
    bool Resume();

    bool SetUserCallback(const Listener& listener, const EventArguments& arguments = {});
    bool SetUserCallback(UserFunction function, const EventArguments& arguments = {});
    bool RemoveUserCallback() { return SetUserCallback(Listener{}); }

    // The end of this cycle's transfer.
    void EOTCallbacks();

private:
    struct StartNext
    {
        CDmaCycle* cycle = nullptr;
        CDmaChannel* channel = nullptr;  // on which this cycle ran
        bool endOfChain = false;
    };

    os::CDmaDriver* Driver() const;
    bool AddBufferedDescriptor(void* local, std::uint32_t pciAddress, int size, os::EDmaDirection direction,
                               os::EDmaSglFlags flags);
    void CopyBuffers();
    void StartCB(CDmaChannel* previous, bool endOfChain);

    int m_id = -1;
    CDmaChannel* m_channel = nullptr;
    ECycleMode m_mode = cmDirectDma;
    CDmaManager* m_manager = nullptr;
    CDmaCycle* m_next = nullptr;
    CDmaCycle* m_previous = nullptr;
    StartNext m_startNext;
    Listener m_userListener;
    UserFunction m_userFunction = nullptr;
    EventArguments m_userArguments;
    int m_sglID = os::CDmaDriver::kNoList;
    TBufferedDMAInfo* m_bufferedInfo = nullptr;
    int m_numBuffered = 0;
};

}  // namespace mixer
