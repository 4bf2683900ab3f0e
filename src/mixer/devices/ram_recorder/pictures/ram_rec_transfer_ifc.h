// What the frame transfer asks of the RAM recorder's store driver: how many frames the picture has, in which
// standard, where each frame lies in the recorder's memory (in 256-byte units), and the board's DMA port
// with its transfer lock. Each start takes the lock and TransferReady gives it back. Called in the task that
// carries a file transfer; TransferReady also from the end of a DMA, at interrupt level.
#pragma once

#include <cstdint>

namespace mixer {

class CRamRecTransferIfc
{
public:
    virtual std::uint32_t GetReadPixNumFrames() const = 0;
    virtual std::uint32_t GetReadStandard() const = 0;
    // False for a frame that no block of the recorder's memory holds.
    virtual bool GetReadFrameAddress(std::uint32_t frame, std::uint32_t& address) const = 0;
    virtual int StartReadDmaTransfer(std::uint32_t address) const = 0;
    virtual void TransferReady() const = 0;
    virtual std::uint32_t GetDmaAddress() const = 0;
    virtual int StartWriteDmaTransfer(std::uint32_t address) const = 0;
    virtual bool GetWriteFrameAddress(std::uint32_t frame, std::uint32_t& address) const = 0;
    virtual std::uint32_t GetWriteStandard() const = 0;
    virtual std::uint32_t GetWritePixNumFrames() const = 0;

protected:
    ~CRamRecTransferIfc() = default;
};

}  // namespace mixer
