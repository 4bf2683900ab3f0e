/*
 * Converts transition records between the stored layout of three keyers and today's, which has one
 * more byte in `keyPriority`. Widening opens the gap at that byte and fills it; writing back
 * leaves it out, so a stored record keeps its size.
 */
#include "mixer/video/transition/state/transi_state.h"

#include "mixer/base/bytes.h"

#include <algorithm>

namespace mixer {
namespace {

// 199 + 4 - 1 = 202, keyer 4's place.
constexpr std::size_t kInsertedByte = offsetof(_TTransi, keyPriority) + KEY_COUNT - 1;
constexpr std::uint8_t kTopPriority = KEY_COUNT - 1;

}  // namespace

void WidenOldTransiRecord(_TTransi& state, std::size_t storedSize)
{
    if (!HasOldTransiLayout(storedSize)) {
        return;
    }
    if (storedSize > kInsertedByte) {
        std::uint8_t* bytes = WritableBytesOf(state).data();
        // Source and target overlap, so the copy must run from the end.
        std::copy_backward(bytes + kInsertedByte, bytes + storedSize, bytes + storedSize + 1);
    }
    state.keyPriority.back() = kTopPriority;
    state.keyPriorityPrev.back() = kTopPriority;
}

void WriteBackTransiRecord(const _TTransi& state, std::span<std::uint8_t> stored)
{
    const ByteSpan bytes = BytesOf(state);
    const bool narrow = HasOldTransiLayout(stored.size());
    for (std::size_t i = 0; i < std::min(stored.size(), bytes.size()); ++i) {
        stored[i] = bytes[narrow && i >= kInsertedByte ? i + 1 : i];
    }
}

}  // namespace mixer
