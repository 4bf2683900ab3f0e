// The 9-pin messages of the two video-server dialects. A message is CMD1 (a group in the high nibble, the
// number of data bytes in the low one), CMD2, the data, and the sum of all those bytes.
#pragma once

#include "plugins/common/bytes.h"

#include <array>
#include <optional>

namespace vsrv {

using namespace plugins;
using namespace rse;

// CMD1 and CMD2. The count nibble is 0, except where the dialect gives it a meaning of its own.
using Command = std::array<std::uint8_t, 2>;

namespace cmd {
constexpr Command Stop{0x20, 0x00};
constexpr Command Play{0x20, 0x01};
constexpr Command Record{0x20, 0x02};
constexpr Command StandbyOff{0x20, 0x04};
constexpr Command StandbyOn{0x20, 0x05};
constexpr Command FastForward{0x20, 0x10};
constexpr Command VariableForward{0x20, 0x12};
constexpr Command ShuttleForward{0x20, 0x13};
constexpr Command StepForward{0x20, 0x14};
constexpr Command Rewind{0x20, 0x20};
constexpr Command VariableReverse{0x20, 0x22};
constexpr Command ShuttleReverse{0x20, 0x23};
constexpr Command StepReverse{0x20, 0x24};
constexpr Command CueUp{0x20, 0x31};

constexpr Command InPreset{0x40, 0x14};
constexpr Command OutPreset{0x40, 0x15};
constexpr Command InReset{0x40, 0x20};
constexpr Command OutReset{0x40, 0x21};
constexpr Command TimecodeModePreset{0x40, 0x36};
constexpr Command AutoModeOff{0x40, 0x40};
constexpr Command AutoModeOn{0x40, 0x41};

constexpr Command CurrentTimeSense{0x61, 0x0C};
constexpr Command StatusSense{0x61, 0x20};

constexpr Command AutoSkip{0xA0, 0x01};
constexpr Command RecordCue{0xA0, 0x02};
constexpr Command PreviewInPreset{0xA0, 0x04};
constexpr Command PreviewOutPreset{0xA0, 0x05};
constexpr Command PreviewInReset{0xA0, 0x06};
constexpr Command PreviewOutReset{0xA0, 0x07};
constexpr Command ListFirstId{0xA0, 0x14};
constexpr Command ListNextId{0xA0, 0x15};
constexpr Command Duration{0xA0, 0x16};

constexpr Command AmpInPreset{0x4E, 0x14};
constexpr Command AmpOutPreset{0x4E, 0x15};
constexpr Command AmpListFirstId{0xA2, 0x14};
constexpr Command AmpListNextId{0xA1, 0x15};
constexpr Command AmpDuration{0xA2, 0x17};
}  // namespace cmd

enum class Group : std::uint8_t
{
    Reply = 0x10,
    TransportControl = 0x20,
    SenseReturn = 0x70,
    ClipReturn = 0x80,
    ClipRequest = 0xA0,
};

// CMD2 of the answers, by group.
enum class Reply : std::uint8_t
{
    Ack = 0x01,
    Nak = 0x12
};

enum class SenseReturn : std::uint8_t
{
    Timer1 = 0x00,
    Timer2 = 0x01,
    Ltc = 0x04,
    LtcUserBits = 0x05,
    Vitc = 0x06,
    VitcUserBits = 0x07,
    CorrectedLtc = 0x14,
    Status = 0x20,
};

enum class ClipReturn : std::uint8_t
{
    FirstId = 0x14,
    NextId = 0x15,
    Duration = 0x16,
    AmpDuration = 0x17,
};

// What the driver itself tells its session begins with this byte, which no answer that it passes on does.
constexpr std::uint8_t kNotice = 0xFF;

enum class Notice : std::uint8_t
{
    Connection = 0,      // 1 or 0
    NoDataReturned = 1,  // the clip question that got only an acknowledgement, a refusal or silence
};

constexpr std::size_t kHeaderSize = 2;
constexpr std::size_t kFramingSize = 3;  // the header and the checksum

constexpr Group GroupOf(std::uint8_t cmd1)
{
    return static_cast<Group>(cmd1 & 0xF0);
}

constexpr std::uint8_t CountOf(std::uint8_t cmd1)
{
    return cmd1 & 0x0F;
}

constexpr bool IsDurationRequest(const Command& command)
{
    return GroupOf(command[0]) == Group::ClipRequest &&
           (command[1] == cmd::Duration[1] || command[1] == cmd::AmpDuration[1]);
}

constexpr bool IsListRequest(const Command& command)
{
    return GroupOf(command[0]) == Group::ClipRequest &&
           (command[1] == cmd::ListFirstId[1] || command[1] == cmd::ListNextId[1]);
}

// The questions about clips that the server answers with data.
constexpr bool IsClipQuestion(const Command& command)
{
    return IsDurationRequest(command) || IsListRequest(command);
}

std::uint8_t CalcSnChecksum(ByteSpan bytes);

// Fills in the count nibble and appends the checksum. Nothing if the size does not fit a plain message.
std::optional<Bytes> Framed(ByteSpan message);

// These two take a whole message.
bool HasValidChecksum(ByteSpan message);
ByteSpan DataOf(ByteSpan message);

// Frames, seconds, minutes and hours in BCD, with flags in the bits that are left over.
using Timecode = std::array<std::uint8_t, 4>;

Timecode WithoutFlags(const Timecode& time);
Timecode Reversed(const Timecode& time);

struct StatusBit
{
    std::uint8_t byte = 0;
    std::uint8_t bit = 0;
};

namespace status {
constexpr StatusBit Local{0, 0};  // the device does not take commands
constexpr StatusBit ReferenceMissing{0, 4};
constexpr StatusBit TapeOut{0, 5};
constexpr StatusBit Play{1, 0};
constexpr StatusBit Record{1, 1};
constexpr StatusBit FastForward{1, 2};
constexpr StatusBit Rewind{1, 3};
constexpr StatusBit Stop{1, 5};
constexpr StatusBit CueComplete{2, 0};
constexpr StatusBit Still{2, 1};
constexpr StatusBit Variable{2, 3};
constexpr StatusBit Jog{2, 4};
constexpr StatusBit Shuttle{2, 5};
constexpr StatusBit ServoLock{2, 7};
constexpr StatusBit Preroll{4, 0};
constexpr StatusBit RecordInhibit{8, 0};
constexpr StatusBit EndOfTape{8, 4};
constexpr StatusBit PreviewInPreset{9, 0};
}  // namespace status

// What a device last said about itself.
struct DeviceReadings
{
    static constexpr std::size_t kStatusBytes = 10;

    // Where an answer of this kind is kept; null if it is no time.
    Timecode* TimeOf(SenseReturn kind);

    // Each tells whether the value is new. Status bytes that a message lacks count as 0.
    bool TakeStatus(ByteSpan message);
    static bool TakeTime(Timecode& time, ByteSpan message);

    bool Shows(StatusBit flag) const { return (status[flag.byte] >> flag.bit & 1) != 0; }
    void Show() const;

    bool connected = false;
    Command statusHeader{};
    std::array<std::uint8_t, kStatusBytes> status{};
    Timecode ltc{};
    Timecode vitc{};
    Timecode timer1{};
    Timecode timer2{};
};

}  // namespace vsrv
