// A block of the AVoR protocol, or one of its two acknowledgements, with a builder for each message.
#pragma once

#include "plugins/automation/msg_louth_based.h"

namespace automation {

constexpr std::uint8_t kBlockStart = 0x02;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;

enum class CommandType : std::uint8_t
{
    System,
    Crosspoint,
    InputNames
};

// The command type in the high byte, the code in the low one.
enum class Command : std::uint16_t
{
    Nop = 0x0000,
    InitRequest = 0x0001,
    Block = 0x0002,  // several requests, each behind its length
    Error = 0x0003,
    SwitchCross = 0x0101,               // bus, sub-bus, source
    ReportCrossStatus = 0x0102,         // the same
    RequestCrossStatusUpdate = 0x0103,  // bus, sub-bus, mode
    InputNameRequest = 0x0201,          // first input, count, size
    InputNameResponse = 0x0202,         // size, count, then input and name for each
    RequestInputNameUpdate = 0x0203,    // first input, count, size, mode
    SetInputNames = 0x0204,             // as the response
};

constexpr Command CommandOf(std::uint8_t type, std::uint8_t code)
{
    return static_cast<Command>(type << 8 | code);
}

constexpr CommandType TypeOf(Command command)
{
    return static_cast<CommandType>(static_cast<int>(command) >> 8);
}

constexpr std::uint8_t CodeOf(Command command)
{
    return static_cast<std::uint8_t>(command);
}

// The size field of the name messages.
constexpr std::uint8_t kShortNames = 0;
constexpr std::uint8_t kLongNames = 1;

constexpr std::size_t NameWidth(std::uint8_t size)
{
    return size == kShortNames ? 4 : 8;
}

class CMsgDranvole : public CMsgLouthBased
{
public:
    std::uint8_t CalculateChecksum() const override;
    FrameResult SetComplete() override;
    FrameResult TakeCommand(ByteSpan frame) override;
    ByteSpan GetMsg() const override;

    // Each leaves a complete block.
    void BuildNOP() { Build(Command::Nop, {}); }
    void BuildInitRequest() { Build(Command::InitRequest, {}); }
    void BuildSwitchCross(std::uint8_t bus, std::uint8_t subBus, std::uint8_t source);
    void BuildReportCrossStatus(std::uint8_t bus, std::uint8_t subBus, std::uint8_t source);
    void BuildRequestCrossStatusUpdate(std::uint8_t bus, std::uint8_t subBus, std::uint8_t mode);
    void BuildInputNameRequest(std::uint8_t first, std::uint8_t count, std::uint8_t size);
    void BuildRequestInputNameUpdate(std::uint8_t first, std::uint8_t count, std::uint8_t size,
                                     std::uint8_t mode);

    // Quotes the block that caused the error, without its checksum.
    void BuildError(std::uint8_t error, ByteSpan block);

    // The name lists take three steps. Adding gives NoRoom already for the last name that fits.
    void PrepareInputNameResponse(std::uint8_t size) { PrepareNames(Command::InputNameResponse, size); }
    FrameResult BuildInputNameResponse(std::uint8_t input, ByteSpan name) { return AddName(input, name); }
    void CompleteInputNameResponse() { Complete(); }
    void PrepareSetInputNames(std::uint8_t size) { PrepareNames(Command::SetInputNames, size); }
    FrameResult BuildSetInputNames(std::uint8_t input, ByteSpan name) { return AddName(input, name); }
    void CompleteSetInputNames() { Complete(); }

    bool IsListOpen() const { return Has(kCodeSet) && !m_complete; }

private:
    bool IsStart(std::uint8_t start) const override;
    bool IsCmdType(std::uint8_t type) const override;
    bool IsCmdCode(std::uint8_t type, std::uint8_t code) const override;

    void Begin(Command command, ByteSpan data);
    void Complete();
    void Build(Command command, ByteSpan data);
    void PrepareNames(Command command, std::uint8_t size) { Begin(command, Compose(size, 0)); }
    FrameResult AddName(std::uint8_t input, ByteSpan name);
};

}  // namespace automation
