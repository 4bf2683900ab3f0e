/*
 * Runs the P-Bus device against a simulated framework peer: panel messages and timeline triggers
 * go in, and the bytes that arrive on the bus session are compared. Start has to come first in a
 * test, because it boots the frame, connects the peer and sets the type and port that open the
 * session. Settle then lets pending traffic arrive before the session's data is read. Other tests
 * look at the name tables, the console trace and the environment file.
 */
#include "mixer/devices/pbus/ext_pbus.h"

#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "support/mixer/framework_frame_test.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::ElementsAre;
using Kw = PBusKeyword;

constexpr Target PBus(Kw keyword)
{
    return {kPBusCd, 1, keyword};
}

// Built on an unbooted frame because the environment file has to be in place before Boot reads it.
class PBusTest : public test::WithFramework<test::UnbootedFrameTest>
{
protected:
    // The frame starts with `environment` in its file, and the session is open on port 3.
    test::FrameworkPeer::Session* Start(const std::string& environment = "")
    {
        if (!environment.empty()) {
            WriteFile("/flash/environ.ini", "device:JX48 MAINFRAME\n\n[PBUS]\r\n" + environment);
        }
        Boot();
        ConnectFramework();
        // The type given here becomes the last part of the session's name, "/pbus/bus". The result
        // of the wait can be null, so tests check it before use.
        panel->Set(PBus(Kw::Type), std::uint8_t{0}, std::uint8_t{1}, "bus");
        panel->Set(PBus(Kw::Port), 3);
        return framework->AwaitSession("/pbus/bus");
    }

    // Calls the object directly, as a sequence's trigger would, without a panel message. That
    // difference matters below, where a lost trigger is told to a panel only if a panel sent it.
    static void Fire(std::uint32_t mask, std::uint8_t type, std::uint16_t number)
    {
        Locked([&] { FindObject<CExtPBus>({kPBusCd, 1})->TimelineEvent(mask, type, number); });
    }
};

TEST_F(PBusTest, CommandsReachTheBusMaskedByTheSendMask)
{
    test::FrameworkPeer::Session* session = Start();
    ASSERT_NE(session, nullptr);
    // Opening the session sends the set-up message by itself. Its bytes 00 96 00 00 are 0x9600 low
    // byte first, or 38400, the baud rate that the file test finds as well.
    EXPECT_THAT(session->data, ElementsAre(Bytes{0x20, 0x12, 1, 1, 0, 0x00, 0x96, 0, 0}));

    Fire(0x000005, 3, 7);
    // From here a timeline mask is cut down to this one: 5 & 4 leaves 4 in the second message. The
    // learn and register commands keep their own masks, 1 and 0x800000, although neither has bit 4
    // set.
    panel->Set(PBus(Kw::Enable), std::uint32_t{4});
    Fire(0x000005, 3, 7);
    // Types 0 and 4 put nothing on the bus, and neither does trigger 16 further down; the expected
    // list has no entry for them.
    Fire(0x000005, 0, 7);
    Fire(0x000005, 4, 7);
    panel->Event(PBus(Kw::CmdLearn), std::uint16_t{0x10}, std::uint32_t{1});
    panel->Event(PBus(Kw::CmdTrigger), std::uint16_t{16}, std::uint32_t{1});
    // Register 300 is 0x012C and travels as 2C 01, followed by the mask in four bytes, low byte
    // first.
    panel->Event(PBus(Kw::CmdRegister), std::uint16_t{300}, std::uint32_t{0x800000});
    framework->Settle();
    EXPECT_THAT(session->data,
                ElementsAre(Bytes{0x20, 0x12, 1, 1, 0, 0x00, 0x96, 0, 0}, Bytes{0x21, 4, 7, 0, 5, 0, 0, 0},
                            Bytes{0x21, 4, 7, 0, 4, 0, 0, 0}, Bytes{0x21, 1, 0x10, 0, 1, 0, 0},
                            Bytes{0x21, 2, 0x2C, 1, 0, 0, 0x80, 0}));
}

// A trigger while the bus's session is not ready is never sent late, when it would fire at another moment;
// the panel that gave it hears so, and the error log has the first one lost, a timeline's too.
TEST_F(PBusTest, ATriggerWhileTheBusIsNotReadyIsToldAndNeverSentLate)
{
    ASSERT_NE(Start(), nullptr);
    // Takes the framework's readiness away, so that the two triggers that follow find no usable
    // session.
    Locked([] { Trigger(SystemEvent::FrameworkReady, 0); });
    // Drops what the panel heard during the start, so the count of dialogs covers only the two
    // triggers below.
    panel->Forget();
    panel->Event(PBus(Kw::CmdTrigger), std::uint16_t{5}, std::uint32_t{1});
    Fire(0x000001, 3, 7);
    RunFields(2);
    const std::vector<test::Message> dialogs = panel->Heard({kWarningTarget, WarningKeyword::WarningDialog});
    ASSERT_EQ(dialogs.size(), 1U) << "the panel's trigger only";
    EXPECT_THAT(std::string(dialogs.front().value.begin(), dialogs.front().value.end()),
                testing::HasSubstr("The P-Bus trigger 5 was not sent: the pbus session of"));
    ExpectError("The P-Bus trigger 5 was not sent");

    Locked([] { Trigger(SystemEvent::FrameworkReady, 1); });
    framework->Settle();
    // Readiness opens a further session instead of reviving the first, so the checks read the last
    // entry and not the pointer that Start returned.
    ASSERT_GE(framework->sessions.size(), 2U);
    EXPECT_THAT(framework->sessions.back().data, ElementsAre(Bytes{0x20, 0x12, 1, 1, 0, 0x00, 0x96, 0, 0}))
        << "the set-up, and nothing that was lost";
    Fire(0x000001, 3, 7);
    framework->Settle();
    EXPECT_EQ(framework->sessions.back().data.back(), (Bytes{0x21, 4, 7, 0, 1, 0, 0, 0}));
}

TEST_F(PBusTest, MachinesTriggersAndNamesAreKeptWithinTheirTables)
{
    // Both names are altered on loading. "?old" reads back as a four-letter name starting with
    // "non", and the trigger list stops at the space in "B C", leaving A, B and then an empty
    // name.
    ASSERT_NE(Start("Machine1=?old\r\nTriggerName=A,B C,D\r\n"), nullptr);
    // The reference 0xA0 is not kept: the entry reads back as 0.
    panel->Set(PBus(Kw::Trigger), std::uint8_t{2}, std::uint8_t{5}, std::uint8_t{0xA0});
    EXPECT_EQ(panel->Read<Bytes>(PBus(Kw::Trigger)), (Bytes{2, 5, 0}));
    // Machines run from 0 to 23 and triggers from 0 to 15, so each of these two writes is one past
    // its table and must leave no 3 behind.
    panel->Set(PBus(Kw::Trigger), std::uint8_t{24}, std::uint8_t{5}, std::uint8_t{3});
    panel->Set(PBus(Kw::Trigger), std::uint8_t{2}, std::uint8_t{16}, std::uint8_t{3});
    EXPECT_EQ(panel->Read<Bytes>(PBus(Kw::MachineTriggerReference), std::uint8_t{2}).at(7), 0);

    panel->Set(PBus(Kw::Activate), std::uint32_t{6});
    EXPECT_EQ(panel->Read<std::uint32_t>(PBus(Kw::Activate)), 6u);

    const Bytes names = panel->Read<Bytes>(PBus(Kw::MachineNameList));
    // The list starts with the number of entries, then gives each name as a length byte and its
    // characters. Machine 0 is empty and takes one byte, so machine 1 begins at offset 2.
    EXPECT_EQ(names.at(0), 24);
    EXPECT_EQ(Bytes(names.begin() + 2, names.begin() + 6), (Bytes{4, 'n', 'o', 'n'}));
    const Bytes triggers = panel->Read<Bytes>(PBus(Kw::TriggerNameList));
    EXPECT_EQ(Bytes(triggers.begin(), triggers.begin() + 6), (Bytes{16, 1, 'A', 1, 'B', 0}));
    const Bytes defaults = panel->Read<Bytes>(PBus(Kw::TriggerDefaultNameList));
    EXPECT_EQ(Bytes(defaults.begin(), defaults.begin() + 5), (Bytes{32, 4, 'T', 'r', 'g'}));
    EXPECT_EQ(panel->Read<std::uint16_t>(PBus(Kw::RegisterCount)), 4095);
}

// A panel's names go in as the actuator takes every name: what cannot be printed becomes '_'.
TEST_F(PBusTest, NamesFromAPanelKeepTheirPrintableCharacters)
{
    ASSERT_NE(Start(), nullptr);
    // The literal is split because a hex escape takes every hex digit after it: "\x07B" would be
    // the single character 0x7B.
    panel->Set(PBus(Kw::Machine), std::uint8_t{2},
               "A\x07"
               "B");
    panel->Set(PBus(Kw::TriggerName), std::uint8_t{4}, "\x95Go");
    panel->Set(PBus(Kw::Machine), std::uint8_t{3}, "VTR");
    const Bytes machines = panel->Read<Bytes>(PBus(Kw::MachineNameList));
    // The count and the empty names of machines 0 and 1 take three bytes, so machine 2 starts at
    // offset 3. In the trigger list below, four empty names put trigger 4 at offset 5.
    EXPECT_EQ(Bytes(machines.begin() + 3, machines.begin() + 11),
              (Bytes{3, 'A', '_', 'B', 3, 'V', 'T', 'R'}));
    const Bytes triggers = panel->Read<Bytes>(PBus(Kw::TriggerNameList));
    EXPECT_EQ(Bytes(triggers.begin() + 5, triggers.begin() + 9), (Bytes{3, '_', 'G', 'o'}));
    for (const Kw keyword : {Kw::Machine, Kw::TriggerName}) {
        CVideoObjectMsg check;
        check.tCdCo = {kPBusCd, 1};
        check.keyword = static_cast<std::uint8_t>(keyword);
        check.argumentClass = AC_READ;
        // Only the check is asked for, without actuate or drive, so the message is judged and
        // nothing is carried out.
        check.bfd = {.check = true};
        Locked([&] {
            CVideoObject& pbus = *FindObject<CExtPBus>({kPBusCd, 1});
            pbus.ParseMessage(check);
        });
        EXPECT_EQ(check.result, CHK_OK) << static_cast<int>(keyword);
    }
}

// A sequence's trigger is traced only when the trace is on.
TEST_F(PBusTest, AFiredTriggerIsTracedOnlyWhenAsked)
{
    ASSERT_NE(Start(), nullptr);
    // Takes away what the start printed, so the next call returns only the output of the trigger.
    TakeConsole();
    Fire(1, 3, 2);
    EXPECT_THAT(TakeConsole(), testing::Not(testing::HasSubstr("Timeline")));
    Locked([] {
        auto* pbus = FindObject<CExtPBus>({kPBusCd, 1});
        pbus->SetDebug(0x10);
        pbus->SetDebugLevel(1);
    });
    Fire(1, 3, 2);
    EXPECT_THAT(TakeConsole(), testing::HasSubstr("\nTimeline  machine1   type 3   Nr 2\n"));
}

// With the trace switched on each keyword that acts shows its arguments, and where it wrote them.
TEST_F(PBusTest, TheTraceShowsWhatEachKeywordTook)
{
    ASSERT_NE(Start(), nullptr);
    Locked([] {
        auto* pbus = FindObject<CExtPBus>({kPBusCd, 1});
        ASSERT_NE(pbus, nullptr);
        pbus->SetDebug(0x10);
        pbus->SetDebugLevel(1);
    });
    TakeConsole();
    panel->Set(PBus(Kw::Machine), std::uint8_t{3}, "VTR A");
    panel->Set(PBus(Kw::Trigger), std::uint8_t{2}, std::uint8_t{5}, std::uint8_t{7});
    panel->Set(PBus(Kw::Activate), std::uint32_t{0x20006});
    panel->Set(PBus(Kw::Enable), std::uint32_t{4});
    panel->Set(PBus(Kw::TriggerName), std::uint8_t{9}, "Roll");
    panel->Event(PBus(Kw::CmdTrigger), std::uint16_t{7}, std::uint32_t{0x105});
    panel->Event(PBus(Kw::CmdRegister), std::uint16_t{300}, std::uint32_t{1});
    panel->Event(PBus(Kw::CmdLearn), std::uint16_t{0x10}, std::uint32_t{1});
    const std::string printed = TakeConsole();
    // Values are printed in hex. The name "VTR A" shows its index 3, its length 5 and its first
    // four characters, 56 54 52 20. The mask 0x105 of the trigger shows as 5 1 0 0, low byte
    // first.
    for (const char* line :
         {"\ntest: 3 5 56 54 52 20 pos 3\n", "\ntestTrig: 2 5 7 pos 5\n", "\ntestEnable: 6 2 \n",
          "\ntestKwEnable: 4 0 \n", "\ntestTrigname: 9 4 52 pos 9\n", "\ntestSendTrig: 7 0 5 1 0 0 \n",
          "\ntestSendReg: 2c 1 1 0 0 0 \n", "\ntestSendSave: 10 0 1 0 0 0 \n"}) {
        EXPECT_THAT(printed, testing::HasSubstr(line));
    }
}

TEST_F(PBusTest, TheNamesGoBackIntoTheFile)
{
    ASSERT_NE(Start(), nullptr);
    panel->Set(PBus(Kw::Machine), std::uint8_t{0}, "VTR A");
    panel->Set(PBus(Kw::TriggerName), std::uint8_t{1}, "Go");
    // Twelve characters do not fit a machine name. The name is refused whole, not shortened, so
    // Machine1 is still empty in the file.
    panel->Set(PBus(Kw::Machine), std::uint8_t{1}, "far too long");
    // The file is not written at once; the wait gives the frame time to store the changed
    // settings.
    RunSeconds(3);
    const std::string file = ReadFile("/ramdisk/environ.ini");
    EXPECT_THAT(file, testing::HasSubstr("[PBUS]\r\nType=bus\r\nPort=3\r\nParity=1\r\nBaudrate=38400\r\n"));
    // Trigger 0 has no name, hence the comma before Go. The machine name is written in quotes
    // because it contains a space.
    EXPECT_THAT(file,
                testing::HasSubstr("TriggerName=,Go,,,,,,,,,,,,,,\r\nMachine0=\"VTR A\"\r\nTriggerRef0="));
    EXPECT_THAT(file, testing::HasSubstr("Machine1=\r\n"));
}

}  // namespace
}  // namespace mixer
