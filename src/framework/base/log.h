// The framework log: a ring that any task or interrupt routine may write without waiting, and that the task
// "tLogging" drains to the console once logPrintEnable has been called.
#pragma once

#include "framework/base/types.h"

#include <cstddef>

namespace rse {

constexpr std::size_t kLogBufferSize = 4000;

// Formats at most 99 characters into the ring. Gives -1 if the ring had to be cleared for them.
[[gnu::format(printf, 1, 2)]] int logPrintf(const char* format, ...);

// Appends the first 200 characters of `text`.
int logBufferEntry(const char* text);

// Logs each byte with `format`.
void LogBytes(const char* format, ByteSpan bytes);

// The byte list of the message dumps, eight to a line.
void LogByteRows(ByteSpan bytes);

// Logs `bytes` as text between double quotes, however long they are.
void LogQuoted(ByteSpan bytes);

void logPrintEnable();
void logPrintDisable();

int StartLoggingTask();

}  // namespace rse
