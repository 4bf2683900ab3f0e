/*
 * Checks through panel messages who may administer the user list, what limits apply to names and
 * to the number of users, and how a password is changed. Requests go out from a TestPanel, and the
 * tests compare the acknowledgement or the echoed value with the expected bytes. The requester
 * named in a message counts only if that user is logged in at the sending panel, so the first
 * administrator comes from a shell command, which needs no login.
 */
#include "mixer/system/system.h"
#include "mixer/system/users/user_list.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr Target System(SystemKeyword keyword)
{
    return {kSystemObject, keyword};
}

class UsersTest : public FrameTest
{
protected:
    UsersTest() : FrameTest(Stage::Started) {}

    void LoginAsBoss()
    {
        ASSERT_EQ(ShellValue("UserInstall \"boss\", \"secret\", 8"), 0);
        panel->Set(System(SystemKeyword::LoginUser), "boss", "secret");
    }

    // The value of the acknowledgement.
    static Bytes Install(TestPanel& from, std::string_view requester, std::string_view name,
                         int privileges = 1)
    {
        // The acknowledgement starts with a result code: 0 is success, 2 a full list, 3 a name
        // already taken and 0xFF a refusal.
        const Message request{ArgClass::Absolute, System(SystemKeyword::InstallUser),
                              Pack(requester, name, 0, "word", 0, privileges)};
        // The at(0) throws when no acknowledgement came, so a missing answer fails the test
        // instead of reading past the end.
        return from.Ask(request, System(SystemKeyword::InstallUserAck)).at(0);
    }

    std::vector<Bytes> Ask(SystemKeyword keyword, const Bytes& value)
    {
        return panel->Ask({ArgClass::Absolute, System(keyword), value}, System(keyword));
    }

    static CUserList& Users() { return CSystem::GetInstance()->Users(); }
};

TEST_F(UsersTest, AdministrationNeedsALoginFromThatPanel)
{
    EXPECT_EQ(Install(*panel, "boss", "eve"), Pack(0xFF, "", 0));

    Shell("UserInstall \"boss\", \"secret\", 8");
    EXPECT_EQ(Install(*panel, "boss", "eve"), Pack(0xFF, "boss", 8));
    panel->Set(System(SystemKeyword::LoginUser), "boss", "guess");
    EXPECT_EQ(Install(*panel, "boss", "eve").front(), 0xFF);

    panel->Set(System(SystemKeyword::LoginUser), "boss", "secret");
    TestPanel other("127.0.0.21");
    EXPECT_EQ(Install(other, "boss", "eve").front(), 0xFF);
    // The other panel has no login for boss, so this removal is ignored; the next install,
    // requested by boss, proves it.
    other.Set(System(SystemKeyword::DeinstallUser), "boss", "boss");
    EXPECT_EQ(Install(*panel, "boss", "ann"), Pack(0, "ann", 1));

    // Ann can log in, but lacks the privilege.
    other.Set(System(SystemKeyword::LoginUser), "ann", "word");
    EXPECT_EQ(Install(other, "ann", "eve").front(), 0xFF);
    EXPECT_THAT(Ask(SystemKeyword::ChangePrivilege, Pack("ann", "ann", 8)), ElementsAre(Pack(3)));
    EXPECT_THAT(Ask(SystemKeyword::ChangePrivilege, Pack("boss", "ann", 8)),
                ElementsAre(Pack("boss", "ann", 8)));
    EXPECT_EQ(Install(other, "ann", "bob").front(), 0);

    // A new user of the same name does not inherit her login.
    panel->Set(System(SystemKeyword::DeinstallUser), "boss", "ann");
    Install(*panel, "boss", "ann", 8);
    EXPECT_EQ(Install(other, "ann", "eve").front(), 0xFF);
}

TEST_F(UsersTest, NamesAreCutUniqueAndLimitedInNumber)
{
    LoginAsBoss();
    const std::string longName(40, 'n');
    EXPECT_EQ(Install(*panel, "boss", longName), Pack(0, longName.substr(0, 32), 1));
    // Cut to 32 characters, this name equals the one just installed, hence code 3 for a duplicate.
    EXPECT_EQ(Install(*panel, "boss", longName.substr(0, 35)).front(), 3);
    EXPECT_EQ(Install(*panel, "boss", "BOSS").front(), 0);
    // Three users exist here (boss, the long name, BOSS), and 3 to 24 add 22 more, which fills the
    // list at 25.
    for (int user = 3; user < 25; ++user) {
        Install(*panel, "boss", std::to_string(user));
    }
    EXPECT_EQ(Install(*panel, "boss", "one more"), Pack(2, "24", 1));
}

TEST_F(UsersTest, APasswordChangeNeedsTheOldOneAndEchoesNeither)
{
    LoginAsBoss();
    EXPECT_THAT(Ask(SystemKeyword::ChangePassword, Pack("boss", "guess", "new")), IsEmpty());
    EXPECT_THAT(Ask(SystemKeyword::ChangePassword, Pack("boss", "secret", 9, 'n')), IsEmpty());
    EXPECT_THAT(Ask(SystemKeyword::ChangePassword, Pack("boss", "secret", "new")),
                ElementsAre(Pack("boss", "", "")));
    EXPECT_EQ(Users().Login("boss", "secret", 1), LoginResult::WrongPassword);
    EXPECT_EQ(Users().Login("boss", "new", 1), LoginResult::Granted);
}

}  // namespace
}  // namespace mixer
