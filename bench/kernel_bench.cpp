// What the kernel's most frequent operations cost.

#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"

#include <benchmark/benchmark.h>

namespace {

void MutexWithoutContention(benchmark::State& state)
{
    const os::SEM_ID mutex = os::semMCreate(os::SEM_Q_PRIORITY | os::SEM_INVERSION_SAFE);
    for (auto _ : state)
        const os::SemGuard held(mutex);
    os::semDelete(mutex);
}
BENCHMARK(MutexWithoutContention);

void SwitchToAnotherTaskAndBack(benchmark::State& state)
{
    const os::SEM_ID signal = os::semBCreate(os::SEM_Q_FIFO, os::SEM_EMPTY);
    // At the most urgent priority the waiter preempts the measured task at each give, then blocks
    // again on its next take, so one iteration covers a switch there and a switch back.
    os::taskSpawn("tWaiter", os::kMostUrgentPriority, 0, 0, [signal] {
        while (os::semTake(signal, os::WAIT_FOREVER) == os::OK) {
        }
    });
    for (auto _ : state)
        os::semGive(signal);
    // The waiter's loop ends only when a take returns something other than OK, and deleting the
    // semaphore is what ends its wait.
    os::semDelete(signal);
}
BENCHMARK(SwitchToAnotherTaskAndBack);

}  // namespace
