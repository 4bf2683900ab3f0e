// An external keyer in the running frame, with a recording framework standing in for the device's plug-in.
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/external/extern_key_records.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"
#include "support/mixer/ini_sections.h"
#include "support/mixer/registers.h"
#include "support/tftp_peer.h"

#include <optional>
#include <set>

namespace mixer {
namespace {

using Kw = ExternKeyKeyword;
using test::Bytes;
using test::I16;
using test::Target;
using testing::ElementsAre;

// The keyer under test. Where a test needs a rival, it uses the next one, at kFirstExternKeyCo +
// 1.
constexpr _TCmdDestObj kKeyer{Cd::PP, kFirstExternKeyCo};
// Aux buses count from one, and 0 in a keyer's bus setting means that it has none.
constexpr std::uint8_t kKeyBus = 5;
constexpr std::uint8_t kFillBus = 6;
constexpr const char* kProtocol = "/dsk/dsk9";

// The blocks as the device gets them: the mark, the block, then its values.
Bytes Block(ExtKeyBlock block, const Bytes& values)
{
    // Mark and block number take one byte each, so a block is two bytes longer than its values:
    // InputConfiguration with the single value 4 is three bytes.
    return test::Pack(kExtKeyBlockMark, block, values);
}

// Runs a frame with one framework peer connected to it. The peer records what the frame sends to
// each device session, and the tests compare those bytes with what the panel set.
class ExternKeyTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        // The frame has to run before the peer can connect to it; TearDown goes the other way
        // round.
        FrameTest::SetUp();
        StartFramework();
    }

    void TearDown() override
    {
        framework.reset();
        FrameTest::TearDown();
    }

    void StartFramework()
    {
        // Emplacing destroys any earlier peer, so the new one starts without old sessions or data.
        framework.emplace();
        framework->Connect();
    }

    void RestartFrame()
    {
        // The peer goes before the frame restarts. A Session reference taken earlier must not be
        // used after this call, because the peer that handed it out is gone.
        framework.reset();
        Restart();
        StartFramework();
    }

    static Target At(Kw keyword) { return {kKeyer, keyword}; }

    void SetType(std::string_view name) { panel->Set(At(Kw::ExtKeyerType), 0, 1, name); }

    // The type name that the keyer answers with.
    std::string Type()
    {
        // The answer has two leading bytes, a length byte and then the characters, so "none" comes
        // as seven bytes.
        const std::vector<Bytes> answers =
            panel->Ask({test::ArgClass::Absolute, At(Kw::ExtKeyerType), {0}}, At(Kw::ExtKeyerType));
        // Below three bytes there is no length byte to read. ADD_FAILURE records the error and
        // lets the function return, whereas a fatal ASSERT cannot be used in a function that
        // returns a value.
        if (answers.empty() || answers.front().size() < 3) {
            ADD_FAILURE() << "no type answer";
            return {};
        }
        const Bytes& value = answers.front();
        EXPECT_EQ(value.size(), 3U + value[2]);
        return {value.begin() + 3, value.end()};
    }

    // The device's session, with what it has been sent so far forgotten.
    test::FrameworkPeer::Session& Device()
    {
        test::FrameworkPeer::Session* session = framework->AwaitSession(kProtocol);
        EXPECT_NE(session, nullptr) << "no session " << kProtocol;
        // With no session the failure is already recorded, and the caller gets an empty dummy
        // instead of a null reference.
        static test::FrameworkPeer::Session none;
        return session != nullptr ? *session : none;
    }

    // The blocks sent since the last call.
    std::vector<Bytes> Sent(test::FrameworkPeer::Session& session)
    {
        // Settling first lets blocks still under way arrive. The exchange then leaves an empty
        // list, so no block is returned twice; tests also call this just to drop what came before.
        framework->Settle();
        return std::exchange(session.data, {});
    }

    static std::uint16_t AuxOnBoard(std::uint8_t bus)
    {
        // A setting needs a few fields to get from the panel to the registers. The register array
        // counts from zero, so bus 5 is read at index 4.
        RunFields(2);
        return test::OnBoard(test::Map().logAux[bus - 1].src);
    }

    // Optional because it can only be made once the frame runs, and because RestartFrame replaces
    // it.
    std::optional<test::FrameworkPeer> framework;
};

// One continuous story: every step starts from the buses and sources that the step before left, so
// steps cannot be reordered or dropped alone.
TEST_F(ExternKeyTest, TheKeyerTakesTwoAuxBusesAndFeedsThemItsSources)
{
    panel->Set(At(Kw::AuxBusKey), kKeyBus);
    panel->Set(At(Kw::AuxBusFill), kFillBus);
    panel->Set(At(Kw::FillSource), _TVideoInputNumber{3});
    panel->Set(At(Kw::KeySource), _TVideoInputNumber{4});
    EXPECT_EQ(AuxOnBoard(kFillBus), test::CrossbarCode(3));
    EXPECT_EQ(AuxOnBoard(kKeyBus), test::CrossbarCode(4));
    // The range of an aux bus names its owner: the keyer's two address bytes and the keyword of
    // the source that feeds the bus. A bus without an owner answers with three zeros.
    EXPECT_EQ(panel->Read<Bytes>({kAuxBusCd, kKeyBus, AuxKeyword::AuxBusRange}),
              (Bytes{kKeyer.cd, kKeyer.co, static_cast<std::uint8_t>(Kw::KeySource)}));
    EXPECT_EQ(panel->Read<Bytes>({kAuxBusCd, kFillBus, AuxKeyword::AuxBusRange}),
              (Bytes{kKeyer.cd, kKeyer.co, static_cast<std::uint8_t>(Kw::FillSource)}));

    // A self key follows the fill onto the key bus; choosing a key ends it.
    panel->Set(At(Kw::CoupledMode), _TExternKey::COUPLED_MODE_BUS);
    // Only the fill is set here, yet the key source and the key bus must both go from 4 to 7.
    panel->Set(At(Kw::FillSource), _TVideoInputNumber{7});
    EXPECT_EQ(panel->Feedback<_TVideoInputNumber>(At(Kw::KeySource)).input, 7);
    EXPECT_EQ(AuxOnBoard(kKeyBus), test::CrossbarCode(7));
    panel->Set(At(Kw::KeySource), _TVideoInputNumber{9});
    EXPECT_EQ(panel->Feedback(At(Kw::CoupledMode)), _TExternKey::COUPLED_MODE_SPLIT);
    EXPECT_EQ(AuxOnBoard(kKeyBus), test::CrossbarCode(9));

    // Moving the key bus gives the old one back.
    panel->Set(At(Kw::AuxBusKey), 8);
    EXPECT_EQ(AuxOnBoard(8), test::CrossbarCode(9));
    EXPECT_EQ(panel->Read<Bytes>({kAuxBusCd, kKeyBus, AuxKeyword::AuxBusRange}), (Bytes{0, 0, 0}));
    // Bus 5 now obeys the aux keyword again, and input 2 on it must not come back as the keyer's
    // key source, which stays 9 on bus 8.
    panel->Set({kAuxBusCd, kKeyBus, AuxKeyword::SetAux}, _TVideoInputNumber{2});
    EXPECT_EQ(AuxOnBoard(kKeyBus), test::CrossbarCode(2));
    EXPECT_EQ(panel->Read<_TVideoInputNumber>(At(Kw::KeySource)).input, 9);

    // Another keyer takes the fill bus away.
    panel->Set({Cd::PP, kFirstExternKeyCo + 1, Kw::AuxBusFill}, kFillBus);
    EXPECT_EQ(panel->Feedback(At(Kw::AuxBusFill)), 0);
    EXPECT_EQ(panel->Read<Bytes>({kAuxBusCd, kFillBus, AuxKeyword::AuxBusRange}),
              (Bytes{kKeyer.cd, kFirstExternKeyCo + 1, static_cast<std::uint8_t>(Kw::FillSource)}));
    // Gives the frame time to write the file. The expected text is the end state of the story: key
    // bus 8 after the move, fill bus 0 after the loss, port and type never set.
    RunSeconds(3);
    EXPECT_THAT(ReadFile("/ramdisk/environ.ini"),
                testing::HasSubstr("[EXT_DSK1]\r\nPortNumber=0\r\n"
                                   "Type=None\r\nAuxBusKey=8\r\nAuxBusFill=0\r\n"));
}

// The environment area put back whole hands the keyer the aux buses that it names, and takes back those that
// it names no longer, which are then the operator's alone.
TEST_F(ExternKeyTest, TheEnvironmentAreaPutBackWholeHandsTheKeyerTheAuxBusesThatItNames)
{
    panel->Set(At(Kw::AuxBusKey), kKeyBus);
    panel->Set(At(Kw::AuxBusFill), kFillBus);
    panel->Set(At(Kw::FillSource), _TVideoInputNumber{3});
    test::TftpPeer client;
    // Taken while the keyer names buses 5 and 6. The settings are changed afterwards, so putting
    // this copy back has to move both buses.
    const std::string named = client.Get("/envir_mf.bin").value();
    panel->Set(At(Kw::AuxBusKey), 8);
    panel->Set(At(Kw::AuxBusFill), 0);
    // Bus 8 must really belong to the keyer here, or finding it free later would prove nothing.
    ASSERT_EQ(panel->Read<Bytes>({kAuxBusCd, 8, AuxKeyword::AuxBusRange}),
              (Bytes{kKeyer.cd, kKeyer.co, static_cast<std::uint8_t>(Kw::KeySource)}));

    ASSERT_TRUE(client.Put("/envir_mf.bin", named));
    RunFields(3);
    EXPECT_EQ(panel->Read(At(Kw::AuxBusKey)), kKeyBus);
    EXPECT_EQ(panel->Read<Bytes>({kAuxBusCd, kKeyBus, AuxKeyword::AuxBusRange}),
              (Bytes{kKeyer.cd, kKeyer.co, static_cast<std::uint8_t>(Kw::KeySource)}));
    EXPECT_EQ(panel->Read<Bytes>({kAuxBusCd, kFillBus, AuxKeyword::AuxBusRange}),
              (Bytes{kKeyer.cd, kKeyer.co, static_cast<std::uint8_t>(Kw::FillSource)}));
    EXPECT_EQ(panel->Read<Bytes>({kAuxBusCd, 8, AuxKeyword::AuxBusRange}), (Bytes{0, 0, 0}));
    // Ownership alone is not enough: the fill source 3 must be routed to the returned bus as well.
    EXPECT_EQ(AuxOnBoard(kFillBus), test::CrossbarCode(3));

    // A released bus takes a source from the operator without passing it on to the keyer's key
    // source.
    panel->Set({kAuxBusCd, 8, AuxKeyword::SetAux}, _TVideoInputNumber{2});
    EXPECT_EQ(AuxOnBoard(8), test::CrossbarCode(2));
    EXPECT_NE(panel->Read<_TVideoInputNumber>(At(Kw::KeySource)).input, 2);
}

TEST_F(ExternKeyTest, InternalTallyFollowsTheSourcesAndExternalTallyOnlyTheKeyer)
{
    constexpr int kKeyerSeed = 38;
    constexpr int kFadeToBlack = 7;
    constexpr int kFirstExternKeyComponent = 8;
    panel->Set(At(Kw::AuxBusKey), kKeyBus);
    panel->Set(At(Kw::AuxBusFill), kFillBus);
    panel->Set(At(Kw::FillSource), _TVideoInputNumber{3});
    panel->Set(At(Kw::KeySource), _TVideoInputNumber{4});
    panel->Set(At(Kw::TallyExtern), 0);
    // Guards the fixed index 38: if the order of the tally table changes, the test stops here
    // instead of seeding another object.
    ASSERT_EQ(TallyPlaces().at(kKeyerSeed).object, kKeyer);
    panel->Set({kTallyCd, 1, TallyKeyword::TallyInIndex}, 0, kKeyerSeed, 1);
    panel->Event({Cd::PP, BankCo::Transi, TransiKeyword::Cut}, kFirstExternKeyComponent);
    EXPECT_EQ(InputsOnAir(), (std::set{3, 4}));

    // Two keyers that show each other as background: the walk visits each once.
    const Target secondKeyer{Cd::PP, kFirstExternKeyCo + 1, Kw::BgdSource};
    // The second keyer has its own fill, input 12, so that its share of the tally can be told from
    // inputs 3 and 4 of the first.
    panel->Set({Cd::PP, kFirstExternKeyCo + 1, Kw::AuxBusFill}, 9);
    panel->Set({Cd::PP, kFirstExternKeyCo + 1, Kw::FillSource}, _TVideoInputNumber{12});
    panel->Set({Cd::PP, kFirstExternKeyCo + 1, Kw::TallyExtern}, 0);
    panel->Set(secondKeyer, _TExternKeyEnv::ExternKey1);
    panel->Set(At(Kw::BgdSource), _TExternKeyEnv::ExternKey2);
    // The background link alone adds nothing, since the second keyer is not cut in yet. Input 12
    // appears only after the next cut.
    EXPECT_EQ(InputsOnAir(), (std::set{3, 4}));
    panel->Event({Cd::PP, BankCo::Transi, TransiKeyword::Cut}, kFirstExternKeyComponent + 1);
    EXPECT_EQ(InputsOnAir(), (std::set{3, 4, 12}));
    // Without the link, input 12 drops out although the second keyer is still cut in: only what
    // can be reached from the seeded keyer counts.
    panel->Set(At(Kw::BgdSource), 0);
    EXPECT_EQ(InputsOnAir(), (std::set{3, 4}));

    // The matte replaces the fill video, so input 3 goes and the key input 4 stays. With external
    // tally on, no input is lit at all.
    panel->Set(At(Kw::FillMatteOn), 1);
    EXPECT_EQ(InputsOnAir(), std::set{4});
    panel->Set(At(Kw::TallyExtern), 1);
    EXPECT_EQ(InputsOnAir(), std::set<int>{});

    // Faded to black, the keyer shows nothing of what passes through it.
    panel->Set(At(Kw::TallyExtern), 0);
    panel->Set(At(Kw::FillMatteOn), 0);
    EXPECT_EQ(InputsOnAir(), (std::set{3, 4}));
    panel->Event({Cd::PP, BankCo::Transi, TransiKeyword::Cut}, kFadeToBlack);
    EXPECT_EQ(InputsOnAir(), std::set<int>{});
}

TEST_F(ExternKeyTest, ActivationBringsTheDeviceUpToDateAndDrivesSendOneBlock)
{
    // These values are set before the keyer has both port and type, so no device hears of them
    // now. They have to turn up in the blocks sent at activation.
    panel->Set(At(Kw::KeyOpacity), I16(1000));
    panel->Set(At(Kw::Wmx307InpCfg), 4);
    panel->Set(At(Kw::PortNumber), 3);
    SetType("dsk9");
    test::FrameworkPeer::Session& device = Device();
    const std::vector<Bytes> blocks = Sent(device);
    ASSERT_EQ(blocks.size(), 9U);
    // Lengths include the mark and the block number. The first eight messages are blocks numbered
    // 1 to 8 in order; the ninth is a single byte without a block number, which is why the loop
    // checks numbers only below 8.
    const std::size_t lengths[] = {7, 12, 16, 16, 8, 8, 9, 3, 1};
    for (std::size_t n = 0; n < blocks.size(); ++n) {
        EXPECT_EQ(blocks[n].size(), lengths[n]) << "block " << n;
        if (n < 8) {
            EXPECT_EQ(blocks[n].at(1), n + 1);
        }
    }
    // Values travel low byte first: 1000 is 0x03E8, sent as E8 and then 03.
    EXPECT_EQ(blocks[2][14] | blocks[2][15] << 8, 1000);
    EXPECT_EQ(blocks[7], Block(ExtKeyBlock::InputConfiguration, {4}));
    EXPECT_EQ(blocks[8], Bytes{7});

    // The box keeps its width and stops at the edge of the picture.
    panel->Set(At(Kw::MaskLeft), I16(-500));
    panel->Set(At(Kw::MaskRight), I16(500));
    EXPECT_EQ(Sent(device).size(), 2U);
    panel->Set(At(Kw::MaskPosH), I16(2000));
    // The box from -500 to 500 is 1000 wide. Centred on 2000 it would reach 2500, so it stops with
    // its right edge at 2047 (FF 07). That puts the left edge at 1047 (17 04) and the position at
    // 1547 (0B 06), not the 2000 asked for.
    EXPECT_THAT(Sent(device), ElementsAre(Block(ExtKeyBlock::Mask, {0, 0, 0x0B, 0x06, 0, 0, 0x17, 0x04, 0xFF,
                                                                    0x07, 0, 0, 0, 0})));
    panel->Set(At(Kw::KeyPreview), 1);
    EXPECT_THAT(Sent(device), ElementsAre());
}

// Driving the keyer checks its coupling; a self key is reported only when the check has to copy the fill.
TEST_F(ExternKeyTest, ACheckReportsASelfKeyOnlyWhenItCopiesTheFill)
{
    panel->Set(At(Kw::CoupledMode), _TExternKey::COUPLED_MODE_BUS);
    panel->Set(At(Kw::FillSource), _TVideoInputNumber{7});
    EXPECT_EQ(panel->Feedback<_TVideoInputNumber>(At(Kw::KeySource)).input, 7);
    CVideoObject& keyer = *FindObject<CVideoObject>(kKeyer);
    RunFields(3);
    // Clears what the panel heard while the coupling was set up, so that HasHeard can only see a
    // report caused by DriveState.
    panel->Forget();
    Locked([&] { keyer.DriveState(); });
    RunFields(3);
    EXPECT_FALSE(panel->HasHeard(At(Kw::KeySource)));

    // Saves the keyer's record, changes only the key source in it and recalls it. The key is then
    // 9 against a fill of 7, a mismatch that a coupled keyer does not get from the panel. The
    // check in DriveState has to copy the fill back and report 7.
    Locked([&] {
        Bytes stored(sizeof(_TExternKey));
        // A failing ASSERT leaves only this lambda, not the test, so the stored record is not
        // recalled but the checks below still run.
        ASSERT_EQ(keyer.SaveExtra(stored), int(sizeof(_TExternKey)));
        stored[offsetof(_TExternKey, KeySrc)] = 9;
        keyer.RecallExtra(stored, 0);
        keyer.DriveState();
    });
    EXPECT_EQ(panel->Read<_TVideoInputNumber>(At(Kw::KeySource)).input, 7);
}

// The linear request presets clip and gain, and the next block that carries them has the new values.
TEST_F(ExternKeyTest, TheLinearKeyRequestReachesTheDeviceWithItsClipAndGain)
{
    panel->Set(At(Kw::PortNumber), 3);
    SetType("dsk9");
    test::FrameworkPeer::Session& device = Device();
    // Gain 100 and clip 500 differ from the presets 0 and 2048, so the preset shows as a change in
    // both.
    panel->Set(At(Kw::GainLumKey), I16(100));
    panel->Set(At(Kw::ClipLumKey), I16(500));
    Sent(device);

    panel->Set(At(Kw::KeyMode), 0x12);
    EXPECT_EQ(panel->Read(At(Kw::KeyModeDisplay)), 0x22);
    EXPECT_EQ(panel->Read<std::int16_t>(At(Kw::ClipLumKey)), 2048);
    // The request itself sends the mode block alone. Clip and gain have changed in the frame, but
    // the device learns of them with the next block that carries them.
    EXPECT_THAT(Sent(device), ElementsAre(Block(ExtKeyBlock::KeyMode, {2, 0, 0, 0, 0})));
    // Opacity shares its block with clip and gain, so changing it brings the preset values to the
    // device.
    panel->Set(At(Kw::KeyOpacity), I16(4000));
    const std::vector<Bytes> blocks = Sent(device);
    ASSERT_EQ(blocks.size(), 1U);
    const Bytes& clipGain = blocks.front();
    ASSERT_EQ(clipGain.size(), 16U);
    EXPECT_EQ(clipGain[4] | clipGain[5] << 8, 2048) << "luminance clip";
    EXPECT_EQ(clipGain[10] | clipGain[11] << 8, 0) << "luminance gain";
    EXPECT_EQ(clipGain[14] | clipGain[15] << 8, 4000) << "opacity";
}

TEST_F(ExternKeyTest, TheDeviceReportsItsModesAndShortBlocksChangeNothing)
{
    panel->Set(At(Kw::PortNumber), 3);
    SetType("dsk9");
    test::FrameworkPeer::Session& device = Device();
    Sent(device);
    // A mode block with two of its five values, a mask block with one value, and a message without
    // even a mark. Mode and mask must keep their starting values after each.
    for (const Bytes& tooShort : {Bytes{kExtKeyBlockMark, 1, 1, 1}, Bytes{kExtKeyBlockMark, 4, 1}, Bytes{}}) {
        panel->Forget();
        framework->SendData(device.number, tooShort);
        EXPECT_EQ(panel->Read(At(Kw::KeyMode)), _TExternKey::LuminanceKey);
        EXPECT_EQ(panel->Read(At(Kw::MaskOn)), 0);
    }
    ExpectError("FALSE");

    framework->SendData(device.number, Block(ExtKeyBlock::KeyMode, {_TExternKey::ChromaKey, 1, 0, 0, 0}));
    EXPECT_EQ(panel->Feedback(At(Kw::KeyMode)), _TExternKey::ChromaKey);
    EXPECT_EQ(panel->Feedback(At(Kw::KeyModeDisplay)), 0x10);
    EXPECT_EQ(panel->Read(At(Kw::KeyInvert)), 1);
    // Two values are enough for a mask block from the device, although the frame sends fourteen
    // the other way.
    framework->SendData(device.number, Block(ExtKeyBlock::Mask, {1, 0}));
    EXPECT_EQ(panel->Feedback(At(Kw::MaskOn)), 1);
    EXPECT_THAT(Sent(device), ElementsAre()) << "nothing goes back to the device";
}

// Each cut reaches the device as one fader block, which keeps the other half's last values.
TEST_F(ExternKeyTest, TheBankHandsTheKeyerItsKeyAndFadeToBlackAmounts)
{
    constexpr int kFadeToBlack = 7;
    constexpr int kFirstExternKeyComponent = 8;
    panel->Set(At(Kw::PortNumber), 3);
    SetType("dsk9");
    test::FrameworkPeer::Session& device = Device();
    Sent(device);

    // Each call empties the session through Sent, so it returns only the amounts since the
    // previous call. The key amount is in bytes 2 and 3, the fade to black in bytes 7 and 8, low
    // byte first.
    const auto amounts = [&] {
        std::vector<std::pair<int, int>> keyAndBlack;
        for (const Bytes& block : Sent(device)) {
            EXPECT_EQ(block.size(), 12U);
            EXPECT_EQ(block.at(1), static_cast<int>(ExtKeyBlock::Fader));
            keyAndBlack.emplace_back(block.at(2) | block.at(3) << 8, block.at(7) | block.at(8) << 8);
        }
        return keyAndBlack;
    };

    panel->Event({Cd::PP, BankCo::Transi, TransiKeyword::Cut}, kFadeToBlack);
    RunFields(4);
    EXPECT_THAT(amounts(), testing::Each(std::pair{0, 32767}));
    panel->Event({Cd::PP, BankCo::Transi, TransiKeyword::Cut}, kFirstExternKeyComponent);
    RunFields(4);
    const auto afterKeyCut = amounts();
    // Calling back() on an empty list is undefined, so the test has to stop here if no block came.
    ASSERT_FALSE(afterKeyCut.empty());
    EXPECT_EQ(afterKeyCut.back(), (std::pair{32767, 32767}));
}

// The operator is asked first; until then the port in use stays with its owner.
TEST_F(ExternKeyTest, APortInUseIsNotTakenWithoutAsking)
{
    // The second keyer gets the port and a running session first, so that port 3 is truly in use
    // when the first keyer asks for it.
    const Target secondPort{Cd::PP, kFirstExternKeyCo + 1, Kw::PortNumber};
    panel->Set(secondPort, 3);
    panel->Set({Cd::PP, kFirstExternKeyCo + 1, Kw::ExtKeyerType}, 0, 1, "other");
    ASSERT_NE(framework->AwaitSession("/dsk/other"), nullptr);
    SetType("dsk9");

    panel->Set(At(Kw::PortNumber), 3);
    framework->Settle();
    EXPECT_EQ(panel->Read(At(Kw::PortNumber)), 0);
    EXPECT_EQ(panel->Read(secondPort), 3);
    EXPECT_NE(framework->AwaitSession("/dsk/other"), nullptr);
    // The refused keyer has a type but still port 0, so no session of its own may open.
    EXPECT_EQ(framework->AwaitSession(kProtocol), nullptr);

    // A keyer that runs keeps its port and its session.
    panel->Set(At(Kw::PortNumber), 2);
    const test::FrameworkPeer::Session* const running = framework->AwaitSession(kProtocol);
    ASSERT_NE(running, nullptr);
    panel->Set(At(Kw::PortNumber), 3);
    framework->Settle();
    EXPECT_EQ(panel->Read(At(Kw::PortNumber)), 2);
    // The same session object shows that the refused change did not close the session and open it
    // again.
    EXPECT_EQ(framework->AwaitSession(kProtocol), running);
    EXPECT_FALSE(running->terminated);
    EXPECT_NE(framework->AwaitSession("/dsk/other"), nullptr);
}

TEST_F(ExternKeyTest, TypeNamesStayWithinTheFieldAndTheMessage)
{
    // Forty characters, of which the keyer keeps thirty. The name begins with "none" but is a name
    // of its own.
    const std::string longNone = "none" + std::string(36, 'x');
    SetType(longNone);
    EXPECT_EQ(Type(), longNone.substr(0, 30));

    // A name that claims more characters than the message holds is not taken.
    panel->Set(At(Kw::ExtKeyerType), Bytes{0, 1, 20, 'n', 'o', 'n', 'e'});
    EXPECT_EQ(Type(), longNone.substr(0, 30));
    SetType("none");
    EXPECT_EQ(Type(), "none");
}

TEST_F(ExternKeyTest, ValuesKeepToTheirRanges)
{
    // Hues are angles over the full 16 bits and wrap, so 32767 plus 1 gives -32768. The others
    // stop at a limit: opacity 4000 plus 500 gives 4095, mask position -2100 gives -2048 and clip
    // -10 gives 0.
    const struct
    {
        Kw keyword;
        int start;
        int step;
        int expected;
    } cases[] = {
        {Kw::Hue, 32767, 1, -32768},       {Kw::ColFill1Hue, -32768, -1, 32767},
        {Kw::KeyOpacity, 4000, 500, 4095}, {Kw::MaskPosH, -2000, -100, -2048},
        {Kw::ClipLumKey, 10, -20, 0},
    };
    for (const auto& row : cases) {
        panel->Set(At(row.keyword), I16(row.start));
        panel->Increment(At(row.keyword), I16(row.step));
        EXPECT_EQ(panel->Read<std::int16_t>(At(row.keyword)), row.expected)
            << "keyword " << static_cast<int>(row.keyword);
    }
    // A port stepped past 15 wraps to 0, whereas an aux bus set too high is held at the last one:
    // 60 becomes 48.
    panel->Set(At(Kw::PortNumber), 15);
    panel->Increment(At(Kw::PortNumber), 1);
    EXPECT_EQ(panel->Read(At(Kw::PortNumber)), 0);
    panel->Set(At(Kw::AuxBusKey), 60);
    EXPECT_EQ(panel->Read(At(Kw::AuxBusKey)), 48);

    panel->Set({kKeyer, 193}, 1);
    ExpectError("OnUnsupportedKeyword");
}

TEST_F(ExternKeyTest, SettingsOutliveARestart)
{
    // Thirty characters is the longest name that the keyer keeps, so the file must hold a full
    // field.
    const std::string type(30, 'd');
    SetType(type);
    panel->Set(At(Kw::AuxBusKey), kKeyBus);
    panel->Set(At(Kw::AuxBusFill), kFillBus);
    panel->Set(At(Kw::ReturnProgram), 96);
    panel->Set(At(Kw::ReturnPreset), 95);
    panel->Set(At(Kw::OptionFtbExtAutoOnly), 0);
    panel->Set(At(Kw::Wmx307InpCfg), 4);
    panel->Set(At(Kw::FillSource), _TVideoInputNumber{3});
    panel->Set(At(Kw::KeyOpacity), I16(1234));
    panel->Set(At(Kw::MaskLeft), I16(-700));
    // Leaves time for the settings to be written; restarting at once could lose them.
    RunSeconds(3);

    RestartFrame();
    EXPECT_EQ(Type(), type);
    EXPECT_EQ(panel->Read(At(Kw::AuxBusKey)), kKeyBus);
    EXPECT_EQ(panel->Read(At(Kw::AuxBusFill)), kFillBus);
    EXPECT_EQ(panel->Read(At(Kw::ReturnProgram)), 96);
    EXPECT_EQ(panel->Read(At(Kw::ReturnPreset)), 95);
    EXPECT_EQ(panel->Read(At(Kw::OptionFtbExtAutoOnly)), 0);
    EXPECT_EQ(panel->Read(At(Kw::Wmx307InpCfg)), 4);
    EXPECT_EQ(panel->Read<std::int16_t>(At(Kw::KeyOpacity)), 1234);
    EXPECT_EQ(panel->Read<std::int16_t>(At(Kw::MaskLeft)), -700);
    // Reading the settings back is not enough: the restart must also route the fill to its bus
    // again and claim the key bus for the keyer.
    EXPECT_EQ(AuxOnBoard(kFillBus), test::CrossbarCode(3));
    EXPECT_EQ(panel->Read<Bytes>({kAuxBusCd, kKeyBus, AuxKeyword::AuxBusRange}),
              (Bytes{kKeyer.cd, kKeyer.co, static_cast<std::uint8_t>(Kw::KeySource)}));
}

// A panel offers "Off" and "On"; the two other configurations come from the file, and a start keeps them.
TEST_F(ExternKeyTest, AnInputConfigurationFromTheFileSurvivesTheStart)
{
    panel->Set(At(Kw::Wmx307InpCfg), 4);
    RunSeconds(3);
    constexpr const char* kFile = "/ramdisk/environ.ini";
    const test::IniFile file(ReadFile(kFile));
    // Confirms that the panel's value 4 is written as "On" before the line is replaced. at()
    // throws if the section or key is absent, which also fails the test.
    ASSERT_EQ(file.Keys().at({"EXT_DSK1", "Wmx307InpCfg"}), "Wmx307InpCfg=On\r\n");
    WriteFile(kFile, file.With({"EXT_DSK1", "Wmx307InpCfg"}, "Wmx307InpCfg=Dig\r\n"));
    // The edited file is read only at a start, and "Dig" must then come back as 1 rather than
    // being turned into one of the panel's two choices.
    RestartFrame();
    EXPECT_EQ(panel->Read(At(Kw::Wmx307InpCfg)), 1);
}

TEST_F(ExternKeyTest, AKeyerWithoutAnEnvironmentSectionStartsAsDelivered)
{
    // Only the address of this target is used; the loop puts in the keyword of each row.
    const Target second{Cd::PP, kFirstExternKeyCo + 1, 0};
    const struct
    {
        Kw keyword;
        int value;
    } defaults[] = {
        {Kw::PortNumber, 0},           {Kw::AuxBusKey, 0},
        {Kw::AuxBusFill, 0},           {Kw::BgdSource, 0},
        {Kw::TallyExtern, 0},          {Kw::OptionMask, 0},
        {Kw::OptionFtbExtAutoOnly, 1}, {Kw::OptionKeyExtAutoOnly, 0},
        {Kw::Wmx307InpCfg, 0},
    };
    // OptionFtbExtAutoOnly is the one setting here that starts switched on, so a keyer that merely
    // came up zeroed would fail.
    for (const auto& row : defaults) {
        EXPECT_EQ(panel->Read({second.cd, second.co, row.keyword}), row.value)
            << "keyword " << static_cast<int>(row.keyword);
    }
}

}  // namespace
}  // namespace mixer
