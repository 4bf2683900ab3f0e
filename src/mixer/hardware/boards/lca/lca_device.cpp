/*
 * Holds what the FPGA loaders share: opening for a load, polling a status, and counting and
 * tracing what a write took. A derived Open goes through OpenForLoad, which calls the derived
 * ProgramPrepare and then clears the count and flags that the writes and Close work with.
 */
#include "mixer/hardware/boards/lca/lca_device.h"

#include "mixer/base/logging/debug_output.h"
#include "platform/io/console.h"
#include "platform/io/io.h"
#include "platform/kernel/task.h"

namespace mixer {

int CLcaDevice::OpenForLoad(int mode)
{
    CDeviceFile::Open(mode);
    const bool forWriting = (mode & O_WRONLY) != 0;
    // O_WRONLY is tested as a bit but O_RDONLY as the whole mode, so a mode that is neither fails
    // without a reset.
    if (forWriting ? ProgramPrepare() : mode == O_RDONLY) {
        m_bytesWritten = 0;
        m_done = !forWriting;
        m_doneBeforeEOF = false;
        return 0;
    }
    if (forWriting && Traces()) {
        DebugPrint("%s::ProgramPrepare() failed\n", TraceName());
    }
    SemGive();
    return -1;
}

bool CLcaDevice::Poll(int polls, FunctionRef<bool()> condition)
{
    // Three polls without success cost three ticks, the last one after the final look.
    for (; polls > 0; --polls) {
        if (condition()) {
            return true;
        }
        os::taskDelay(1);
    }
    return false;
}

int CLcaDevice::Account(const char* buffer, int taken, WriteTrace trace)
{
    constexpr int kTraceWrites = 4;
    constexpr int kTraceData = 9;
    if (trace != WriteTrace::None) {
        const int headLevel = trace == WriteTrace::HeadAboveFour ? kTraceWrites : kTraceData;
        if (Traces(headLevel)) {
            DebugPrint("%s::Write() : %d bytes data : ", TraceName(), taken);
        }
        if (Traces(kTraceData)) {
            for (int index = 0; index < taken; ++index) {
                // Without the cast a signed char holding 0xFF would widen to -1 and print as
                // ffffffff.
                DebugPrint("%-2.2x ", static_cast<std::uint8_t>(buffer[index]));
            }
            DebugPrint("\n");
        }
        if (Traces(kTraceWrites)) {
            DebugPrint("%s::Write() : %d bytes\n", TraceName(), taken);
        }
    }
    m_bytesWritten += taken;
    // Set here and not in OpenForLoad, so the size of the last load outlives the next open.
    m_size = m_bytesWritten;
    return taken;
}

void CLcaDevice::TraceInitTimeout(const char* className) const
{
    if (Traces()) {
        DebugPrint("%s::ProgramPrepare() : 'init' does not go high within interval\n", className);
    }
}

void CLcaDevice::ShowEnd()
{
    os::printf("*********************************\n");
}

}  // namespace mixer
