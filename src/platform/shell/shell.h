// The target shell. A line is `name argument, argument`, `name(argument, argument)`, `variable`,
// `variable = value` or `< script`, and may end in `> file`. Commands run in the calling task.
#pragma once

#include "platform/kernel/status.h"

#include <cstdint>

namespace os {

// Runs one line and prints its value. ERROR when the line could not be run; `value` gets the result.
STATUS execute(const char* line, std::int64_t* value = nullptr);

// Runs a file line by line, echoing each. ERROR when it cannot be read, was aborted or had a bad line.
STATUS shellScriptRun(const char* path);
// Ends the scripts that the calling task is running, after the current line.
void shellScriptAbort();

// Starts "tShell", which runs the lines of standard input until that ends.
STATUS shellStart();
// Deletes that task, in the middle of a command if need be.
void shellStop();

}  // namespace os
