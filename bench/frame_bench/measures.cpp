/*
 * Turns clock, memory and environment readings of the host into numbers and text for the benchmark
 * table. Measures collect samples, reduce them with Percentile or Mean, format them with the unit
 * helpers and hand the finished texts to Report, which writes one row a call. Nothing is kept
 * between calls.
 */
#include "measures.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <numeric>
#include <sstream>

namespace bench {
namespace {

double Seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string Format(const char* format, double value)
{
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}

}  // namespace

// The four columns are separated by tabs. `reached` only fills the last one; a missed target does
// not make the test fail here.
void Report(const std::string& measure, const std::string& measured, const std::string& target, bool reached)
{
    const std::string line =
        measure + '\t' + measured + '\t' + target + '\t' + (reached ? "yes" : "NO") + '\n';
    const char* file = std::getenv("FRAME_BENCH_REPORT");
    if (file == nullptr) {
        std::cout << line << std::flush;
        return;
    }
    // Opened for appending and closed again by each call, so rows from processes that run one
    // after another add up in one file.
    std::ofstream(file, std::ios::app) << line;
}

// Takes the nearest rank, without interpolation; `fraction` must lie from 0 to 1. With 5 samples,
// 0.99 gives 0.99 * 4 + 0.5 = 4.46, so rank 4, the largest. The samples are a copy because
// nth_element reorders them.
double Percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty()) {
        return 0;
    }
    const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(rank), samples.end());
    return samples[rank];
}

double Mean(const std::vector<double>& samples)
{
    if (samples.empty()) {
        return 0;
    }
    return std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
}

double ProcessCpuSeconds()
{
    return Seconds(CLOCK_PROCESS_CPUTIME_ID);
}

double Now()
{
    return Seconds(CLOCK_MONOTONIC);
}

std::int64_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            std::istringstream fields(line.substr(6));
            std::int64_t kilobytes = 0;
            fields >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

std::int64_t HeapBytes()
{
    return static_cast<std::int64_t>(mallinfo2().uordblks);
}

void SettleHeap()
{
    malloc_trim(0);
}

std::string Milliseconds(double seconds)
{
    return Format("%.3f ms", seconds * 1e3);
}

std::string Rate(double perSecond)
{
    return Format("%.0f/s", perSecond);
}

std::string Megabytes(std::int64_t bytes)
{
    return Format("%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

long Setting(const char* name, long fallback)
{
    // The fallback serves only an unset variable; a set one without leading digits gives 0.
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtol(text, nullptr, 10) : fallback;
}

}  // namespace bench
