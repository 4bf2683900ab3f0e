/*
 * Checks the memo state buffer by round trips: a test sets live values through the panel, stores
 * them into a keyframe, usually changes the live values, recalls the keyframe and reads the panel
 * back. The buffer is a single instance, created anew by the fixture around each test, and Store,
 * Recall, Dissolve and Release are called on it inside Locked blocks. Later tests split a recall
 * into a preparing call, dissolve steps and a release, and use the access list of a sequence to
 * see which objects it holds. Others walk the packed entries of a keyframe to check which objects
 * were stored, and under which address.
 */
#include "mixer/recall/memories/memo_state_buffer.h"

#include "mixer/core/objects/source_numbers.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/memo_state_buffer_client.h"
#include "mixer/recall/memories/state_records/memo_state_kinds.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/keyframes/seq_trackframe.h"
#include "mixer/recall/sequences/seq_interpolator.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/video/keyer/stores/mask_store.h"
#include "support/mixer/frame_test.h"

#include <gmock/gmock.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace mixer {
namespace {

constexpr test::Target PositionH(std::uint8_t bank)
{
    return {bank, kMaskStoreCo, MaskStoreKeyword::PositionH};
}

// The memory address given to the recalls here, except in the relocation test, which passes
// kDefaultMemoCd instead.
constexpr _TCmdDestObj kBankMemo{1, 0x0E};

// Store and Recall take the lock themselves, so the tests call them outside a Locked block and go
// to the buffer directly when several steps must share one block.
class StateStoreTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the lines below already use its Locked.
        test::FrameTest::SetUp();
        Locked([this] {
            buffer = CMemoStateBuffer::GetInstance(1);
            buffer->Init();
        });
    }
    void TearDown() override
    {
        // The reverse of SetUp: the instance goes while the base fixture is still up, so that
        // claims and sets left by one test do not reach the next.
        Locked([] { CMemoStateBuffer::DeleteInstance(); });
        test::FrameTest::TearDown();
    }

    // Returns what the buffer reports, which for a single entry is the state size plus the six
    // bytes of its head. The default relocation of 0xFF stores each selected object from its own
    // bank; a bank number there names the bank to read from instead.
    int Store(CSeqKeyframe& keyframe, std::uint8_t cd, std::uint8_t co, std::uint8_t relocation = 0xFF)
    {
        int stored = 0;
        // The result leaves the lambda by reference, which counts on Locked having run it before
        // returning.
        Locked([&] { stored = buffer->Store(nullptr, nullptr, cd, co, 0, &keyframe, 1, relocation); });
        return stored;
    }

    // Does a whole recall in one call. Of the last six flags, the tests that only prepare a recall
    // set the first and third, and the call that ends a dissolve sets the second, fourth and
    // fifth; here all five are set together, so nothing stays claimed afterwards. With no sequence
    // given, the claims are filed under the null sequence.
    void Recall(const CSeqKeyframe& keyframe, std::uint8_t cd, std::uint8_t co)
    {
        Locked([&] {
            buffer->Recall(kBankMemo, nullptr, nullptr, nullptr, cd, co, 0, &keyframe, 0, 0, 0, 0, 1, 1, 1, 1,
                           1, 0);
        });
    }

    // Reads the first two state bytes of the first entry, where the horizontal position of a mask
    // store lies. The six bytes skipped are the entry head: cd, co and a four-byte length. The
    // keyframe must hold at least one entry, since its data pointer is null when nothing was
    // stored. Copying avoids reading a 16-bit value from an address that may be unaligned.
    static std::int16_t EntryValue(const CSeqKeyframe& keyframe)
    {
        std::int16_t value = 0;
        std::memcpy(&value, keyframe.GetKeyframeData() + 6, sizeof(value));
        return value;
    }

    // Belongs to the singleton, so it is valid only between SetUp and TearDown.
    CMemoStateBuffer* buffer = nullptr;
};

TEST_F(StateStoreTest, AStoreTakesTheSelectedObjectsAsEntries)
{
    panel->Set(PositionH(0), test::I16(123));
    CSeqKeyframe keyframe(nullptr, 0);
    EXPECT_EQ(Store(keyframe, 0, kMaskStoreCo), static_cast<int>(sizeof(TMaskStore)) + 6);
    ASSERT_EQ(keyframe.GetVideoObjectCount(), 1);
    const std::uint8_t* entry = keyframe.GetKeyframeData();
    EXPECT_EQ(entry[0], 0);
    EXPECT_EQ(entry[1], kMaskStoreCo);
    // Looks at the low byte of the four-byte length alone, which is enough only while TMaskStore
    // is smaller than 256 bytes.
    EXPECT_EQ(entry[2], sizeof(TMaskStore));
    EXPECT_EQ(EntryValue(keyframe), 123);

    CSeqKeyframe banks(nullptr, 0);
    // The bank wildcard stands in place of a bank number and gives one mask store for each of the
    // four banks.
    EXPECT_GT(Store(banks, kAllBankObjects, kMaskStoreCo), 0);
    EXPECT_EQ(banks.GetVideoObjectCount(), 4);
}

TEST_F(StateStoreTest, ARelocatedStoreWritesTheOtherBanksStateUnderItsOwnAddress)
{
    panel->Set(PositionH(1), test::I16(10));
    panel->Set(PositionH(2), test::I16(77));
    CSeqKeyframe keyframe(nullptr, 0);
    // Selects bank 1 but reads from bank 2: the entry head must say 1 while the value is 77, not
    // bank 1's own 10.
    EXPECT_GT(Store(keyframe, 1, kMaskStoreCo, 2), 0);
    ASSERT_EQ(keyframe.GetVideoObjectCount(), 1);
    EXPECT_EQ(keyframe.GetKeyframeData()[0], 1);
    EXPECT_EQ(EntryValue(keyframe), 77);
}

// As a reset register stores the frame relative to one bank.
TEST_F(StateStoreTest, AStoreRelativeToOneBankHoldsEachObjectOnceUnderItsOwnAddress)
{
    CSeqKeyframe keyframe(nullptr, 0);
    // 0xFF for both cd and co selects the whole frame, and the last argument makes bank 1 the
    // reference.
    ASSERT_GT(Store(keyframe, 0xFF, 0xFF, 1), 0);
    std::set<std::uint16_t> seen;
    std::set<std::uint8_t> crosspointBanks;
    const std::uint8_t* entry = keyframe.GetKeyframeData();
    for (int n = 0; n < keyframe.GetVideoObjectCount(); ++n) {
        const _TCmdDestObj cdco{entry[0], entry[1]};
        // Inserting into the set fails for an address already met, so an object stored twice is
        // reported with its cd and co.
        EXPECT_TRUE(seen.insert(cdco.Word()).second) << int{cdco.cd} << " " << int{cdco.co};
        if (cdco.co == kCrosspointBusCo && IsFullBankCd(cdco.cd)) {
            crosspointBanks.insert(cdco.cd);
        }
        std::uint32_t size = 0;
        std::memcpy(&size, entry + 2, sizeof(size));
        // Steps over the head and the state. The mask is needed because the upper bits of the
        // length word can carry flags, such as the purge marks, and would otherwise throw the
        // pointer far past the data.
        entry += 6 + (size & kStateLengthBits);
    }
    EXPECT_EQ(crosspointBanks.size(), 4U);
}

// Only the blocks copied from the reference bank into the other banks lose the bank outputs they select: the
// reference bank's own re-entry comes back as it was stored.
TEST_F(StateStoreTest, AStoreRelativeToOneBankKeepsThatBanksOwnBankOutputSources)
{
    constexpr std::uint8_t kReference = 1;
    constexpr std::uint8_t kProgramKeyword = 1;
    constexpr std::uint8_t kPresetKeyword = 2;
    // Program gets a bank output and preset the plain input 3. The preset acts as the control: it
    // must reach all the banks unchanged, so a copy that blanked every source would be caught.
    panel->Set({kReference, kCrosspointBusCo, kProgramKeyword},
               _TVideoInputNumber{std::uint8_t{IN_PROGRAM_PP}});
    panel->Set({kReference, kCrosspointBusCo, kPresetKeyword}, _TVideoInputNumber{3});
    CSeqKeyframe keyframe(nullptr, 0);
    ASSERT_GT(Store(keyframe, 0xFF, 0xFF, kReference), 0);
    std::map<std::uint8_t, std::pair<std::uint8_t, std::uint8_t>> sources;
    const std::uint8_t* entry = keyframe.GetKeyframeData();
    for (int n = 0; n < keyframe.GetVideoObjectCount(); ++n) {
        if (entry[1] == kCrosspointBusCo && IsFullBankCd(entry[0])) {
            // The crosspoint state begins with the program source, followed directly by the preset
            // source, hence the offsets 6 and 6 plus the size of one input number.
            sources[entry[0]] = {entry[6], entry[6 + sizeof(_TVideoInputNumber)]};
        }
        std::uint32_t size = 0;
        std::memcpy(&size, entry + 2, sizeof(size));
        entry += 6 + (size & kStateLengthBits);
    }
    // Without this check the loop below could pass by looking at too few banks.
    ASSERT_EQ(sources.size(), 4U);
    for (const auto& [bank, programAndPreset] : sources) {
        // Bank 1, the reference, keeps IN_PROGRAM_PP; the other three banks are expected to show
        // IN_BLACK in its place.
        const std::uint8_t program =
            bank == kReference ? std::uint8_t{IN_PROGRAM_PP} : std::uint8_t{IN_BLACK};
        EXPECT_EQ(programAndPreset.first, program) << int{bank};
        EXPECT_EQ(programAndPreset.second, 3) << int{bank};
    }
}

TEST_F(StateStoreTest, ARecallBringsTheStoredStateBackAndDrivesIt)
{
    panel->Set(PositionH(1), test::I16(200));
    CSeqKeyframe keyframe(nullptr, 0);
    ASSERT_GT(Store(keyframe, 1, kMaskStoreCo), 0);
    // Moves the live value away from the stored one, so that the 200 read at the end can only come
    // from the recall.
    panel->Set(PositionH(1), test::I16(-50));
    ASSERT_EQ(panel->Read<std::int16_t>(PositionH(1)), -50);

    Recall(keyframe, 1, kMaskStoreCo);
    RunFields(2);
    EXPECT_EQ(panel->Read<std::int16_t>(PositionH(1)), 200);
    // The recall released what it took.
    Locked([&] { EXPECT_TRUE(buffer->AccessList(nullptr).Empty()); });
}

// An entry that a keyframe marked as purged for one direction of play is left out when playing that way, and
// recalled when playing the other way or in a plain recall.
TEST_F(StateStoreTest, AnEntryMarkedForTheDirectionOfPlayIsSkipped)
{
    // These marks share a word with the state length, in its two top bits, so setting one leaves
    // the length intact.
    constexpr std::uint32_t kForwardPurge = 0x40000000;
    constexpr std::uint32_t kReversePurge = 0x80000000;
    struct Case
    {
        std::uint32_t direction;
        std::int16_t expected;
    };
    // Each entry is marked for forward only. Playing forward matches the mark, so the live -50
    // stays; playing in reverse shares no bit with it and plain recall passes 0, so both bring
    // back 200.
    for (const Case& c : {Case{kForwardPurge, -50}, Case{kReversePurge, 200}, Case{0, 200}}) {
        panel->Set(PositionH(1), test::I16(200));
        CSeqKeyframe keyframe(nullptr, 0);
        ASSERT_GT(Store(keyframe, 1, kMaskStoreCo), 0);
        // The keyframe hands out its own data, so the patched length word is written back in place
        // and seen by the recall below.
        std::uint8_t* entry = keyframe.GetKeyframeData();
        std::uint32_t sizeWord = 0;
        std::memcpy(&sizeWord, entry + 2, 4);
        sizeWord |= kForwardPurge;
        std::memcpy(entry + 2, &sizeWord, 4);
        panel->Set(PositionH(1), test::I16(-50));
        Locked([&] {
            buffer->Recall(kBankMemo, nullptr, nullptr, nullptr, 1, kMaskStoreCo, 0, &keyframe, c.direction,
                           0, 0, 0, 0, 1, 1, 1, 1, 0);
        });
        RunFields(2);
        EXPECT_EQ(panel->Read<std::int16_t>(PositionH(1)), c.expected) << std::hex << c.direction;
    }
}

TEST_F(StateStoreTest, ARecallOfAnotherSelectionLeavesTheObjectAlone)
{
    panel->Set(PositionH(1), test::I16(200));
    CSeqKeyframe keyframe(nullptr, 0);
    ASSERT_GT(Store(keyframe, 1, kMaskStoreCo), 0);
    panel->Set(PositionH(1), test::I16(-50));
    // The keyframe holds an entry for bank 1 alone, so a selection of bank 2 matches nothing in it
    // and bank 1 keeps -50.
    Recall(keyframe, 2, kMaskStoreCo);
    RunFields(2);
    EXPECT_EQ(panel->Read<std::int16_t>(PositionH(1)), -50);
}

TEST_F(StateStoreTest, ADefaultMemoryRecallRelocatedToAnotherBankLandsThere)
{
    panel->Set(PositionH(1), test::I16(200));
    CSeqKeyframe keyframe(nullptr, 0);
    ASSERT_GT(Store(keyframe, 1, kMaskStoreCo), 0);
    TMemo memo;
    // The memo sends the recall to bank 2 although both the selection and the stored entry say
    // bank 1. The relocation is asked for together with the default memory address and the flag
    // after the direction argument, which the other tests leave at 0.
    memo.relocate = 1;
    memo.defRelDestinationCd = 2;
    Locked([&] {
        buffer->Recall({kDefaultMemoCd, 0}, &memo, nullptr, nullptr, 1, kMaskStoreCo, 0, &keyframe, 0, 1, 0,
                       0, 1, 1, 1, 1, 1, 0);
    });
    RunFields(2);
    EXPECT_EQ(panel->Read<std::int16_t>(PositionH(2)), 200);
    EXPECT_EQ(memo.recallCounter, 1);
    // The bank is free again once the recall has released it.
    EXPECT_EQ(buffer->MEinUse(2), _TCmdDestObj{});
}

TEST_F(StateStoreTest, TheCrosspointsStayWhenTheMemoryKeepsTheBackgroundSources)
{
    constexpr test::Target program{1, kCrosspointBusCo, 1};
    panel->Set(program, 5);
    CSeqKeyframe keyframe(nullptr, 0);
    ASSERT_GT(Store(keyframe, 1, kCrosspointBusCo), 0);
    panel->Set(program, 3);
    TMemo memo;
    memo.bgdXptDisable = 1;
    // Captures the memo by reference, so the same call sees the changed flag the second time.
    const auto recall = [&] {
        Locked([&] {
            buffer->Recall(kBankMemo, &memo, nullptr, nullptr, 1, kCrosspointBusCo, 0, &keyframe, 0, 0, 0, 0,
                           1, 1, 1, 1, 1, 0);
        });
        RunFields(2);
    };
    recall();
    EXPECT_EQ(panel->Read(program), 3);
    // The second recall proves that the keyframe did hold source 5 and that the flag alone kept it
    // out the first time.
    memo.bgdXptDisable = 0;
    recall();
    EXPECT_EQ(panel->Read(program), 5);
}

TEST_F(StateStoreTest, AStoreFromATreePositionTakesTheObjectsBelowIt)
{
    panel->Set(PositionH(1), test::I16(44));
    CSeqKeyframe one(nullptr, 0);
    CSeqKeyframe bank(nullptr, 0);
    Locked([&] {
        // The last argument picks the node: 1 gives the object itself, which stores a single
        // entry, and 0 gives the group it stands in, which stores more than five, all of bank 1.
        const CMixDescrPtr object = buffer->MixerDescription(1, kMaskStoreCo, 1);
        EXPECT_GT(buffer->Store(object, nullptr, nullptr, &one, 1), 0);
        const CMixDescrPtr group = buffer->MixerDescription(1, kMaskStoreCo, 0);
        EXPECT_GT(buffer->Store(group, nullptr, nullptr, &bank, 1), 0);
    });
    ASSERT_EQ(one.GetVideoObjectCount(), 1);
    EXPECT_EQ(one.GetKeyframeData()[0], 1);
    EXPECT_EQ(one.GetKeyframeData()[1], kMaskStoreCo);
    EXPECT_EQ(EntryValue(one), 44);
    EXPECT_GT(bank.GetVideoObjectCount(), 5);
    const std::uint8_t* entry = bank.GetKeyframeData();
    for (int index = 0; index < bank.GetVideoObjectCount(); ++index) {
        EXPECT_EQ(entry[0], 1) << index;
        std::uint32_t length = 0;
        std::memcpy(&length, entry + 2, 4);
        entry += 6 + length;
    }
}

// A group that counts how often a walk looks below it.
class WalkedGroup : public CMixDescrObject
{
public:
    // Holds the counter by reference, so all layers add to one total and even a const method can
    // raise it. The counter must outlive the nodes.
    WalkedGroup(const char* name, int& walked) : CMixDescrObject(name), m_walked(walked) {}
    using CMixDescrObject::GetSubtree;
    // Overriding one overload would hide others of that name, which is why the base's are brought
    // in above.
    CMixDescrNode* GetSubtree(bool own) const override
    {
        ++m_walked;
        return CMixDescrObject::GetSubtree(own);
    }

private:
    int& m_walked;
};

// The entries of a keyframe, with their heads.
std::vector<std::uint8_t> EntryBytes(const CSeqKeyframe& keyframe)
{
    const std::uint8_t* data = keyframe.GetKeyframeData();
    std::size_t size = 0;
    for (int index = 0; index < keyframe.GetVideoObjectCount(); ++index) {
        std::uint32_t length = 0;
        std::memcpy(&length, data + size + 2, 4);
        size += 6 + length;
    }
    return {data, data + size};
}

// A store from a position whose objects lie behind layers of references that share each layer takes each
// object once, in the order of the objects' own group, and looks below each layer once, where it went every
// path through them.
TEST_F(StateStoreTest, AStoreBehindSharedReferencesTakesEachObjectOnceAndLooksBelowEachNodeOnce)
{
    // Two references in each layer double the paths: fourteen layers give 2^14, or 16384, ways
    // down to the group, so a walk that followed each of them would stand out clearly.
    constexpr int kLayers = 14;
    panel->Set(PositionH(1), test::I16(44));
    CSeqKeyframe direct(nullptr, 0);
    CSeqKeyframe shared(nullptr, 0);
    int walked = 0;
    Locked([&] {
        const CMixDescrPtr group = buffer->MixerDescription(1, kMaskStoreCo, 0);
        // A failing ASSERT returns from the lambda only; here that happens before any layer is
        // allocated.
        ASSERT_GT(buffer->Store(group, nullptr, nullptr, &direct, 1), 0);
        std::vector<CMixDescrObject*> layers;
        for (int n = 0; n < kLayers; ++n) {
            layers.push_back(new WalkedGroup("LAYER", walked));
        }
        for (std::size_t n = 0; n < layers.size(); ++n) {
            // Both references of a layer point to the next layer, and those of the last one to the
            // real group, so all paths end at the same objects.
            CMixDescrNode* next = n + 1 < layers.size() ? layers[n + 1] : *group;
            for (const char* name : {"LEFT", "RIGHT"}) {
                layers[n]->AppendToSubtree(new CMixDescrReference(next, name));
            }
        }
        // Drops whatever was counted while the layers were being linked, leaving only the walk
        // made by the store.
        walked = 0;
        EXPECT_GT(buffer->Store(CMixDescrPtr(layers.front(), 1), nullptr, nullptr, &shared, 1), 0);
        for (CMixDescrObject* layer : layers) {
            // Every layer is deleted singly, which relies on a reference not taking its target
            // along; otherwise layers would be freed twice and the mixer's own group with them.
            CMixDescrNode::DeleteTree(layer);
        }
    });
    // Allows four looks for each layer, 56 in all, against the thousands that following every path
    // would need.
    EXPECT_LE(walked, 4 * kLayers);
    EXPECT_GT(direct.GetVideoObjectCount(), 5);
    EXPECT_EQ(shared.GetVideoObjectCount(), direct.GetVideoObjectCount());
    // Comparing whole byte runs also checks the order of the entries, which the counts cannot
    // show.
    EXPECT_EQ(EntryBytes(shared), EntryBytes(direct));
}

// Only a trackframe takes the bytes of one track; any other dataframe is left as it was, owning nothing of
// the object's state.
TEST_F(StateStoreTest, AStoreFromATrackTakesNothingIntoAWholeKeyframe)
{
    panel->Set(PositionH(1), test::I16(44));
    CSeqKeyframe keyframe(nullptr, 0);
    Locked([&] {
        const CMixDescrPtr track(static_cast<CMixDescrNode*>(buffer->GetMixer()), "JX48/ME1/CD01CO30/INT0000",
                                 1);
        // A valid offset confirms that the path led to a track inside an object and not to a whole
        // object, for which the store would behave differently.
        ASSERT_NE(track.GetOffset(), kNoOffset);
        // The store has to refuse for both values of its last argument, leaving no entry and no
        // allocated data.
        for (const std::uint8_t live : {std::uint8_t{1}, std::uint8_t{0}}) {
            EXPECT_EQ(buffer->Store(track, nullptr, nullptr, &keyframe, live), 0);
            EXPECT_EQ(keyframe.GetVideoObjectCount(), 0);
            EXPECT_EQ(keyframe.GetKeyframeData(), nullptr);
        }
    });
    EXPECT_EQ(panel->Read<std::int16_t>(PositionH(1)), 44);
}

// Hears which objects another sequence holds.
class Player : public CMemoStateBufferClient
{
public:
    // Only records the refusal, with the sequence that was turned away and the packed address of
    // the object, so the tests can check both after leaving the lock.
    void AccessDenied(CSequence* sequence, std::uint16_t cdco) override
    {
        denied.emplace_back(sequence, cdco);
    }
    std::vector<std::pair<CSequence*, std::uint16_t>> denied;
};

TEST_F(StateStoreTest, ADefineMemoRecallTakesOnlyTheObjectsOfItsSet)
{
    panel->Set(PositionH(1), test::I16(11));
    panel->Set(PositionH(2), test::I16(22));
    CSeqKeyframe keyframe(nullptr, 0);
    ASSERT_GT(Store(keyframe, kAllBankObjects, kMaskStoreCo), 0);
    panel->Set(PositionH(1), test::I16(0));
    panel->Set(PositionH(2), test::I16(0));
    Locked([&] {
        const std::uint32_t id = buffer->AllocDefineMemoId();
        // Puts bank 2's mask store alone into the set. The keyframe holds all four banks, so bank
        // 1 staying at 0 shows that the set did the filtering.
        buffer->DefineMemo(2, kMaskStoreCo)->AddDefineMemo(id);
        // The selector in the cd place makes the recall go by the set, whose id travels in the
        // argument that otherwise carries the track bits.
        buffer->Recall(kBankMemo, nullptr, nullptr, nullptr, kDefineMemoSelector, kAnyCo, id, &keyframe, 0, 0,
                       1, 0, 1, 1, 1, 1, 1, 0);
    });
    RunFields(2);
    EXPECT_EQ(panel->Read<std::int16_t>(PositionH(1)), 0);
    EXPECT_EQ(panel->Read<std::int16_t>(PositionH(2)), 22);
}

TEST_F(StateStoreTest, ATrackHoldsItsObjectsUntilItReleasesThem)
{
    panel->Set(PositionH(1), test::I16(300));
    CSeqKeyframe keyframe(nullptr, 0);
    ASSERT_GT(Store(keyframe, 1, kMaskStoreCo), 0);
    panel->Set(PositionH(1), test::I16(0));
    CSequence first(nullptr);
    CSequence second(nullptr);
    Player player;
    // Prepares a recall without finishing it, so the claim on the object stays until Release is
    // called with the same sequence and track bit.
    const auto prepare = [&](CSequence& sequence, std::uint32_t track) {
        buffer->Recall(kBankMemo, nullptr, &player, &sequence, 1, kMaskStoreCo, track, &keyframe, 0, 0, 0, 0,
                       1, 0, 1, 0, 0, 0);
    };
    Locked([&] {
        prepare(first, 0x1);
        EXPECT_EQ(buffer->AccessList(&first).Records().size(), 1U);
        // The first sequence still holds the object, so this one gets an empty list and the player
        // hears a refusal.
        prepare(second, 0x2);
        EXPECT_TRUE(buffer->AccessList(&second).Records().empty());
        // Frees the object, after which the same request by the second sequence succeeds.
        buffer->Release(&player, &first, 0x1);
        prepare(second, 0x2);
        EXPECT_EQ(buffer->AccessList(&second).Records().size(), 1U);
        buffer->Release(&player, &second, 0x2);
    });
    // Exactly one refusal, from the second sequence's first try; its retry must not add another.
    ASSERT_EQ(player.denied.size(), 1U);
    EXPECT_EQ(player.denied[0].first, &second);
    EXPECT_EQ(player.denied[0].second, (_TCmdDestObj{1, kMaskStoreCo}.Word()));
}

// A memory that reads another register into its timeline while a transition runs drops the track that
// held the objects, without the release that the end of the transition would have brought.
TEST_F(StateStoreTest, ASequenceThatIsGoneHoldsNoObjectAndLeavesNoListBehind)
{
    panel->Set(PositionH(1), test::I16(300));
    CSeqKeyframe keyframe(nullptr, 0);
    ASSERT_GT(Store(keyframe, 1, kMaskStoreCo), 0);
    panel->Set(PositionH(1), test::I16(0));
    CSequence other(nullptr);
    Player player;
    const auto prepare = [&](CSequence& sequence, std::uint32_t track) {
        buffer->Recall(kBankMemo, nullptr, &player, &sequence, 1, kMaskStoreCo, track, &keyframe, 0, 0, 0, 0,
                       1, 0, 1, 0, 0, 0);
    };
    Locked([&] {
        // Kept on the heap so that it can be destroyed in the middle of the test, while it still
        // holds the object.
        auto gone = std::make_unique<CSequence>(nullptr);
        prepare(*gone, 0x1);
        ASSERT_EQ(buffer->AccessList(gone.get()).Records().size(), 1U);
        gone.reset();
        // A new track, wherever it lies, starts with nothing.
        const auto fresh = std::make_unique<CSequence>(nullptr);
        // The allocator may hand out the address just freed, so a list still filed under the old
        // pointer would turn up here.
        EXPECT_TRUE(buffer->AccessList(fresh.get()).Records().empty());
        // Getting the object without any refusal shows that the claim went away together with the
        // sequence.
        prepare(other, 0x2);
        EXPECT_EQ(buffer->AccessList(&other).Records().size(), 1U);
        buffer->Release(&player, &other, 0x2);
    });
    EXPECT_TRUE(player.denied.empty());
}

// A trackframe takes its field without a claim, so a sequence that played one onto an object of another
// track and is then dropped must leave that track's hold alone.
TEST_F(StateStoreTest, ASequenceThatIsGoneGivesUpOnlyWhatItClaimed)
{
    panel->Set(PositionH(1), test::I16(300));
    CSeqKeyframe keyframe(nullptr, 0);
    ASSERT_GT(Store(keyframe, 1, kMaskStoreCo), 0);
    panel->Set(PositionH(1), test::I16(0));
    // The horizontal position alone, 77 little-endian.
    const std::uint8_t field[] = {77, 0};
    // Offset and size limit the trackframe to the two bytes of the horizontal position; the rest
    // of the object is not part of it.
    const CSeqTrackframe trackframe(nullptr, 1, 0, _TCmdDestObj{1, kMaskStoreCo},
                                    offsetof(TMaskStore, positionH), field, sizeof(field));
    CSequence holder(nullptr);
    CSequence third(nullptr);
    Player player;
    const auto prepare = [&](CSequence& sequence, std::uint32_t track) {
        buffer->Recall(kBankMemo, nullptr, &player, &sequence, 1, kMaskStoreCo, track, &keyframe, 0, 0, 0, 0,
                       1, 0, 1, 0, 0, 0);
    };
    Locked([&] {
        prepare(holder, 0x1);
        ASSERT_EQ(buffer->AccessList(&holder).Records().size(), 1U);
        auto gone = std::make_unique<CSequence>(nullptr);
        // Takes the object into this sequence's list although the holder has claimed it, and
        // without a refusal: the single one counted at the end belongs to the third sequence.
        buffer->RecallTrack(kBankMemo, nullptr, &player, gone.get(), 1, kMaskStoreCo, 0x2, &trackframe, 0, 0,
                            0, 0, 1, 0, 0, 0);
        ASSERT_EQ(buffer->AccessList(gone.get()).Records().size(), 1U) << "the trackframe took the object";
        gone.reset();

        // Dropping the other sequence must not have freed the object, so this first try is
        // refused; it succeeds only once the holder itself has released.
        prepare(third, 0x4);
        EXPECT_TRUE(buffer->AccessList(&third).Records().empty()) << "the holder still holds the object";
        buffer->Release(&player, &holder, 0x1);
        prepare(third, 0x4);
        EXPECT_EQ(buffer->AccessList(&third).Records().size(), 1U);
        buffer->Release(&player, &third, 0x4);
    });
    ASSERT_EQ(player.denied.size(), 1U);
    EXPECT_EQ(player.denied[0].first, &third);
    EXPECT_EQ(player.denied[0].second, (_TCmdDestObj{1, kMaskStoreCo}.Word()));
}

TEST_F(StateStoreTest, AnUnchangedStateIsNotTakenWhenTheStateIsChecked)
{
    CSeqKeyframe keyframe(nullptr, 0);
    ASSERT_GT(Store(keyframe, 1, kMaskStoreCo), 0);
    Locked([&] {
        // The first of the last six flags asks for the comparison with the live state. Nothing has
        // changed since the store, so no object is taken.
        buffer->Recall(kBankMemo, nullptr, nullptr, nullptr, 1, kMaskStoreCo, 0, &keyframe, 0, 0, 0, 0, 1, 0,
                       1, 0, 0, 0);
        EXPECT_TRUE(buffer->AccessList(nullptr).Records().empty());
        // The same recall without the comparison takes the object even though its state is equal,
        // which shows that the flag made the difference.
        buffer->Recall(kBankMemo, nullptr, nullptr, nullptr, 1, kMaskStoreCo, 0, &keyframe, 0, 0, 0, 0, 0, 0,
                       1, 0, 0, 0);
        EXPECT_EQ(buffer->AccessList(nullptr).Records().size(), 1U);
        buffer->Release(nullptr, nullptr, 0);
    });
}

TEST_F(StateStoreTest, ADissolveMovesFromTheLiveStateToTheRecalledOne)
{
    panel->Set(PositionH(1), test::I16(1000));
    CSeqKeyframe keyframe(nullptr, 0);
    ASSERT_GT(Store(keyframe, 1, kMaskStoreCo), 0);
    panel->Set(PositionH(1), test::I16(0));
    Locked([&] {
        // Prepares only: the object is claimed, with the live 0 as the start and the stored 1000
        // as the target, and the dissolve does the moving.
        buffer->Recall(kBankMemo, nullptr, nullptr, nullptr, 1, kMaskStoreCo, 0, &keyframe, 0, 0, 0, 0, 1, 0,
                       1, 0, 0, 0);
        // The position is a fraction of 2^32, so 0x40000000 is a quarter of the way: 0 + 1000 / 4
        // = 250.
        buffer->Dissolve(CSeqInterpolator(CFixpoint(0x40000000), 1, 1, 1), nullptr, nullptr);
    });
    EXPECT_EQ(panel->Read<std::int16_t>(PositionH(1)), 250);
    // Half way gives 500 because the fraction counts from the original start. Measured from the
    // 250 of the previous step it would give 625.
    Locked([&] { buffer->Dissolve(CSeqInterpolator(CFixpoint(0x80000000), 1, 1, 1), nullptr, nullptr); });
    EXPECT_EQ(panel->Read<std::int16_t>(PositionH(1)), 500);
    // The slot follows the dissolve, so the end of the recall keeps where the last field left the value.
    Locked([&] {
        buffer->Dissolve(CSeqInterpolator(CFixpoint(0xFFFFFFFF), 1, 1, 1), nullptr, nullptr);
        // Ends the recall with no keyframe: the finishing flags release the object and bring in no
        // new state, so the value must stay at the 1000 the last step reached.
        buffer->Recall(kBankMemo, nullptr, nullptr, nullptr, 1, kMaskStoreCo, 0, nullptr, 0, 0, 0, 0, 0, 1, 0,
                       1, 1, 0);
        EXPECT_TRUE(buffer->AccessList(nullptr).Records().empty());
    });
    EXPECT_EQ(panel->Read<std::int16_t>(PositionH(1)), 1000);
}

}  // namespace
}  // namespace mixer
