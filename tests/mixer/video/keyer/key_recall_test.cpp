// State that a keyer gets from elsewhere: key memories, recalls, copied colours and the transform engine.
#include "keyer_fixture.h"

#include "mixer/core/objects/recall_modifiers.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/video/wipe/object/wipe_keywords.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

// Gives the keyer and its wipe one common value, so that a single number tells which source's
// settings are in force, and feeds stored records straight into the keyer.
class KeyRecallTest : public KeyerFixture
{
protected:
    static constexpr test::Target kWipeRatio{kKeyer.cd, BankCo::KeyWipe1 + kIndex, WipeKeyword::Ratio};

    void SetLook(int value)
    {
        SetWord(Kw::KeyOpacity, value);
        panel->Set(kWipeRatio, test::I16(value));
    }

    // Selects the source itself, so a call also leaves the source before it. The opacity register
    // has a quarter of the keyword's value, 75 for 300, while the ratio reads back as it was set.
    void ExpectLookOf(std::uint8_t input, int value)
    {
        SetSource(Kw::FillSource, input);
        EXPECT_EQ(Board(Node().keySrc), test::CrossbarCode(input));
        EXPECT_EQ(Board(Node().rwKeyOpacity), value / 4);
        EXPECT_EQ(panel->Read<std::int16_t>(kWipeRatio), value);
    }

    // The keyer must report as many bytes as it was given, also for a record cut short by size.
    static void Recall(const _TKey& stored, std::uint16_t modifiers = 0, std::size_t size = sizeof(_TKey))
    {
        Locked([&] { EXPECT_EQ(Keyer().RecallExtra(BytesOf(stored).first(size), modifiers), size); });
    }
};

// Selecting another source is all it takes to store the look of the one being left: 300 stays with
// input 3 and 400 with input 4, through a restart as well.
TEST_F(KeyRecallTest, ReturningToASourceBringsBackItsSettingsAndItsWipe)
{
    constexpr const char* kFile = "/appli/default/keymem.bin";
    panel->Set({kAppSettingsCd, 0, AppSettingsKeyword::KeyMemoryAutoSave}, 1);
    SetByte(Kw::KeyMemoryOn, 1);
    SetSource(Kw::FillSource, 3);
    SetLook(300);
    SetSource(Kw::FillSource, 4);
    SetLook(400);
    ExpectLookOf(3, 300);

    Restart();
    ExpectLookOf(4, 400);

    test::TftpPeer peer;
    const std::optional<std::string> file = peer.Get(kFile);
    ASSERT_TRUE(file);
    // The file has 400 for input 4. The live memory gets 444 for it when input 3 is selected, so
    // the 400 at the end shows that the upload replaced the memory.
    SetLook(444);
    ExpectLookOf(3, 300);
    ASSERT_TRUE(peer.Put(kFile, *file));
    ExpectLookOf(4, 400);
}

TEST_F(KeyRecallTest, ASourceWithoutAPlaceInTheMemoryIsKeyedWithoutOne)
{
    panel->Set({kAppSettingsCd, 0, AppSettingsKeyword::KeyMemoryAutoSave}, 1);
    SetByte(Kw::KeyMemoryOn, 1);
    // This source has no slot. Selecting it must still work, and neither arriving at it nor
    // leaving it may raise an error.
    SetSource(Kw::KeySource, IN_MAIN_LINK_PP);
    EXPECT_EQ(State().keySource.input, IN_MAIN_LINK_PP);
    SetSource(Kw::KeySource, 3);
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

TEST_F(KeyRecallTest, WithoutAutoSaveOnlyTheSaveKeywordStores)
{
    panel->Set({kAppSettingsCd, 0, AppSettingsKeyword::KeyMemoryAutoSave}, 0);
    SetByte(Kw::KeyMemoryOn, 1);
    SetSource(Kw::FillSource, 3);
    SetWord(Kw::KeyOpacity, 300);
    panel->Event({kKeyer, Kw::KeyMemorySave});
    EXPECT_TRUE(panel->Await({kKeyer, Kw::KeyMemorySave}));
    // 333 is set after the save and is lost on the way to input 4 and back, where automatic saving
    // would have kept it.
    SetWord(Kw::KeyOpacity, 333);
    SetSource(Kw::FillSource, 4);
    SetSource(Kw::FillSource, 3);
    EXPECT_EQ(State().keyOpacity, 300);
}

TEST_F(KeyRecallTest, ARecallKeepsWhatAMemoryMustNotChange)
{
    SetSource(Kw::FillSource, 2);
    // The record starts as a copy of the live state, so the fields changed below are the whole
    // difference. Comparing the packed states then also catches a change in a field that nobody
    // listed.
    const _TKey live = State();
    _TKey stored = live;
    stored.fillSource = {7};
    stored.keySource = {IN_PROGRAM_PP};
    stored.coupledMode = COUPLED_MODE_SPLIT;
    stored.keyMemoryOn = 1;
    stored.keyPreview = 1;
    stored.fillColGen.limit = 5;
    stored.borderType = kBorderTypeShadowStore;
    stored.hue = 99;

    // With the crosspoints disabled just the hue gets through.
    Recall(stored, CRecallModifiers::KeyXptDisable);
    _TKey expected = live;
    expected.hue = 99;
    EXPECT_EQ(test::Pack(State()), test::Pack(expected));

    // A state file may also bring the fill source, the coupling and the key memory switch. The key
    // source stays, as IN_PROGRAM_PP is the keyer's own bank, and so do the preview, the limit and
    // the border type.
    Recall(stored, CRecallModifiers::FromStateFile);
    expected.fillSource = {7};
    expected.coupledMode = COUPLED_MODE_SPLIT;
    expected.keyMemoryOn = 1;
    EXPECT_EQ(test::Pack(State()), test::Pack(expected));

    Recall(stored, 0, 100);
    EXPECT_EQ(State().keyColorSelY, 2048);
}

TEST_F(KeyRecallTest, CheckingAStoredRecordLeavesTheLiveKeyerAlone)
{
    // The check corrects the record it is given, 9999 down to 4095, and reports it as both invalid
    // and changed.
    _TKey stored = State();
    stored.keyMode = MODE_ADDITIVE;
    stored.keyOpacity = 9999;
    Locked([&] {
        EXPECT_EQ(Keyer().CheckExtra(WritableBytesOf(stored), false), BLOCK_INVALID | BLOCK_CHANGED);
    });
    EXPECT_EQ(stored.keyOpacity, 4095);

    // This keyword drives the key mode without deciding it again.
    SetByte(Kw::KeyColor3D, 0);
    // The bit would be 1 if the check had left the record's additive mode behind in the keyer.
    EXPECT_EQ(BoardBits(Node().psCtrl_02).additiveKey, 0);
}

TEST_F(KeyRecallTest, ACopiedGeneratorKeepsTheLimitingAndPassesTheNextStart)
{
    // The border's generator is copied onto the fill's. The fill keeps its own limit in place of
    // the 5, and the retired wash has become the plain Wash once the frame has started again.
    _TColorMatte copied = State().borderColGen;
    copied.limit = 5;
    copied.floating = IndexedWashMode::RetiredWash;
    const std::uint16_t before = Board(Node().fillMatte.matte[0].y);
    const int limit = State().fillColGen.limit;
    Locked([&] {
        EXPECT_EQ(Keyer().RecallPartOfObject(VID_OBJ_PART_COLGEN, Keyword(Kw::ColFillFloat), BytesOf(copied)),
                  28);
        // A matte part does not go with this keyword: nothing is taken, so the result is 0, and an
        // error is reported.
        EXPECT_EQ(Keyer().RecallPartOfObject(VID_OBJ_PART_MATTE, Keyword(Kw::ColFill1Lum), BytesOf(copied)),
                  0);
    });
    ExpectError("VID_OBJ_PART_MATTE illeg. keyword");
    EXPECT_NE(Board(Node().fillMatte.matte[0].y), before);
    EXPECT_EQ(State().fillColGen.limit, limit);

    Restart();
    EXPECT_EQ(State().fillColGen.floating, IndexedWashMode::Wash);
    EXPECT_EQ(State().fillColGen.tMatte[1].chroma, 2560);
}

TEST_F(KeyRecallTest, EachValueOfADissolveIsSetByTheKeywordItIsRegisteredWith)
{
    // Stands in for the dissolve and notes which field is registered with which keyword. It keeps
    // the fields' addresses, so a later change in the live keyer shows through them.
    struct Tracks final : CVideoObjectInterpolator
    {
        int BeginRegister(const void*) override { return 0; }
        int EndRegister() override { return 0; }
        int RegisterAnalog(const Le<std::int16_t>& value, Keyword keyword, std::uint16_t) override
        {
            list.emplace_back(&value, keyword);
            return 0;
        }

        std::vector<std::pair<const Le<std::int16_t>*, Keyword>> list;
    } tracks;
    Keyer().PrepareInterpolation(&tracks);
    EXPECT_EQ(tracks.list.size(), 65U);

    int value = 100;
    for (const auto& [field, keyword] : tracks.list) {
        // The values run from 101 to 165, a new one for each entry, so a value left by an earlier
        // step cannot pass for the right one.
        panel->Set({kKeyer, keyword.number}, test::I16(++value));
        EXPECT_EQ(*field, value) << "keyword " << int{keyword.number};
    }
}

TEST_F(KeyRecallTest, TheTransformEngineSetsTheSourcesOnlyWhenItHasTheKeyer)
{
    auto* keyer = static_cast<CKeyTransiIfc*>(Keyer().GetInterface(CKeyTransiIfc::kInterfaceId));
    const auto handOver = [keyer] { Locked([keyer] { keyer->SetSources({5}, {6}); }); };
    SetByte(Kw::UseVovSource, 1);
    // UseVovSource alone is not enough: until SetVovFlag gives the engine the keyer, the sources
    // handed over are dropped.
    handOver();
    EXPECT_EQ(State().fillSource.input, 0);

    Locked([keyer] { keyer->SetVovFlag(true); });
    handOver();
    EXPECT_EQ(Board(Node().fillSrc), test::CrossbarCode(5));
    EXPECT_EQ(Board(Node().keySrc), test::CrossbarCode(6));
    // Different sources for fill and key, 5 and 6, split the coupling.
    EXPECT_EQ(State().coupledMode, COUPLED_MODE_SPLIT);

    // Nor does it bring what the keyer's own selection would refuse: a source that no list holds, or the
    // keyer's own bank.
    for (const std::uint8_t refused : {std::uint8_t{0x70}, std::uint8_t{IN_PROGRAM_PP}}) {
        // The pair is taken or refused as a whole: one bad key source also keeps out fill source
        // 7.
        Locked([keyer, refused] { keyer->SetSources({7}, {refused}); });
        EXPECT_EQ(State().fillSource.input, 5) << int{refused};
        EXPECT_EQ(State().keySource.input, 6) << int{refused};
    }
}

}  // namespace
}  // namespace mixer
