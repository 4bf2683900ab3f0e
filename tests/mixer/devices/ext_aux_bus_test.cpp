#include "mixer/devices/ext_aux_bus/ext_aux_bus.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus_com.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus_name.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/sources/input_keywords.h"
#include "support/mixer/framework_frame_test.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::Contains;
using testing::HasSubstr;
using Kw = ExtAuxBusKeyword;

constexpr Target Session(Kw keyword)
{
    return {kExtAuxBusSession, keyword};
}

constexpr Target Bus(int index)
{
    return {kExtAuxBusCd, kFirstExtAuxBusCo + index, ExtAuxBusComKeyword::SetRouter};
}

constexpr Target kName{kExtAuxBusCd, kExtAuxBusNameCo, ExtAuxBusNameKeyword::Name};

class ExtAuxBusTest : public test::WithFramework<>
{
protected:
    // A router of `levels` levels, three inputs and ten outputs that names its sources one by one.
    test::FrameworkPeer::Session* Configure(std::uint8_t highestLevel, std::uint8_t capabilities = 1)
    {
        ConnectFramework();
        panel->Set(Session(Kw::Type), std::uint8_t{0}, std::uint8_t{1}, "router");
        panel->Set(Session(Kw::Port), 4);
        test::FrameworkPeer::Session* session = framework->AwaitSession("/auxbus/router");
        if (session == nullptr) {
            return nullptr;
        }
        for (const Bytes& reply :
             {Bytes{0x11, capabilities}, Bytes{0x12, highestLevel}, Bytes{0x13, 3}, Bytes{0x14, 10}}) {
            framework->SendData(session->number, reply);
        }
        for (std::uint8_t level = 0; level <= highestLevel; ++level) {
            for (std::uint8_t input = 1; input <= kExtAuxSources; ++input) {
                framework->SendData(session->number, {0x15, 0x17, input, level, 'S', 'R', 'C',
                                                      static_cast<std::uint8_t>('0' + input % 10)});
            }
        }
        return session;
    }

    std::uint8_t ActiveSource(int bus)
    {
        std::uint8_t source = 0;
        Locked([&] {
            source =
                FindObject<CExtAuxBusCom>({kExtAuxBusCd, static_cast<std::uint8_t>(kFirstExtAuxBusCo + bus)})
                    ->GetActiveInput();
        });
        return source;
    }
};

TEST_F(ExtAuxBusTest, TheRouterIsConfiguredNamedAndSwitchedAndItsReportSetsTheBus)
{
    test::FrameworkPeer::Session* session = Configure(1);
    ASSERT_NE(session, nullptr);
    EXPECT_THAT(session->data, Contains(Bytes{0x10, 15}));
    EXPECT_THAT(session->data, Contains(Bytes{0x15, 0x17, 96, 1}));
    EXPECT_THAT(session->data, Contains(Bytes{0x16}));
    Locked([] {
        const auto* bus = FindObject<CExtAuxBus>(kExtAuxBusSession);
        EXPECT_TRUE(bus->NamesComplete());
        EXPECT_EQ(bus->NameLevels(), 2u);
        TExtAuxBusApplication names{};
        ASSERT_TRUE(bus->InputName(1, names));
        EXPECT_STREQ(names[2].data(), "SRC3");
    });

    panel->Set(Session(Kw::Output), std::uint8_t{0}, std::uint8_t{5});
    panel->Set(Session(Kw::Level), std::uint8_t{0}, std::uint8_t{1});
    EXPECT_EQ(panel->Read<Bytes>(Session(Kw::Output)), (Bytes{0, 5}));
    panel->Set(Bus(0), 3);
    framework->Settle();
    EXPECT_EQ(session->data.back(), (Bytes{0x0B, 0, 5, 3, 1}));

    // The panels see what the router switched, not what was asked.
    EXPECT_EQ(ActiveSource(0), 3);
    framework->SendData(session->number, {0x1A, 5, 1, 2});
    EXPECT_EQ(ActiveSource(0), 2);
    framework->SendData(session->number, {0x1A, 5, 1, 0});
    framework->SendData(session->number, {0x1A, 5, 1, 4});
    EXPECT_EQ(ActiveSource(0), 2) << "source 0 and sources beyond the router's inputs are skipped";
}

// Before it knows the router, a new session tells it how many buses there are and what each bus asks for, and
// then asks what the router can do; the panels hear that no level and 49 outputs stand until the router
// answers.
TEST_F(ExtAuxBusTest, ANewSessionSendsTheBusCountAndEverySelectionAndAsksForTheCapabilities)
{
    ConnectFramework();
    panel->Set(Session(Kw::Output), std::uint8_t{2}, std::uint8_t{7});
    panel->Set(Bus(2), 4);
    panel->Forget();
    panel->Set(Session(Kw::Type), std::uint8_t{0}, std::uint8_t{1}, "router");
    panel->Set(Session(Kw::Port), 4);
    test::FrameworkPeer::Session* session = framework->AwaitSession("/auxbus/router");
    ASSERT_NE(session, nullptr);
    framework->Settle();

    std::vector<Bytes> expected{
        {0x27, 6, 1, 0, 0, 0, 0, 0}, {0x27, 2}, {0x27, 1}, {0x27, 5, 0, 0, 0, 0}, {0x10, 15}};
    for (std::uint8_t bus = 0; bus < kExtAuxBuses; ++bus) {
        expected.push_back(bus == 2 ? Bytes{0x0B, 2, 7, 4, 0} : Bytes{0x0B, bus, 0, 0, 0});
    }
    expected.push_back({0x11});
    EXPECT_EQ(session->data, expected);
    EXPECT_EQ(panel->Feedback(Session(Kw::LevelCount)), 0);
    EXPECT_EQ(panel->Feedback(Session(Kw::OutputCount)), 49);
}

// Without a router a bus shows no selection that nothing switched; it keeps the last one asked for, and the
// router that comes back is given it.
TEST_F(ExtAuxBusTest, ABusWithoutARouterEchoesNothingAndHandsItsSelectionToTheNextRouter)
{
    test::FrameworkPeer::Session* session = Configure(1);
    ASSERT_NE(session, nullptr);
    panel->Set(Session(Kw::Output), std::uint8_t{0}, std::uint8_t{5});
    panel->Set(Session(Kw::Port), 0);
    framework->Settle();
    panel->Forget();
    panel->Set(Bus(0), 2);
    RunFields(5);
    EXPECT_FALSE(panel->HasHeard(Bus(0)));
    EXPECT_EQ(ActiveSource(0), 2);

    panel->Set(Session(Kw::Port), 4);
    framework->Settle();
    session = &framework->sessions.back();
    EXPECT_THAT(session->data, Contains(Bytes{0x0B, 0, 5, 2, 0}));
}

// The environment file keeps every output and level that a bus may take: a restart cuts none of them.
TEST_F(ExtAuxBusTest, ABusKeepsALargeRoutersOutputAndLevelThroughARestart)
{
    panel->Set(Session(Kw::OutputCount), std::uint8_t{200});
    panel->Set(Session(Kw::LevelCount), std::uint8_t{12});
    panel->Set(Session(Kw::Output), std::uint8_t{0}, std::uint8_t{150});
    panel->Set(Session(Kw::Level), std::uint8_t{0}, std::uint8_t{11});
    panel->Set(Session(Kw::Output), std::uint8_t{1}, std::uint8_t{99});
    panel->Set(Session(Kw::Level), std::uint8_t{1}, std::uint8_t{7});
    RunSeconds(1);

    Restart();
    Locked([] {
        unsigned size = 0;
        const auto* env = static_cast<const TEnvExtAuxBus*>(
            CEnvironmentState::GetInstance()->GetDataPointer(kExtAuxBusSession, &size));
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(env->busOutputs[0], 150);
        EXPECT_EQ(env->busLevels[0], 11);
        EXPECT_EQ(env->busOutputs[1], 99);
        EXPECT_EQ(env->busLevels[1], 7);
    });
}

// A router that keeps the inputs' names hears which of its outputs feeds an input, as soon as that changes.
TEST_F(ExtAuxBusTest, ARouterThatKeepsTheInputNamesLearnsEachInputsFeed)
{
    test::FrameworkPeer::Session* session = Configure(1, 4);
    ASSERT_NE(session, nullptr);
    constexpr auto kInput = 7;
    panel->Set({Cd::Input, kInput, InputKeyword::IdentXBarOutput}, std::uint16_t{3});
    panel->Set({Cd::Input, kInput, InputKeyword::IdentXBarLevel}, std::uint16_t{1});
    session->data.clear();
    panel->Set({Cd::Input, kInput, InputKeyword::IdentXBarActive}, 1);
    framework->Settle();
    EXPECT_THAT(session->data, Contains(Bytes{0x25, 1, 1, 3}));

    session->data.clear();
    panel->Set({Cd::Input, kInput, InputKeyword::IdentXBarOutput}, std::uint16_t{9});
    framework->Settle();
    EXPECT_THAT(session->data, Contains(Bytes{0x25, 1, 1, 9}));
}

TEST_F(ExtAuxBusTest, NamesFromPanelsAndRouterStayInsideTheTable)
{
    // A block for a level that the table does not have yet is dropped.
    Bytes block(1 + sizeof(TExtAuxBusApplication), 'x');
    block[0] = 3;
    panel->Set(Session(Kw::AuxName), block);
    panel->Set(Session(Kw::LevelCount), std::uint8_t{200});
    Locked([] { EXPECT_EQ(FindObject<CExtAuxBus>(kExtAuxBusSession)->NameLevels(), 0u); });

    test::FrameworkPeer::Session* session = Configure(0);
    ASSERT_NE(session, nullptr);
    framework->SendData(session->number, {0x22, 0, 0, 'Z', 'E', 'R', 'O', 97, 0, 'O', 'V', 'E', 'R', 2, 0,
                                          'T', 'W', 'O', '!'});
    framework->SendData(session->number, {0x22, 1, 5, 'L', 'E', 'V', '5'});
    Locked([] {
        TExtAuxBusApplication names{};
        ASSERT_TRUE(FindObject<CExtAuxBus>(kExtAuxBusSession)->InputName(0, names));
        EXPECT_STREQ(names[1].data(), "TWO!");
        EXPECT_STREQ(names[0].data(), "SRC1");
        EXPECT_STREQ(names[95].data(), "SRC6");
    });
}

TEST_F(ExtAuxBusTest, TheSourceNamesAreKeptToFourCharactersAndTheirIndices)
{
    panel->Set(kName, std::uint8_t{96}, "ABCDEF");
    panel->Set(kName, std::uint8_t{0}, "ZERO");
    panel->Set(kName, std::uint8_t{97}, "OVER");
    const Bytes answer = panel->Read<Bytes>(kName);
    EXPECT_EQ(answer, test::Pack(std::uint8_t{96}, "ABCD"));
    Locked([] {
        auto* names = FindObject<CExtAuxBusName>({kExtAuxBusCd, kExtAuxBusNameCo});
        EXPECT_STREQ(names->GetInputName(0, 95), "ABCD");
        EXPECT_EQ(names->GetInputName(0, 96), nullptr);
    });
}

// The file keeps a name between quotes and knows no escape: a quote in a name, from a panel or a router,
// is stored as '_', so that the name and the lines after it read back as they were written.
TEST_F(ExtAuxBusTest, ANameWithAQuoteSurvivesTheApplicationFile)
{
    test::TftpPeer client;
    const auto namesSection = [&client] {
        const std::string file = client.Get("/appli/default/appli.ini").value_or("");
        const std::size_t start = file.find("[EABusName]");
        return start == std::string::npos ? std::string()
                                          : file.substr(start, file.find("\r\n\r\n", start) - start);
    };
    panel->Set(kName, std::uint8_t{5}, "A\"BC");
    panel->Set(kName, std::uint8_t{6}, "\"");
    EXPECT_EQ(panel->Read<Bytes>(kName), test::Pack(std::uint8_t{6}, "_"));
    const std::string file = client.Get("/appli/default/appli.ini").value_or("");
    EXPECT_THAT(namesSection(), HasSubstr("ExtAuxSourceName5 = \"A_BC\"\r\nExtAuxSourceName6 = \"_\"\r\n"));

    panel->Set(kName, std::uint8_t{5}, "ZZZZ");
    ASSERT_TRUE(client.Put("/appli/default/appli.ini", file));
    RunFields(5);
    Locked([] {
        auto* names = FindObject<CExtAuxBusName>({kExtAuxBusCd, kExtAuxBusNameCo});
        EXPECT_STREQ(names->GetInputName(0, 4), "A_BC");
        EXPECT_STREQ(names->GetInputName(0, 5), "_");
    });

    // A router's names are copied into the table as they come.
    test::FrameworkPeer::Session* session = Configure(1);
    ASSERT_NE(session, nullptr);
    framework->SendData(session->number, {0x22, 7, 1, 'R', '"', 'T', 'R'});
    Locked([] { FindObject<CExtAuxBusName>({kExtAuxBusCd, kExtAuxBusNameCo})->GetInputName(1, 0); });
    EXPECT_THAT(namesSection(),
                HasSubstr("ExtAuxSourceName7 = \"R_TR\"\r\nExtAuxSourceName8 = \"SRC8\"\r\n"));
}

}  // namespace
}  // namespace mixer
