// The keywords of a memory. The numbers are part of the panel protocol; 65 to 79 are the tape-style device
// keywords, and 68 reaches the memory's own fader.
#pragma once

#include <cstdint>

namespace mixer {

// Beside each number its value, as the panel sends it. Integers are little-endian; a flag is one byte, 0 or
// 1; a time is 4 BCD bytes (hours, minutes, seconds, frames); a counted text is a length byte and its
// characters. A register is one byte: 0 to 99 the user registers, 224 to 237 the reset and 238 to 255 the
// undo registers.
enum class MemoKeyword : std::uint8_t
{
    Null = 0,             // read: the state record's head and tail, 564 bytes
    Select = 1,           // side (0 program, 1 preset), register; 255, then a counted long name, finds it
    Operation = 2,        // 0 stop, 1 cut, 2 auto, 3 cancel (ends an edit unsaved), 4 edit, 5 fade, 6 edit
                          // list, 7 a cut that does not stop at keyframes
    RecallSnapshot = 3,   // event: register, then the selector's cd and co (fe ff: the define memo)
    StoreSnapshot = 4,    // event, while stopped: register, cd, co as for a recall
    StoreAccumulate = 5,  // as 4, keeping the register's states of objects not stored now; the same handler
    Undo = 6,             // event: takes back the last recall, while UndoEnable is on
    ModifyAllKeyframes = 7,  // event: register (255 the edit), stage, mode; then optionally cd, co, u16
                             // transition and u16 hold time, u16 first and u16 last element, transition kind
    DefineMemo = 8,      // cd, co, 0 exclude or 1 include; co ff a whole cd, cd ff all, cd 24 co 4/5 a group;
                         // answered under keyword 11
    BgdXptDisable = 9,   // flag: a recall leaves the program and preset buses alone
    KeyXptDisable = 10,  // flag: a recall leaves the key buses alone
    WholeDefineMemo = 11,   // check only; the define-memo list's answers: u16 count, then cd, co, included
    Relocate = 12,          // flag: the master memory recalls one bank's states into another
    DefineRelocation = 13,  // source bank, destination bank, 0 to 3 each
    TBar = 16,              // s16 lever, 0 to 0x7fff; moved off an end while stopped, it starts a fade
    TBarDirection = 17,     // flag: 1 the next fade runs from 0 up
    PlayDirection = 18,     // flag
    Reverse = 19,           // flag: sequences play backwards
    FlipFlop = 20,          // flag: reverse turns at each end of a sequence
    StopNextKFrame = 21,    // flag, set while stopped: play halts at the next keyframe
    Pause = 22,       // 0 continues a wait (then 1: only a wait for the user); answered: what is awaited
                      // (0 to 8), a time, the GPI's co
    Loop = 23,        // flag, read only: play is inside a loop
    AutoTime = 24,    // u16 frames of an auto, 0 to 9999
    Trajectory = 25,  // taken and ignored
    Tension = 26,     // s16, -2048 to 2047, as are the next three
    Bias = 27,        //
    Continuity = 28,  //
    Weight = 29,      //
    Countdown = 30,   // u16 frames left of an auto, read only
    InitRegisterList = 31,  // event: register, 255 or none for all: the list is built again from the files
    SeqObjectRequest = 32,  // u16 count, u16 first element: the elements come as keyword 33 answers
    SequenceObject = 33,  // u16 element; a read ends there; else the operation (1 insert before, 2 change and
                          // store the keyframe, 3 delete, 4 change, 5 cut, 6 copy, 7 paste, 8 insert after,
                          // 9 paste after), then a clipboard (0 to 2) or the element's kind and its fields
    TotalObjects = 34,    // u16 elements of the track under edit
    TotalTime = 35,       // time of the track, read only
    CursorIndex = 36,     // u16 element at the edit cursor
    CursorTime = 37,      // time of the cursor
    View = 38,            // flag
    Name = 39,            // register, name kind (0 short, 1 normal, 2 long, 3 text, 128 all), counted text
    Space = 40,           // event; answered: u32 bytes of the disk, u32 bytes used
    FileInfo = 41,        // read: register; answered: register, type, u16 year, month, day, hour, minute,
                          // second, protection, five counted texts, u32 size
    Dir = 42,             // read: register; answered: register, type (0 empty, 1 snapshot, 2 sequence, 3 edit
                          // list), counted short, normal and long name and text, u32 size, protection
    Rename = 43,          // event: register, counted text for all four names
    Reassign = 44,        // event: register, its new number (an occupied one swaps)
    Copy = 45,            // event: register, destination (user or reset register), optional counted name
    Delete = 46,          // event: register
    DeleteProtect = 47,   // register, protection: set (absolute), add one (increment) or read
    UndoEnable = 48,      // flag
    DefMemoAutoRecall = 49,  // flag: a recall brings its register's define memo back
    AutoRun = 50,            // flag: a cut plays on through its keyframes; off, it halts at each
    UndoEdit = 51,        // event: in edit, drops the last element edit; else brings back the register that
                          // the last store, copy or delete replaced
    EffectDissolve = 52,  // flag
    EffectDuration = 53,  // time that the register's sequence is scaled to
    CopyRegFromTo = 58,   // event: mode (0, 2 from the other memory, 1, 3 to it), this memory's register, the
                          // other's (b0 to b9 ten, ba all, ff the first free), its cd, co, overwrite, remove
    DeviceTBar = 68,      // the tape-style device's lever, taken as keyword 16
    Last = 79,
};

inline constexpr int kMemoKeywordCount = static_cast<int>(MemoKeyword::Last) + 1;

}  // namespace mixer
