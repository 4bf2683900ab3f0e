/*
 * Follows the frame through its periodic work: the refresh in each field that moves register
 * images out and status in, by DMA or by copy, and the slower check that looks after boards,
 * firmware and faults. The tests change something in the simulated rack or in an image, let fields
 * run, and look at the other side. Switches that the refresh also reads are changed under the
 * video lock. Waits on the check are given in multiples of kFieldsPerCheck, which is 300 fields.
 */
#include "mixer/core/events/event_manager.h"
#include "mixer/hardware/frame/hardware_hooks.h"
#include "mixer/hardware/frame/hardware_test.h"
#include "mixer/hardware/snmp/snmp_device.h"
#include "platform/board/status.h"
#include "platform/io/stream.h"
#include "platform/kernel/clock.h"
#include "platform/sim/controller.h"
#include "platform/sim/firmware.h"

namespace {

using namespace mixer;
using os::sim::Bank;
using os::sim::Frame;
using os::sim::Main;
using test::HardwareTest;
using test::UnbootedHardwareTest;
using testing::HasSubstr;
using testing::Not;

std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

TEST_F(UnbootedHardwareTest, AStartEndsOnAirWithoutAnyError)
{
    std::string console = Capture([&] { Boot(Stage::Started); });
    EXPECT_EQ(Bank(0).Read16(0x9906), 0) << "registers stand still until the third check";
    WaitUntilOnAir();
    // The captured start and the text printed since are joined, so that the messages are found
    // whichever phase printed them.
    console += TakeConsole();

    EXPECT_THAT(console, HasSubstr("initialized successfully (REAL HW)"));
    EXPECT_THAT(console, HasSubstr("DMA block transfer enabled.\n"));
    EXPECT_THAT(console, Not(HasSubstr("INVALID MAP POINTER")));
    EXPECT_TRUE(Hardware().IsHWRefreshOutEnabled());
    // The heartbeat bit is masked out because it may be on or off at this moment.
    EXPECT_EQ(os::sysErrorBitsGet() & ~(1U << os::kErrorBitTopLed), 0U) << "only the heartbeat may be lit";
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
    EXPECT_EQ(Bank(0).Read16(0x9906), 0x121);
    EXPECT_FALSE(Board(3).IsBoardChecked());
    // The map becomes ready only for part of the time, so the test waits for it within a few
    // fields.
    EXPECT_TRUE(RunUntil([] { return Board(0).IsMapReady(); }, 20));
}

TEST_F(HardwareTest, TheFrameFollowsItsReference)
{
    EXPECT_EQ(os::sysClkRateGet(), 50);
    Main().SetReference(os::sim::Reference::Lines525);
    RunSeconds(2);
    EXPECT_EQ(hardwareHooks.CurrentStandard(), EVideoStandard::Sd525_59iLB);
    // The system clock runs at the field rate, so a change of reference changes the length of a
    // tick too.
    EXPECT_EQ(os::sysClkRateGet(), 60);
}

// Until the frame has read the reference from the running main board, the board does not report it missing.
TEST_F(UnbootedHardwareTest, TheReferenceIsNotMissingWhileTheBoardStarts)
{
    Boot(Stage::Started);
    int fieldsMissing = 0;
    const auto check = [&] {
        // A new count for each look, so one reported error is not counted again in later fields.
        _TDiagErrorCount count;
        Board(0).CheckErrorState(nullptr, 0, count);
        fieldsMissing += count.errors != 0 ? 1 : 0;
    };
    ASSERT_TRUE(RunUntil(
        [&] {
            // The check sits inside the wait condition so that the board is looked at during the
            // whole start, not just at its end.
            check();
            return Hardware().IsDMABlockTransferEnabled();
        },
        3000));
    for (int field = 0; field < 10; ++field) {
        RunFields(1);
        check();
    }
    EXPECT_EQ(fieldsMissing, 0);
}

TEST_F(HardwareTest, RegistersAndStatusTravelByDmaAndByCopy)
{
    // Goes back to DMA at the end, so the switch is tested in both directions.
    for (const bool dma : {true, false, true}) {
        Locked([&] { Hardware().EnableDMABlockTransfer(dma); });
        const std::uint64_t movedBefore = Frame().dmaBytesMoved;
        // The tick count differs from round to round, so a value left over from the previous
        // transfer cannot pass.
        const auto value = static_cast<std::uint16_t>(os::tickGet());
        PutSpare(2, value);
        Bank(1).SetPickedColour(3, {}, value);
        RunFields(1);
        EXPECT_EQ(Bank(1).Read16(kSpareRegister), value);
        // The status gets another field to travel in after the register has gone out.
        RunFields(1);
        std::uint16_t samples = 0;
        // 0x289C6 is offset 0x89C6 in the image of slot 2, the second bank board.
        Hardware().GetData(0x289C6, &samples, sizeof samples, eInmap0);
        EXPECT_EQ(samples, value);
        EXPECT_EQ(Frame().dmaBytesMoved > movedBefore, dma);
    }
}

TEST_F(HardwareTest, ALateRefreshIsDroppedAndCounted)
{
    const std::uint32_t failedBefore = CMainframeHardwareBase::s_hwRefreshFailed;
    PutSpare(1, 7);
    // 15 ms is three quarters of a 20 ms field, too late for a refresh to begin.
    os::sysUSecDelay(15000);
    Locked([] { Hardware().RefreshHardware(true, true); });
    EXPECT_EQ(Bank(0).Read16(kSpareRegister), 0);
    EXPECT_NE(os::sysErrorBitsGet() & 1 << os::kErrorBitLateRefresh, 0U);
    EXPECT_EQ(CMainframeHardwareBase::s_hwRefreshFailed, failedBefore + 1);

    // The dropped value was not lost: it stayed in the image and goes out with the next refresh in
    // time, which also clears the error bit.
    RunFields(1);
    EXPECT_EQ(Bank(0).Read16(kSpareRegister), 7);
    EXPECT_EQ(os::sysErrorBitsGet() & 1 << os::kErrorBitLateRefresh, 0U);
}

// A refresh waits a field for the video lock and then gives up, and the count says so: the boards kept the
// registers of the field before.
TEST_F(HardwareTest, ARefreshThatGivesUpWaitingForTheLockIsCounted)
{
    RunFields(2);
    const std::uint32_t before = CMainframeHardwareBase::s_hwRefreshLockTimeouts;
    PutSpare(1, 9);
    // Holding the lock for four ticks covers about four fields, and each refresh gives up at most
    // once, hence the range from 1 to 4.
    Locked([] { os::taskDelay(4); });
    EXPECT_GE(CMainframeHardwareBase::s_hwRefreshLockTimeouts, before + 1);
    EXPECT_LE(CMainframeHardwareBase::s_hwRefreshLockTimeouts, before + 4);
    RunFields(1);
    EXPECT_EQ(Bank(0).Read16(kSpareRegister), 9) << "the next refresh takes the registers";
    const std::uint32_t after = CMainframeHardwareBase::s_hwRefreshLockTimeouts;
    RunFields(5);
    EXPECT_EQ(CMainframeHardwareBase::s_hwRefreshLockTimeouts, after) << "a free lock times out nothing";
}

TEST_F(HardwareTest, EveryBoardTakesItsDspTriggerEachFieldWhetherOrNotItMovesMaps)
{
    for (const bool dma : {true, false}) {
        // All switches are set under one hold of the lock, so that no refresh sees only some of
        // them.
        Locked([&] {
            // With the check task off, it cannot interfere with board 1 while that board is kept
            // from moving maps.
            Hardware().EnableHWCheckTask(false);
            Hardware().EnableDMABlockTransfer(dma);
            Board(1).SetDoingInOutMap(false);
            Board(1).DSPSetTrigger();
            Board(2).DSPSetTrigger();
        });
        RunFields(1);
        // Board 1 moves no maps and board 2 does, yet both triggers must be consumed within the
        // one field.
        EXPECT_FALSE(Board(1).IsDSPTriggered()) << "dma " << dma;
        EXPECT_FALSE(Board(2).IsDSPTriggered()) << "dma " << dma;
    }
}

TEST_F(HardwareTest, PreProcessingFollowsTheStandardAndItsSwitch)
{
    int calls = 0;
    const auto callsInTenFields = [&] {
        calls = 0;
        RunFields(10);
        return calls;
    };
    hardwareHooks.driveCrosspointChanged = [&] { ++calls; };
    EXPECT_EQ(callsInTenFields(), 10);
    // At 25 progressive frames there are two fields to a frame, so ten fields give five calls.
    hardwareHooks.currentStandard = [] { return EVideoStandard::Hd1080_25p; };
    EXPECT_EQ(callsInTenFields(), 5);
    Hardware().EnableMapPreProcessing(false);
    EXPECT_EQ(callsInTenFields(), 0);
}

TEST_F(HardwareTest, AChangeOfStandardPulsesTheBanksForTwoFields)
{
    RunFields(5);
    // Triggered under the lock, so the change falls between two refreshes and the count of fields
    // starts cleanly.
    Locked([] { Trigger(SystemEvent::VideoStandardChanged, 1, EVideoStandard::Sd625_50i); });
    // Bit 0 is set for exactly two fields; the third must find it clear again.
    for (const int expected : {1, 1, 0}) {
        RunFields(1);
        EXPECT_EQ(Bank(1).Read16(0xB800) & 1, expected);
    }
}

TEST_F(UnbootedHardwareTest, TheHighestFirmwareVersionReachesEachFpga)
{
    using os::sim::FpgaImagePath;
    using os::sim::MakeFpgaImage;
    // Version 1 is already there; 9 and 10 are added before the start, which must pick 10.
    WriteFile(FpgaImagePath(7102, 9), Text(MakeFpgaImage(7102, 9)));
    WriteFile(FpgaImagePath(7102, 10), Text(MakeFpgaImage(7102, 10)));
    const std::vector<std::uint8_t> packed = MakeFpgaImage(7208, 2);
    const os::gzFile file = os::gzopen(FpgaImagePath(7208, 2).c_str(), "wb");
    // This version is stored packed, while the FPGA must receive the plain image, as the stream
    // comparison below shows.
    os::gzwrite(file, packed.data(), packed.size());
    os::gzclose(file);

    Boot(Stage::Started);
    for (int slot = 0; slot < 3; ++slot) {
        for (int index = 0; index < Frame().Board(slot)->NumFpgas(); ++index) {
            const int part = os::sim::kFittedBoards[slot].firstFpgaPart + index;
            const os::sim::Fpga& fpga = Frame().Board(slot)->Fpga(index);
            EXPECT_TRUE(fpga.Done()) << part;
            EXPECT_TRUE(fpga.Stream() == MakeFpgaImage(part, part == 7102   ? 10
                                                             : part == 7208 ? 2
                                                                            : 1))
                << part;
        }
    }
}

TEST_F(HardwareTest, AnFpgaThatLosesDoneIsReloadedAndItsBoardRestarted)
{
    Bank(0).Fpga(8).DropDone();
    // One check period of 300 fields is enough to notice the loss; the extra 20 allow for the
    // reload.
    ASSERT_TRUE(RunUntil([] { return !Board(1).IsVideoProcessing(); }, kFieldsPerCheck + 20));
    // The first load was at the start and the second is the repair. Its neighbour stays at one, so
    // only the FPGA that lost its state is loaded again.
    EXPECT_EQ(Bank(0).Fpga(8).CompletedLoads(), 2);
    EXPECT_EQ(Bank(0).Fpga(7).CompletedLoads(), 1);
    EXPECT_THAT(TakeConsole(), HasSubstr("LCA reloaded : DEV_LCA_KP5813-0-8\n"));
    EXPECT_TRUE(RunUntil([] { return Board(1).IsVideoProcessing(); }, 3 * kFieldsPerCheck + 20));
}

TEST_F(UnbootedHardwareTest, ABoardPluggedInLaterGetsItsFirmwareAndRegisters)
{
    Bank(1).Pull();
    Boot(Stage::Started);
    // Five check periods give the other boards time to run. DMA must still be off then, because
    // the second bank board is missing.
    RunFields(5 * kFieldsPerCheck);
    ASSERT_TRUE(Board(1).IsVideoProcessing());
    ASSERT_FALSE(Hardware().IsDMABlockTransferEnabled());

    Bank(1).Plug();
    ASSERT_TRUE(RunUntil([] { return Hardware().IsDMABlockTransferEnabled(); }, 5 * kFieldsPerCheck));
    // The exchange map was built without this board, so it has to be rebuilt before DMA can carry
    // its registers.
    EXPECT_THAT(TakeConsole(), testing::AllOf(HasSubstr("new board detected : Board_QSD_ME1 KP4468\n"),
                                              HasSubstr("Rebuilding logInOutMap ...\n")));
    PutSpare(2, 0x1234);
    RunFields(1);
    EXPECT_TRUE(Bank(1).Fpga(8).Done());
    // The second bank board drives another bank than the first, so its word differs; it is whatever the
    // drivers left in its image, which DMA has carried over.
    std::uint16_t driven = 0;
    Hardware().GetData(SlotOffset(2) + 0x9906, &driven, sizeof driven, eOutmap0);
    // Without this the comparison below would also pass if nothing had been written at either end.
    EXPECT_NE(driven, 0);
    EXPECT_EQ(Bank(1).Read16(0x9906), driven);
    EXPECT_EQ(Bank(1).Read16(kSpareRegister), 0x1234);
}

TEST_F(HardwareTest, ASwappedBoardTakesDmaOffUntilItRunsAgain)
{
    // Put into the image before the board is pulled, so the returning board must get it from
    // there.
    PutSpare(1, 0x1234);
    Bank(0).Pull();
    RunFields(2 * kFieldsPerCheck);
    Bank(0).Plug();
    // The wait for DMA to go off has to come first; otherwise the next wait could end at once on
    // the DMA that was still running.
    ASSERT_TRUE(RunUntil([] { return !Hardware().IsDMABlockTransferEnabled(); }, kFieldsPerCheck + 1));
    ASSERT_TRUE(RunUntil([] { return Hardware().IsDMABlockTransferEnabled(); }, 4 * kFieldsPerCheck));
    RunFields(1);
    EXPECT_TRUE(Board(1).IsVideoProcessing());
    EXPECT_EQ(Bank(0).Read16(kSpareRegister), 0x1234);
    // The same kind of board returns to the same slot, so the exchange map stays valid and is not
    // rebuilt.
    EXPECT_THAT(TakeConsole(),
                testing::AllOf(HasSubstr("board removed : Board_QSD_ME0\n"), Not(HasSubstr("Rebuilding"))));
}

TEST_F(HardwareTest, ReconfiguringLoadsNewFirmwareAndResumes)
{
    WriteFile(os::sim::FpgaImagePath(7100, 2), Text(os::sim::MakeFpgaImage(7100, 2)));
    // The command returns with the new image loaded, but the exchange of maps is still off and
    // resumes within two check periods.
    Shell("MainframeReconfigureHardware");
    EXPECT_TRUE(Main().Fpga(0).Stream() == os::sim::MakeFpgaImage(7100, 2));
    EXPECT_FALSE(Board(0).IsDoingInOutMap());
    EXPECT_TRUE(RunUntil([] { return Board(0).IsDoingInOutMap(); }, 2 * kFieldsPerCheck));
}

// The board reset is one byte wide, yet it must reach a bank board's ninth FPGA too.
TEST_F(HardwareTest, ReconfiguringReloadsEveryFpgaOfABankBoard)
{
    const int ninth = os::sim::kFittedBoards[1].firstFpgaPart + 8;
    WriteFile(os::sim::FpgaImagePath(ninth, 2), Text(os::sim::MakeFpgaImage(ninth, 2)));
    Shell("MainframeReconfigureHardware");
    EXPECT_TRUE(Bank(0).Fpga(8).Done());
    EXPECT_TRUE(Bank(0).Fpga(8).Stream() == os::sim::MakeFpgaImage(ninth, 2));
    // The ninth FPGA of the other bank board was loaded at the start and again now.
    EXPECT_EQ(Bank(1).Fpga(8).CompletedLoads(), 2);
}

TEST_F(UnbootedHardwareTest, TheMainBoardTypeChoosesItsFpgaDevices)
{
    // The board type is read during the start, so the word is set before Boot and again before the
    // restart.
    Main().Eeprom().SetWord(12, 7095);
    Boot(Stage::Started);
    EXPECT_TRUE(Hardware().DeviceExists("/lca/kp7095-0-4"));
    EXPECT_FALSE(Hardware().DeviceExists("/lca/kp6182-0-0"));

    Main().Eeprom().SetWord(12, 1234);
    Restart(By::Reset, Stage::Started);
    ExpectError("unknown ME-board type");
    // An unknown type is reported, and the start goes on with the kp6182 devices.
    EXPECT_TRUE(Hardware().DeviceExists("/lca/kp6182-0-3"));
}

TEST_F(HardwareTest, TroubleInTheRackIsCountedAndNotified)
{
    using Kind = os::sim::SnmpNotification::Kind;
    // Searches from the newest notification backwards, so an earlier status of the same kind does
    // not hide the latest. Gives -1 if none was sent.
    const auto lastStatus = [](Kind kind) {
        const auto& all = os::sim::SnmpNotifications();
        const auto found =
            std::find_if(all.rbegin(), all.rend(), [=](const auto& sent) { return sent.kind == kind; });
        return found != all.rend() ? found->status : -1;
    };
    // Registered here only if the start has not done so, which keeps the count at one module for
    // each of the three boards.
    if (os::SnmpDeviceData->moduleCount == 0) {
        Hardware().SNMPRegisterComponents();
    }
    EXPECT_EQ(os::SnmpDeviceData->moduleCount, 3);
    EXPECT_STREQ(os::SnmpDeviceData->modules[2].revision, "KP 4468  (FW 01 HW 02)");

    Main().FailFan(2);
    // The low byte 0x38 is 56, the overall temperature expected at the end.
    Main().SetTemperature(4, 0x8038);
    Main().SetReference(os::sim::Reference::None);
    os::sim::Controller().powerStatus = os::kPowerRedundantAbsent | os::kPowerRedundantFailed;
    RunSeconds(2);

    _TDiagErrorCount count;
    // The temporary file object closes the file at the end of the statement, so the report is
    // complete when it is read back.
    Board(0).CheckErrorState(os::UniqueFile(os::fopen("/ramdisk/found", "w")).get(), 0, count);
    EXPECT_EQ(ReadFile("/ramdisk/found"),
              "Board_QSD_MAIN:\r\n   rack fan 2\r\nBoard_QSD_MAIN:\r\n   external reference missing\r\n");
    Board(0).CheckErrorState(nullptr, kDiagMaskRackFan2 | kDiagMaskExternalReference, count);
    EXPECT_EQ(count, (_TDiagErrorCount{.fatalErrors = 1, .errors = 2}));

    Board(0).SNMPCheckErrorState(0);
    // SNMPWatch takes no sensor number; it is called once for each sensor so that the hot one is
    // covered before the notifications are checked.
    for (int sensor = 0; sensor < os::sim::MainBoard::kNumSensors; ++sensor) {
        Hardware().SNMPWatch();
    }
    Hardware().SNMPCheckNotifications();
    EXPECT_EQ(lastStatus(Kind::Fan), CSnmpFan::Failed);
    EXPECT_EQ(lastStatus(Kind::Temperature), CSnmpTemperatureSensor::Overheated);
    EXPECT_EQ(lastStatus(Kind::Reference), CSnmpVideoTiming::Unlocked);
    // The supply is marked both absent and failed, and absent is the status that must be sent
    // last.
    EXPECT_EQ(lastStatus(Kind::PowerSupply), CSnmpPowerSupply::Absent);
    EXPECT_EQ(os::SnmpDeviceData->temperatureOverall.value, 56);
}

}  // namespace
