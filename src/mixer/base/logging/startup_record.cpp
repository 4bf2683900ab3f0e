#include "mixer/base/logging/startup_record.h"

#include "platform/board/memory.h"

#include <cstdarg>
#include <cstdio>

namespace mixer {

StartupRecord& StartupRecord::Get()
{
    return *reinterpret_cast<StartupRecord*>(os::pBufferedSRAMStart);
}

void StartupRecord::SetStep(const char* name)
{
    std::snprintf(step.data(), step.size(), "%s", name);
    subStep.front() = '\0';
    detail.front() = '\0';
}

void StartupRecord::SetSubStep(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(subStep.data(), subStep.size(), format, arguments);
    va_end(arguments);
    detail.front() = '\0';
}

}  // namespace mixer
