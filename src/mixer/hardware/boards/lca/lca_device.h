// An FPGA ("LCA") as a device file. Opening it for writing resets the FPGA and waits for its INIT status,
// each write feeds it the next part of its configuration, and closing checks its DONE status. Loads run in
// the calling task and wait whole ticks. On its own this class is a device that accepts everything.
#pragma once

#include "mixer/base/function_ref.h"
#include "mixer/hardware/firmware/device_file.h"

namespace mixer {

class CLcaDevice : public CDeviceFile
{
public:
    using CDeviceFile::CDeviceFile;

    // An FPGA gives nothing back, so reading it ends at once: a count without bytes would never end a
    // transfer of the file.
    int Read(char* /*buffer*/, int /*length*/) override { return 0; }
    int Write(const char* /*buffer*/, int length) override { return length; }
    bool IsDone() override { return true; }
    // The bytes of the last load, or of the one under way; an open leaves it.
    int GetSize() override { return m_size; }

protected:
    static constexpr int kResetTicks = 2;
    static constexpr int kInitPolls = 3;
    static constexpr int kDonePolls = 2;

    // What follows a configuration, to clock the FPGA into operation.
    static constexpr std::uint8_t kStartUpClock = 0xFF;

    // How much of its writes a device traces from which debug level.
    enum class WriteTrace
    {
        None,
        DataAboveNine,  // the bytes from above 9, their count from above 4
        HeadAboveFour,  // as DataAboveNine, but the line that leads the bytes from above 4
    };

    // Writing resets the FPGA and waits until it is ready; reading only marks it done. Any other mode fails
    // and leaves the device free.
    int OpenForLoad(int mode);
    // Resets the FPGA; true once it is ready for its configuration.
    virtual bool ProgramPrepare() { return true; }
    virtual const char* TraceName() const { return "CLcaDeviceFile"; }

    // Asks up to `polls` times, and waits a tick after each "no".
    static bool Poll(int polls, FunctionRef<bool()> condition);
    // Counts and traces what a write has taken.
    int Account(const char* buffer, int taken, WriteTrace trace = WriteTrace::DataAboveNine);
    void TraceInitTimeout(const char* className) const;
    static void ShowEnd();

    int m_bytesWritten = 0;  // since the last open
    int m_size = 0;
};

}  // namespace mixer
