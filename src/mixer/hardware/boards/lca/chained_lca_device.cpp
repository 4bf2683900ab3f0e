/*
 * Loads configuration data into a chain of FPGAs, one after another, each through a data register
 * of its own. Open resets the counters, ProgramPrepare resets the chips and waits for INIT, Write
 * spreads the bytes over the links, and Close waits for DONE, releases the chips and reports the
 * load. m_current and the byte count of each link carry the position from one Write to the next.
 * The multicast variant loads a group of boards with the same Write and replaces only the steps
 * that wait for INIT and report the load.
 */
#include "mixer/hardware/boards/lca/chained_lca_device.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/hardware/boards/video_board_base.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {

CParallelChainedLcaDevice::CParallelChainedLcaDevice(const char* name, const TLcaRegisters& registers,
                                                     CVideoBoardBase* board,
                                                     std::span<const TLcaChainLink> links)
    : CLcaDevice(name), m_registers(registers), m_board(board)
{
    // Changes the device's own copy of the registers: whatever width the caller gave, the status
    // is read as a byte.
    m_registers.statusWidth = os::BusWidth::Byte;
    // Links beyond kMaxLCAs are dropped. The minimum is needed because first() must not ask for
    // more than the span holds.
    for (const TLcaChainLink& link : links.first(std::min(links.size(), kMaxLCAs))) {
        m_links.push_back({registers.base + link.dataOffset, link.dataSize});
    }
    // The multicast variant passes no board, so the pointer is tested wherever it is used.
    if (m_board != nullptr) {
        m_board->LCASetDevice(this);
    }
}

bool CParallelChainedLcaDevice::OnShowState()
{
    CLcaDevice::OnShowState();
    os::printf("****** CParallelChainedLcaDevice *******\n");
    os::printf("size           = %d\n", GetSize());
    os::printf("bytesWritten   = %d\n", m_bytesWritten);
    m_registers.ShowAddresses();
    m_registers.ShowMasks();
    os::printf("numLCAs        = %zu\n", m_links.size());
    for (std::size_t index = 0; index < m_links.size(); ++index) {
        const Link& link = m_links[index];
        os::printf("LCA %zu : regData = 0x%-4.4x   dataSize = %u   bytesWritten = %u\n", index, link.regData,
                   link.dataSize, link.bytesWritten);
    }
    ShowEnd();
    return true;
}

int CParallelChainedLcaDevice::Open(int mode)
{
    // If this fails, the position and counts of the previous load stay as they were.
    if (OpenForLoad(mode) != 0) {
        return -1;
    }
    m_current = 0;
    for (Link& link : m_links) {
        link.bytesWritten = 0;
    }
    return 0;
}

bool CParallelChainedLcaDevice::ProgramPrepare()
{
    m_registers.SelectAndReset(kResetTicks);
    // INIT going high shows that the chips are ready for data. After kInitPolls tries without it
    // the timeout is traced and the result is false.
    const bool ready = Poll(kInitPolls, [this] { return m_registers.InitIsHigh(m_registers.base); });
    if (!ready) {
        TraceInitTimeout(TraceName());
    }
    return ready;
}

// Fills the links in order, across buffer borders. With links of 100 and 50 bytes, a buffer of 120
// gives the first 100, finishes it and gives 20 to the second. A full link is finished only when a
// further byte is waiting, so a buffer that ends exactly on the border leaves that to the next
// call.
int CParallelChainedLcaDevice::Write(const char* buffer, int length)
{
    // Data that arrives after DONE is not written, only noted for the trace in Close.
    if (m_done && length > 0) {
        m_doneBeforeEOF = true;
    }
    int taken = 0;
    while (taken < length && !m_done && m_current < m_links.size()) {
        Link& link = m_links[m_current];
        if (link.bytesWritten < link.dataSize) {
            os::busWrite8(link.regData, static_cast<std::uint8_t>(buffer[taken++]));
            ++link.bytesWritten;
        } else {
            FinishLink();
        }
    }
    // Accounts for the bytes taken, which may be fewer than length once the chain is done or its
    // links are used up.
    return Account(buffer, taken, WriteTrace::HeadAboveFour);
}

// The clock byte goes to the link just filled and its state is read before m_current moves on, so
// a checksum error is reported under the right number.
void CParallelChainedLcaDevice::FinishLink()
{
    os::busWrite8(m_links[m_current].regData, kStartUpClock);
    CheckLink(m_current);
    ++m_current;
    if (m_current < m_links.size() && Traces(1)) {
        DebugPrint("CParallelChainedLcaDevice::Write() : switching to LCA #%zu\n", m_current);
    }
}

// An FPGA pulls INIT low when its configuration fails the checksum.
void CParallelChainedLcaDevice::CheckLink(std::size_t index)
{
    // A high DONE ends the loop in Write, even with links left. A checksum error is only printed
    // and does not stop the load.
    m_done = m_registers.DoneIsHigh(m_registers.base);
    if (!m_registers.InitIsHigh(m_registers.base)) {
        os::printf("CParallelChainedLcaDevice::Write() : CRC error in LCA #%zu\n", index);
    }
}

int CParallelChainedLcaDevice::Close()
{
    // Read before Deselect, while the chips are still selected, and before ReportLoad, since the
    // multicast variant decides by m_done.
    m_done = IsDone();
    if (Traces()) {
        DebugPrint("CParallelChainedLcaDevice::Close() : %d bytes written\n", m_bytesWritten);
        if (m_doneBeforeEOF) {
            DebugPrint("CParallelChainedLcaDevice::Close() : done before EOF %d bytes written\n",
                       m_bytesWritten);
        } else if (!m_done) {
            DebugPrint("EOF detected before DONE\n");
        }
    }
    m_registers.Deselect();
    ReportLoad();
    return CLcaDevice::Close();
}

// The single board is told of the load whether or not DONE came; the multicast variant reports
// only a completed one.
void CParallelChainedLcaDevice::ReportLoad()
{
    if (m_board != nullptr) {
        m_board->LCAStart(this);
    }
}

bool CParallelChainedLcaDevice::IsDone()
{
    // The semaphore is held for the whole poll, up to kDonePolls tries, so other users of it wait
    // that long.
    SemTake(os::WAIT_FOREVER);
    const bool done = Poll(kDonePolls, [this] { return m_registers.DoneIsHigh(m_registers.base); });
    SemGive();
    return done;
}

bool CParallelChainedLcaDevice::Exists() const
{
    return m_board != nullptr && m_board->IsBoardPresent();
}

// Without a board, or when the board's check fails, the copy is not started and the result is 0.
int CParallelChainedLcaDevice::CopyFrom(const char* source)
{
    return m_board != nullptr && m_board->CheckBoardPresent() ? CDeviceFile::CopyFrom(source) : 0;
}

CParallelChainedMulticastLcaDevice::CParallelChainedMulticastLcaDevice(const char* name,
                                                                       const TLcaRegisters& registers,
                                                                       std::span<const TLcaChainLink> links,
                                                                       const CLcaBoardGroup::Members& boards)
    : CParallelChainedLcaDevice(name, registers, nullptr, links), m_boards(boards)
{
}

bool CParallelChainedMulticastLcaDevice::OnShowState()
{
    CParallelChainedLcaDevice::OnShowState();
    m_boards.Show("CParallelChainedMulticastLcaDevice");
    ShowEnd();
    return true;
}

bool CParallelChainedMulticastLcaDevice::ProgramPrepare()
{
    m_registers.SelectAndReset(kResetTicks);
    // INIT is awaited through the board group rather than read from this device's base address, as
    // the base class does.
    const bool ready = m_boards.AwaitInit(m_registers, kInitPolls);
    if (!ready) {
        TraceInitTimeout(CLcaDevice::TraceName());
    }
    return ready;
}

void CParallelChainedMulticastLcaDevice::ReportLoad()
{
    // After a load without DONE no board of the group is started.
    if (m_done) {
        m_boards.Start(this);
    }
}

}  // namespace mixer
