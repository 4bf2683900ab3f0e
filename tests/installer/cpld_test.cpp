#include "installer/slave.h"
#include "master.h"
#include "platform/board/cpld.h"
#include "platform/board/reset.h"
#include "platform/io/directory.h"
#include "platform/sim/controller.h"
#include "platform/sim/cpld_programmer.h"
#include "platform/sim/video_frame.h"

#include <gmock/gmock.h>

#include <functional>

namespace test {
namespace {

using namespace installer;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr int kUpdateFields = 600;

std::uint16_t Record(os::STATUS (*get)(int, std::uint16_t*), int board)
{
    std::uint16_t value = 0;
    EXPECT_EQ(get(board, &value), os::OK);
    return value;
}

// Software with a newer image for the first bank board.
Package WithNewerImage()
{
    Package package = Software();
    package.erase("firmware/rb5814.001");
    AddCpldImage(package, "5814.002");
    return package;
}

void AddImage(const std::string& number)
{
    Package package;
    AddCpldImage(package, number);
    for (const auto& [path, contents] : package)
        PlatformTest::WriteFile("/flash/" + path, contents);
}

class CpldTest : public InstallerTest
{
protected:
    // The two values with which the slave ends the update.
    std::pair<int, int> AwaitOutcome()
    {
        EXPECT_EQ(Await(kInfo, 114).value().Number(0, 4), 0);
        const Message end = Await(kInfo, 114, kUpdateFields).value();
        return {end.Number(0, 4), end.Number(4, 4)};
    }
};

TEST_F(CpldTest, ConfirmedUpdateReportsProgressAndWritesTheEeprom)
{
    StartSlave();
    PrepareAndCopy(WithNewerImage());
    EXPECT_EQ(Finish(), 2);
    EXPECT_EQ(Record(sysCPLDSWIndexGet, 1), 1);

    Send(6, {3});
    FollowReset();
    EXPECT_EQ(Await(kReply, 129).value().parameters, (Bytes{4, 0}));
    EXPECT_EQ(Await(kInfo, 113, 100).value().Text(12), "rb5814.002");

    // Meanwhile the slave only says that it lives, whoever is asked.
    Send(65);
    Send(2, {1}, kCommand, {2, 0, 1, 2, 3, 4});
    EXPECT_TRUE(Await(kReply, 130, 0));
    EXPECT_FALSE(Await(kReply, 193, 0));

    EXPECT_EQ(AwaitOutcome(), std::pair(1, 0));
    std::vector<int> progress;
    while (const auto info = Await(kInfo, 113))
        progress.push_back(info->Number(0, 4));
    ASSERT_GE(progress.size(), 4U);
    EXPECT_EQ(progress.back(), -1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end() - 1));
    EXPECT_THAT(os::sim::Programmer().programmed, ElementsAre("/flash/firmware/rb5814.002"));

    Send(6, {2});
    FollowReset();
    EXPECT_FALSE(Await(kInfo, 114));
    EXPECT_THAT(Shell("sysCPLDI2CShow"),
                HasSubstr("1       5813        5814          0002             0000\n"));
}

TEST_F(CpldTest, UnknownBoardMakesTheUpdateDoubtful)
{
    sysHWVersionIdentSet(2, 0);
    sysCPLDSWIdentSet(2, 0);
    StartSlave();
    PrepareAndCopy(Software());
    EXPECT_EQ(Finish(), 3);
}

TEST_F(CpldTest, ForcedUpdateProgramsEveryBoard)
{
    StartSlave();
    Shell("sysCPLDUpdateForce");
    FollowReset();
    EXPECT_TRUE(RunUntil([] { return os::sim::Programmer().programmed.size() == 3; }, kUpdateFields));
}

TEST_F(CpldTest, ControlPanelWaitsForItsScreen)
{
    os::sim::Controller().deviceGroup = 2;
    os::sysGPRSet(0xC1);
    StartSlave();
    RunSeconds(31);
    EXPECT_THAT(TakeConsole(), HasSubstr("ERROR: timeout waiting for GUI.\nCSlave::CheckTask\n"));
    EXPECT_EQ(os::sysGPRGet(), 0x01);
    EXPECT_TRUE(os::sim::Programmer().programmed.empty());
}

struct Case
{
    const char* name;
    std::function<void()> prepare;
    int result;
    std::vector<std::string> programmed;
    std::function<void()> check = [] {};
};

void PrintTo(const Case& row, std::ostream* out)
{
    *out << row.name;
}

// The first bank board is behind its image in each case.
class CpldCaseTest : public CpldTest, public testing::WithParamInterface<Case>
{
};

TEST_P(CpldCaseTest, EndsAsExpected)
{
    StartSlave();
    Send(6, {3});
    ASSERT_TRUE(ResetRequested());
    installer::CSlave::DeleteInstance();
    Reset();

    sysCPLDSWIndexSet(1, 0xFFFF);
    GetParam().prepare();
    StartSlave();
    const int result = GetParam().result;
    EXPECT_EQ(AwaitOutcome(), std::pair(result == 0 ? 1 : -1, result));

    std::vector<std::string> programmed;
    for (const std::string& path : os::sim::Programmer().programmed)
        programmed.push_back(path.substr(path.rfind('/') + 1));
    EXPECT_EQ(programmed, GetParam().programmed);
    if (result != 0) {
        EXPECT_EQ(Record(sysCPLDSWIndexGet, 1), 0xFFFF);
    }
    EXPECT_TRUE(os::HWAccessForbidden == 0 && os::PlxDevice.interruptsEnabled);
    GetParam().check();
}

const Case kCases[] = {
    {"NoImage", [] { os::remove("/flash/firmware/rb5814.001"); }, -1, {}},
    {"ImageOfAnotherFamily", [] { sysCPLDMinSWIndexSet(1, 100); }, -1, {}},
    {"UnknownDevice", [] { os::sim::Controller().deviceType = 0x777; }, -2, {}},
    {"EepromCannotBeWritten", [] { os::sim::Frame().Eeprom(1).FailWrites(true); }, -2, {"rb5814.001"}},
    {"BadChecksum", [] { PlatformTest::WriteFile("/flash/firmware/cs5814.001", "1"); }, -3, {}},
    {"NoProgrammer", [] { os::sim::Programmer().available = false; }, -4, {}},
    {"ProgrammingFails", [] { os::sim::Programmer().failure = 17; }, 17, {}},
    {"Prototype", [] { sysCPLDMinSWIndexSet(0, 666); }, 0, {}},
    {"RackWithoutUpdate", [] { os::sim::Controller().rackType = 0x11; }, 0, {}},
    {"MinimumIndexIsRoundedDown",
     [] {
         sysCPLDMinSWIndexSet(1, 250);
         AddImage("5814.203");
     },
     0,
     {"rb5814.203"},
     [] { EXPECT_EQ(Record(sysCPLDMinSWIndexGet, 1), 200); }},
    {"EarlierIdentityWithNewBridge",
     [] {
         sysHWVersionIdentSet(0, 6172);
         sysCPLDSWIdentSet(0, 6173);
         os::PlxDevice.revision = 0xBA;
         AddImage("6183ba.001");
     },
     0,
     {"rb6183ba.001", "rb5814.001"},
     [] { EXPECT_EQ(Record(sysHWVersionIdentGet, 0), 6182); }},
    {"VariantOfTheFirstBoard",
     [] {
         sysHWVersionIdentSet(0, 6186);
         sysCPLDSWIndexSet(0, 0);
         AddImage("6183b.001");
     },
     0,
     {"rb6183b.001", "rb5814.001"}},
};

INSTANTIATE_TEST_SUITE_P(, CpldCaseTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace test
