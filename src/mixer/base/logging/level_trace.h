// A console trace that one integer shell variable switches: 0 is off, and each line names the level from
// which it shows. Areas keep their own variable, so the shell names stay theirs; any task may print.
#pragma once

namespace mixer {

class CLevelTrace
{
public:
    constexpr explicit CLevelTrace(const int& traceLevel) : m_traceLevel(&traceLevel) {}

    // Prints when the trace level is at least `level`.
    [[gnu::format(printf, 3, 4)]] void operator()(int level, const char* format, ...) const;

private:
    const int* m_traceLevel = nullptr;
};

}  // namespace mixer
