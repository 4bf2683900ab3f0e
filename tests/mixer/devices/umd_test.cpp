#include "mixer/devices/umd/umd.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/devices/external_dve/ext_dve.h"
#include "mixer/video/buses/bus_keywords.h"
#include "support/mixer/framework_frame_test.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::Contains;
using Kw = UmdKeyword;

constexpr Target Umd(Kw keyword)
{
    return {kUmdAddress, keyword};
}

constexpr Target kAux5{0x10, 5, AuxKeyword::SetAux};
constexpr Target kProgram{Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program};

class UmdTest : public test::WithFramework<>
{
protected:
    test::FrameworkPeer::Session* Open()
    {
        ConnectFramework();
        panel->Set(Umd(Kw::Port), 4);
        return framework->AwaitSession("/umd/umd3a");
    }

    static Bytes Text(std::uint8_t display, std::string_view text)
    {
        return test::Pack(display, Bytes(text.begin(), text.end()), std::uint8_t{0});
    }

    // The entries of every message of `kind` that the controller got, in order.
    static std::vector<Bytes> Entries(const test::FrameworkPeer::Session& session, std::uint8_t kind,
                                      std::size_t size)
    {
        std::vector<Bytes> entries;
        for (const Bytes& message : session.data) {
            if (message.size() < 3 || message[0] != 3 || message[1] != kind) {
                continue;
            }
            for (std::size_t at = 3; at + size <= message.size(); at += size) {
                entries.emplace_back(message.begin() + static_cast<std::ptrdiff_t>(at),
                                     message.begin() + static_cast<std::ptrdiff_t>(at + size));
            }
        }
        return entries;
    }
};

TEST_F(UmdTest, ADisplayShowsTheCentredIdentOfItsAuxBusAndItsLedFollowsTheTally)
{
    panel->Set(Umd(Kw::Assign), std::uint8_t{0}, std::uint16_t{0xE4});
    panel->Set(Umd(Kw::Assign), std::uint8_t{1}, std::uint16_t{0x07});
    panel->Set(Umd(Kw::EnableTally), 1);
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    ASSERT_FALSE(session->data.empty());
    EXPECT_EQ(session->data.front().size(), 36u);
    EXPECT_EQ(Bytes(session->data.front().begin(), session->data.front().begin() + 4),
              (Bytes{2, 4, 0x20, 3}));

    panel->Set(kAux5, _TVideoInputNumber{7});
    RunFields(10);
    framework->Settle();
    EXPECT_THAT(Entries(*session, 0, 10), Contains(Text(0, "  IN07  ")));

    session->data.clear();
    panel->Set(kProgram, _TVideoInputNumber{7});
    RunFields(10);
    framework->Settle();
    EXPECT_THAT(Entries(*session, 1, 2), Contains(Bytes{1, 3}));
}

// DVE1's video send goes out on aux bus 5 and its key send on none.
TEST_F(UmdTest, ADveDisplayShowsTheSourceOfItsSendsAuxBus)
{
    panel->Set({kExtDveCd, 1, ExtDveKeyword::AuxBusVideo1}, std::uint8_t{5});
    panel->Set({kExtDveCd, 1, ExtDveKeyword::Fill}, _TVideoInputNumber{7});
    panel->Set(Umd(Kw::Assign), std::uint8_t{0}, std::uint16_t{0xF1});
    panel->Set(Umd(Kw::Assign), std::uint8_t{1}, std::uint16_t{0xF0});
    test::FrameworkPeer::Session* session = Open();
    ASSERT_NE(session, nullptr);
    RunFields(10);
    framework->Settle();
    EXPECT_THAT(Entries(*session, 0, 10), Contains(Text(0, "  IN07  ")));
    EXPECT_THAT(Entries(*session, 0, 10), Contains(Text(1, "        ")));

    session->data.clear();
    panel->Set({kExtDveCd, 1, ExtDveKeyword::Fill}, _TVideoInputNumber{9});
    RunFields(10);
    framework->Settle();
    EXPECT_THAT(Entries(*session, 0, 10), Contains(Text(0, "  IN09  ")));
}

TEST_F(UmdTest, AddressesAndTallySettingsStayWithinWhatTheirChecksTake)
{
    panel->Set(Umd(Kw::Addr), std::uint8_t{1}, std::uint8_t{0x20});
    panel->Set(Umd(Kw::Addr), std::uint8_t{4}, std::uint8_t{0x20});
    panel->Set(Umd(Kw::Addr), std::uint8_t{5}, std::uint8_t{0xD0});
    const Bytes addresses = panel->Read<Bytes>(Umd(Kw::Addr));
    ASSERT_EQ(addresses.size(), 32u);
    EXPECT_EQ(addresses[1], 0x20);
    EXPECT_NE(addresses[4], 0x20);
    EXPECT_NE(addresses[5], 0xD0);

    panel->Set(Umd(Kw::TallyMode), 7);
    EXPECT_EQ(panel->Read(Umd(Kw::TallyMode)), 2);
    panel->Set(Umd(Kw::EnableTally), 9);
    EXPECT_EQ(panel->Read(Umd(Kw::EnableTally)), 1);
    panel->Set(Umd(Kw::String), std::uint8_t{3}, "TWELVE CHARS");
    Restart(By::Stop);
    EXPECT_EQ(panel->Read(Umd(Kw::TallyMode)), 2);
    EXPECT_EQ(panel->Read(Umd(Kw::EnableTally)), 1);
}

// The tally mode and the periodic update are chosen: a step or an event leaves them as they are.
TEST_F(UmdTest, OnlyASetChangesTheTallyModeAndThePeriodicUpdate)
{
    panel->Set(Umd(Kw::TallyMode), 1);
    panel->Set(Umd(Kw::PeriodicUpdate), 1);
    for (const test::ArgClass argClass : {test::ArgClass::Increment, test::ArgClass::Event}) {
        SCOPED_TRACE(static_cast<int>(argClass));
        panel->Send(argClass, Umd(Kw::TallyMode), std::uint8_t{1});
        panel->Send(argClass, Umd(Kw::PeriodicUpdate), std::uint8_t{1});
        EXPECT_EQ(panel->Read(Umd(Kw::TallyMode)), 1);
        EXPECT_EQ(panel->Read(Umd(Kw::PeriodicUpdate)), 1);
    }
    panel->Set(Umd(Kw::TallyMode), 0);
    panel->Set(Umd(Kw::PeriodicUpdate), 0);
    EXPECT_EQ(panel->Read(Umd(Kw::TallyMode)), 0);
    EXPECT_EQ(panel->Read(Umd(Kw::PeriodicUpdate)), 0);
}

TEST_F(UmdTest, TheAssignmentTableHoldsEveryCodeOnce)
{
    EXPECT_EQ(UmdInputCode(1), 0x01);
    EXPECT_EQ(UmdInputCode(96), 0x60);
    EXPECT_EQ(FindUmdAssignment(0x5B)->tallyBit, 232);
    EXPECT_EQ(FindUmdAssignment(0x90 + 1)->tallyBit, kUmdNoTally);
    EXPECT_EQ(FindUmdAssignment(0), nullptr);
    EXPECT_EQ(UmdAuxBusOf(0x11B), 48);
    EXPECT_EQ(UmdBusOf(0x137)->bus, 8);
    EXPECT_EQ(UmdBusOf(0x13B)->bus, 9);
    EXPECT_EQ(GetExtendedInputIdent(2, 0x20, 1).value()[0], 'M');
}

}  // namespace
}  // namespace mixer
