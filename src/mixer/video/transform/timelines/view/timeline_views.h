// What the panels see of a timeline level: the level and bank it belongs to, its triggers and its keyframe
// times, all in external time (1/300 s). The timelines view object keeps one per registered level; the
// level's current effect refills it under the level's mutex.
#pragma once

#include "mixer/base/le.h"

#include <cstdint>
#include <vector>

namespace mixer {

class CViewTLID
{
public:
    constexpr CViewTLID() = default;
    constexpr CViewTLID(std::uint8_t bank, std::uint8_t level, std::uint8_t spare)
        : mLevel(level), mBank(bank), mSpare(spare)
    {
    }

    // The spare byte does not count.
    constexpr bool operator==(const CViewTLID& other) const
    {
        return mLevel == other.mLevel && mBank == other.mBank;
    }

    std::uint8_t mLevel = 0;
    std::uint8_t mBank = 0;
    std::uint8_t mSpare = 0;
};

struct CViewTLNode
{
    double mTime = 0;
};

struct CViewTLTriggerNode : CViewTLNode
{
    std::uint8_t mAction = 5;
    std::uint8_t mTarget = 9;
};

// The head of a level message, as it goes to the panels.
struct CTimelineTransportHdr
{
    std::uint8_t mLevel = 0;
    std::uint8_t mBank = 0;
    std::uint8_t mSpare = 0;
    std::uint8_t mReserved = 0;
    Le<std::uint16_t> mEffectNum;
    Le<std::uint16_t> mTriggerCount;
    Le<std::uint16_t> mKeyframeCount;
    Le<double> mStartTime;

    CViewTLID id() const { return CViewTLID(mBank, mLevel, mSpare); }
};
static_assert(Record<CTimelineTransportHdr> && sizeof(CTimelineTransportHdr) == 18);

// A trigger in a level message.
struct TViewTriggerRecord
{
    Le<double> time;
    std::uint8_t action = 0;
    std::uint8_t target = 0;
};
static_assert(Record<TViewTriggerRecord> && sizeof(TViewTriggerRecord) == 10);

class CTimelineDataView
{
public:
    CTimelineDataView() = default;
    explicit CTimelineDataView(const CViewTLID& id) : mID(id) {}

    void clear();
    // A start time that is not a number is kept as 0.
    void setStartTime(const double& time);
    // The first of each kind reserves room for all of them; each answers the index of what it appended.
    int insertFirstTrigger(std::int16_t total, const CViewTLTriggerNode& node);
    int insertNextTrigger(const CViewTLTriggerNode& node);
    int insertFirstKF(std::int16_t total, const CViewTLNode& node);
    int insertNextKF(const CViewTLNode& node);

    void setTimelineID(const CViewTLID& id) { mID = id; }
    const CViewTLID& getTimelineID() const { return mID; }
    std::uint16_t getTriggerCount() const { return static_cast<std::uint16_t>(mTriggers.size()); }
    std::uint16_t getKeyframeCount() const { return static_cast<std::uint16_t>(mKeyframes.size()); }
    double startTime() const { return mStartTime; }
    const std::vector<CViewTLTriggerNode>& trigArray() const { return mTriggers; }
    const std::vector<CViewTLNode>& keyframeArray() const { return mKeyframes; }
    void dump() const;

private:
    CViewTLID mID;
    std::vector<CViewTLTriggerNode> mTriggers;
    std::vector<CViewTLNode> mKeyframes;
    double mStartTime = 0;
};

}  // namespace mixer
