// Where each source keeps its settings: its place in the application's input table, and how much of its
// section the environment file holds.
#pragma once

#include <cstdint>

namespace mixer {

// The record that all inputs without one of their own share. It is not written to the application file.
inline constexpr int kSpareInputIndex = 178;

int GetInputIndexForTAppset(std::uint8_t co);
// 0xFF from the spare index on.
std::uint8_t GetInputCoOfIndex(int index);

// An internal source that can be keyed: the environment file holds its key data, and nothing else.
bool InputContainsAmericanizeKeyData(std::uint8_t co);

}  // namespace mixer
