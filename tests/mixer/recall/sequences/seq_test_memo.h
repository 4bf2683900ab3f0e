// What the element tests need around them: byte streams of memory files, packed keyframe entries, and a
// memory that keeps what its elements asked of it. The memory object itself is not in this build yet; this
// one stands in for it at the interface that the elements use.
#pragma once

#include "mixer/recall/memories/files/byte_streams.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace mixer {
class CSequence;
}

namespace mixer::test_seq {

using Bytes = std::vector<std::uint8_t>;

// One keyframe entry: cd, co, size word with the marks, the data.
inline Bytes Entry(std::uint8_t cd, std::uint8_t co, std::initializer_list<std::uint8_t> data,
                   std::uint32_t marks = 0)
{
    const std::uint32_t word = static_cast<std::uint32_t>(data.size()) | marks;
    Bytes entry;
    entry.reserve(6 + data.size());
    entry.push_back(cd);
    entry.push_back(co);
    for (int shift = 0; shift < 32; shift += 8) {
        entry.push_back(static_cast<std::uint8_t>(word >> shift));
    }
    for (const std::uint8_t byte : data) {
        entry.push_back(byte);
    }
    return entry;
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

inline void Put32(Bytes& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

struct RecordedRecall
{
    const CSeqDataframe* dataframe = nullptr;
    std::uint32_t mask = 0;
    SeqRecallSwitches switches;
};

class TestMemo : public CSeqMemoIfc
{
public:
    int Recall(_TCmdDestObj, const CSeqDataframe* dataframe, std::uint32_t mask,
               const SeqRecallSwitches& switches) override
    {
        recalls.push_back({dataframe, mask, switches});
        return 0;
    }
    int Store(_TCmdDestObj, CSeqDataframe*, std::uint8_t) override { return 0; }
    void Dissolve(const CSeqInterpolator& interpolator) override;
    int FinishTransition(std::uint8_t switched) override
    {
        finished.push_back(switched);
        return 0;
    }
    void RecallKfDone(int number) override { keyframesDone.push_back(number); }
    void AutoRecallInit() override {}
    void InitDefineMemoFromTree() override {}
    // As the memory does: the end of a wait that was on continues the player.
    void DoWait(std::uint8_t kind, std::uint32_t value) override;
    double GetScaleFactor() const override { return scale; }
    std::uint8_t GetCurrentTMCStatus() const override { return tapeStatus; }
    bool TapeControl() const override { return tapeControl; }
    void TapeSpeed(int speed) override { tapeSpeeds.push_back(speed); }
    void FlipFlop() override { ++flipFlops; }
    void SendCommand(std::uint32_t address, std::uint16_t port, std::uint8_t destination,
                     std::uint16_t length, const std::uint8_t* bytes) override
    {
        sends.push_back({address, port, destination, Bytes(bytes, bytes + length)});
    }
    void TriggerMAKEMEMO(_TCmdDestObj, std::uint8_t value) override { makeMemos.push_back(value); }
    // Reads what `registers` holds for the register: a sequence record of a current file.
    int ReadRegister(CMemoObject& object, std::uint8_t reg, std::uint8_t force) override;
    const CVideoObject* AsVideoObject() const override { return nullptr; }
    std::uint8_t GetOperationMode() const override { return state.operationMode; }
    bool KeepPlayingAfterCue() const override { return false; }
    void StopAtKeyframe() override { ++keyframeStops; }
    bool ClipboardCut(std::uint8_t, CSequenceObject*, int) override { return false; }
    int ClipboardPaste(std::uint8_t, CSequenceObject*, std::uint8_t) override { return 0; }
    TMemo& MemoState() override { return state; }
    void MemoFeedback(std::uint8_t keyword) override { feedback.push_back(keyword); }
    std::uint8_t StopAtNextKeyframeLatch() const override { return stopAtNextKeyframe; }
    void TapeStatus(std::uint8_t mode, EPlayDirection, int speed, int) override
    {
        tapeMode = mode;
        reportedSpeed = speed;
    }
    void StopOperation() override { ++stops; }
    bool Attach(CAdvancedTimeline&, std::uint8_t, std::uint8_t) override { return false; }
    bool Detach(CAdvancedTimeline&, std::uint8_t) override { return false; }

    struct Wait
    {
        std::uint8_t kind;
        std::uint32_t value;
        bool operator==(const Wait&) const = default;
    };
    struct Send
    {
        std::uint32_t address;
        std::uint16_t port;
        std::uint8_t destination;
        Bytes bytes;
    };

    // A memory in cut or auto mode shows the stop status; only tape-motion play shows another.
    std::uint8_t tapeStatus = 1;
    bool tapeControl = false;
    double scale = 0.0;
    std::vector<RecordedRecall> recalls;
    std::vector<std::uint32_t> dissolves;  // the factors
    std::vector<std::uint8_t> finished;
    std::vector<int> keyframesDone;
    std::vector<Wait> waits;
    bool waitOn = false;
    CSequence* player = nullptr;  // the track that the memory continues
    std::vector<int> tapeSpeeds;
    int flipFlops = 0;
    std::vector<Send> sends;
    std::vector<std::uint8_t> makeMemos;
    std::vector<std::pair<std::uint8_t, Bytes>> registers;
    // What a register read makes the memory's effect duration, as the memory takes it from the file.
    TBinaryTime registerEffect;
    int registerReads = 0;
    int keyframeStops = 0;
    TMemo state;
    std::vector<std::uint8_t> feedback;
    std::uint8_t stopAtNextKeyframe = 0;
    std::uint8_t tapeMode = 0;
    int reportedSpeed = 0;
    int stops = 0;
};

}  // namespace mixer::test_seq
