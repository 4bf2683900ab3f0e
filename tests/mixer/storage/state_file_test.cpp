#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/file_driver.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/storage/files/ram_files.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/io.h"
#include "platform/io/stream.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

constexpr _TCmdDestObj kDial{0x70, 1};
constexpr test::Target kLevel{kDial, 1};
constexpr int kMaxLevel = 10;
constexpr const char* kStateFile = "/appli/probe/state.bin";

// The least that has state: one checked value, which it takes to its hardware. Its record is the area's last.
class Dial : public CVideoObject
{
public:
    Dial() { UseKeywords(kwFuncDial); }

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override
    {
        m_tCdCo = cdCo;
        m_level = AllocateState<std::uint8_t>(state, cdCo, "Dial");
        return m_level != nullptr;
    }
    int RecallExtra(ByteSpan stored, std::uint16_t) override { return RecallBlock(stored, {m_level, 1}, 0); }
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_level, init, 0); }

    int driven = -1;

private:
    static const KeywordTable<Dial> kwFuncDial;

    void KwLevel(CVideoObjectMsg& msg)
    {
        Handle(msg, Index{*m_level, kMaxLevel}, [this] { driven = *m_level; });
    }

    std::uint8_t* m_level = nullptr;
};

const KeywordTable<Dial> Dial::kwFuncDial{{1, Setting::Operational, &Dial::KwLevel}};

struct Loader : CDataBaseEntry, FileDriverKeeper
{
    int AddFileDriver(std::shared_ptr<CFileDriver> driver) override
    {
        drivers.push_back(std::move(driver));
        return 0;
    }

    void RemoveFileDriver(const CFileDriver& driver) override
    {
        std::erase_if(drivers, [&driver](const auto& kept) { return kept.get() == &driver; });
    }

    std::vector<std::shared_ptr<CFileDriver>> drivers;
};

class StateFileTest : public test::FrameTest
{
protected:
    StateFileTest() : FrameTest(Stage::Started) {}

    void SetUp() override
    {
        FrameTest::SetUp();
        Locked([this] {
            dial = Add<Dial>(kDial);
            dial->Init(kDial, CVideoState::GetInstance());
            files.Create("probe", 0, {});
        });
        panel->Set(kLevel, 3);
    }

    template <typename T>
    static T* Add(_TCmdDestObj cdCo)
    {
        auto object = std::make_unique<T>();
        T* const borrowed = object.get();
        CDataBase::GetInstance()->Register(cdCo, "PROBE", std::move(object), kDefaultApplication);
        CDataBase::GetInstance()->EndRegister();
        return borrowed;
    }

    Dial* dial = nullptr;
    ApplicationRamFiles files;
    test::TftpPeer client;
};

TEST_F(StateFileTest, AStoredStateReturnsAndReachesTheHardware)
{
    for (const char* name : {kStateFile, "/state_mf.bin"}) {
        SCOPED_TRACE(name);
        const std::string stored = client.Get(name).value();
        panel->Set(kLevel, 7);
        EXPECT_TRUE(client.Put(name, stored));
        EXPECT_EQ(panel->Read(kLevel), 3);
        EXPECT_EQ(dial->driven, 3);
    }
}

TEST_F(StateFileTest, ACutFileIsRefusedAndADamagedValueCorrected)
{
    for (const char* name : {kStateFile, "/state_mf.bin"}) {
        SCOPED_TRACE(name);
        std::string file = client.Get(name).value();
        panel->Set(kLevel, 7);
        EXPECT_FALSE(client.Put(name, file.substr(0, file.size() - 1)));
        EXPECT_EQ(TakeErrors().size(), 1u);
        EXPECT_EQ(panel->Read(kLevel), 7);

        file.back() = static_cast<char>(200);
        EXPECT_TRUE(client.Put(name, file));
        EXPECT_LE(panel->Read(kLevel), kMaxLevel);
        EXPECT_LE(dial->driven, kMaxLevel);
        TakeErrors();
    }
}

TEST_F(StateFileTest, AStateFileLargerThanTheBufferIsRefusedWithTheReason)
{
    const std::string file = client.Get(kStateFile).value();
    panel->Set(kLevel, 7);
    EXPECT_FALSE(
        client.Put(kStateFile, file + std::string(CVideoState::GetInstance()->GetStateBufferSize(), 'x')));
    EXPECT_EQ(client.errorText, "file larger than the state buffer");
    EXPECT_EQ(panel->Read(kLevel), 7);
}

TEST_F(StateFileTest, AnAreaFileWithOtherRecordsIsRefused)
{
    constexpr std::size_t kHeaderSize = 58;
    const std::string good = client.Get("/state_mf.bin").value();
    EXPECT_EQ(good.size(), kHeaderSize + CVideoState::GetInstance()->GetSize());

    // The first record's co, and its size.
    for (const std::size_t offset : {kHeaderSize + 1, kHeaderSize + 2}) {
        std::string file = good;
        file[offset] ^= 1;
        EXPECT_FALSE(client.Put("/state_mf.bin", file));
        ExpectError("does not match the records of VIDSTATE");
    }
    EXPECT_EQ(ShellValue("CheckState"), CVideoState::GetInstance()->GetObjectCount());
}

// The area holds what stands on air: a file that is refused leaves every byte of it as it was, also the bytes
// that came before the fault.
TEST_F(StateFileTest, AnAreaFileTooLongOrCutShortChangesNothing)
{
    const std::string good = client.Get("/state_mf.bin").value();
    panel->Set(kLevel, 7);
    const struct
    {
        std::string file;
        const char* error;
    } cases[] = {
        {good + std::string(1000, 'x'), "illegal file size!"},
        {good.substr(0, good.size() - 1), "does not match the records of VIDSTATE"},
    };
    for (const auto& [file, error] : cases) {
        SCOPED_TRACE(error);
        EXPECT_FALSE(client.Put("/state_mf.bin", file));
        ExpectError(error);
        RunFields(2);
        EXPECT_EQ(panel->Read(kLevel), 7);
        EXPECT_EQ(dial->driven, 7);
    }
}

// The emergency save needs that.
TEST_F(StateFileTest, TheAreaFilesCanBeReadWhileAnotherTaskHoldsTheLock)
{
    const os::TASK_ID holder = os::taskSpawn("tHolder", 90, 0, 10000, [] {
        const VideoLock lock;
        os::taskDelay(5);
    });
    for (const char* name : {"/state_mf.bin", "/appli_mf.bin", "/envir_mf.bin"}) {
        EXPECT_TRUE(os::readFile(name)) << name;
    }
    EXPECT_EQ(os::semOwner(semMVideoObject), holder);
    RunFields(6);
}

TEST_F(StateFileTest, AFileFromTheLoaderWaitsForItsPassesUnharmedByOtherTransfers)
{
    Loader* const loader = Add<Loader>({Cd::System, 3});
    // This task stands in for the loader, whose opens alone take the loader's name.
    const AppLoaderOpens asTheLoader;
    const std::string path = std::string(kStateFile) + "-APP_LOAD-";
    const std::string stored = ReadFile(path);
    EXPECT_TRUE(loader->drivers.empty());

    panel->Set(kLevel, 7);
    EXPECT_EQ(os::writeFile(path.c_str(), stored), os::OK);
    EXPECT_TRUE(client.Get(kStateFile));
    ASSERT_EQ(loader->drivers.size(), 1u);
    EXPECT_EQ(panel->Read(kLevel), 7);

    CFileDriver& driver = *loader->drivers.front();
    EXPECT_EQ(driver.Check(0) & BLOCK_INVALID, 0);
    driver.Drive(0);
    EXPECT_EQ(panel->Read(kLevel), 3);
    EXPECT_EQ(dial->driven, 7);
    driver.Drive(1);
    EXPECT_EQ(dial->driven, 3);
}

TEST_F(StateFileTest, AScannedRecordIsDriven)
{
    TypeOnConsole(Capture([] { CVideoState::GetInstance()->PrintContents(0, 0); }));
    const std::int64_t checksum = ShellValue("ChecksumVidState");
    panel->Set(kLevel, 7);
    EXPECT_NE(ShellValue("ChecksumVidState"), checksum);
    EXPECT_EQ(ShellValue("ScanVidState 0, 0"), 1);
    EXPECT_EQ(dial->driven, 3);
}

}  // namespace
}  // namespace mixer
