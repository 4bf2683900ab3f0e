/*
 * Writes and reads one segment: a two-byte length, a type byte, and contents that are a code with
 * bytes, a plain message or a list of elements. Assign borrows a buffer, the setters and builders
 * fill it while m_progress records which steps are done, and SetComplete writes the length and
 * ends all writing. TakeSegment instead borrows finished bytes. The getters read m_bytes in both
 * cases, and GetFirstElement and GetNextElement keep their place in m_walk. The caller's memory
 * must outlive the segment's use, as nothing is copied out of it.
 */
#include "wire/ext_auto_ctrl_msg_segment.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace wire {
namespace {

constexpr std::size_t kLengthFieldSize = 2;
constexpr std::size_t kTypeOffset = 2;
constexpr std::size_t kContentsOffset = 3;

// Only a list has a layout byte here; in the other segments this offset is where the contents
// begin.
constexpr std::size_t kLayoutOffset = 3;
constexpr std::size_t kCe1Offset = 4;
constexpr std::size_t kCe2Offset = 5;
constexpr std::size_t kCountOffset = 6;
constexpr std::size_t kElementsOffset = 7;

// One layout byte holds both values: the kind in the top two bits, the format in the lower six.
constexpr std::uint8_t kKindMask = 0xC0;
constexpr std::uint8_t kFormatMask = 0x3F;
constexpr std::size_t kRangeSize = 2;
constexpr std::size_t kCodeAndCountSize = 2;

const char* LabelOf(CGCMEnum::TCommandType type)
{
    switch (type) {
    case CGCMEnum::ceInvalid:
        return "Inv";
    case CGCMEnum::ceSystem:
        return "Sys";
    case CGCMEnum::ceStatus:
        return "Status";
    case CGCMEnum::ceError:
        return "Error";
    case CGCMEnum::ceNCS:
        return "NCS";
    case CGCMEnum::ceNCSCommand:
        return "Cmd";
    case CGCMEnum::ceNCSSingleRequest:
        return "SglRqst";
    case CGCMEnum::ceNCSRequestUpdate:
        return "RqstUpd";
    case CGCMEnum::ceNCSReleaseUpdate:
        return "RelUpd";
    case CGCMEnum::ceNCSResponse:
        return "Rspns";
    }
    // The type is cast from a raw byte, so a received one may match no enumerator.
    return "-";
}

const char* LabelOf(CGCMEnum::TConstElem kind)
{
    constexpr const char* labels[] = {"-", "CdCo", "CdKw", "CoKw"};
    // Kind() leaves only the top two bits, and the division turns them into an index.
    return labels[kind / CGCMEnum::ceCdCo];
}

const char* LabelOf(CGCMEnum::TFormat format)
{
    constexpr const char* labels[] = {"-", "Std", "Rng"};
    return format <= CGCMEnum::ceRange ? labels[format] : "-";
}

// Text beyond 63 characters is cut off, so long dumps go out in pieces.
template <typename... Values>
void PrintTo(TextOutput output, const char* format, Values... values)
{
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), format, values...);
    output(text.data());
}

void PrintLine(TextOutput output, ByteSpan bytes)
{
    for (const std::uint8_t byte : bytes) {
        PrintTo(output, "%02x ", byte);
    }
    output("\n");
}

}  // namespace

using Segment = CExtAutoCtrlMsgSegment;

// Writes outside the buffer are dropped. SetComplete empties m_buffer, so a finished segment
// cannot be changed through here.
void Segment::Put(std::size_t offset, int value)
{
    if (offset < m_buffer.size()) {
        m_buffer[offset] = static_cast<std::uint8_t>(value);
    }
}

void Segment::AppendBytes(ByteSpan bytes)
{
    for (const std::uint8_t byte : bytes) {
        Append(byte);
    }
}

// The space is what the segment may use; the buffer may be larger, and must hold the seven fixed
// bytes even if the space is smaller.
CGCMEnum::TRetVal Segment::Assign(std::span<std::uint8_t> buffer, std::size_t space)
{
    if (space < kContentsOffset || buffer.size() < std::max(space, kElementsOffset)) {
        return ceNoSpace;
    }
    Release();
    // Both views cover the same memory, so the getters see during construction what Put has
    // written.
    m_bytes = m_buffer = buffer;
    m_space = space;
    m_progress = kAssigned;
    m_writePos = kContentsOffset;
    // The setters merge into the layout byte, so a leftover from an earlier use would otherwise
    // survive as kind or format.
    std::fill_n(buffer.begin(), kElementsOffset, 0);
    return ceOk;
}

CGCMEnum::TRetVal Segment::BuildSystemCommand(TSystemCmdCode code, ByteSpan parameters)
{
    return BuildCoded(ceSystem, code, ceReleaseComplete, parameters);
}

CGCMEnum::TRetVal Segment::BuildErrorMessage(TErrorCode code, ByteSpan bytes)
{
    return BuildCoded(ceError, code, ceOtherError, bytes);
}

// Codes run from 1 to lastCode; 0 is refused because GetCode returns it for failure. Four bytes of
// data need 3 + 2 + 4 = 9 bytes of space.
CGCMEnum::TRetVal Segment::BuildCoded(TCommandType type, std::uint8_t code, std::uint8_t lastCode,
                                      ByteSpan bytes)
{
    if ((m_progress & kAssigned) == 0) {
        return ceNotAssigned;
    }
    if (code == 0 || code > lastCode) {
        return ceInvalidValue;
    }
    if (kContentsOffset + kCodeAndCountSize + bytes.size() > m_space) {
        return ceNoSpace;
    }
    // Writing restarts at the type byte, so whatever was set before is replaced.
    m_writePos = kTypeOffset;
    Append(type);
    Append(code);
    Append(static_cast<int>(bytes.size()));
    AppendBytes(bytes);
    m_progress = kListBegun | kElementAdded;
    return ceOk;
}

// The message has no count of its own: GetNCSMessage takes everything after the type byte, up to
// the segment's end.
CGCMEnum::TRetVal Segment::BuildNCSMessage(ByteSpan message)
{
    if ((m_progress & (kAssigned | kTypeSet)) == 0) {
        return ceWrongState;
    }
    if (kContentsOffset + message.size() > m_space) {
        return ceNoSpace;
    }
    m_writePos = kTypeOffset;
    Append(ceNCS);
    AppendBytes(message);
    m_progress |= kConstantsSet | kFormatSet | kElementAdded;
    return ceOk;
}

CGCMEnum::TRetVal Segment::SetCommandType(TCommandType type)
{
    if ((m_progress & kAssigned) == 0) {
        return ceNotAssigned;
    }
    Put(kTypeOffset, type);
    m_progress |= kTypeSet;
    return ceOk;
}

CGCMEnum::TRetVal Segment::SetConstantElements(TConstElem kind, std::uint8_t ce1, std::uint8_t ce2)
{
    if ((m_progress & kAssigned) == 0) {
        return ceNotAssigned;
    }
    // Keeps the format that shares this byte. Elements already added are not rewritten, so the
    // kind has to be set before them.
    Put(kLayoutOffset, (kind & kKindMask) | GetFormat());
    Put(kCe1Offset, ce1);
    Put(kCe2Offset, ce2);
    m_progress |= kConstantsSet;
    return ceOk;
}

CGCMEnum::TRetVal Segment::SetFormat(TFormat format)
{
    if ((m_progress & kAssigned) == 0) {
        return ceNotAssigned;
    }
    Put(kLayoutOffset, (format & kFormatMask) | Kind());
    // The format decides how elements are laid out, so those added under an earlier one are
    // discarded.
    ClearElements();
    m_progress |= kFormatSet;
    return ceOk;
}

void Segment::ClearElements()
{
    Put(kCountOffset, 0);
    m_writePos = kElementsOffset;
}

bool Segment::IsRequest() const
{
    // Relies on the request types lying next to each other in the enum.
    return GetCommandType() >= ceNCSSingleRequest && GetCommandType() <= ceNCSReleaseUpdate;
}

// Derives the list's layout from type, kind and format, for writing and reading alike. Requests
// carry no data and so no lengths; with ceCdCo each element has its own length, with the other
// kinds one length serves all. After Assign the format is 0, which gives no layout until
// SetFormat.
std::optional<Segment::Layout> Segment::GetLayout() const
{
    if (GetFormat() != ceStandard && GetFormat() != ceRange) {
        return std::nullopt;
    }
    return Layout{.range = GetFormat() == ceRange,
                  .ownLengths = !IsRequest() && Kind() == ceCdCo,
                  .commonLength = !IsRequest() && Kind() != ceCdCo};
}

CGCMEnum::TRetVal Segment::AddElement(std::uint8_t element, ByteSpan data)
{
    if ((m_progress & kListBegun) == 0) {
        return ceWrongState;
    }
    const std::optional<Layout> layout = GetLayout();
    if (!layout) {
        return ceInternalError;
    }
    // Data given for a request is dropped without an error.
    const TRetVal result = AppendElement(*layout, element, layout->HasData() ? data : ByteSpan());
    if (result == ceOk) {
        Put(kCountOffset, GetElementCount() + 1);
        m_progress |= kElementAdded;
    }
    return result;
}

// In range format with a common length, elements 5, 6 and 7 of two bytes each become 02 05 07 and
// six data bytes. In standard format each number stands before its own data.
CGCMEnum::TRetVal Segment::AppendElement(const Layout& layout, std::uint8_t element, ByteSpan data)
{
    const bool isFirst = GetElementCount() == 0;
    // The first element fixed the common length, so data of another size could not be read back.
    if (!isFirst && layout.commonLength && data.size() != At(kElementsOffset)) {
        return ceInvalidValue;
    }
    const bool writesCommonLength = isFirst && layout.commonLength;
    // A range stores its first and last number once; later elements add no number of their own.
    const std::size_t numbers = !layout.range ? 1 : isFirst ? kRangeSize : 0;
    const std::size_t lengths = writesCommonLength || layout.ownLengths ? 1 : 0;
    // Checked before anything is written, so a list that is full stays intact. The count is one
    // byte, hence the limit of 255.
    if (!Fits(numbers + lengths + data.size()) || GetElementCount() == UINT8_MAX) {
        return ceNoSpace;
    }

    if (layout.range && !isFirst) {
        // The last number follows the first, and both come after the common length if there is
        // one.
        const std::size_t lastOffset = kElementsOffset + (layout.commonLength ? 2 : 1);
        if (element != At(lastOffset) + 1) {
            // Range numbers must rise by one: 8 after 6 empties the whole list, unlike the other
            // refusals, so the caller has to start the list again.
            ClearElements();
            return ceInvalidValue;
        }
        Put(lastOffset, element);
    }
    if (writesCommonLength) {
        Append(static_cast<int>(data.size()));
    }
    // The first element of a range is written twice, as first and last; later ones overwrite the
    // last.
    for (std::size_t i = 0; i < numbers; ++i) {
        Append(element);
    }
    if (layout.ownLengths) {
        Append(static_cast<int>(data.size()));
    }
    AppendBytes(data);
    return ceOk;
}

// For requests only, since there is no data to add. From 3 to 7 it appends 03 07 and sets the
// count to 5, the same bytes as five AddElement calls in range format.
CGCMEnum::TRetVal Segment::AddElementRange(std::uint8_t first, std::uint8_t last)
{
    if ((m_progress & kListBegun) == 0) {
        return ceWrongState;
    }
    if (!IsRequest()) {
        return ceWrongCommandType;
    }
    if (last < first) {
        return ceInvalidValue;
    }
    if (!Fits(kRangeSize)) {
        return ceNoSpace;
    }
    Put(kCountOffset, last - first + 1);
    Append(first);
    Append(last);
    m_progress |= kElementAdded;
    return ceOk;
}

// A second call changes nothing and returns ceOk.
CGCMEnum::TRetVal Segment::SetComplete()
{
    if (m_progress == 0) {
        return ceNotComplete;
    }
    if (!m_complete) {
        // The length leaves out its own two bytes: a segment that ends at offset 9 gets 7.
        const auto length = static_cast<std::uint16_t>(m_writePos - kLengthFieldSize);
        std::ranges::copy(BytesOf(length), m_buffer.begin());
        // Has to come before m_buffer is emptied, because the view is cut from it.
        m_bytes = m_buffer.first(m_writePos);
        m_buffer = {};
        m_complete = true;
    }
    return ceOk;
}

// The bytes may go on after this segment; just its own part is kept. Only the length is checked,
// not type or contents, and on failure the segment is left released.
CGCMEnum::TRetVal Segment::TakeSegment(ByteSpan bytes)
{
    Release();
    ByteReader reader(bytes);
    const std::size_t length = reader.U16();
    reader.Skip(length);
    // One check covers both reads, because a missing length reads as 0 but still marks the reader.
    if (!reader.Ok()) {
        return ceNotAMessage;
    }
    m_bytes = bytes.first(kLengthFieldSize + length);
    m_progress = kAssigned | kListBegun | kElementAdded;
    m_complete = true;
    return ceOk;
}

CGCMEnum::TCommandType Segment::GetCommandType() const
{
    return static_cast<TCommandType>(At(kTypeOffset));
}

CGCMEnum::TConstElem Segment::Kind() const
{
    return static_cast<TConstElem>(At(kLayoutOffset) & kKindMask);
}

CGCMEnum::TConstElem Segment::GetConstantElements(std::uint8_t& ce1, std::uint8_t& ce2) const
{
    ce1 = At(kCe1Offset);
    ce2 = At(kCe2Offset);
    return Kind();
}

CGCMEnum::TFormat Segment::GetFormat() const
{
    return static_cast<TFormat>(At(kLayoutOffset) & kFormatMask);
}

std::uint8_t Segment::GetElementCount() const
{
    return At(kCountOffset);
}

CGCMEnum::TSystemCmdCode Segment::GetSystemCommandCode(ByteSpan& parameters) const
{
    return static_cast<TSystemCmdCode>(GetCode(ceSystem, parameters));
}

CGCMEnum::TErrorCode Segment::GetErrorCode(ByteSpan& bytes) const
{
    return static_cast<TErrorCode>(GetCode(ceError, bytes));
}

// Returns 0, with no bytes, if the type differs or the stored count reaches past the segment's
// end.
std::uint8_t Segment::GetCode(TCommandType type, ByteSpan& bytes) const
{
    bytes = {};
    if (GetCommandType() != type) {
        return 0;
    }
    ByteReader reader(m_bytes.subspan(kContentsOffset));
    const std::uint8_t code = reader.U8();
    bytes = reader.Bytes(reader.U8());
    return reader.Ok() ? code : 0;
}

ByteSpan Segment::GetNCSMessage() const
{
    return m_complete && GetCommandType() == ceNCS ? m_bytes.subspan(kContentsOffset) : ByteSpan();
}

std::optional<Segment::Element> Segment::GetFirstElement()
{
    // Cleared first, so that after a failed start GetNextElement finds no old walk to continue.
    m_walk.reset();
    const std::optional<Layout> layout = GetLayout();
    if (!m_complete || GetElementCount() == 0 || !layout) {
        return std::nullopt;
    }
    // Reads in the order AppendElement wrote: common length, then the range's two numbers, then
    // the elements.
    Walk walk{ByteReader(m_bytes.subspan(kElementsOffset)), *layout};
    if (layout->commonLength) {
        walk.commonLength = walk.rest.U8();
    }
    if (layout->range) {
        // Both numbers are consumed but only the first is needed; the element count tells where
        // the range ends.
        walk.first = ByteReader(walk.rest.Bytes(kRangeSize)).U8();
    }
    m_walk = walk;
    return GetNextElement();
}

std::optional<Segment::Element> Segment::GetNextElement()
{
    if (!m_walk || m_walk->index >= GetElementCount()) {
        return std::nullopt;
    }
    Walk& walk = *m_walk;
    Element element;
    // In a range the number is computed: first 5 and index 2 give 7.
    element.number = walk.layout.range ? static_cast<std::uint8_t>(walk.first + walk.index) : walk.rest.U8();
    element.data = walk.rest.Bytes(walk.layout.ownLengths ? walk.rest.U8() : walk.commonLength);
    ++walk.index;
    // A failed read stays marked in the reader, so a list cut short ends here and later calls
    // return nothing either.
    return walk.rest.Ok() ? std::optional(element) : std::nullopt;
}

// Puts the element's number in the place that the two constants leave open: with ceCdKw, constants
// 1 and 2 and element 5 give 1, 5, 2.
Segment::Address Segment::AddressOf(const Element& element) const
{
    std::uint8_t ce1 = 0;
    std::uint8_t ce2 = 0;
    switch (GetConstantElements(ce1, ce2)) {
    case ceCdCo:
        return {ce1, ce2, element.number};
    case ceCdKw:
        return {ce1, element.number, ce2};
    default:
        return {element.number, ce1, ce2};
    }
}

void Segment::Print(TextOutput output) const
{
    const auto size = static_cast<int>(GetLength());
    output("--------------------------\n");
    output("segData: \n");
    PrintLine(output, m_bytes.first(GetLength()));
    // For a finished segment the stored length is two less than the size; during construction it
    // is still 0.
    PrintTo(output, "bc: %d (%d)\n", ByteReader(m_bytes).U16(), size);
    PrintTo(output, "ct: %s\n", LabelOf(GetCommandType()));
    // Types below ceNCSCommand have no element list, so the fields after this would be misread
    // contents.
    if (GetCommandType() < ceNCSCommand) {
        return;
    }
    PrintTo(output, "ce: %s\n", LabelOf(Kind()));
    PrintTo(output, "fm: %s\n", LabelOf(GetFormat()));
    PrintTo(output, "ce1: %02x, ce2: %02x,  (%02x)\n", At(kCe1Offset), At(kCe2Offset), Kind());
    PrintTo(output, "ec: %d\n", GetElementCount());

    // A copy walks, so that a walk under way is not disturbed.
    Segment copy = *this;
    // Prints no elements for an unfinished segment, because GetFirstElement requires a complete
    // one.
    for (auto element = copy.GetFirstElement(); element; element = copy.GetNextElement()) {
        PrintTo(output, " el: %02x, parLen: %d para: ", element->number,
                static_cast<int>(element->data.size()));
        PrintLine(output, element->data);
    }
}

}  // namespace wire
