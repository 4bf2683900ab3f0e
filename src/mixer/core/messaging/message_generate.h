// The sending end of a numbered stream: the check message that ends each of its datagrams.
#pragma once

#include "mixer/base/le.h"
#include "mixer/core/messaging/continuity_check.h"
#include "mixer/core/objects/cmd_dest_obj.h"

namespace mixer {

// The check message in wire form: a set of the diagnosis object's message-check keyword.
struct tMessageGenerate
{
    std::uint8_t header = 0x2D;
    _TCmdDestObj dest{Cd::System, 0x04};
    std::uint8_t keyword = 0x0A;
    Le<std::uint16_t> streamId;
    Le<ECheckCommand> command;
    Le<std::uint32_t> number;
};

static_assert(Record<tMessageGenerate> && sizeof(tMessageGenerate) == 14);

class CMessageGenerate : public CContinuityCheck
{
public:
    explicit CMessageGenerate(std::uint16_t streamId) : m_message{.streamId = streamId} {}

    // Both count on: the whole message, or only its value. The first has number 1.
    ByteSpan GetNextMessage();
    ByteSpan GetNextMessageData();

    std::uint32_t GetCurrentMessageNumber() const { return m_message.number; }

    // Takes over stream id, command and number.
    void Configure(const tMessageGenerate& from);

    void ShowInfo() const override;

private:
    tMessageGenerate m_message;
};

}  // namespace mixer
