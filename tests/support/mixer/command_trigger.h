// A sequence's command trigger aimed back at the test panel, and the marks of those the panel heard.
#pragma once

#include "mixer/recall/sequences/elements/element_kinds.h"
#include "support/mixer/test_panel.h"
#include "support/mixer/wire_values.h"

#include <cstdint>
#include <string>

namespace test {

// Where the command triggers send: a keyword that no object of the frame holds, which the panel hears as any
// other message.
inline constexpr Target kTriggered{0x77, 1, 1};

// The values of a trigger element that sends `panel` an answer of kTriggered carrying `mark`.
inline Bytes TriggerTo(const TestPanel& panel, char mark)
{
    const Bytes run = Encode({ArgClass::Answer, kTriggered, Pack(mark)});
    const Bytes message = Pack(U16(static_cast<int>(run.size())), run);
    return Pack(mixer::SeqObjKind::TriggerCommand, "CUE", U32(panel.Address()),
                std::uint16_t{TestPanel::kPanelPort}, std::uint8_t{0},
                static_cast<std::uint16_t>(message.size()), message);
}

// The marks of the triggers that reached `panel`, in order.
inline std::string TriggeredAt(const TestPanel& panel)
{
    std::string marks;
    for (const Message& message : panel.Heard(kTriggered)) {
        marks += static_cast<char>(message.value.at(0));
    }
    return marks;
}

}  // namespace test
