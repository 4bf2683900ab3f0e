#include "platform/sim/video_frame.h"

#include "platform/board/i2c.h"
#include "support/platform_test.h"

namespace {

using os::sim::Bank;
using os::sim::Main;

class VideoFrameTest : public test::PlatformTest
{
};

TEST_F(VideoFrameTest, StatusSurvivesABlockWrittenOverIt)
{
    Bank(0).SetSignal(os::sim::BankBus::BackgroundB, os::sim::Signal::Missing);
    const std::vector<std::uint16_t> block(0xC0, 0xA5A5);
    os::busWriteBlock(0xA0819900, block.data(), block.size() / 2, os::BusWidth::Long);

    EXPECT_EQ(os::busRead16(0xA0819900), 0xA5A5);
    EXPECT_EQ(os::busRead16(0xA0819902), 0x0500);
    EXPECT_EQ(os::busRead16(0xA0819906), 0xA5A5);
    EXPECT_EQ(os::busRead16(0xA081991E), 0);
    EXPECT_EQ(os::busRead16(0xA0819920), 0xA5A5);
    EXPECT_EQ(os::busRead16(0xA0819A7E), 0xA5A5);
    EXPECT_EQ(Bank(1).Read16(0x9900), 0);
}

TEST_F(VideoFrameTest, OverlayAndMatrixPortsReachTheirMemories)
{
    for (const std::uint16_t index : {7, 300}) {
        os::busWrite16(0xA0828862, index);
        os::busWrite16(0xA0828860, index + 1);
        os::busWrite16(0xA0828C00, index % 4);
        os::busWrite16(0xA082A3FE, index + 2);
    }
    EXPECT_EQ(Bank(1).OverlayWord(7), 8);
    EXPECT_EQ(Bank(1).OverlayWord(300), 301);
    EXPECT_EQ(Bank(1).MatrixWord(3, 511), 9);
    EXPECT_EQ(os::busRead16(0xA082A3FE), 302);
}

// Every start of the application downloads the filters again; the board's record of them keeps the latest
// downloads only, so a frame whose application is started again and again holds no more host memory.
TEST_F(VideoFrameTest, TheFilterDevicesKeepTheirLatestPacketsOnly)
{
    constexpr std::uint32_t kControl = 0xA082B03C;
    constexpr std::uint32_t kAddress = 0xA082B03E;
    constexpr std::uint32_t kData = 0xA082B040;
    constexpr std::size_t kSent = 10 * os::sim::BankBoard::kFilterPacketsKept;
    for (std::size_t packet = 0; packet < kSent; ++packet) {
        os::busWrite16(kAddress, static_cast<std::uint16_t>(packet));
        os::busWrite16(kData, static_cast<std::uint16_t>(packet + 1));
        os::busWrite16(kControl, 1U << 8 | 1U << 2);  // one word, to device 2
    }
    const std::vector<os::sim::FilterPacket>& record = Bank(1).FilterPackets(2);
    ASSERT_GE(record.size(), os::sim::BankBoard::kFilterPacketsKept);
    EXPECT_LE(record.size(), 2 * os::sim::BankBoard::kFilterPacketsKept);
    EXPECT_EQ(record.back().address, static_cast<std::uint16_t>(kSent - 1));
    EXPECT_EQ(record.back().words, std::vector<std::uint16_t>{static_cast<std::uint16_t>(kSent)});
    EXPECT_EQ(record[record.size() - 2].address, static_cast<std::uint16_t>(kSent - 2));
    EXPECT_TRUE(Bank(1).FilterPackets(1).empty());
}

// A block that runs over plain registers, a status register, the overlay's data and index, the matrix page
// and into the matrix window does on one bank what its words, written one by one in address order, do on
// the other: the overlay word takes the index that stood before the block.
TEST_F(VideoFrameTest, ABlockOverPortsActsAsItsCyclesInOrder)
{
    constexpr std::uint32_t kFirst = 0x8820;
    constexpr std::uint32_t kEnd = 0xA010;
    std::vector<std::uint16_t> block((kEnd - kFirst) / 2);
    for (std::size_t index = 0; index < block.size(); ++index) {
        block[index] = static_cast<std::uint16_t>(index * 7 + 3);
    }
    block[(0x8C00 - kFirst) / 2] = 2;  // the matrix page
    for (const std::uint32_t bank : {0xA0810000U, 0xA0820000U}) {
        os::busWrite16(bank + 0x8862, 40);
    }
    const std::uint16_t picker = Bank(0).Read16(0x8832);
    os::busWriteBlock(0xA0810000 + kFirst, block.data(), block.size(), os::BusWidth::Word);
    for (std::size_t index = 0; index < block.size(); ++index) {
        os::busWrite16(static_cast<std::uint32_t>(0xA0820000 + kFirst + 2 * index), block[index]);
    }

    for (std::uint32_t address = kFirst; address < kEnd; address += 2) {
        ASSERT_EQ(Bank(0).Read16(address), Bank(1).Read16(address)) << std::hex << address;
    }
    EXPECT_EQ(Bank(0).Read16(0x8832), picker) << "the colour picker's status was written over";
    EXPECT_EQ(Bank(0).OverlayWord(40), block[(0x8860 - kFirst) / 2]);
    EXPECT_EQ(Bank(1).OverlayWord(40), block[(0x8860 - kFirst) / 2]);
    for (std::uint32_t word = 0; word < 8; ++word) {
        EXPECT_EQ(Bank(0).MatrixWord(2, word), block[(0xA000 - kFirst) / 2 + word]);
        EXPECT_EQ(Bank(1).MatrixWord(2, word), Bank(0).MatrixWord(2, word));
    }
}

// The group selection is a word. A byte at the same address is the first reset register, which lets the
// second one reach every FPGA of the board, the ninth as well.
TEST_F(VideoFrameTest, TheFirstResetRegisterReachesEveryFpga)
{
    constexpr std::uint32_t kSelect = 0xA0810000;
    constexpr std::uint32_t kInit = 0xA0810010;
    constexpr std::uint32_t kReset = 0xA0810030;
    os::busWrite8(kSelect, 0xFF);
    os::busWrite8(kReset, 0x00);
    os::busWrite8(kReset, 0x80);
    EXPECT_EQ(os::busRead16(kInit), 0x01FF);

    os::busWrite8(kSelect, 0);
    os::busWrite16(kSelect, 0x0100);
    os::busWrite8(kReset, 0x00);
    EXPECT_EQ(os::busRead16(kInit), 0x00FF);
    EXPECT_FALSE(Bank(0).Fpga(8).Init());
}

TEST_F(VideoFrameTest, APulledBoardAnswersNothingAndComesBackBlank)
{
    std::uint16_t type = 0;
    os::busWrite16(0xA0818000, 0x1234);
    ShellValue("simBoard 1, 0");
    EXPECT_EQ(os::busRead8(0xA0810242), 0xFF);
    EXPECT_EQ(os::i2cRead(1, os::kI2cEepromDevice, &type, 2, 12), os::ERROR);

    ShellValue("simBoard 1, 1");
    EXPECT_EQ(os::busRead8(0xA0810242), 0x02);
    EXPECT_EQ(os::busRead16(0xA0818000), 0);
    EXPECT_EQ(os::i2cRead(1, os::kI2cEepromDevice, &type, 2, 12), os::OK);
    EXPECT_EQ(type, 5813);
    EXPECT_EQ(ShellValue("simBoard 3, 1"), os::ERROR);
}

TEST_F(VideoFrameTest, OnlyTheEepromsOutliveAPowerCycle)
{
    const std::uint16_t index = 42;
    ASSERT_EQ(os::i2cWrite(2, os::kI2cEepromDevice, &index, 2, 22), os::OK);
    Main().FailFan(1);
    PowerCycle();
    EXPECT_EQ(Bank(1).Eeprom().Word(22), 42);
    EXPECT_EQ(os::busRead16(0xA0800240), 0);
}

}  // namespace
