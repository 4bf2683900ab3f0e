/*
 * Drives the error log, the network log and the smaller debug outputs through their calls and
 * shell commands, then compares log files, console text and received blocks. The loggers are
 * single shared instances, so the fixture deletes them after each test. Stamps come from a clock
 * that a test sets before it writes. Within a test the reports build on one another, since the log
 * continues an open report and merges repeats.
 */
#include "mixer/base/logging/debug_out.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/level_trace.h"
#include "mixer/base/logging/net_log.h"
#include "mixer/base/logging/startup_record.h"
#include "mixer/base/logging/transition_error_box.h"
#include "mixer/base/logging/version.h"
#include "platform/board/status.h"
#include "platform/io/stream.h"
#include "platform/kernel/clock.h"
#include "platform/net/inet.h"
#include "platform/sim/lan_peer.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <string>
#include <utility>

namespace mixer {
namespace {

using testing::ContainsRegex;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

class Logging : public test::PlatformTest
{
protected:
    // The shared instances outlive a test body, so they go before the platform is torn down;
    // otherwise the next test would meet their settings and pending counts.
    void TearDown() override
    {
        CNetLog::DeleteInstance();
        CNetLogFile::Shutdown();
        CTransitionErrorBox::DeleteInstance();
        CErrorBox::DeleteInstance();
        PlatformTest::TearDown();
    }

    static std::string Log() { return ReadFile(CErrorBox::kLogFileName); }
    static bool AssertionBit() { return (os::sysErrorBitsGet() >> os::kErrorBitAssertion & 1) != 0; }
};

TEST_F(Logging, ReportsAreStampedAndOnlyAnAssertionLightsTheErrorBit)
{
    os::timeSet(1188317951);
    // The file name starts behind the last slash of either kind, and the text of ERROR_LOG
    // continues the open report, four spaces behind "code 5".
    CErrorBox::GetInstance()->SystemError("a/b\\file.cpp", 7, "Fn", "code %d", 5);
    ERROR_LOG("more\n");
    EXPECT_TRUE(ASSERT(1 < 2));
    EXPECT_EQ(Log(), "\n28-08-2007  16:19:11 created.\n"
                     "\n28-08-2007  16:19:11 SysError in file.cpp line 7 in Fn():\n   code 5    more\n");
    EXPECT_FALSE(AssertionBit());

    EXPECT_FALSE(ASSERT(1 > 2));
    EXPECT_THAT(Log(), ContainsRegex(" Assert : logging_test.cpp:[0-9]+ TestBody\\(\\) \"1 > 2\"\\.$"));
    EXPECT_TRUE(AssertionBit());

    // A line that follows no report of its own, as after a stamped entry, is stamped and starts its own line.
    CErrorBox::GetInstance()->WriteEntry("Reset Ident => %s", "REGISTER");
    ERROR_LOG("%s line %d: shut down\n", "table.cpp", 92);
    ERROR_LOG("gone\n");
    EXPECT_THAT(Log(), EndsWith("\n28-08-2007  16:19:11    Reset Ident => REGISTER"
                                "\n28-08-2007  16:19:11    table.cpp line 92: shut down\n"
                                "\n28-08-2007  16:19:11    gone\n"));

    const std::string before = Log();
    CErrorBox::DeleteInstance();
    // A new instance appends to the log file it finds and writes no second "created" line.
    CErrorBox::GetInstance();
    EXPECT_EQ(Log(), before);
}

TEST_F(Logging, TheLogRotatesWhenItWouldPassItsLimit)
{
    CErrorBox& box = *CErrorBox::GetInstance();
    // Counting starts from the size the "created" line already takes. A log of exactly
    // kMainLogMaxSize still stands; the next write moves it to the backup.
    for (std::size_t size = Log().size(); size < CErrorBox::kMainLogMaxSize; ++size) {
        box.Write("x");
    }
    const std::string full = Log();
    EXPECT_EQ(full.size(), CErrorBox::kMainLogMaxSize);

    box.Write("next");
    EXPECT_EQ(ReadFile(CErrorBox::kBackupFileName), full);
    EXPECT_THAT(Log(), EndsWith(" created.\nnext"));

    Shell("ClearErrorBox");
    EXPECT_THAT(Shell("ShowErrorBox 1"), HasSubstr(" created.\nnext\n---"));
    EXPECT_THAT(Shell("ShowErrorBox"), Not(HasSubstr("next")));
}

// A bad day brings a report a minute: the log and its backup still hold the first of them at the day's end.
TEST_F(Logging, TheLogAndItsBackupKeepABadDaysReports)
{
    os::timeSet(1188317951);
    CErrorBox& box = *CErrorBox::GetInstance();
    constexpr int kMinutesOfADay = 24 * 60;
    for (int minute = 0; minute < kMinutesOfADay; ++minute) {
        // The minute makes each text different; equal reports would be merged into a count and the
        // log would hardly grow.
        box.SystemError("a/file.cpp", 7, "Fn", "panel 10.0.0.%d did not answer in minute %d", 20 + minute % 8,
                        minute);
        os::timeSet(1188317951 + 60 * (minute + 1));
    }
    // The backup holds the older part, so it comes first; value_or covers a day that fits into one
    // log.
    const std::string kept = os::readFile(CErrorBox::kBackupFileName).value_or("") + Log();
    for (const char* report : {"did not answer in minute 0\n", "did not answer in minute 720\n"}) {
        EXPECT_NE(kept.find(report), std::string::npos) << report;
    }
    EXPECT_TRUE(kept.ends_with("did not answer in minute 1439"));
}

// A stamp that still fits must not stay behind in the backup while its report starts the new log.
TEST_F(Logging, AReportMovesToTheNewLogWhole)
{
    os::timeSet(1188317951);
    CErrorBox& box = *CErrorBox::GetInstance();
    const std::string stamp = "\n28-08-2007  16:19:11";
    for (const bool assertion : {false, true}) {
        // The loop leaves 25 characters free, the stamp's 21 and 4 more. The stamp alone would fit
        // but the whole report would not, so a log that checked the room piece by piece would
        // split it.
        for (std::size_t size = Log().size(); size + stamp.size() + 4 < CErrorBox::kMainLogMaxSize; ++size) {
            box.Write("x");
        }
        if (assertion) {
            box.Assert("a/file.cpp", 9, "Fn", "1 > 2");
        } else {
            box.SystemError("a/file.cpp", 7, "Fn", "code %d", 5);
        }
        EXPECT_THAT(ReadFile(CErrorBox::kBackupFileName), EndsWith("xxx"));
        EXPECT_THAT(Log(),
                    EndsWith(stamp + (assertion ? " Assert : file.cpp:9 Fn() \"1 > 2\"."
                                                : " SysError in file.cpp line 7 in Fn():\n   code 5")));
    }
    box.WriteEntry("Reset Ident => %s", "REGISTER");
    EXPECT_THAT(Log(), EndsWith(stamp + "    Reset Ident => REGISTER"));
}

// A report that comes again and again is written twice and then counted, with its lines; the count, an
// entry that names the report, goes out before the next other report, and at times while the run goes on.
TEST_F(Logging, RepeatedReportsAreCountedAfterTwoCopies)
{
    os::timeSet(1188317951);
    CErrorBox& box = *CErrorBox::GetInstance();
    const std::string stamp = "\n28-08-2007  16:19:11";
    const std::string report = stamp + " SysError in file.cpp line 7 in Fn():\n   code 5    at 3\n";
    const auto flood = [&](int times, int at) {
        for (int i = 0; i < times; ++i) {
            box.SystemError("a/file.cpp", 7, "Fn", "code %d", 5);
            ERROR_LOG("at %d\n", at);
        }
    };
    const std::string before = Log();
    flood(50, 3);
    EXPECT_EQ(Log(), before + report + report) << "the repeats wait for their count";

    // This report starts like the 48 held back and differs only in the line added by ERROR_LOG, so
    // the log must see that line before it can tell a repeat from a new report. The count goes out
    // first, with the lines of the repeated report joined into one.
    flood(1, 4);
    const std::string count =
        stamp + "    last message repeated 48 times: SysError in file.cpp line 7 in Fn(): code 5 at 3";
    const std::string differing = stamp + " SysError in file.cpp line 7 in Fn():\n   code 5    at 4\n";
    EXPECT_EQ(Log(), before + report + report + count + differing)
        << "a report that differs in a line of its own is written";

    box.Assert("a/file.cpp", 9, "Fn", "1 > 2");
    box.Assert("a/file.cpp", 9, "Fn", "1 > 2");
    box.Assert("a/file.cpp", 9, "Fn", "1 > 2");
    const std::string assertion = stamp + " Assert : file.cpp:9 Fn() \"1 > 2\".";
    // No other report follows the third assertion to push its count out, so Flush has to.
    box.Flush();
    EXPECT_THAT(Log(), EndsWith(assertion + assertion + stamp +
                                "    last message repeated 1 times: Assert : file.cpp:9 Fn() \"1 > 2\"."));

    const std::string later =
        "\n28-08-2007  16:19:16 SysError in file.cpp line 7 in Fn():\n   code 5    at 3\n";
    os::timeSet(1188317951 + 5);
    flood(3, 3);
    // Of the three copies at 16:19:16 two are written and one waits. The copy 15 seconds later
    // brings out the count of 1, stamped 16:19:31, and is not itself included in it.
    os::timeSet(1188317951 + 20);
    flood(1, 3);
    EXPECT_THAT(Log(),
                EndsWith(later + later +
                         "\n28-08-2007  16:19:31    last message repeated 1 times: SysError in file.cpp "
                         "line 7 in Fn(): code 5 at 3"))
        << "a long run is counted before it ends";
}

// The count of a run of long reports is one line of the log, and the display keeps it one line.
TEST_F(Logging, TheDisplayShowsALongLineWhole)
{
    CErrorBox& box = *CErrorBox::GetInstance();
    for (int i = 0; i < 4; ++i) {
        box.SystemError("a/application_control.cpp", 7, "GetApplicationNr", "no application for the panel");
    }
    box.Flush();
    const std::string count = "last message repeated 2 times: SysError in application_control.cpp line 7 in "
                              "GetApplicationNr(): no application for the panel";
    ASSERT_THAT(Log(), HasSubstr(count));
    EXPECT_THAT(Shell("ShowErrorBox"), HasSubstr(count + "\n"));
}

TEST_F(Logging, ALongTextIsCutAndALogThatCannotBeOpenedGoesToTheConsole)
{
    // The 250 characters are cut to 200, and the line behind them names the full length.
    ERROR_LOG("%s", std::string(250, 'x').c_str());
    EXPECT_THAT(Log(), ContainsRegex("    x{200}\n.*buffer overflow    used buffer = 250\n"));

    // This box is an object apart from the shared instance. Its directory does not exist, so the
    // text falls back to the console with a prefix.
    const std::string console = Capture([] { CErrorBox(100, "/nowhere/a", "/nowhere/b").Write("lost?"); });
    EXPECT_EQ(console, "CErrorBox::OpenLogFile => Can not create logfile!!\n(CErrorBox error) lost?");
}

TEST_F(Logging, EchoAndBreakAreSetFromTheShell)
{
    const auto report = [] { CErrorBox::GetInstance()->SystemError("x/msg_box.cpp", 7, "Fn", "code %d", 5); };
    // The rows run in order on one instance, and a setting holds until a later row changes it.
    // Mode 2 echoes the report, mode 1 a single "@". The break ignores case, so "MSG" hits
    // msg_box.cpp, and it still strikes at the fourth equal report, past the two copies that the
    // log writes out.
    const std::pair<const char*, const char*> steps[]{
        {"SetErrorBoxMode 2", "\n SysError in msg_box.cpp line 7 in Fn():\ncode 5"},
        {"SetErrorBoxMode 1", "@"},
        {"SetErrorBoxMode 0", ""},
        {"ErrorBoxBreakSet \"MSG\"", "ErrorBoxBreak()\n"},
        {"ErrorBoxBreakSet \"MSG\", 8", ""},
        {"ErrorBoxBreakSet \"\", 7", "ErrorBoxBreak()\n"},
        {"ErrorBoxBreakDelete", ""},
    };
    for (const auto& [command, console] : steps) {
        Shell(command);
        EXPECT_EQ(Capture(report), console) << command;
    }
    EXPECT_EQ(ShellValue("ErrorBoxBreakSet \"" + std::string(41, 'x') + "\""), -1);
}

TEST_F(Logging, TheTransitionLogIsAFileOfItsOwn)
{
    CTransitionErrorBox::GetInstance()->WriteToLogFile("stuck\n");
    EXPECT_THAT(Shell("ShowTransErrorBox"), HasSubstr("stuck"));
    EXPECT_THAT(Shell("ShowErrorBox"), Not(HasSubstr("stuck")));
    CTransitionErrorBox::ClearTransErrorBox();
    EXPECT_THAT(Shell("ShowTransErrorBox"), Not(HasSubstr("stuck")));
}

TEST_F(Logging, DebugOutputGoesWhereTheShellSendsIt)
{
    const auto print = [] { DebugPrint("n=%d", 1); };
    EXPECT_EQ(Capture(print), "");
    DebugInit();
    // Of the three prints t1 receives one, the print right after this command: the first comes
    // before DebugInit, and the failed open below sends the output to the console.
    Shell("DebugLog \"t1\"");
    EXPECT_EQ(Capture(print), "");
    EXPECT_THAT(Shell("DebugLog \"no/dir\""), HasSubstr("open /ramdisk/no/dir fails !"));
    EXPECT_EQ(Capture(print), "n=1");
    EXPECT_EQ(ReadFile("/ramdisk/t1"), "n=1");
}

TEST_F(Logging, ALevelTracePrintsOnlyTheLinesItsLevelReaches)
{
    int traceLevel = 0;
    // The trace follows traceLevel itself, not its value at this point, so the changes in the loop
    // below take effect. A line prints when its own level is not above it: at 2 the line of level
    // 1 appears and that of level 3 does not, and -1 silences even level 0.
    const CLevelTrace trace{traceLevel};
    const auto print = [&] {
        trace(1, "one %d;", 1);
        trace(3, "three;");
        trace(0, "always;");
    };
    const std::pair<int, std::string> cases[] = {
        {-1, ""}, {0, "always;"}, {1, "one 1;always;"}, {2, "one 1;always;"}, {5, "one 1;three;always;"}};
    for (const auto& [level, printed] : cases) {
        traceLevel = level;
        EXPECT_EQ(Capture(print), printed) << "level " << level;
    }
}

TEST_F(Logging, AnUnfinishedStartIsReportedWithItsStep)
{
    StartupRecord& record = StartupRecord::Get();
    // The bell character ends the step's text in the report, so "junk" is dropped. The sub-step is
    // filled without a terminator, and printing has to stop at its 40 characters.
    record.SetStep("CreateToolObjects\ajunk");
    record.subStep.fill('x');
    EXPECT_THAT(Shell("DebugStartupInfo"),
                HasSubstr("1: CreateToolObjects\n2: " + std::string(40, 'x') + "\n3: \n"));
    record.marker = StartupRecord::kCompleted;
    EXPECT_EQ(Capture([] { DebugStartupInfo(0); }), "");
}

TEST_F(Logging, TheDebugScreenPlacesBlocksAndCutsAtItsEdge)
{
    CDebugOut screen;
    screen.Line("-- Key%i --", 2);
    // The block starts at column 73 of row 1, and a row has 79 columns, so 79 - 73 = 6 characters
    // remain: "-- Key".
    screen.WriteLinesAt(73, 1);
    const std::string blank(79, ' ');
    EXPECT_EQ(Capture([&] { screen.PrintScreen(); }), blank + "\n\r" + blank.substr(6) + "-- Key\n\r");
    EXPECT_EQ(Capture([&] { screen.PrintScreen(); }), "");
}

TEST_F(Logging, TheVersionGetsItsDateOnlyWhenAllOfItFits)
{
    char text[52];
    GetSwVersionDateTime(text, sizeof(text));
    EXPECT_THAT(text, EndsWith(kVersionRecord.creationDate));
    // 20 bytes hold the version but not the date as well, which is then left out whole instead of
    // cut. The size of 7 below is six characters and the terminator.
    GetSwVersionDateTime(text, 20);
    EXPECT_STREQ(text, kVersionRecord.version);
    GetShortSwVersion(text, 7);
    EXPECT_STREQ(text, "RB5513");
}

TEST_F(Logging, TheNetworkLogReachesItsServerInNumberedBlocks)
{
    os::sim::LanPeer server("127.0.0.30", CNetLogFile::kDefaultPort);
    // Creating the box here writes its "created" line before the network log runs, which keeps
    // that line out of the blocks expected below.
    CErrorBox::GetInstance();
    Shell("NetLogStart \"127.0.0.30\"");
    CNetLog::WriteString(std::string(401, 'x').c_str());
    CErrorBox::GetInstance()->Write("report");
    Shell("NetLogStop");
    CErrorBox::GetInstance()->Write("not sent");

    const std::pair<int, std::string> blocks[]{
        {2, "NetLog.txt"}, {0, std::string(400, 'x')}, {0, "x"}, {0, "report"}, {10, ""}};
    ASSERT_EQ(server.Pending(), std::size(blocks));
    for (int number = 0; const auto& [type, payload] : blocks) {
        const std::vector<std::uint8_t> bytes = server.Receive()->bytes;
        // A block is a header of 14 bytes, the payload and 2 bytes behind it. The header holds the
        // type, 2 skipped bytes, a 4-byte address, 2 more skipped bytes, the number counted from 1
        // and the payload's length.
        ByteReader reader(bytes);
        EXPECT_EQ(reader.U16BigEndian(), type);
        reader.Skip(2);
        EXPECT_EQ(reader.U32(), os::sim::FrameAddress());
        reader.Skip(2);
        EXPECT_EQ(reader.U16(), ++number);
        EXPECT_EQ(reader.Text(reader.U16()), payload);
        EXPECT_EQ(reader.Remaining(), 2U);
    }
    // The five blocks carry 10 + 400 + 1 + 6 = 417 characters and 16 further bytes each, so 417 +
    // 80 = 497.
    EXPECT_THAT(Shell("NetLogFileShow"), HasSubstr("NetLog.txt  close        497"));
    // An address that cannot be parsed also drops the earlier setup, so the log has to be
    // initialised again.
    EXPECT_THAT(Shell("NetLogFileInit \"nonsense\""), HasSubstr("couldn't inet_addr"));
    EXPECT_THAT(Shell("NetLogFileShow"), HasSubstr("NOT INITIALIZED"));
}

}  // namespace
}  // namespace mixer
