// For the tests that knock at the frame's doors with mutated commands.
#pragma once

#include "support/mixer/frame_test.h"

namespace mixer {

// Messages whose address is mutated reach any object, and each one reports a keyword that it does not know,
// in the words of its class ("Keyword not supported", "memo - keyword not supported").
inline void AllowUnknownKeywords(test::FrameTest& test)
{
    for (const char* report : {"in OnUnsupportedKeyword()", "SYSTEM_ERROR", "Keyword not supported",
                               "keyword not supported", "...CD=0x"}) {
        test.AllowError(report);
    }
}

}  // namespace mixer
