// An FPGA that is loaded byte by byte through a register block of its board. All FPGAs of this frame are of
// this kind. The multicast variant writes one stream into the same position of up to four boards.
#pragma once

#include "mixer/hardware/boards/lca/lca_device.h"
#include "mixer/hardware/boards/lca/lca_registers.h"

namespace mixer {

struct TLcaTiming
{
    int fastLoadOffset = 0;  // bytes before this position of the stream are delayed; negative means all
    int writeDelay = 1;      // microseconds
    bool blastMode = false;  // only shown
};

class CParallelLcaDevice : public CLcaDevice
{
public:
    // Registers itself with the board, if there is one.
    CParallelLcaDevice(const char* name, const TLcaRegisters& registers, const TLcaTiming& timing,
                       CVideoBoardBase* board);

    bool OnShowState() override;

    int Open(int mode) override;
    int Write(const char* buffer, int length) override;
    // Always succeeds; IsDone tells whether the load did.
    int Close() override;
    bool IsDone() override;
    bool Exists() const override;
    // Loads nothing while the board is absent.
    int CopyFrom(const char* source) override;

    void SetFastLoadOffset(int offset) { m_timing.fastLoadOffset = offset; }
    void SetWriteDelay(int microseconds) { m_timing.writeDelay = microseconds; }

protected:
    bool ProgramPrepare() override;
    void WriteStream(const char* buffer, int length) const;
    void FinishLoad(const char* className);

    TLcaRegisters m_registers;

private:
    TLcaTiming m_timing;
    CVideoBoardBase* m_board = nullptr;
};

class CParallelMulticastLcaDevice : public CParallelLcaDevice
{
public:
    CParallelMulticastLcaDevice(const char* name, const TLcaRegisters& registers, const TLcaTiming& timing,
                                const CLcaBoardGroup::Members& boards);

    bool OnShowState() override;

    int Write(const char* buffer, int length) override;
    int Close() override;
    bool IsDone() override { return m_boards.AwaitDone(m_registers, kDonePolls); }
    bool Exists() const override { return m_boards.AnyPresent(); }
    int CopyFrom(const char* source) override { return CDeviceFile::CopyFrom(source); }

private:
    bool ProgramPrepare() override;

    CLcaBoardGroup m_boards;
};

}  // namespace mixer
