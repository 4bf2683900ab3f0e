// An inner node of a mix-description tree: a group (a tree root, a bank, a timeline's own node) with a list
// of children. An object can show another object's children instead of its own: the memory state buffer's
// bank trees show the objects of their bank's group this way without owning them. Every children operation
// goes through the list in use; only GetSubtree(true) gives the own list, so that a shared list is freed by
// its owner alone.
#pragma once

#include "mixer/recall/mix_description/nodes/mix_descr_node.h"

#include <memory>

namespace mixer {

class CMixDescrObject : public CMixDescrNode
{
public:
    explicit CMixDescrObject(const char* name);
    CMixDescrObject(const char* name, std::uint32_t trackId);
    // Shows and appends to the children that `other` shows: its own, or those of the object it shares.
    CMixDescrObject(const char* name, CMixDescrObject& other);
    // The node part only; children are not copied.
    CMixDescrObject(const CMixDescrObject& other);
    // Owns `first` and the siblings behind it.
    CMixDescrObject(CMixDescrNode* first, const char* name);
    ~CMixDescrObject() override;
    // The node part and the payload length; the tree reader appends the children.
    explicit CMixDescrObject(CInputStream& stream);

    CMixDescrNode* GetSubtree(bool own) const override { return own ? m_ownFirst : *m_listInUse; }
    CMixDescrNode* GetSubtree(const char* name) const override;
    // The child at that place of the state record.
    CMixDescrNode* GetSubtree(std::uint32_t offset) const;
    using CMixDescrNode::GetSubtree;
    bool AppendToSubtree(CMixDescrNode* node) override;
    CMixDescrNode* RemoveFromSubtree(CMixDescrNode* node) override;
    CMixDescrNode& Replace(CMixDescrNode& other) override;
    CMixDescrNode& ReplaceInSubtree(CMixDescrNode* old, CMixDescrNode* replacement) override;
    CMixDescrNode& PrefixReferencePath(const char* prefix) override;
    CMixDescrNode& SetTlids(std::uint32_t tlid, std::uint32_t old) override;
    CMixDescrNode& ResetTlids(std::uint32_t old, std::uint32_t tlid) override;
    CMixDescrNode& DefineMemo(std::uint32_t mask) override;
    CMixDescrNode& DefineMemo(std::uint32_t mask, std::uint32_t value, std::uint32_t direct,
                              std::uint32_t inherited) override;
    using CMixDescrNode::DefineMemo;
    CMixDescrNode* Child(std::uint32_t trackId) override;
    std::uint16_t NumberOfChildren() const override;
    CMixDescrNode* NthChild(int n) override;
    std::uint8_t TrackType() const override { return MixDescrTrackType::Object; }
    CMixDescrNode* TrackCopy() const override;
    CMixDescrNode* Duplicate() const override;
    std::string Print() const override;
    int Write(COutputStream& stream) const override;

    // Whether this object shows the children of `other` without owning them.
    bool SharesChildrenOf(const CMixDescrObject& other) const
    {
        return this != &other && m_listInUse == &other.m_ownFirst;
    }
    // Whether both show one list of children: whatever is appended to one appears below the other too.
    bool ShowsTheChildrenOf(const CMixDescrObject& other) const { return m_listInUse == other.m_listInUse; }
    // What tells the indexes of the track searches apart the lists of children: objects that show one list
    // give the same key.
    const void* ListKey() const { return m_listInUse; }
    bool ShowsOwnChildren() const { return m_listInUse == &m_ownFirst; }
    // Shows its own children again, as when another's are about to go.
    CMixDescrObject& StopSharing()
    {
        TreeChanged();
        ListChanged();
        ++s_firstsChanged;
        m_listInUse = &m_ownFirst;
        return *this;
    }
    // Every object made to show another's children, for the same reason as the references' list.
    template <typename Visit>
    static void ForEachSharer(const Visit& visit)
    {
        for (CMixDescrObject* object = s_firstSharer; object != nullptr;) {
            CMixDescrObject* next = object->m_nextSharer;
            visit(*object);
            object = next;
        }
    }

    // Gives `dest` references to each of this object's children, named as they are.
    const CMixDescrObject& DuplicateSubtree(CMixDescrObject* dest) const;
    // Moves the child `node` in front of the child `before`.
    CMixDescrObject& RearrangeSubtree(CMixDescrNode* node, CMixDescrNode* before);
    // Covers every byte of a state record of `length` that no child covers with binary tracks.
    CMixDescrObject& FillSubtreeWithBinaryTracks(std::uint32_t length);
    // A keyframe modification, track by track: see CMixDescrTrack::Modify. Tracks that reach beyond `limit`
    // bytes (a shorter image of an older layout) are left out.
    const CMixDescrObject& Modify(std::uint8_t* state, std::uint8_t mode, const std::uint8_t* oldImage,
                                  const std::uint8_t* newImage, std::uint32_t limit = kNoOffset) const;
    // Copies the fields of the tracks of one timeline (all of `size` for any) and gives the bytes copied.
    int CopyTracks(std::uint8_t* destination, const std::uint8_t* source, int size, std::uint32_t tlid);

protected:
    // For the cd/co object's copies.
    template <typename Copy>
    Copy* CopyStructure(Copy* copy) const;

private:
    friend class CMixDescrNode;
    CMixDescrNode* LastChild() const;
    // The list's end as the last look found it, which the links hand on from then on.
    void KeepEnd(CMixDescrNode* last) const;
    // Tells the indexes of the track searches that the list in use changes.
    void ListChanged() const;
    // Sets the first child of the list in use.
    void SetFirst(CMixDescrNode* first)
    {
        TreeChanged();
        ListChanged();
        ++s_firstsChanged;
        *m_listInUse = first;
    }
    struct NameIndex;
    // The first child of each name, as the list stood at a tree generation.
    const NameIndex& Index() const;

    static CMixDescrObject* s_firstSharer;
    // Counts every change of a list's first node, anywhere, and of the list that an object shows: a kept end
    // is the end of the list that the object shows while the count stays, since every other change of a list
    // goes link by link and hands the end on.
    static inline std::uint64_t s_firstsChanged = 0;

    CMixDescrNode* m_ownFirst = nullptr;
    CMixDescrNode** m_listInUse = &m_ownFirst;
    bool m_sharer = false;
    CMixDescrObject* m_previousSharer = nullptr;
    CMixDescrObject* m_nextSharer = nullptr;
    mutable std::unique_ptr<NameIndex> m_nameIndex;
    // The end of the list in use, kept while the node's m_endOf names this object, and the count of changes
    // of first nodes when it was found.
    mutable CMixDescrNode* m_last = nullptr;
    mutable std::uint64_t m_lastFound = 0;
};

class CMixDescrCdcoObject : public CMixDescrObject
{
public:
    explicit CMixDescrCdcoObject(const char* name);
    CMixDescrCdcoObject(const _TCmdDestObj& cdco, const char* name);
    CMixDescrCdcoObject(const _TCmdDestObj& cdco, CMixDescrNode* first, const char* name);
    CMixDescrCdcoObject(const CMixDescrCdcoObject& other);
    // The object part, then the cd/co as 16 bits, cd in the low byte.
    explicit CMixDescrCdcoObject(CInputStream& stream);

    const _TCmdDestObj* GetCdco() const override { return &m_cdco; }
    std::uint8_t TrackType() const override { return MixDescrTrackType::CdcoObject; }
    CMixDescrNode* TrackCopy() const override;
    CMixDescrNode* Duplicate() const override;
    std::string Print() const override;
    int Write(COutputStream& stream) const override;

private:
    _TCmdDestObj m_cdco;
};

}  // namespace mixer
