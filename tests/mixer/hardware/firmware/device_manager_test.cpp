/*
 * Runs a separate device manager on the FPGAs of a started frame and checks the console report of
 * each load. Firmware files are named by part and version, so rb0123.005 is version 5 of part 123.
 * A test registers parts for real device names, then downloads or updates and looks for the source
 * and the outcome in the captured text.
 */
#include "mixer/hardware/firmware/device_manager.h"

#include "mixer/hardware/firmware/device_directory.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

// A manager of its own, working on the frame's real FPGAs.
class DeviceManager : public test::FrameTest
{
protected:
    DeviceManager() : FrameTest(Stage::Started) {}

    void SetUp() override
    {
        FrameTest::SetUp();
        names = os::listDirectory("/lca");
        image = ReadFile("/flash/firmware/rb7100.001");
        // Both versions are on flash before the manager is created; one added later is picked up
        // after ScanFirmwareDir. The content comes from an existing image, which the FPGAs accept.
        WriteFile("/flash/firmware/rb0123.004", image);
        WriteFile("/flash/firmware/rb0123.005", image);
        manager = std::make_unique<CDeviceManager>(CMainframeHardware::GetInstance());
    }

    void TearDown() override
    {
        manager.reset();
        FrameTest::TearDown();
    }

    void Register(int part, std::size_t device, const char* variant = nullptr)
    {
        // The device is an index into the listed names; at() throws if the frame has fewer devices
        // than the test expects.
        manager->AddDeviceFile(part, names.at(device).c_str(), EDeviceFileType::Lca, 0, variant);
        manager->CheckDevices();
    }

    std::string Download(const char* path, bool force)
    {
        return Capture([&] { manager->DownloadDeviceFiles(path, force, false); });
    }

    std::string Update()
    {
        return Capture([&] { manager->UpdateDeviceFiles(nullptr, true, false); });
    }

    std::vector<std::string> names;
    std::string image;
    std::unique_ptr<CDeviceManager> manager;
};

TEST_F(DeviceManager, LoadsTheHighestVersionAndANewerOneAfterARescan)
{
    Register(123, 0, "s");
    EXPECT_THAT(Download(nullptr, true), ContainsRegex("rb0123.005 .* LOADED"));
    // The version is already loaded, so a download without force finds nothing left to do.
    EXPECT_THAT(Download(nullptr, false), HasSubstr("DONE"));
    EXPECT_THAT(Update(), HasSubstr("DONE"));

    WriteFile("/flash/firmware/rb0123.006", image);
    manager->ScanFirmwareDir();
    Register(123, 0);
    EXPECT_THAT(Update(), ContainsRegex("rb0123.006 .* UPDATED"));
}

TEST_F(DeviceManager, ReportsWhatItCannotOrMustNotLoad)
{
    Register(kNoFirmwarePart, 0);
    Register(124, 1);
    Register(123, 2);
    Register(kNoFirmwarePart + 1, 3);
    // Four registrations leave only three entries.
    EXPECT_EQ(manager->GetDeviceConfig().Entries().size(), 3u);

    // The path limits the report: the device with part 123 is left out, while the ignored one is
    // still listed.
    const std::string report = Download(("/lca/" + names[1]).c_str(), true);
    EXPECT_THAT(report, ContainsRegex("<ignore> .* IGNORED"));
    EXPECT_THAT(report, ContainsRegex("Found neither of these files : /flash/firmware/rb0124.000.* ERROR"));
    EXPECT_THAT(report, Not(HasSubstr("rb0123")));
}

TEST_F(DeviceManager, MulticastDeviceFollowsItsMembersOnlyWhileTheyAgree)
{
    CDeviceConfig& config = manager->GetDeviceConfig();
    CDeviceFile member("MEMBER");
    // Kept across further AddEntry calls, so adding entries must not move the existing ones.
    CDeviceConfig::Entry& group = config.AddEntry("/flash/unknown", "/lca/key-X-a", 0);
    config.AddEntry("/flash/firmware/rb0123.005", "/lca/key-0-a", 0).SetDevice(&member);
    // The other version does no harm here, because key-0-b ends in another letter than key-X-a and
    // is not a member.
    config.AddEntry("/flash/firmware/rb0123.004", "/lca/key-0-b", 0).SetDevice(&member);
    manager->CheckMulticastDevices();
    EXPECT_TRUE(group.IsValid());
    EXPECT_EQ(group.GetExistingSrcFileName(), "/flash/firmware/rb0123.005");

    // Now key-0-a has version 5 and key-1-a version 4, so there is no common source and the group
    // becomes invalid.
    config.AddEntry("/flash/firmware/rb0123.004", "/lca/key-1-a", 0).SetDevice(&member);
    manager->CheckMulticastDevices();
    EXPECT_FALSE(group.IsValid());
}

}  // namespace
}  // namespace mixer
