// A node that stands for another node, of its own tree or of another. An advanced timeline's tree refers to
// the bank trees of the memory state buffer this way, and the editor's copies of tracks are references to the
// tracks they copy. Walks that follow references see the target as the reference's only child. A reference
// owns its path and nothing else; it is linked when made from a node, by Link, when read with a path that
// leads somewhere, or when the catalog meets a tree of its path's name at start-up.
#pragma once

#include "mixer/recall/mix_description/nodes/mix_descr_node.h"

namespace mixer {

class CMixDescrReference : public CMixDescrNode
{
public:
    explicit CMixDescrReference(const char* name);
    // Named `name`, or after the target when that is null; the path starts as the target's name.
    CMixDescrReference(CMixDescrNode* target, const char* name);
    CMixDescrReference(const CMixDescrReference& other);
    // The rest of a reference record: the node part, then the path as a counted string. A path whose tree is
    // catalogued links the reference at once.
    explicit CMixDescrReference(CInputStream& stream);
    ~CMixDescrReference() override;

    CMixDescrReference& Link(CMixDescrNode* target, const char* path);
    CMixDescrReference& Unlink();
    // Every reference that exists, in whatever tree or none, for the unlinking of nodes about to be freed:
    // visiting them is far cheaper than walking the trees, which the state buffer makes large.
    template <typename Visit>
    static void ForEachLive(const Visit& visit)
    {
        for (CMixDescrReference* reference = s_firstLive; reference != nullptr;) {
            CMixDescrReference* next = reference->m_nextLive;
            visit(*reference);
            reference = next;
        }
    }
    CMixDescrNode* Target() const { return m_target; }
    // Null when unlinked or without a path.
    const char* GetPath() const;

    // Constructions add to the first, destructions take from the second (it counts down): callers compare
    // the values before and after an operation.
    static int Created() { return s_created; }
    static int Destroyed() { return s_destroyed; }

    CMixDescrNode& SetTlids(std::uint32_t tlid, std::uint32_t old) override;
    CMixDescrNode& ResetTlids(std::uint32_t old, std::uint32_t tlid) override;
    CMixDescrNode* operator*() override { return m_target; }
    using CMixDescrNode::operator*;
    CMixDescrNode* Dereference(CMixDescrNode* parent) override;
    CMixDescrNode& Prefix(const char* prefix) override;
    CMixDescrNode& DefineMemo(std::uint32_t mask) override;
    CMixDescrNode& DefineMemo(std::uint32_t mask, std::uint32_t value, std::uint32_t direct,
                              std::uint32_t inherited) override;
    using CMixDescrNode::DefineMemo;
    CMixDescrNode* Child(std::uint32_t trackId) override;
    std::uint16_t NumberOfChildren() const override { return m_target == nullptr ? 0 : 1; }
    CMixDescrNode* NthChild(int n) override { return n == 0 ? m_target : nullptr; }
    std::uint8_t TrackType() const override { return MixDescrTrackType::Reference; }
    std::uint16_t TrackOptions() const override;
    CMixDescrNode* TrackCopy() const override;
    CMixDescrNode& AttachTimeline(CSequence* sequence) override;
    CMixDescrNode& DetachTimeline() override;
    CSequence* AttachedTimeline() override { return m_attachedTimeline; }
    // Gives the sequence up and leaves it as it is, for a sequence that another reference carries.
    CMixDescrReference& LetGoOfTimeline();
    CMixDescrNode* Duplicate() const override;
    std::string_view GetName() const override;
    std::string Print() const override;
    int Write(COutputStream& stream) const override;

private:
    void SetPath(const char* path);
    // The name of a reference without one of its own is its target's: a new target changes it.
    void SetTarget(CMixDescrNode* target);
    void TellSequenceTheView();
    void Enlist();
    void Delist();

    static int s_created;
    static int s_destroyed;
    static CMixDescrReference* s_firstLive;

    CMixDescrReference* m_previousLive = nullptr;
    CMixDescrReference* m_nextLive = nullptr;
    CMixDescrNode* m_target = nullptr;
    CSequence* m_attachedTimeline = nullptr;
    char* m_path = nullptr;  // from the node pool
    // Set while a walk that follows references is below this one.
    bool m_walkingThrough = false;
};

}  // namespace mixer
