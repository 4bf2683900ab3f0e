// One registered timeline level in the timelines view: the level, its view, the effect the view shows and
// whether the level reported a change that a unicast request has not yet collected. Builds and reads the
// level message. Beside it the projected keyframe line of a bank.
#pragma once

#include "mixer/video/transform/timelines/records/kf_data.h"
#include "mixer/video/transform/timelines/view/timeline_views.h"

#include <map>
#include <vector>

namespace mixer {

class CTimelineIF;

// Makes the buffer at least `size` bytes; false when it cannot.
bool GrowTransportBuffer(CKFData& buffer, int size);

class CTimelineLevelDataView
{
public:
    // What one keyword message of the composer can carry, header not counted.
    static constexpr int kMaxMessageSize = 1370;

    CTimelineLevelDataView(const CViewTLID& id, CTimelineIF* level);

    // Refills the view when the level is dirty.
    void updateView();
    bool testTimelineChange();
    // The message in `buffer`, which grows to fit; its size, or -1 when it cannot be built.
    std::int16_t bufferForTransport(CTimelineTransportHdr& header, CKFData& buffer);
    std::uint16_t unbufferFromTransport(const CTimelineTransportHdr& header, const CKFData& buffer,
                                        std::int16_t size);

    CTimelineDataView& getFirstTLData() { return mDataView; }
    const CTimelineDataView& getFirstTLData() const { return mDataView; }
    const CViewTLID& getTimelineID() const { return mDataView.getTimelineID(); }
    std::uint8_t getEffNum() const { return mEffNum; }
    void setEffNum(std::uint8_t effect) { mEffNum = effect; }
    bool hasChanged() const { return mChanged; }
    void setChanged(bool changed) { mChanged = changed; }
    void clear() { mDataView.clear(); }
    CTimelineIF* timeline() const { return mpTimelineIF; }

private:
    CTimelineIF* mpTimelineIF = nullptr;
    CTimelineDataView mDataView;
    std::uint8_t mEffNum = 0;
    bool mChanged = false;
};

// The union of the keyframe times of those levels of a bank that show its current top-level effect; it also
// answers the master's questions for the previous, the next and the n-th keyframe.
class CTimelinesProjectedView
{
public:
    void clear() { mKeyframes.clear(); }
    bool insert(double time);
    void numberKeyframes();
    double getTimeNextKeyframe(double time) const;
    double getTimePrevKeyframe(double time) const;
    // Counted from 1, in the array as the last message left it.
    double getTimeByKeyframeNum(std::uint8_t number) const;
    std::int16_t bufferForTransport(std::uint8_t bank, CKFData& buffer);
    void dump() const;

    std::size_t size() const { return mKeyframes.size(); }
    // The keyframes that the number query counts.
    std::size_t numberedKeyframes() const { return mKeyframeArray.size(); }

private:
    std::map<double, std::uint16_t> mKeyframes;
    std::vector<CViewTLNode> mKeyframeArray;
};

}  // namespace mixer
