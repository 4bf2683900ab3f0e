// What an object's MakeTally needs. The tally task walks from the outputs towards the inputs: an object marks
// itself and, if that is news, passes the call on to each source that feeds the path asked for.
//
//     if (SetTally(m_tCdCo, keyword)) {
//         MakeTallyOfSource(m_state->source, colour);
//     }
#pragma once

#include "mixer/core/objects/video_input_number.h"
#include "mixer/system/environment/environment_records.h"

#include <cstdint>

namespace mixer {

// As a keyword: the object as a whole, not one of its outputs.
inline constexpr std::uint8_t kTallyWholeObject = 0xFF;

// Marks one output of an object in the running pass. True when the caller is to walk into its sources.
bool SetTally(_TCmdDestObj object, std::uint8_t keyword = kTallyWholeObject);

// The object that provides a source (0/0 for none), and through `keyword` which of its outputs that is.
_TCmdDestObj GetCoCdOfInput(_TVideoInputNumber source, std::uint8_t& keyword);

// Calls MakeTally of the object that provides the source. One that has none ends the walk.
void MakeTallyOfSource(_TVideoInputNumber source, int colour);

}  // namespace mixer
