/*
 * Checks how the emulation's timings are read from the environment file at boot, looked up by
 * device type and instance, and written back. The tests store their section before the frame
 * boots, since the fixture starts unbooted, then fetch four timings under the frame's lock and
 * compare them as one value.
 */
#include "mixer/devices/vtr_emulation/vtr_emu_settings.h"

#include <cstdio>

#include "mixer/core/objects/data_base.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using testing::HasSubstr;

struct Timing
{
    // No test expects 99, so a timing that its getter left unwritten shows up in the comparison.
    int fldCorr = 99;
    int playDelay = 99;
    int recOnDelay = 99;
    int recOffDelay = 99;
    bool found = false;
    bool operator==(const Timing&) const = default;
};

class VtrEmuSettingsTest : public test::UnbootedFrameTest
{
protected:
    void BootWith(const std::string& section)
    {
        WriteFile("/flash/environ.ini", "device:JX48 MAINFRAME\n\n[VTREMUSETS]\r\n" + section);
        Boot();
    }

    Timing Of(int id, int idx)
    {
        Timing timing;
        Locked([&] {
            const auto* settings = FindObject<CVtrEmuSettings>(kVtrEmuSettingsAddress);
            // ASSERT_NE leaves only the lambda: without the object, found stays false and the 99s
            // are returned.
            ASSERT_NE(settings, nullptr);
            const bool all = settings->GetFldCorr(id, idx, timing.fldCorr) &&
                             settings->GetPlayDelay(id, idx, timing.playDelay) &&
                             settings->GetRecOnDelay(id, idx, timing.recOnDelay) &&
                             settings->GetRecOffDelay(id, idx, timing.recOffDelay);
            timing.found = all;
        });
        return timing;
    }
};

TEST_F(VtrEmuSettingsTest, TheDefaultsTimeEachKindOfDeviceAndWriteTheirSection)
{
    BootWith("");
    EXPECT_EQ(Of(4, 3), (Timing{2, 2, 4, 3, true}));
    EXPECT_EQ(Of(3, 5), (Timing{-2, 1, 0, 0, true}));
    EXPECT_EQ(Of(1, 0), (Timing{0, 0, 0, 0, true}));
    EXPECT_FALSE(Of(0, 0).found);  // type 0 never has an entry, although Set4 to Set7 read 0,0
    EXPECT_FALSE(Of(5, 1).found);
    std::string written(512, '\0');
    Locked([&] {
        std::FILE* file = fmemopen(written.data(), written.size(), "w");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(FindObject<CVtrEmuSettings>(kVtrEmuSettingsAddress)->SaveEnvironmentSettings(file), 1);
        // Closing flushes the stream into the buffer, so it has to come before the text is
        // compared.
        std::fclose(file);
    });
    EXPECT_THAT(written,
                HasSubstr("[VTREMUSETS]\r\nSet0=1,-1,0,0,0,0\r\nSet1=2,-1,0,0,0,0\r\nSet2=3,-1,-2,1,0,0\r\n"
                          "Set3=4,-1,2,2,4,3\r\nSet4=0,0,0,0,0,0\r\n"));
}

// An exact instance wins wherever it stands; a text of fewer than six numbers is no entry at all.
TEST_F(VtrEmuSettingsTest, AnExactInstanceWinsAndAMalformedEntryIsIgnored)
{
    // Entries replace defaults by their Set number. Set3 is not named, so the default 4,-1,2,2,4,3
    // still serves instance 1 of type 4, while the short Set2 takes the place of type 3's default
    // and leaves that type without timings.
    BootWith("Set0=4,3,0,0,0,0\r\nSet2=3,-1,2\r\nSet7=4,5,1,1,1,1\r\n");
    EXPECT_EQ(Of(4, 3), (Timing{0, 0, 0, 0, true}));  // before the wildcard entry
    EXPECT_EQ(Of(4, 5), (Timing{1, 1, 1, 1, true}));  // after it
    EXPECT_EQ(Of(4, 1), (Timing{2, 2, 4, 3, true}));
    EXPECT_FALSE(Of(3, 1).found);
    EXPECT_EQ(Of(2, 1), (Timing{0, 0, 0, 0, true}));
}

}  // namespace
}  // namespace mixer
