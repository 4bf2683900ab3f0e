// The message in which the switcher and the automation plug-in talk: a marker, a segment count and the
// segments. It travels as the data of a host session. One task uses an object at a time.
//
// To build: NewSegment, fill it, CompleteSegment, as often as needed; then Send or GetMessage.
// To read: TakeMessage, then StepFirstSegment and StepNextSegment, looking at Segment() after each.
#pragma once

#include "wire/ext_auto_ctrl_msg_segment.h"

#include <array>

namespace wire {

// Above 0 errors are printed, above 2 every completed segment, above 9 what the switcher sends.
extern int autoCtrlMsgDiag;

// The body of each module's shell command of this name.
void SetAutoCtrlMsgDiag(int level, TextOutput output);

class CExtAutoCtrlMsg : public CGCMEnum
{
public:
    using Element = CExtAutoCtrlMsgSegment::Element;

    static constexpr std::uint8_t kMarker = 0x0F;
    static constexpr std::size_t kHeaderSize = 2;
    static constexpr std::size_t kSegmentSpace = 239;

    CExtAutoCtrlMsg() { Release(); }
    virtual ~CExtAutoCtrlMsg() = default;
    CExtAutoCtrlMsg(const CExtAutoCtrlMsg&) = delete;
    CExtAutoCtrlMsg& operator=(const CExtAutoCtrlMsg&) = delete;

    // Hands the message to whatever a derived class is connected to.
    virtual TRetVal Send() { return ceOk; }

    // Makes it an empty message that can be built.
    void Release();

    // Borrows the bytes until the next Release, and refuses all building meanwhile.
    TRetVal TakeMessage(ByteSpan bytes);

    TRetVal NewSegment();
    TRetVal CompleteSegment();

    // Drops the segment under construction.
    void BreakSegment() { m_segment.Release(); }

    // A walk ends early at a segment that reaches past the end of the message.
    bool StepFirstSegment();
    bool StepNextSegment();

    // The segment under construction, or the one that a walk has reached.
    CExtAutoCtrlMsgSegment& Segment() { return m_segment; }

    std::uint8_t GetSegmentCount() const;
    std::size_t GetLength() const;
    ByteSpan GetMessage() const { return Held().first(GetLength()); }

    TRetVal SetCommandType(TCommandType type);
    TRetVal SetConstantElements(TConstElem kind, std::uint8_t ce1, std::uint8_t ce2);
    TRetVal SetFormat(TFormat format);
    TRetVal AddElement(std::uint8_t element, ByteSpan data = {});
    TRetVal BuildErrorMessage(TErrorCode code, ByteSpan bytes = {});

    // NewSegment and the three setters.
    TRetVal NewElementList(TCommandType type, TConstElem kind, std::uint8_t ce1, std::uint8_t ce2,
                           TFormat format);

    void Print(TextOutput output) const;
    void PrintSegment(TextOutput output) const { m_segment.Print(output); }

private:
    bool IsReceived() const { return !m_received.empty(); }
    ByteSpan Held() const { return IsReceived() ? m_received : ByteSpan(m_buffer).first(m_builtSize); }
    bool StepTo(std::size_t position, int index);
    void TraceCompletion(std::size_t segmentSize) const;

    template <typename Visit>
    void ForEachSegment(Visit visit) const;

    std::array<std::uint8_t, 256> m_buffer{};
    std::size_t m_builtSize = kHeaderSize;
    std::size_t m_spaceLeft = kSegmentSpace;
    ByteSpan m_received;

    CExtAutoCtrlMsgSegment m_segment;
    std::size_t m_walkPosition = kHeaderSize;
    int m_segmentIndex = 0;  // counts from 1
};

}  // namespace wire
