// Moves pictures between files and the RAM recorder's memory, one raw frame at a time. Writing, the file's
// stream is decoded into a DMA buffer and each complete frame goes to the recorder's picture port while the
// next one fills; reading, each frame is fetched into a buffer, the next fetch starts, and the fetched frame
// is coded into the file's form and handed out in the portions asked for.
//
// The picture device's task calls it, without the video-object lock. The DMA end callbacks run at interrupt
// level: the buffer states change under the interrupt lock, and the callbacks only give semaphores. Every
// frame that takes the board's transfer lock gives it back exactly once, also when its DMA fails or never
// ends.
#pragma once

#include "mixer/core/objects/object.h"
#include "platform/kernel/semaphore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace mixer {

class CDmaChannel;
class CDmaCycle;
class CRamRecTransferIfc;
class CSintrelRamRecStreamConverter_ToRamRec;

inline constexpr int RAMREC_FTS_FRAME_BUFFER_COUNT = 4;
inline constexpr int RAMREC_FTS_MAX_FRAME_SIZE = 0x1EB000;
inline constexpr int RAMREC_WAIT_FOR_BUFFER_TIMEOUT = 50;  // ticks

// Shell switches of the traces: 0x80 entries, 0x02 DMA set-up, 0x04 DMA ends and conversions, 0x20 frames
// found in the stream, 0x100 what WriteData returns.
extern int RRFTDebugWrite;
extern int RRFTDebugRead;

class CRamRecFileTransferSupport : public CObject
{
public:
    CRamRecFileTransferSupport(int bufferCount, int bufferSize);
    ~CRamRecFileTransferSupport() override;
    CRamRecFileTransferSupport(const CRamRecFileTransferSupport&) = delete;
    CRamRecFileTransferSupport& operator=(const CRamRecFileTransferSupport&) = delete;

    const char* GetName() const override { return "CRamRecFileTransferSupport"; }
    bool OnShowState() override;

    // Takes the buffers and the DMA channel once; true when that has been done.
    bool Initialize(CRamRecTransferIfc* transfer);

    // 0 or a byte count on success, -1 on failure. A write is always taken and starts at the first frame;
    // `continuation` is 0 when a file begins and 1 for each further frame.
    int WriteDataStart(std::uint8_t continuation);
    int WriteData(const char* data, int length);
    int WriteDataEnd();
    // Gives the write up: a frame under way is not finished, one on its way to the recorder is waited for.
    int WriteDataAbort();
    void ClearWrite();

    // A second read is refused while one runs. ReadData gives 0 once every frame has been handed out.
    int ReadDataStart();
    int ReadData(char* buffer, int length, int already = 0);
    int ReadDataEnd();
    void ClearRead();

private:
    enum EBufferState : std::uint32_t
    {
        kFree = 0,
        kReserved = 1,
        kFilling = 2,
        kToDevice = 3,
        kFetched = 4,
        kFromDevice = 5,
    };

    struct FrameBuffer
    {
        std::uint32_t count = 0;  // the bytes of the frame last fetched into it
        std::uint32_t state = kFree;
        std::uint8_t* buffer = nullptr;
    };

    int WaitForFreeFrameBuffer();
    void FreeFrameBuffer(int index);
    void FreeFrameBuffers(EBufferState first, EBufferState second);
    void SetState(int index, EBufferState state);
    std::uint32_t StateOf(int index) const;
    bool ValidIndex(int index) const { return index >= 0 && index < static_cast<int>(m_buffers.size()); }

    // Feeds whole words to the stream converter, and sends each frame that it completes.
    int FeedWords(const std::uint32_t* words, std::uint32_t bytes);
    bool DmaStartToDevice();
    bool DmaStartFromDevice();
    bool PrepareDma(int index, std::uint32_t frameSize, bool toDevice);
    bool StartDma(int index, std::uint32_t frameAddress, bool toDevice);
    void DmaToDeviceCB(int index, int count, int unused);
    void DmaFromDeviceCB(int index, int count, int unused);
    // Stops a DMA that did not end in time: the channel is closed, the lock given back, the port free.
    void AbortDma();
    bool FetchNextFrame();

    void HoldTransfer(std::uint32_t frameAddress, bool toDevice);
    void ReleaseTransfer();

    void MutexEnter();
    void MutexLeave();
    bool SemaTake();
    void SemaGive();
    bool DmaSemaTake();
    void DmaSemaGive();

    std::vector<FrameBuffer> m_buffers;
    int m_bufferCount = 0;
    int m_bufferSize = 0;
    std::uint32_t m_convertedLength = 0;
    std::uint8_t* m_conversionBuffer = nullptr;
    std::uint32_t m_readOffset = 0;
    CDmaCycle* m_dmaCycle = nullptr;
    CDmaChannel* m_dmaChannel = nullptr;
    bool m_initialized = false;
    int m_writeBuffer = -1;
    int m_readBuffer = -1;
    std::uint32_t m_standard = 1;
    std::unique_ptr<CSintrelRamRecStreamConverter_ToRamRec> m_streamConverter;
    // The converter takes aligned words, and a file's picture data need not start on a word of the portions
    // that carry it: the bytes of a word that the next portion completes wait here.
    std::vector<std::uint32_t> m_staging;
    std::array<std::uint8_t, 4> m_carry{};
    std::size_t m_carryCount = 0;
    std::uint32_t m_framesToRead = 0;
    std::uint32_t m_framesDelivered = 0;
    std::uint32_t m_dmaFrameCounter = 0;
    CRamRecTransferIfc* m_transfer = nullptr;
    bool m_transferHeld = false;  // a frame holds the board's transfer lock
    os::SEM_ID m_mutex = nullptr;
    os::SEM_ID m_freeBuffers = nullptr;
    os::SEM_ID m_dmaIdle = nullptr;
};

}  // namespace mixer
