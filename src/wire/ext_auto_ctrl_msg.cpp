/*
 * Keeps a message either in its own buffer, where it is built, or as borrowed bytes that were
 * received. Held() picks between the two, so counting, walking and printing work the same on both,
 * while the building methods refuse a received message. Building and walking share m_segment, so a
 * walk begun during construction drops the unfinished segment. A segment belongs to the message
 * only once CompleteSegment has counted it.
 */
#include "wire/ext_auto_ctrl_msg.h"

#include <cstdio>

namespace wire {
namespace {

constexpr std::size_t kSegmentCountOffset = 1;
constexpr int kDiagErrors = 1;
constexpr int kDiagSegments = 3;

TextOutput diagOutput = nullptr;

// Without an output the text is dropped, whatever the level.
void Trace(int level, std::string_view text)
{
    if (autoCtrlMsgDiag >= level && diagOutput != nullptr) {
        diagOutput(text);
    }
}

}  // namespace

int autoCtrlMsgDiag = 0;

void SetAutoCtrlMsgDiag(int level, TextOutput output)
{
    autoCtrlMsgDiag = level;
    diagOutput = output;
}

// Only the header is reset; old segment bytes stay in the buffer, and Assign clears the fixed
// fields of each new segment.
void CExtAutoCtrlMsg::Release()
{
    m_received = {};
    m_buffer.front() = kMarker;
    m_buffer[kSegmentCountOffset] = 0;
    m_builtSize = kHeaderSize;
    m_spaceLeft = kSegmentSpace;
    m_segment.Release();
    m_walkPosition = kHeaderSize;
    m_segmentIndex = 0;
}

// Checks the header alone; whether the segments fit is found out during a walk. A refused message
// leaves the object as it was.
CGCMEnum::TRetVal CExtAutoCtrlMsg::TakeMessage(ByteSpan bytes)
{
    if (bytes.size() < kHeaderSize || bytes.front() != kMarker || bytes[kSegmentCountOffset] == 0) {
        return ceNotAMessage;
    }
    m_received = bytes;
    m_segment.Release();
    m_segmentIndex = 0;
    return ceOk;
}

CGCMEnum::TRetVal CExtAutoCtrlMsg::NewSegment()
{
    if (IsReceived()) {
        return ceReceivedMessage;
    }
    if (m_segment.InProgress()) {
        return ceNotComplete;
    }
    m_segment.Release();
    // The segment writes straight into the tail of m_buffer. The buffer is 15 bytes larger than
    // header and segment space together, so the seven bytes that Assign clears exist even when
    // less space is left.
    return m_segment.Assign(std::span(m_buffer).subspan(m_builtSize), m_spaceLeft);
}

CGCMEnum::TRetVal CExtAutoCtrlMsg::CompleteSegment()
{
    if (IsReceived()) {
        return ceReceivedMessage;
    }
    if (!m_segment.InProgress() || m_segment.SetComplete() != ceOk) {
        return ceNotComplete;
    }
    const std::size_t size = m_segment.GetLength();
    // Traced before the totals change, so the line shows where the segment starts and the count
    // and space without it.
    TraceCompletion(size);
    ++m_buffer[kSegmentCountOffset];
    // A first segment of 10 bytes moves m_builtSize from 2 to 12 and m_spaceLeft from 239 to 229.
    m_builtSize += size;
    if (size > m_spaceLeft) {
        // The segment is already counted and stays in the message; with no space left, Assign
        // refuses any further one.
        m_spaceLeft = 0;
        Trace(kDiagErrors, "CExtAutoCtrlMsg::CompleteSegment() ceInternalError\n");
        return ceInternalError;
    }
    m_spaceLeft -= size;
    return ceOk;
}

void CExtAutoCtrlMsg::TraceCompletion(std::size_t segmentSize) const
{
    if (autoCtrlMsgDiag < kDiagSegments) {
        return;
    }
    // Cut to 32 bits to match the %08x below.
    const auto where = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&m_buffer[m_builtSize]));
    std::array<char, 128> text{};
    std::snprintf(text.data(), text.size(), "CExtAutoCtrlMsg::CompleteSegment() %08x, %d, %d, %d %d\n", where,
                  GetSegmentCount(), static_cast<int>(segmentSize), static_cast<int>(m_builtSize),
                  static_cast<int>(m_spaceLeft));
    Trace(kDiagSegments, text.data());
}

bool CExtAutoCtrlMsg::StepFirstSegment()
{
    return StepTo(kHeaderSize, 1);
}

bool CExtAutoCtrlMsg::StepNextSegment()
{
    // The next segment starts where the current one ends; a length of 0 means that there is none
    // to step from.
    return m_segment.GetLength() != 0 && StepTo(m_walkPosition + m_segment.GetLength(), m_segmentIndex + 1);
}

bool CExtAutoCtrlMsg::StepTo(std::size_t position, int index)
{
    // A position equal to the size passes and gives an empty span, which TakeSegment refuses; one
    // beyond it would make subspan undefined.
    if (index > GetSegmentCount() || position > Held().size()) {
        return false;
    }
    m_walkPosition = position;
    m_segmentIndex = index;
    return m_segment.TakeSegment(Held().subspan(position)) == ceOk;
}

std::uint8_t CExtAutoCtrlMsg::GetSegmentCount() const
{
    // Held() has at least the two header bytes: Release sets that size and TakeMessage refuses
    // less.
    return Held()[kSegmentCountOffset];
}

// Walks with a segment of its own, so neither a walk under way nor a segment under construction is
// disturbed. It stops at the first segment that does not fit.
template <typename Visit>
void CExtAutoCtrlMsg::ForEachSegment(Visit visit) const
{
    ByteSpan rest = Held().subspan(kHeaderSize);
    CExtAutoCtrlMsgSegment segment;
    for (int left = GetSegmentCount(); left > 0 && segment.TakeSegment(rest) == ceOk; --left) {
        visit(segment);
        rest = rest.subspan(segment.GetLength());
    }
}

// Counts whole segments only, so GetMessage leaves out bytes that follow the last one.
std::size_t CExtAutoCtrlMsg::GetLength() const
{
    std::size_t length = kHeaderSize;
    ForEachSegment([&](const CExtAutoCtrlMsgSegment& segment) { length += segment.GetLength(); });
    return length;
}

CGCMEnum::TRetVal CExtAutoCtrlMsg::SetCommandType(TCommandType type)
{
    return IsReceived() ? ceReceivedMessage : m_segment.SetCommandType(type);
}

CGCMEnum::TRetVal CExtAutoCtrlMsg::SetConstantElements(TConstElem kind, std::uint8_t ce1, std::uint8_t ce2)
{
    return IsReceived() ? ceReceivedMessage : m_segment.SetConstantElements(kind, ce1, ce2);
}

CGCMEnum::TRetVal CExtAutoCtrlMsg::SetFormat(TFormat format)
{
    return IsReceived() ? ceReceivedMessage : m_segment.SetFormat(format);
}

CGCMEnum::TRetVal CExtAutoCtrlMsg::AddElement(std::uint8_t element, ByteSpan data)
{
    return IsReceived() ? ceReceivedMessage : m_segment.AddElement(element, data);
}

CGCMEnum::TRetVal CExtAutoCtrlMsg::BuildErrorMessage(TErrorCode code, ByteSpan bytes)
{
    return IsReceived() ? ceReceivedMessage : m_segment.BuildErrorMessage(code, bytes);
}

// If NewSegment fails, nothing is set.
CGCMEnum::TRetVal CExtAutoCtrlMsg::NewElementList(TCommandType type, TConstElem kind, std::uint8_t ce1,
                                                  std::uint8_t ce2, TFormat format)
{
    if (const TRetVal result = NewSegment(); result != ceOk) {
        return result;
    }
    // Two results can be ignored, because these setters fail only on an unassigned segment and
    // NewSegment has just assigned it.
    m_segment.SetCommandType(type);
    m_segment.SetConstantElements(kind, ce1, ce2);
    return m_segment.SetFormat(format);
}

void CExtAutoCtrlMsg::Print(TextOutput output) const
{
    ForEachSegment([&](const CExtAutoCtrlMsgSegment& segment) { segment.Print(output); });
}

}  // namespace wire
