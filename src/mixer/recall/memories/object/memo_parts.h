// The parts of a memory keyword, as the one table of the memory lists them (memo_keywords.cpp). A keyword
// that keeps a plain value in the state record names the field, and the plain parts work on it; a keyword
// with behaviour of its own names the parts that carry it.
#pragma once

#include "mixer/core/actuation/value_ref.h"
#include "mixer/recall/memories/object/memo.h"

namespace mixer {

struct CMemo::KeywordParts
{
    using Decision = bool (CMemo::*)(CVideoObjectMsg&);
    using Part = void (CMemo::*)(CVideoObjectMsg&);

    enum class Kind : std::uint8_t
    {
        None,    // no value of its own: the check answers 255, the answer is the feedback part's
        Flag,    // a boolean byte
        Analog,  // a 16-bit number with limits
    };

    MemoKeyword keyword = MemoKeyword::Null;
    Kind kind = Kind::None;
    std::uint8_t TMemo::*flag = nullptr;
    Le<std::int16_t> TMemo::*analog = nullptr;
    Le<std::uint16_t> TMemo::*word = nullptr;  // a count kept unsigned, applied as an Analog
    Range range{};
    std::int16_t def = 0;
    bool wraps = false;
    bool settable = true;  // false: the player or the tick sets it, the keyword only reports it

    Decision postpone = nullptr;  // true when the message waits for a later field
    Decision actuate = nullptr;   // false when the value was refused or did not change
    Part check = nullptr;
    Part feedback = nullptr;
};

}  // namespace mixer
