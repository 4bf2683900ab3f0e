/*
 * Checks the system options: what they report for a two-bank frame, how changes are announced, and
 * which EEPROM images the backplane check accepts. Tests that change options do so inside Locked
 * or through the shell command, and an Announcements object on the stack counts the resulting
 * events. Errors provoked on purpose are matched afterwards with ExpectError.
 */
#include "mixer/hardware/options/sys_config.h"

#include "mixer/core/events/event_manager.h"
#include "mixer/core/scheduling/video_lock.h"
#include "platform/kernel/task.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using namespace SysOption;
using Options = test::FrameTest;
using OptionsAtStart = test::UnbootedFrameTest;

CSysConfig& Config()
{
    return *CSysConfig::GetInstance();
}

// Listens for as long as it lives; the destructor has to deregister, since the listener was
// registered with this object's address.
class Announcements
{
public:
    Announcements() { Listen<&Announcements::Changed>(SystemEvent::SysOptionsChanged, this); }
    ~Announcements() { StopListening<&Announcements::Changed>(SystemEvent::SysOptionsChanged, this); }

    int count = 0;
    int withoutLock = 0;

private:
    void Changed()
    {
        ++count;
        // Adds 1 when the task running this handler does not own the video semaphore.
        withoutLock += os::semOwner(semMVideoObject) != os::taskIdSelf();
    }
};

TEST_F(OptionsAtStart, AreAnnouncedOnceOnTick302)
{
    Boot(Stage::Started);
    Announcements heard;
    RunFields(200);
    EXPECT_EQ(heard.count, 0);
    // 200 plus 102 makes 302 fields; the announcement has to fall within these last 102 and not
    // repeat in the 1100 after.
    RunFields(102);
    EXPECT_EQ(heard.count, 1);
    RunFields(1100);
    EXPECT_EQ(heard.count, 1);
}

TEST_F(Options, DescribeAFrameWithTwoBanks)
{
    EXPECT_EQ(Config().GetMainframeType(), kMainframeTwoBanks);
    EXPECT_EQ(Config().GetSOVecIdx(ME1_PRSNT), 1);
    // A bit mask: 0x03 marks the first two of its eight outputs, numbers 9 and 10.
    EXPECT_EQ(Config().GetSOVecIdx(AUX_9_16), 0x03);
    EXPECT_EQ(Config().GetSOVecIdx(AUX_41_48), 0);
    EXPECT_EQ(Config().GetSOVecIdx(200), 0);

    const std::pair<_TVideoInputNumber, bool> sources[] = {
        {{0}, true},
        {{90}, true},
        {{91}, false},
        {{97}, true},
        {{0xA1}, true},
        {{0xA2}, false},
        {{0xDD}, false},
        {{0xFF, {1, 1}, 1}, true},
        {{0xFF, {3, 1}, 1}, false},
    };
    for (const auto& [source, available] : sources) {
        EXPECT_EQ(Config().VideoInputAvailable(source), available) << std::hex << source.Packed();
    }
}

TEST_F(Options, FixedEntryLastsOnlyUntilTheNextUpdate)
{
    Announcements heard;
    Locked([] {
        Config().SetSOVecIdx(MAX_AUX, 12, false);
        Config().SetSOVecIdx(NUM_INPUT, 48, false);
        Config().SetSOVecIdx(NUM_INPUT, 48, false);
        Config().SetSOVecIdx(MF_TYPE, 1, false);
        Config().SetSOVecIdx(kNumSysOptions, 1, false);
    });
    // Five calls, two events: repeating 48 changes nothing, and kNumSysOptions lies past the last
    // option.
    EXPECT_EQ(heard.count, 2);
    EXPECT_EQ(Config().GetSOVecIdx(MAX_AUX), 12);

    Locked([] { Config().WipeToME(0, 0); });
    EXPECT_EQ(Config().GetSOVecIdx(MAX_AUX), 10);
    EXPECT_EQ(Config().GetSOVecIdx(NUM_INPUT), 48);
    EXPECT_EQ(Config().GetSOVecIdx(MF_TYPE), kMainframeTwoBanks);
}

TEST_F(Options, ShellChangesThemUnderTheVideoLock)
{
    Announcements heard;
    // The console prints hexadecimal, so 32 appears as 20.
    EXPECT_THAT(Shell("SysOptManipulate 1, 29, 32"), testing::HasSubstr("NUM_INPUT :20 "));
    EXPECT_EQ(heard.count, 2);
    EXPECT_EQ(heard.withoutLock, 0);
    EXPECT_EQ(Config().GetBackplaneOptionValue(NUM_INPUT), 32);

    Shell("SysOptManipulate 1, 28, 0");
    ExpectError("FALSE");
    EXPECT_EQ(Config().GetSOVecIdx(MF_TYPE), kMainframeFourBanks);
    // The low byte comes first: 0x8A holds 0 and 0x8B the bank count 4.
    EXPECT_EQ(Config().GetBinaryNumericOptionFromEEPROM(0xA0, 0x8A, 2, 0, 0xFFFF, 0), 0x0400u);
}

TEST_F(Options, BackplaneCheckNamesTheFirstFault)
{
    std::array<std::uint8_t, 0x100> sound{0x00, 0x01};
    sound[0x8B] = 2;
    sound[0x8E] = 90;
    EXPECT_TRUE(CSysConfig::I2CCheckBackplane(sound.data(), sound.size()));

    // Each row spoils one byte of a fresh copy; 3 at offset 1 makes the size 0x0300 instead of
    // 0x0100.
    const std::tuple<int, std::uint8_t, const char*> faults[] = {{0x01, 3, "EEPROM_SIZE"},
                                                                 {0x8B, 5, "MAINFRAME_TYPE"},
                                                                 {0x8C, 3, "RACK_TYPE"},
                                                                 {0x8E, 91, "NUM_INPUTS"}};
    for (const auto& [offset, value, text] : faults) {
        auto image = sound;
        image[offset] = value;
        EXPECT_FALSE(CSysConfig::I2CCheckBackplane(image.data(), image.size()));
        ExpectError(text);
    }

    std::array<std::uint8_t, 0x60> texts{};
    // The literal is split because \0 directly followed by 00 would be read as one octal escape
    // and lose two digits. The digits start at 0x5A, so a length of 0x5B leaves only one of them.
    std::copy_n("PL64-2 \0"
                "0048",
                12, &texts[0x52]);
    EXPECT_TRUE(CSysConfigBase::I2CCheckBackplane(texts.data(), texts.size()));
    EXPECT_FALSE(CSysConfigBase::I2CCheckBackplane(texts.data(), 0x5B));
    ExpectError("NUM_INPUTS");
}

}  // namespace
}  // namespace mixer
