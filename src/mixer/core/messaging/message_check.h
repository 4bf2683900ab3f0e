// The receiving end of numbered streams. The diagnosis object feeds it the check messages of other devices;
// a gap of a few numbers is reported as a loss, while a step back or a long jump is a sender that restarted.
#pragma once

#include "mixer/base/containers/sparse_array.h"
#include "mixer/core/messaging/continuity_check.h"

namespace mixer {

class CMessageCheck : public CContinuityCheck
{
public:
    // The id of a stream: the last two octets of its sender's address (network order), and its kind.
    static constexpr std::uint32_t StreamId(std::uint32_t address, std::uint16_t kind)
    {
        return (address & 0xFFFF0000) | kind;
    }

    void Evaluate(std::uint32_t id, ECheckCommand command, std::uint32_t value);
    void ShowInfo() const override;

private:
    struct tMessageCheck
    {
        std::uint32_t msgnr = 0;
        std::uint32_t sumLost = 0;  // since the last resynchronisation
        std::uint32_t step = 1;
        bool alwaysGap = false;  // for testing the report
    };

    void CheckNumber(std::uint32_t id, tMessageCheck& stream, std::uint32_t number) const;

    TArray<tMessageCheck> m_streams;
};

}  // namespace mixer
