// The names that are registered with the shell. Private to the platform.
#pragma once

#include "platform/shell/command.h"

#include <string>
#include <string_view>
#include <vector>

namespace os::shell {

struct Registration
{
    const Symbol* symbol = nullptr;
    std::string module;
};

// In the order of registration.
const std::vector<Registration>& Registrations();

// By "name" or "module:name"; null when there is none.
const Symbol* FindSymbol(std::string_view name);

// Names the module whose static objects register from now on, and returns the previous name.
std::string SetRegisteringModule(std::string module);

}  // namespace os::shell
