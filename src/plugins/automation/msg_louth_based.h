// One block of an automation protocol: start byte, byte count, command type, command code, data, checksum.
// The byte count covers type, code and data. A receiver sets the fields one by one and learns at each step
// whether it is acceptable; a derived class says which values are, and how the checksum is made.
#pragma once

#include "plugins/common/bytes.h"

#include <array>
#include <optional>

namespace automation {

using namespace plugins;
using namespace rse;

enum class FrameResult
{
    Done = 1,
    BadByteCount = 2,
    BadStart = 3,
    BadType = 4,  // also a code before the type
    BadCode = 5,  // also a checksum before the code
    LastDataByte = 7,
    NoRoom = 8,
    NotComplete = 9,
    NotPrepared = 11,
};

class CMsgLouthBased
{
public:
    static constexpr std::size_t kMaxData = 250;
    static constexpr std::size_t kTypeAndCodeSize = 2;
    static constexpr std::size_t kFramingSize = 5;

    enum Offset : std::size_t
    {
        kStart,
        kByteCount,
        kType,
        kCode,
        kData
    };

    virtual ~CMsgLouthBased() = default;

    void Release();

    FrameResult SetStart(std::uint8_t start);
    FrameResult SetByteCount(std::uint8_t count);

    // These two store the value even if they refuse it, so that the block can be quoted in an error.
    FrameResult SetCmdType(std::uint8_t type);
    FrameResult SetCmdCode(std::uint8_t code);

    // Appends one byte, or replaces all of them. Too many leave the block without data.
    FrameResult SetData(std::uint8_t byte);
    FrameResult SetData(ByteSpan bytes);

    FrameResult SetChecksum();
    virtual FrameResult SetComplete();
    virtual std::uint8_t CalculateChecksum() const = 0;

    // Takes a whole block. Its checksum is made afresh, not checked.
    virtual FrameResult TakeCommand(ByteSpan frame);

    bool IsComplete() const { return m_complete; }
    bool ExpectsData() const { return m_dataSize + kTypeAndCodeSize < m_frame[kByteCount]; }

    // Each gives nothing until the block is complete.
    virtual ByteSpan GetMsg() const;
    ByteSpan GetData() const { return m_complete ? Data() : ByteSpan(); }
    std::optional<std::uint8_t> GetByteCount() const { return Field(kByteCount); }
    std::optional<std::uint8_t> GetCmdType() const { return Field(kType); }
    std::optional<std::uint8_t> GetCmdCode() const { return Field(kCode); }

protected:
    enum Flag : std::uint8_t
    {
        kStartSet = 0x01,
        kByteCountSet = 0x02,
        kTypeSet = 0x04,
        kCodeSet = 0x08,
        kChecksumSet = 0x20,
        kNakReasonSet = 0x80,
    };

    virtual bool IsStart(std::uint8_t start) const = 0;
    virtual bool IsCmdType(std::uint8_t type) const = 0;
    virtual bool IsCmdCode(std::uint8_t type, std::uint8_t code) const = 0;

    ByteSpan Data() const { return ByteSpan(m_frame).subspan(kData, m_dataSize); }
    bool Has(int flags) const { return (m_flags & flags) == flags; }
    void Store(Offset offset, std::uint8_t value, Flag flag);

    std::array<std::uint8_t, kMaxData + kFramingSize> m_frame{};
    std::size_t m_dataSize = 0;
    std::uint8_t m_flags = 0;
    bool m_complete = false;

private:
    std::optional<std::uint8_t> Field(Offset offset) const;
};

}  // namespace automation
