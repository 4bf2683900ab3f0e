// What the frame benchmark measures report, and small statistics over samples. Each measure runs in a process
// of its own, so the lines go to the file named by FRAME_BENCH_REPORT, where bench/run collects them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// One row of the table: what was measured, beside what it must reach.
void Report(const std::string& measure, const std::string& measured, const std::string& target, bool reached);

// The value below which `fraction` of the samples lie; 0 for none.
double Percentile(std::vector<double> samples, double fraction);
double Mean(const std::vector<double>& samples);

// Seconds of processor time that the whole process has used, every thread included.
double ProcessCpuSeconds();
// Seconds on the host's monotonic clock.
double Now();
// The resident set and the bytes that the allocator has handed out, both in bytes.
std::int64_t ResidentBytes();
std::int64_t HeapBytes();
// Gathers what the process has freed and hands what it can back to the system, so that the allocator does
// that work now and not at some later allocation inside a measure.
void SettleHeap();

std::string Milliseconds(double seconds);
std::string Rate(double perSecond);
std::string Megabytes(std::int64_t bytes);

// A whole number from the environment, or `fallback`.
long Setting(const char* name, long fallback);

}  // namespace bench
