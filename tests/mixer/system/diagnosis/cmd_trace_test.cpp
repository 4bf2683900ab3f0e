/*
 * Drives the command trace with panel commands and reads it back through the shell, the saved log,
 * the console, the log server and the stored record itself. The tests cover filtering and replay,
 * the wrap of the ring, the blanking of passwords and the cost of tracing. For the last of these
 * the global allocation operators are replaced by counting ones, which affects the whole program
 * and not just that test.
 */
#include "mixer/base/logging/net_log.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/diagnosis/cmd_trace.h"
#include "support/mixer/frame_test.h"

#include <cstdlib>
#include <new>

// Every allocation of this test program is counted, to show which work allocates. Each replacement of the
// unaligned forms pairs malloc with free, all of them, so that the sanitizers see one kind of allocation; the
// compiler cannot see through that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {

// Only ever goes up, since freeing does not lower it; a measurement is the difference between two
// readings.
long allocations = 0;

void* CountedAllocation(std::size_t size) noexcept
{
    ++allocations;
    // malloc(0) may return null, which the callers would take for a lack of memory, so an empty
    // request asks for one byte.
    return std::malloc(size != 0 ? size : 1);
}

void* CountedOrThrow(std::size_t size)
{
    if (void* memory = CountedAllocation(size)) {
        return memory;
    }
    // The plain forms of new must not return null, so failure leaves as an exception; the nothrow
    // forms call CountedAllocation directly and hand the null on.
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size)
{
    return CountedOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return CountedOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocation(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocation(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

namespace mixer {
namespace {

using namespace test;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

class CommandTrace : public FrameTest
{
protected:
    static constexpr Target kSwitch{0x30, 2, 1};
    static constexpr Target kIgnored{0x30, 2, 3};

    void SetUp() override
    {
        FrameTest::SetUp();
        Shell("CmdTraceClear");
    }

    static CmdTraceRecord& Stored()
    {
        // Points straight into the state area, so a test can read the counters and also plant a
        // bad value, as the ring test does.
        return *static_cast<CmdTraceRecord*>(CVideoState::GetInstance()->GetDataPointer(0x30, 0x10));
    }
};

TEST_F(CommandTrace, CommandsAreTracedFilteredSavedAndReplayed)
{
    Shell("CmdTraceFilter \"01 30 02\"");
    panel->Set(kSwitch, 1);
    panel->Read(kSwitch);
    panel->Set(kSwitch, Bytes(25, 0));
    panel->Set(kSwitch, 0);
    // The read counts as a command too, which makes four, but the filter keeps it out of the
    // table, where only the three sets appear.
    EXPECT_EQ(Stored().cmdCount, 4U);
    // For the long command the table shows the keyword and 16 of its 25 data bytes, then dots. Its
    // first byte is 0x18 higher than that of its neighbours, the 24 bytes it has more.
    EXPECT_THAT(Shell("CmdTraceShow"), ContainsRegex("=\n   0  ..:..:.. sa 24 30 02 01 01 \n"
                                                     "   1  ..:..:.. sa 3C 30 02 01( 00){16} \\.{4}\n"
                                                     "   2  ..:..:.. sa 24 30 02 01 00 \n="));
    EXPECT_EQ(ShellValue("CmdTraceSave"), 0);
    EXPECT_THAT(ReadFile("/ramdisk/cmdtrace.log"),
                ContainsRegex("   0  ..-..-....  ..:..:.. set abs  24 30 02 01 01 \n"));

    // The first is sent, the second is too long to be, the third is skipped.
    TypeOnConsole("\n\ns\n");
    EXPECT_THAT(Shell("CmdTracePlay"), ContainsRegex("active trace was deactivated\n.* skip\n"));
    // The switch was set to 1 by the first command, and the 0 that would close the dialog was
    // skipped.
    EXPECT_TRUE(CWarningDialog::IsDialogOn());
    // Still three: replay turns the active trace off first, so the replayed commands are not
    // recorded in their turn.
    EXPECT_EQ(Stored().logCount, 3U);

    TypeOnConsole("q\n");
    EXPECT_THAT(Shell("CmdTracePlay 2, 50"), HasSubstr(" quit\n"));
    EXPECT_TRUE(CWarningDialog::IsDialogOn());
    // Replays without waiting for keys, so this time the final 0 is sent as well and the dialog
    // closes.
    CCmdTrace::FindInstance()->ReplayTrace(2, 0, CCmdTrace::kReplayAtOnce);
    EXPECT_FALSE(CWarningDialog::IsDialogOn());
}

TEST_F(CommandTrace, TheRingKeepsTheLastHundredWhateverItsStoredIndexSays)
{
    // An index far outside the ring must not lead the next write out of the record.
    Stored().actIndex = 0xFFFF;
    // Sends 101 commands into 100 places. Number 0 is overwritten, so the table runs from 1 at the
    // top to 100, which is 0x64, in row 99.
    for (int number = 0; number <= 100; ++number) {
        panel->Set(kIgnored, number);
    }
    EXPECT_THAT(Shell("CmdTraceShow"),
                ContainsRegex("KW data\n   0  [^\n]* 03 01 \n.*  99  [^\n]* 03 64 \n="));
}

TEST_F(CommandTrace, PasswordsReachNeitherTheRecordNorTheConsoleNorTheLogServer)
{
    os::sim::LanPeer server("127.0.0.30", CNetLogFile::kDefaultPort);
    Shell("NetLogStart \"127.0.0.30\"");
    Shell("CmdTraceOut 1");
    // The keywords are 0x10, 0x13 and 0x15. The password text is all Z, 0x5A, so a single 5A in
    // any output would betray it.
    for (const int keyword : {16, 19, 21}) {
        panel->Set({0x30, 1, keyword}, "u", "ZZ", "ZZ");
    }

    std::string logged;
    while (const auto datagram = server.Receive()) {
        logged.append(datagram->bytes.begin(), datagram->bytes.end());
    }
    // A braced list is evaluated from left to right, so the console is taken before CmdTraceShow
    // runs.
    for (const std::string& output : {logged, TakeConsole(), Shell("CmdTraceShow")}) {
        // Proves that the command was traced at all; without it an empty output would pass the
        // next check.
        EXPECT_THAT(output, HasSubstr("2B 30 01 15 00 00"));
        EXPECT_THAT(output, Not(HasSubstr("5A")));
    }
}

// The dispatcher hands the message to the trace, which records it, prints it and sends it to the log
// server; no log server is named here, so nothing leaves, but the line is still made.
TEST_F(CommandTrace, RecordingPrintingAndLoggingAllocateNothing)
{
    const std::vector<std::uint8_t> run{0x24, kIgnored.cd, kIgnored.co, kIgnored.keyword, 7};
    const auto allocationsOfTen = [&run] {
        const long before = allocations;
        for (int count = 0; count < 10; ++count) {
            FrameTest::Locked([&run] { CMsgDispatcher::GetInstance()->DispatchMsg(run); });
        }
        return allocations - before;
    };
    Shell("CmdTraceStop");
    // The first ten are thrown away, so that allocations made only once do not count. The
    // dispatcher may allocate by itself, which is why the traced run is compared with the untraced
    // one and not with zero.
    allocationsOfTen();
    const long untraced = allocationsOfTen();

    Shell("NetLogStart");
    Shell("CmdTraceOut 1");
    Shell("CmdTraceStart");
    // Makes room for the captured output beforehand; otherwise its growth would be counted against
    // the trace.
    ReserveConsole(4096);
    allocationsOfTen();
    const std::uint32_t recorded = Stored().logCount;
    EXPECT_EQ(allocationsOfTen(), untraced);
    // Ten new records rule out that the counts were equal merely because the trace was off.
    EXPECT_EQ(Stored().logCount, recorded + 10);
    EXPECT_THAT(TakeConsole(), ContainsRegex("> ..:..:.. sa 24 30 02 03 07 \n"));
}

}  // namespace
}  // namespace mixer
