/*
 * Checks the rules of one substitution table from three sides: set by a panel, carried by the
 * application file, and restored with the application area. Each test adds rules with AddRule and
 * then asks Taken what a bus would really select. An input that comes back unchanged means that no
 * rule applies to it.
 */
#include "mixer/video/sources/src_subst_table.h"

#include "mixer/core/actuation/actuate.h"
#include "mixer/video/sources/input_keywords.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/ini_sections.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using test::Bytes;

constexpr test::Target kRule{Cd::Substitution, 3, SubstitutionKeyword::SrcSubst};

class SubstitutionTest : public test::FrameTest
{
protected:
    // What a bus that uses table 3 takes when it is asked for `value`.
    static int Taken(std::uint8_t value, EArgClass ac = AC_ABSOLUTE)
    {
        CActuate& actuator = *CActuate::GetInstance();
        actuator.SetSubstitutionTables(Bytes{kRule.co, 0, 0, 0, 0, 0, 0, 0, 0});
        // The bus stands on input 2, so a step of 1 leads to 3. A rule for source 1 that wrongly
        // caught steps would give its substitute instead.
        _TVideoInputNumber bus{2};
        return actuator.InputNumber(bus, {value}, ac).input;
    }

    void AddRule(_TVideoInputNumber source, _TVideoInputNumber substitute)
    {
        panel->Set(kRule, source, substitute);
    }
};

TEST_F(SubstitutionTest, ARuleRedirectsASetButNotAStepAndSurvivesARestart)
{
    AddRule({1, {0x11, 0x22}, 0x33}, {17});
    EXPECT_EQ(panel->Feedback<Bytes>(kRule), (Bytes{1, 0, 0, 0, 17, 0, 0, 0}));
    Restart();
    EXPECT_EQ(Taken(1), 17);
    EXPECT_EQ(Taken(1, AC_INCREMENT), 3);

    // A source that stands for itself removes its rule, and the feedback then carries 0xFF in all
    // four substitute bytes.
    AddRule({1}, {1});
    EXPECT_EQ(panel->Feedback<Bytes>(kRule), (Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Taken(1), 1);
}

TEST_F(SubstitutionTest, AnUnlistedSourceMakesNoRule)
{
    // An unlisted number is refused on either side of a rule, and so is a message with five of its
    // eight bytes.
    AddRule({0x70}, {9});
    AddRule({5}, {0x70});
    panel->Set(kRule, Bytes{6, 0, 0, 0, 9});
    EXPECT_EQ(Taken(kBlackInput), kBlackInput);
    EXPECT_EQ(Taken(5), 5);
    EXPECT_EQ(Taken(6), 6);
}

TEST_F(SubstitutionTest, RulesTravelInTheApplicationFile)
{
    AddRule({5}, {17});
    test::TftpPeer client;
    const test::IniFile file(client.Get("/appli/default/appli.ini").value_or(""));
    const test::IniFile::KeyTexts keys = file.Keys();
    EXPECT_EQ(keys.at({"SUBSTAB3", "TableName"}), "TableName = \"SUBSTAB3\"\r\n");
    ASSERT_EQ(keys.at({"SUBSTAB3", "Subst1"}), "Subst1 = \"0x05 0x00 0x00 0x00 0x11 0x00 0x00 0x00\"\r\n");

    // Numbers are read as hexadecimal even without a prefix, so 12 gives 0x12. Subst256 lies past
    // the last rule and Subst2 has only seven bytes, so 7 and 8 get no rule. Source 5 loses its
    // own because its line is gone.
    ASSERT_TRUE(
        client.Put("/appli/default/appli.ini",
                   file.With({"SUBSTAB3", "Subst1"}, "Subst255 = \"6 0 0 0 12 0 0 0\"\r\nSubst256 = \"7 0 0 "
                                                     "0 1 0 0 0\"\r\nSubst2 = \"8 0 0 0 1 0 0\"\r\n")));
    EXPECT_THAT((std::vector{Taken(5), Taken(6), Taken(7), Taken(8)}), testing::ElementsAre(5, 0x12, 7, 8));
}

// The application area, written back whole, brings back the rules it holds, and the lookups use them.
TEST_F(SubstitutionTest, TheApplicationAreaBringsItsRulesBack)
{
    AddRule({5}, {17});
    test::TftpPeer client;
    const std::string area = client.Get("/appli_mf.bin").value();
    // Both changes come after the area was fetched: one removes a rule it holds, the other adds
    // one it lacks. Writing it back has to undo both.
    AddRule({5}, {5});
    AddRule({6}, {18});
    ASSERT_EQ(Taken(5), 5);
    ASSERT_TRUE(client.Put("/appli_mf.bin", area));
    EXPECT_EQ(Taken(5), 17);
    EXPECT_EQ(Taken(6), 6);
}

}  // namespace
}  // namespace mixer
