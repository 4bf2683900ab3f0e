// Plays the sequence of another register in its place, as if that register's elements stood in the list. The
// nested sequence is loaded at the first reset and owned by the element; a register that would contain
// itself is not loaded.
#pragma once

#include "mixer/recall/sequences/elements/sequence_object.h"

#include <memory>

namespace mixer {

// A forward declaration is enough here because the constructor and destructor are defined in the
// source file, where CSequence is complete, as unique_ptr needs in order to delete it.
class CSequence;

class CSeqExternSequence : public CSequenceObject
{
public:
    explicit CSeqExternSequence(CSeqMemoIfc* memo, std::uint16_t reg = 0);
    // The nested sequence has a single owner, so a duplicate is built from the register number
    // instead and loads for itself.
    CSeqExternSequence(const CSeqExternSequence&) = delete;
    ~CSeqExternSequence() override;

    const char* GetName() const override;
    std::uint8_t TypeCode() const override { return SeqType::ExternSequence; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    CSequenceObject* GetNextExecutionObject(EPlayDirection direction) override;
    void _GetNextKeyframe(__GetNextKeyframe& walk) override;
    void _PreserveKeyframeData(__PreserveKeyframeData& walk) override;
    EWalkStop PreserveStop(std::vector<_TCmdDestObj>& /*cdcos*/) const override { return EWalkStop::ALL; }
    // The lookup goes into the nested list.
    EWalkStop LookupStop(std::vector<_TCmdDestObj>& /*cdcos*/) const override { return EWalkStop::ALL; }
    void _DistributeKeyframeData(__DistributeKeyframeData& walk) override;
    int PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction) override;
    using CSequenceObject::Execute;
    int Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed, CFixpoint fraction,
                EPlayDirection direction) override;
    std::uint32_t GetDuration(CSeqMemoIfc* memo) const override;
    CSequenceObject& Reset(CSeqMemoIfc* memo) override;
    bool Contains(const CMemoObject* object) const override;
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    int SyncTracks(EPlayDirection /*direction*/) override { return 0; }
    // The register number is the one value this element offers as a track object;
    // TrackObjectModify changes it under the id of index 0.
    int TrackObjects() const override { return 1; }
    std::uint8_t TrackObjectType(int index) const override
    {
        return index == 0 ? TrackObjectType::ExternSequence : TrackObjectType::None;
    }
    // Only time 0 falls on this element; any later time gives null.
    CSequenceObject* TrackInsert(std::uint32_t time) override { return time == 0 ? this : nullptr; }
    CSequenceObject* TrackObjectModify(std::uint32_t id, std::uint32_t value) override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;

    std::uint16_t Register() const { return m_register; }
    // Null until a load has succeeded. The element keeps ownership, so the pointer must not
    // outlive it.
    const CSequence* Nested() const { return m_pSequence.get(); }
    // Tells a register that could not be loaded from one not tried yet, as Nested is null in both
    // cases.
    bool LoadFailed() const { return m_loadFailed != 0; }

    // Visits the register alone: the nested sequence and the two flags are run-time state, rebuilt
    // by loading. Self is a template parameter so that const and non-const elements share one
    // field list.
    template <class Self, class Visit>
    static void Fields(Self& self, Visit& field)
    {
        field(self.m_register);
    }

private:
    CSequenceObject* NestedEnd(EPlayDirection direction) const;
    void Load(CSeqMemoIfc& memo);

    std::uint16_t m_register = 0;
    std::unique_ptr<CSequence> m_pSequence;
    // Once 1, it blocks further loads; 0 with a null sequence means that loading is still to come.
    std::uint8_t m_loadFailed = 0;
    // Nonzero only while Reset runs, to stop it from entering itself.
    std::uint8_t m_inReset = 0;
};

}  // namespace mixer
