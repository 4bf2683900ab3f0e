/*
 * Checks how the live states of the mixer's objects are paired with stored images, and how stored
 * values return to the live state by dissolve, cut, recall or swap. Most tests look up an object's
 * record by its address, write its live state and its slot directly, and run one operation under
 * Locked. A dissolve of a whole object moves what PrepareInterpolation found to differ, so the two
 * are called in that order. The tests of single records further down work on local arrays instead,
 * with no frame and no buffer behind them.
 */
#include "mixer/recall/memories/memo_state_buffer.h"

#include "mixer/base/containers/static_node.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/state_records/memo_state_kinds.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/nodes/mix_descr_track.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/seq_interpolator.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/video/keyer/stores/mask_store.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "mixer/video/transition/state/transi_state.h"
#include "mixer/video/wipe/object/wipe_state.h"
#include "support/mixer/frame_test.h"

#include <gmock/gmock.h>

#include <array>
#include <cstring>

namespace mixer {
namespace {

using testing::ElementsAre;

// Gives each test a fresh buffer on a running frame. The buffer is a single instance that
// CMemoStateBuffer keeps, so the pointer here is borrowed and must not be deleted.
class StateBufferTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        test::FrameTest::SetUp();
        Locked([this] {
            buffer = CMemoStateBuffer::GetInstance(1);
            buffer->Init();
        });
    }
    void TearDown() override
    {
        // The buffer goes first, while the frame's objects still exist, because its records point
        // at their live states.
        Locked([] { CMemoStateBuffer::DeleteInstance(); });
        test::FrameTest::TearDown();
    }

    // Lists the direct children in order by following the sibling links from the first one; it
    // does not go down into their own subtrees.
    static std::vector<std::string> Children(const CMixDescrNode* node)
    {
        std::vector<std::string> names;
        for (const CMixDescrNode* child = node->GetSubtree(false); child != nullptr;
             child = child->GetNext()) {
            names.emplace_back(child->GetName());
        }
        return names;
    }

    CMemoStateBuffer* buffer = nullptr;
};

TEST_F(StateBufferTest, TheTreesHoldTheGroupsAndEachBankShowsItsOwn)
{
    EXPECT_THAT(Children(buffer->GetMixer()),
                ElementsAre("PP", "ME1", "ME2", "ME3", "MISC INT", "MISC EXT", "MISC"));
    EXPECT_EQ(buffer->GetMixer()->TrackId(), kMixerTreeId);
    for (int bank = 0; bank < kMemoBanks; ++bank) {
        const CMixDescrObject* tree = buffer->GetMixerME(bank);
        ASSERT_NE(tree, nullptr);
        // The bank trees have consecutive ids from kFirstBankTreeId on, and each can also be found
        // by its name. FindTree wants a terminated string, which the temporary std::string
        // supplies for the length of the call.
        EXPECT_EQ(tree->TrackId(), kFirstBankTreeId + static_cast<std::uint32_t>(bank));
        EXPECT_EQ(CMixDescrNode::FindTree(std::string(tree->GetName()).c_str()), tree);
    }
    // Banks run from 0 to 3. For 4 the tree is null and the bank in use is a default address, so a
    // caller has to test for both.
    EXPECT_EQ(buffer->GetMixerME(4), nullptr);
    EXPECT_EQ(buffer->GetMixerME(0)->GetName(), "JX48PP");
    EXPECT_EQ(buffer->GetMixerME(3)->GetName(), "JX48ME3");
    EXPECT_EQ(buffer->MEinUse(4), _TCmdDestObj{});

    // The mask store of bank 0 is seen in its bank's tree and in no other.
    const CMixDescrPtr own(buffer->GetMixerME(0), "JX48PP/PP/CD00CO30", 1);
    EXPECT_NE(*own, nullptr);
    EXPECT_EQ(*CMixDescrPtr(buffer->GetMixerME(1), "JX48ME1/ME1/CD00CO30", 1), nullptr);
    // An aux bus is an internal misc object, seen from every bank.
    for (const char* path : {"JX48PP/MISC INT/CD10CO01", "JX48ME3/MISC INT/CD10CO01"}) {
        // The character at index 5 tells the two paths apart: it is P in JX48PP and E in JX48ME3,
        // which selects bank 0 or bank 3.
        const CMixDescrPtr misc(buffer->GetMixerME(path[5] == 'P' ? 0 : 3), path, 1);
        EXPECT_NE(*misc, nullptr) << path;
    }
}

// The editor's trees may refer to the buffer's nodes and show the children of its groups as their own. When
// the buffer goes, at the frame's end, they let go: the walks of the timelines that go after it meet nothing
// that is gone.
TEST_F(StateBufferTest, TheEditorsTreesLetGoOfTheBuffersNodesWhenItGoes)
{
    Locked([] {
        auto* other = new CMixDescrObject("OTHER");
        CMixDescrNode::CatalogTree(other);
        CMixDescrNode* group = CMemoStateBuffer::GetInstance(0)->GetMixerME(1)->NthChild(0);
        ASSERT_NE(group, nullptr);
        ASSERT_NE(group->NthChild(0), nullptr);
        // The two nodes depend on the buffer in different ways: the sharer shows the group's
        // children as its own, and the reference points at one single child.
        auto* sharer = new CMixDescrObject("SHARED", *static_cast<CMixDescrObject*>(group));
        auto* reference = new CMixDescrReference(group->NthChild(0), "TRACK");
        other->AppendToSubtree(sharer);
        other->AppendToSubtree(reference);
        // The id has to be read now, as the group and its children are gone after the next call.
        const std::uint32_t shown = group->NthChild(0)->TrackId();

        CMemoStateBuffer::DeleteInstance();
        EXPECT_EQ(sharer->NumberOfChildren(), 0);
        EXPECT_EQ(**reference, nullptr);
        EXPECT_EQ(*CMixDescrNode::FindTrack(other, shown, kAnyId), nullptr);
        // The test made this tree and still has to delete it. The sharer and the reference go with
        // it, and by now neither may lead to a node that the buffer has already deleted.
        CMixDescrNode::DeleteTree(other);
    });
}

TEST_F(StateBufferTest, AnObjectsNodeHoldsItsValuesThenBinaryTracksOverTheRest)
{
    const CMemoStateCdco* record = buffer->DefineMemo(_TCmdDestObj{0, kMaskStoreCo});
    ASSERT_NE(record, nullptr);
    // A stored block is the state behind a header of six bytes: cd, co and a size of four bytes.
    EXPECT_EQ(record->StateBufferSize(), static_cast<int>(sizeof(TMaskStore)) + 6);
    ASSERT_NE(record->m_pDescription, nullptr);
    EXPECT_EQ(record->m_pDescription->GetName(), "CD00CO30");
    // The node names give the offset: 16-bit values at 0 and 2, then one binary track from byte 4
    // to the end. Its length is therefore the size of the state less 4.
    EXPECT_THAT(Children(record->m_pDescription), ElementsAre("INT0000", "INT0002", "BIN0004"));
    EXPECT_EQ(record->m_pDescription->NthChild(2)->GetLength(), sizeof(TMaskStore) - 4);
    EXPECT_NE(record->m_pBuffer, nullptr);
    // The memories themselves have no record, and a lookup never makes one.
    const int records = buffer->RecordCount();
    // The address of a memory itself answers null, and the unchanged count shows that the lookup
    // did not add a record for it.
    EXPECT_EQ(buffer->DefineMemo(_TCmdDestObj{0, 0x0E}), nullptr);
    EXPECT_EQ(buffer->RecordCount(), records);
}

TEST_F(StateBufferTest, SlotsFollowOneAnotherInStepsOfSixteen)
{
    const CMemoStateCdco* first = nullptr;
    const CMemoStateCdco* second = nullptr;
    // Two neighbours in key order: co 0x30 of banks 0 and 1.
    first = buffer->DefineMemo(_TCmdDestObj{0, kMaskStoreCo});
    second = buffer->DefineMemo(_TCmdDestObj{1, kMaskStoreCo});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A slot takes the six header bytes and the state, rounded up to the next 16, which comes to
    // 32 for a mask store.
    EXPECT_EQ(second->m_pBuffer - first->m_pBuffer, 32);
}

TEST_F(StateBufferTest, MiscGroupsFollowTheirTables)
{
    struct Case
    {
        _TCmdDestObj cdco;
        bool internal, external, other;
    };
    // The groups cannot be told from the cd alone: 0x10 occurs in all three, and 0x90 and 0x91
    // beside each other fall into different ones. Three rows belong to no group at all.
    const Case cases[] = {
        {{0x10, 0x30}, true, false, false},  {{0x10, 0x91}, false, true, false},
        {{0x10, 0x90}, false, false, true},  {{0x11, 0x61}, false, false, false},
        {{0x11, 0xF8}, true, false, false},  {{0x15, 0x01}, false, false, true},
        {{0x26, 0x01}, false, false, false}, {{0x53, 0x01}, false, false, true},
        {{0x00, 0x01}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buffer->IsMiscInt(c.cdco), c.internal) << int{c.cdco.cd} << " " << int{c.cdco.co};
        EXPECT_EQ(buffer->IsMiscExt(c.cdco), c.external) << int{c.cdco.cd} << " " << int{c.cdco.co};
        EXPECT_EQ(buffer->IsMisc(c.cdco), c.other) << int{c.cdco.cd} << " " << int{c.cdco.co};
    }
}

TEST_F(StateBufferTest, DefineMemoIdsAreTheLowestFreeBits)
{
    // The memories hold ids of their own from the start.
    const std::uint32_t first = buffer->AllocDefineMemoId();
    ASSERT_NE(first, 0U);
    // A power of two has no bit in common with the number below it, so this holds for a single
    // bit.
    EXPECT_EQ(first & (first - 1), 0U) << "one bit";
    EXPECT_EQ(buffer->AllocDefineMemoId(), first << 1);
    // Clearing an id makes its bit free again, and the next request takes it before any higher
    // one.
    buffer->ClearDefineMemo(first, 1);
    EXPECT_EQ(buffer->AllocDefineMemoId(), first);
    int more = 0;
    while (buffer->AllocDefineMemoId() != 0) {
        ++more;
    }
    // An id is one bit of a 32-bit word, and two are already held here, so at most 30 can follow.
    // After that the answer is 0, which callers must treat as no id.
    EXPECT_LE(more, 30);
    EXPECT_EQ(buffer->AllocDefineMemoId(), 0U);
}

TEST_F(StateBufferTest, AMiscDefineMemoTakesTheInternalOrExternalObjects)
{
    const std::uint32_t id = buffer->AllocDefineMemoId();
    // The second argument puts the whole internal group in or takes it out again. The mask store
    // is a bank's object and not in that group, so its record stays without the id.
    buffer->DefineMemoMiscInt(id, 1);
    EXPECT_TRUE(buffer->DefineMemo(0x10, 0x01)->IsInsideDefineMemo(id));
    EXPECT_FALSE(buffer->DefineMemo(0, kMaskStoreCo)->IsInsideDefineMemo(id));
    buffer->DefineMemoMiscInt(id, 0);
    EXPECT_FALSE(buffer->DefineMemo(0x10, 0x01)->IsInsideDefineMemo(id));
}

TEST_F(StateBufferTest, ADissolveMovesTheValuesAndKeepsTheSlotWithThem)
{
    CMemoStateCdco* record = buffer->DefineMemo(_TCmdDestObj{0, kMaskStoreCo});
    ASSERT_NE(record, nullptr);
    Locked([&] {
        // The live state is copied behind the header first and the values are then set apart, so
        // the first 16-bit value is the one difference between the two images.
        std::memcpy(record->m_pBuffer + 6, record->m_pState, sizeof(TMaskStore));
        record->SetStoredSizeWord(sizeof(TMaskStore));
        const std::int16_t from = 0;
        const std::int16_t to = 1000;
        std::memcpy(record->m_pState, &from, 2);
        std::memcpy(record->StoredData(), &to, 2);
        EXPECT_EQ(record->PrepareInterpolation(kAnyId, 0, 0), 1);
        // 0x80000000 is half of the 32-bit fraction, so the value goes from 0 to 500 on its way to
        // 1000.
        const CSeqInterpolator halfWay(CFixpoint(0x80000000), 1, 1, 1);
        record->Dissolve(kAnyId, &halfWay);
    });
    std::int16_t live = 0;
    std::memcpy(&live, record->m_pState, 2);
    EXPECT_EQ(live, 500);
    // After the step the slot holds the reached 500 as well, and no longer the 1000 that was
    // stored.
    EXPECT_EQ(std::memcmp(record->m_pState, record->StoredData(), 2), 0);
}

// Sets the live 16-bit values, copies the live state into the slot, then sets the stored values.
void PrimeSlot(CMemoStateCdco& record, std::size_t size,
               std::initializer_list<std::pair<int, std::int16_t>> live,
               std::initializer_list<std::pair<int, std::int16_t>> stored)
{
    // The order matters: the live values go in before the copy and the stored values after it.
    // Whatever the second list does not name is then equal in both images, and
    // PrepareInterpolation has nothing else to count.
    for (const auto& [offset, value] : live) {
        std::memcpy(record.m_pState + offset, &value, sizeof(value));
    }
    std::memcpy(record.StoredData(), record.m_pState, size);
    record.SetStoredSizeWord(static_cast<std::uint32_t>(size));
    for (const auto& [offset, value] : stored) {
        std::memcpy(record.StoredData() + offset, &value, sizeof(value));
    }
}

std::int16_t ValueAt(const std::uint8_t* state, int offset)
{
    std::int16_t value = 0;
    // The copy by bytes allows an offset that is not aligned for a 16-bit value.
    std::memcpy(&value, state + offset, sizeof(value));
    return value;
}

// The mask store's two values lie at 0 and 2, followed by its binary rest.
TEST_F(StateBufferTest, AWholeDissolveMovesEveryChangedValueThoughAnUnchangedOneLiesBefore)
{
    CMemoStateCdco* record = buffer->DefineMemo(_TCmdDestObj{0, kMaskStoreCo});
    ASSERT_NE(record, nullptr);
    Locked([&] {
        // The value at 0 is 40 in both images and the one at 2 goes from 0 to 1000. One track
        // counts, and the walk must pass the unchanged one to reach it; stopping there would leave
        // the second value at 0.
        PrimeSlot(*record, sizeof(TMaskStore), {{0, 40}, {2, 0}}, {{2, 1000}});
        EXPECT_EQ(record->PrepareInterpolation(kAnyId, 0, 0), 1);
        const CSeqInterpolator halfWay(CFixpoint(0x80000000), 0, 1, 1);
        record->Dissolve(kAnyId, &halfWay);
    });
    EXPECT_EQ(ValueAt(record->m_pState, 0), 40);
    EXPECT_EQ(ValueAt(record->m_pState, 2), 500);
}

// The editor may move a track of any tree below an object of the state buffer: one that reaches past the
// object's image neither counts nor moves, on either image.
TEST_F(StateBufferTest, ATrackMovedBelowAnObjectThatReachesPastItsImageIsLeftOut)
{
    // The transition is tried as well because its record has a class of its own, with its own way
    // of preparing.
    for (const std::uint8_t co : {kMaskStoreCo, kTransitionCo}) {
        SCOPED_TRACE(int{co});
        CMemoStateCdco* record = buffer->DefineMemo(_TCmdDestObj{0, co});
        ASSERT_NE(record, nullptr);
        const auto length = static_cast<std::uint32_t>(record->StateLength());
        CMixDescrNode* description = record->m_pDescription;
        auto* other = new CMixDescrObject("OTHER");
        // The last byte is the image's, the second lies behind it.
        auto* far = new CMixDescrTrackInt16(1, 0, length - 1, "FAR");
        other->AppendToSubtree(far);
        Locked([&] {
            CMixDescrNode::CatalogTree(other);
            // The object's node is looked for in each catalogued tree, since TrackMove needs the
            // id of the tree that holds it. The break leaves the walk as soon as the track has
            // been moved.
            for (CMixDescrNode* tree : CMixDescrNode::CataloguedTrees()) {
                if (*CMixDescrNode::FindTrack(tree, description->TrackId(), kAnyId) != nullptr) {
                    CMixDescrNode::TrackMove(other->TrackId(), far->TrackId(), tree->TrackId(),
                                             description->TrackId(), nullptr);
                    break;
                }
            }
            ASSERT_EQ(other->NumberOfChildren(), 0) << "the track went below the object";
            std::memcpy(record->StoredData(), record->m_pState, length);
            record->SetStoredSizeWord(length);
            const std::uint8_t live = record->m_pState[length - 1];
            // Flipping one bit makes the last byte differ between the images. A track that was
            // read in spite of its length would therefore count as changed, and half a dissolve
            // could move the live byte.
            record->StoredData()[length - 1] = static_cast<std::uint8_t>(live ^ 0x40);
            EXPECT_EQ(record->PrepareInterpolation(kAnyId, 0, 0), 0);
            const CSeqInterpolator halfWay(CFixpoint(0x80000000), 1, 1, 1);
            record->Dissolve(kAnyId, &halfWay);
            EXPECT_EQ(record->m_pState[length - 1], live);
            // The object's node lives on in the buffer, so the added track has to be taken out
            // before it is deleted. It is no longer part of the other tree, and DeleteTree would
            // not reach it.
            description->RemoveFromSubtree(far);
            delete far;
            CMixDescrNode::DeleteTree(other);
        });
    }
}

TEST_F(StateBufferTest, ACutForOneTimelineTakesEachOfItsTracksAndLeavesTheOthers)
{
    CMemoStateCdco* record = buffer->DefineMemo(_TCmdDestObj{0, kMaskStoreCo});
    ASSERT_NE(record, nullptr);
    CMixDescrNode* const positionH = record->m_pDescription->NthChild(0);
    CMixDescrNode* const positionV = record->m_pDescription->NthChild(1);
    const CSeqInterpolator cut(0, 1, 0);
    Locked([&] {
        // The two values now belong to different timelines, so a cut for 5 may take the first and
        // must leave the second for 7.
        positionH->SetTlid(5);
        positionV->SetTlid(7);
        // Nothing was prepared, so no track moves: a whole cut stops at once, one for a timeline goes on.
        PrimeSlot(*record, sizeof(TMaskStore), {{0, 0}, {2, 0}}, {{0, 300}, {2, 700}});
        record->Dissolve(kAnyId, &cut);
        EXPECT_EQ(ValueAt(record->m_pState, 0), 0);
        // The whole cut before this left the 0 in place. The cut for timeline 5 brings 300 without
        // any preparation, and the second value stays 0 until timeline 7 has its own cut.
        record->Dissolve(5, &cut);
        EXPECT_EQ(ValueAt(record->m_pState, 0), 300);
        EXPECT_EQ(ValueAt(record->m_pState, 2), 0);
        record->Dissolve(7, &cut);
        EXPECT_EQ(ValueAt(record->m_pState, 2), 700);
        positionH->SetTlid(0);
        positionV->SetTlid(0);
    });
}

// A recall for one timeline takes that timeline's tracks from the keyframe; the object keeps the rest. A slot
// that holds nothing yet, as after the start, gives that rest as the object stands, never as zeros that the
// next start would refuse.
TEST_F(StateBufferTest, ARecallForOneTimelineIntoAnEmptySlotLeavesTheRestOfTheObjectAsItStands)
{
    CMemoStateCdco* record = buffer->DefineMemo(_TCmdDestObj{0, kMaskStoreCo});
    ASSERT_NE(record, nullptr);
    // A size word of 0 marks a slot without content. The test depends on it, as a slot filled
    // earlier would supply the other timelines' values itself.
    ASSERT_EQ(record->StoredSizeWord(), 0U) << "nothing captured or recalled yet";
    const int length = record->StateLength();
    // The object and its first value are timeline 5's, its second value and the rest timeline 7's.
    CMixDescrNode* const object = record->m_pDescription;
    const std::array<CMixDescrNode*, 3> tracks{object->NthChild(0), object->NthChild(1), object->NthChild(2)};
    CSequence sequence(nullptr);
    CSeqKeyframe keyframe(nullptr, 1, 0);
    Locked([&] {
        object->SetTlid(5);
        tracks[0]->SetTlid(5);
        tracks[1]->SetTlid(7);
        tracks[2]->SetTlid(7);
        sequence.SetTlid(5);
        // The live values 40, 60 and 0x5A are unlike each other, unlike 0 and unlike the
        // keyframe's 0x11, so each result tells which image it came from.
        const std::int16_t h = 40;
        const std::int16_t v = 60;
        std::memcpy(record->m_pState, &h, sizeof(h));
        std::memcpy(record->m_pState + 2, &v, sizeof(v));
        record->m_pState[length - 1] = 0x5A;
        // The keyframe holds other values everywhere.
        auto* data = static_cast<std::uint8_t*>(CStaticNode::Alloc(static_cast<std::size_t>(length) + 6));
        ASSERT_NE(data, nullptr);
        data[0] = 0;
        data[1] = kMaskStoreCo;
        const auto size = static_cast<std::uint32_t>(length);
        std::memcpy(data + 2, &size, sizeof(size));
        std::memset(data + 6, 0x11, static_cast<std::size_t>(length));
        keyframe.Assign(data, static_cast<std::uint16_t>(length + 6), 1, 1);
        // The sequence carries timeline 5, and that limits the recall to the first track. The
        // value at 0 becomes 0x1111, two bytes of 0x11, while the 60 and the last byte stay live.
        buffer->Recall(_TCmdDestObj{1, 0x0E}, nullptr, nullptr, &sequence, kAllObjectsSelector, kAnyCo, 1,
                       &keyframe, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0);
        for (CMixDescrNode* node : {object, tracks[0], tracks[1], tracks[2]}) {
            node->SetTlid(0);
        }
    });
    EXPECT_EQ(ValueAt(record->m_pState, 0), 0x1111) << "the timeline's own track";
    EXPECT_EQ(ValueAt(record->m_pState, 2), 60) << "another timeline's track";
    EXPECT_EQ(record->m_pState[length - 1], 0x5A) << "the rest";
}

TEST_F(StateBufferTest, AnAutomaticallyRotatingWipeKeepsItsAngleWhileItsOtherValuesMove)
{
    CMemoStateCdco* record = buffer->DefineMemo(_TCmdDestObj{0, kFirstWipeCo});
    ASSERT_NE(record, nullptr);
    constexpr int kAngle = offsetof(_TWipe, rotationAngle);
    constexpr int kPosition = offsetof(_TWipe, positionH);
    Locked([&] {
        // Both fields must be set for the wipe to count as turning by itself, which is the case
        // that holds its angle back.
        record->m_pState[offsetof(_TWipe, rotationOn)] = 1;
        record->m_pState[offsetof(_TWipe, rotationMode)] = 1;
        PrimeSlot(*record, sizeof(_TWipe), {{kAngle, 100}, {kPosition, 0}},
                  {{kAngle, 900}, {kPosition, 500}});
        // The angle is counted with the position although the dissolve then leaves it out. Halfway
        // the position stands at 250 and the angle still at 100, where a plain dissolve would have
        // made it 500.
        EXPECT_EQ(record->PrepareInterpolation(kAnyId, 0, 0), 2);
        const CSeqInterpolator halfWay(CFixpoint(0x80000000), 0, 1, 1);
        record->Dissolve(kAnyId, &halfWay);
        EXPECT_EQ(ValueAt(record->m_pState, kAngle), 100);
        EXPECT_EQ(ValueAt(record->m_pState, kPosition), 250);
        // The recall hands the live angle on, so the pattern turns on from where it stands.
        record->Recall(1, 0, _TCmdDestObj{0, kMemoCo}, nullptr, nullptr, nullptr);
        EXPECT_EQ(ValueAt(record->StoredData(), kAngle), 100);
    });
}

// A stored transition of the older, shorter layout holds its swap flag one byte earlier.
TEST_F(StateBufferTest, APlayedTransitionSwapsTheBankWhenTheStoredSwapFlagDiffersFromTheLiveOne)
{
    CMemoStateCdco* record = buffer->DefineMemo(_TCmdDestObj{0, kTransitionCo});
    ASSERT_NE(record, nullptr);
    constexpr int kSwapped = offsetof(_TTransi, pgmPstSwapped);
    struct Case
    {
        std::uint32_t length;
        std::uint8_t at229, at230;
        bool swaps;
    };
    // The stored length decides which byte is the flag: 404 reads the one before pgmPstSwapped and
    // 405 reads pgmPstSwapped itself. The second and third rows change the byte that is not the
    // flag for their length, so they must not swap.
    const Case cases[] = {{404, 1, 0, true}, {404, 0, 1, false}, {405, 1, 0, false}, {405, 0, 1, true}};
    for (const Case& c : cases) {
        Locked([&] {
            // Read anew for each case, since a swap in the case before has turned the live flag.
            // The stored bytes are made relative to it: 1 means different from live and 0 means
            // equal.
            const std::uint8_t before = record->m_pState[kSwapped];
            std::memcpy(record->StoredData(), record->m_pState, sizeof(_TTransi));
            record->SetStoredSizeWord(c.length);
            record->StoredData()[offsetof(_TTransi, layered)] = 0;
            record->StoredData()[kSwapped - 1] = static_cast<std::uint8_t>(before ^ c.at229);
            record->StoredData()[kSwapped] = static_cast<std::uint8_t>(before ^ c.at230);
            record->SwapPgmPst(1, 1);
            EXPECT_EQ(record->m_pState[kSwapped] != before, c.swaps) << c.length << " " << int{c.at229};
            // Not while the sequence stands still, nor when the memory keeps its background sources.
            const std::uint8_t now = record->m_pState[kSwapped];
            record->SwapPgmPst(0, 1);
            record->SwapPgmPst(1, 0);
            EXPECT_EQ(record->m_pState[kSwapped], now);
        });
    }
}

TEST_F(StateBufferTest, AHeldTransitionThatRanToItsEndSwapsTheBankOnlyWhenTheSequenceSaysItIsDone)
{
    CMemoStateCdco* transition = buffer->DefineMemo(_TCmdDestObj{0, kTransitionCo});
    CMemoStateCdco* mask = buffer->DefineMemo(_TCmdDestObj{0, kMaskStoreCo});
    ASSERT_NE(transition, nullptr);
    ASSERT_NE(mask, nullptr);
    constexpr int kSwapped = offsetof(_TTransi, pgmPstSwapped);
    // Component amounts are 16-bit values, so component 2 lies four bytes into the array.
    static constexpr int kSecondBackground = offsetof(_TTransi, videoComponentAmount) + 2 * 2;
    Locked([&] {
        PrimeSlot(*transition, sizeof(_TTransi), {}, {{kSecondBackground, 32767}});
        CMemoStateAccessList list;
        // The mask store stands first, so finishing has to pass over a record that is no
        // transition.
        list.Append(mask).Append(transition);
        const std::uint8_t before = transition->m_pState[kSwapped];
        // With 0 the swap is withheld even though the stored amount has reached 32767; with 1 the
        // same list swaps.
        list.FinishTransition(0);
        EXPECT_EQ(transition->m_pState[kSwapped], before);
        list.FinishTransition(1);
        EXPECT_NE(transition->m_pState[kSwapped], before);
        EXPECT_EQ(list.Records().size(), 2U) << "the list is kept";
        // Short of the far end nothing swaps.
        PrimeSlot(*transition, sizeof(_TTransi), {}, {{kSecondBackground, 32766}});
        const std::uint8_t now = transition->m_pState[kSwapped];
        list.FinishTransition(1);
        EXPECT_EQ(transition->m_pState[kSwapped], now);
    });
}

TEST(StateRecord, OneTrackAtATimeHoldsAnObject)
{
    CMemoStateCdco record(_TCmdDestObj{4, 1});
    // The argument is a bit for the track that asks. The holder may ask again, another track is
    // refused until the release, and 0 claims nothing and is granted even while the object is
    // held.
    EXPECT_TRUE(record.Access(0x1));
    EXPECT_TRUE(record.Access(0x1));
    EXPECT_FALSE(record.Access(0x2));
    EXPECT_TRUE(record.Access(0));
    record.Release(0x1);
    EXPECT_TRUE(record.Access(0x2));
}

TEST(StateRecord, BankObjectsGetTheirKinds)
{
    CMemoStateCdcoSet records;
    // The kind follows from the whole address. Co 8 is a transition in a bank, but cd 4 is no
    // bank, so the next line expects the plain record and compares the exact type.
    EXPECT_NE(dynamic_cast<CMemoStateCdcoKey*>(&records.SetCdco({2, 34})), nullptr);
    EXPECT_EQ(typeid(records.SetCdco({4, 8})), typeid(CMemoStateCdco));
    EXPECT_TRUE(records.SetCdco({1, kTransitionCo}).IsTransition());
    EXPECT_TRUE(records.SetCdco({0, kCrosspointBusCo}).IsXPointMEBus());
    CMemoStateCdco& filled = records.SetCdco({3, kMaskBusCo});
    filled.m_defineMemo = 5;
    // Setting an address a second time starts its record afresh, so the mark of 5 is gone. Code
    // that needs an existing record has to use Find or FindOrCreate.
    EXPECT_EQ(records.SetCdco({3, kMaskBusCo}).m_defineMemo, 0U);
    EXPECT_EQ(records.Find(_TCmdDestObj{9, 9}.Word()), nullptr);
    CMemoStateCdco* made = &records.FindOrCreate(_TCmdDestObj{9, 9}.Word());
    EXPECT_EQ(records.Find(_TCmdDestObj{9, 9}.Word()), made);

    std::vector<std::uint16_t> order;
    records.Forward([&](CMemoStateCdco& record) {
        order.push_back(record.Key());
        // The walk goes on while the callback answers true. The third record makes it false, so
        // the walk stops there although the set holds six, and the keys seen up to then ascend.
        return order.size() < 3;
    });
    EXPECT_EQ(order.size(), 3U);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(StateRecord, AStoreCopiesTheBlockOnlyWhenItFits)
{
    // The header says bank 1, co 2 and 10 bytes of state, which makes a block of 16.
    std::uint8_t slot[32] = {1, 2, 10, 0, 0, 0};
    CMemoStateCdco record(_TCmdDestObj{1, 2});
    record.m_pBuffer = slot;
    std::uint8_t out[32] = {};
    std::uint8_t* cursor = out;
    // With 15 bytes of room nothing is written and the count stays 0, so a block is never stored
    // in part. With 16 it fits exactly and leaves no room.
    int room = 15;
    int count = 0;
    record.Store({}, 0, cursor, room, count);
    EXPECT_EQ(count, 0);
    room = 16;
    // The 1 has the block stored under the given address, so the copy begins with cd 2 instead of
    // the slot's 1.
    record.Store({2, 2}, 1, cursor, room, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(cursor - out, 16);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(room, 0);
}

// A reset register holds every bank as the reference bank stands: a bank's sources go to each bank under
// that bank's address, and a bank output among them becomes black so that no bank selects itself.
TEST(StateRecord, SourcesCopiedForAnotherBankGoThereWithTheBankOutputsBlack)
{
    constexpr std::uint8_t kOtherBankOutput = 170;
    // Six header bytes for bank 1 and 8 bytes of state: the program's source at 6 and the preset's
    // at 10, four bytes apart.
    std::uint8_t slot[32] = {1, kCrosspointBusCo, 8, 0, 0, 0};
    slot[6] = 5;                  // program
    slot[10] = kOtherBankOutput;  // preset
    CMemoStateCdcoXPointMEBus record(_TCmdDestObj{1, kCrosspointBusCo});
    record.m_pBuffer = slot;
    std::uint8_t out[32] = {};
    std::uint8_t* cursor = out;
    int room = sizeof(out);
    int count = 0;
    record.Store({2, kCrosspointBusCo}, 1, cursor, room, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], kCrosspointBusCo);
    // The ordinary input 5 is copied as it is, while 170, a bank output, arrives as 0.
    EXPECT_EQ(out[6], 5);
    EXPECT_EQ(out[10], 0);
    // Its own slot is left as it is, and a store for its own bank changes nothing.
    EXPECT_EQ(slot[10], kOtherBankOutput);
    // The second store overwrites the first. With 0 in place of 1 the given address is not used:
    // the block keeps bank 1 and its 170.
    cursor = out;
    record.Store({2, kCrosspointBusCo}, 0, cursor, room, count);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[10], kOtherBankOutput);
}

TEST(StateRecord, OnlyBankOutputsTurnBlack)
{
    // The bank outputs are the inputs 160 to 223, and the rows try both sides of each border.
    // SetMEToBlack changes the source in place and answers whether it did.
    for (const auto& [input, black] :
         {std::pair<std::uint8_t, bool>{159, false}, {160, true}, {223, true}, {224, false}}) {
        _TVideoInputNumber source;
        source.input = input;
        EXPECT_EQ(SetMEToBlack(source), black) << int{input};
        EXPECT_EQ(source.input, black ? 0 : input);
    }
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// A transition record over two images of the transition's state, with tracks for components 1, 3, 4 and 15.
class TransitionRecordTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The record wants an object, and a mask store fills the place; the state that the tests
        // use is the local transition in live.
        record.m_pObject = &object;
        record.m_pState = reinterpret_cast<std::uint8_t*>(&live);
        record.m_pBuffer = slot.data();
        record.m_pDescription = &node;
        record.m_stateBufferSize = sizeof(_TTransi) + 6;
        record.SetStoredSizeWord(sizeof(_TTransi));
        for (const std::uint16_t component : {1, 3, 4, 15}) {
            // The amounts begin at byte 6 of the state with two bytes each, so component 3 is at
            // 12 and component 15 at 36. This 6 is an offset in the state and has nothing to do
            // with the header of the slot.
            node.AppendToSubtree(new CMixDescrTrackInt16(Keyword(TransiKeyword::VCAmount).number, component,
                                                         static_cast<std::uint32_t>(6 + 2 * component),
                                                         "AMT"));
        }
    }
    // The tracks were made with new and belong to the tree, while the node above them is a member
    // of the fixture, so only its subtree is deleted.
    void TearDown() override { CMixDescrNode::DeleteTree(node.GetSubtree(true)); }

    _TTransi& Stored() { return *reinterpret_cast<_TTransi*>(record.StoredData()); }

    CMaskStore object;
    _TTransi live;
    std::array<std::uint8_t, sizeof(_TTransi) + 16> slot{};
    CMixDescrCdcoObject node{_TCmdDestObj{1, kTransitionCo}, "CD01CO08"};
    CMemoStateCdcoTransition record{_TCmdDestObj{1, kTransitionCo}};
};

TEST_F(TransitionRecordTest, ComponentsRunAloneOrTheTransitionRunsAsAWhole)
{
    // In the first row component 3 changes and is selected by bit 3, so the transition runs;
    // component 4 changes unselected and runs alone, which makes 2. With 0x0018 both are selected
    // and share one run. In the last row component 3 is unchanged, but the background's 7 against
    // 3 starts the transition, and component 4 adds its own run.
    struct Case
    {
        std::uint16_t next;  // the components selected for the next transition
        std::int16_t three;  // their stored amounts; both are 100 live
        std::int16_t four;
        std::uint8_t background;  // the stored background's interpolation byte; 3 live
        int moving;
    };
    // Changing and selected: the whole transition runs; changing but not selected: the component runs alone.
    // A background stored with another interpolation byte (the program input that stood at the store) runs
    // the whole transition, whatever else changes.
    const Case cases[] = {{0x0008, 200, 300, 3, 2},
                          {0x0018, 200, 300, 3, 1},
                          {0x0008, 100, 250, 3, 1},
                          {0x0018, 100, 100, 7, 1},
                          {0x0008, 100, 250, 7, 2}};
    for (const Case& c : cases) {
        live = {};
        live.nTB = c.next;
        live.videoComponentAmount[3] = 100;
        live.videoComponentAmount[4] = 100;
        live.interpolateComponentMe = 3;
        // The stored image starts as a copy of the live one, so the three fields set below are the
        // only possible differences.
        Stored() = live;
        Stored().videoComponentAmount[3] = c.three;
        Stored().videoComponentAmount[4] = c.four;
        Stored().interpolateComponentMe = c.background;
        EXPECT_EQ(record.PrepareInterpolation(kAnyId, 0, 0), c.moving)
            << c.next << " " << c.three << " " << int{c.background};
    }
}

}  // namespace
}  // namespace mixer
