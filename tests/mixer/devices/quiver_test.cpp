#include "mixer/devices/mirror/ext_quiver.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/transition/state/transi_keywords.h"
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

    CExtQuiver& Add(_TCmdDestObj key1, _TCmdDestObj key2)
    {
        CExtQuiver* created = nullptr;
        Locked([&] {
            auto quiver = std::make_unique<CExtQuiver>();
            created = quiver.get();
            CDataBase::GetInstance()->Register(kQuiver, "QUIVER", std::move(quiver), kDefaultApplication);
            CDataBase::GetInstance()->EndRegister();
            created->Init(kQuiver, CVideoState::GetInstance());
            created->Watch({Cd::ME1, BankCo::Crossbar}, {Cd::ME1, BankCo::Transi}, key1, key2);
        });
        framework.emplace();
        framework->Connect();
        panel->Set({kQuiver, QuiverKeyword::Type}, std::uint8_t{0}, std::uint8_t{1}, "mirror");
        panel->Set({kQuiver, QuiverKeyword::Port}, 5);
        return *created;
    }

    std::optional<test::FrameworkPeer> framework;
};

TEST_F(QuiverTest, SourcesCutsAndKeysReachTheDeviceOnlyWhenTheyChange)
{
    Add({Cd::ME1, BankCo::Key1}, {Cd::ME1, BankCo::Key1 + 1});
    test::FrameworkPeer::Session* session = framework->AwaitSession("/quiver/mirror");
    ASSERT_NE(session, nullptr);
    panel->Set(kProgram, _TVideoInputNumber{5});
    panel->Set(kPreset, _TVideoInputNumber{6});
    RunFields(4);
    framework->Settle();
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

}  // namespace
}  // namespace mixer
