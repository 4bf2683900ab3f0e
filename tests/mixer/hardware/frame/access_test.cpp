/*
 * Reaches the frame's hardware from outside in three ways: by network requests, by direct calls on
 * the hardware object, and by shell commands. Register writes go into an image first and reach the
 * board with a later refresh, so the tests run a field before they look at the simulated board.
 * Reads and writes by address are checked at the ends of the images, and bad requests must be
 * refused without side effects.
 */
#include "mixer/hardware/frame/hardware_test.h"
#include "platform/io/stream.h"
#include "platform/net/inet.h"
#include "platform/sim/lan_peer.h"

#include <cstring>
#include <numeric>

namespace {

using namespace mixer;
using os::sim::Bank;
using test::HardwareTest;
using test::UnbootedHardwareTest;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using Words = std::vector<std::uint32_t>;

class HardwareProtocolTest : public HardwareTest
{
protected:
    static constexpr std::uint32_t kMagic = 258;

    // The answers to a request. The last word of an answer is padded with zeros.
    std::vector<Words> Ask(std::uint32_t command, Words parameters = {})
    {
        // A request starts with the command and a magic number, which comes back in the answer and
        // in the error message.
        parameters.insert(parameters.begin(), {command, kMagic});
        os::sim::LanPeer tool("127.0.0.77");
        tool.Send({os::sim::FrameAddress(), 0xB4E7},
                  {reinterpret_cast<const std::uint8_t*>(parameters.data()), 4 * parameters.size()});
        RunFields(1);
        std::vector<Words> answers;
        while (const auto datagram = tool.Receive()) {
            // The length is rounded up to whole words, so an answer of 5 bytes would give two
            // words, the second zero-filled behind its first byte.
            answers.emplace_back((datagram->bytes.size() + 3) / 4);
            std::memcpy(answers.back().data(), datagram->bytes.data(), datagram->bytes.size());
        }
        return answers;
    }
};

TEST_F(HardwareProtocolTest, WritesAndReadsRegisterImages)
{
    constexpr std::uint32_t kAddress = 0xA0810000 + kSpareRegister;
    // The request claims 100 bytes but carries four. Only those may be stored: the read below
    // finds zero in the following word.
    EXPECT_THAT(Ask(2, {kAddress, 100, eOutmap0, 0x56781234}), IsEmpty());
    RunFields(1);
    EXPECT_EQ(Bank(0).Read32(kSpareRegister), 0x56781234U);
    EXPECT_THAT(Ask(3, {kAddress, 8, eOutmap0}),
                ElementsAre(Words{2, kMagic, kAddress, 8, eOutmap0, 0x56781234, 0}));

    Hardware().FillData(0x1FF00, 0xEE, 0x100, 1, eOutmap0);
    // The 2500 bytes come back as 1024, 1024 and 452, each piece with its own header and address.
    // The filled 0x100 bytes are the 0x40 words of 0xEEEEEEEE in the first piece.
    const std::vector<Words> pieces = Ask(3, {0xA081FF00, 2500, eOutmap0});
    ASSERT_EQ(pieces.size(), 3U);
    EXPECT_EQ(Words(pieces[2].begin(), pieces[2].begin() + 4), (Words{2, kMagic, 0xA081FF00 + 2048, 452}));
    EXPECT_EQ(std::ranges::count(pieces[0], 0xEEEEEEEE), 0x40);
    EXPECT_EQ(std::ranges::count(pieces[1], 0U), 256) << "zeros beyond the image";
}

TEST_F(HardwareProtocolTest, AnswersInTheFormOfTheMatchingWrite)
{
    EXPECT_THAT(Ask(1), ElementsAre(Words{0, kMagic}));
    Ask(6, {5});
    // The flag was set with 5 but reads back as 1.
    EXPECT_THAT(Ask(7), ElementsAre(Words{6, kMagic, 1}));
    EXPECT_THAT(Ask(13), ElementsAre(Words{12, kMagic, 0x00010101, 0}));
    EXPECT_THAT(Ask(11), ElementsAre(testing::SizeIs(88 / 4)));

    // Four bytes go to EEPROM offset 200, low half first, so 0xCAFE is found at byte offset 202.
    Ask(4, {0xA0020000, 0, 0xA0, 200, 4, 0xCAFEF00D});
    EXPECT_EQ(Bank(1).Eeprom().Word(202), 0xCAFE);
    EXPECT_THAT(Ask(5, {0xA0020000, 0, 0xA0, 200, 4}),
                ElementsAre(Words{4, kMagic, 0xA0020000, 0, 0xA0, 200, 4, 0xCAFEF00D}));

    os::sim::Main().SetAux1Timing(100, 3);
    os::sim::Main().SetAuxSignal(1, os::sim::Signal::Missing);
    // The new timing and signal state need fields to run before they show up in the answer.
    RunFields(2);
    const std::vector<Words> async = Ask(9);
    ASSERT_THAT(async, ElementsAre(testing::SizeIs(264 / 4)));
    // The second value, 3, is in the upper half and 100, or 0x64, in the lower.
    EXPECT_EQ(async[0][2], 0x00030064U);
    EXPECT_EQ(async[0][3 + 60 / 4], 1U);

    TMainframeHardwareInfo stored;
    // Both requests carry 1200 bytes, more than the whole answers of the matching reads (264 and
    // 88 bytes), and must not spill over. They come before the mask, which is then read back
    // intact.
    Ask(8, Words(300, 0xFFFFFFFF));
    Ask(10, Words(300, 0xFFFFFFFF));
    Ask(12, {0x04030201});
    Hardware().GetHardwareInfo(stored, true);
    // The word is stored low byte first, so index 3 finds the 4 of 0x04030201.
    EXPECT_EQ(stored.GetBoardPresentMask(3), 4);
}

TEST_F(HardwareProtocolTest, RefusesWhatItCannotServe)
{
    const struct
    {
        const char* why;
        std::uint32_t command;
        Words parameters;
    } cases[] = {
        {"unknown command", 14},
        {"no such map", 2, {0x18000, 4, 4, 0}},
        {"short", 3, {0x18000, 4}},
        {"no board", 3, {0xA0900000, 4, eOutmap0}},
        {"no image", 3, {0x18000, 4, eOutmap1}},
        {"endless read", 3, {0x18000, 0xFFFFFFFF, eOutmap0}},
        {"data missing", 4, {0x10000, 0, 0xA0, 12, 200, 0}},
        {"answer too long", 5, {0x10000, 0, 0xA0, 0, 5000}},
        {"no such bus", 5, {0x10000, 1, 0xA0, 0, 2}},
        {"flag missing", 6},
    };
    for (const auto& [why, command, parameters] : cases) {
        // A refusal is silent on the network and shows only on the console, which is emptied in
        // each round so that one message cannot satisfy two cases.
        EXPECT_THAT(Ask(command, parameters), IsEmpty()) << why;
        EXPECT_THAT(TakeConsole(), HasSubstr("error cmd=" + std::to_string(command) + " magic=258\n")) << why;
    }
    // The write with missing data was aimed at this word, so it must be refused before the first
    // byte is stored.
    EXPECT_EQ(Bank(0).Eeprom().Word(12), 5813);
}

TEST_F(HardwareTest, ImagesAreReachedByAddressAndEndWhereTheyEnd)
{
    // 0x7FFFF lies in slot 7, which is slot 2 again: less 5 * 0x10000 it is 0x2FFFF, the last byte
    // of that image.
    std::uint8_t* last = Hardware().GetMapFromPhysAddress(0x7FFFF, eOutmap0);
    EXPECT_EQ(Hardware().GetPhysAddressFromMap(last), 0xA082FFFFU) << "slots repeat after five";
    EXPECT_TRUE(Hardware().IsValidMapPtr(last, 1));
    EXPECT_FALSE(Hardware().IsValidMapPtr(last, 2));
    // Only the first of the two bytes fits. It is stored, the other is dropped, and the call still
    // returns true.
    EXPECT_TRUE(Hardware().PutData(0x2FFFF, "ab", 2, eOutmap0));
    EXPECT_EQ(*last, 'a');
    EXPECT_EQ(Hardware().GetMapFromPhysAddress(0x28000, eOutmap1), nullptr);

    WriteFile("/ramdisk/words", "12 abcd");
    Hardware().FillData(0x2FF00, 0x1234, 3, 2, eOutmap0);
    // The file has two hexadecimal words where three are asked for. The call fails, but the two
    // are stored and the third place keeps the 0x1234 filled in before.
    EXPECT_FALSE(Hardware().PutDataFromFile(0x2FF00, os::UniqueFile(os::fopen("/ramdisk/words", "r")).get(),
                                            3, 2, eOutmap0));
    EXPECT_EQ(Capture([] { Hardware().PrintData(0x2FF00, 4, 2, 3, eOutmap0); }), " 0012 ABCD 1234\n 0000\n");
}

TEST_F(HardwareTest, APipelinedReadGivesWhatATransparentOneGives)
{
    std::array<std::uint32_t, 12> written{};
    std::iota(written.begin(), written.end(), 0x100);
    Shell("MainframeEnableHWPipelinedMode -1, 1");
    Hardware().BackplaneWrite(0x18000, written.data(), sizeof written);
    for (const int length : {6, 16, 32, 40}) {
        std::array<std::uint32_t, 12> pipelined{};
        std::array<std::uint32_t, 12> transparent{};
        Hardware().BackplaneRead(0x18000, pipelined.data(), length);
        Hardware().BackplaneReadTransparent(0x18000, transparent.data(), length);
        EXPECT_EQ(pipelined, transparent) << length;
        // Guards against both reads being equally wrong. For 40 bytes the tenth word, 0x109, must
        // be the largest; 6 bytes must not bring more than the first, 0x100.
        EXPECT_EQ(std::ranges::max(pipelined), 0xFFU + length / 4);
    }
}

TEST_F(UnbootedHardwareTest, ShellCommandsWorkOnceTheHardwareIsUp)
{
    // Before Boot there may be no hardware object for Hardware() to dereference, so only shell
    // commands are tried here.
    EXPECT_THAT(Shell("MainframeEnableHWRefresh 1"), HasSubstr("MainframeHardware not initialized\n"));
    EXPECT_EQ(ShellValue("MainframeDevReset \"/lca/kp6182-0-0\""), -1);
    EXPECT_THAT(Shell("MainframeShowOutmap 0"), HasSubstr("Usage : MainframeShowOutmap <boardAddr>"));

    Boot();
    Shell("MainframePutWord 0xA0818E02, 0xBEEF");
    RunFields(1);
    EXPECT_EQ(ShellValue("simRegister 1, 0x8E02"), 0xBEEF);
    EXPECT_THAT(Shell("MainframeShowOutmap 0xA0818E02, 2"),
                testing::ContainsRegex("8[eE]02.*[eE][fF] [bB][eE]"));
    EXPECT_EQ(ShellValue("MainframeI2CFill 0xC0000000, 0, 0xA0, 64, 0x77, 2"), 1);
    EXPECT_THAT(Shell("MainframeI2CShow 0xC0000000, 0, 0xA0"), HasSubstr("77 77"));
    // The last argument makes the difference: the same copy answers 2 with 0 and succeeds with 1.
    // An unknown device gives 3.
    EXPECT_EQ(ShellValue("MainframeLcaCopy \"/flash/firmware/rb7100.001\", \"kp6182-0-0\", 0"), 2);
    EXPECT_EQ(ShellValue("MainframeLcaCopy \"/flash/firmware/rb7100.001\", \"kp6182-0-0\", 1"), 0);
    EXPECT_EQ(ShellValue("MainframeLcaCopy \"/flash/firmware/rb7100.001\", \"none\", 1"), 3);
    EXPECT_THAT(Capture([] { Hardware().OnShowState(); }),
                HasSubstr("  #01 : Board_QSD_ME0   *------- 01 02 5813 y y 0 a0818000\n"));
    EXPECT_THAT(Capture([] { Board(2).OnShowState(); }),
                HasSubstr("binfile name : /flash/firmware/rb7208.001\n"));
}

}  // namespace
