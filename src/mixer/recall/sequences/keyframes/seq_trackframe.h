// The state of one track only: a slice of one object's state image, at an offset. Made when a time range of
// a track is copied; plays, views and edits like a keyframe, but is never purged.
#pragma once

#include "mixer/recall/sequences/keyframes/seq_dataframe.h"

namespace mixer {

class CSeqTrackframe : public CSeqDataframe
{
public:
    explicit CSeqTrackframe(CSeqMemoIfc* memo);
    CSeqTrackframe(CSeqMemoIfc* memo, std::uint16_t number, std::uint32_t holdTime, const _TCmdDestObj& cdco,
                   std::uint32_t offset);
    CSeqTrackframe(CSeqMemoIfc* memo, std::uint16_t number, std::uint32_t holdTime, const _TCmdDestObj& cdco,
                   std::uint32_t offset, const std::uint8_t* slice, std::uint16_t length);
    CSeqTrackframe(const CSeqTrackframe& other) = default;

    const char* GetName() const override;
    std::uint8_t TypeCode() const override { return SeqType::Trackframe; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    int Transfer(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t) override { return 0; }
    int PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction) override;
    using CSequenceObject::Execute;
    int Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed,
                EPlayDirection direction) override;
    int View(CSeqMemoIfc* memo) override;
    bool IsInternalKeyframe() const override { return true; }
    // A keyframe further on may not drop its entry of this object against state recorded before this
    // trackframe: in play the slice lies between them and changes the object.
    void _PreserveKeyframeData(__PreserveKeyframeData& walk) override;
    EWalkStop PreserveStop(std::vector<_TCmdDestObj>& cdcos) const override;
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int TrackObjectDetails(std::uint8_t* buffer) const override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;
    CSeqDataframe& Clear() override { return *this; }
    CSeqDataframe& Copy(CSeqDataframe& source) override;
    // Copies into the slice; the trackframe does not take the buffer.
    CSeqDataframe& Assign(std::uint8_t* buffer, std::uint16_t size, std::uint16_t count,
                          std::uint8_t reset) override;
    CSeqDataframe& Modify(std::uint8_t mode, const CSeqKeyframe* from, const CSeqKeyframe* to,
                          std::uint32_t transitionTime, std::uint32_t holdTime,
                          std::uint8_t transitionType) override;
    const _TCmdDestObj* GetCdco() const override { return &m_cdco; }
    std::uint32_t GetOffset() const override { return m_offset; }
    std::uint32_t GetLength() const override { return static_cast<std::uint32_t>(m_dataBufferSize); }
    CSeqDataframe* CopyKeyframe() const override;
    CSeqDataframe& ChangeData(int count, std::uint8_t* data) override;

private:
    _TCmdDestObj m_cdco;
    std::uint32_t m_offset = 0;
};

}  // namespace mixer
