/*
 * Checks how modules are found, chosen and loaded from the flash directories. DescriptorParser
 * picks descriptors out of a file's bytes, and the module manager builds its protocol and driver
 * tables from them. The tests write small text files as modules, start the manager or the whole
 * framework, and query the tables by name or through the shell. Files must be in place before the
 * scan; later changes show only after ProcessFlashAndProtocol.
 */
#include "framework/modules/mod_mgr_ic.h"
#include "framework/modules/module_descriptor.h"
#include "platform/io/directory.h"
#include "support/framework/framework_test.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using namespace rse;
using testing::HasSubstr;

const std::string kMarker = RSE_MODULE_MARKER;

// A descriptor counts only once it is closed. '&' lets the search go on to another one, while '#'
// ends it, so a second descriptor behind '#' is not found. A control character or an overlong text
// in a field discards that descriptor but not the ones after it, and '&' may also cut the fields
// short.
TEST(Descriptors, AreFoundAmongOtherBytes)
{
    const std::string whole = kMarker + "one#p#c#v#d#";
    const std::string other = kMarker + "two#p#c#v#d#";
    const struct
    {
        std::string file;
        std::string found;  // configuration and driver of each
    } cases[] = {
        {"code" + whole + "#", "one: "},
        {whole + "&code" + other + "/drv/x#\t#", "one: two:/drv/x "},
        {whole + "#" + other + "#", "one: "},
        {whole, ""},
        {kMarker.front() + whole + "#", ""},
        {kMarker + "o\tne#p#c#v#d##" + other + "#", "two: "},
        {kMarker + std::string(100, 'x') + "#p#c#v#d##", ""},
        {kMarker + "short#p#&" + other + "#", "short: two: "},
    };
    for (const auto& [file, expected] : cases) {
        DescriptorParser parser;
        // Fed in pieces of 7 characters, so that markers and fields are split between calls and
        // the parser has to carry its state across them.
        for (std::size_t i = 0; i < file.size(); i += 7) {
            parser.Feed(file.substr(i, 7));
        }
        std::string found;
        for (const ModuleDescriptor& descriptor : parser.Descriptors()) {
            found += descriptor.protocol.configName + ':' + descriptor.appliDrvCepPro + ' ';
        }
        EXPECT_EQ(found, expected) << file;
    }
}

using Modules = FrameworkTest;

TEST_F(Modules, TheHighestVersionIsChosenAndARescanFollowsTheFiles)
{
    const std::string application = kMarker + "/a#p#/app/a#v#d#/drv/x##";
    WriteFile("/flash/appli/a.10", application);
    WriteFile("/flash/appli/a.9", application);
    WriteFile("/flash/appli/folder/b.1", application);
    WriteFile("/flash/drv/x.1", kMarker + "/x#p#/drv/x#v#d##");
    WriteFile("/flash/drv/plain", "no descriptor");
    ASSERT_TRUE(ModMgrStart());
    RunFields(1);
    CModMgrIc& modules = *CModMgrIc::GetInstance();
    EXPECT_EQ(modules.SearchForConfigName("/a")->file.fileName, "a.10");
    // The two relations are the application a.10 and the driver file x.1. With both files removed,
    // a.9 takes over and is the one relation left; without a.9 the entry disappears.
    EXPECT_EQ(modules.SearchForDrvProCep("/drv/x")->relationCount, 2);
    EXPECT_THAT(Shell("ModMgrDrvShow"), HasSubstr("Filename:                   plain"));

    // Too small a buffer is reported as a failure, yet the part already written and its length
    // remain valid.
    Bytes list(7);
    std::size_t length = 0;
    EXPECT_EQ(modules.FormulateConfigList(list, length), kFailed);
    EXPECT_EQ(Bytes(list.begin(), list.begin() + length), (Bytes{1, '/', 'a', 0}));

    os::remove("/flash/appli/a.10");
    os::remove("/flash/drv/x.1");
    modules.ProcessFlashAndProtocol();
    EXPECT_EQ(modules.SearchForConfigName("/a")->file.fileName, "a.9");
    ASSERT_NE(modules.SearchForDrvProCep("/drv/x"), nullptr);
    EXPECT_EQ(modules.SearchForDrvProCep("/drv/x")->relationCount, 1);

    os::remove("/flash/appli/a.9");
    modules.ProcessFlashAndProtocol();
    EXPECT_EQ(modules.SearchForDrvProCep("/drv/x"), nullptr);
    EXPECT_THAT(Shell("ModMgrShow"), HasSubstr("No Protocol is allocated"));
}

TEST_F(Modules, TheDriverModuleIsLoadedBeforeItsApplication)
{
    Install(SAMPLE_PLUGIN, "/flash/drv/sample.12");
    // This is plain text, not a loadable object, so its start routine, whose name is built from
    // the file name, cannot be found. The driver it names is loaded before that point and
    // therefore stays listed.
    WriteFile("/flash/appli/user.1", kMarker + "/user#p#/app/user#v#d#/app/sample/frames##");
    StartFramework();
    EXPECT_THAT(Shell("StartLoader \"user.1\""), HasSubstr("Search USER_V1Start__Fv in file user.1 failed"));
    EXPECT_THAT(Shell("ShowProtocolDrv"), HasSubstr("SAMPLE_DRIVER"));
}

TEST_F(Modules, TheFrameworkStartsWithoutItsDriverDirectory)
{
    // The missing directory makes the manager's setup fail, but Boot still completes and the host
    // gets an empty protocol list instead of no answer.
    os::rmdir("/flash/drv");
    Boot();
    const std::string console = TakeConsole();
    EXPECT_THAT(console, HasSubstr("Fill of the driver structure failed"));
    EXPECT_THAT(console, HasSubstr("The ModMgr did not report setup complete."));
    EXPECT_TRUE(host.ListProtocols().empty());
}

}  // namespace
}  // namespace test
