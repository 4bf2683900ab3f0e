// The steps along a sequence's chain of elements that its own files share: each takes a null element and
// gives null or nothing for it. No lock of their own; the sequence's callers hold the video lock.
#pragma once

#include "mixer/recall/sequences/elements/sequence_object.h"

#include <cstdint>

namespace mixer::sequence_chain {

inline CSequenceObject* Next(const CSequenceObject* element)
{
    return element == nullptr ? nullptr : const_cast<CSequenceObject*>(element)->GetNextObject(0);
}

inline CSequenceObject* Prev(const CSequenceObject* element)
{
    return element == nullptr ? nullptr : const_cast<CSequenceObject*>(element)->GetPreviousObject(0);
}

// Frames, with an undetermined duration as 0.
inline std::uint32_t Frames(const CSequenceObject* element)
{
    constexpr std::uint32_t kUndetermined = 0xFFFFFFFF;
    const std::uint32_t frames = element == nullptr ? 0 : element->GetDuration(nullptr);
    return frames == kUndetermined ? 0 : frames;
}

inline bool IsStart(const CSequenceObject* element)
{
    return element != nullptr && element->IsSequenceStart(PLAY_FORWARD);
}

inline bool IsEnd(const CSequenceObject* element)
{
    return element != nullptr && element->IsSequenceEnd(PLAY_FORWARD);
}

// In the americanized layout a keyframe's transition leads out of it rather than into it.
bool AmericanizedTMem();

}  // namespace mixer::sequence_chain
