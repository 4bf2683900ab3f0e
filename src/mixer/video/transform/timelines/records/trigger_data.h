// A trigger of a timeline: a point at which something happens while the effect runs (its start and end, a
// marker at which a run stops, a stop tied to a keyframe). In a line its time is local; in the queues that
// carry projections from one line to another it is external. Also the 28-byte record in which a timeline
// file keeps it.
#pragma once

#include "mixer/base/le.h"
#include "mixer/video/transform/timelines/time/tl_time.h"

#include <array>
#include <cstdint>

namespace mixer {

enum eTriggerAction : std::uint32_t
{
    kTriggerActionEffectStart = 0,
    kTriggerActionEffectEnd = 1,
    kTriggerActionMarker = 2,
    kTriggerActionKeyframeStop = 3,
    kTriggerActionTimelineEffEnd_Slave = 4,
    kTriggerActionNone = 5,
};

class CTriggerData
{
public:
    enum eTriggerState : std::uint32_t
    {
        kTriggerStateReset = 0,
    };

    static constexpr std::uint16_t kNoTarget = 0xFFFF;
    static constexpr std::uint8_t kNoEffect = 103;

    CTriggerData() = default;
    CTriggerData(double time, std::uint16_t target, eTriggerAction action, std::uint8_t effectNum)
        : mTime(time), mTarget(target), mAction(action), mEffectNum(effectNum)
    {
    }
    CTriggerData(double time, eTriggerAction action) : mTime(time), mAction(action) {}

    // Equal in time (within the timeline tolerance), target, action and effect; the state does not count.
    bool operator==(const CTriggerData& other) const
    {
        return mTime == other.mTime && mTarget == other.mTarget && mAction == other.mAction &&
               mEffectNum == other.mEffectNum;
    }

    const CTLTime& getTriggerTime() const { return mTime; }
    std::uint16_t getTarget() const { return mTarget; }
    eTriggerAction getAction() const { return mAction; }
    std::uint8_t getEffectNum() const { return mEffectNum; }
    eTriggerState getTriggerState() const { return mState; }
    void setTriggerTime(const CTLTime& time) { mTime = time; }
    void setTarget(std::uint16_t target) { mTarget = target; }
    void setAction(eTriggerAction action) { mAction = action; }
    void setEffectNum(std::uint8_t effectNum) { mEffectNum = effectNum; }
    void setTriggerState(eTriggerState state) { mState = state; }
    // A keyframe stop projected onto another line is a plain marker there.
    void setIsMarker()
    {
        if (mAction == kTriggerActionKeyframeStop) {
            mAction = kTriggerActionMarker;
        }
    }

private:
    CTLTime mTime;
    std::uint16_t mTarget = kNoTarget;
    eTriggerAction mAction = kTriggerActionNone;
    std::uint8_t mEffectNum = kNoEffect;
    eTriggerState mState = kTriggerStateReset;
};

// A trigger in a timeline file, as the frame's first controller laid it out.
struct TTriggerRecord
{
    Le<double> time;
    std::array<std::uint8_t, 4> spare1{};
    Le<std::uint16_t> target;
    std::array<std::uint8_t, 2> spare2{};
    Le<std::uint32_t> action;
    std::uint8_t effectNum = 0;
    std::array<std::uint8_t, 3> spare3{};
    Le<std::uint32_t> state;
};
static_assert(Record<TTriggerRecord> && sizeof(TTriggerRecord) == 28);

}  // namespace mixer
