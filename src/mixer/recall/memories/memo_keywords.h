// The keywords of a memory. The numbers are part of the panel protocol; 65 to 79 are the tape-style device
// keywords, and 68 reaches the memory's own fader.
#pragma once

#include <cstdint>

namespace mixer {

enum class MemoKeyword : std::uint8_t
{
    Null = 0,
    Select = 1,
    Operation = 2,
    RecallSnapshot = 3,
    StoreSnapshot = 4,
    StoreAccumulate = 5,  // the same handler as 4
    Undo = 6,
    ModifyAllKeyframes = 7,
    DefineMemo = 8,
    BgdXptDisable = 9,
    KeyXptDisable = 10,
    WholeDefineMemo = 11,
    Relocate = 12,
    DefineRelocation = 13,
    TBar = 16,
    TBarDirection = 17,
    PlayDirection = 18,
    Reverse = 19,
    FlipFlop = 20,
    StopNextKFrame = 21,
    Pause = 22,
    Loop = 23,
    AutoTime = 24,
    Trajectory = 25,
    Tension = 26,
    Bias = 27,
    Continuity = 28,
    Weight = 29,
    Countdown = 30,
    InitRegisterList = 31,
    SeqObjectRequest = 32,
    SequenceObject = 33,
    TotalObjects = 34,
    TotalTime = 35,
    CursorIndex = 36,
    CursorTime = 37,
    View = 38,
    Name = 39,
    Space = 40,
    FileInfo = 41,
    Dir = 42,
    Rename = 43,
    Reassign = 44,
    Copy = 45,
    Delete = 46,
    DeleteProtect = 47,
    UndoEnable = 48,
    DefMemoAutoRecall = 49,
    AutoRun = 50,
    UndoEdit = 51,
    EffectDissolve = 52,
    EffectDuration = 53,
    CopyRegFromTo = 58,
    DeviceTBar = 68,
    Last = 79,
};

inline constexpr int kMemoKeywordCount = static_cast<int>(MemoKeyword::Last) + 1;

}  // namespace mixer
