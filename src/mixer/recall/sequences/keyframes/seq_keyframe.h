// A keyframe: the recorded states of any number of video objects, each under its cd/co, in one packed buffer.
// Played, it is recalled into the objects through its memory; a register that holds a single snapshot is a
// keyframe too. Inside a sequence it drops (purges) every entry that the neighbouring keyframes already give
// in both play directions, and lists the dropped objects so that an edit can make it whole again.
//
// Buffer: entries back to back, then the purged list.
//     entry:  u8 cd, u8 co, u32 size word (bits 0-29 the length L, bit 30 forward mark, bit 31 reverse mark),
//             L bytes of state
//     purged: u8 cd, u8 co for each dropped object, the newest pass first
// Every way in (a record read, a buffer assigned, data changed by the editor) checks that the entries lie
// inside the buffer and that they and the purged list fill it exactly; the operations rely on it.
// Called under the video lock.
#pragma once

#include "mixer/base/function_ref.h"
#include "mixer/recall/memories/contents/memo_object.h"
#include "mixer/recall/sequences/keyframes/seq_dataframe.h"

#include <cstdint>

namespace mixer {

namespace KeyframeEntry {
inline constexpr int HeadSize = 6;
inline constexpr std::uint32_t LengthBits = 0x3FFFFFFF;
inline constexpr std::uint32_t MarkBits = 0xC0000000;
inline constexpr int PurgedItemSize = 2;

std::uint32_t SizeWord(const std::uint8_t* entry);
void SetSizeWord(std::uint8_t* entry, std::uint32_t word);
inline std::uint32_t Length(const std::uint8_t* entry)
{
    return SizeWord(entry) & LengthBits;
}
inline std::uint32_t Marks(const std::uint8_t* entry)
{
    return SizeWord(entry) & MarkBits;
}
inline int Size(const std::uint8_t* entry)
{
    return HeadSize + static_cast<int>(Length(entry));
}
inline _TCmdDestObj Cdco(const std::uint8_t* entry)
{
    return {entry[0], entry[1]};
}
}  // namespace KeyframeEntry

// Whether `count` entries lie inside `size` bytes and leave exactly room for `purged` items behind them.
bool KeyframeLayoutHolds(const std::uint8_t* buffer, std::int64_t size, std::int64_t count,
                         std::int64_t purged);

// The recorded state of one object, checked by the object itself, which puts a value out of its range back
// into it in place. Gives the object's check bits, or 8 when the cd/co names no video object.
int CheckRecordedState(_TCmdDestObj cdco, std::uint8_t* data, std::uint32_t length);

class CSeqKeyframe : public CSeqDataframe, public CMemoObject
{
public:
    // The lookup of an object's data through earlier keyframes.
    struct __GetPurgedKeyframeData
    {
        CSeqDataframe* current = nullptr;
        _TCmdDestObj cdco;
        EPlayDirection direction = PLAY_FORWARD;
        const std::uint8_t* result = nullptr;
    };

    // `names`: the memory-object part keeps register names (snapshot registers).
    CSeqKeyframe(CSeqMemoIfc* memo, std::uint8_t names);
    CSeqKeyframe(CSeqMemoIfc* memo, std::uint16_t number, std::uint32_t holdTime);
    CSeqKeyframe(CSeqMemoIfc* memo, std::uint16_t number, std::uint32_t holdTime, const std::uint8_t* data,
                 std::uint16_t size, int count, int purgedCdcos, std::uint8_t purged);
    CSeqKeyframe(const CSeqKeyframe& other);
    // The state that a sequence's first and last keyframes share; takes it out of both.
    CSeqKeyframe(CSeqKeyframe& first, CSeqKeyframe& last, std::uint8_t all);
    ~CSeqKeyframe() override = default;
    CSeqKeyframe& operator=(const CSeqKeyframe&) = delete;

    const char* GetName() const override;
    std::uint8_t TypeCode() const override { return SeqType::Keyframe; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    int Transfer(std::uint8_t sourceCd, std::uint8_t destCd, std::uint8_t remove,
                 std::uint32_t memoId) override;
    CSequenceObject* Remove() override;
    void _PreserveKeyframeData(__PreserveKeyframeData& walk) override;
    EWalkStop PreserveStop(std::vector<_TCmdDestObj>& cdcos) const override;
    EWalkStop LookupStop(std::vector<_TCmdDestObj>& cdcos) const override;
    void _DistributeKeyframeData(__DistributeKeyframeData& walk) override;
    void _RestoreNextKeyframe(__RestoreNextKeyframe& walk) override;
    int PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction) override;
    using CSequenceObject::Execute;
    int Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed,
                EPlayDirection direction) override;
    int View(CSeqMemoIfc* memo) override;
    bool IsInternalKeyframe() const override { return true; }
    int Check(std::uint8_t flag) override;
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    const CSequenceObject& Printf() const override;
    CSequenceObject* CopyTrack(const CMixDescrPtr& subtree) const override;
    // The same; `index` (a map of the list this keyframe stands in) spares the walks that look up what a
    // purged keyframe dropped.
    CSequenceObject* CopyTrack(const CMixDescrPtr& subtree, const CWalkIndex* index) const;
    int TrackObjectDetails(std::uint8_t* buffer) const override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;
    // The same; `index` (a map of the list this keyframe stands in, which the caller keeps and which this
    // brings up to date) spares the walks of the restore and of the purge again that a copy makes.
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut,
                                     CWalkIndex* index);
    CSeqDataframe& Clear() override;
    CSeqDataframe& Copy(CSeqDataframe& source) override;
    CSeqDataframe& Assign(std::uint8_t* buffer, std::uint16_t size, std::uint16_t count,
                          std::uint8_t reset) override;
    CSeqDataframe& Modify(std::uint8_t mode, const CSeqKeyframe* from, const CSeqKeyframe* to,
                          std::uint32_t transitionTime, std::uint32_t holdTime,
                          std::uint8_t transitionType) override;
    using CSeqDataframe::GetKeyframeData;
    // The keyframe's own entry of the cd/co, with its purge marks; null where it holds none (never had one,
    // or dropped it as the same as its neighbours').
    const std::uint8_t* OwnEntry(_TCmdDestObj cdco) const { return FindEntry(cdco); }
    int GetVideoObjectCount() const override { return m_videoObjectCount; }
    int GetPurgedCdcos() const override { return m_purgedCdcos; }
    CSeqDataframe* CopyKeyframe() const override;
    CSeqDataframe& ChangeData(int count, std::uint8_t* data) override;

    // The entry of the cd/co, or its purged item, or null. With `followPurged` a purged object is looked up
    // in the earlier keyframes; with `followMissing` a missing one too.
    virtual const std::uint8_t* GetKeyframeData(_TCmdDestObj cdco, std::uint8_t followPurged) const;
    // Bytes freed.
    virtual std::uint32_t PurgeKeyframeData();
    // Net bytes added; 0 when not purged; 0xFFFFFFFF when the larger buffer cannot be had. With `keepBuffer`
    // the old buffer stays the caller's.
    virtual std::uint32_t RestoreKeyframeData(std::uint8_t keepBuffer);
    // The same, looking the purged objects up through `index`.
    std::uint32_t RestoreKeyframeData(std::uint8_t keepBuffer, const CWalkIndex& index);
    // Makes the nearest keyframes on both sides that depend on this one whole.
    virtual CSeqKeyframe& DistributeKeyframeData();
    using CSequenceObject::DistributeKeyframeData;
    // One pass, against the elements before this keyframe in that direction; `index` (a map of the whole
    // list, kept up to date by the caller) spares the walk over the elements in between.
    virtual std::uint32_t PurgeKeyframeData(CSequenceObject* previous, EPlayDirection direction,
                                            const CWalkIndex* index = nullptr);
    // Both passes, as the purge of a whole list does them.
    std::uint32_t PurgeKeyframeData(const CWalkIndex& index);

    const std::uint8_t* GetKeyframeData(_TCmdDestObj cdco, std::uint8_t followPurged,
                                        EPlayDirection direction, std::uint8_t followMissing) const;
    // The entry that gives the object its state when play arrives here in that direction.
    const std::uint8_t* GetPurgedKeyframeData(_TCmdDestObj cdco, EPlayDirection direction,
                                              const CWalkIndex* index = nullptr) const;
    std::uint32_t PurgeMarkedKeyframeData();
    CSeqKeyframe& SetPurgeMask(std::uint32_t mask);
    CSeqKeyframe& Accumulate(CSeqKeyframe& source, std::uint8_t steal, std::uint8_t keepPurge);
    bool IsPurged() const { return m_purged != 0; }
    // Re-records the keyframe from the live state.
    void ChangeKeyframeData(CSeqMemoIfc* memo, TSequenceObject& record);

    // --- the snapshot register: the memory-object record, fixed fields, then the keyframe body
    using CSequenceObject::Read;
    using CSequenceObject::Write;
    int Read(CInputStream& stream) override;
    int Write(COutputStream& stream) const override;
    std::uint8_t Type() const override { return 1; }
    // Empties the keyframe.
    void Delete() override;
    void Init() override;
    using CSequenceObject::Contains;

protected:
    // Empties the keyframe when a record's entries do not fill its buffer; gives whether they do.
    bool AcceptLayout(CInputStream& stream);
    // Frees the buffer and clears the counts.
    void Empty();
    void TraceEntries(const char* title) const;
    // The first entry of the cd/co, or null.
    std::uint8_t* FindEntry(_TCmdDestObj cdco) const;
    // Its item in the purged list, or null.
    std::uint8_t* FindPurged(_TCmdDestObj cdco) const;
    std::uint8_t* PurgedList() const;
    // Takes a block of `size` for the buffer when it is smaller than the one in use.
    void ShrinkTo(int size);
    void ClearMarks();
    // Takes out, in one pass in place, the entries for which `drop` answers true; the others keep their
    // order and the purged list moves down behind them. Gives the bytes taken out; the block stays as it is.
    int DropEntries(FunctionRef<bool(std::uint8_t* entry)> drop);

    // --- lookup steps
    void _GetKeyframeData(__GetPurgedKeyframeData& lookup, std::uint8_t followPurged,
                          std::uint8_t followMissing) const;
    static void _GetPurgedKeyframeData(__GetPurgedKeyframeData& lookup);

    std::int32_t m_videoObjectCount = 0;
    std::int32_t m_purgedCdcos = 0;
    std::uint8_t m_purged = 0;

private:
    std::uint32_t Restore(std::uint8_t keepBuffer, const CWalkIndex* index);
    // A copy of the whole keyframe as it is when made whole; the keyframe itself stays as it is.
    CSeqKeyframe* CopyWhole(const CWalkIndex* index) const;
    void ReadOldLayout(CInputStream& stream);
    static void TraceAssign(const std::uint8_t* block, int size, int count);
};

}  // namespace mixer
