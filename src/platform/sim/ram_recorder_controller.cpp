/*
 * Simulates the recorder as a state machine that advances one field per Run, with the port's words
 * as both its input and its output. Run first carries out a board command if the command counter
 * has changed, then takes the channels in turn: a changed channel counter leads to Start, an
 * unchanged one to Move. Clips exist here only as entries in two byte tables at the head of the
 * status block, which Allocate, Free and SetClipFrames edit. A channel's position lives in its
 * status words, its speed and recording details in m_channels. Changes are announced by counters,
 * raised after the data they cover.
 */
#include "platform/sim/ram_recorder_controller.h"

#include <algorithm>
#include <cstring>

namespace os::sim {
namespace {

// The status block, in words.
constexpr std::size_t kMapBytes = 512;
// Two bytes for each clip number from 0 to 255, directly behind the map, so the two tables fill
// words 0 to 255.
constexpr std::size_t kClipLengthBytes = 512;
constexpr std::size_t kMapCounter = 320;
constexpr std::size_t kClipLengthCounter = 321;
constexpr std::size_t kFramesPerBlockWord = 323;
constexpr std::size_t kBlockCountWord = 324;
constexpr std::size_t kCreatedClipWord = 325;
constexpr std::size_t kFirstChannelStatus = 328;
// Channel 2, for example, has its state at word 328 + 2 * 4 + 2 = 338.
constexpr std::size_t kChannelStatusWords = 4;
enum ChannelStatus : std::size_t
{
    kSequence,
    kNewClip,
    kState,
    kPosition
};

// The command block, in words.
constexpr std::size_t kCommandCounter = 4;
constexpr std::size_t kCommandCode = 5;
constexpr std::size_t kCommandClip = 6;
constexpr std::size_t kCommandLength = 7;
constexpr std::size_t kFirstChannelCommand = 8;
// Four channels of 12 words from word 8 end at 8 + 48 = 56, exactly the length of the command
// block.
constexpr std::size_t kChannelCommandWords = 12;
enum ChannelCommand : std::size_t
{
    kTmcCounter,
    kTmc,
    kClip,
    kMode,
    kOptions,
    kSpeed,
    kGotoPosition,
    kMarkIn,
    kMarkOut,
    kOffset,
    kLoopCount,
    kRecordLength
};

enum Code : std::uint32_t
{
    kDeleteClip = 1,
    kLayOutStills = 2,
    kWriteClip = 3
};

enum Tmc : std::uint32_t
{
    kStop = 0,
    kPlay = 1,
    kReversePlay = 2,
    kFastForward = 3,
    kRewind = 4,
    kStill = 5,
    kShuttle = 6,
    kJog = 7,
    kVariable = 8,
    kRecord = 9,
    kPause = 10,
    kGoto = 11,
    kStepForward = 14,
    kStepBack = 15,
    kDelayLine = 16,
    kRecordNewClip = 17,
    kRecordIntoClip = 20
};

constexpr std::uint32_t kStateRecord = 0x01;
constexpr std::uint32_t kStatePause = 0x02;
constexpr std::uint32_t kStatePlay = 0x04;
constexpr std::uint32_t kStateStill = 0x08;
constexpr std::uint32_t kStateStop = 0x10;
constexpr std::uint32_t kStateDelayLine = 0x20;
constexpr std::uint32_t kStateVariable = 0x40;

// Lies beyond kLastClip, so FreeClip cannot hand the stills' number to a new clip.
constexpr std::uint32_t kStillClip = 255;
constexpr std::uint32_t kLastClip = 250;
// The speed word is signed and counts 1/65536 of normal speed.
constexpr std::int32_t kNormalSpeed = 0x10000;
constexpr std::int32_t kWindSpeed = 4;
// A clip's length takes the low 13 bits of its table word, at most 8191 frames.
constexpr std::uint16_t kFrameMask = 0x1FFF;

}  // namespace

// The port is borrowed, not owned, and is written to at once, so its words must be initialised
// before the controller is built and must outlive it.
RamRecorderController::RamRecorderController(std::span<std::uint32_t> port) : m_port(port)
{
    Status(kFramesPerBlockWord) = kFramesPerBlock;
    Status(kBlockCountWord) = kBlocks;
    for (int index = 0; index < kChannels; ++index) {
        Report(index);
    }
}

// The bits replace those held before rather than adding to them. They show at once, without
// waiting for a field; an unknown channel is ignored.
void RamRecorderController::Inject(int channel, std::uint32_t bits)
{
    if (channel >= 0 && channel < kChannels) {
        m_channels[static_cast<std::size_t>(channel)].injected = bits;
        Report(channel);
    }
}

// Reads the status block, so held bits are included. An unknown channel reads as 0.
std::uint32_t RamRecorderController::State(int channel) const
{
    return channel >= 0 && channel < kChannels
               ? m_port[kFirstChannelStatus + kChannelStatusWords * static_cast<std::size_t>(channel) +
                        kState]
               : 0;
}

std::uint32_t RamRecorderController::Position(int channel) const
{
    return channel >= 0 && channel < kChannels
               ? m_port[kFirstChannelStatus + kChannelStatusWords * static_cast<std::size_t>(channel) +
                        kPosition]
               : 0;
}

// The clip number must not exceed 255, the last entry of the table; callers check numbers that
// come from the command block.
std::uint16_t RamRecorderController::ClipFrames(std::uint32_t clip)
{
    std::uint16_t word = 0;
    std::memcpy(&word, Tables() + kMapBytes + 2 * clip, sizeof word);
    return static_cast<std::uint16_t>(word & kFrameMask);
}

// Longer clips are capped at 8191, since overflow into the upper bits would be masked off on
// reading and give a short length.
void RamRecorderController::SetClipFrames(std::uint32_t clip, std::uint32_t frames)
{
    const auto word = static_cast<std::uint16_t>(std::min<std::uint32_t>(frames, kFrameMask));
    std::memcpy(Tables() + kMapBytes + 2 * clip, &word, sizeof word);
}

// Both counters go up together, after the tables are written, even when only one table has
// changed.
void RamRecorderController::MapChanged()
{
    ++Status(kMapCounter);
    ++Status(kClipLengthCounter);
}

// Blocks go to their owner in sequence; a clip grows block by block.
bool RamRecorderController::Allocate(std::uint32_t owner, std::uint32_t frames)
{
    // Blocks already owned count towards the need, so a growing clip takes only what is missing.
    // Owner 0 marks free entries and counts as owning nothing.
    std::uint32_t owned = 0;
    for (std::size_t entry = 0; entry < kBlocks; ++entry) {
        owned += Tables()[2 * entry + 1] == owner && owner != 0 ? 1 : 0;
    }
    // Rounds up to whole blocks: 20 frames need (20 + 7) / 8 = 3.
    const std::uint32_t needed = (frames + kFramesPerBlock - 1) / kFramesPerBlock;
    for (std::size_t entry = 0; entry < kBlocks && owned < needed; ++entry) {
        std::uint8_t* mapping = Tables() + 2 * entry;
        // The first byte is the block's place within its clip and may be 0 for an owned block, so
        // both bytes must be 0 for a free one.
        if (mapping[0] == 0 && mapping[1] == 0) {
            mapping[0] = static_cast<std::uint8_t>(owned++);
            mapping[1] = static_cast<std::uint8_t>(owner);
        }
    }
    // On failure the blocks taken so far stay with the owner; a caller that drops the clip has to
    // free them.
    return owned >= needed;
}

// The length is cleared along with the blocks, because FreeClip judges a clip number by its length
// alone.
void RamRecorderController::Free(std::uint32_t owner)
{
    for (std::size_t entry = 0; entry < kBlocks; ++entry) {
        std::uint8_t* mapping = Tables() + 2 * entry;
        if (mapping[1] == owner) {
            mapping[0] = 0;
            mapping[1] = 0;
        }
    }
    SetClipFrames(owner, 0);
}

std::uint32_t RamRecorderController::FreeClip()
{
    for (std::uint32_t clip = 1; clip <= kLastClip; ++clip) {
        // A new recording has no length until its first Move, so its number must be held back here
        // or two channels could get the same clip.
        const bool recording = std::ranges::any_of(m_channels, [clip](const Channel& channel) {
            return channel.recordClip == clip && (channel.state & kStateRecord) != 0;
        });
        if (ClipFrames(clip) == 0 && !recording) {
            return clip;
        }
    }
    return 0;
}

// The board command goes first, so that the channels already move on the updated tables in the
// same field.
void RamRecorderController::Run()
{
    if (Command(kCommandCounter) != m_lastCommand) {
        m_lastCommand = Command(kCommandCounter);
        RunCommand();
    }
    for (int index = 0; index < kChannels; ++index) {
        RunChannel(index);
    }
}

void RamRecorderController::RunCommand()
{
    switch (Command(kCommandCode)) {
    case kDeleteClip:
        if (Command(kCommandClip) >= 1 && Command(kCommandClip) <= kLastClip) {
            Free(Command(kCommandClip));
        }
        break;
    case kLayOutStills: {
        // The command gives its length in fields, two to a frame.
        const std::uint32_t frames = Command(kCommandLength) / 2;
        if (Allocate(kStillClip, frames)) {
            SetClipFrames(kStillClip, frames);
        }
        break;
    }
    case kWriteClip: {
        const std::uint32_t clip = FreeClip();
        const std::uint32_t frames = Command(kCommandLength) / 2;
        // All 24 blocks hold 192 frames, so on an empty recorder a length of 384 fields fits and
        // 386 does not.
        if (clip != 0 && frames != 0 && Allocate(clip, frames)) {
            SetClipFrames(clip, frames);
            Status(kCreatedClipWord) = clip;
        } else if (clip != 0) {
            // A clip that does not fit takes no blocks; the clip made before stays the one named.
            Free(clip);
        }
        break;
    }
    default:
        // An unknown code leaves the tables alone, so their counters must not move.
        return;
    }
    MapChanged();
}

void RamRecorderController::RunChannel(int index)
{
    Channel& channel = m_channels[static_cast<std::size_t>(index)];
    const std::size_t base = kFirstChannelCommand + kChannelCommandWords * static_cast<std::size_t>(index);
    if (Command(base + kTmcCounter) != channel.lastSequence) {
        // Unsigned subtraction keeps the difference right when the counter wraps to 0.
        const bool several = Command(base + kTmcCounter) - channel.lastSequence > 1;
        channel.lastSequence = Command(base + kTmcCounter);
        // With several commands in one field only the last code is visible. A goto may have been
        // among those before it, even to the same position as last time, so it is carried out
        // first.
        if (several || Command(base + kGotoPosition) != channel.lastGoto) {
            channel.lastGoto = Command(base + kGotoPosition);
            Start(index, kGoto);
        }
        Start(index, Command(base + kTmc));
        Report(index);
        // The field that brings a command does not move the transport; the first Move comes with
        // the next Run.
        return;
    }
    Move(index);
}

void RamRecorderController::Start(int index, std::uint32_t command)
{
    Channel& channel = m_channels[static_cast<std::size_t>(index)];
    const std::size_t base = kFirstChannelCommand + kChannelCommandWords * static_cast<std::size_t>(index);
    std::uint32_t& position =
        Status(kFirstChannelStatus + kChannelStatusWords * static_cast<std::size_t>(index) + kPosition);
    const auto speedParameter = static_cast<std::int32_t>(Command(base + kSpeed));
    // Any command but a record one ends a running recording first, so a goto or a step then works
    // from the recording's first field.
    if ((channel.state & kStateRecord) != 0 && command != kRecord && command != kRecordNewClip &&
        command != kRecordIntoClip) {
        EndRecording(index);
    }
    switch (command) {
    case kStop:
        channel.state = kStateStop;
        channel.speed = 0;
        break;
    case kPlay:
        channel.state = kStatePlay;
        channel.speed = 1;
        break;
    case kReversePlay:
        channel.state = kStatePlay;
        channel.speed = -1;
        break;
    case kFastForward:
    case kRewind:
        channel.state = kStateVariable;
        channel.speed = command == kFastForward ? kWindSpeed : -kWindSpeed;
        break;
    case kShuttle:
    case kJog:
    case kVariable:
        channel.state = kStateVariable;
        // Division drops fractions towards zero: 0x18000 gives 1 field each field, and 0x8000
        // gives 0, which stands still.
        channel.speed = speedParameter / kNormalSpeed;
        break;
    case kStill:
        channel.state = kStateStill;
        channel.speed = 0;
        break;
    case kPause:
        channel.state = kStatePause;
        channel.speed = 0;
        break;
    case kGoto:
        // State and speed stay as they are, so a playing channel plays on from the new position.
        position = Command(base + kGotoPosition);
        break;
    case kStepForward:
    case kStepBack:
        // A step is one frame, two fields. Stepping back from field 1 stops at 0 instead of
        // wrapping.
        position = command == kStepForward ? position + 2 : (position >= 2 ? position - 2 : 0);
        channel.speed = 0;
        break;
    case kDelayLine:
        channel.state = kStateDelayLine;
        channel.speed = 0;
        break;
    case kRecord:
    case kRecordIntoClip:
        channel.recordClip = Command(base + kClip);
        channel.recordsNewClip = false;
        // A still is one frame, thus two fields. Other lengths are at least 1, because 0 would
        // mean recording until stopped.
        channel.recordLeft =
            channel.recordClip == kStillClip ? 2 : std::max<std::uint32_t>(Command(base + kRecordLength), 1);
        channel.state = kStateRecord;
        channel.speed = 1;
        position = channel.recordClip == kStillClip ? Command(base + kGotoPosition) : position;
        channel.recordStart = position;
        break;
    case kRecordNewClip: {
        const std::uint32_t clip = FreeClip();
        if (clip == 0) {
            // With no clip number free, the channel keeps its state and its last reported clip.
            break;
        }
        channel.recordClip = clip;
        channel.recordsNewClip = true;
        channel.recordLeft = 0;
        channel.state = kStateRecord;
        channel.speed = 1;
        position = 0;
        channel.recordStart = 0;
        Status(kFirstChannelStatus + kChannelStatusWords * static_cast<std::size_t>(index) + kNewClip) = clip;
        break;
    }
    default:
        break;
    }
}

void RamRecorderController::EndRecording(int index)
{
    Channel& channel = m_channels[static_cast<std::size_t>(index)];
    channel.recordsNewClip = false;
    channel.state = kStateStop;
    channel.speed = 0;
    Status(kFirstChannelStatus + kChannelStatusWords * static_cast<std::size_t>(index) + kPosition) =
        channel.recordStart;
}

// One field of the channel's transport.
void RamRecorderController::Move(int index)
{
    Channel& channel = m_channels[static_cast<std::size_t>(index)];
    // A standing channel is not reported, so its sequence word rests too.
    if (channel.speed == 0) {
        return;
    }
    std::uint32_t& position =
        Status(kFirstChannelStatus + kChannelStatusWords * static_cast<std::size_t>(index) + kPosition);
    if ((channel.state & kStateRecord) != 0) {
        ++position;
        if (channel.recordsNewClip) {
            // The clip grows with the recording: fields 1 and 2 make it 1 frame long, field 3
            // makes it 2.
            const std::uint32_t frames = (position + 1) / 2;
            if (Allocate(channel.recordClip, frames)) {
                SetClipFrames(channel.recordClip, frames);
                MapChanged();
            } else {
                EndRecording(index);
            }
        } else if (channel.recordLeft != 0 && --channel.recordLeft == 0) {
            EndRecording(index);
        }
        Report(index);
        return;
    }
    const std::size_t base = kFirstChannelCommand + kChannelCommandWords * static_cast<std::size_t>(index);
    const std::uint32_t clip = Command(base + kClip);
    // Numbers without a clip get an end of 0, which also keeps the table read in bounds.
    const std::int64_t end = clip <= kLastClip || clip == kStillClip ? std::int64_t{ClipFrames(clip)} * 2 : 0;
    // Signed 64-bit arithmetic lets a step below field 0 show as negative.
    const std::int64_t next = std::int64_t{position} + channel.speed;
    // Running off either end stops on the nearest field: in a 10-frame clip, 18 + 4 = 22 becomes
    // 19. An empty clip stops at 0.
    if (next < 0 || next >= end) {
        position =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(next, 0, std::max<std::int64_t>(end - 1, 0)));
        channel.state = kStateStop;
        channel.speed = 0;
    } else {
        position = static_cast<std::uint32_t>(next);
    }
    Report(index);
}

// Call it after the position is set, as the sequence word goes up last.
void RamRecorderController::Report(int index)
{
    const Channel& channel = m_channels[static_cast<std::size_t>(index)];
    const std::size_t base = kFirstChannelStatus + kChannelStatusWords * static_cast<std::size_t>(index);
    Status(base + kState) = channel.state | channel.injected;
    ++Status(base + kSequence);
}

}  // namespace os::sim
