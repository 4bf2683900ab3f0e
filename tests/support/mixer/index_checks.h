// The indexes that live with the data they index, held against that data: the places of the elements of
// every sequence chain the frame holds against the chain's links (the tracks, the clipped ranges held for a
// paste, the clipboards' elements, and the lists that extern sequences among them play), and the track-id
// index of every tree that keeps one against the plain search. The random sweeps call them between their
// steps.
#pragma once

#include <string>

namespace test {

// What disagrees first, or an empty text when every index agrees with its data. At most `sampledIds` ids
// are looked up on each tree that keeps an index, taken from `turn` on among the ids of the catalogued
// trees, so that successive calls look at different ids; none without `trees`, as the searches cost far more
// than the chains. Called under the video lock.
std::string IndexDisagreement(unsigned turn, unsigned sampledIds = 12, bool trees = true);

}  // namespace test
