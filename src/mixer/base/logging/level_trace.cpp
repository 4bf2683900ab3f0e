#include "mixer/base/logging/level_trace.h"

#include "platform/io/console.h"

#include <cstdarg>

namespace mixer {

void CLevelTrace::operator()(int level, const char* format, ...) const
{
    if (*m_traceLevel < level) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    os::vprintf(format, arguments);
    va_end(arguments);
}

}  // namespace mixer
