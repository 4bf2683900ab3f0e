// Up to eight FPGAs of one board that share a configuration stream: each takes its part through a data
// register of its own. The multicast variant loads such a chain on up to four boards at once.
#pragma once

#include "mixer/hardware/boards/lca/lca_device.h"
#include "mixer/hardware/boards/lca/lca_registers.h"

#include <span>
#include <vector>

namespace mixer {

struct TLcaChainLink
{
    std::uint16_t dataOffset = 0;  // of its data register, from the block's base
    std::uint32_t dataSize = 0;
};

class CParallelChainedLcaDevice : public CLcaDevice
{
public:
    static constexpr std::size_t kMaxLCAs = 8;

    // The status registers of a chain are read as bytes. Registers itself with the board, if there is one.
    CParallelChainedLcaDevice(const char* name, const TLcaRegisters& registers, CVideoBoardBase* board,
                              std::span<const TLcaChainLink> links);

    bool OnShowState() override;

    int Open(int mode) override;
    // Takes nothing more once the chain is full.
    int Write(const char* buffer, int length) override;
    int Close() override;
    // Waits for a load that is in progress.
    bool IsDone() override;
    bool Exists() const override;
    int CopyFrom(const char* source) override;

protected:
    const char* TraceName() const override { return "CParallelChainedLcaDevice"; }
    bool ProgramPrepare() override;
    // Called when an FPGA has had its share.
    virtual void CheckLink(std::size_t index);
    virtual void ReportLoad();

    TLcaRegisters m_registers;

private:
    struct Link
    {
        std::uint32_t regData = 0;
        std::uint32_t dataSize = 0;
        std::uint32_t bytesWritten = 0;
    };

    void FinishLink();

    std::vector<Link> m_links;
    std::size_t m_current = 0;
    CVideoBoardBase* m_board = nullptr;
};

class CParallelChainedMulticastLcaDevice : public CParallelChainedLcaDevice
{
public:
    CParallelChainedMulticastLcaDevice(const char* name, const TLcaRegisters& registers,
                                       std::span<const TLcaChainLink> links,
                                       const CLcaBoardGroup::Members& boards);

    bool OnShowState() override;

    bool IsDone() override { return m_boards.AwaitDone(m_registers, kDonePolls); }
    bool Exists() const override { return m_boards.AnyPresent(); }
    int CopyFrom(const char* source) override { return CDeviceFile::CopyFrom(source); }

private:
    bool ProgramPrepare() override;
    // The status cannot be read through the multicast address.
    void CheckLink(std::size_t /*index*/) override {}
    void ReportLoad() override;

    CLcaBoardGroup m_boards;
};

}  // namespace mixer
