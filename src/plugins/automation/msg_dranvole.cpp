/*
 * Builds and checks the protocol's frames on top of CMsgLouthBased, which holds the bytes and the
 * flags for the fields already set. A fixed message goes through Build, which is Begin followed by
 * Complete; a name list stays open between the two while AddName extends it. Complete has to come
 * last, because byte count and checksum depend on the finished data. ACK and NAK are no blocks, so
 * completing, parsing and GetMsg treat them separately.
 */
#include "plugins/automation/msg_dranvole.h"

#include <algorithm>
#include <numeric>

namespace automation {
namespace {

constexpr std::size_t kNameSizeOffset = CMsgLouthBased::kData;
constexpr std::size_t kNameCountOffset = CMsgLouthBased::kData + 1;

constexpr std::size_t kAckSize = 1;
constexpr std::size_t kNakSize = 2;

}  // namespace

bool CMsgDranvole::IsStart(std::uint8_t start) const
{
    return start <= kBlockStart || start == kAck || start == kNak;
}

bool CMsgDranvole::IsCmdType(std::uint8_t type) const
{
    return static_cast<CommandType>(type) <= CommandType::InputNames;
}

bool CMsgDranvole::IsCmdCode(std::uint8_t type, std::uint8_t code) const
{
    // Relies on the codes of each type being consecutive: 0x0104 and 0x0200 fall between the
    // ranges. A new command has to lie inside one of them or widen it.
    const Command command = CommandOf(type, code);
    return command <= Command::Error ||
           (command >= Command::SwitchCross && command <= Command::RequestCrossStatusUpdate) ||
           (command >= Command::InputNameRequest && command <= Command::SetInputNames);
}

// Type, code, data and checksum add up to 0.
std::uint8_t CMsgDranvole::CalculateChecksum() const
{
    const ByteSpan data = Data();
    // The sum runs in int and is cut to a byte only at the end. Type 1, code 1 and data 2, 0, 5
    // add up to 9, which gives 0xF7.
    return static_cast<std::uint8_t>(
        -std::accumulate(data.begin(), data.end(), m_frame[kType] + m_frame[kCode]));
}

FrameResult CMsgDranvole::SetComplete()
{
    if (m_frame[kStart] != kAck && m_frame[kStart] != kNak) {
        return CMsgLouthBased::SetComplete();
    }
    // An ACK is whole with its one byte, a NAK only once its reason is stored.
    m_complete = m_frame[kStart] == kAck || Has(kNakReasonSet);
    return m_complete ? FrameResult::Done : FrameResult::NotComplete;
}

FrameResult CMsgDranvole::TakeCommand(ByteSpan frame)
{
    const std::uint8_t start = ByteAt(frame, kStart);
    if (start != kAck && start != kNak) {
        return CMsgLouthBased::TakeCommand(frame);
    }
    Release();
    SetStart(start);
    if (start == kNak && frame.size() >= kNakSize) {
        // The reason takes the place of the byte count, which a NAK does not have.
        Store(kByteCount, frame[kByteCount], kNakReasonSet);
    }
    return SetComplete();
}

ByteSpan CMsgDranvole::GetMsg() const
{
    const ByteSpan frame = CMsgLouthBased::GetMsg();
    switch (ByteAt(frame, kStart)) {
    case kAck:
        return frame.first(kAckSize);
    case kNak:
        return frame.first(kNakSize);
    default:
        return frame;
    }
}

void CMsgDranvole::Begin(Command command, ByteSpan data)
{
    Release();
    SetStart(kBlockStart);
    SetCmdType(static_cast<std::uint8_t>(TypeOf(command)));
    SetCmdCode(CodeOf(command));
    SetData(data);
}

void CMsgDranvole::Complete()
{
    // Counts type, code and data, but not the checksum.
    SetByteCount(static_cast<std::uint8_t>(m_dataSize + kTypeAndCodeSize));
    SetChecksum();
    SetComplete();
}

void CMsgDranvole::Build(Command command, ByteSpan data)
{
    Begin(command, data);
    Complete();
}

void CMsgDranvole::BuildError(std::uint8_t error, ByteSpan block)
{
    const std::size_t size = std::min(block.size(), kMaxData);
    // The error code takes the place of the dropped last byte, so the data is no longer than the
    // block: 6 bytes give the code and the first 5. A block above kMaxData is cut to fit.
    Build(Command::Error, size == 0 ? Bytes() : Compose(error, block.first(size - 1)));
}

void CMsgDranvole::BuildSwitchCross(std::uint8_t bus, std::uint8_t subBus, std::uint8_t source)
{
    Build(Command::SwitchCross, Compose(bus, subBus, source));
}

void CMsgDranvole::BuildReportCrossStatus(std::uint8_t bus, std::uint8_t subBus, std::uint8_t source)
{
    Build(Command::ReportCrossStatus, Compose(bus, subBus, source));
}

void CMsgDranvole::BuildRequestCrossStatusUpdate(std::uint8_t bus, std::uint8_t subBus, std::uint8_t mode)
{
    Build(Command::RequestCrossStatusUpdate, Compose(bus, subBus, mode));
}

void CMsgDranvole::BuildInputNameRequest(std::uint8_t first, std::uint8_t count, std::uint8_t size)
{
    Build(Command::InputNameRequest, Compose(first, count, size));
}

void CMsgDranvole::BuildRequestInputNameUpdate(std::uint8_t first, std::uint8_t count, std::uint8_t size,
                                               std::uint8_t mode)
{
    Build(Command::RequestInputNameUpdate, Compose(first, count, size, mode));
}

FrameResult CMsgDranvole::AddName(std::uint8_t input, ByteSpan name)
{
    if (!IsListOpen()) {
        return FrameResult::NotPrepared;
    }
    const std::size_t width = NameWidth(m_frame[kNameSizeOffset]);
    const auto hasRoom = [&] { return m_dataSize + sizeof input + width <= kMaxData; };
    if (!hasRoom()) {
        // The name was not added in this case, unlike the NoRoom at the end.
        return FrameResult::NoRoom;
    }
    SetData(input);
    for (std::size_t i = 0; i < width; ++i) {
        // Short names are padded with blanks and long ones cut: in a list of width 4, AB gets two
        // blanks and CAM12 becomes CAM1.
        SetData(i < name.size() ? name[i] : std::uint8_t{' '});
    }
    // Changed in place in the frame, so it must happen before Complete takes the checksum.
    ++m_frame[kNameCountOffset];
    return hasRoom() ? FrameResult::Done : FrameResult::NoRoom;
}

}  // namespace automation
