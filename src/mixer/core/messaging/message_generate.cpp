/*
 * Counts up and hands out the stream's check message, either whole or from the stream id on.
 */
#include "mixer/core/messaging/message_generate.h"

#include "mixer/base/logging/debug_output.h"
#include "platform/io/console.h"

namespace mixer {

ByteSpan CMessageGenerate::GetNextMessage()
{
    ++m_message.number;
    // The span points into m_message, so the next call changes its bytes.
    return BytesOf(m_message);
}

ByteSpan CMessageGenerate::GetNextMessageData()
{
    const ByteSpan message = GetNextMessage();
    if (Traces()) {
        DebugPrint("\n%s, MSGNR=%08x", __func__, GetCurrentMessageNumber());
    }
    // Skips the four bytes before streamId, which leaves 10 of the 14.
    return message.subspan(offsetof(tMessageGenerate, streamId));
}

void CMessageGenerate::Configure(const tMessageGenerate& from)
{
    // Header, destination and keyword return to their defaults rather than being copied.
    m_message = {.streamId = from.streamId, .command = from.command, .number = from.number};
}

void CMessageGenerate::ShowInfo() const
{
    os::printf("\n\n%s", "int CMessageGenerate::ShowInfo ()");
    os::printf("\n   ID=%08x, MSGNR=%08x, CMD   =%08x\n", m_message.streamId.Get(), m_message.number.Get(),
               static_cast<unsigned>(m_message.command.Get()));
}

}  // namespace mixer
