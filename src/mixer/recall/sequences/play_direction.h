// The direction in which a sequence plays. Every value but forward chooses the backward links; tests for
// reverse compare with PLAY_REVERSE.
#pragma once

#include <cstdint>

namespace mixer {

enum EPlayDirection : std::int32_t
{
    PLAY_FORWARD = 0,
    PLAY_REVERSE = 1,
};

}  // namespace mixer
