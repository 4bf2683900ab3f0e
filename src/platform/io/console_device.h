// The console: the process's standard input and output, or a test's strings. Not for modules.
#pragma once

#include "platform/io/channel.h"

#include <functional>
#include <string_view>

namespace os {

std::shared_ptr<Channel> MakeConsoleChannel();

// Sends console output to `sink`, and takes input from consoleType only. Null goes back to the host.
void consoleRedirect(std::function<void(std::string_view)> sink);
void consoleType(std::string_view text);

// Whether a person is typing: input and output are a terminal, and the frame is in its foreground.
bool consoleIsTerminal();

}  // namespace os
