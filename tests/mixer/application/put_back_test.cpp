#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <string>

namespace mixer {
namespace {

// A file fetched from a fresh frame and put back unchanged changes no byte of the records.
class PutBackTest : public test::FrameTest
{
protected:
    static std::string Fetch(const char* name) { return test::TftpPeer().Get(name).value_or(""); }

    // The places where two fetches of one area file differ, as "byte: old -> new".
    static std::string Changes(const std::string& before, const std::string& after)
    {
        std::string changes;
        if (before.size() != after.size()) {
            return "size " + std::to_string(before.size()) + " -> " + std::to_string(after.size());
        }
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] != after[i]) {
                changes += std::to_string(i) + ": " + std::to_string(static_cast<unsigned char>(before[i])) +
                           " -> " + std::to_string(static_cast<unsigned char>(after[i])) + "\n";
            }
        }
        return changes;
    }
};

TEST_F(PutBackTest, AnUnchangedStateFileChangesNoRecord)
{
    const std::string state = Fetch("/state_mf.bin");
    ASSERT_FALSE(state.empty());
    ASSERT_TRUE(test::TftpPeer().Put("/state_mf.bin", state));
    RunFields(2);
    EXPECT_EQ(Changes(state, Fetch("/state_mf.bin")), "");
}

TEST_F(PutBackTest, AnUnchangedApplicationFileChangesNoRecord)
{
    const std::string records = Fetch("/appli_mf.bin");
    const std::string ini = Fetch("/appli/default/appli.ini");
    ASSERT_FALSE(ini.empty());
    ASSERT_TRUE(test::TftpPeer().Put("/appli/default/appli.ini", ini));
    RunFields(2);
    EXPECT_EQ(Changes(records, Fetch("/appli_mf.bin")), "");
    Restart();
    EXPECT_EQ(Changes(records, Fetch("/appli_mf.bin")), "");
}

}  // namespace
}  // namespace mixer
