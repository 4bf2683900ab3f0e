// The emulations' trace buffer and their service-shell functions. The buffer is shared by all five objects;
// a bit of the mask selects each. The command task and the feedback daemon both append, under the buffer's
// semaphore, and the buffer is freed only under it.

#include <cstring>
#include <memory>

#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/vtr_emulation/vtr_emulation.h"
#include "platform/io/console.h"
#include "platform/kernel/semaphore.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr std::size_t kTraceSize = 12288;
// Text may grow to one character less than this, which leaves the rest of the buffer for the
// terminator and as a margin.
constexpr std::size_t kTraceRoom = 12273;

std::unique_ptr<char[]> veBuf;
std::uint8_t veDbgBS = 0;
std::uint8_t veBufFull = 0;
os::SEM_ID veBufSema = nullptr;

// Creates the semaphore on first use and keeps it from then on, even when the buffer is freed.
os::SEM_ID Sema()
{
    if (veBufSema == nullptr) {
        veBufSema = os::semMCreate(0);
    }
    return veBufSema;
}

// What one keyword does to an emulation; -1 when there is none.
template <typename Apply>
int WithEmulation(int co, Apply apply)
{
    if (CDataBase::FindInstance() == nullptr) {
        return -1;
    }
    // Held while the function runs on the emulation. SendMessage takes the same kind of lock for
    // its feedback.
    const VideoLock lock;
    auto* emulation = FindObject<CVtrEmulation>({kVtrEmulationCd, static_cast<std::uint8_t>(co)});
    if (emulation == nullptr) {
        return -1;
    }
    apply(*emulation);
    return 0;
}

}  // namespace

// Appends a text whole or not at all. False means there is no buffer or no room, and a caller that
// writes piece by piece can stop there.
bool VEBufCat(const char* text)
{
    const os::SemGuard guard(Sema());
    if (!veBuf) {
        return false;
    }
    const std::size_t used = std::strlen(veBuf.get());
    const std::size_t length = std::strlen(text);
    // With 12270 characters used, a text of 2 still fits and one of 3 is refused, since 12273 is
    // the limit.
    if (used + length >= kTraceRoom) {
        os::printf("veBuf full!\n");
        veBufFull = 1;
        return false;
    }
    // The extra byte copies the terminator, which the next strlen relies on to find the end.
    std::memcpy(veBuf.get() + used, text, length + 1);
    return true;
}

bool VETraces(std::uint8_t co)
{
    // Emulation 3 has bit 2, mask 4. The range test comes first, as a co of 0 would give an
    // invalid shift.
    return co >= 1 && co <= kVtrEmulationCount && (veDbgBS & 1u << (co - 1)) != 0;
}

void enableVEDebug(int mask)
{
    const os::SemGuard guard(Sema());
    // Bits are added to those already set: mask 1 and then mask 4 trace emulations 1 and 3. A
    // buffer that exists keeps its text.
    veDbgBS |= static_cast<std::uint8_t>(mask);
    if (!veBuf) {
        veBuf.reset(new (std::nothrow) char[kTraceSize]);
        // The mask bits stay set, but VEBufCat returns false as long as there is no buffer.
        if (!veBuf) {
            os::printf("out of memory!\n");
            return;
        }
        veBuf[0] = '\0';
        veBufFull = 0;
    }
}

void disableVEDebug(int mask)
{
    // Freed under the semaphore, so that no task appends to a buffer that is going.
    const os::SemGuard guard(Sema());
    veDbgBS &= static_cast<std::uint8_t>(~mask);
    // Only 255 itself frees the buffer. A smaller mask may clear the last bit in use and still
    // leave the text to be printed.
    if (mask == 255) {
        veBuf.reset();
    }
}

void clearVEBuf()
{
    const os::SemGuard guard(Sema());
    if (veBuf) {
        // Ending the string at its first character is enough, since the length is measured anew at
        // each append.
        veBuf[0] = '\0';
    }
    veBufFull = 0;
}

void printVEBuf()
{
    const os::SemGuard guard(Sema());
    os::printf("co hh:mm:ss:ff -> gen -> send (curr fld)\n");
    if (veBuf) {
        // Printed through a format of its own, so that a percent sign in the trace is not taken
        // for one.
        os::printf("%s", veBuf.get());
    }
}

// Like the setters below, returns 0 when the value was handed over and -1 when there is no
// database or no such emulation.
int setVEFldCorr(int co, int value)
{
    return WithEmulation(co, [value](CVtrEmulation& e) { e.SetFldCorr(value); });
}
int setVEPlayDelay(int co, int value)
{
    return WithEmulation(co, [value](CVtrEmulation& e) { e.SetPlayDelay(value); });
}
int setVERecOnDelay(int co, int value)
{
    return WithEmulation(co, [value](CVtrEmulation& e) { e.SetRecOnDelay(value); });
}
int setVERecOffDelay(int co, int value)
{
    return WithEmulation(co, [value](CVtrEmulation& e) { e.SetRecOffDelay(value); });
}
int setVESendAt(int co, int value)
{
    // Only the low byte is kept: 256 arrives as 0.
    return WithEmulation(co, [value](CVtrEmulation& e) { e.SetSendAt(static_cast<std::uint8_t>(value)); });
}

SHELL_COMMAND(enableVEDebug, "<mask>  trace the VTR emulations of the mask's bits");
SHELL_COMMAND(disableVEDebug, "<mask>  stop tracing them; 255 also frees the trace buffer");
SHELL_COMMAND(clearVEBuf, "empty the VTR emulations' trace buffer");
SHELL_COMMAND(printVEBuf, "print the VTR emulations' trace buffer");
SHELL_COMMAND(setVEFldCorr, "<co> <fields>  field correction of a VTR emulation");
SHELL_COMMAND(setVEPlayDelay, "<co> <ticks>  play delay of a VTR emulation");
SHELL_COMMAND(setVERecOnDelay, "<co> <ticks>  record-on delay of a VTR emulation");
SHELL_COMMAND(setVERecOffDelay, "<co> <ticks>  record-off delay of a VTR emulation");
SHELL_COMMAND(setVESendAt, "<co> <rule>  field on which a VTR emulation sends timecode");

}  // namespace mixer
