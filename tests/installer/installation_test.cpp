/*
 * Plays an installation master against the slave and checks its replies and the files it leaves.
 * Command 67 prepares the partition that is not running, the test copies files into it, 68 ends
 * the copying and starts the installation, and 6 asks for a reset into a given partition. A reply
 * bears the command's number plus 128, so 68 is answered by 196. The steps depend on that order: a
 * reset request is refused while an installation runs, and the new software shows under /flash
 * only after FollowReset.
 */
#include "master.h"
#include "platform/io/directory.h"
#include "platform/net/nfs.h"

#include <functional>

namespace test {
namespace {

// The whole reply to command 65 after a failed installation. While one is running the third byte
// is 0x01 instead, as NobodyDisturbsARunningInstallation expects.
const Bytes kFirstActive{0x02, 0x01, 0x04, 0x00};  // and the second failed
const Bytes kSecondActive{0x02, 0x00, 0x02, 0x01};
// Compared as a whole, so the final line break belongs to the expected text.
constexpr char kAlreadyRunning[] = "installation failed\n-> 'tT9TBootInst' already running.\n";

class InstallationTest : public InstallerTest
{
protected:
    void SetUp() override
    {
        InstallerTest::SetUp();
        // The two copies differ so that a later read tells which one was carried over. The tests
        // expect the working copy from /ramdisk.
        WriteFile("/flash/environ.ini", "at the last start");
        WriteFile("/ramdisk/environ.ini", "changed since");
    }

    // Needs a finished installation of Software() in /flash2. After the reset /flash shows the
    // files of that partition.
    void ExpectSecondPartitionAfterReset()
    {
        Send(6, {2});
        FollowReset();
        EXPECT_EQ(Message{.parameters = Ask(3)}.Number(12, 2), 2);
        EXPECT_EQ(ReadFile("/flash/version.txt"), "the new software\r\n");
        EXPECT_EQ(ReadFile("/flash/environ.ini"), "changed since");
    }
};

TEST_F(InstallationTest, OtherPartitionRunsWithTheOldEnvironment)
{
    StartSlave();
    WriteFile("/flash2/stale", "x");
    EXPECT_EQ(PrepareAndCopy(Software()), "/flash2");
    // Nobody sent command 1, so the slave reports this by itself. Await finds it even if it came
    // before the reply to 67, because messages passed over stay in m_arrived.
    EXPECT_EQ(Await(kReply, 129).value().parameters, (Bytes{2, 0}));
    EXPECT_TRUE(os::nfsIsExported("/flash2"));

    EXPECT_EQ(Finish(), 0);
    EXPECT_FALSE(os::nfsIsExported("/flash2"));
    EXPECT_EQ(Ask(65), kSecondActive);
    EXPECT_EQ(Ask(66), (Bytes{100, 0, 0, 0, 101, 0, 7}));
    EXPECT_EQ(ReadFile("/flash0/kernel.sys"), "new kernel");
    EXPECT_EQ(ReadFile("/flash0/modules/driver"), "new driver");
    EXPECT_NE(ReadFile("/ramdisk/bootTask.log").find("rb6183.001 found"), std::string::npos);
    ExpectSecondPartitionAfterReset();

    // The second partition is running now, so the next preparation must choose the first.
    EXPECT_EQ(PrepareAndCopy(Software()), "/flash1");
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(ReadFile("/flash1/environ.ini"), "changed since");
}

TEST_F(InstallationTest, OlderSoftwareDoesNotGetTheEnvironment)
{
    StartSlave();
    // Version 99 instead of the usual 101. The working copy then goes back to the partition that
    // was running, /flash1, and not into the new one.
    PrepareAndCopy(Software(), 99);
    EXPECT_EQ(Finish(), 0);
    EXPECT_FALSE(os::fileExists("/flash2/environ.ini"));
    EXPECT_FALSE(os::fileExists("/ramdisk/environ.ini"));
    EXPECT_EQ(ReadFile("/flash1/environ.ini"), "changed since");
}

TEST_F(InstallationTest, FailureActivatesNothingAndTheRetrySucceeds)
{
    // The file list is built from the reduced package, so it does not name the erased file either.
    // The check of the list passes and the failure comes from the later boot-file step.
    const auto without = [](const char* path) {
        Package package = Software();
        package.erase(path);
        return package;
    };
    const struct
    {
        Package package;
        // Runs after the files and their list are in place, so that the two disagree: the list
        // gives 10 bytes for "new kernel", while "new k" has 5.
        std::function<void()> damage;
        // Goes out with command 68. Finish sends 2; with 1 the slave installs nothing and answers
        // with error number 0, which AwaitError turns into "(code 0)".
        std::uint8_t masterResult;
        const char* error;
    } kCases[] = {
        {Software(), [] { WriteFile("/flash2/boot/kernel.sys", "new k"); }, 2,
         "installation failed\n-> checksum error"},
        {Software(), [] { os::remove("/flash2/filelist.dat"); }, 2, "installation failed\n-> checksum error"},
        {Software(), [] {}, 1, "(code 0)"},
        {without("boot/script"), [] {}, 2, "invalid bootfiles\n-> no script"},
        {without("boot/kernel.sys"), [] {}, 2,
         "exchanging bootfiles failed\n-> installing kernel failed (restored)"},
    };

    // One slave serves all the rows, so each row also shows that the failure before it did not
    // block a new preparation.
    StartSlave();
    const std::string bootRom = ReadFile("/flash0/bootrom.sys");
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.error);
        PrepareAndCopy(row.package);
        row.damage();
        EXPECT_EQ(Refusal(68, {row.masterResult}), row.error);
        EXPECT_EQ(Ask(65), kFirstActive);
        EXPECT_EQ(ReadFile("/flash0/bootrom.sys"), bootRom);
        EXPECT_FALSE(os::driveExists("/rdEnviron"));
    }
    PrepareAndCopy(Software());
    EXPECT_EQ(Finish(), 0);
    ExpectSecondPartitionAfterReset();
}

TEST_F(InstallationTest, KillInMidInstallationLeavesTheOldPartition)
{
    for (const bool whileExchangingBootFiles : {false, true}) {
        InEarlierRun([&] {
            StartSlave();
            PrepareAndCopy(Software());
            if (whileExchangingBootFiles)
                Send(68, {2});
            // Stops the run without waiting for reply 196, for which Finish allows 100 fields.
            RunFields(12);
        });
        EXPECT_EQ(ReadFile("/flash/version.txt"), ReadFile("/flash1/version.txt"));
        EXPECT_EQ(ReadFile("/flash/environ.ini"), "changed since");
    }

    StartSlave();
    // The same reply as during a running installation: the interrupted state outlives the restart,
    // and a new preparation is accepted all the same.
    EXPECT_EQ(Ask(65), (Bytes{0x02, 0x01, 0x01, 0x00}));
    PrepareAndCopy(Software());
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(ReadFile("/flash0/kernel.sys"), "new kernel");
    ExpectSecondPartitionAfterReset();
}

TEST_F(InstallationTest, WorkingCopyStaysWhenItCannotBeSaved)
{
    os::remove("/flash/environ.ini");
    // Puts a folder where the file should go, so the working copy cannot be written there. With
    // version 99 it would otherwise be moved to the running partition.
    WriteFile("/flash/environ.ini/in the way", "x");
    StartSlave();
    PrepareAndCopy(Software(), 99);
    EXPECT_EQ(ReadFile("/ramdisk/environ.ini"), "changed since");
}

TEST_F(InstallationTest, FailedActivationIsAnError)
{
    StartSlave();
    PrepareAndCopy(Software());
    Send(68, {2});

    // The partition vanishes as the boot-file task reports.
    os::sim::SetLanLoss([](const os::sim::Datagram& datagram) {
        // Byte 32 of a datagram is the message type, as Encode writes it.
        if (datagram.bytes[32] == kInstruction)
            os::driveUnmount("/flash2");
        // Nothing is lost; the filter only serves to act at the moment an instruction passes.
        return false;
    });
    EXPECT_EQ(AwaitError(100), "partition status error\n-> activation failed");
    EXPECT_FALSE(Await(kReply, 196));
}

TEST_F(InstallationTest, NobodyDisturbsARunningInstallation)
{
    StartSlave();
    PrepareAndCopy(Software());
    EXPECT_EQ(Refusal(67, {0, 0, 0, 0, 101, 0, 0}), "installation failed\n-> already in installation state");
    EXPECT_EQ(Refusal(6, {2}), "common error\n-> installation running");
    for (const int command : {37, 38, 69, 71})
        EXPECT_EQ(Refusal(command, {255, 0, 0, 0}), "performing installation") << command;

    // Sends the instruction from the master's own socket. The state must read the same afterwards,
    // both before command 68 and while the boot files are being exchanged.
    const auto forgeInstruction = [this] {
        m_socket.Send({os::sim::FrameAddress(), 0xB49A},
                      Message{kInstruction, 83, {2, 0}}.Encode(os::sim::FrameAddress()));
        EXPECT_EQ(Ask(65), (Bytes{0x02, 0x01, 0x01, 0x00}));
    };
    forgeInstruction();

    Send(68, {2});
    forgeInstruction();
    EXPECT_EQ(Refusal(68, {2}), kAlreadyRunning);
    Send(68, {1});
    // The late 68 with 1 neither stops the run nor brings an error: the result is still the 0 of
    // the first 68.
    EXPECT_EQ(Await(kReply, 196, 100).value().parameters, Bytes{0});
    EXPECT_EQ(AwaitError(), "(none)");
}

TEST_F(InstallationTest, BootFilesAloneGoBackToTheOtherPartition)
{
    StartSlave();
    // Must be read before Finish, which replaces the kernel in /flash0.
    const std::string oldKernel = ReadFile("/flash0/kernel.sys");
    PrepareAndCopy(Software());
    Finish();
    ExpectSecondPartitionAfterReset();

    WriteFile("/ramdisk/environ.ini", "of the new software");
    Send(69, {1, 1});
    EXPECT_EQ(Refusal(69, {1, 1}), kAlreadyRunning);
    EXPECT_EQ(Refusal(71), kAlreadyRunning);
    EXPECT_EQ(Refusal(6, {2}), "common error\n-> installation running");
    EXPECT_EQ(Refusal(67, {0, 0, 0, 0, 101, 0, 0}), "installation failed\n-> already in installation state");
    // The exchange ends with a state report numbered as a reply to 65, which was not asked for
    // here. No reset has taken place, so the environment is saved to /flash2, the partition still
    // running.
    EXPECT_EQ(Await(kReply, 193, 100).value().parameters, (Bytes{0x02, 0x01, 0x02, 0x00}));
    EXPECT_EQ(ReadFile("/flash0/kernel.sys"), oldKernel);
    EXPECT_EQ(ReadFile("/flash2/environ.ini"), "of the new software");
    EXPECT_FALSE(os::fileExists("/ramdisk/environ.ini"));

    Send(71);
    EXPECT_EQ(Await(kReply, 193, 100).value().parameters, kSecondActive);
    EXPECT_EQ(ReadFile("/flash0/kernel.sys"), "new kernel");
}

}  // namespace
}  // namespace test
