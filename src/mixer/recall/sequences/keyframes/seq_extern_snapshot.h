// A keyframe that names another register holding a snapshot and loads that snapshot's data when the sequence
// is reset or the element is viewed. It stops every keyframe walk, so that no keyframe purges against state
// recorded before it.
#pragma once

#include "mixer/recall/sequences/keyframes/seq_keyframe.h"

namespace mixer {

class CSeqExternSnapshot : public CSeqKeyframe
{
public:
    explicit CSeqExternSnapshot(CSeqMemoIfc* memo);
    CSeqExternSnapshot(CSeqMemoIfc* memo, std::uint8_t reg, std::uint32_t holdTime);
    CSeqExternSnapshot(const CSeqExternSnapshot& other) = default;

    const char* GetName() const override;
    std::uint8_t TypeCode() const override { return SeqType::ExternSnapshot; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    CSequenceObject* Remove() override { return CSequenceObject::Remove(); }
    void _PreserveKeyframeData(__PreserveKeyframeData& walk) override;
    EWalkStop PreserveStop(std::vector<_TCmdDestObj>& /*cdcos*/) const override { return EWalkStop::ALL; }
    void _DistributeKeyframeData(__DistributeKeyframeData& walk) override;
    void _RestoreNextKeyframe(__RestoreNextKeyframe& walk) override;
    int View(CSeqMemoIfc* memo) override;
    CSequenceObject& Reset(CSeqMemoIfc* memo) override;
    bool IsKeyframe() const override { return true; }
    bool IsInternalKeyframe() const override { return false; }
    int Check(std::uint8_t /*flag*/) override { return 0; }
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    CSequenceObject* CopyTrack(const CMixDescrPtr& /*subtree*/) const override { return nullptr; }
    int SyncTracks(EPlayDirection /*direction*/) override { return 0; }
    std::uint8_t TrackObjectType(int index) const override;
    std::uint32_t TrackObjectParameter(int index) const override;
    int TrackObjectDetails(std::uint8_t* /*buffer*/) const override { return 0; }
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;
    CSeqDataframe* CopyKeyframe() const override;
    using CSeqKeyframe::PurgeKeyframeData;
    std::uint32_t PurgeKeyframeData(CSequenceObject*, EPlayDirection, const CWalkIndex* = nullptr) override
    {
        return 0;
    }

    // The register that it names (its keyframe number).
    std::uint8_t SnapshotRegister() const { return static_cast<std::uint8_t>(m_keyframeNumber); }
};

}  // namespace mixer
