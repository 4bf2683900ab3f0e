/*
 * Drives the input scalers through panel messages and the application file, and checks what they
 * answer. In and Sets build the addresses of one scaler and of the stored sets, and the fixture
 * reads values back through them. Several tests fetch the application file over TFTP, change the
 * running state or the text, put the file back and then read the panel's view again. A value is
 * therefore disturbed between saving and restoring, so that only the file can explain its return.
 */
#include "mixer/video/picture/scaler/scaler_fields.h"

#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/system/environment/mf_environment.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using test::I16;
using test::Target;
using test::U16;
using testing::ElementsAre;
using testing::HasSubstr;
using Kw = ScalerKeyword;
using SetsKw = ScalerSetsKeyword;

constexpr const char* kFile = "/appli/default/appli.ini";

constexpr Target In(Kw keyword, int scaler = 3)
{
    return {kInputScalerCd, scaler, keyword};
}

constexpr Target Sets(SetsKw keyword)
{
    return {kInputScalerCd, kScalerSetsCo, keyword};
}

class ScalerTest : public test::FrameTest
{
protected:
    int Word(Target target) { return panel->Read<std::int16_t>(target); }

    std::string Comment(int set)
    {
        // The answer carries one byte ahead of the text, so the string is unpacked from the second
        // byte on.
        const auto answer = panel->Read<test::Bytes>(Sets(SetsKw::SettingComment), set);
        return test::Unpack<std::string>({answer.begin() + 1, answer.end()});
    }

    // The values of a set's line, as the scaler answers them.
    std::vector<test::Bytes> ValuesOf(int scaler)
    {
        // Raw bytes let fields of different widths and signs stand in one list that can be
        // compared as a whole.
        std::vector<test::Bytes> values;
        for (const ScalerField& field : ScalerSetLineFields()) {
            values.push_back(panel->Read<test::Bytes>(In(field.keyword, scaler)));
        }
        return values;
    }
};

TEST_F(ScalerTest, SetsAndCommentsSurviveARoundTripThroughTheApplicationFile)
{
    // This limit is the 4000 in the expected Set32 line. The loop below could not produce it,
    // since it gives 1000 plus a keyword number.
    panel->Set({0x23, 0, AppSettingsKeyword::ColorLimit}, I16(4000));
    panel->Set({0x23, 0, AppSettingsKeyword::ColLimitOn}, 1);
    panel->Set(In(Kw::InputVideoStandard), U16(0x102));
    panel->Set(In(Kw::OutputVideoStandard), U16(0xCE));
    // The longest line there can be: every value with all its digits, and each with its own.
    for (const ScalerField& field : ScalerSetLineFields().subspan(2)) {
        // Fields with a small range get 1. The others get a number made from their keyword,
        // negative where the range allows it: keyword 6 gives 1006 and keyword 14 gives -1014. Two
        // values that changed places in the line would show.
        const int own = static_cast<int>(field.keyword);
        if (field.values.range.max < UINT8_MAX) {
            panel->Set(In(field.keyword), 1);
        } else {
            panel->Set(In(field.keyword), I16(field.values.range.min < 0 ? -1000 - own : 1000 + own));
        }
    }
    // Sets count from 0 here and from 1 in the file, so set 31 is written as Set32 and Comment32.
    panel->Set(In(Kw::SaveSetting), 31);
    panel->Set(Sets(SetsKw::SettingComment), 31, "4:3 archive; see [log], a=b \\");

    test::TftpPeer client;
    const std::string file = client.Get(kFile).value_or("");
    EXPECT_THAT(file, HasSubstr("[INSCALER3]\r\nAppSettings = 258,206,1\r\n"));
    EXPECT_THAT(file,
                HasSubstr("\r\nSet32 = 258,206,1,1,1,1,1006,1007,1,1009,1,1024,1023,1025,1026,1013,-1014,"
                          "-1015,-1016,1017,-1018,-1019,-1020,4000,1,-1070,1071,1072,1,1029,1028,1030,"
                          "1031,1\r\nComment32 = \"4:3 archive; see [log], a=b \\\"\r\n"));

    // Clears the comment and the bypass first, so that both can only come back from the file put
    // below.
    panel->Set(Sets(SetsKw::SettingDefault), 31);
    panel->Set(In(Kw::Bypass), 0);
    ASSERT_EQ(Comment(31), "");
    ASSERT_TRUE(client.Put(kFile, file));
    Restart();
    panel->Set(In(Kw::RecallSetting, 7), 31);
    std::vector<test::Bytes> expected = ValuesOf(3);
    expected[1] = test::Pack(U16(0xCE));  // the first scaler's own has followed the system since
    EXPECT_EQ(ValuesOf(7), expected);
    EXPECT_EQ(Comment(31), "4:3 archive; see [log], a=b \\");
    EXPECT_EQ(panel->Read(In(Kw::Bypass)), 1);
}

TEST_F(ScalerTest, ACommentCannotBreakOutOfItsLine)
{
    // The quote and each line-break character become an underscore, and the text is cut at 31
    // characters: 4 for "a___", 9 for "[DEFAULT]", 2 underscores and 16 of the rest.
    panel->Set(Sets(SetsKw::SettingComment), 0, "a\"\r\n[DEFAULT]\r\nand a lot more than fits");
    EXPECT_EQ(Comment(0), "a___[DEFAULT]__and a lot more t");

    panel->Set(Sets(SetsKw::SettingComment), 0, test::Bytes{5, 'c', 'u', 't'});
    panel->Set(Sets(SetsKw::SettingComment), 32, "no such set");
    // Every neighbour is filled to its 31 characters. Each comment takes 32 bytes in the joint
    // answer, so without a closing zero the text of set 0 would run on into the x's of set 1.
    for (int set = 1; set < 32; ++set) {
        panel->Set(Sets(SetsKw::SettingComment), set, std::string(31, 'x'));
    }
    const auto all = panel->Read<test::Bytes>(Sets(SetsKw::AllSettingComments));
    EXPECT_EQ(all.size(), 32 * 32);
    EXPECT_EQ(test::Unpack<std::string>(all), "a___[DEFAULT]__and a lot more t");
}

TEST_F(ScalerTest, SurplusValuesInTheFileAreReportedAndTheRestTaken)
{
    test::TftpPeer client;
    std::string file = client.Get(kFile).value_or("");
    const std::string header = "[INSCALER3]\r\n";
    const std::size_t line = file.find(header) + header.size();
    // Four values stand where the section has three, and the line before Comment01 gets one more
    // as well. Only the text up to the carriage return is replaced, so the line keeps its end.
    file.replace(line, file.find('\r', line) - line, "AppSettings = 13,1,1,5");
    file.insert(file.find("\r\nComment01"), ",9");
    client.Put(kFile, file);
    ExpectError("unknown keycode");
    ExpectError("unknown parameterIndex");
    EXPECT_EQ(Word(In(Kw::InputVideoStandard)), 13);
}

TEST_F(ScalerTest, OppositeCropEdgesNeverCross)
{
    panel->Set(In(Kw::CropRight), I16(2000));
    // Both edges share a range of 4095. Left at 3000 leaves 4095 - 3000 = 1095 for right; the step
    // of -10 then raises right to 1105 and pushes left back to 4095 - 1105 = 2990.
    panel->Set(In(Kw::CropLeft), I16(3000));
    EXPECT_EQ(panel->Feedback<std::int16_t>(In(Kw::CropRight)), 1095);
    panel->Increment(In(Kw::CropRight), I16(-10));
    EXPECT_THAT((std::array{Word(In(Kw::CropRight)), Word(In(Kw::CropLeft))}), ElementsAre(1105, 2990));
}

TEST_F(ScalerTest, ZoomIsReportedOnlyWhenAConversionResetsIt)
{
    panel->Set(In(Kw::Zoom), I16(500));
    panel->Set(In(Kw::Size), I16(600));
    // Twenty fields leave time for any feedback, so silence here means that changing the size does
    // not report the zoom.
    RunFields(20);
    EXPECT_FALSE(panel->HasHeard(In(Kw::Zoom)));
    EXPECT_EQ(Word(In(Kw::Zoom)), 500);

    panel->Set(In(Kw::AspectRatioConversion), 2);
    EXPECT_EQ(panel->Feedback<std::int16_t>(In(Kw::Zoom)), 0);
    EXPECT_EQ(Word(In(Kw::Size)), 600);
}

TEST_F(ScalerTest, TheSwitcherSideFollowsTheSystemStandardAndTheLimiterTheApplication)
{
    constexpr Target kOutputScalersInput{kOutputScalerCd, 12, Kw::InputVideoStandard};
    EXPECT_EQ(Word(kOutputScalersInput), static_cast<int>(GetCurrentStandard())) << "from the first start on";
    panel->Set({0x23, 0, AppSettingsKeyword::ColorLimit}, I16(1234));
    panel->Set(In(Kw::ColorBGNDLimit), I16(1));
    panel->Set(In(Kw::OutputVideoStandard), U16(0x25));
    panel->Set(In(Kw::DefaultSetting), U16(ScalerGroup::All));
    EXPECT_EQ(Word(In(Kw::InputVideoStandard)), 0x102);
    EXPECT_EQ(Word(In(Kw::OutputVideoStandard)), static_cast<int>(GetCurrentStandard()));
    EXPECT_NE(GetCurrentStandard(), EVideoStandard::Automatic);
    // Recalling a set brings the application's 1234, not the 1 that was set on the scaler above.
    panel->Set(In(Kw::RecallSetting), 0);
    EXPECT_EQ(Word(In(Kw::ColorBGNDLimit)), 1234);

    panel->Set({kEnvironmentObject, EnvironmentKeyword::Standard}, U16(0x102));
    RunSeconds(2);
    EXPECT_THAT((std::array{Word(In(Kw::OutputVideoStandard)), Word(kOutputScalersInput)}),
                ElementsAre(0x102, 0x102));
}

}  // namespace
}  // namespace mixer
