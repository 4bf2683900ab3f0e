/*
 * Loads an FPGA by writing its configuration byte by byte to one data register. Open resets the
 * FPGA and waits for INIT, Write streams the bytes, and Close checks DONE, clocks the FPGA into
 * operation and deselects the group. The board, if there is one, is told of the open, the close
 * and a successful start. The multicast variant reuses this path but takes the status from each
 * board of its group.
 */
#include "mixer/hardware/boards/lca/parallel_lca_device.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/hardware/boards/video_board_base.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

namespace mixer {

namespace {

constexpr std::uint32_t kInitToDataDelay = 4;  // microseconds
constexpr int kStartUpClocks = 4;

}  // namespace

CParallelLcaDevice::CParallelLcaDevice(const char* name, const TLcaRegisters& registers,
                                       const TLcaTiming& timing, CVideoBoardBase* board)
    : CLcaDevice(name), m_registers(registers), m_timing(timing), m_board(board)
{
    // The multicast variant passes no board to this constructor, so it never registers itself here
    // and reaches its boards through its group instead.
    if (m_board != nullptr) {
        m_board->LCASetDevice(this);
    }
}

bool CParallelLcaDevice::OnShowState()
{
    CLcaDevice::OnShowState();
    os::printf("****** CParallelLcaDevice *******\n");
    os::printf("size           = %d\n", GetSize());
    os::printf("bytesWritten   = %d\n", m_bytesWritten);
    m_registers.ShowAddresses();
    os::printf("regData        = 0x%-8.8x\n", m_registers.base + TLcaRegisters::kData);
    m_registers.ShowMasks();
    os::printf("fastLoadOffset = %d\n", m_timing.fastLoadOffset);
    os::printf("writeDelay     = %d usec\n", m_timing.writeDelay);
    os::printf("blastMode      = %d\n", m_timing.blastMode);
    ShowEnd();
    return true;
}

int CParallelLcaDevice::Open(int mode)
{
    if (m_board == nullptr) {
        return OpenForLoad(mode);
    }
    // The board must not hear of this open while another user still has the device.
    SemTake(os::WAIT_FOREVER);
    m_board->LCAOpen(this);
    const int status = OpenForLoad(mode);
    if (status != 0) {
        // Takes back the LCAOpen above, so that the board does not go on counting a failed open as
        // a load under way.
        m_board->LCAClose(this);
    }
    SemGive();
    return status;
}

bool CParallelLcaDevice::ProgramPrepare()
{
    m_registers.SelectAndReset(kResetTicks);
    if (!Poll(kInitPolls, [this] { return m_registers.InitIsHigh(m_registers.base); })) {
        TraceInitTimeout(TraceName());
        return false;
    }
    // INIT alone is not enough: the first data byte must not come before this delay has passed.
    os::sysUSecDelay(kInitToDataDelay);
    return true;
}

// What follows the end of the configuration in a file is counted, but kept from the running FPGA.
int CParallelLcaDevice::Write(const char* buffer, int length)
{
    // Looked at before the first byte of the buffer, and once for the whole of it.
    m_done = m_registers.DoneIsHigh(m_registers.base);
    if (!m_done) {
        WriteStream(buffer, length);
    }
    // The full length is returned even if nothing was sent, so the caller sees no short write and
    // goes on to the end of the file.
    return Account(buffer, length);
}

void CParallelLcaDevice::WriteStream(const char* buffer, int length) const
{
    for (int index = 0; index < length; ++index) {
        os::busWrite8(m_registers.base + TLcaRegisters::kData, static_cast<std::uint8_t>(buffer[index]));
        // Account adds this buffer only after it was sent, so m_bytesWritten + index is the byte's
        // position in the whole stream. With an offset of 1000 and 998 bytes written before,
        // indexes 0 and 1 are delayed and index 2 onwards is not. An offset of 0 delays nothing.
        if (m_timing.fastLoadOffset < 0 || m_bytesWritten + index < m_timing.fastLoadOffset) {
            os::sysUSecDelay(static_cast<std::uint32_t>(m_timing.writeDelay));
        }
    }
}

int CParallelLcaDevice::Close()
{
    // Must come first, since it sets the m_done that decides below whether the board is told to
    // start.
    FinishLoad("CParallelLcaDevice");
    if (m_board != nullptr) {
        m_board->LCAClose(this);
        if (m_done) {
            m_board->LCAStart(this);
        }
    }
    return CLcaDevice::Close();
}

void CParallelLcaDevice::FinishLoad(const char* className)
{
    if (Traces()) {
        DebugPrint("%s::Close() : %d bytes written\n", className, m_bytesWritten);
    }
    // IsDone is virtual: in the multicast variant this asks every board of the group, so one board
    // that is not done withholds the start-up clocks from all.
    m_done = IsDone();
    for (int clock = 0; m_done && clock < kStartUpClocks; ++clock) {
        os::busWrite8(m_registers.base + TLcaRegisters::kData, kStartUpClock);
    }
    if (!m_done && Traces()) {
        DebugPrint("EOF detected before DONE\n");
    }
    // Only after the start-up clocks, which still go through the data register of the selected
    // group.
    m_registers.Deselect();
}

bool CParallelLcaDevice::IsDone()
{
    if (Poll(kDonePolls, [this] { return m_registers.DoneIsHigh(m_registers.base); })) {
        return true;
    }
    const std::uint16_t done = m_registers.ReadStatus(m_registers.base + TLcaRegisters::kDone);
    // Traces a partial result only. With a doneMask of 0x0F, a status of 0x07 is traced, while
    // 0x00 is not, as no FPGA is done then.
    if (Traces() && (done & m_registers.doneMask) != 0) {
        DebugPrint("notalldone=0x%-4.4x\n", done);
    }
    return false;
}

bool CParallelLcaDevice::Exists() const
{
    return m_board != nullptr && m_board->IsBoardPresent();
}

int CParallelLcaDevice::CopyFrom(const char* source)
{
    return m_board != nullptr && m_board->CheckBoardPresent() ? CDeviceFile::CopyFrom(source) : 0;
}

CParallelMulticastLcaDevice::CParallelMulticastLcaDevice(const char* name, const TLcaRegisters& registers,
                                                         const TLcaTiming& timing,
                                                         const CLcaBoardGroup::Members& boards)
    : CParallelLcaDevice(name, registers, timing, nullptr), m_boards(boards)
{
}

bool CParallelMulticastLcaDevice::OnShowState()
{
    CParallelLcaDevice::OnShowState();
    m_boards.Show("CParallelMulticastLcaDevice");
    ShowEnd();
    return true;
}

bool CParallelMulticastLcaDevice::ProgramPrepare()
{
    m_registers.SelectAndReset(kResetTicks);
    // The reset went out through the block in m_registers, but INIT is read from each board at its
    // own base.
    const bool ready = m_boards.AwaitInit(m_registers, kInitPolls);
    if (!ready) {
        TraceInitTimeout(TraceName());
    }
    return ready;
}

int CParallelMulticastLcaDevice::Write(const char* buffer, int length)
{
    // Sends everything without looking at DONE, so m_done stays false until Close has asked the
    // boards.
    WriteStream(buffer, length);
    return Account(buffer, length);
}

int CParallelMulticastLcaDevice::Close()
{
    FinishLoad(TraceName());
    if (m_done) {
        // Reached only when all boards are done, so either every board of the group is started or
        // none is.
        m_boards.Start(this);
    }
    return CLcaDevice::Close();
}

}  // namespace mixer
