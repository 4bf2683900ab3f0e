// The main board's way into its RAM recorder. With every refresh a command block goes out and a status block
// comes back through one register port. The recorder's metadata is fetched by DMA after the start, kept in
// the board's image, and written back whenever the recorder's driver raises its write request. Runs in the
// refresh task; the DMA callbacks run at interrupt level.
#pragma once

#include "mixer/base/le.h"
#include "mixer/core/events/event_manager.h"
#include "platform/board/dma.h"
#include "platform/kernel/semaphore.h"

namespace mixer {

class CDmaChannel;
class CDmaCycle;
class CDmaManager;

// The recorder's part of the main board's image, from register address kRegAddr on.
struct TRamRecorderImage
{
    static constexpr std::uint32_t kRegAddr = 0x9000;

    struct Metadata
    {
        std::array<std::uint8_t, 0x500> checked{};
        Le<std::uint32_t> checksum;
        std::uint8_t writeRequest = 0;
        std::array<std::uint8_t, 0xD500 - 0x505> rest{};
    };

    std::array<Le<std::uint32_t>, 56> command{};
    std::array<std::uint8_t, 0x800 - 56 * 4> gap1{};
    std::array<Le<std::uint32_t>, 344> status{};
    std::array<std::uint8_t, 0x600 - 344 * 4> gap2{};
    Metadata metadata;  // runs past the end of the register window
};
static_assert(Record<TRamRecorderImage> && sizeof(TRamRecorderImage::Metadata) == 0xD500);
static_assert(offsetof(TRamRecorderImage, status) == 0x800 && offsetof(TRamRecorderImage, metadata) == 0xE00);

class CRamRecorderPort
{
public:
    explicit CRamRecorderPort(TRamRecorderImage& image);
    ~CRamRecorderPort();
    CRamRecorderPort(const CRamRecorderPort&) = delete;
    CRamRecorderPort& operator=(const CRamRecorderPort&) = delete;

    // The two halves of a refresh.
    void Read();
    void Write();

    // Whether the metadata has been loaded, or given up on.
    bool IsReady() const { return m_metaState == eReady; }

    // For the recorder driver's own transfers: waits for the board's DMA port and aims it; and releases it.
    void BeginTransfer(std::uint32_t address, os::EDmaDirection direction);
    void EndTransfer();

private:
    enum EMetaState
    {
        eStartDelay,
        eWriteStillSize,
        eReadOnceInMap,
        eReadMetaData,
        eWaitMetaData,
        eCheckMetaData,
        eWriteInMap,
        eReady
    };

    void AwaitStart();
    void FindMetaData();
    void AwaitMetaData();
    void CheckMetaData();
    void WriteStillSize();
    void ServeWriteRequest();

    void ReadInMapRamRec();
    void WriteInMapRamRec();
    bool ReadMetaData();
    bool WriteMetaData();
    bool StartDmaTransfer(os::EDmaDirection direction, const Listener& callback);
    bool AcquireDma();
    void CallbackReadMetaData();
    void CallbackWriteMetaData();

    TRamRecorderImage& m_image;
    std::uint32_t m_metaAddress = 0;
    EMetaState m_metaState = eStartDelay;
    std::uint32_t m_metaTicks = 0;  // refreshes spent waiting, for the start and for the metadata together
    os::SEM_ID m_transferSemaphore = nullptr;
    CDmaManager* m_dmaManager = nullptr;
    CDmaCycle* m_dmaCycle = nullptr;
    CDmaChannel* m_dmaChannel = nullptr;
};

}  // namespace mixer
