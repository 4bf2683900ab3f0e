// How the edit-list requests find the memory of an edit start, and hand it the timeline.
#pragma once

#include <cstdint>

namespace mixer {

class CAdvancedTimeline;
class CSeqMemoIfc;

// The memory registered under cd/co, or null.
CSeqMemoIfc* FindMemo(std::uint8_t cd, std::uint8_t co);

// The memory's name: a timeline of a memory refers to its bank by it.
const char* MemoName(const CSeqMemoIfc* memo);

}  // namespace mixer
