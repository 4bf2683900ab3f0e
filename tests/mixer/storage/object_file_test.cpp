#include "mixer/storage/files/object_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <string>

#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/default_file_driver.h"
#include "platform/io/io.h"
#include "platform/kernel/clock.h"
#include "platform/net/tftp.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using namespace std::string_literals;

const std::string kHeader = "DEVICE:JX48\r\nLIST\r\nBIN_OBJECT\r\nVERSION: 1.0\r\n\0\x03\0\0\0"s;

class ObjectFileTest : public test::FrameTest
{
protected:
    ObjectFileTest() : FrameTest(Stage::Started) {}

    void SetUp() override
    {
        FrameTest::SetUp();
        area.fill('.');
        device = Create();
        os::tftpdDirectoryAdd("/list");
    }

    OBJ_DEV* Create()
    {
        return CObjectFile::GetInstance()->ObjDeviceCreate({.name = "/list.bin",
                                                            .area = area,
                                                            .sema = semMVideoObject,
                                                            .objNr = 3,
                                                            .fileType = "LIST",
                                                            .fileFormat = "BIN_OBJECT"});
    }

    std::string Area() const { return {area.begin(), area.end()}; }

    std::array<std::uint8_t, 2000> area{};
    OBJ_DEV* device = nullptr;
    test::TftpPeer client;
};

TEST_F(ObjectFileTest, AFileGoesOutAndComesBackInAnyPieces)
{
    EXPECT_EQ(client.Get("/list.bin"), kHeader + Area());

    // The version of a binary file is not looked at.
    std::string file = kHeader + "new";
    file.replace(file.find("1.0"), 3, "9.9");
    os::UniqueFd fd(os::open("/list.bin", O_WRONLY));
    for (const char byte : file) {
        ASSERT_EQ(os::write(fd.Get(), &byte, 1), 1);
    }
    area[3] = '!';
    EXPECT_EQ(Area().substr(0, 5), "...!.");
    EXPECT_EQ(fd.Close(), os::OK);
    EXPECT_EQ(Area().substr(0, 5), "new!.");
}

TEST_F(ObjectFileTest, ABrokenForeignOrOversizedFileChangesNothing)
{
    const std::string before = Area();
    client.BreakAfterBlocks(2);
    EXPECT_FALSE(client.Put("/list.bin", kHeader + std::string(2000, 'x')));
    RunFields(2);
    // The client hears the reason that the frame gives.
    for (const std::string& cut : {std::string(), kHeader.substr(0, 20)}) {
        EXPECT_FALSE(client.Put("/list.bin", cut));
        EXPECT_EQ(client.errorText, "received header incomplete") << cut.size();
    }
    EXPECT_FALSE(client.Put("/list.bin", "DEVICE:JX48\r\nOTHER\r\nBIN_OBJECT\r\n"));
    EXPECT_EQ(client.errorText, "received header FILE-TYPE illegal");
    ExpectError("FILE-TYPE illegal");
    EXPECT_FALSE(client.Put("/list.bin", kHeader + std::string(2001, 'x')));
    EXPECT_EQ(client.errorText, "illegal file size!");
    ExpectError("illegal file size!");
    EXPECT_EQ(Area(), before);

    EXPECT_TRUE(client.Put("/list.bin", kHeader + std::string(2000, 'x')));
    EXPECT_EQ(Area(), std::string(2000, 'x'));
}

TEST_F(ObjectFileTest, TheServerListsTheNamesThatCanBeFetched)
{
    const std::string listing = Shell("tftpdShow");
    EXPECT_THAT(listing, testing::HasSubstr("\n  /list.bin\n"));
    EXPECT_THAT(listing, testing::HasSubstr("\n  /state_mf.bin\n"));
    EXPECT_THAT(listing, testing::Not(testing::HasSubstr("\n  /state_mf\n")));
    EXPECT_EQ(client.Get("/state_mf.bin").has_value(), true);

    // A device that refuses the name tells the client why.
    EXPECT_FALSE(client.Get("/TE_EFF").has_value());
    EXPECT_EQ(client.errorText, "illegal object file name!");
    ExpectError("illegal object file name!");
    ExpectError("spec. filedriver Open() failure!");
}

TEST_F(ObjectFileTest, OpensAreRefusedWhileBusyDuringStartUpAndUnderStrangeNames)
{
    const auto failure = [](const char* path) { return os::UniqueFd(os::open(path, O_RDONLY)) ? 0 : errno; };
    {
        const os::UniqueFd first(os::open("/list.bin", O_RDONLY));
        EXPECT_EQ(failure("/list.bin"), EACCES);
        EXPECT_FALSE(client.Get("/list.bin").has_value());
        EXPECT_EQ(client.errorText, "Open Object File blocked / already opened!");
    }
    EXPECT_EQ(failure("/list.bin.mf1"), 0);
    EXPECT_EQ(failure("/list.bin.bak"), ENAMETOOLONG);
    EXPECT_FALSE(client.Get("/list.bin.bak").has_value());
    EXPECT_EQ(client.errorText, "File not found");
    EXPECT_EQ(failure("/fr_meta.bak"), 0);
    // The loader's name is the loader's only in its own opens; from anyone else it is a strange name.
    EXPECT_EQ(failure("/list.bin-APP_LOAD-"), ENAMETOOLONG);
    EXPECT_FALSE(client.Get("/list.bin-APP_LOAD-").has_value());
    {
        const AppLoaderOpens asTheLoader;
        EXPECT_EQ(failure("/list.bin-APP_LOAD-"), 0);
    }
    EXPECT_EQ(failure("/list.bin-APP_LOAD-"), ENAMETOOLONG);

    operationPhase = OP_INIT;
    EXPECT_EQ(failure("/list.bin"), EACCES);
    EXPECT_FALSE(client.Get("/list.bin").has_value());
    EXPECT_EQ(client.errorText, "the frame is not in normal operation");
    operationPhase = OP_NORMAL;
}

// The effect devices pick the effect by the name behind theirs; one too long to keep is refused, where it
// would otherwise reach the effect named before.
TEST_F(ObjectFileTest, AnEffectDeviceRefusesANameTooLongToKeep)
{
    const auto failure = [](const std::string& path) {
        return os::UniqueFd(os::open(path.c_str(), O_RDONLY)) ? 0 : errno;
    };
    for (const char* type : {"tl_eff", "TE_EFFS"}) {
        OBJ_DEV* effects = CObjectFile::GetInstance()->ObjDeviceCreate(
            {.name = "/effects", .includeHeader = false, .fileType = type, .fileFormat = "TLEF_BIN"});
        ASSERT_NE(effects, nullptr);
        EXPECT_EQ(failure("/effects/" + std::string(31, 'e')), ENAMETOOLONG) << type;
        EXPECT_EQ(failure("/effects0eff012.qte"), 0) << type;
        CObjectFile::GetInstance()->ObjDeviceDelete(effects);
    }
}

// Applying an application file checks the application's name, which deletes its files and creates them anew.
TEST_F(ObjectFileTest, ADeviceMayBeDeletedAndCreatedAnewWhileItIsOpen)
{
    for (const bool createAnew : {true, false}) {
        os::UniqueFd fd(os::open("/list.bin", O_WRONLY));
        CObjectFile::GetInstance()->ObjDeviceDelete(device);
        EXPECT_EQ(os::open("/list.bin", O_RDONLY), os::ERROR);
        if (createAnew) {
            device = Create();
        }
        const std::string file = kHeader + (createAnew ? "A" : "B");
        os::write(fd.Get(), file.data(), file.size());
        EXPECT_EQ(fd.Close(), os::OK);
        EXPECT_EQ(area[0], file.back());
        EXPECT_EQ(client.Get("/list.bin").has_value(), createAnew);
    }
    EXPECT_NE(Create(), nullptr);
}

TEST_F(ObjectFileTest, ADriverMayDeleteItsOwnDeviceAsItCloses)
{
    struct SelfDeleting : CDefaultFiledriver
    {
        explicit SelfDeleting(OBJ_DEV*& own) : device(own) {}
        int Close(bool, int) override
        {
            device = CObjectFile::GetInstance()->ObjDeviceDelete(device);
            return 0;
        }
        OBJ_DEV*& device;
    };
    FileDriverRegistration{
        "LIST", [this](const ObjectDeviceSpec&) { return std::make_shared<SelfDeleting>(device); }};

    EXPECT_TRUE(client.Put("/list.bin", kHeader));
    EXPECT_EQ(device, nullptr);
    EXPECT_FALSE(client.Get("/list.bin"));
}

// A device whose area the video objects' lock guards takes that lock as every other task does: a transfer
// that comes in the middle of a request in slices, at its open or at its close, waits for the request's end
// instead of copying the area in one of the request's gaps.
TEST_F(ObjectFileTest, ATransferInTheMiddleOfARequestInSlicesWaitsForItsEnd)
{
    std::uint32_t requestEnd = 0;
    const auto startRequest = [&] {
        requestEnd = 0;
        const os::TASK_ID requester = os::taskSpawn("tRequest", 100, 0, 0, [&] {
            CFieldSlices::ServesRequests(os::taskIdSelf());
            const VideoLock lock;
            CFieldSlices slices(1, &area);
            for (int unit = 0; unit < 6; ++unit) {
                slices.Step();
            }
            requestEnd = os::tickGet();
        });
        ASSERT_NE(requester, os::ERROR);
        ASSERT_TRUE(RunUntil([] { return CFieldSlices::Busy(); }, 5));
    };
    const auto transfer = [&](const std::function<void()>& work) {
        std::uint32_t done = 0;
        ASSERT_NE(os::taskSpawn("tTransfer", 150, 0, 0,
                                [&] {
                                    work();
                                    done = os::tickGet();
                                }),
                  os::ERROR);
        RunFields(2);
        EXPECT_TRUE(CFieldSlices::Busy());
        EXPECT_EQ(done, 0U) << "the transfer waits while the request goes on";
        EXPECT_EQ(Area().substr(0, 3), "...");
        ASSERT_TRUE(RunUntil([&] { return done != 0; }, 50));
        EXPECT_GE(done, requestEnd) << "the transfer went on after the request's end";
        const os::TASK_ID editor = os::taskNameToId("tAtlEditor");
        CFieldSlices::ServesRequests(editor == os::ERROR ? 0 : editor);
    };

    startRequest();
    std::string read;
    transfer([&] {
        const os::UniqueFd fd(os::open("/list.bin", O_RDONLY));
        std::array<char, 64> bytes{};
        read.assign(bytes.data(),
                    std::max(0, static_cast<int>(os::read(fd.Get(), bytes.data(), bytes.size()))));
    });
    EXPECT_EQ(read, kHeader) << "the header comes in a read of its own";

    os::UniqueFd fd(os::open("/list.bin", O_WRONLY));
    const std::string file = kHeader + "new";
    ASSERT_EQ(os::write(fd.Get(), file.data(), file.size()), static_cast<int>(file.size()));
    startRequest();
    int closed = os::ERROR;
    transfer([&] { closed = fd.Close(); });
    EXPECT_EQ(closed, os::OK);
    EXPECT_EQ(Area().substr(0, 3), "new");
}

// A request in slices may run longer than a close would wait for a holder of the lock: the close waits for
// the request's end and takes the file, where counting that wait against its timeout lost the file.
TEST_F(ObjectFileTest, ACloseBehindARequestInSlicesLongerThanItsTimeoutTakesTheFile)
{
    constexpr int kRequestFields = 160;  // longer than the close's wait for a holder
    std::uint32_t requestEnd = 0;
    os::UniqueFd fd(os::open("/list.bin", O_WRONLY));
    const std::string file = kHeader + "new";
    ASSERT_EQ(os::write(fd.Get(), file.data(), file.size()), static_cast<int>(file.size()));
    ASSERT_NE(os::taskSpawn("tRequest", 100, 0, 0,
                            [&] {
                                CFieldSlices::ServesRequests(os::taskIdSelf());
                                const VideoLock lock;
                                CFieldSlices slices(1, &area);
                                for (int unit = 0; unit < kRequestFields; ++unit) {
                                    slices.Step();
                                }
                                requestEnd = os::tickGet();
                            }),
              os::ERROR);
    ASSERT_TRUE(RunUntil([] { return CFieldSlices::Busy(); }, 5));
    int closed = os::ERROR;
    std::uint32_t done = 0;
    ASSERT_NE(os::taskSpawn("tTransfer", 150, 0, 0,
                            [&] {
                                closed = fd.Close();
                                done = os::tickGet();
                            }),
              os::ERROR);
    ASSERT_TRUE(RunUntil([&] { return done != 0; }, 2 * kRequestFields));
    const os::TASK_ID editor = os::taskNameToId("tAtlEditor");
    CFieldSlices::ServesRequests(editor == os::ERROR ? 0 : editor);
    EXPECT_GE(done, requestEnd) << "the close went on after the request's end";
    EXPECT_EQ(closed, os::OK);
    EXPECT_EQ(Area().substr(0, 3), "new");
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace
}  // namespace mixer
