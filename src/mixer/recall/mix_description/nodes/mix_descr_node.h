// A node of a mix-description tree. The trees name what memories record and edit: inner nodes group (a bank,
// one video object), leaves are tracks, each one field of an object's state record, and a reference stands
// for a node of another tree. The edit-list editor and the sequences address nodes by their track id; whole
// trees are catalogued and found by the name of their root. Nodes take no lock: the memory code, the
// sequences and the editor all call them under the video lock.
//
// A node only lives in the children list of its parent, or is a root. Destroying a node unlinks it from its
// siblings and frees nothing else; DeleteTree frees a whole subtree.
#pragma once

#include "mixer/base/containers/static_node.h"
#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mixer {

class CFieldSlices;

class CAtlEditResponder;
class CMixDescrObject;
class CInputStream;
class CMixDescrPtr;
class COutputStream;
class CSequence;

// "None" or "any" wherever a track id or timeline id is asked for.
constexpr std::uint32_t kAnyId = 0xFFFFFFFF;
constexpr std::uint32_t kNoOffset = 0xFFFFFFFF;

// The options byte of a node.
namespace MixDescrOption {
constexpr std::uint8_t TimelineEdit = 0x01;  // an edit timeline's own node and its children
constexpr std::uint8_t View = 0x02;
constexpr std::uint8_t Edit = 0x04;
constexpr std::uint8_t Subscribed = 0x08;       // direct subscriptions
constexpr std::uint8_t SubscribedAbove = 0x10;  // subscriptions inherited from an ancestor
constexpr std::uint8_t ViewAll = 0x20;          // view holds for the whole subtree
constexpr std::uint8_t EditAll = 0x40;          // edit holds for the whole subtree
constexpr std::uint8_t ViewEdit = View | Edit;
constexpr std::uint8_t Reported = ViewEdit | ViewAll | EditAll;
constexpr std::uint8_t Initial = Reported;
// A view or edit bit moved to its subtree bit.
constexpr std::uint8_t SubtreeOf(std::uint32_t bits)
{
    return static_cast<std::uint8_t>((bits & ViewEdit) << 4);
}
}  // namespace MixDescrOption

// What the editor's clients are told a node is.
namespace MixDescrTrackType {
constexpr std::uint8_t Node = 0;
constexpr std::uint8_t Object = 1;
constexpr std::uint8_t CdcoObject = 2;
constexpr std::uint8_t Reference = 3;
constexpr std::uint8_t Binary = 4;
constexpr std::uint8_t UInt16 = 7;
constexpr std::uint8_t Int16 = 8;
constexpr std::uint8_t Boolean = 11;
}  // namespace MixDescrTrackType

// The codes of the tree stream, not those of TrackType.
namespace MixDescrRecord {
constexpr std::uint8_t Reference = 0;
constexpr std::uint8_t Object = 1;
constexpr std::uint8_t CdcoObject = 2;
constexpr std::uint8_t Binary = 16;
constexpr std::uint8_t Boolean = 17;
constexpr std::uint8_t UInt16 = 18;
constexpr std::uint8_t Int16 = 19;
constexpr std::uint8_t EndMark = 255;
}  // namespace MixDescrRecord

// Names are cut to this everywhere and compared on it.
constexpr std::size_t kMixDescrNameLength = 8;

class CMixDescrNode : public CStaticNode
{
public:
    explicit CMixDescrNode(const char* name);
    // For roots that keep a fixed id.
    CMixDescrNode(const char* name, std::uint32_t trackId);
    // A new id; timeline id, name and options copied, but never the subscriptions.
    CMixDescrNode(const CMixDescrNode& other);
    // The name part of a record: a length byte and that many characters, of which eight are kept.
    explicit CMixDescrNode(CInputStream& stream);
    CMixDescrNode& operator=(const CMixDescrNode&) = delete;
    virtual ~CMixDescrNode();

    static std::uint32_t NextTrackId();

    // Siblings.
    CMixDescrNode* GetPrevious() const { return m_previous; }
    CMixDescrNode* GetNext() const { return m_next; }
    // Links `node`, taken out of any list it was in, right behind this one.
    void LinkBehind(CMixDescrNode& node);
    // The same in front of this one.
    void LinkBefore(CMixDescrNode& node);
    // Out of the siblings list; its neighbours are joined.
    CMixDescrNode& Remove();

    // Children. `own`: an object's own list, not one that it shares.
    virtual CMixDescrNode* GetSubtree(bool /*own*/) const { return nullptr; }
    virtual CMixDescrNode* GetSubtree(const char* /*name*/) const { return nullptr; }
    virtual bool AppendToSubtree(CMixDescrNode* /*node*/) { return false; }
    virtual CMixDescrNode* RemoveFromSubtree(CMixDescrNode* /*node*/) { return nullptr; }
    // Takes over the other node's name, timeline id and options.
    virtual CMixDescrNode& Replace(CMixDescrNode& other);
    virtual CMixDescrNode& ReplaceInSubtree(CMixDescrNode* /*old*/, CMixDescrNode* /*replacement*/)
    {
        return *this;
    }
    virtual CMixDescrNode& PrefixReferencePath(const char* /*prefix*/) { return *this; }
    virtual CMixDescrNode& SetTlids(std::uint32_t tlid, std::uint32_t old);
    virtual CMixDescrNode& ResetTlids(std::uint32_t old, std::uint32_t tlid);
    virtual CMixDescrNode* Child(std::uint32_t /*trackId*/) { return nullptr; }
    virtual std::uint16_t NumberOfChildren() const { return 0; }
    virtual CMixDescrNode* NthChild(int /*n*/) { return nullptr; }

    // The node a reference stands for; any other node is its own.
    virtual CMixDescrNode* operator*() { return this; }
    const CMixDescrNode* operator*() const { return const_cast<CMixDescrNode*>(this)->operator*(); }
    // Replaces a reference by a private copy of its target among `parent`'s children and gives the copy.
    virtual CMixDescrNode* Dereference(CMixDescrNode* /*parent*/) { return this; }
    virtual CMixDescrNode& Prefix(const char* /*prefix*/) { return *this; }

    // Where the node lies in an object's state record, if it is a track.
    virtual const _TCmdDestObj* GetCdco() const { return nullptr; }
    virtual std::uint32_t GetOffset() const { return kNoOffset; }
    virtual std::uint32_t GetLength() const { return 0; }

    // Recomputes an object's view and edit bits from its children.
    virtual CMixDescrNode& DefineMemo(std::uint32_t /*mask*/) { return *this; }
    // Sets the option bits of `mask` to those of `value`; with 0x08 and 0x10 in the mask the direct and
    // inherited subscription counts go up (value has the bit) or down by `direct` and `inherited`.
    virtual CMixDescrNode& DefineMemo(std::uint32_t mask, std::uint32_t value, std::uint32_t direct,
                                      std::uint32_t inherited);

    virtual std::uint8_t TrackType() const { return MixDescrTrackType::Node; }
    virtual std::uint16_t TrackOptions() const { return m_options & MixDescrOption::Reported; }
    // The copy that the editor's track copy inserts: objects copy their structure, tracks become references.
    virtual CMixDescrNode* TrackCopy() const = 0;
    virtual CMixDescrNode& AttachTimeline(CSequence* /*sequence*/) { return *this; }
    virtual CMixDescrNode& DetachTimeline() { return *this; }
    virtual CSequence* AttachedTimeline() { return nullptr; }
    // A free-standing copy; an object's copy refers to the original's children.
    virtual CMixDescrNode* Duplicate() const = 0;
    // At most eight characters.
    virtual std::string_view GetName() const;
    // One line for the console.
    virtual std::string Print() const;
    // The node's record of the tree stream; gives the bytes written.
    virtual int Write(COutputStream& stream) const = 0;

    int GetNameLength(const char* name = nullptr) const;
    CMixDescrNode& SetName(std::string_view name);
    bool Named(std::string_view name) const;
    // Whether the node's name is the first component of `path`; with 0 < n < the name's length, whether the
    // first n characters agree.
    bool MatchPath(const char* path, int n) const;

    // Both accept a null node.
    static bool IsReference(const CMixDescrNode* node);
    static bool HasSubtree(const CMixDescrNode* node);
    static std::uint32_t Tlid(const CMixDescrNode* node) { return node == nullptr ? 0 : node->m_tlid; }
    static bool Tlid(const CMixDescrNode* node, std::uint32_t tlid)
    {
        return node == nullptr || tlid == kAnyId || node->m_tlid == tlid;
    }
    std::uint32_t Tlid() const { return m_tlid; }
    CMixDescrNode& SetTlid(std::uint32_t tlid);

    std::uint32_t TrackId() const { return m_trackId; }
    bool TrackId(std::uint32_t trackId) const { return m_trackId == trackId; }

    std::uint8_t DefineMemo() const { return m_options; }
    bool DefineMemoView() const { return (m_options & MixDescrOption::View) != 0; }
    bool DefineMemoEdit() const { return (m_options & MixDescrOption::Edit) != 0; }
    CMixDescrNode& DefineMemoView(bool on);
    CMixDescrNode& DefineMemoEdit(bool on);
    std::uint32_t Subscriptions(bool direct, bool inherited) const;
    // A node that its builder keeps pointers to, and whose name the stored paths rely on (the memory state
    // buffer's trees): the editor may change its options, but not rename, delete or move it.
    CMixDescrNode& SetFixed()
    {
        m_fixed = true;
        return *this;
    }
    bool Fixed() const { return m_fixed; }

    // Tree-wide operations: the stream, the catalog and the track search.
    // A big tree is written in the slices of `slices`, if given: nothing changes the tree meanwhile.
    static int WriteTree(const CMixDescrNode* root, COutputStream& stream, CFieldSlices* slices = nullptr);
    // A big tree is read in the slices of `slices`, if given, a node a unit: the tree is nobody's meanwhile.
    static CMixDescrNode* ReadTree(CInputStream& stream, CFieldSlices* slices = nullptr);
    // Null only closes the catalog's start-up phase.
    static void CatalogTree(CMixDescrNode* root);
    static void UncatalogTree(CMixDescrNode* root);
    static CMixDescrNode* FindTree(const char* path);
    static CMixDescrNode* FindTree(std::uint32_t trackId);
    static CMixDescrPtr FindTrack(CMixDescrNode* root, std::uint32_t trackId, std::uint32_t parentId);
    // With `slices`, a big subtree is freed in them: it must be in no tree, and nothing may refer to it.
    static void DeleteTree(CMixDescrNode* node, CFieldSlices* slices = nullptr);
    // At the application's end, once the memories, their timelines and the editor have gone: the trees still
    // catalogued are the ones that the editor made and never deleted, which no one else owns. Deletes them
    // all and leaves the catalog empty.
    static void DeleteCataloguedTrees();
    // The nodes that DeleteTree frees with `subtree`, but for its siblings: it and its own children, and
    // theirs. The children that an object only shows are another's and are not among them.
    static std::vector<CMixDescrNode*> OwnedSubtree(CMixDescrNode* subtree);
    // Marks the subtree's own nodes as fixed (SetFixed), for a builder that keeps pointers into them.
    static void FixSubtree(CMixDescrNode* subtree);
    // Before a subtree is freed: the references anywhere that stand for one of its own nodes are unlinked,
    // and objects that show the children of one of its objects show their own again.
    static void UnlinkReferencesInto(CMixDescrNode* subtree);
    // The same before every child of `parent` is freed, in one pass over the trees: references to the parent
    // itself stay linked.
    static void UnlinkReferencesIntoChildrenOf(CMixDescrNode* parent);
    // Paged every 20 lines.
    static void PrintTree(CMixDescrNode* root);
    // The lines that PrintTree prints, for a caller that pages them without the video lock. The "END" lines
    // inside the tree do not count for the pages.
    struct PrintLine
    {
        std::string text;
        bool counted = true;
    };
    static std::vector<PrintLine> TreeLines(CMixDescrNode* root);
    static void PrintPaged(const std::vector<PrintLine>& lines);
    static CMixDescrNode* DereferenceTrack(const char* treePath, const char* trackPath,
                                           const char* otherTreePath);
    // The catalogued roots, in the order they were catalogued; for the tests and the shell.
    static int CatalogSize();
    static bool CatalogExists();
    static std::vector<CMixDescrNode*> CataloguedTrees();
    // Forgets the catalog and the start-up phase, and sets the last id handed out; the trees are the
    // owners' business.
    static void ResetCatalog(std::uint32_t lastTrackId = 0);

    // The editor's requests on the tree view; each answers through `responder`, which may be null.
    static void TrackRequest(std::uint32_t treeId, std::uint32_t parentId, std::uint32_t trackId,
                             CAtlEditResponder* responder);
    static void TrackParentRequest(std::uint32_t treeId, std::uint32_t trackId, CAtlEditResponder* responder);
    static void TrackOptionsSet(std::uint32_t treeId, std::uint32_t trackId, std::uint16_t mask,
                                std::uint16_t value, CAtlEditResponder* responder);
    static void TrackNameSet(std::uint32_t treeId, std::uint32_t trackId, const char* name,
                             CAtlEditResponder* responder);
    static void TrackAddChild(std::uint32_t treeId, std::uint32_t parentId, const char* name,
                              std::uint32_t sourceTreeId, std::uint32_t sourceTrackId, std::uint8_t share,
                              CAtlEditResponder* responder);
    static void TrackDelete(std::uint32_t treeId, std::uint32_t trackId, CAtlEditResponder* responder);
    static void TrackMove(std::uint32_t treeId, std::uint32_t trackId, std::uint32_t destinationTreeId,
                          std::uint32_t destinationParentId, CAtlEditResponder* responder);
    static void TrackCopy(std::uint32_t treeId, std::uint32_t trackId, std::uint32_t destinationTreeId,
                          std::uint32_t destinationParentId, CAtlEditResponder* responder);

protected:
    // The common line: the name, then the timeline id and the options.
    std::string PrintNode() const;
    // The frame of a record up to the payload length: type code, name length and name.
    int WriteHead(COutputStream& stream, std::uint8_t type) const;
    void SetOptions(std::uint8_t options) { m_options = options; }

    // A change of the timeline ids reaches a node through every reference and every shared list that leads to
    // it; it goes below each node once for each `old` that it brings there, since a second time changes
    // nothing, and many references shared across trees would make it go every path. The first change of a
    // call keeps the record of where the call has been, until it returns.
    class TlidWalk
    {
    public:
        TlidWalk();
        ~TlidWalk();
        TlidWalk(const TlidWalk&) = delete;
        TlidWalk& operator=(const TlidWalk&) = delete;
        // True the first time the call meets `node` with `old`.
        bool First(const CMixDescrNode& node, std::uint32_t old);

    private:
        bool m_keeps = false;
    };

public:
    // While one of these lives, a look-up of a child by its name may go through an index of the list that
    // the object keeps, where it would compare every child. Work that looks up many paths (a consolidation,
    // the tracks of a register) opens one. Every change of a list, a name or a reference's target anywhere
    // makes every index stale, so an index is only ever used as the list stands when it was made.
    class NameIndexScope
    {
    public:
        NameIndexScope() { ++s_nameIndexScopes; }
        ~NameIndexScope() { --s_nameIndexScopes; }
        NameIndexScope(const NameIndexScope&) = delete;
        NameIndexScope& operator=(const NameIndexScope&) = delete;
    };
    static bool NameIndexesInUse() { return s_nameIndexScopes > 0; }
    // Counts the changes of lists, names and targets.
    static std::uint64_t TreeGeneration() { return s_treeGeneration; }
    // Counts those changes, the changes of the catalogue, and every change of a reference's target, also
    // of one whose name stays: what a path that passes through references ends at stays while it stands.
    static std::uint64_t PathGeneration() { return s_treeGeneration + s_targetChanges; }

    // While one of these lives, only a tree that no catalogue, list or reference knows yet is built or let
    // go (a tree being read from a register), so the indexes of every other list stay as good as they were;
    // its changes count as one when the last of these ends.
    class DetachedBuildScope
    {
    public:
        DetachedBuildScope() { ++s_detachedBuilds; }
        ~DetachedBuildScope()
        {
            if (--s_detachedBuilds == 0 && s_changedWhileDetached) {
                s_changedWhileDetached = false;
                ++s_treeGeneration;
            }
        }
        DetachedBuildScope(const DetachedBuildScope&) = delete;
        DetachedBuildScope& operator=(const DetachedBuildScope&) = delete;
    };

protected:
    static void TargetChanged() { ++s_targetChanges; }
    static void TreeChanged()
    {
        if (s_detachedBuilds > 0) {
            s_changedWhileDetached = true;
        } else {
            ++s_treeGeneration;
        }
    }

private:
    friend class CMixDescrObject;
    // This node ends its list and no longer does: the object that keeps it as its list's end keeps `next`,
    // the new end of the same list, or none.
    void PassEndTo(CMixDescrNode* next);

    // The last id handed out.
    static std::uint32_t s_trackid;
    static inline int s_nameIndexScopes = 0;
    static inline std::uint64_t s_treeGeneration = 0;
    static inline std::uint64_t s_targetChanges = 0;
    static inline int s_detachedBuilds = 0;
    static inline bool s_changedWhileDetached = false;

    CMixDescrNode* m_previous = nullptr;
    CMixDescrNode* m_next = nullptr;
    // The object that keeps this node as the end of the list it shows; the node then has no next. Each link
    // that changes the end hands it on, so that an append finds the end without a walk.
    CMixDescrObject* m_endOf = nullptr;
    std::uint32_t m_trackId = 0;
    std::uint32_t m_tlid = 0;
    char m_name[kMixDescrNameLength + 1] = {};
    std::uint8_t m_options = MixDescrOption::Initial;
    std::uint8_t m_directSubscriptions = 0;
    std::uint8_t m_inheritedSubscriptions = 0;
    bool m_fixed = false;
};

}  // namespace mixer
