/*
 * Exchanges status and commands with a RAM recorder at each refresh, and keeps its metadata across
 * a restart. Read advances a state machine by one state per call: wait, find the metadata address
 * in the status, fetch the metadata by DMA, check it, give it back, and lay out the still store.
 * Every failure on the way leads to the still store step, so the port always gets on to ready if
 * the calls continue. Once ready, Read refreshes the status and Write, which sends the command
 * block at every call, also serves metadata requests. DMA callbacks finish the transfers, and a
 * semaphore keeps metadata writes apart from those between BeginTransfer and EndTransfer.
 */
#include "mixer/hardware/boards/ram_recorder_port.h"

#include "mixer/hardware/dma/dma_manager.h"
#include "platform/board/i2c.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {

namespace {

enum MetadataService
{
    WriteBackOnRequest = 1,
    RereadAlways = 2
};

int gTest = WriteBackOnRequest;
int gTest1 = 0;
int qsdalf2 = 0;

SHELL_VARIABLE(gTest, "recorder metadata: 1 write back on request, 2 read again every refresh, else neither");
SHELL_VARIABLE(gTest1, "not 0: keep recorder metadata that fails its checksum");
SHELL_VARIABLE(qsdalf2, "number of refreshes for which the recorder port is still traced");

constexpr std::uint32_t kRegPortAddress = 0xA0808480;
constexpr std::uint32_t kRegPortData = 0xA0808490;  // advances the port address
constexpr std::uint32_t kRegDmaAddress = 0xA08084C0;
constexpr std::uint32_t kRegDmaCommand = 0xA08084C8;
constexpr std::uint32_t kRegDmaData = 0xA08084D0;

constexpr std::uint32_t kPortStatusArea = 0;
constexpr std::uint32_t kPortCommandArea = 0x800;
constexpr std::uint32_t kDmaCommandWrite = 1;
constexpr std::uint32_t kDmaCommandRead = 3;
// Drops the top four bits. An address is judged by what remains, so 0xA0000000 counts as no
// address at all.
constexpr std::uint32_t kMemoryAddressMask = 0x0FFFFFFF;

constexpr std::size_t kStatusMetaAddress = 326;
constexpr std::size_t kRestoredMetadataWords = 192;

// The command that lays out the still store.
constexpr std::size_t kCommandCounter = 4;
constexpr std::size_t kCommandCode = 5;
constexpr std::size_t kCommandClip = 6;
constexpr std::size_t kCommandLength = 7;
constexpr std::uint32_t kCodeSetSize = 2;
constexpr std::uint32_t kStillClip = 255;
constexpr std::uint32_t kStillClipFields = 200;

constexpr std::uint32_t kStartDelayTicks = 10;
constexpr std::uint32_t kGiveUpTicks = 50;

// The address stays constant because the whole block passes through the single DMA data register.
constexpr std::uint32_t kChannelMode = os::dmLocalBurst | os::dmIOBusWidth32 | os::dmAddrConstant;

void Trace(const char* text)
{
    if (qsdalf2 > 0) {
        os::print(text);
    }
}

// The format must take a pointer and then two size_t values, in that order.
void TracePort(const char* heading, const char* format, const void* block)
{
    if (qsdalf2 > 0) {
        os::print(heading);
        os::printf(format, block, std::uintptr_t{kRegPortAddress}, std::uintptr_t{kRegPortData});
    }
}

void AimDma(std::uint32_t address, os::EDmaDirection direction)
{
    // The address is set before the command that uses it. The direction is seen from this side:
    // ddIn makes the recorder read its memory.
    os::busWrite32(kRegDmaAddress, address);
    os::busWrite32(kRegDmaCommand, direction == os::ddIn ? kDmaCommandRead : kDmaCommandWrite);
}

}  // namespace

// The semaphore starts full, so the first transfer gets in at once. The DMA cycle and channel are
// acquired only when a transfer first needs them.
CRamRecorderPort::CRamRecorderPort(TRamRecorderImage& image)
    : m_image(image), m_transferSemaphore(os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_FULL)),
      m_dmaManager(CDmaManager::GetInstance())
{
}

CRamRecorderPort::~CRamRecorderPort()
{
    // The channel goes first, as the cycle is bound to it. Either may be null if no transfer was
    // ever tried or acquiring failed.
    if (m_dmaChannel != nullptr) {
        m_dmaChannel->Release();
    }
    if (m_dmaCycle != nullptr) {
        m_dmaCycle->Release();
    }
    os::semDelete(m_transferSemaphore);
}

void CRamRecorderPort::Read()
{
    switch (m_metaState) {
    case eStartDelay:
        AwaitStart();
        break;
    case eReadOnceInMap:
        FindMetaData();
        break;
    case eReadMetaData:
        m_metaState = eWaitMetaData;  // the callback moves on from there, perhaps before the call returns
        // The result needs no check: if the transfer does not start, no callback comes and
        // AwaitMetaData gives up in time.
        ReadMetaData();
        break;
    case eWaitMetaData:
        AwaitMetaData();
        break;
    case eCheckMetaData:
        CheckMetaData();
        break;
    case eWriteInMap:
        WriteInMapRamRec();
        Trace("eWriteInMap\n");
        m_metaState = eWriteStillSize;
        break;
    case eWriteStillSize:
        WriteStillSize();
        break;
    case eReady:
        ReadInMapRamRec();
        break;
    }
}

void CRamRecorderPort::Write()
{
    TracePort("\nvoid CVideoBoardZorSDMain::WriteOutmap (unsigned char)",
              "\n pSrc=%p, pDstAddr=%#zx, pDstData=%#zx", &m_image.command);
    // Counts the traced refreshes down and stops at 0, so that a value set from the shell switches
    // itself off.
    qsdalf2 -= qsdalf2 > 0 ? 1 : 0;
    // Only the start address is set, since the data register advances it with each word.
    os::busWrite32(kRegPortAddress, kPortCommandArea);
    os::busWritePort(kRegPortData, m_image.command.data(), m_image.command.size(), os::BusWidth::Long);

    if (IsReady() && gTest == WriteBackOnRequest) {
        ServeWriteRequest();
    } else if (IsReady() && gTest == RereadAlways) {
        // The callback of this read moves the state to eCheckMetaData, so the next calls of Read
        // check and restore the metadata again before the port is back at ready.
        ReadMetaData();
    }
}

// Waits as long as it takes, and each call needs an EndTransfer. While the semaphore is held, a
// metadata write request stays pending.
void CRamRecorderPort::BeginTransfer(std::uint32_t address, os::EDmaDirection direction)
{
    os::semTake(m_transferSemaphore, os::WAIT_FOREVER);
    AimDma(address & kMemoryAddressMask, direction);
}

void CRamRecorderPort::EndTransfer()
{
    os::semGive(m_transferSemaphore);
}

void CRamRecorderPort::AwaitStart()
{
    // The old value is compared, so from a count of 0 the twelfth call moves on and leaves the
    // count at 12. It is not reset and runs on in AwaitMetaData.
    if (m_metaTicks++ > kStartDelayTicks) {
        Trace("\n\nstart read now\n");
        m_metaState = eReadOnceInMap;
    }
}

void CRamRecorderPort::FindMetaData()
{
    ReadInMapRamRec();
    // Taken from the status that was read just before; the DMA transfers use this copy from then
    // on.
    m_metaAddress = m_image.status[kStatusMetaAddress];
    Trace(os::format("meta Address %x\n", m_metaAddress).c_str());
    const bool found = (m_metaAddress & kMemoryAddressMask) != 0;
    Trace(found ? "eReadOnceInMap\n" : "eReadOnceInMap to eWriteStillSize\n");
    m_metaState = found ? eReadMetaData : eWriteStillSize;
}

// What the recorder holds is not overwritten merely because it could not be read.
void CRamRecorderPort::AwaitMetaData()
{
    // Shares its count with AwaitStart: if it arrives here as 12, 39 calls return and the fortieth
    // gives up.
    if (m_metaTicks++ <= kGiveUpTicks) {
        return;
    }
    // There is no channel if acquiring one was what failed.
    if (m_dmaChannel != nullptr) {
        m_dmaChannel->Close();
    }
    m_image.metadata = {};
    os::printf("\n\nfailed Read Meta data\n");
    m_metaState = eWriteStillSize;
}

void CRamRecorderPort::CheckMetaData()
{
    TRamRecorderImage::Metadata& metadata = m_image.metadata;
    Trace(os::format("CalculateChecksum %p value %x\n", static_cast<void*>(&metadata.checksum),
                     metadata.checksum.Get())
              .c_str());
    // The sum covers only the checked part of the block. Metadata that passes is the only kind
    // this method sends on to be restored.
    if (metadata.checksum == os::sysComputeChecksum32(metadata.checked.data(), sizeof metadata.checked)) {
        m_metaState = eWriteInMap;
        return;
    }
    os::printf("\nchecksum clear\n");
    if (gTest1 != 0) {
        // The kept metadata is not restored to the clip table, but the request has it written back
        // once the port is ready, if gTest allows that.
        metadata.writeRequest = 1;
    } else {
        metadata = {};
    }
    m_metaState = eWriteStillSize;
}

void CRamRecorderPort::WriteStillSize()
{
    // Only fills the command block; the next Write carries it to the recorder.
    ++m_image.command[kCommandCounter];
    m_image.command[kCommandCode] = kCodeSetSize;
    m_image.command[kCommandClip] = kStillClip;
    m_image.command[kCommandLength] = kStillClipFields;
    m_metaState = eReady;
}

// The refresh never waits for the port. Only the end of a transfer releases it, so one that does not start
// must do that here.
void CRamRecorderPort::ServeWriteRequest()
{
    std::uint8_t& writeRequest = m_image.metadata.writeRequest;
    // The request is tested first, so that the semaphore is not taken when there is nothing to
    // write.
    if (writeRequest == 0 || os::semTake(m_transferSemaphore, os::NO_WAIT) != os::OK) {
        return;
    }
    // Cleared before the transfer, so a request made while it runs is kept for a later refresh.
    writeRequest = 0;
    if (!WriteMetaData()) {
        // A transfer that failed to start is tried again at the next refresh. Without a metadata
        // address it would fail each time, so the request is dropped.
        writeRequest = (m_metaAddress & kMemoryAddressMask) != 0;
        EndTransfer();
    }
}

void CRamRecorderPort::ReadInMapRamRec()
{
    TracePort("\n\nTUInt32 CVideoBoardZorSDMain::ReadInMapRamRec (unsigned char)",
              "\n pDst=%p, pSrcAddr=%#zx, pSrcData=%#zx", &m_image.status);
    os::busWrite32(kRegPortAddress, kPortStatusArea);
    os::busReadPort(kRegPortData, m_image.status.data(), m_image.status.size(), os::BusWidth::Long);
}

// Gives the recorder its clip table back.
void CRamRecorderPort::WriteInMapRamRec()
{
    TracePort("\n\nTUInt32 CVideoBoardZorSDMain::WriteInMapRamRec ()",
              "\n pDstMeta=%p, pSrcAddr=%#zx, pSrcData=%#zx", &m_image.metadata);
    os::busWrite32(kRegPortAddress, kPortStatusArea);
    // The count is in 32-bit words: the first 768 bytes of the metadata go to the start of the
    // status area.
    os::busWritePort(kRegPortData, &m_image.metadata, kRestoredMetadataWords, os::BusWidth::Long);
}

bool CRamRecorderPort::ReadMetaData()
{
    if ((m_metaAddress & kMemoryAddressMask) == 0) {
        return false;
    }
    AimDma(m_metaAddress, os::ddIn);
    return StartDmaTransfer(os::ddIn, Listener::Of<&CRamRecorderPort::CallbackReadMetaData>(this));
}

bool CRamRecorderPort::WriteMetaData()
{
    if ((m_metaAddress & kMemoryAddressMask) == 0) {
        return false;
    }
    AimDma(m_metaAddress & kMemoryAddressMask, os::ddOut);
    return StartDmaTransfer(os::ddOut, Listener::Of<&CRamRecorderPort::CallbackWriteMetaData>(this));
}

bool CRamRecorderPort::StartDmaTransfer(os::EDmaDirection direction, const Listener& callback)
{
    if (!AcquireDma()) {
        os::printf("preparing channel failed\n");
        return false;
    }
    // The DMA bypasses the cache. On the way out, memory must hold what the CPU last wrote; on the
    // way in, no modified line may be written back over the arriving data.
    os::cacheFlush(&m_image.metadata, sizeof m_image.metadata);
    // The cycle is reused, so the descriptor of the previous transfer has to go first.
    m_dmaCycle->ClearAll();
    m_dmaCycle->AddDescriptor(&m_image.metadata, kRegDmaData, sizeof m_image.metadata, direction);
    m_dmaCycle->SetUserCallback(callback);
    if (!m_dmaChannel->Open()) {
        os::logMsg("CVideoBoardZorSDMain::StartDmaTransfer Open failed\n");
    }
    return m_dmaChannel->Start(m_dmaCycle);
}

// What was acquired is kept for later transfers. If only the channel was missing, the next call
// asks for that alone. A channel is never asked for without a cycle, so testing the channel at the
// end covers both.
bool CRamRecorderPort::AcquireDma()
{
    if (m_dmaCycle == nullptr) {
        m_dmaCycle = m_dmaManager->AquireCycle(cmDirectDma);
    }
    if (m_dmaCycle != nullptr && m_dmaChannel == nullptr) {
        m_dmaChannel = m_dmaManager->AquireChannel(CDmaManager::kAnyChannel, 0);
        if (m_dmaChannel != nullptr) {
            m_dmaChannel->BindCycle(m_dmaCycle);
            m_dmaChannel->Prepare(kChannelMode, os::dcpRotational);
        }
    }
    return m_dmaChannel != nullptr;
}

void CRamRecorderPort::CallbackReadMetaData()
{
    m_metaState = eCheckMetaData;
    if (qsdalf2 > 0) {
        os::logMsg("b.");
    }
    m_dmaChannel->Close();
    // Drops cached lines of the block, so that the checksum is taken over what the DMA put into
    // memory.
    os::cacheInvalidate(&m_image.metadata, sizeof m_image.metadata);
}

void CRamRecorderPort::CallbackWriteMetaData()
{
    // Closed before the semaphore is given, since whoever takes that next may open the channel
    // again.
    m_dmaChannel->Close();
    EndTransfer();
}

}  // namespace mixer
