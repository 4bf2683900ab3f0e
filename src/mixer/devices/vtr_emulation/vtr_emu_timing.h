// The timing that makes a switcher device look like a tape machine to an edit controller: the delay line
// that holds timecode messages back by whole ticks and onto a field, the field correction that shifts or
// delays the reported timecode, the editor's variable-speed value as a speed, and the simulated tape that
// a preroll runs up to midnight while the device waits at its start. One tick is one field.
// The delay line and the simulation run in the task of the high-priority feedback daemon.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "mixer/base/time/bcd.h"

namespace mixer {

// Timecodes here are BCD hours, minutes, seconds and frames.
using VtrEmuTimecode = BcdTime;

class CVtrTimecodeDelay
{
public:
    static constexpr int kSlots = 10;
    static constexpr std::uint8_t kLongestDelay = kSlots - 1;  // a longer delay would overtake the walk

    // What leaves the line: the timecode, the tick it was handed in and the tick it was due.
    using Sink = std::function<void(const VtrEmuTimecode&, std::uint32_t generated, std::uint32_t due)>;

    void Reset(Sink sink);
    void SetDelay(std::uint8_t delay) { m_delay = std::min(delay, kLongestDelay); }
    // 0 any field, 1 the first field, anything else the second.
    void SetSendAt(std::uint8_t sendAt) { m_sendAt = sendAt; }
    std::uint8_t Delay() const { return m_delay; }

    void QueueOrSend(std::uint32_t now, const VtrEmuTimecode& timecode);
    // Sends what is due by `now`; once a tick.
    void LookAndSend(std::uint32_t now);

private:
    struct Slot
    {
        bool used = false;
        VtrEmuTimecode timecode{};
        std::uint32_t generated = 0;
        std::uint32_t due = 0;
    };

    void Send(const Slot& slot) const;

    std::uint8_t m_delay = 0;
    std::uint8_t m_sendAt = 0;
    std::uint8_t m_readIndex = 0;
    Sink m_sink;
    std::array<Slot, kSlots> m_slots{};
};

// A field correction: fields added to the timecode while playing, and ticks by which it is reported late.
struct TVtrFieldCorrection
{
    std::int32_t fldOffset = 0;
    std::uint8_t tcDelay = 0;

    bool operator==(const TVtrFieldCorrection&) const = default;
};
TVtrFieldCorrection FieldCorrectionOf(std::int32_t fields);

// The editor's 16-bit variable-speed value as a speed in 16.16 fields a tick, from -1 to 3 times play speed.
std::int32_t ConvertSpeed(std::uint16_t value);

// The fields a timecode second counts at a standard's field rate: the 59.94 Hz standards count 30 frames.
std::uint8_t TimecodeFieldRate(std::uint8_t fieldRate);

// The simulated tape of a preroll: it starts at the cued timecode and runs at the editor's speed up to the
// end of the day, and asks for the device's play so that the device moves off when the tape passes midnight.
class CPrerollSimulation
{
public:
    static constexpr std::int32_t kPlaySpeed = 0x10000;
    static constexpr std::uint32_t kNoRecord = 0xFFFFFFFF;

    // What one tick asks of the emulation.
    struct Step
    {
        bool cueUp = false;         // report the cue-up (the set-up has been taken)
        bool moving = false;        // the tape moves off: the cue-up is over
        bool sendMotion = false;    // report the tape motion of the transport state
        bool clearPlaying = false;  // variable speed: playing is no longer reported
        bool queuePlay = false;     // the device's play is due at `playTick`
        bool report = false;        // report `timecode`
        bool ended = false;         // the tape has reached the end of the day
        std::uint32_t playTick = 0;
        VtrEmuTimecode timecode{};
    };

    // `fieldsPerSecond` counts two fields a frame.
    void SetRate(std::uint8_t fieldsPerSecond);
    void SetUp(const VtrEmuTimecode& cue);
    void End() { m_running = m_startPending = false; }
    bool Running() const { return m_running; }
    void SetSpeed(std::int32_t speed) { m_speed = speed; }
    std::int32_t Speed() const { return m_speed; }
    void SetRecordTick(std::uint32_t tick) { m_recTick = tick; }
    std::uint32_t PlayTick() const { return m_playTick; }
    bool PlayQueued() const { return m_playQueued; }
    // The queued play has been taken back.
    void ForgetQueuedPlay() { m_playQueued = false; }
    std::int32_t Position() const { return m_position; }

    // One tick with the transport state (1 play, 8 variable speed, 9 record move the tape).
    Step Tick(std::uint32_t now, std::uint8_t transport, std::int32_t playDelay);

private:
    VtrEmuTimecode TimecodeAt(std::int32_t fields) const;

    std::uint8_t m_rate = 50;
    std::int32_t m_end = 0;  // fields of 24:00:00:00
    std::int32_t m_position = 0;
    bool m_running = false;
    bool m_startPending = false;
    std::int32_t m_speed = kPlaySpeed;
    std::int64_t m_accu = 0;  // 16.16 fields; a day of fields overflows 32 bits
    std::int64_t m_whole = 0;
    std::uint32_t m_lastTick = 0;
    bool m_playQueued = false;
    std::uint8_t m_lastState = 0;
    std::int32_t m_lastSpeed = -1;
    std::uint32_t m_playTick = 0;
    std::uint32_t m_recTick = kNoRecord;
};

}  // namespace mixer
