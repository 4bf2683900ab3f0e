/*
 * Delays the timecodes of a VTR emulation and simulates a preroll up to midnight. QueueOrSend puts
 * a timecode into a ring of slots indexed by due tick, and LookAndSend hands it to the sink when
 * that tick comes. The simulation does not use the ring: SetUp places its position at a cue, and
 * each Tick moves it and returns what the caller has to act on.
 */
#include "mixer/devices/vtr_emulation/vtr_emu_timing.h"

#include <cstdlib>

#include "platform/kernel/clock.h"

namespace mixer {
namespace {

constexpr std::int32_t kSecondsADay = 24 * 3600;
constexpr std::int32_t kEndRunUp = 6;  // fields before the end at which the device's play is queued

// The board's clock reads 1 in the first field of a frame; every other reading is the second field.
constexpr int kFirstField = 1;
constexpr std::uint8_t kSendInFirstField = 1;

constexpr std::uint8_t Bcd(std::int32_t value)
{
    return static_cast<std::uint8_t>((value / 10) << 4 | value % 10);
}

constexpr std::int32_t Binary(std::uint8_t bcd)
{
    return (bcd >> 4 & 0x07) * 10 + (bcd & 0x0F);
}

}  // namespace

void CVtrTimecodeDelay::Reset(Sink sink)
{
    m_sink = std::move(sink);
    for (Slot& slot : m_slots) {
        slot.used = false;
    }
}

void CVtrTimecodeDelay::QueueOrSend(std::uint32_t now, const VtrEmuTimecode& timecode)
{
    std::uint32_t due = now + m_delay;
    // A due tick in the wrong field moves one tick later. Queued in a first field with a delay of
    // 2, a code would fall in a first field again; if the second is wanted, it leaves after 3
    // ticks.
    if (m_sendAt != 0) {
        const bool firstNow = os::sysClkField() == kFirstField;
        const bool firstWhenDue = (due - now) % 2 == 0 ? firstNow : !firstNow;
        if (firstWhenDue != (m_sendAt == kSendInFirstField)) {
            ++due;
        }
    }
    const Slot slot{.used = true, .timecode = timecode, .generated = now, .due = due};
    if (due == now) {
        Send(slot);
        return;
    }
    m_slots[due % kSlots] = slot;
}

void CVtrTimecodeDelay::LookAndSend(std::uint32_t now)
{
    const std::uint8_t last = static_cast<std::uint8_t>(now % kSlots);
    // Starts after the last slot served, so ticks missed between calls are caught up in order.
    // Call this once a tick: a second call in the same tick would go round the whole ring and send
    // codes before they are due.
    for (;;) {
        Slot& slot = m_slots[m_readIndex];
        if (slot.used) {
            slot.used = false;
            Send(slot);
        }
        const bool done = m_readIndex == last;
        m_readIndex = static_cast<std::uint8_t>((m_readIndex + 1) % kSlots);
        if (done) {
            return;
        }
    }
}

void CVtrTimecodeDelay::Send(const Slot& slot) const
{
    if (m_sink) {
        m_sink(slot.timecode, slot.generated, slot.due);
    }
}

TVtrFieldCorrection FieldCorrectionOf(std::int32_t fields)
{
    if (fields == 0) {
        return {};
    }
    if (fields < 0) {
        // The line holds at most nine ticks; a longer delay would leave ten ticks early.
        const std::int64_t late =
            std::min<std::int64_t>(-static_cast<std::int64_t>(fields), CVtrTimecodeDelay::kLongestDelay);
        return {.fldOffset = 0, .tcDelay = static_cast<std::uint8_t>(late)};
    }
    if (fields % 2 == 0) {
        return {.fldOffset = fields, .tcDelay = 0};
    }
    // A frame has two fields, so an odd lead takes the next even offset and gives one tick back: 3
    // becomes an offset of 4 with a delay of 1.
    return {.fldOffset = fields + 1, .tcDelay = 1};
}

std::int32_t ConvertSpeed(std::uint16_t value)
{
    // Values from 7993 to 8791 stand still. Value 0 gives 7992 / 16 = 499, scaled to 256, hence
    // -65536; from 32728 up the result stays at 196608.
    const std::int32_t d = static_cast<std::int32_t>(value) - 8192;
    if (d > -200 && d <= 599) {
        return 0;
    }
    std::int32_t m = d < 0 ? -d - 200 : d - 600;
    m /= 16;
    m = m * 768 / 1496;
    if (d < 0) {
        m = -m;
    }
    return std::clamp(m, -256, 768) * 256;
}

std::uint8_t TimecodeFieldRate(std::uint8_t fieldRate)
{
    return fieldRate == 59 ? 60 : fieldRate;
}

void CPrerollSimulation::SetRate(std::uint8_t fieldsPerSecond)
{
    m_rate = fieldsPerSecond == 0 ? 50 : fieldsPerSecond;
    m_end = kSecondsADay * m_rate;
}

void CPrerollSimulation::SetUp(const VtrEmuTimecode& cue)
{
    if (m_end == 0) {
        SetRate(m_rate);
    }
    // Counted in fields since midnight: 23:59:50:00 at 50 fields a second is 4319500, 500 short of
    // m_end. Set the rate first, as a later SetRate moves the end but not this position.
    m_position = ((Binary(cue[0]) * 60 + Binary(cue[1])) * 60 + Binary(cue[2])) * m_rate + Binary(cue[3]) * 2;
    m_running = true;
    m_startPending = true;
}

VtrEmuTimecode CPrerollSimulation::TimecodeAt(std::int32_t fields) const
{
    const std::int32_t perHour = 3600 * m_rate;
    const std::int32_t perMinute = 60 * m_rate;
    const std::int32_t hours = fields / perHour % 100;
    const std::int32_t minutes = fields % perHour / perMinute;
    const std::int32_t seconds = fields % perMinute / m_rate;
    const std::int32_t frames = fields % m_rate / 2;
    return {Bcd(hours), Bcd(minutes), Bcd(seconds), Bcd(frames)};
}

CPrerollSimulation::Step CPrerollSimulation::Tick(std::uint32_t now, std::uint8_t transport,
                                                  std::int32_t playDelay)
{
    Step step;
    if (!m_running) {
        return step;
    }
    if (m_startPending) {
        m_playQueued = false;
        m_lastState = 0;
        m_lastSpeed = -1;
        m_recTick = kNoRecord;
        m_startPending = false;
        m_lastTick = 0;
        step.cueUp = true;
    }
    constexpr std::uint8_t kPlay = 1;
    constexpr std::uint8_t kVariable = 8;
    constexpr std::uint8_t kRecord = 9;
    if (transport == kPlay || transport == kVariable || transport == kRecord) {
        // Zero means that motion has not begun: this tick starts the clock, and the position moves
        // from the next one.
        if (m_lastTick == 0) {
            step.moving = true;
            step.sendMotion = true;
            m_lastTick = now;
            m_accu = 0;
            m_whole = 0;
        } else {
            m_accu += static_cast<std::int64_t>(now - m_lastTick) * m_speed;
            m_lastTick = now;
            // The speed is 16.16 fields a tick. At 32768 every second tick moves nothing and
            // returns before the report; the fraction stays in m_accu.
            const std::int64_t whole = m_accu >> 16;
            const std::int64_t moved = whole - m_whole;
            m_whole = whole;
            if (moved == 0) {
                return step;
            }
            m_position = static_cast<std::int32_t>(std::clamp<std::int64_t>(m_position + moved, 0, m_end));
            if (transport != m_lastState || m_speed != m_lastSpeed) {
                step.sendMotion = true;
                step.clearPlaying = transport == kVariable;
                if (transport == kPlay || transport == kVariable) {
                    // Counts one field a tick to the end: 300 fields left at tick 1000 with a
                    // delay of 3 give 1297.
                    m_playTick = static_cast<std::uint32_t>(m_end - m_position) + now -
                                 static_cast<std::uint32_t>(playDelay);
                }
                m_lastState = transport;
                m_lastSpeed = m_speed;
            }
            // Stands before the end check, so a move that jumps over the run-up still queues the
            // play in the final step.
            if (m_playTick < m_recTick && m_position >= m_end - kEndRunUp && !m_playQueued) {
                m_playQueued = true;
                step.queuePlay = true;
                step.playTick = m_playTick;
            }
            if (m_position >= m_end) {
                m_running = false;
                step.ended = true;
            }
        }
    }
    step.report = true;
    step.timecode = TimecodeAt(m_position);
    // At m_end the hours come out as 24; midnight is reported as 00.
    if (step.ended) {
        step.timecode[0] = 0;
    }
    return step;
}

}  // namespace mixer
