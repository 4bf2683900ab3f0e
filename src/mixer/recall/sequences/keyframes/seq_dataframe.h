// A sequence element that carries recorded state of video objects and a hold time: the base of keyframes,
// trackframes and extern snapshots. It owns one packed buffer of state, taken from the node allocator.
// Called under the video lock, like every element.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/recall/sequences/elements/sequence_object.h"

#include <cstdint>

namespace mixer {

class CSeqKeyframe;

// A stored record of one element holds at most this much state. Buffer and entry count travel as 16-bit
// values, and so does the body size of a keyframe element in a sequence: the state, and the fields around it,
// must fit in 65535 bytes. (A whole frame's state is about 28 KB, and grows with every record that the frame
// gains.)
inline constexpr int kMaxKeyframeData = 0xFF00;

class CSeqDataframe : public CSequenceObject
{
public:
    explicit CSeqDataframe(CSeqMemoIfc* memo);
    CSeqDataframe(CSeqMemoIfc* memo, std::uint16_t number, std::uint32_t holdTime);
    CSeqDataframe(CSeqMemoIfc* memo, std::uint16_t number, std::uint32_t holdTime, const std::uint8_t* data,
                  std::uint16_t size);
    CSeqDataframe(const CSeqDataframe& other);
    ~CSeqDataframe() override;

    // --- element slots
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    CSequenceObject& Rescale() override;
    void _GetNextKeyframe(__GetNextKeyframe& walk) override;
    std::uint32_t GetDuration(CSeqMemoIfc* /*memo*/) const override { return m_holdTime; }
    bool IsKeyframe() const override { return true; }
    bool IsInternalKeyframe() const override { return false; }
    int ChangeParameters(TSequenceObject& record) override;
    int SyncTracks(EPlayDirection /*direction*/) override { return 0; }
    int TrackObjects() const override { return 2; }
    std::uint8_t TrackObjectType(int index) const override;
    std::uint32_t TrackObjectParameter(int index) const override;
    int TrackObjectDetails(std::uint8_t* buffer) const override;
    CSequenceObject* TrackInsert(std::uint32_t time) override;
    CSequenceObject* TrackObjectModify(std::uint32_t id, std::uint32_t value) override;
    void _SubtractAddTime(__SubtractAddTime& walk) override;

    // --- dataframe slots
    virtual CSeqDataframe& Clear() = 0;
    virtual CSeqDataframe& Copy(CSeqDataframe& source) = 0;
    // Takes the buffer as it is; see each kind for who owns it afterwards.
    virtual CSeqDataframe& Assign(std::uint8_t* buffer, std::uint16_t size, std::uint16_t count,
                                  std::uint8_t reset) = 0;
    // A value edit over a range of keyframes, from `from` to `to` (mode 5: times only), and the times: each
    // kUndetermined, and the transition type 0xFF, leave theirs alone.
    virtual CSeqDataframe& Modify(std::uint8_t mode, const CSeqKeyframe* from, const CSeqKeyframe* to,
                                  std::uint32_t transitionTime, std::uint32_t holdTime,
                                  std::uint8_t transitionType);
    // The single track that a trackframe holds; null, kUndetermined and 0 for whole objects.
    virtual const _TCmdDestObj* GetCdco() const { return nullptr; }
    virtual std::uint32_t GetOffset() const { return 0xFFFFFFFF; }
    virtual std::uint32_t GetLength() const { return 0; }
    virtual int GetVideoObjectCount() const { return 0; }
    virtual int GetPurgedCdcos() const { return 0; }
    virtual CSeqDataframe* CopyKeyframe() const = 0;
    virtual CSeqDataframe& ChangeData(int count, std::uint8_t* data) = 0;

    std::uint16_t GetKeyframeNumber() const { return m_keyframeNumber; }
    CSeqDataframe& SetKeyframeNumber(int number);
    std::uint8_t* GetKeyframeData() { return m_pKeyframeDataBuffer; }
    const std::uint8_t* GetKeyframeData() const { return m_pKeyframeDataBuffer; }
    int GetKeyframeDataSize() const { return m_dataBufferSize; }
    std::uint32_t GetTransitionDuration() const { return m_transitionDuration; }
    CSeqDataframe& SetTransitionDuration(std::uint32_t fields);
    CSeqDataframe& ChangeHoldTime(std::uint32_t frames);
    // Frees the buffer.
    CSeqDataframe& Delete();

protected:
    // The size and the buffer with its fields, as every dataframe record starts.
    std::uint32_t WriteDataframe(COutputStream& stream, std::uint8_t withSize) const;
    // Reads what WriteDataframe wrote; a buffer above kMaxKeyframeData fails the stream and is not kept.
    void ReadDataframe(CInputStream& stream, std::uint8_t withSize);
    void FreeBuffer();
    // The play that every dataframe kind shares: prepared through the memory with the mark of the play
    // direction, then recalled and driven, then held for the hold time. ExecuteRecall answers 1 once held.
    void PrepareRecall(CSeqMemoIfc* memo, EPlayDirection direction);
    int ExecuteRecall(CSeqMemoIfc* memo, std::uint32_t elapsed, EPlayDirection direction);
    // A copy of `size` bytes, or null when none can be had; `failure` then prints with the size.
    static std::uint8_t* CopyBlock(const std::uint8_t* data, int size, const char* failure);

    std::uint16_t m_keyframeNumber = 0;
    std::uint32_t m_holdTime = 0;          // frames, as rescaled
    std::uint32_t m_unscaledHoldTime = 0;  // 0: none; kUndetermined: take it from the hold time
    std::uint8_t* m_pKeyframeDataBuffer = nullptr;
    std::int32_t m_dataBufferSize = 0;
    // Twice the frames of the transition into this dataframe, only while that transition prepares it.
    std::uint32_t m_transitionDuration = 0;
};

}  // namespace mixer
