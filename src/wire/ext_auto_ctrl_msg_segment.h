// One segment of an automation control message, built or read in place in the message's bytes.
//
//     length (16 bits, of what follows), command type, then
//         system, error:  code, count, bytes
//         NCS:            a keyword message
//         element list:   kind and format, two constant elements, element count, elements
//
// The elements of a list, by layout; the parts in brackets repeat:
//
//                        standard                       range
//     request            [number]                       first, last
//     kind CdCo          [number, length, data]         first, last, [length, data]
//     other kinds        length, [number, data]         length, first, last, [data]
//
// No read leaves the segment, whatever its counts say. There is no lock.
#pragma once

#include "wire/byte_reader.h"
#include "wire/gcm_enum.h"

#include <optional>

namespace wire {

// Where diagnostic text goes: the module's console.
using TextOutput = int (*)(std::string_view text);

class CExtAutoCtrlMsgSegment : public CGCMEnum
{
public:
    struct Address
    {
        bool operator==(const Address&) const = default;

        std::uint8_t cd = 0;
        std::uint8_t co = 0;
        std::uint8_t kw = 0;
    };

    struct Element
    {
        std::uint8_t number = 0;
        ByteSpan data;
    };

    // Building. The segment may use `space` bytes; `buffer` has room for a list's header even beyond them.
    void Release() { *this = {}; }
    TRetVal Assign(std::span<std::uint8_t> buffer, std::size_t space);

    TRetVal BuildSystemCommand(TSystemCmdCode code, ByteSpan parameters = {});
    TRetVal BuildErrorMessage(TErrorCode code, ByteSpan bytes = {});
    TRetVal BuildNCSMessage(ByteSpan message);

    TRetVal SetCommandType(TCommandType type);
    TRetVal SetConstantElements(TConstElem kind, std::uint8_t ce1, std::uint8_t ce2);
    TRetVal SetFormat(TFormat format);

    // In range format, a number that does not continue the range empties the list.
    TRetVal AddElement(std::uint8_t element, ByteSpan data = {});

    // For a request in range format. The count has 8 bits, so a range of all 256 numbers reads as empty.
    TRetVal AddElementRange(std::uint8_t first, std::uint8_t last);

    TRetVal SetComplete();
    bool InProgress() const { return m_progress != 0 && !m_complete; }

    // Reading. Takes the segment at the start of `bytes`; ceNotAMessage if they end before it does.
    TRetVal TakeSegment(ByteSpan bytes);

    // With the length field; 0 until complete.
    std::size_t GetLength() const { return m_complete ? m_bytes.size() : 0; }
    TCommandType GetCommandType() const;
    TConstElem GetConstantElements(std::uint8_t& ce1, std::uint8_t& ce2) const;
    TFormat GetFormat() const;
    std::uint8_t GetElementCount() const;

    // Each gives 0, or nothing, for a segment of another type or one that is cut short.
    TSystemCmdCode GetSystemCommandCode(ByteSpan& parameters) const;
    TErrorCode GetErrorCode(ByteSpan& bytes) const;
    ByteSpan GetNCSMessage() const;

    std::optional<Element> GetFirstElement();
    std::optional<Element> GetNextElement();
    Address AddressOf(const Element& element) const;

    void Print(TextOutput output) const;

private:
    enum Progress : std::uint8_t
    {
        kAssigned = 0x01,
        kTypeSet = 0x02,
        kConstantsSet = 0x04,
        kFormatSet = 0x08,
        kElementAdded = 0x10,
        kListBegun = kTypeSet | kConstantsSet | kFormatSet,
    };

    struct Layout
    {
        bool range = false;
        bool ownLengths = false;
        bool commonLength = false;

        bool HasData() const { return ownLengths || commonLength; }
    };

    struct Walk
    {
        ByteReader rest;
        Layout layout;
        int index = 0;
        std::uint8_t commonLength = 0;
        std::uint8_t first = 0;
    };

    std::uint8_t At(std::size_t offset) const { return offset < m_bytes.size() ? m_bytes[offset] : 0; }
    void Put(std::size_t offset, int value);
    void Append(int value) { Put(m_writePos++, value); }
    void AppendBytes(ByteSpan bytes);
    bool Fits(std::size_t count) const { return m_writePos + count <= m_space; }

    TConstElem Kind() const;
    bool IsRequest() const;
    std::optional<Layout> GetLayout() const;
    void ClearElements();
    TRetVal AppendElement(const Layout& layout, std::uint8_t element, ByteSpan data);
    TRetVal BuildCoded(TCommandType type, std::uint8_t code, std::uint8_t lastCode, ByteSpan bytes);
    std::uint8_t GetCode(TCommandType type, ByteSpan& bytes) const;

    ByteSpan m_bytes;
    std::span<std::uint8_t> m_buffer;  // empty unless the segment is being built
    std::uint8_t m_progress = 0;
    bool m_complete = false;
    std::size_t m_writePos = 0;
    std::size_t m_space = 0;
    std::optional<Walk> m_walk;
};

}  // namespace wire
