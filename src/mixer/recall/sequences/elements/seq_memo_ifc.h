// What a sequence element asks of the memory that plays it: recalls and dissolves through the memory state
// buffer, its wait display, its tape state and the sends that triggers make. The memory object implements it;
// elements keep a pointer to it and never own it. Called under the video lock, like every element operation.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/recall/sequences/play_direction.h"

#include <cstdint>

namespace mixer {

class CAdvancedTimeline;
class CMemoObject;
class CSeqDataframe;
class CSeqInterpolator;
class CSequenceObject;
class CVideoObject;
struct TMemo;

// The marks of a keyframe entry that the recall of one play direction leaves out.
inline constexpr std::uint32_t kForwardMark = 0x40000000;
inline constexpr std::uint32_t kReverseMark = 0x80000000;

// The selector of the objects of the memory's define memo.
inline constexpr _TCmdDestObj kDefineMemoObjects{0xFE, 0xFF};

// Which of the recorded objects a recall takes: every one, all but the background crosspoint buses of the
// banks (a dissolve runs on from their sources past the recall), or those buses alone.
enum class SeqRecallBuses : std::uint8_t
{
    Every = 0,
    Held = 1,
    Only = 2,
};

// The eight switches of a recall, in the order in which the memory takes them, and which objects it takes.
struct SeqRecallSwitches
{
    std::uint8_t relocate = 0;
    std::uint8_t defineMemo = 0;
    std::uint8_t application = 0;
    std::uint8_t stateCheck = 0;
    std::uint8_t recall = 0;
    std::uint8_t prepare = 0;
    std::uint8_t drive = 0;
    std::uint8_t release = 0;
    SeqRecallBuses buses = SeqRecallBuses::Every;
};

// The kinds of the memory's wait display.
namespace MemoWait {
inline constexpr std::uint8_t None = 0;  // ends a wait
inline constexpr std::uint8_t User = 1;
inline constexpr std::uint8_t Time = 2;
inline constexpr std::uint8_t Gpi = 3;
inline constexpr std::uint8_t TimeOfDay = 5;
inline constexpr std::uint8_t Timecode = 7;
}  // namespace MemoWait

class CSeqMemoIfc
{
public:
    // A null dataframe recalls nothing new and only drives or releases what the preparing call set up.
    virtual int Recall(_TCmdDestObj selector, const CSeqDataframe* dataframe, std::uint32_t markMask,
                       const SeqRecallSwitches& switches) = 0;
    // Gives the bytes stored into the dataframe.
    virtual int Store(_TCmdDestObj selector, CSeqDataframe* dataframe, std::uint8_t capture) = 0;
    virtual void Dissolve(const CSeqInterpolator& interpolator) = 0;
    virtual int FinishTransition(std::uint8_t switched) = 0;
    virtual void RecallKfDone(int keyframeNumber) = 0;
    virtual void AutoRecallInit() = 0;
    virtual void InitDefineMemoFromTree() = 0;

    virtual void DoWait(std::uint8_t kind, std::uint32_t value) = 0;

    // 0 means that scaling is off.
    virtual double GetScaleFactor() const = 0;

    // The memory's own tape-motion status; 0 while it is not driven by tape-motion commands.
    virtual std::uint8_t GetCurrentTMCStatus() const = 0;
    virtual bool TapeControl() const = 0;
    virtual void TapeSpeed(int speed) = 0;
    virtual void FlipFlop() = 0;

    // Nothing when the length is 0. Address 0 with destination 0 is the frame's own dispatcher.
    virtual void SendCommand(std::uint32_t address, std::uint16_t port, std::uint8_t destination,
                             std::uint16_t length, const std::uint8_t* bytes) = 0;
    virtual void TriggerMAKEMEMO(_TCmdDestObj destination, std::uint8_t value) = 0;

    // 0 when the register was read into the object.
    virtual int ReadRegister(CMemoObject& object, std::uint8_t reg, std::uint8_t force) = 0;
    // Reads a register, protected or not, into what an element plays in its place: an extern sequence's
    // nested sequence, an extern snapshot's data. The register that the memory edits and plays keeps its
    // own effect duration: a save afterwards stores that one. 0 when read.
    virtual int ReadNestedRegister(CMemoObject& object, std::uint8_t reg);

    // The memory as an object of the database, so that a trigger can tell it from its other targets.
    virtual const CVideoObject* AsVideoObject() const = 0;

    // What the play engine and the edit commands of a sequence ask.
    virtual std::uint8_t GetOperationMode() const = 0;
    // A cue holds play on the last element instead of ending it.
    virtual bool KeepPlayingAfterCue() const = 0;
    // Play stands at the keyframe that keyframe stepping stops at.
    virtual void StopAtKeyframe() = 0;
    // True when the clipboard took the element, which it then owns; `index` is where it stood.
    virtual bool ClipboardCut(std::uint8_t clipboard, CSequenceObject* element, int index) = 0;
    // Links copies of the clipboard's elements in front of `cursor`, in their order; gives their number.
    // The sequence purges its keyframe data once behind the last.
    virtual int ClipboardPaste(std::uint8_t clipboard, CSequenceObject* cursor, std::uint8_t purge) = 0;

    // What the memory's player and its timelines ask. The player writes what its sequence reports into the
    // memory's state and marks the keyword for the panels.
    virtual TMemo& MemoState() = 0;
    virtual void MemoFeedback(std::uint8_t keyword) = 0;
    // The latch that makes fade play stop at the next keyframe.
    virtual std::uint8_t StopAtNextKeyframeLatch() const = 0;
    virtual void TapeStatus(std::uint8_t tapeMode, EPlayDirection direction, int speed, int savedSpeed) = 0;
    // Stops the memory as its operation keyword does with stop, and answers nobody.
    virtual void StopOperation() = 0;
    // The memory plays the timeline for the register (false while it plays something else), or lets it go.
    virtual bool Attach(CAdvancedTimeline& timeline, std::uint8_t reg, std::uint8_t notify) = 0;
    virtual bool Detach(CAdvancedTimeline& timeline, std::uint8_t notify) = 0;

protected:
    ~CSeqMemoIfc() = default;
};

}  // namespace mixer
