#include "mixer/hardware/dma/dma_cycle.h"

#include "mixer/hardware/dma/dma_manager.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <cstring>

namespace mixer {

namespace {

int dmaCycleDebug = 0;
SHELL_VARIABLE(dmaCycleDebug, "number of buffered DMA copies still to trace");

constexpr int kNoList = os::CDmaDriver::kNoList;

}  // namespace

bool CDmaCycle::OnShowState()
{
    os::printf("id              : %d\n", m_id);
    os::printf("mode            : %08x\n", m_mode);
    os::printf("manager         : %p\n", static_cast<void*>(m_manager));
    os::printf("channel         : %p\n", static_cast<void*>(m_channel));
    os::printf("next            : %p\n", static_cast<void*>(m_next));
    os::printf("previous        : %p\n", static_cast<void*>(m_previous));
    os::printf("mode            : %08x\n", m_mode);
    os::printf("sglID           : %d\n", m_sglID);
    os::printf("userCB          : %p\n", reinterpret_cast<void*>(m_userListener.call));
    os::printf("startNextCB     : %p\n", static_cast<void*>(m_startNext.cycle));
    return true;
}

bool CDmaCycle::Acquire(int id, CDmaManager* manager, ECycleMode mode)
{
    if (IsValid() || manager == nullptr) {
        return false;
    }
    m_id = id;
    m_manager = manager;
    m_mode = mode;
    return true;
}

bool CDmaCycle::Release()
{
    if (!IsValid() || m_channel != nullptr) {
        return false;
    }
    RemoveUserCallback();
    DisconnectCycle();
    ClearAll();
    m_id = -1;
    m_manager = nullptr;
    return true;
}

bool CDmaCycle::AssignChannel(CDmaChannel* channel)
{
    const bool running = m_channel != nullptr && m_channel->IsValid() && !m_channel->IsAvailable();
    if (!IsValid() || running) {
        return false;
    }
    m_channel = channel;
    if (m_next != nullptr) {
        m_startNext.channel = channel;
    }
    return true;
}

bool CDmaCycle::ReleaseChannel()
{
    m_channel = nullptr;
    return IsValid();
}

bool CDmaCycle::AddDescriptor(void* local, std::uint32_t pciAddress, int size, os::EDmaDirection direction,
                              os::EDmaSglFlags flags)
{
    if (Driver() == nullptr || local == nullptr || size <= 0) {
        return false;
    }
    if (m_sglID == kNoList) {
        m_sglID = Driver()->CreateList();
    }
    if (m_sglID == kNoList) {
        return false;
    }
    return m_mode == cmBufferedDma
               ? AddBufferedDescriptor(local, pciAddress, size, direction, flags)
               : Driver()->AddDescriptor(m_sglID, local, pciAddress, size, direction, flags);
}

bool CDmaCycle::AddBufferedDescriptor(void* local, std::uint32_t pciAddress, int size,
                                      os::EDmaDirection direction, os::EDmaSglFlags flags)
{
    if (m_bufferedInfo == nullptr) {
        m_bufferedInfo = m_manager->AcquireBufferedInfoArray();
    }
    if (m_bufferedInfo == nullptr || m_numBuffered == CDmaManager::GetMaxBufferedInfoCount()) {
        return false;
    }
    void* buffered = nullptr;
    const int slot = m_manager->AcquirePoolElement(size, buffered);
    if (slot < 0) {
        return false;
    }
    // The first Copy comes before the first run, and must not put stray memory over the user's status.
    std::memcpy(buffered, local, static_cast<std::size_t>(size));
    m_bufferedInfo[m_numBuffered++] = {slot, m_sglID, buffered, local, size, direction};
    return Driver()->AddDescriptor(m_sglID, buffered, pciAddress, size, direction, flags);
}

bool CDmaCycle::ClearAll()
{
    if (Driver() == nullptr || m_sglID == kNoList) {
        return false;
    }
    const bool deleted = Driver()->DeleteList(std::exchange(m_sglID, kNoList));
    while (m_numBuffered > 0) {
        m_manager->ReleasePoolElement(m_bufferedInfo[--m_numBuffered].bufferIndex);
    }
    m_manager->ReleaseBufferedInfoArray(std::exchange(m_bufferedInfo, nullptr));
    return deleted;
}

bool CDmaCycle::HpiPrepared() const
{
    return m_channel != nullptr && (m_channel->GetMode() & os::dmAddrConstant) != 0;
}

bool CDmaCycle::AddMap(void* local, std::uint32_t pciAddress, int size, os::EDmaDirection direction)
{
    return AddDescriptor(local, pciAddress, size, direction);
}

bool CDmaCycle::ConnectCycle(CDmaCycle* next)
{
    if (!IsValid()) {
        return false;
    }
    if (m_next != nullptr) {
        m_next->SetPrevious(nullptr);
    }
    m_next = next;
    if (next != nullptr) {
        next->SetPrevious(this);
    }
    m_startNext = {next, m_channel, false};
    return true;
}

bool CDmaCycle::SetEndOfChain(bool end)
{
    if (!IsValid()) {
        return false;
    }
    m_startNext = end ? StartNext{this, m_channel, true} : StartNext{};
    return true;
}

void CDmaCycle::Copy()
{
    CDmaCycle* cycle = this;
    while (cycle != nullptr && cycle->IsValid() && cycle->m_sglID != kNoList) {
        cycle->CopyBuffers();
        cycle = cycle->m_next != this ? cycle->m_next : nullptr;
    }
}

void CDmaCycle::CopyBuffers()
{
    for (int index = 0; index < m_numBuffered; ++index) {
        const TBufferedDMAInfo& info = m_bufferedInfo[index];
        const bool in = info.direction == os::ddIn;
        if (dmaCycleDebug != 0) {
            os::printf("%d: pci: %08zx, buf: %08zx, size: %x, dir: %s\n", index,
                       reinterpret_cast<std::size_t>(info.ioMap),
                       reinterpret_cast<std::size_t>(info.buffered), info.size, in ? "toPci" : "toLocal");
        }
        std::memcpy(in ? info.ioMap : info.buffered, in ? info.buffered : info.ioMap,
                    static_cast<std::size_t>(info.size));
    }
    if (m_mode == cmBufferedDma && dmaCycleDebug > 0) {
        --dmaCycleDebug;
    }
}

bool CDmaCycle::Start()
{
    return m_channel != nullptr && m_channel->Start();
}

bool CDmaCycle::Abort()
{
    return m_channel != nullptr && m_channel->Abort();
}

bool CDmaCycle::Pause()
{
    return m_channel != nullptr && m_channel->Pause();
}

bool CDmaCycle::Resume()
{
    return m_channel != nullptr && m_channel->Resume();
}

bool CDmaCycle::SetUserCallback(const Listener& listener, const EventArguments& arguments)
{
    if (!IsValid()) {
        return false;
    }
    m_userListener = listener;
    m_userFunction = nullptr;
    m_userArguments = arguments;
    return true;
}

bool CDmaCycle::SetUserCallback(UserFunction function, const EventArguments& arguments)
{
    if (!SetUserCallback(Listener{}, arguments)) {
        return false;
    }
    m_userFunction = function;
    return true;
}

void CDmaCycle::EOTCallbacks()
{
    if (m_userListener.call != nullptr) {
        m_userListener.call(m_userListener.target, m_userArguments);
    }
    if (m_userFunction != nullptr) {
        const auto& [a, b, c] = m_userArguments;
        m_userFunction(a.As<std::intptr_t>(), b.As<std::intptr_t>(), c.As<std::intptr_t>());
    }
    if (m_startNext.cycle != nullptr) {
        m_startNext.cycle->StartCB(m_startNext.channel, m_startNext.endOfChain);
    }
}

// Runs on the cycle whose turn it is, when the one before it has ended on `previous`.
void CDmaCycle::StartCB(CDmaChannel* previous, bool endOfChain)
{
    if (!IsValid()) {
        return;
    }
    const bool changesChannel = previous != nullptr && previous != m_channel;
    if (previous != nullptr && (endOfChain || changesChannel)) {
        previous->Close();
    }
    if (endOfChain || m_channel == nullptr) {
        return;
    }
    if (changesChannel) {
        m_channel->Open();
    }
    m_channel->Start(this);
}

os::CDmaDriver* CDmaCycle::Driver() const
{
    return IsValid() ? m_manager->GetDriver(0) : nullptr;
}

}  // namespace mixer
