// The route of all diagnostic text: the console, a file on the RAM disk, or nowhere (until DebugInit).
// Objects decide for themselves whether to print. Any task may call; lines of different tasks may interleave.
#pragma once

#include <cstddef>

namespace mixer {

// Sends the output to the console.
int DebugInit();

[[gnu::format(printf, 1, 2)]] void DebugPrint(const char* format, ...);

// Shell command: sends the output to /ramdisk/<name>, or back to the console for a null name.
int DebugLog(const char* name);

// Replaces control characters and bytes from 0x80 on. Gives -1 if there were any, else 0.
int FilterBuffer(void* buffer, char replacement, std::size_t length);

// Says where the previous start got stuck, if it did. Mode 1 prints the record in any case.
int DebugStartupInfo(int mode);

}  // namespace mixer
