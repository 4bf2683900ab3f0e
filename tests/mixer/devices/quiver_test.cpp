#include "mixer/devices/mirror/ext_quiver.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/transition/object/transi.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "mixer/video/transition/state/transi_state.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::Contains;
using testing::Not;

constexpr _TCmdDestObj kQuiver{0x72, 0x01};
constexpr test::Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr test::Target kPreset{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Preset};
constexpr test::Target kCut{Cd::ME1, BankCo::Transi, TransiKeyword::Cut};

class QuiverTest : public test::FrameTest
{
protected:
    void TearDown() override
    {
        framework.reset();
        FrameTest::TearDown();
    }

    // Registered as the start-up registers an object; with `fromFile`, its settings are read as at a start.
    static CExtQuiver& Register(bool fromFile = false)
    {
        CExtQuiver* created = nullptr;
        Locked([&] {
            auto quiver = std::make_unique<CExtQuiver>();
            created = quiver.get();
            CDataBase::GetInstance()->Register(kQuiver, "QUIVER", std::move(quiver), kDefaultApplication);
            CDataBase::GetInstance()->EndRegister();
            created->Init(kQuiver, CVideoState::GetInstance());
            if (fromFile) {
                created->InitEnvironmentSettings();
            }
        });
        return *created;
    }

    CExtQuiver& Add(_TCmdDestObj key1, _TCmdDestObj key2)
    {
        CExtQuiver& created = Register();
        Locked([&] { created.Watch({Cd::ME1, BankCo::Crossbar}, {Cd::ME1, BankCo::Transi}, key1, key2); });
        framework.emplace();
        framework->Connect();
        panel->Set({kQuiver, QuiverKeyword::Type}, std::uint8_t{0}, std::uint8_t{1}, "mirror");
        panel->Set({kQuiver, QuiverKeyword::Port}, 5);
        return created;
    }

    // ME1 with input 5 on program and 6 on preset, and the device has heard what that sends.
    void ProgramFiveOverPresetSix()
    {
        panel->Set(kProgram, _TVideoInputNumber{5});
        panel->Set(kPreset, _TVideoInputNumber{6});
        RunFields(4);
        framework->Settle();
    }

    std::optional<test::FrameworkPeer> framework;
};

TEST_F(QuiverTest, SourcesCutsAndKeysReachTheDeviceOnlyWhenTheyChange)
{
    Add({Cd::ME1, BankCo::Key1}, {Cd::ME1, BankCo::Key1 + 1});
    test::FrameworkPeer::Session* session = framework->AwaitSession("/quiver/mirror");
    ASSERT_NE(session, nullptr);
    ProgramFiveOverPresetSix();
    EXPECT_THAT(session->data, Contains(Bytes{0x0B, 0x01, 0x00, 5, 6}));
    EXPECT_THAT(session->data, Contains(Bytes{0x0B, 0x02, 0x00, 5, 6}));

    session->data.clear();
    panel->Event(kCut, std::uint8_t{0});
    RunFields(4);
    framework->Settle();
    EXPECT_THAT(session->data, Contains(Bytes{0x0B, 0x08, 0x00, 6, 5}));
    EXPECT_THAT(session->data, Not(Contains(Bytes{0x0B, 0x01, 0x00, 6, 5})));

    session->data.clear();
    RunFields(4);
    framework->Settle();
    EXPECT_TRUE(session->data.empty()) << "nothing changed";
}

// Another bank's auto is no exchange of the watched crossbar: the next cut there is still reported.
TEST_F(QuiverTest, AnAutoOfAnotherBankLeavesTheWatchedBanksCutsReported)
{
    Add({Cd::ME1, BankCo::Key1}, {Cd::ME1, BankCo::Key1 + 1});
    test::FrameworkPeer::Session* session = framework->AwaitSession("/quiver/mirror");
    ASSERT_NE(session, nullptr);
    ProgramFiveOverPresetSix();

    session->data.clear();
    panel->Set({Cd::ME2, BankCo::Transi, TransiKeyword::AutoTime}, 0, test::U16(2));
    panel->Event({Cd::ME2, BankCo::Transi, TransiKeyword::StartAuto}, 0);
    RunFields(10);
    panel->Event(kCut, std::uint8_t{0});
    RunFields(4);
    framework->Settle();
    EXPECT_THAT(session->data, Not(Contains(Bytes{0x0B, 0x10, 0x00, 5, 6}))) << "not this bank's auto";
    EXPECT_THAT(session->data, Contains(Bytes{0x0B, 0x08, 0x00, 6, 5}));
}

// A key that leaves the next transition while it moves is "moving off"; when it comes back before it has
// stopped, the device first hears it off, then its new state.
TEST_F(QuiverTest, AKeyThatComesBackWhileItMovesIsFirstReportedOff)
{
    Add({Cd::ME1, BankCo::Key1}, {Cd::ME1, BankCo::Key1 + 1});
    test::FrameworkPeer::Session* session = framework->AwaitSession("/quiver/mirror");
    ASSERT_NE(session, nullptr);
    constexpr _TCmdDestObj kTransition{Cd::ME1, BankCo::Transi};
    panel->Set({kTransition, TransiKeyword::NextTrans}, Comp::Key1, 1);
    RunFields(4);
    framework->Settle();
    session->data.clear();
    // The key's own amount half way, as in the middle of its fade, when its selection changes.
    const auto selectWhileMoving = [&](std::uint8_t on) {
        Locked([&] {
            const Bytes value{static_cast<std::uint8_t>(Comp::Key1), on};
            CVideoObjectMsg msg;
            msg.tCdCo = kTransition;
            msg.keyword = static_cast<std::uint8_t>(TransiKeyword::NextTrans);
            msg.argumentClass = AC_ABSOLUTE;
            msg.data = ByteSpan(value);
            msg.bfd = {.actuate = true, .drive = true};
            CVideoObject& transition = *FindObject<CTransi>(kTransition);
            transition.ParseMessage(msg);
            auto* state = static_cast<_TTransi*>(CVideoState::GetInstance()->GetDataPointer(kTransition));
            ASSERT_NE(state, nullptr);
            state->videoComponentAmount[Comp::Key1] = VC_AMOUNT_MAX / 2;
        });
        RunFields(3);
    };
    selectWhileMoving(0);
    selectWhileMoving(1);
    framework->Settle();
    std::vector<std::uint8_t> keyStates;
    for (const Bytes& message : session->data) {
        if (message.size() == 4 && message[0] == 0x0B && message[1] == 0x40) {
            keyStates.push_back(message[3] & 0xF0);
        }
    }
    EXPECT_THAT(keyStates, testing::ElementsAre(0xC0, 0x20, 0x40));
}

// A device that comes back on a new session knows nothing of what the old one was sent.
TEST_F(QuiverTest, ADeviceThatComesBackHearsTheStateAnew)
{
    Add({Cd::ME1, BankCo::Key1}, {Cd::ME1, BankCo::Key1 + 1});
    ASSERT_NE(framework->AwaitSession("/quiver/mirror"), nullptr);
    ProgramFiveOverPresetSix();
    const std::size_t kinds = framework->AwaitSession("/quiver/mirror")->data.size();

    panel->Set({kQuiver, QuiverKeyword::Port}, 0);
    ASSERT_EQ(framework->AwaitSession("/quiver/mirror"), nullptr);
    panel->Set({kQuiver, QuiverKeyword::Port}, 5);
    test::FrameworkPeer::Session* session = framework->AwaitSession("/quiver/mirror");
    ASSERT_NE(session, nullptr);
    RunFields(4);
    framework->Settle();
    EXPECT_THAT(session->data, Contains(Bytes{0x0B, 0x01, 0x00, 5, 6}));
    EXPECT_THAT(session->data, Contains(Bytes{0x0B, 0x02, 0x00, 5, 6}));
    EXPECT_EQ(session->data.size(), kinds) << "the state, as the first session had it";
}

// An auto that starts and ends while the device is away is none of the new session's: the device hears the
// sources it left and then the next cut.
TEST_F(QuiverTest, AnAutoWhileTheDeviceIsAwayLeavesTheNextCutReported)
{
    Add({Cd::ME1, BankCo::Key1}, {Cd::ME1, BankCo::Key1 + 1});
    ASSERT_NE(framework->AwaitSession("/quiver/mirror"), nullptr);
    ProgramFiveOverPresetSix();
    panel->Set({kQuiver, QuiverKeyword::Port}, 0);
    ASSERT_EQ(framework->AwaitSession("/quiver/mirror"), nullptr);
    panel->Set({Cd::ME1, BankCo::Transi, TransiKeyword::AutoTime}, 0, test::U16(2));
    panel->Event({Cd::ME1, BankCo::Transi, TransiKeyword::StartAuto}, 0);
    RunFields(10);

    panel->Set({kQuiver, QuiverKeyword::Port}, 5);
    test::FrameworkPeer::Session* session = framework->AwaitSession("/quiver/mirror");
    ASSERT_NE(session, nullptr);
    RunFields(4);
    framework->Settle();
    EXPECT_THAT(session->data, Contains(Bytes{0x0B, 0x01, 0x00, 6, 5}));
    EXPECT_THAT(session->data, Not(Contains(Bytes{0x0B, 0x10, 0x00, 6, 5}))) << "the auto is over";

    session->data.clear();
    panel->Event(kCut, std::uint8_t{0});
    RunFields(4);
    framework->Settle();
    EXPECT_THAT(session->data, Contains(Bytes{0x0B, 0x08, 0x00, 5, 6}));
}

// A setting may name an object whose record is no key's.
TEST_F(QuiverTest, AKeyThatNamesNoKeyRecordSendsNoKeySettings)
{
    Add({0x10, 3}, {Cd::ME1, BankCo::Key1});
    test::FrameworkPeer::Session* session = framework->AwaitSession("/quiver/mirror");
    ASSERT_NE(session, nullptr);
    RunFields(4);
    framework->Settle();
    for (const Bytes& message : session->data) {
        ASSERT_GE(message.size(), 3u);
        EXPECT_TRUE(message[1] != 0x80 && !(message[1] == 0 && message[2] == 1));
    }
}

// A short form of none that the environment file holds is none, as when a panel sets it: the device's
// session is not asked for under that name.
TEST_F(QuiverTest, AShortNoneFromTheEnvironmentFileStartsNoSession)
{
    WriteFile("/ramdisk/environ.ini", "[QUIVER]\r\nType=no\r\nPort=5\r\n");
    Register(true);
    framework.emplace();
    framework->Connect();
    RunFields(10);
    framework->Settle();
    for (const test::FrameworkPeer::Session& session : framework->sessions) {
        ADD_FAILURE() << "asked for " << session.protocol;
    }
    EXPECT_EQ(panel->Read<Bytes>({kQuiver, QuiverKeyword::Type}, std::uint8_t{0}),
              test::Pack(std::uint8_t{0}, std::uint8_t{1}, "none"));
    EXPECT_EQ(panel->Read({kQuiver, QuiverKeyword::Port}), 5);
}

}  // namespace
}  // namespace mixer
