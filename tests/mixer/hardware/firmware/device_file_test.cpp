/*
 * Tests device files, which take firmware through ordinary file calls, and the configuration that
 * says which source belongs to which device. A memory device stands behind two directory names,
 * its own and a link, so loads can be compared byte for byte. Data reaches it through os::copy,
 * CopyFrom or DeviceCopy, and ends in its Write. The configuration tests need no device: they
 * write text files and check the entries parsed from them.
 */
#include "mixer/hardware/firmware/device_config.h"
#include "mixer/hardware/firmware/device_directory.h"
#include "mixer/hardware/firmware/device_file_link.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace mixer {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A device that keeps what it is given, up to a limit.
class MemoryDevice : public CDeviceFile
{
public:
    MemoryDevice() : CDeviceFile("MEMORY") {}

    int Open(int mode) override
    {
        // Emptied before the base class answers, so every load starts from nothing and a repeated
        // load does not append to the last one.
        contents.clear();
        return CDeviceFile::Open(mode);
    }

    int Write(const char* buffer, int length) override
    {
        // A block that would pass the limit is refused whole and leaves the contents as they were.
        // Filling the device exactly to its capacity is allowed.
        if (contents.size() + length > capacity) {
            return os::ERROR;
        }
        contents.append(buffer, length);
        m_done = true;
        return length;
    }

    int GetSize() override { return static_cast<int>(contents.size()); }

    std::string contents;
    std::size_t capacity = 100000;
};

class DeviceFiles : public test::PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Room for two entries, both used up below, so that a further AddDevice has to fail.
        directory = std::make_unique<CDeviceDirectory>("DEVICES", "/chips", 2);
        // The directory owns the device; the plain pointer is valid only until TearDown resets the
        // directory.
        device = static_cast<MemoryDevice*>(directory->AddDevice("one", std::make_unique<MemoryDevice>()));
        directory->AddDevice("alias", std::make_unique<CDeviceFileLink>("LINK", device));
        // Gives 22592 digits, beginning 0, 7919, 15838. That fits the default capacity of 100000
        // but not the 5000 set in one of the tests.
        for (int n = 0; n < 3000; ++n) {
            image += std::to_string(n * 7919);
        }
        WriteFile("/flash/plain", image);
    }

    void TearDown() override
    {
        directory.reset();
        PlatformTest::TearDown();
    }

    std::unique_ptr<CDeviceDirectory> directory;
    MemoryDevice* device = nullptr;
    std::string image;
};

TEST_F(DeviceFiles, BehaveAsADirectoryOfFixedEntries)
{
    EXPECT_EQ(directory->AddDevice("third", std::make_unique<MemoryDevice>()), nullptr);
    EXPECT_THAT(os::listDirectory("/chips"), ElementsAre("one", "alias"));
    EXPECT_EQ(os::creat("/chips/new", O_WRONLY), os::ERROR);
    EXPECT_EQ(os::remove("/chips/one"), os::ERROR);

    // Written through the link, the data must turn up in the device itself, and the device's
    // semaphore must be free again afterwards.
    ASSERT_EQ(os::copy("/flash/plain", "/chips/alias"), os::OK);
    EXPECT_EQ(device->contents, image);
    EXPECT_FALSE(device->IsSemTaken());

    const os::UniqueFd file(os::open("/chips/one", O_WRONLY));
    EXPECT_EQ(os::open("/chips/one", O_WRONLY), os::ERROR);
    // The link shares the open state of its device, so opening one name blocks the other.
    EXPECT_EQ(os::open("/chips/alias", O_WRONLY), os::ERROR);
    os::write(file.Get(), "abc", 3);
    os::FileStatus status{};
    ASSERT_EQ(os::fstat(file.Get(), &status), os::OK);
    EXPECT_EQ(status.st_mode, 0x8DEDu);
    EXPECT_EQ(status.st_size, 3);
}

TEST_F(DeviceFiles, LoadFailsOnDamagedSourceOrRefusedWrite)
{
    const os::gzFile packed = os::gzopen("/flash/packed", "wb");
    os::gzwrite(packed, image.data(), image.size());
    // Closing flushes the packed data, so it has to come before the file is loaded.
    os::gzclose(packed);
    // The result counts unpacked bytes, not the size of the file on flash.
    EXPECT_EQ(device->CopyFrom("/flash/packed"), std::ssize(image));
    EXPECT_EQ(device->contents, image);

    const std::string bytes = ReadFile("/flash/packed");
    WriteFile("/flash/cut", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(device->CopyFrom("/flash/cut"), -1);
    EXPECT_EQ(device->CopyFrom("/flash/missing"), -1);

    device->capacity = 5000;
    EXPECT_EQ(device->CopyFrom("/flash/plain"), -1);
    // A load that fails halfway must close the device, or later opens would find it busy.
    EXPECT_EQ(device->GetMode(), CDeviceFile::kClosedMode);

    device->SetIgnored(true);
    // An ignored device answers 0 without needing its source, even though the same missing file
    // gave -1 before.
    EXPECT_EQ(device->CopyFrom("/flash/missing"), 0);
}

TEST_F(DeviceFiles, CopyLoadsOnlyWhatIsDueAndReportsABusyDevice)
{
    WriteFile("/flash/other", "other");
    EXPECT_EQ(CDeviceDirectory::DeviceCopy("/flash/plain", "/chips/one", false), 0);
    // Without force, the second copy loads nothing and still returns 0. It does record the new
    // source: CopyFrom without a name then loads the five characters of other.
    EXPECT_EQ(CDeviceDirectory::DeviceCopy("/flash/other", "/chips/one", false), 0);
    EXPECT_EQ(device->contents, image);
    EXPECT_EQ(device->CopyFrom(), 5);

    EXPECT_EQ(CDeviceDirectory::DeviceCopy("/flash/plain", "/chips/none", true),
              CDeviceDirectory::kNoSuchDevice);
    EXPECT_EQ(CDeviceDirectory::DeviceCopy("/flash/plain", "/flash/copy", true), -1);

    const os::UniqueFd file(os::open("/chips/one", O_WRONLY));
    // A busy device makes CopyFrom return 0, so 0 does not mean that data was loaded. DeviceCopy
    // reports the same state as -1.
    EXPECT_THAT(Capture([this] { EXPECT_EQ(device->CopyFrom("/flash/plain"), 0); }),
                HasSubstr("MEMORY busy"));
    EXPECT_EQ(CDeviceDirectory::DeviceCopy("/flash/plain", "/chips/one", true), -1);
    EXPECT_EQ(CDeviceDirectory::DeviceCopy("/flash/plain", "/chips/alias", true), -1);
}

TEST_F(DeviceFiles, ChecksumIsCrc32)
{
    // The checksum runs on from call to call. The two pieces form 123456789, whose CRC-32 is the
    // well-known check value 0xCBF43926.
    device->UpdateChecksum("1234", 4);
    device->UpdateChecksum("56789", 5);
    EXPECT_EQ(device->GetChecksum(), 0xCBF43926u);
}

TEST_F(DeviceFiles, ConfigurationKeepsOneEntryForEachDevice)
{
    CDeviceConfig config("CONFIG");
    EXPECT_FALSE(config.Load("/flash/none.cfg"));

    // Lines with fewer than two words are dropped, and the hash sign cuts cut#/lca/b down to one.
    // The last two lines name the same device and become one entry.
    WriteFile("/flash/device.cfg", "# comment\n\nlonely\ncut#/lca/b\n/flash/plain /lca/a 9 9 9\n"
                                   "/flash/newer /lca/a 1 word 3");
    // The named file is still missing, but the default /flash/device.cfg now exists and is read
    // instead.
    ASSERT_TRUE(config.Load("/flash/none.cfg"));
    ASSERT_EQ(config.Entries().size(), 1u);
    CDeviceConfig::Entry& entry = config.Entries().front();
    // The later line replaces the parameters 9 9 9. Reading stops at the word that is no number,
    // so the 3 behind it is not taken.
    EXPECT_THAT(entry.parameters, ElementsAre(1, 0, 0));
    EXPECT_TRUE(entry.IsUpdated());

    // The entry keeps both sources. The one from the later line is preferred, but only once that
    // file exists.
    EXPECT_EQ(entry.GetExistingSrcFileName(), "/flash/plain");
    WriteFile("/flash/newer", "x");
    EXPECT_EQ(entry.GetExistingSrcFileName(), "/flash/newer");
    config.AddEntryIgnore("/lca/a");
    EXPECT_EQ(entry.GetExistingSrcFileName(), "");
}

// A long line is taken in pieces of 199 characters, each a line of its own; the variable names the file to
// read, and the default one stands in for a missing file.
TEST_F(DeviceFiles, ConfigurationFileIsFoundAndReadInPieces)
{
    const std::string first = "/flash/a /lca/long";
    // The first entry has 18 characters, so 181 spaces fill the piece and the second entry begins
    // exactly at the next one. The last line has no line end and must be read all the same.
    WriteFile("/flash/other.cfg", first + std::string(199 - first.size(), ' ') +
                                      "/flash/b /lca/tail 7\n"
                                      "/flash/c /lca/last 1 2 3");
    WriteFile("/flash/device.cfg", "/flash/d /lca/default\n");
    ::setenv("DEVICE_CONFIG_FILE", "/flash/other.cfg", 1);
    CDeviceConfig named("NAMED");
    ASSERT_TRUE(named.Load(nullptr));
    std::vector<std::string> paths;
    for (const CDeviceConfig::Entry& entry : named.Entries()) {
        paths.push_back(entry.GetDevicePath());
    }
    EXPECT_THAT(paths, ElementsAre("/lca/long", "/lca/tail", "/lca/last"));
    EXPECT_THAT(std::next(named.Entries().begin())->parameters, ElementsAre(7, 0, 0));
    EXPECT_THAT(named.Entries().back().parameters, ElementsAre(1, 2, 3));

    ::setenv("DEVICE_CONFIG_FILE", "/flash/missing.cfg", 1);
    CDeviceConfig fallback("FALLBACK");
    ASSERT_TRUE(fallback.Load(nullptr));
    ASSERT_EQ(fallback.Entries().size(), 1u);
    EXPECT_EQ(fallback.Entries().front().GetDevicePath(), "/lca/default");

    // With the default gone too, Load fails, and the message names the default file, the last one
    // tried.
    os::remove("/flash/device.cfg");
    CDeviceConfig empty("EMPTY");
    EXPECT_THAT(Capture([&] { EXPECT_FALSE(empty.Load(nullptr)); }),
                HasSubstr("cannot open file \"/flash/device.cfg\""));
    EXPECT_TRUE(empty.Entries().empty());
    ::unsetenv("DEVICE_CONFIG_FILE");
}

}  // namespace
}  // namespace mixer
