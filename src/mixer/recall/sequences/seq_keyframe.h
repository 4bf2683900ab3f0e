// A keyframe: the dataframe that a snapshot register holds and that a sequence recalls or dissolves to. It
// can leave out what the keyframe before it holds already (purged) and take it back (restored). Memories
// make their working keyframes from it and store snapshots in it. Used under the video-object lock.
#pragma once

#include "mixer/recall/memories/memo_object.h"
#include "mixer/recall/sequences/seq_dataframe.h"

#include <cstdint>

namespace mixer {

class CSeqKeyframe : public CSeqDataframe, public CMemoObject
{
public:
    // `names` 1 gives the register names, as snapshot files need them.
    CSeqKeyframe(CMemo* memo, std::uint8_t names);
    CSeqKeyframe(CMemo* memo, std::uint16_t number, std::uint32_t holdTime);
    // The combined keyframe of a first and a last one; changes both.
    CSeqKeyframe(CSeqKeyframe& first, CSeqKeyframe& last, std::uint8_t all);
    CSeqKeyframe(const CSeqKeyframe& other);
    ~CSeqKeyframe() override;

    int GetVideoObjectCount() const override;

    // Merges the other keyframe's entries, so that the other's data wins for objects both hold. With
    // `takeOver` an empty keyframe takes the other's buffer instead of copying it.
    CSeqKeyframe& Accumulate(CSeqKeyframe& other, std::uint8_t takeOver, std::uint8_t noRestore);
    // The bytes freed.
    int PurgeKeyframeData();
    // The bytes added, 0 when nothing was purged, 0xFFFFFFFF when there is no room.
    std::uint32_t RestoreKeyframeData(std::uint8_t keepBuffer);

    std::uint8_t Type() const override;
    void Delete() override;
    void Init() override;
    int Check(std::uint8_t mode) override;
    int Transfer(std::uint8_t sourceCd, std::uint8_t destCd, std::uint8_t remove,
                 std::uint32_t defineMemoId) override;
    int Read(CInputStream& stream) override;
    int Write(COutputStream& stream) const override;

private:
    int m_count = 0;
    int m_purgedCdcos = 0;
    std::uint8_t m_purged = 0;
};

}  // namespace mixer
