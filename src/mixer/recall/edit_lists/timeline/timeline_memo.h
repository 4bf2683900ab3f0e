// How a timeline hands its memory on to its tracks, whose elements know a memory only by its element
// interface.
#pragma once

#include <cstdint>

namespace mixer {

class CAdvancedTimeline;
class CMemo;
class CSeqMemoIfc;

// PENDING(memories): CMemo as its elements' CSeqMemoIfc; until then tracks play without a memory.
inline CSeqMemoIfc* ElementMemo(CMemo* /*memo*/)
{
    return nullptr;
}

// PENDING(memories): CMemo::GetMemo; until then no memory is found, and an edit start needs none.
inline CMemo* FindMemo(std::uint8_t /*cd*/, std::uint8_t /*co*/)
{
    return nullptr;
}

// PENDING(memories): CMemo::Attach, which plays the timeline for the register, and the memory's name.
inline bool AttachToMemo(CMemo* /*memo*/, CAdvancedTimeline& /*timeline*/, std::uint8_t /*reg*/)
{
    return false;
}

inline const char* MemoName(const CMemo* /*memo*/)
{
    return nullptr;
}

}  // namespace mixer
