/*
 * Runs the I2C drivers against simulated devices and checks what reaches the EEPROM, the cache
 * file, the error log and the bus. The fixture gives each test a fresh driver, which some tests
 * swap for another class through the same base pointer, so ReadByte works with whichever is in
 * place. Cache tests read through the driver but alter the device through Eeprom(), which bypasses
 * it; comparing the two views shows what was loaded, refused or written back.
 */
#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/i2c/i2c_driver_8584.h"
#include "mixer/hardware/i2c/i2c_driver_emulator.h"
#include "mixer/hardware/i2c/i2c_driver_kernel.h"
#include "platform/kernel/clock.h"
#include "platform/sim/video_frame.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <numeric>

namespace {

using namespace mixer;
using testing::HasSubstr;

constexpr std::uint8_t kEeprom = 0xA0;
constexpr std::uint8_t kBankCount = 0x8B;
constexpr const char* kCacheFile = "/flash/eeprom.bin";

class I2CDriverTest : public test::PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        driver = std::make_unique<CI2CDriver8584>("test");
    }

    void TearDown() override
    {
        // The driver is destroyed while the error box and the simulated platform still exist; the
        // base class comes last, the reverse of SetUp.
        driver.reset();
        CErrorBox::DeleteInstance();
        PlatformTest::TearDown();
    }

    static os::sim::I2cDevice& Eeprom() { return os::sim::Frame().ControllerI2c().Device(kEeprom); }

    void EnableCheckedCache()
    {
        driver->EnableCache(kEeprom, kCacheFile, true);
        driver->SetPlausibilityCheckFunc(kEeprom,
                                         [](const std::uint8_t* data, int) { return data[kBankCount] <= 4; });
    }

    // Returns int so that -1 for a failed read can't be mistaken for the byte 0xFF.
    int ReadByte(std::uint8_t offset)
    {
        std::uint8_t byte = 0;
        return driver->Read(kEeprom, offset, &byte, 1) ? byte : -1;
    }

    static bool ChecksumIsSound()
    {
        // The last two of the 256 bytes hold the checksum and are left out of the sum.
        return Eeprom().Word(254) == CI2CDriver::ComputeChecksum(Eeprom().Bytes().data(), 254);
    }

    std::unique_ptr<CI2CDriver> driver;
};

TEST_F(I2CDriverTest, TransfersStopAtTheEndOfTheDeviceAndTellTheirResult)
{
    std::array<std::uint8_t, 16> buffer{};
    // Only offsets 250 to 255 are left, so 1000 is cut to 6 bytes; the read below also delivers 6,
    // and the zeros behind them keep the sum at 42.
    EXPECT_TRUE(driver->Fill(kEeprom, 250, 7, 1000));
    EXPECT_EQ(Eeprom().Word(0), 256) << "no wrap-round";
    EXPECT_TRUE(driver->Read(kEeprom, 250, buffer.data(), 16));
    EXPECT_EQ(std::accumulate(buffer.begin(), buffer.end(), 0), 6 * 7);
    EXPECT_FALSE(driver->Read(kEeprom, 256, buffer.data(), 1));

    const std::uint32_t start = os::tickGet();
    EXPECT_FALSE(driver->Read(0xA4, 0, buffer.data(), 1));
    EXPECT_EQ(os::tickGet() - start, 5U);
    EXPECT_THAT(ReadFile(CErrorBox::kLogFileName), HasSubstr("read I2C dev=0xa4 failed"));
}

TEST_F(I2CDriverTest, ReadsNumbersAndTexts)
{
    const char* const table[] = {"PL", "JX48-2", "pl64-1"};
    ASSERT_TRUE(driver->Write(kEeprom, 100, "PL64  90", 8));
    EXPECT_EQ(driver->ReadDataDecimal(kEeprom, 104, 4, -1), 90);
    EXPECT_EQ(driver->ReadDataDecimal(kEeprom, 100, 4, -1), -1);
    // The field PL64 matches the start of entry 2 once case is ignored, while entry 0 is too short
    // to match. The exact comparison below finds nothing and gives the default.
    EXPECT_EQ(driver->ReadDataStringTable(kEeprom, 100, 4, table, false, -1), 2);
    EXPECT_EQ(driver->ReadDataStringTable(kEeprom, 100, 4, table, true, -1), -1);
}

TEST_F(I2CDriverTest, PlausibleContentsGetAChecksumThatWritesKeepUp)
{
    Eeprom().SetWord(254, 0);
    EnableCheckedCache();
    EXPECT_EQ(ReadByte(kBankCount), 2);
    EXPECT_TRUE(ChecksumIsSound());
    EXPECT_THAT(ReadFile(CErrorBox::kLogFileName), HasSubstr("first-time init of checksum for dev=0xa0"));

    EXPECT_TRUE(driver->Write(kEeprom, kBankCount, "\3", 1));
    EXPECT_TRUE(ChecksumIsSound());
    EXPECT_EQ(ReadFile(kCacheFile), std::string(Eeprom().Bytes().begin(), Eeprom().Bytes().end()));
}

TEST_F(I2CDriverTest, DamageAfterAGoodLoadNeverReachesTheFileAndIsRepairedFromIt)
{
    EnableCheckedCache();
    ASSERT_EQ(ReadByte(kBankCount), 2);
    const std::string good = ReadFile(kCacheFile);

    ShellValue("ignore_backplane_plausibility_check = 1");
    // Bypasses the driver, so the stored checksum no longer fits. The reload still succeeds but
    // serves the earlier good 2, and ResetChecksum then writes that over the 99.
    Eeprom().SetByte(kBankCount, 99);
    EXPECT_TRUE(driver->ReloadCache(kEeprom));
    EXPECT_EQ(ReadByte(kBankCount), 2);
    EXPECT_EQ(ReadFile(kCacheFile), good);

    EXPECT_TRUE(driver->ResetChecksum(kEeprom));
    EXPECT_EQ(Eeprom().Bytes()[kBankCount], 2);
}

TEST_F(I2CDriverTest, AShortCacheFileIsNoSubstituteForADeadDevice)
{
    WriteFile(kCacheFile, "short");
    Eeprom().FailReads(true);
    EnableCheckedCache();
    EXPECT_EQ(ReadByte(0), -1);
    EXPECT_THAT(ReadFile(CErrorBox::kLogFileName), HasSubstr("CacheFile not available when..."));
}

TEST_F(I2CDriverTest, ResetChecksumReportsAFailedWriteBack)
{
    // Lets a two-byte checksum through but refuses any longer block, so a checksum that does get
    // written must not make ResetChecksum return true.
    struct ShortWritesOnly : CI2CDriver8584
    {
        using CI2CDriver8584::CI2CDriver8584;
        bool WriteBytes(std::uint8_t device, std::uint16_t address, const void* data,
                        std::uint16_t length) override
        {
            return length <= 2 && CI2CDriver8584::WriteBytes(device, address, data, length);
        }
    };
    driver = std::make_unique<ShortWritesOnly>("flaky");
    EnableCheckedCache();
    EXPECT_FALSE(driver->ResetChecksum(kEeprom));
}

TEST_F(I2CDriverTest, TheLineDriverWritesPageByPageAndReadsItBack)
{
    driver = std::make_unique<CI2CDriverEmulator>(
        "lines", CI2CDriverEmulator::Lines{0xA0810210, 0xA0810200, 1, 1, 0}, false, true);
    std::array<std::uint8_t, 20> data{};
    std::iota(data.begin(), data.end(), 0x7C);
    ShellValue("i2cDbgW = 1");
    const std::string bus =
        Capture([&] { EXPECT_TRUE(driver->Write(kEeprom, 0x85, data.data(), data.size())); });
    // Pages are 8 bytes: 20 bytes from 0x85 split into 3 up to 0x87, 8 from 0x88, 8 from 0x90 and
    // 1 at 0x98. Each transfer shows a start mark, the device, the offset and its data.
    for (const char* page :
         {"--\na0\n85\n7c\n7d\n7e\n--\na0\n88\n", "86\n--\na0\n90\n", "--\na0\n98\n8f\n"}) {
        EXPECT_THAT(bus, HasSubstr(page));
    }
    EXPECT_THAT(os::sim::Bank(0).Eeprom().Bytes().subspan(0x85, data.size()),
                testing::ElementsAreArray(data));

    std::array<std::uint8_t, 20> readBack{};
    EXPECT_TRUE(driver->Read(kEeprom, 0x85, readBack.data(), readBack.size()));
    EXPECT_EQ(readBack, data);
    EXPECT_FALSE(driver->Read(0xA2, 0, readBack.data(), 1));

    os::sim::Bank(0).I2c().Device(0xB0);
    // 0xB6 is sent as device b0 with its low bits, 06, as an extra address byte before offset 09.
    EXPECT_EQ(Capture([&] { driver->Write(0xB6, 9, data.data(), 1); }), "--\nb0\n06\n09\n7c\n");
}

TEST_F(I2CDriverTest, TheKernelDriverFindsItsBusOrFailsThroughout)
{
    EXPECT_THAT(Capture([&] { driver = std::make_unique<CI2CDriverKernel>("x", "nowhere"); }),
                HasSubstr("can't get interface (\"nowhere\")"));
    EXPECT_FALSE(driver->IsInitialized());
    EXPECT_EQ(ReadByte(12), -1);
    EXPECT_EQ(driver->ReadDataDecimal(kEeprom, 0, 2, 77), 0);

    // With explicit addresses the unknown name no longer matters, and the driver reaches the
    // second bank. 4468 is 0x1174, so its low byte at offset 12 is 0x74.
    driver = std::make_unique<CI2CDriverKernel>("x", "nowhere", 0xA0820210, 0xA0820200, 1, 1);
    EXPECT_EQ(ReadByte(12), 4468 & 0xFF);
    EXPECT_TRUE(driver->Fill(kEeprom, 200, 0x5A, 2));
    EXPECT_EQ(os::sim::Bank(1).Eeprom().Word(200), 0x5A5A);
}

}  // namespace
