/*
 * Loads an FPGA by shifting its configuration bit by bit into a data register and driving the
 * other pins through registers of their own. ProgramPrepare switches programming on and pulses
 * reset and program, Write shifts bytes until DONE rises, and Close checks DONE and switches
 * programming off. Whether the file went on after DONE is kept in m_doneBeforeEOF from the writes
 * to the close.
 */
#include "mixer/hardware/boards/lca/serial_lca_device.h"

#include "platform/board/bus.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"

namespace mixer {

void CSerialLcaDevice::Pin::Write(bool released) const
{
    // An output that a board lacks is skipped, so the callers need not ask which pins exist.
    if (address != 0) {
        os::busWrite8(address, released ? bits : static_cast<std::uint8_t>(~bits));
    }
}

bool CSerialLcaDevice::Pin::IsHigh() const
{
    // Reads even at address 0, so init and done must have an address. One set bit of the mask is
    // enough.
    return (os::busRead8(address) & bits) != 0;
}

bool CSerialLcaDevice::OnShowState()
{
    CLcaDevice::OnShowState();
    os::printf("****** CSerialLcaDevice *******\n");
    os::printf("size                = %d\n", GetSize());
    os::printf("bytesWritten        = %d\n", m_bytesWritten);
    os::printf("m_programEnableAddr = %d\n", static_cast<int>(m_pins.programEnable.address));
    os::printf("m_resetAddr         = 0x%-8.8x\n", m_pins.reset.address);
    os::printf("m_programAddr       = 0x%-8.8x\n", m_pins.program.address);
    os::printf("m_dataAddr          = 0x%-8.8x\n", m_pins.dataAddress);
    os::printf("m_initAddr          = 0x%-8.8x\n", m_pins.init.address);
    os::printf("m_doneAddr          = 0x%-8.8x\n", m_pins.done.address);
    os::printf("m_enable            = %d\n", m_pins.programEnable.bits);
    os::printf("m_resetBit          = %d\n", m_pins.reset.bits);
    os::printf("m_programBit        = %d\n", m_pins.program.bits);
    os::printf("m_initBit           = %d\n", m_pins.init.bits);
    os::printf("m_doneBit           = %d\n", m_pins.done.bits);
    ShowEnd();
    return true;
}

int CSerialLcaDevice::Open(int mode)
{
    return OpenForLoad(mode);
}

bool CSerialLcaDevice::ProgramPrepare()
{
    // Comes before the pulse on the other two pins and stays on for the whole load; Close or a
    // failed start takes it back.
    m_pins.programEnable.Write(true);
    m_pins.reset.Write(false);
    m_pins.program.Write(false);
    // Both pins are held asserted for this time before they are released together.
    os::taskDelay(kResetTicks);
    m_pins.reset.Write(true);
    m_pins.program.Write(true);
    if (Poll(kInitPolls, [this] { return m_pins.init.IsHigh(); })) {
        return true;
    }
    os::printf("CLcaDeviceFile::ProgramPrepare() : LCA does not respond to RESET and PROGRAM\n");
    m_pins.programEnable.Write(false);
    return false;
}

int CSerialLcaDevice::Write(const char* buffer, int length)
{
    if (m_done) {
        // Data that arrives after DONE is not sent, but is remembered so that Close can report it.
        // An empty write changes nothing.
        m_doneBeforeEOF = m_doneBeforeEOF || length > 0;
        return 0;
    }
    int taken = 0;
    while (taken < length && !m_done) {
        ShiftOut(static_cast<std::uint8_t>(buffer[taken++]));
        // Asked after every byte, so that the shifting stops at the very byte that completes the
        // configuration.
        m_done = m_pins.done.IsHigh();
    }
    // Passed once per load at most, because later calls return at the top.
    if (m_done) {
        ShiftOut(kStartUpClock);
    }
    // One byte of padding behind the configuration is normal.
    if (m_done && length - taken > 1) {
        m_doneBeforeEOF = true;
        os::printf("CLcaDeviceFile::Write() : Done before EOF : count=%d\n", length - taken);
    }
    return Account(buffer, taken, WriteTrace::None);
}

int CSerialLcaDevice::Close()
{
    os::printf("CLcaDeviceFile::Close() : %d bytes written\n", m_bytesWritten);
    // Asked anew with a tick between looks, so a DONE that rises just after the last byte still
    // counts.
    m_done = IsDone();
    if (m_doneBeforeEOF) {
        os::printf("CLcaDeviceFile::Close() : done before EOF %d bytes written\n", m_bytesWritten);
    } else if (!m_done) {
        os::printf("EOF detected before DONE\n");
    }
    m_pins.programEnable.Write(false);
    return CLcaDevice::Close();
}

bool CSerialLcaDevice::IsDone()
{
    return Poll(kDonePolls, [this] { return m_pins.done.IsHigh(); });
}

// The lowest bit goes first.
void CSerialLcaDevice::ShiftOut(std::uint8_t byte) const
{
    for (int bit = 0; bit < 8; ++bit) {
        // The shift binds tighter than the mask, so each write carries one bit: 0x06 goes out as
        // 0, 1, 1 and then five zeros.
        os::busWrite8(m_pins.dataAddress, byte >> bit & 1);
    }
}

}  // namespace mixer
