// ME1's memory on the real clock, playing one register while a request changes others: the fixture that boots
// the frame with the bank trees of the memory state buffer and a panel socket, the registers that the
// measures write as a panel's edit does, and the measure of how the played register goes on while a request
// runs. The register list's and the register store's live rows share it.
#pragma once

#include "live.h"

#include "mixer/recall/sequences/keyframes/seq_keyframe.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mixer {

class CMemo;
class CSequence;

class LiveMemoryBench : public bench::LiveFrameTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static void RealLocked(const std::function<void()>& action);

    // Sends `message` as a panel does, lets `fields` fields pass and waits while a request works in slices.
    void SendAndWait(const test::Message& message, int fields) const;

    // Keyframes of `count` looks of the bank, program input 5 and on, which the written tracks repeat.
    void CaptureLooks(int count);
    // Writes into `reg` a track of `pairs` transitions, each followed by a keyframe of the next look, as a
    // panel's paste in an edit of the register writes it, and ends the edit.
    void WriteTrack(std::uint8_t reg, int pairs);

    // Waits until `played` moves from field to field, for five seconds at most; false if it never does. On
    // the real clock a run may begin a field or two after its tape request is done, and a measure begun
    // before would count those fields as fields in which play stood still.
    static bool AwaitMoving(const CSequence& played);

    // The fields from a request's datagram until it is done, each looked at without the lock, which the
    // bench's task would take only once the request is done. A look taken while a task holds the lock tells
    // nothing: the field's work, play among it, may still wait for it within the field.
    struct Stillness
    {
        bench::Ticks ticks;
        int fields = 0;  // looked at with the lock free
        int stood = 0;   // of those, the ones in which the played register did not move on
        bool over = false;
    };
    // Sends `request` while `played` plays, and follows it for `seconds` at most, until it has ended as a
    // request in slices does and `done` holds.
    Stillness WhilePlaying(const CSequence& played, const test::Message& request, int seconds,
                           const std::function<bool()>& done) const;
    // The rows of a request measured so: the ticks' lateness and the lock's hold, and the fields in which the
    // played register stood still, which must be none, and the request over.
    static void ReportStillness(const std::string& row, const Stillness& stillness);

    CMemo* m_memo = nullptr;
    int m_socket = -1;
    std::vector<std::unique_ptr<CSeqKeyframe>> m_looks;
};

}  // namespace mixer
