/*
 * Compares two kinds of index with the structures they are built over and describes the first
 * disagreement in words; an empty string means that none was found. The element places are checked
 * against the links of every chain in the timelines and the memories' clipboards, down into the
 * lists that extern sequences play. The track-id indexes are asked for a sample of ids, and their
 * answers are held against a plain search of the tree. The second check runs only when the first
 * has found nothing.
 */
#include "index_checks.h"

#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/mix_description/tree/track_id_index.h"
#include "mixer/recall/sequences/elements/element_places.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace test {

namespace {

using mixer::CAdvancedTimeline;
using mixer::CElementPlaces;
using mixer::CMemo;
using mixer::CMemoClipboard;
using mixer::CMixDescrNode;
using mixer::CMixDescrPtr;
using mixer::CSeqExternSequence;
using mixer::CSequence;
using mixer::CSequenceObject;
using mixer::CTrackIdIndexes;

// Eight digits and the closing zero are the most that 32 bits need, so the buffer has room to
// spare.
std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// Declared ahead because the two functions call each other: a sequence has chains, and an element
// of a chain may play another sequence.
std::string ChainDisagreement(const CSequenceObject* head, const std::string& chain);

// The chains of a sequence: its elements, and what a clip of a range took out of it for a paste.
std::string SequenceDisagreement(const CSequence& sequence, const std::string& name)
{
    std::string text = ChainDisagreement(sequence.GetFirstObject(), name);
    if (text.empty()) {
        // The clipped range is looked at only when the elements agree, so the text names one
        // chain.
        text = ChainDisagreement(sequence.TrackClipList(), "the clipped range of " + name);
    }
    return text;
}

// The chain from `head`, and every chain that one of its elements holds in turn (the list that an extern
// sequence plays, which may play another), each against its links. A chain is walked only once its places
// agree, so that a broken one is never followed.
std::string ChainDisagreement(const CSequenceObject* head, const std::string& chain)
{
    if (!CElementPlaces::Agree(head)) {
        return "the element places of " + chain + " disagree with its links";
    }
    int place = 0;
    for (const CSequenceObject* element = head; element != nullptr;
         element = element->GetNextObject(0), ++place) {
        // The type code is the cheap test that spares most elements the cast. An extern sequence
        // without a list of its own has no further chain to check.
        if (element->TypeCode() != mixer::SeqType::ExternSequence) {
            continue;
        }
        const auto* plays = dynamic_cast<const CSeqExternSequence*>(element);
        if (plays == nullptr || plays->Nested() == nullptr) {
            continue;
        }
        // The name grows with the depth and is read from the inside out, as in "the list of
        // register 3 that element 2 of track 0 plays". The descent ends at lists that play no
        // other.
        const std::string text = SequenceDisagreement(
            *plays->Nested(), "the list of register " + std::to_string(plays->Register()) + " that element " +
                                  std::to_string(place) + " of " + chain + " plays");
        if (!text.empty()) {
            return text;
        }
    }
    return {};
}

std::string PlacesDisagreement()
{
    for (const CAdvancedTimeline* timeline : CAdvancedTimeline::Timelines()) {
        for (int n = 0; n < timeline->NumberOfTracks(); ++n) {
            const CSequence* track = timeline->GetTrack(n);
            // A track number can be without a sequence; it is skipped and the numbering goes on,
            // so the text gives the timeline's own number.
            if (track == nullptr) {
                continue;
            }
            const std::string text = SequenceDisagreement(
                *track, "track " + std::to_string(n) + " (track id " + Hex(track->TrackId()) + ", " +
                            std::to_string(track->GetNumObjects()) + " elements) of timeline " +
                            Hex(timeline->GetAtlId()) + " \"" + timeline->GetTimelineName() + "\"");
            if (!text.empty()) {
                return text;
            }
        }
    }
    for (const CMemo* memo : CMemo::Catalogue()) {
        for (std::uint8_t index = 0; index < CMemo::kClipboards; ++index) {
            const CMemoClipboard* clipboard = memo->Clipboard(index);
            if (clipboard == nullptr) {
                continue;
            }
            int place = 0;
            std::string text;
            // The callback cannot end the walk, so once a text is set it only counts on, and the
            // first disagreement is the one that is kept. Each element is taken as the head of a
            // chain, which also covers the links that lead on from it.
            clipboard->ForEachElement([&](const CSequenceObject& element) {
                if (text.empty()) {
                    text = ChainDisagreement(
                        &element, "the chain from element " + std::to_string(place) + " of clipboard " +
                                      std::to_string(index) + " of the memory at " +
                                      Hex(memo->GetCmdDestObj().cd) + "/" + Hex(memo->GetCmdDestObj().co));
                }
                ++place;
            });
            if (!text.empty()) {
                return text;
            }
        }
    }
    return {};
}

// The search that no index serves: the first place in preorder, every reference followed, each node looked
// below once.
CMixDescrPtr Searched(CMixDescrNode* root, std::uint32_t id)
{
    CMixDescrPtr cursor(1);
    cursor.Down(root);
    cursor.FollowReferences().StopAtReferences().VisitAll();
    // When no node has the id, the cursor is returned as the search leaves it. The caller compares
    // that too, so an index must agree on absence as well as on a place.
    cursor.Search([id](CMixDescrPtr& at) {
        return (*at)->TrackId(id) ? CMixDescrPtr::Verdict::Found : CMixDescrPtr::Verdict::GoOn;
    });
    return cursor;
}

constexpr std::size_t kNewest = 4;

std::string TrackIdDisagreement(unsigned turn, unsigned sampledIds)
{
    const std::vector<CMixDescrNode*> indexed = CTrackIdIndexes::InUse();
    // Without an index in use there is nothing to compare, and the walk through all trees is
    // spared.
    if (indexed.empty()) {
        return {};
    }
    // An indexed tree need not be in the catalogue, so its root is added if it is missing. Being
    // listed once keeps its ids from being collected twice.
    std::vector<CMixDescrNode*> trees = CMixDescrNode::CataloguedTrees();
    for (CMixDescrNode* root : indexed) {
        if (std::ranges::find(trees, root) == trees.end()) {
            trees.push_back(root);
        }
    }
    std::vector<std::uint32_t> ids;
    for (CMixDescrNode* root : trees) {
        // Only owned nodes are collected. The ids of all trees go into one list, so an index is
        // also asked for ids that belong to other trees.
        for (const CMixDescrNode* node : CMixDescrNode::OwnedSubtree(root)) {
            ids.push_back(node->TrackId());
        }
    }
    std::vector<std::uint32_t> sample;
    if (!ids.empty()) {
        // sampledIds must be at least 1 here, since it divides. With 100 ids, 10 samples and turn
        // 3 the stride is 11, and the places are 3, 14, 25 and so on to 91, then 2. With fewer ids
        // than samples the stride is 1 and each is taken once. Another turn shifts the start, so
        // repeated calls reach other ids.
        const std::size_t stride = ids.size() / sampledIds + 1;
        for (std::size_t at = turn % ids.size(), taken = 0; taken < sampledIds && taken < ids.size();
             at = (at + stride) % ids.size(), ++taken) {
            sample.push_back(ids[at]);
        }
    }
    // The newest nodes are those the last steps most likely added or moved: they are always looked up.
    std::ranges::sort(ids, std::greater<>());
    // The sort runs from the highest id down, and equal ids are not merged: 2, 7, 9, 5, 7 gives 9,
    // 7, 7, 5.
    for (std::size_t at = 0; at < ids.size() && at < kNewest; ++at) {
        sample.push_back(ids[at]);
    }
    // An id that no tree holds must be found nowhere.
    sample.push_back(0x7FFFFFF0);
    for (CMixDescrNode* root : indexed) {
        for (const std::uint32_t id : sample) {
            CMixDescrPtr found(1);
            // False means that this tree's index gives no answer to compare, so the rest of the
            // sample is left out and the next tree has its turn.
            if (!CTrackIdIndexes::Answer(root, id, found)) {
                break;
            }
            const CMixDescrPtr expected = Searched(root, id);
            // The path alone is not enough: the level, the offset and the cdco must match as well
            // for the two cursors to count as the same place.
            if (found.Path() != expected.Path() || found.Level() != expected.Level() ||
                found.GetOffset() != expected.GetOffset() || found.GetCdco() != expected.GetCdco()) {
                return "the track-id index of tree " + Hex(root->TrackId()) + " \"" +
                       std::string(root->GetName()) + "\" finds id " + Hex(id) + " at \"" + found.GetPath() +
                       "\" (" + std::to_string(found.Path().size()) + " nodes deep), the search at \"" +
                       expected.GetPath() + "\" (" + std::to_string(expected.Path().size()) + " nodes deep)";
            }
        }
    }
    return {};
}

}  // namespace

std::string IndexDisagreement(unsigned turn, unsigned sampledIds, bool trees)
{
    std::string text = PlacesDisagreement();
    // The search of the trees is the costly part, as it walks a tree for every sampled id, so a
    // caller can leave it out with `trees` false and still have the places checked.
    if (text.empty() && trees) {
        text = TrackIdDisagreement(turn, sampledIds);
    }
    return text;
}

}  // namespace test
