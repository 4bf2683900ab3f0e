// What the main board and the bank boards share: two 32 KB register windows, of which only the declared
// blocks cross the backplane, a presence register, and an identity in the EEPROM.
#pragma once

#include "mixer/core/events/event_manager.h"
#include "mixer/hardware/boards/video_board.h"

#include <span>

namespace mixer {

struct TMapSizes
{
    std::uint32_t outmap0 = 0;
    std::uint32_t outmap1 = 0;
    std::uint32_t inmap0 = 0;
    std::uint32_t inmap1 = 0;
};

class CVideoBoardParallelQSD : public CVideoBoardParallel
{
public:
    struct TBlockDescriptor
    {
        std::uint32_t regAddr = 0;
        std::uint32_t length = 0;
    };

    // Without an I2C name the board's EEPROM reads as zeros.
    CVideoBoardParallelQSD(const TBoardSlot& slot, const TMapSizes& sizes, const char* i2cIfcName);

    // Reads the identity of a board that has just appeared.
    bool CheckBoardPresent() final;

    // Both stand aside while DMA moves the maps. A board without a second map moves its first.
    void ReadInmap(bool second) override;
    void WriteOutmap(bool second) override;
    bool DMASetDescriptor(bool read, bool second, CDmaCycle* cycle) override;

    void BackplaneBlockReadWriteInit(EMapIdx idx, std::span<const TBlockDescriptor> blocks);
    void BackplaneBlockRead(EMapIdx idx);
    void BackplaneBlockWrite(EMapIdx idx);

    // For a board with memory of its own: reserve its DMA port and aim it, and release it after either kind
    // of transfer.
    virtual void StartReadDmaTransfer(std::uint32_t /*address*/) {}
    virtual void StartWriteDmaTransfer(std::uint32_t /*address*/) {}
    virtual void StopReadDmaTransfer() {}

protected:
    // Where a register lies in the first out-map's image.
    std::uint8_t* ImageOf(std::uint32_t regAddr) const;
    static void ListenToStandardChange(const Listener& listener);

private:
    struct Transfer
    {
        std::uint8_t* image = nullptr;
        std::uint32_t boardAddr = 0;
        std::uint32_t length = 0;
    };

    void CreateI2CDriver(const char* ifcName);
    static void WriteTraced(const Transfer& transfer);

    std::array<std::vector<Transfer>, kNumMaps> m_blocks;
};

}  // namespace mixer
