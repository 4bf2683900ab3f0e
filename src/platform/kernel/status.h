// The result codes, time-outs and error numbers of platform calls.
#pragma once

#include <cstdint>

namespace os {

using STATUS = int;

inline constexpr STATUS OK = 0;
inline constexpr STATUS ERROR = -1;

// An argument that carries either a number or a pointer.
using Arg = std::intptr_t;

// Time-outs count ticks.
inline constexpr int NO_WAIT = 0;
inline constexpr int WAIT_FOREVER = -1;

// Error numbers beyond those of <cerrno>: the library in the upper half, the reason in the lower.
inline constexpr int S_taskLib_NAME_NOT_FOUND = 0x030065;
inline constexpr int S_taskLib_ILLEGAL_PRIORITY = 0x03006D;
inline constexpr int S_memLib_NOT_ENOUGH_MEMORY = 0x110001;
inline constexpr int S_memLib_BLOCK_ERROR = 0x110003;
inline constexpr int S_semLib_INVALID_OPERATION = 0x160068;
inline constexpr int S_symLib_SYMBOL_NOT_FOUND = 0x1C0001;
inline constexpr int S_objLib_OBJ_ID_ERROR = 0x3D0001;
inline constexpr int S_objLib_OBJ_UNAVAILABLE = 0x3D0002;
inline constexpr int S_objLib_OBJ_DELETED = 0x3D0003;
inline constexpr int S_objLib_OBJ_TIMEOUT = 0x3D0004;
inline constexpr int S_msgQLib_INVALID_MSG_LENGTH = 0x410001;
inline constexpr int S_intLib_NOT_ISR_CALLABLE = 0x430001;

// `errno` is kept for each task, so these are the same as using it directly.
int errnoGet();
STATUS errnoSet(int number);

// Sets `errno` and returns ERROR.
STATUS failWith(int number);

// The text for an error number of either kind.
const char* errorText(int number);

}  // namespace os
