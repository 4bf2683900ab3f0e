// The tree-wide operations of the mix description: the tree stream, the catalog of roots, the track search,
// deleting and printing trees.
#include "mixer/base/logging/pager.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/nodes/mix_descr_track.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/mix_description/tree/track_id_index.h"
#include "platform/io/console.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mixer {
namespace {

// While the start-up phase lasts, a new tree whose name begins so links the references that wait for it.
constexpr const char* kStartupTreePrefix = "JX48";
constexpr int kStartupTreePrefixLength = 4;
constexpr int kLinesPerPage = 20;
constexpr std::size_t kPrintLine = 80;
// A cursor counts levels in 8 bits, and deleting a tree recurses once a level: a stream that nests deeper
// holds no tree of this system.
constexpr std::size_t kDeepestTree = 250;
// The units of a request in slices, as one reference's share of a consolidation costs: a node written or
// looked up takes far less, a node freed a little less.
constexpr int kNodesWrittenPerUnit = 8;
constexpr int kNodesFreedPerUnit = 2;

struct Catalog
{
    bool exists = false;
    std::vector<CMixDescrNode*> roots;
    std::uint8_t sCatalogTreeJX48 = 0;
};

Catalog& spMixDescrTreeCatalog()
{
    static Catalog catalog;
    return catalog;
}

CMixDescrNode* ReadNode(std::uint8_t type, CInputStream& stream)
{
    switch (type) {
    case MixDescrRecord::Reference:
        return new CMixDescrReference(stream);
    case MixDescrRecord::Object:
        return new CMixDescrObject(stream);
    case MixDescrRecord::CdcoObject:
        return new CMixDescrCdcoObject(stream);
    case MixDescrRecord::Binary:
        return new CMixDescrTrackBinary(stream);
    case MixDescrRecord::Boolean:
        return new CMixDescrTrackBoolean(stream);
    case MixDescrRecord::UInt16:
        return new CMixDescrTrackUInt16(stream);
    case MixDescrRecord::Int16:
        return new CMixDescrTrackInt16(stream);
    default:
        return nullptr;
    }
}

void LinkWaiting(CMixDescrNode* candidate, CMixDescrNode* root, const std::string& name)
{
    // A reference catalogued as a root of that name would otherwise stand for itself.
    auto* reference = candidate == root ? nullptr : dynamic_cast<CMixDescrReference*>(candidate);
    if (reference != nullptr && **reference == nullptr && reference->MatchPath(name.c_str(), -1)) {
        reference->Link(root, name.c_str());
    }
}

}  // namespace

int CMixDescrNode::WriteTree(const CMixDescrNode* root, COutputStream& stream, CFieldSlices* slices)
{
    CMixDescrPtr cursor(const_cast<CMixDescrNode*>(root), 1);
    cursor.DontFollowReferences().VisitAll();
    int total = 0;
    int written = 0;
    while (const CMixDescrNode* node = *cursor) {
        if (slices != nullptr && ++written % kNodesWrittenPerUnit == 0) {
            slices->Step();
        }
        total += node->Write(stream);
        ++cursor;
        for (std::uint32_t closed = 0; closed < cursor.SubtreesFinished(); ++closed) {
            total += stream.Write(MixDescrRecord::EndMark);
        }
    }
    return total;
}

CMixDescrNode* CMixDescrNode::ReadTree(CInputStream& stream, CFieldSlices* slices)
{
    CMixDescrNode* root = nullptr;
    // Records below a reference or a track are read and not kept.
    std::vector<CMixDescrNode*> refused;
    // The last child read into each object: the next goes behind it, where an append would look for the
    // end of a list that may hold thousands of references.
    std::unordered_map<CMixDescrNode*, CMixDescrNode*> lastChild;
    // The tree read is known to nobody until it is returned, and each reference in it looks its path up in
    // the catalogued trees: their lists keep their indexes through the whole read.
    const DetachedBuildScope detached;
    const NameIndexScope indexes;
    CMixDescrPtr cursor(1);
    const auto fail = [&]() -> CMixDescrNode* {
        DeleteTree(root);
        for (CMixDescrNode* node : refused) {
            DeleteTree(node);
        }
        return nullptr;
    };
    for (;;) {
        std::uint8_t type = MixDescrRecord::EndMark;
        stream.Read(type);
        if (!stream.Good()) {
            return fail();
        }
        if (type == MixDescrRecord::EndMark) {
            if (*cursor == nullptr) {
                for (CMixDescrNode* node : refused) {
                    DeleteTree(node);
                }
                return root;
            }
            cursor.Up();
            continue;
        }
        CMixDescrNode* node = ReadNode(type, stream);
        if (node == nullptr) {
            return fail();
        }
        if (!stream.Good()) {
            delete node;
            return fail();
        }
        if (*cursor == nullptr) {
            if (root != nullptr) {
                delete node;
                return fail();
            }
            root = node;
        } else if (const auto last = lastChild.find(*cursor); last != lastChild.end()) {
            last->second->LinkBehind(*node);
            last->second = node;
        } else if ((*cursor)->AppendToSubtree(node)) {
            lastChild.emplace(*cursor, node);
        } else {
            refused.push_back(node);
        }
        cursor.Down(node);
        if (cursor.Path().size() > kDeepestTree) {
            return fail();
        }
        if (slices != nullptr) {
            slices->Step();
        }
    }
}

void CMixDescrNode::CatalogTree(CMixDescrNode* root)
{
    Catalog& catalog = spMixDescrTreeCatalog();
    catalog.exists = true;
    TargetChanged();
    if (root == nullptr) {
        catalog.sCatalogTreeJX48 = 1;
        return;
    }
    catalog.roots.push_back(root);
    const std::string name(root->GetName().substr(0, kMixDescrNameLength));
    if (catalog.sCatalogTreeJX48 != 0 || !root->MatchPath(kStartupTreePrefix, kStartupTreePrefixLength)) {
        return;
    }
    for (CMixDescrNode* catalogued : catalog.roots) {
        if (IsReference(catalogued) && **catalogued == nullptr) {
            LinkWaiting(catalogued, root, name);
            continue;
        }
        if (CMixDescrNode* first = catalogued->NthChild(0); first != nullptr) {
            LinkWaiting(first, root, name);
        }
    }
}

void CMixDescrNode::UncatalogTree(CMixDescrNode* root)
{
    auto& roots = spMixDescrTreeCatalog().roots;
    if (const auto found = std::find(roots.begin(), roots.end(), root); found != roots.end()) {
        TargetChanged();
        roots.erase(found);
    }
}

CMixDescrNode* CMixDescrNode::FindTree(const char* path)
{
    for (CMixDescrNode* root : spMixDescrTreeCatalog().roots) {
        if (root->MatchPath(path, -1)) {
            return root;
        }
    }
    return nullptr;
}

CMixDescrNode* CMixDescrNode::FindTree(std::uint32_t trackId)
{
    for (CMixDescrNode* root : spMixDescrTreeCatalog().roots) {
        if (root->TrackId(trackId)) {
            return root;
        }
    }
    return nullptr;
}

int CMixDescrNode::CatalogSize()
{
    return static_cast<int>(spMixDescrTreeCatalog().roots.size());
}

bool CMixDescrNode::CatalogExists()
{
    return spMixDescrTreeCatalog().exists;
}

std::vector<CMixDescrNode*> CMixDescrNode::CataloguedTrees()
{
    return spMixDescrTreeCatalog().roots;
}

void CMixDescrNode::ResetCatalog(std::uint32_t lastTrackId)
{
    spMixDescrTreeCatalog() = Catalog();
    s_trackid = lastTrackId;
}

CMixDescrPtr CMixDescrNode::FindTrack(CMixDescrNode* root, std::uint32_t trackId, std::uint32_t parentId)
{
    CMixDescrPtr cursor(1);
    if (root == nullptr) {
        return cursor;
    }
    // A tree searched again and again keeps where each id is, through the changes that keep it right.
    if (parentId == kAnyId && CTrackIdIndexes::Find(root, trackId, cursor)) {
        return cursor;
    }
    cursor.Down(root);
    cursor.FollowReferences().StopAtReferences().VisitAll();
    // The first node in preorder, every reference followed; the search looks below a node that trees share
    // through many references once, not once for every path that leads to it.
    std::size_t met = 0;
    cursor.Search([trackId, parentId, &met](CMixDescrPtr& at) {
        ++met;
        CMixDescrNode* node = *at;
        if (trackId != kAnyId && node->TrackId(trackId)) {
            return CMixDescrPtr::Verdict::Found;
        }
        if (parentId != kAnyId && node->TrackId(parentId)) {
            if (CMixDescrNode* child = node->Child(trackId); child != nullptr) {
                at.Down(child);
                return CMixDescrPtr::Verdict::Found;
            }
            return CMixDescrPtr::Verdict::Ends;
        }
        return CMixDescrPtr::Verdict::GoOn;
    });
    if (parentId == kAnyId) {
        CTrackIdIndexes::Searched(root, met);
    }
    return cursor;
}

// References anywhere that stand for a node of the subtree, and objects that show the children of one of its
// objects, would be left pointing at freed nodes.
namespace {

// Unlinks the references that stand for a doomed node and stops the sharing of a doomed object's children.
void UnlinkDoomed(const std::unordered_set<const CMixDescrNode*>& doomed,
                  const std::vector<const CMixDescrObject*>& doomedObjects)
{
    CMixDescrReference::ForEachLive([&doomed](CMixDescrReference& reference) {
        if (reference.Target() != nullptr && doomed.contains(reference.Target())) {
            reference.Unlink();
        }
    });
    CMixDescrObject::ForEachSharer([&doomedObjects](CMixDescrObject& object) {
        for (const CMixDescrObject* gone : doomedObjects) {
            if (object.SharesChildrenOf(*gone)) {
                object.StopSharing();
            }
        }
    });
}

}  // namespace

std::vector<CMixDescrNode*> CMixDescrNode::OwnedSubtree(CMixDescrNode* subtree)
{
    std::vector<CMixDescrNode*> owned;
    if (subtree == nullptr) {
        return owned;
    }
    owned.push_back(subtree);
    // Breadth first over the own lists: the vector is the work list.
    for (std::size_t next = 0; next < owned.size(); ++next) {
        for (CMixDescrNode* child = owned[next]->GetSubtree(true); child != nullptr;
             child = child->GetNext()) {
            owned.push_back(child);
        }
    }
    return owned;
}

void CMixDescrNode::FixSubtree(CMixDescrNode* subtree)
{
    for (CMixDescrNode* node : OwnedSubtree(subtree)) {
        node->SetFixed();
    }
}

namespace {

// Only the nodes that are freed are doomed: what a doomed object merely shows belongs to a tree that stays,
// and the references into it, a timeline's tracks among them, must stay linked.
void UnlinkDoomedNodes(const std::vector<CMixDescrNode*>& nodes)
{
    // Every live reference is looked up here: a big subtree must cost little for each.
    std::unordered_set<const CMixDescrNode*> doomed;
    doomed.reserve(nodes.size());
    std::vector<const CMixDescrObject*> doomedObjects;
    // Where the nodes of a request in slices go, the set of a big subtree is made in them: it is nobody's.
    CFieldSlices slices(1, nullptr);
    for (const CMixDescrNode* node : nodes) {
        if (doomed.size() % kNodesWrittenPerUnit == 0) {
            slices.Step();
        }
        doomed.insert(node);
        if (const auto* object = dynamic_cast<const CMixDescrObject*>(node); object != nullptr) {
            doomedObjects.push_back(object);
        }
    }
    UnlinkDoomed(doomed, doomedObjects);
}

}  // namespace

void CMixDescrNode::UnlinkReferencesInto(CMixDescrNode* subtree)
{
    UnlinkDoomedNodes(OwnedSubtree(subtree));
}

void CMixDescrNode::UnlinkReferencesIntoChildrenOf(CMixDescrNode* parent)
{
    std::vector<CMixDescrNode*> doomed = OwnedSubtree(parent);
    if (!doomed.empty()) {
        doomed.erase(doomed.begin());
    }
    UnlinkDoomedNodes(doomed);
}

void CMixDescrNode::DeleteCataloguedTrees()
{
    const std::vector<CMixDescrNode*> roots = std::exchange(spMixDescrTreeCatalog().roots, {});
    // A root may stand in the catalog twice, or be a node of another catalogued tree: each node goes once.
    std::vector<CMixDescrNode*> doomed;
    std::set<const CMixDescrNode*> inside;
    for (CMixDescrNode* root : roots) {
        const std::vector<CMixDescrNode*> owned = OwnedSubtree(root);
        doomed.insert(doomed.end(), owned.begin(), owned.end());
        inside.insert(owned.begin() + 1, owned.end());
    }
    UnlinkDoomedNodes(doomed);
    std::set<const CMixDescrNode*> deleted;
    for (CMixDescrNode* root : roots) {
        if (!inside.contains(root) && deleted.insert(root).second) {
            DeleteTree(root);
        }
    }
}

namespace {

// The nodes of a list and of the lists below it, each list before the node that owns it, the way along kept
// here rather than on the stack: a task deleted between two slices is unwound past the delete, and what it
// left goes then, in one piece.
class TreeDelete
{
public:
    explicit TreeDelete(CMixDescrNode* node) { m_lists.push_back({node, false}); }
    ~TreeDelete()
    {
        while (DeleteNext()) {
        }
    }
    TreeDelete(const TreeDelete&) = delete;
    TreeDelete& operator=(const TreeDelete&) = delete;

    // False once every node has gone.
    bool DeleteNext()
    {
        while (!m_lists.empty()) {
            List& list = m_lists.back();
            if (list.node == nullptr) {
                m_lists.pop_back();
                continue;
            }
            if (!list.ownListGone) {
                list.ownListGone = true;
                if (CMixDescrNode* const own = list.node->GetSubtree(true)) {
                    CMixDescrNode::UncatalogTree(own);
                    m_lists.push_back({own, false});
                }
                continue;
            }
            CMixDescrNode* const going = list.node;
            list = {going->GetNext(), false};
            delete going;
            return true;
        }
        return false;
    }

private:
    struct List
    {
        CMixDescrNode* node;  // the next to go
        bool ownListGone;     // the nodes below it went already
    };
    std::vector<List> m_lists;
};

}  // namespace

void CMixDescrNode::DeleteTree(CMixDescrNode* node, CFieldSlices* slices)
{
    UncatalogTree(node);
    TreeDelete tree(node);
    int freed = 0;
    while (tree.DeleteNext()) {
        if (slices != nullptr && ++freed % kNodesFreedPerUnit == 0) {
            slices->Step();
        }
    }
}

std::vector<CMixDescrNode::PrintLine> CMixDescrNode::TreeLines(CMixDescrNode* root)
{
    std::vector<PrintLine> lines;
    if (root == nullptr) {
        return lines;
    }
    CMixDescrPtr cursor(root, 1);
    cursor.DontFollowReferences().VisitAll();
    const auto add = [&](int indent, const std::string& text, bool counted) {
        std::string line(static_cast<std::size_t>(indent), ' ');
        line += text;
        // Deep trees and long reference paths are cut to the line.
        line.resize(std::min(line.size(), kPrintLine - 1));
        lines.push_back({line, counted});
    };
    int previous = 0;
    while (*cursor != nullptr) {
        const int level = cursor.Level();
        for (; level < previous; --previous) {
            add(previous, "END", false);
        }
        add(level, (*cursor)->Print(), true);
        previous = level;
        ++cursor;
    }
    for (; previous != 0; --previous) {
        add(previous, "END", true);
    }
    return lines;
}

void CMixDescrNode::PrintPaged(const std::vector<PrintLine>& lines)
{
    int counted = 0;
    for (const PrintLine& line : lines) {
        os::printf("%s\n", line.text.c_str());
        if (line.counted && ++counted > kLinesPerPage) {
            counted = 0;
            if (PressQEnterToQuit()) {
                return;
            }
        }
    }
}

void CMixDescrNode::PrintTree(CMixDescrNode* root)
{
    PrintPaged(TreeLines(root));
}

CMixDescrNode* CMixDescrNode::DereferenceTrack(const char* treePath, const char* trackPath,
                                               const char* otherTreePath)
{
    CMixDescrNode* tree = FindTree(treePath);
    if (tree == nullptr) {
        return nullptr;
    }
    CMixDescrPtr track(tree, trackPath, 1);
    CMixDescrPtr above(track);
    while (*above != nullptr && !IsReference(*above)) {
        above.Up();
    }
    if (*above == nullptr) {
        return tree;
    }
    CMixDescrNode* reference = *above;
    above.Up();
    bool forgotten = false;
    if (*above == nullptr) {
        if (otherTreePath != nullptr && **reference != FindTree(otherTreePath)) {
            return reference;
        }
        UncatalogTree(tree);
        forgotten = true;
    }
    track -= above;
    track.DuplicatePath(*above);
    if (!forgotten) {
        return tree;
    }
    while (*track != nullptr && track.Level() > 1) {
        track.Up();
    }
    CMixDescrNode* root = *track;
    if (root == nullptr) {
        return nullptr;
    }
    if (!root->Named(treePath)) {
        root = new CMixDescrReference(root, treePath);
    }
    CatalogTree(root);
    return root;
}

}  // namespace mixer
