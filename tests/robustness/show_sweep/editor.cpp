// The edit-list editor: its requests, what its answers teach, the ids that it must have heard of, and the
// steps on its trees.
#include "show_sweep.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/recall/sequences/elements/track_object_type.h"
#include "wire/byte_reader.h"

namespace mixer::show {

// Sends a request and gathers what the editor answers it, checking the ids of the answers.
std::vector<Message> ShowSweepRun::Request(ArgClass argClass, AtlEditorKeyword keyword,
                                           const Bytes& arguments)
{
    // Drops what was heard earlier, so that the messages gathered below follow this request.
    m_editor->Forget();
    // The count is kept to notice slices that both began and ended within the one field run below,
    // which Busy() would no longer show.
    const unsigned sliced = CFieldSlices::Done();
    m_editor->SendRun({{argClass, Target{kAtlEditorAddress, keyword}, arguments}});
    RunFields(1);
    // A request of a big edit list works in slices over several fields and answers at its end, with the
    // field behind its last slice; the tasks that waited meanwhile take the lock a field later.
    const std::function<bool()> served = [] {
        const auto* editor = FindObject<CAtlEditor>(kAtlEditorAddress);
        // Without an editor object there is no queue to wait for, and only the slices count.
        return !CFieldSlices::Busy() && (editor == nullptr || editor->QueuedRequests() == 0);
    };
    // A request still under way gets up to kSlicedFields fields and one more for its answer. One
    // that is served already needs the extra field only if the slice count moved meanwhile.
    if (!served()) {
        RunUntil(served, kSlicedFields);
        RunFields(1);
    } else if (CFieldSlices::Done() != sliced) {
        RunFields(1);
    }
    std::vector<Message> answers;
    for (const Message& message : m_editor->Heard()) {
        if (message.argClass == ArgClass::Answer && message.target.cd == kAtlEditorAddress.cd &&
            message.target.co == kAtlEditorAddress.co) {
            answers.push_back(message);
        }
    }
    m_editor->Forget();
    Learn(answers);
    // Looking an id up sends requests through this same method. The flag keeps those from starting
    // a round of their own; the ids they leave in m_unheard are taken up by the loop already
    // running.
    if (!m_verifying) {
        VerifyUnheard();
    }
    return answers;
}

// The answers to the requests that look an id up can name further ids that are new, such as the parent of a
// track that only a cursor named. They are looked up in the same step, while the trees are as the answers
// saw them: a request of a later step may come after a start, which takes the trees of the edits away.
void ShowSweepRun::VerifyUnheard()
{
    m_verifying = true;
    // Kept across the rounds, so an id that is named again by a lookup's own answer is not asked
    // for again and the loop can come to an end.
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> looked;
    while (!m_unheard.empty()) {
        // The list is emptied before it is walked, because the requests made during the walk
        // append to m_unheard through Learn.
        VerifyEachUnheard(std::exchange(m_unheard, {}), looked);
    }
    m_verifying = false;
}

// Looks up each id once, however many answers named it.
void ShowSweepRun::VerifyEachUnheard(
    const std::vector<Unheard>& unheards,
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>& looked)
{
    for (const Unheard& unheard : unheards) {
        if (!looked.insert({unheard.tree, unheard.track, unheard.id}).second) {
            continue;
        }
        bool there = false;
        // An entry without a track stands for a track id and is looked up by its parent request.
        // One with a track stands for an object and is searched for in that track's data.
        if (unheard.track == kNone) {
            const std::vector<Message> answers = Request(ArgClass::Read, AtlEditorKeyword::TrackParentRequest,
                                                         Pack(U32(unheard.tree), U32(unheard.id)));
            there = std::ranges::any_of(answers, [&unheard](const Message& answer) {
                ByteReader reader(answer.value);
                // Six bytes are the tree id and a 16-bit field, which Learn also reads ahead of
                // the track id.
                reader.Skip(6);
                return answer.target.keyword == static_cast<std::uint8_t>(AtlEditorKeyword::TrackResponse) &&
                       reader.U32() == unheard.id;
            });
        } else {
            const std::optional<std::vector<TrackObject>> objects = ReadTrack(unheard.tree, unheard.track);
            // A track that gives no complete data leaves the optional empty, so the object counts
            // as not there.
            there = objects && std::ranges::any_of(*objects, [&unheard](const TrackObject& object) {
                        return object.id == unheard.id;
                    });
        }
        if (!there) {
            Find("editor id", std::string(unheard.what) + " " + Hex(unheard.id) + " in tree " +
                                  Hex(unheard.tree) + " names nothing there");
        }
    }
}

// Takes in what the answers tell, and finds ids in them that name nothing the editor has heard of.
void ShowSweepRun::Learn(const std::vector<Message>& answers)
{
    std::set<std::uint32_t> toldNow;
    for (const Message& answer : answers) {
        if (m_trace > 1) {
            std::string bytes;
            for (const std::uint8_t byte : answer.value) {
                bytes += " " + Hex(byte);
            }
            std::printf("\n  answer %d:%s\n", answer.target.keyword, bytes.c_str());
        }
        ByteReader reader(answer.value);
        switch (static_cast<AtlEditorKeyword>(answer.target.keyword)) {
        case AtlEditorKeyword::AtlEdit: {
            // Being in m_atls is what later lets the tracks of this timeline into m_tracks, when
            // their data arrives.
            const std::uint32_t atl = reader.U32();
            m_told.insert(atl);
            m_atls.push_back(atl);
            break;
        }
        case AtlEditorKeyword::TrackResponse: {
            const std::uint32_t tree = reader.U32();
            reader.U16();
            const std::uint32_t track = reader.U32();
            const std::uint32_t parent = reader.U32();
            reader.U16();
            const std::uint8_t type = reader.U8();
            // The fields read so far take 4 + 2 + 4 + 4 + 2 + 1 = 17 bytes. A shorter record is
            // reported and dropped before any of its ids is taken as told.
            if (!reader.Ok()) {
                Find("editor answer", "a track record too short");
                break;
            }
            // A root, which is its own tree and has no parent, may turn up unannounced. Any other
            // record must belong to a tree that was told before, so this check has to come ahead
            // of the inserts below.
            if (!m_told.contains(tree) && !(tree == track && parent == kNone)) {
                Find("editor id", "a track record of tree " + Hex(tree) + ", which no answer named");
            }
            if (parent != kNone && !m_told.contains(parent) && !toldNow.contains(parent)) {
                // An unknown parent is not yet a finding. It is queued as a track id and reported
                // only if the lookup does not find it in the tree.
                m_unheard.push_back({tree, kNone, parent, "a track record's parent"});
            }
            m_told.insert(tree);
            m_told.insert(track);
            toldNow.insert(track);
            if (tree == track && parent == kNone && std::ranges::find(m_roots, tree) == m_roots.end()) {
                m_roots.push_back(tree);
            }
            AddNode({tree, track, parent, type});
            break;
        }
        case AtlEditorKeyword::TrackData: {
            const std::uint32_t atl = reader.U32();
            const int responses = reader.U16();
            if (atl != kNone && !m_told.contains(atl)) {
                Find("editor id", "track data of timeline " + Hex(atl) + ", which no answer named");
            }
            // The count in the answer is not relied on alone: the loop also ends when the bytes
            // run out.
            for (int n = 0; n < responses && reader.Remaining() > 0; ++n) {
                const std::uint32_t track = reader.U32();
                reader.U32();
                const int objects = reader.U16();
                std::vector<TrackObject> list;
                for (int i = 0; i < objects && reader.Ok(); ++i) {
                    TrackObject object;
                    object.id = reader.U32();
                    object.type = reader.U8();
                    object.value = reader.U32();
                    list.push_back(object);
                    toldNow.insert(object.id);
                    m_told.insert(object.id);
                }
                m_told.insert(track);
                toldNow.insert(track);
                // A list that was cut short is not kept, so ReadTrack does not take a partial list
                // for the track's contents. The ids read until then still count as told.
                if (reader.Ok()) {
                    m_lastData[{atl, track}] = list;
                    // Data of a timeline that no AtlEdit answer opened is remembered, but its
                    // tracks are not offered as edit tracks.
                    if (std::ranges::find(m_atls, atl) != m_atls.end()) {
                        AddTrack(atl, track);
                    }
                }
            }
            break;
        }
        case AtlEditorKeyword::AtlCursor: {
            const std::uint32_t atl = reader.U32();
            const std::uint32_t track = reader.U32();
            const std::uint32_t object = reader.U32();
            // The timeline must have been told already, whereas an unknown track or object of the
            // cursor gets a lookup first.
            if (atl != kNone && !m_told.contains(atl)) {
                Find("editor id", "a cursor of timeline " + Hex(atl) + ", which no answer named");
            }
            if (track != kNone && !m_told.contains(track) && !toldNow.contains(track)) {
                m_unheard.push_back({atl, kNone, track, "a cursor's track"});
            }
            if (object != kNone && !m_told.contains(object) && !toldNow.contains(object)) {
                m_unheard.push_back({atl, track, object, "a cursor's object"});
            }
            break;
        }
        default:
            break;
        }
    }
}

// A node is known by its tree and track together, so the same track id in two trees makes two
// nodes.
void ShowSweepRun::AddNode(const TreeNode& node)
{
    const auto same = [&node](const TreeNode& known) {
        return known.tree == node.tree && known.track == node.track;
    };
    const auto at = std::ranges::find_if(m_nodes, same);
    if (at == m_nodes.end()) {
        // At 4000 nodes new ones are dropped, while those already known are still updated.
        if (m_nodes.size() < 4000) {
            m_nodes.push_back(node);
        }
    } else if (node.parent != kNone) {
        // Reached only when the record names a parent, so one without a parent does not wipe out a
        // known parent or type.
        at->parent = node.parent;
        at->type = node.type;
    }
}

// Forgets a node and what lies below it.
void ShowSweepRun::ForgetNode(std::uint32_t tree, std::uint32_t track)
{
    std::set<std::uint32_t> gone{track};
    // Nodes are not stored parents first, so one pass may miss some. With C below B below A,
    // stored as C, B, forgetting A finds B in the first pass and C in the second; a third adds
    // nothing and ends the loop.
    for (bool more = true; more;) {
        more = false;
        for (const TreeNode& node : m_nodes) {
            if (node.tree == tree && gone.contains(node.parent) && !gone.contains(node.track)) {
                gone.insert(node.track);
                more = true;
            }
        }
    }
    std::erase_if(m_nodes,
                  [&](const TreeNode& node) { return node.tree == tree && gone.contains(node.track); });
}

// A track already listed keeps its entry, including whatever its third member holds by now.
void ShowSweepRun::AddTrack(std::uint32_t atl, std::uint32_t track)
{
    const auto at = std::ranges::find_if(
        m_tracks, [&](const EditTrack& known) { return known.atl == atl && known.track == track; });
    if (at == m_tracks.end()) {
        m_tracks.push_back({atl, track, {}});
    }
}

// Sends one request on a random known node. The known nodes grow through Learn inside Request, and
// shrink here after a move or delete that brought no error.
void ShowSweepRun::TreeStep(const Step& step)
{
    // The roots are asked for while none is known, and again whenever r[1] is a multiple of 50, to
    // pick up new ones.
    if (m_roots.empty() || step.r[1] % 50 == 0) {
        Say("the roots");
        Request(ArgClass::Read, AtlEditorKeyword::TrackRequest, Pack(U32(kNone), U16(1), U32(kNone)));
        return;
    }
    if (m_nodes.empty()) {
        return;
    }
    // Both nodes are copies on purpose: Request can append to m_nodes and ForgetNode erases from
    // it, either of which would leave a reference dangling.
    const TreeNode node = m_nodes[Pick(step.r[1], m_nodes.size())];
    const TreeNode other = m_nodes[Pick(step.r[2], m_nodes.size())];
    Say("tree " + Hex(node.tree) + " track " + Hex(node.track));
    switch (step.op) {
    case Op::Browse:
        Request(ArgClass::Read, AtlEditorKeyword::TrackRequest,
                Pack(U32(node.tree), U16(1), U32(node.track)));
        break;
    case Op::AddChild: {
        // Often the source is the parent itself, or a node of the parent's own tree.
        const TreeNode source = step.r[3] % 3 == 0 ? node : other;
        const int share = static_cast<int>(step.r[4] % 2);
        Say("source " + Hex(source.tree) + "/" + Hex(source.track) + " share " + std::to_string(share));
        const std::string name = "N" + std::to_string(step.r[5] % 1000);
        // One in eight requests names no source at all, with kNone for both its tree and its
        // track.
        if (step.r[6] % 8 == 0) {
            Say("a plain child");
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackAddChild,
                    Pack(U32(node.tree), U32(node.track), name, U32(kNone), U32(kNone), 0));
        } else {
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackAddChild,
                    Pack(U32(node.tree), U32(node.track), name, U32(source.tree), U32(source.track), share));
        }
        break;
    }
    case Op::OptionsSet:
        // The mask 6 keeps bits 1 and 2 of the random word: 13, binary 1101, is sent as 4.
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackOptionsSet,
                Pack(U32(node.tree), U16(6), U16(1), U32(node.track), U16(static_cast<int>(step.r[3] & 6))));
        break;
    case Op::NameSet:
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackNameSet,
                Pack(U32(node.tree), U16(1), U32(node.track), "R" + std::to_string(step.r[3] % 100)));
        break;
    case Op::TrackMove: {
        // One move in four goes to a node picked from the whole list, possibly in another tree.
        // The rest stay in the tree and may hit the node itself or one below it.
        const TreeNode destination = step.r[3] % 4 == 0 ? other : SameTree(node, step.r[4]);
        Say("to " + Hex(destination.tree) + "/" + Hex(destination.track));
        const std::vector<Message> answers =
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackMove,
                    Pack(U32(node.tree), U32(node.track), U32(destination.tree), U32(destination.track)));
        // After a refused move the node is still where it was and stays known. After an accepted
        // one its old place is forgotten with what lay below, until later answers name those
        // tracks again.
        if (!HasError(answers)) {
            ForgetNode(node.tree, node.track);
        }
        break;
    }
    case Op::TrackCopy: {
        const TreeNode destination = SameTree(node, step.r[4]);
        Say("to " + Hex(destination.track));
        Request(ArgClass::Absolute, AtlEditorKeyword::TrackCopy,
                Pack(U32(node.tree), U32(node.track), U32(destination.track)));
        break;
    }
    case Op::TrackDelete: {
        const std::vector<Message> answers =
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackDelete, Pack(U32(node.tree), U32(node.track)));
        // A refused delete keeps the node; otherwise the nodes below it go as well, so later steps
        // do not pick them from the list.
        if (!HasError(answers)) {
            ForgetNode(node.tree, node.track);
        }
        break;
    }
    default:
        break;
    }
}

// The given node is usually among the candidates and can be returned itself; it is also the
// fallback when the list holds none of its tree.
TreeNode ShowSweepRun::SameTree(const TreeNode& node, std::uint32_t word) const
{
    std::vector<TreeNode> same;
    std::ranges::copy_if(m_nodes, std::back_inserter(same),
                         [&node](const TreeNode& known) { return known.tree == node.tree; });
    return same.empty() ? node : same[Pick(word, same.size())];
}

// No answers at all gives false, so silence counts as success for a move or a delete.
bool ShowSweepRun::HasError(const std::vector<Message>& answers)
{
    return std::ranges::any_of(answers, [](const Message& answer) {
        return answer.target.keyword == static_cast<std::uint8_t>(AtlEditorKeyword::Error);
    });
}

// The objects of a track as the editor reads them now.
std::optional<std::vector<TrackObject>> ShowSweepRun::ReadTrack(std::uint32_t atl, std::uint32_t track)
{
    // The old entry goes first, so that one found afterwards must come from answers heard since.
    // Otherwise a track that is gone would still show its former objects.
    m_lastData.erase({atl, track});
    Request(ArgClass::Read, AtlEditorKeyword::TrackDataRequest,
            Pack(U32(atl), 0, U32(kNone), U32(kNone), U32(kNone), U32(kNone), U16(1), U32(track)));
    const auto found = m_lastData.find({atl, track});
    if (found == m_lastData.end()) {
        // No value means that no complete data came for the track; a track without objects gives
        // an empty list instead.
        return std::nullopt;
    }
    return found->second;
}

}  // namespace mixer::show
