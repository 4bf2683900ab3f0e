/*
 * Moves whole picture frames between a file's byte stream and the recorder, using a pool of DMA
 * buffers so that one frame can be on the bus while another is filled or converted. On a write,
 * WriteData feeds a stream converter that fills a buffer; each finished frame starts a DMA and
 * takes the next buffer. On a read, ReadDataStart fetches the first frame ahead, and ReadData
 * hands out converted bytes and fetches on. Both directions share m_dmaFrameCounter, m_standard
 * and m_dmaIdle, so one transfer has to end before another starts, and Initialize has to succeed
 * before either.
 */
#include "mixer/devices/ram_recorder/pictures/ram_rec_file_transfer_support.h"

#include "mixer/devices/ram_recorder/pictures/ram_rec_transfer_ifc.h"
#include "mixer/devices/ram_recorder/pictures/sintrel_ram_rec_converter.h"
#include "mixer/devices/ram_recorder/pictures/sintrel_ram_rec_stream_converter.h"
#include "mixer/hardware/dma/dma_manager.h"
#include "platform/board/dma.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <cstring>

namespace mixer {

// The bits add up: 0x84 traces the entries and the DMA ends. RRFTDebugWrite also knows 0x100,
// which logs what WriteData returns.
int RRFTDebugWrite = 0;
int RRFTDebugRead = 0;
SHELL_VARIABLE(RRFTDebugWrite, "RAM recorder picture writes: 0x80 entries, 0x02 DMA, 0x04 ends, 0x20 frames");
SHELL_VARIABLE(RRFTDebugRead,
               "RAM recorder picture reads: 0x80 entries, 0x02 DMA, 0x04 ends and conversions");

namespace {

enum TraceBit : int
{
    kTraceDma = 0x02,
    kTraceDmaDone = 0x04,
    kTraceFrames = 0x20,
    kTraceEntry = 0x80,
    kTraceResult = 0x100,
};

// The recorder's picture port does not advance: every word of a frame goes to the same bus address.
constexpr std::uint32_t kChannelMode = os::dmLocalBurst | os::dmIOBusWidth32 | os::dmAddrConstant;
constexpr int kHardwareChannel = 0;
constexpr int kDriverIndex = 0;
constexpr std::uint32_t kConverterValid = 0x1;

bool WriteTraces(int bit)
{
    return (RRFTDebugWrite & bit) != 0;
}

bool ReadTraces(int bit)
{
    return (RRFTDebugRead & bit) != 0;
}

}  // namespace

// At least one buffer is kept and a negative size counts as 0, so the later casts to unsigned
// sizes cannot turn a negative value into a huge one.
CRamRecFileTransferSupport::CRamRecFileTransferSupport(int bufferCount, int bufferSize)
    : m_bufferCount(std::max(bufferCount, 1)), m_bufferSize(std::max(bufferSize, 0))
{
}

// The channel goes before the cycle that is bound to it, and both go before the buffers that a
// descriptor may still point at.
CRamRecFileTransferSupport::~CRamRecFileTransferSupport()
{
    if (m_dmaChannel != nullptr) {
        m_dmaChannel->Release();
    }
    if (m_dmaCycle != nullptr) {
        m_dmaCycle->Release();
    }
    for (FrameBuffer& entry : m_buffers) {
        os::cacheDmaFree(entry.buffer);
    }
    os::cacheDmaFree(m_conversionBuffer);
    os::semDelete(m_dmaIdle);
    os::semDelete(m_freeBuffers);
    os::semDelete(m_mutex);
}

// Each semaphore is made only while its pointer is null, so a call after a failed one keeps those
// that exist. A call after a successful one returns at once and leaves the earlier transfer
// pointer in place.
bool CRamRecFileTransferSupport::Initialize(CRamRecTransferIfc* transfer)
{
    if (m_initialized) {
        return true;
    }
    m_transfer = transfer;
    if (m_transfer == nullptr) {
        return false;
    }
    if (m_mutex == nullptr) {
        m_mutex = os::semMCreate(os::SEM_Q_PRIORITY | os::SEM_INVERSION_SAFE);
    }
    if (m_mutex == nullptr) {
        os::logMsg("CRamRecFileTransferSupport: semMCreate failed\n");
        return false;
    }
    // Made empty, because the two directions use it differently: a write gives it at its start to
    // say that the port is free, while a read needs it empty until its first DMA ends.
    if (m_dmaIdle == nullptr) {
        m_dmaIdle = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_EMPTY);
    }
    if (m_dmaIdle == nullptr) {
        os::logMsg("CRamRecFileTransferSupport: semBCreate failed\n");
        return false;
    }
    // Counts the buffers whose state is kFree, so whatever takes or frees a buffer has to change
    // both the state and the count.
    if (m_freeBuffers == nullptr) {
        m_freeBuffers = os::semCCreate(os::SEM_Q_PRIORITY, m_bufferCount);
    }
    if (m_freeBuffers == nullptr) {
        return false;
    }

    if (m_buffers.empty()) {
        m_buffers.resize(static_cast<std::size_t>(m_bufferCount));
        for (FrameBuffer& entry : m_buffers) {
            entry.buffer =
                static_cast<std::uint8_t*>(os::cacheDmaMalloc(static_cast<std::size_t>(m_bufferSize)));
        }
        m_conversionBuffer =
            static_cast<std::uint8_t*>(os::cacheDmaMalloc(static_cast<std::size_t>(m_bufferSize)));
    }
    const bool allocated =
        m_conversionBuffer != nullptr &&
        std::ranges::all_of(m_buffers, [](const FrameBuffer& entry) { return entry.buffer; });
    if (!allocated) {
        os::logMsg("CRamRecFileTransferSupport::Initialize: out of memory.\n");
        return false;
    }
    m_writeBuffer = -1;
    m_readBuffer = -1;
    m_framesToRead = 0;
    m_framesDelivered = 0;
    m_dmaFrameCounter = 0;

    CDmaManager* manager = CDmaManager::FindInstance();
    if (manager == nullptr) {
        return false;
    }
    m_dmaCycle = manager->AquireCycle(cmDirectDma);
    m_dmaChannel = m_dmaCycle != nullptr ? manager->AquireChannel(kHardwareChannel, kDriverIndex) : nullptr;
    // Channel and cycle are kept only as a pair. Clearing both pointers after the release keeps
    // the destructor from releasing them a second time.
    if (m_dmaChannel == nullptr || !m_dmaChannel->BindCycle(m_dmaCycle) ||
        !m_dmaChannel->Prepare(kChannelMode, os::dcpRotational)) {
        if (m_dmaChannel != nullptr) {
            m_dmaChannel->Release();
        }
        if (m_dmaCycle != nullptr) {
            m_dmaCycle->Release();
        }
        m_dmaChannel = nullptr;
        m_dmaCycle = nullptr;
        return false;
    }
    m_initialized = true;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Buffers and locks

void CRamRecFileTransferSupport::MutexEnter()
{
    os::semTake(m_mutex, os::WAIT_FOREVER);
}

void CRamRecFileTransferSupport::MutexLeave()
{
    os::semGive(m_mutex);
}

bool CRamRecFileTransferSupport::SemaTake()
{
    return os::semTake(m_freeBuffers, RAMREC_WAIT_FOR_BUFFER_TIMEOUT) == os::OK;
}

void CRamRecFileTransferSupport::SemaGive()
{
    os::semGive(m_freeBuffers);
}

bool CRamRecFileTransferSupport::DmaSemaTake()
{
    return os::semTake(m_dmaIdle, RAMREC_WAIT_FOR_BUFFER_TIMEOUT) == os::OK;
}

void CRamRecFileTransferSupport::DmaSemaGive()
{
    os::semGive(m_dmaIdle);
}

std::uint32_t CRamRecFileTransferSupport::StateOf(int index) const
{
    // The DMA callbacks change states without taking the mutex, so the interrupt lock is what
    // guards a state. An index outside the pool, such as -1, reads as kFree.
    const os::IntLockGuard interrupts;
    return ValidIndex(index) ? m_buffers[static_cast<std::size_t>(index)].state : kFree;
}

void CRamRecFileTransferSupport::SetState(int index, EBufferState state)
{
    const os::IntLockGuard interrupts;
    if (ValidIndex(index)) {
        m_buffers[static_cast<std::size_t>(index)].state = state;
    }
}

// Takes the first free buffer and marks it kReserved, or gives -1 at once when none is free; the
// timed wait is for the count alone. DmaToDeviceCB sets kFree just before it gives the semaphore,
// so a buffer can be found a moment before the count has risen. With -1 the SetState call does
// nothing.
int CRamRecFileTransferSupport::WaitForFreeFrameBuffer()
{
    MutexEnter();
    int found = -1;
    {
        const os::IntLockGuard interrupts;
        const auto free = std::ranges::find(m_buffers, std::uint32_t{kFree}, &FrameBuffer::state);
        found = free != m_buffers.end() ? static_cast<int>(free - m_buffers.begin()) : -1;
    }
    if (found >= 0 && !SemaTake()) {
        os::logMsg("WaitForFreeFrameBuffer: sema error\n");
        found = -1;
    }
    SetState(found, kReserved);
    MutexLeave();
    return found;
}

// Meant for a buffer that is taken: the semaphore is given without a look at the state, so freeing
// one twice would raise the count above the number of free buffers.
void CRamRecFileTransferSupport::FreeFrameBuffer(int index)
{
    if (!ValidIndex(index)) {
        return;
    }
    MutexEnter();
    SetState(index, kFree);
    SemaGive();
    MutexLeave();
}

// Recovers a transfer's buffers by their state, without knowing their indexes, and gives the count
// once for each buffer freed.
void CRamRecFileTransferSupport::FreeFrameBuffers(EBufferState first, EBufferState second)
{
    MutexEnter();
    for (int index = 0; index < static_cast<int>(m_buffers.size()); ++index) {
        const std::uint32_t state = StateOf(index);
        if (state == first || state == second) {
            SetState(index, kFree);
            SemaGive();
        }
    }
    MutexLeave();
}

// ---------------------------------------------------------------------------------------------------------
// The board's transfer lock and the DMA

void CRamRecFileTransferSupport::HoldTransfer(std::uint32_t frameAddress, bool toDevice)
{
    if (toDevice) {
        m_transfer->StartWriteDmaTransfer(frameAddress);
    } else {
        m_transfer->StartReadDmaTransfer(frameAddress);
    }
    const os::IntLockGuard interrupts;
    m_transferHeld = true;
}

// Called from the DMA's end as well, so it only gives semaphores.
void CRamRecFileTransferSupport::ReleaseTransfer()
{
    {
        const os::IntLockGuard interrupts;
        // Testing and clearing the flag in one locked step lets only one caller past, so a hold
        // leads to a single TransferReady even when a DMA's end and an abort meet here.
        if (!std::exchange(m_transferHeld, false)) {
            return;
        }
    }
    m_transfer->TransferReady();
}

// For a DMA whose end did not arrive in time. It gives m_dmaIdle in place of the callback, or the
// next wait would time out as well. The buffer keeps its state, by which ClearWrite or ClearRead
// frees it later.
void CRamRecFileTransferSupport::AbortDma()
{
    m_dmaChannel->Close();
    ReleaseTransfer();
    DmaSemaGive();
}

bool CRamRecFileTransferSupport::PrepareDma(int index, std::uint32_t frameSize, bool toDevice)
{
    std::uint8_t* buffer = m_buffers[static_cast<std::size_t>(index)].buffer;
    const std::uint32_t port = m_transfer->GetDmaAddress();
    if (toDevice ? WriteTraces(kTraceDma) : ReadTraces(kTraceDma)) {
        os::logMsg(toDevice ? "preparing DMA %08x -> %08x (%d bytes)\n"
                            : "preparing DMA %08x <- %08x (%d bytes)\n",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(buffer)), port,
                   static_cast<int>(frameSize));
    }
    // The index and the byte count come back as the callback's arguments. The callback cannot take
    // the index from m_writeBuffer, which may already name the next buffer by then.
    const EventArguments arguments{index, static_cast<int>(frameSize), 0};
    const Listener callback = toDevice ? Listener::Of<&CRamRecFileTransferSupport::DmaToDeviceCB>(this)
                                       : Listener::Of<&CRamRecFileTransferSupport::DmaFromDeviceCB>(this);
    return m_dmaCycle->AddDescriptor(buffer, port, static_cast<int>(frameSize),
                                     toDevice ? os::ddOut : os::ddIn) &&
           m_dmaCycle->SetUserCallback(callback, arguments);
}

// The lock is taken only once the frame has its place, and given back by whatever ends the frame: its DMA's
// end, or a start that fails here.
bool CRamRecFileTransferSupport::StartDma(int index, std::uint32_t frameAddress, bool toDevice)
{
    const char* const failed =
        toDevice ? "CRamRecFileTransferSupport::DmaStartToDevice: preparing DMA failed.\n"
                 : "CRamRecFileTransferSupport::DmaStartFromDevice: preparing DMA failed.\n";
    HoldTransfer(frameAddress, toDevice);
    if (!m_dmaChannel->Open()) {
        os::logMsg("%s", failed);
        ReleaseTransfer();
        return false;
    }
    const EBufferState before = toDevice ? kFilling : kReserved;
    MutexEnter();
    // The state changes before the start, because the callback may run as soon as the DMA does;
    // set afterwards, it would overwrite the callback's kFree or kFetched. A failed start puts the
    // earlier state back, and for a write that is kFilling, which ClearWrite looks for.
    SetState(index, toDevice ? kToDevice : kFromDevice);
    MutexLeave();
    if (toDevice ? WriteTraces(kTraceDma) : ReadTraces(kTraceDma)) {
        os::logMsg("starting DMA...\n");
    }
    if (!m_dmaChannel->Start(m_dmaCycle)) {
        m_dmaChannel->Close();
        SetState(index, before);
        ReleaseTransfer();
        return false;
    }
    return true;
}

void CRamRecFileTransferSupport::DmaToDeviceCB(int index, int, int)
{
    if (WriteTraces(kTraceDmaDone)) {
        os::logMsg("DMA done. (idx %d)\n", index);
    }
    // During a write the counter goes up here, when a frame has left. DmaStartToDevice reads it
    // only after taking the DMA semaphore, which is given last, so by then the frame number is
    // right and the buffer is free.
    ++m_dmaFrameCounter;
    m_dmaChannel->Close();
    ReleaseTransfer();
    if (ValidIndex(index)) {
        SetState(index, kFree);
        SemaGive();
    }
    DmaSemaGive();
}

// The fetched buffer stays taken until it has been converted, so only the DMA port is given here.
void CRamRecFileTransferSupport::DmaFromDeviceCB(int index, int count, int)
{
    if (ReadTraces(kTraceDmaDone)) {
        os::logMsg("DMA done. (idx %d, count %d)\n", index, count);
    }
    // Unlike on a write, the hold on the recorder is not given back here. The count stored below
    // becomes the source size for the conversion, so it has to be set before the semaphore is
    // given.
    m_dmaChannel->Close();
    if (ValidIndex(index)) {
        const os::IntLockGuard interrupts;
        FrameBuffer& entry = m_buffers[static_cast<std::size_t>(index)];
        entry.state = kFetched;
        entry.count = static_cast<std::uint32_t>(count);
    }
    DmaSemaGive();
}

// ---------------------------------------------------------------------------------------------------------
// Writing a picture file into the recorder

int CRamRecFileTransferSupport::WriteDataStart(std::uint8_t continuation)
{
    if (WriteTraces(kTraceEntry)) {
        os::logMsg("entering WriteDataStart(%d)\n", continuation);
    }
    if (!m_initialized) {
        return -1;
    }
    // Zero begins a new write and resets its counters; any other value only supplies the next
    // buffer. The converter lives on across those calls, because the stream runs on from frame to
    // frame, and a new one is made only when there is none, as after ClearWrite.
    if (continuation == 0) {
        m_dmaFrameCounter = 0;
        m_carryCount = 0;
        m_standard = m_transfer->GetWriteStandard();
    }
    const int index = WaitForFreeFrameBuffer();
    if (index < 0) {
        os::logMsg("CRamRecFileTransferSupport::WriteDataStart: no DMA buffer available.\n");
        return -1;
    }
    MutexEnter();
    if (m_streamConverter == nullptr) {
        m_streamConverter = std::make_unique<CSintrelRamRecStreamConverter_ToRamRec>();
        m_streamConverter->Initialize(m_standard, kConverterValid);
    }
    const std::uint32_t result = m_streamConverter->SetRawDataBuffer(
        m_buffers[static_cast<std::size_t>(index)].buffer, static_cast<std::uint32_t>(m_bufferSize));
    if (result != CSintrelRamRecStreamConverter_ToRamRec::kNeedData) {
        MutexLeave();
        os::logMsg("CRamRecFileTransferSupport::WriteDataStart: SetRawDataBuffer() failed (%02x).\n", result);
        FreeFrameBuffer(index);
        return -1;
    }
    SetState(index, kFilling);
    m_writeBuffer = index;
    MutexLeave();
    // No DMA runs before the first frame.
    if (continuation == 0) {
        DmaSemaGive();
    }
    return 0;
}

int CRamRecFileTransferSupport::WriteData(const char* data, int length)
{
    if (WriteTraces(kTraceEntry)) {
        os::logMsg("entering WriteData(%08x, %d)\n",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(data)), length);
    }
    if (m_writeBuffer < 0 || m_streamConverter == nullptr || data == nullptr || length < 0) {
        os::logMsg("CRamRecFileTransferSupport::WriteData: no DMA buffer to write.\n");
        return -1;
    }
    // The converter is fed from whole 32-bit words, so up to three bytes wait in m_carry for the
    // next call. With 3 carried and 6 new bytes the total is 9: two words are staged from the 3
    // and the first 5 new ones, and 1 byte is carried on. With 1 carried and 2 new bytes no word
    // is complete, and the carry grows to 3.
    const std::size_t carried = m_carryCount;
    const std::size_t total = carried + static_cast<std::size_t>(length);
    m_staging.resize(total / 4);
    auto* staged = reinterpret_cast<std::uint8_t*>(m_staging.data());
    const std::size_t fromData = m_staging.size() * 4 >= carried ? m_staging.size() * 4 - carried : 0;
    if (!m_staging.empty()) {
        std::memcpy(staged, m_carry.data(), carried);
        std::memcpy(staged + carried, data, fromData);
        m_carryCount = 0;
    }
    const std::size_t left = static_cast<std::size_t>(length) - fromData;
    std::memcpy(m_carry.data() + m_carryCount, data + fromData, left);
    m_carryCount += left;
    if (FeedWords(m_staging.data(), static_cast<std::uint32_t>(m_staging.size() * 4)) < 0) {
        return -1;
    }
    if (WriteTraces(kTraceResult)) {
        os::logMsg("WriteData() returns %d\n", length);
    }
    return length;
}

int CRamRecFileTransferSupport::FeedWords(const std::uint32_t* words, std::uint32_t bytes)
{
    std::uint32_t rest = bytes;
    const auto* at = reinterpret_cast<const char*>(words);
    while (rest > 0) {
        // ProcessData gets the number of bytes on offer and puts the number it used in its place.
        // The clamp keeps rest from wrapping below zero.
        std::uint32_t consumed = rest;
        const std::uint32_t result = m_streamConverter->ProcessData(at, &consumed);
        consumed = std::min(consumed, rest);
        if (result == CSintrelRamRecStreamConverter_ToRamRec::kFrameDone) {
            if (WriteTraces(kTraceFrames)) {
                os::logMsg("WriteData: frame found.\n");
            }
            // The full buffer has to be sent before WriteDataStart(1) replaces m_writeBuffer and
            // gives the converter another one. The loop then goes on with the bytes that follow
            // the frame's end.
            if (!DmaStartToDevice()) {
                os::logMsg("CRamRecFileTransferSupport::WriteData: DmaStartToDevice() failed.\n");
                return -1;
            }
            if (WriteDataStart(1) != 0) {
                os::logMsg("CRamRecFileTransferSupport::WriteData: WriteDataStart() failed.\n");
                return -1;
            }
        } else if (result != CSintrelRamRecStreamConverter_ToRamRec::kNeedData) {
            os::logMsg("CRamRecFileTransferSupport::WriteData: ProcessData() failed (%02x).\n", result);
            return -1;
        } else if (consumed == 0) {
            // With nothing consumed and no frame finished, another round would offer the same
            // bytes for ever.
            break;
        }
        at += consumed;
        rest -= consumed;
    }
    return 0;
}

// Sends m_writeBuffer as the next frame. Once the wait has succeeded, each failure gives m_dmaIdle
// back itself, because no callback will come to do it and a later wait would time out. The wait
// also keeps two buffers enough: A has left before B starts, so WriteDataStart(1) finds A free
// again.
bool CRamRecFileTransferSupport::DmaStartToDevice()
{
    std::uint32_t frameSize = 0;
    if (m_streamConverter == nullptr || m_streamConverter->GetRawDataFrameSize(&frameSize) != 0) {
        os::logMsg("CRamRecFileTransferSupport::DmaStartToDevice: GetRawDataFrameSize() failed.\n");
        return false;
    }
    // The frame before must have left its buffer; one that never ends is stopped here.
    if (!DmaSemaTake()) {
        os::logMsg("CRamRecFileTransferSupport::DmaStartToDevice: DMA timeout.\n");
        AbortDma();
        return false;
    }
    m_dmaCycle->ClearAll();
    std::uint32_t frameAddress = 0;
    if (!m_transfer->GetWriteFrameAddress(m_dmaFrameCounter, frameAddress)) {
        os::logMsg("CRamRecFileTransferSupport::DmaStartToDevice: frame %u has no place in the recorder.\n",
                   static_cast<unsigned>(m_dmaFrameCounter));
        DmaSemaGive();
        return false;
    }
    if (!PrepareDma(m_writeBuffer, frameSize, true)) {
        os::logMsg("CRamRecFileTransferSupport::DmaStartToDevice: preparing DMA failed.\n");
        DmaSemaGive();
        return false;
    }
    if (!StartDma(m_writeBuffer, frameAddress, true)) {
        DmaSemaGive();
        return false;
    }
    return true;
}

int CRamRecFileTransferSupport::WriteDataEnd()
{
    if (WriteTraces(kTraceEntry)) {
        os::logMsg("entering WriteDataEnd()\n");
    }
    if (m_writeBuffer < 0 || m_streamConverter == nullptr) {
        ClearWrite();
        os::logMsg("CRamRecFileTransferSupport::WriteData: no DMA buffer to write.\n");
        return -1;
    }
    // A file that ends inside a word gives that word with zeros for its missing bytes.
    if (m_carryCount != 0) {
        std::uint32_t last = 0;
        std::memcpy(&last, m_carry.data(), m_carryCount);
        m_carryCount = 0;
        if (FeedWords(&last, sizeof last) < 0) {
            ClearWrite();
            return -1;
        }
    }
    // An empty portion finishes a frame that the file cut short.
    std::uint32_t none = 0;
    // kFrameDone means that a partly filled frame is now ready to be sent. kNeedData means that
    // the file ended at a frame boundary, so only the last DMA remains to be waited for.
    const std::uint32_t result =
        m_streamConverter->ProcessData(m_buffers[static_cast<std::size_t>(m_writeBuffer)].buffer, &none);
    if (result == CSintrelRamRecStreamConverter_ToRamRec::kFrameDone) {
        if (WriteTraces(kTraceFrames)) {
            os::logMsg("WriteDataEnd: frame found.\n");
        }
        if (!DmaStartToDevice()) {
            ClearWrite();
            os::logMsg("CRamRecFileTransferSupport::WriteDataEnd: DmaStartToDevice() failed.\n");
            return -1;
        }
    } else if (result != CSintrelRamRecStreamConverter_ToRamRec::kNeedData) {
        ClearWrite();
        os::logMsg("CRamRecFileTransferSupport::WriteData: no DMA buffer to write.\n");
        return -1;
    }
    // Also at a frame boundary the last frame's DMA may still run, and its buffer is in use until it ends.
    if (!DmaSemaTake()) {
        AbortDma();
        ClearWrite();
        os::logMsg("CRamRecFileTransferSupport::WriteDataEnd: DMA timeout.\n");
        return -1;
    }
    ClearWrite();
    return 0;
}

// The converter is not asked to finish, so a half-filled frame is not sent. A frame already on its
// way may run to its end and is stopped only when the wait times out; with none under way there is
// no wait.
int CRamRecFileTransferSupport::WriteDataAbort()
{
    if (WriteTraces(kTraceEntry)) {
        os::logMsg("entering WriteDataAbort()\n");
    }
    bool sending = false;
    for (int index = 0; index < static_cast<int>(m_buffers.size()); ++index) {
        sending = sending || StateOf(index) == kToDevice;
    }
    if (sending && !DmaSemaTake()) {
        AbortDma();
    }
    ClearWrite();
    return 0;
}

// Frees the buffers being filled or sent and drops the converter, so that the next write gets one
// for its own standard. With m_writeBuffer at -1, WriteData refuses data until a new start.
void CRamRecFileTransferSupport::ClearWrite()
{
    m_dmaFrameCounter = 0;
    m_carryCount = 0;
    FreeFrameBuffers(kFilling, kToDevice);
    MutexEnter();
    m_streamConverter.reset();
    m_writeBuffer = -1;
    MutexLeave();
}

// ---------------------------------------------------------------------------------------------------------
// Reading a picture from the recorder into a file

int CRamRecFileTransferSupport::ReadDataStart()
{
    if (ReadTraces(kTraceEntry)) {
        os::logMsg("entering ReadDataStart()\n");
    }
    if (!m_initialized) {
        return -1;
    }
    if (m_readBuffer >= 0) {
        os::logMsg("CRamRecFileTransferSupport::ReadDataStart: read transfer in progress.\n");
        return -1;
    }
    // The frame count decides how far FetchNextFrame runs ahead, so it is fixed before the first
    // fetch, and a picture without frames is refused. m_readBuffer doubles as the mark of a
    // running read, which is why a failed first fetch sets it back to -1.
    m_framesToRead = m_transfer != nullptr ? m_transfer->GetReadPixNumFrames() : 0;
    m_standard = m_transfer != nullptr ? m_transfer->GetReadStandard() : 0;
    m_framesDelivered = 0;
    m_dmaFrameCounter = 0;
    m_readOffset = 0;
    m_convertedLength = 0;
    if (m_framesToRead == 0) {
        return -1;
    }
    // What a write left given must not pass for the end of this read's first DMA.
    os::semTake(m_dmaIdle, os::NO_WAIT);
    const int index = WaitForFreeFrameBuffer();
    if (index < 0) {
        os::logMsg("CRamRecFileTransferSupport::ReadDataStart: no DMA buffer to read.\n");
        return -1;
    }
    m_readBuffer = index;
    if (!DmaStartFromDevice()) {
        FreeFrameBuffer(index);
        m_readBuffer = -1;
        return -1;
    }
    return 0;
}

// Works on m_readBuffer and m_dmaFrameCounter, so the caller sets both first. It also needs
// m_dmaIdle empty on entry, so that the next give can only mean the end of this fetch.
bool CRamRecFileTransferSupport::DmaStartFromDevice()
{
    std::uint32_t frameSize = 0;
    // A frame larger than the buffer is refused, as the DMA would write beyond the buffer's end.
    if (CSintrelRamRecConverter::GetRawDataFrameSize(m_standard, &frameSize) !=
            CSintrelRamRecConverter::kOk ||
        frameSize > static_cast<std::uint32_t>(m_bufferSize)) {
        os::logMsg("CRamRecFileTransferSupport::GetRawDataFrameSize() failed.\n");
        return false;
    }
    m_dmaCycle->ClearAll();
    std::uint32_t frameAddress = 0;
    if (!m_transfer->GetReadFrameAddress(m_dmaFrameCounter, frameAddress)) {
        os::logMsg("CRamRecFileTransferSupport::DmaStartFromDevice: frame %u has no place in the recorder.\n",
                   static_cast<unsigned>(m_dmaFrameCounter));
        return false;
    }
    if (!PrepareDma(m_readBuffer, frameSize, false)) {
        os::logMsg("CRamRecFileTransferSupport::DmaStartFromDevice: preparing DMA failed.\n");
        return false;
    }
    return StartDma(m_readBuffer, frameAddress, false);
}

// Waits for the frame under way and starts the one after it, so that the next DMA runs while this one is
// converted.
bool CRamRecFileTransferSupport::FetchNextFrame()
{
    // With three frames, ReadDataStart has already begun frame 0. The first call waits for it,
    // starts frame 1 and converts 0; the second starts 2 and converts 1; the third finds the
    // counter at 3, starts nothing and converts 2.
    if (!DmaSemaTake()) {
        os::logMsg("CRamRecFileTransferSupport::ReadData: DMA timeout.\n");
        AbortDma();
        return false;
    }
    ++m_dmaFrameCounter;
    const int fetched = m_readBuffer;
    if (m_dmaFrameCounter < m_framesToRead) {
        // The hold of the fetched frame has to be given back before StartDma takes the recorder
        // for the next one. After the last frame it stays until ReadDataEnd.
        ReleaseTransfer();
        const int next = WaitForFreeFrameBuffer();
        if (next < 0) {
            os::logMsg("CRamRecFileTransferSupport::ReadData: getting DMA buffer failed.\n");
            FreeFrameBuffer(fetched);
            m_readBuffer = -1;
            return false;
        }
        m_readBuffer = next;
        if (!DmaStartFromDevice()) {
            // The buffer taken for the next frame goes back too: no DMA will ever fill it.
            os::logMsg("CRamRecFileTransferSupport::ReadData: starting DMA failed.\n");
            FreeFrameBuffer(fetched);
            FreeFrameBuffer(next);
            m_readBuffer = -1;
            return false;
        }
    }

    ConvertInfo_FromRamRec info;
    info.standard = m_standard;
    info.flags = kConverterValid;
    if (ValidIndex(fetched)) {
        info.source = m_buffers[static_cast<std::size_t>(fetched)].buffer;
        info.sourceSize = m_buffers[static_cast<std::size_t>(fetched)].count;
    }
    info.output = m_conversionBuffer;
    info.outputSize = static_cast<std::uint32_t>(m_bufferSize);
    const std::uint32_t result = CSintrelRamRecConverter::Convert_FromRamRec(&info);
    // The converted bytes are in m_conversionBuffer, so the DMA buffer is freed whether or not the
    // conversion worked. With a pool of two it is the one that the next call takes.
    FreeFrameBuffer(fetched);
    if (result != CSintrelRamRecConverter::kOk) {
        os::logMsg("CRamRecFileTransferSupport::ReadData: Convert_FromRamRec returns error (%02x).\n",
                   result);
        return false;
    }
    m_convertedLength = std::min(info.produced, static_cast<std::uint32_t>(m_bufferSize));
    m_readOffset = 0;
    if (ReadTraces(kTraceDmaDone)) {
        os::logMsg("converted %d bytes\n", static_cast<int>(m_convertedLength));
    }
    return true;
}

// A request runs on into the next frames as far as it needs, and never past a frame's converted bytes.
int CRamRecFileTransferSupport::ReadData(char* buffer, int length, int already)
{
    if (ReadTraces(kTraceEntry)) {
        os::logMsg("entering ReadData(%08x, %d)\n",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(buffer)), length);
    }
    if (buffer == nullptr || length < 0 || already < 0 || already > length) {
        return -1;
    }
    // The first bytes of the buffer, as many as already says, count as filled: copying starts
    // behind them and the result includes them. A result below length means that the picture has
    // ended. A failed fetch gives -1 even after some bytes were copied.
    int copied = already;
    while (copied < length) {
        // An offset of 0 means that no converted frame is partly read. With frames of 600 bytes, a
        // request for 1000 takes 600, fetches again and takes 400; the next request goes on at
        // offset 400 without a fetch.
        if (m_readOffset == 0) {
            if (m_framesDelivered >= m_framesToRead) {
                if (ReadTraces(kTraceDma)) {
                    os::logMsg("reading done.\n");
                }
                m_readBuffer = -1;
                break;
            }
            if (!FetchNextFrame()) {
                return -1;
            }
        }
        const auto count =
            std::min(static_cast<std::uint32_t>(length - copied), m_convertedLength - m_readOffset);
        std::memcpy(buffer + copied, m_conversionBuffer + m_readOffset, count);
        copied += static_cast<int>(count);
        m_readOffset += count;
        // Also holds for a frame that converted to no bytes, which is counted and passed over.
        if (m_readOffset >= m_convertedLength) {
            if (ReadTraces(kTraceDmaDone)) {
                os::logMsg("convertion of frame %d finished\n", static_cast<int>(m_framesDelivered));
            }
            ++m_framesDelivered;
            m_readOffset = 0;
        } else if (ReadTraces(kTraceDmaDone)) {
            os::logMsg("%d bytes rest\n", static_cast<int>(m_convertedLength - m_readOffset));
        }
    }
    return copied;
}

int CRamRecFileTransferSupport::ReadDataEnd()
{
    if (ReadTraces(kTraceEntry)) {
        os::logMsg("entering ReadDataEnd()\n");
    }
    if (m_framesToRead == 0) {
        if (RRFTDebugRead != 0) {
            os::logMsg("CRamRecFileTransferSupport::ReadDataEnd: no file transfer initiated.\n");
        }
        return -1;
    }
    // Only a fetch that is still under way is waited for.
    if (m_readBuffer >= 0 && StateOf(m_readBuffer) == kFromDevice && !DmaSemaTake()) {
        AbortDma();
    }
    MutexEnter();
    m_readBuffer = -1;
    MutexLeave();
    // Released only after the fetch has ended or been stopped, since the DMA needs the recorder
    // until then.
    ReleaseTransfer();
    ClearRead();
    // A second call now finds no read and gives -1.
    m_framesToRead = 0;
    return 0;
}

void CRamRecFileTransferSupport::ClearRead()
{
    // kFromDevice is included for a fetch that was aborted, whose callback did not turn the state
    // into kFetched.
    FreeFrameBuffers(kFetched, kFromDevice);
    m_readBuffer = -1;
}

bool CRamRecFileTransferSupport::OnShowState()
{
    os::printf("*** CRamRecFileTransferSupport ***\n");
    os::printf("initialized=%d bufferCount=%d bufferSize=%#x\n", m_initialized, m_bufferCount, m_bufferSize);
    for (std::size_t index = 0; index < m_buffers.size(); ++index) {
        os::printf("buffer %zu: state=%u count=%u\n", index, m_buffers[index].state, m_buffers[index].count);
    }
    os::printf("writeBuffer=%d readBuffer=%d standard=%u\n", m_writeBuffer, m_readBuffer, m_standard);
    os::printf("framesToRead=%u framesDelivered=%u dmaFrameCounter=%u readOffset=%u convertedLength=%u\n",
               m_framesToRead, m_framesDelivered, m_dmaFrameCounter, m_readOffset, m_convertedLength);
    os::printf("transferHeld=%d\n", m_transferHeld);
    return true;
}

}  // namespace mixer
