/*
 * Compares each number of a stream with the one before it and tells a loss from a restarted
 * sender. Evaluate looks the stream up by id and either changes its settings or has CheckNumber
 * judge the number. The first number seen only opens the stream.
 */
#include "mixer/core/messaging/message_check.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint32_t kLongestGap = 15;

const char* StreamName(std::uint32_t id)
{
    switch (static_cast<std::uint16_t>(id)) {
    case kStreamFrameMulticast:
        return "MF_MULTICAST ";
    case kStreamPanelButtons:
        return "CP_BUTTON_CMD";
    case kStreamPanelMacros:
        return "CP_MAKRO_CMD ";
    default:
        return "";
    }
}

}  // namespace

void CMessageCheck::Evaluate(std::uint32_t id, ECheckCommand command, std::uint32_t value)
{
    if (Traces()) {
        DebugPrint("\n%s", __func__);
    }
    tMessageCheck* stream = m_streams.Find(id);
    if (stream == nullptr) {
        // A first number has nothing to be compared with. The other commands need a stream that
        // exists and are ignored without one.
        if (command == ECheckCommand::Number) {
            m_streams[id].msgnr = value;
        }
        return;
    }

    switch (command) {
    case ECheckCommand::Number:
        CheckNumber(id, *stream, value);
        break;
    case ECheckCommand::SetStep:
        stream->step = value;
        break;
    case ECheckCommand::SetAlwaysGap:
        // Only the low byte counts, so 0x100 clears the flag.
        stream->alwaysGap = static_cast<std::uint8_t>(value) != 0;
        break;
    case ECheckCommand::Remove:
        m_streams -= id;
        break;
    }
}

void CMessageCheck::CheckNumber(std::uint32_t id, tMessageCheck& stream, std::uint32_t number) const
{
    const bool inSequence = number == stream.msgnr + stream.step && !stream.alwaysGap;
    // With 10 stored and a step of 1, 11 is in sequence, 13 reports 2 lost, and 26 (a gap of 16)
    // or 10 again sets the sum back to 0.
    const bool restarted = number <= stream.msgnr || number - stream.msgnr > kLongestGap;
    if (!inSequence && restarted) {
        stream.sumLost = 0;
    } else if (!inSequence) {
        stream.sumLost += number - stream.msgnr - 1;
        SYSTEM_ERROR("Message failed");
        ERROR_LOG("\n   ipid= %08x, old=%08x, new=%08x, SumLost=%08x step=%04x\n", id, stream.msgnr, number,
                  stream.sumLost, stream.step);
    }
    // Stored in every case, so that a gap is counted once.
    stream.msgnr = number;
    if (Traces()) {
        DebugPrint(", received MSGNR=%08x, Id=%08x", number, id);
    }
}

void CMessageCheck::ShowInfo() const
{
    os::printf("\n%s", "int CMessageCheck::ShowInfo ()");
    for (const auto& [id, stream] : m_streams) {
        os::printf("\n   %s, id=%08x, msgnr=%08x, SumLost=%08x\n", StreamName(id), id, stream.msgnr,
                   stream.sumLost);
    }
}

}  // namespace mixer
