#include "platform/kernel/host.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/host_events.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/scheduler.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace os {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

struct Watches : std::map<int, std::function<void()>>
{
};

const Service kService{Stage::Kernel, nullptr, [] { Immortal<Watches>().clear(); }};

// Undoes something at the end of a scope, also when the task is deleted while it waits there.
template <class Action>
struct AtExit
{
    Action action;
    ~AtExit() { action(); }
};
template <class Action>
AtExit(Action) -> AtExit<Action>;

}  // namespace

void hostWatch(int hostFd, std::function<void()> onReadable)
{
    Immortal<Watches>()[hostFd] = std::move(onReadable);
}

void hostUnwatch(int hostFd)
{
    Immortal<Watches>().erase(hostFd);
}

void PollHost(std::int64_t nanoseconds)
{
    Watches& watches = Immortal<Watches>();
    if (watches.empty() && nanoseconds == 0) {
        return;
    }

    const Scheduler::Interrupt interrupt;
    std::vector<pollfd> descriptors;
    for (const auto& watch : watches) {
        descriptors.push_back({watch.first, POLLIN, 0});
    }
    const timespec timeout{nanoseconds / kNanosecondsPerSecond, nanoseconds % kNanosecondsPerSecond};
    if (ppoll(descriptors.data(), descriptors.size(), &timeout, nullptr) <= 0) {
        return;
    }

    for (const pollfd& descriptor : descriptors) {
        const auto watch = watches.find(descriptor.fd);
        if (descriptor.revents == 0 || watch == watches.end()) {
            continue;
        }
        const std::function<void()> routine = watch->second;  // it may unwatch itself
        routine();
    }
}

STATUS hostWaitReadable(int hostFd, int timeout)
{
    Scheduler::Get().Enter();
    pollfd descriptor{hostFd, POLLIN, 0};
    if (poll(&descriptor, 1, 0) > 0) {
        return OK;
    }

    WaitQueue waiter;
    hostWatch(hostFd, [&waiter, hostFd] {
        hostUnwatch(hostFd);
        waiter.ReleaseAll();
    });
    const AtExit unwatch{[hostFd] { hostUnwatch(hostFd); }};
    return waiter.Wait(timeout);
}

namespace {

std::atomic<void (*)()> callDelay{nullptr};

int RunCall(const std::function<int()>& call)
{
    if (void (*delay)() = callDelay.load(std::memory_order_acquire)) {
        delay();
    }
    return call();
}

// A call that runs aside. The worker and the task that waits for it share it: a task deleted meanwhile lets
// go of it without waiting, and the worker ends the call alone.
struct HostCall
{
    std::function<int()> call;
    std::function<void(int)> discard;  // gets the result that nobody takes
    int result = 0;
    int error = 0;
    std::atomic<bool> done{false};  // set once `result` and `error` hold
    bool abandoned = false;         // under the worker's mutex
    WaitQueue* waiter = nullptr;    // only the kernel's thread touches it
};

// Both sides spin this long before they sleep: a task's calls in a row, such as the blocks of a copy, then
// pass without waking a thread each time.
constexpr std::chrono::microseconds kWorkerSpin{20};

void Pause()
{
#if defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

std::atomic<bool>& HostRealTime()
{
    static std::atomic<bool> realTime{false};
    return realTime;
}

// The thread that makes the calls, one at a time and in the order in which they came, as a disk takes them:
// no call that runs here overtakes another, so a write and the quota count before it stay one step. It never
// touches the platform; what it finishes it counts, and the kernel readies the waiting tasks at its next
// platform call or on the event descriptor.
class HostWorker
{
public:
    HostWorker() : m_doneFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_owner(getpid())
    {
        if (m_doneFd >= 0) {
            m_thread = std::thread([this] { Run(); });
            m_thread.detach();  // it lives as long as the process
        }
    }

    bool Works() const { return m_doneFd >= 0; }
    int DoneFd() const { return m_doneFd; }
    pid_t Owner() const { return m_owner; }

    void Queue(std::shared_ptr<HostCall> call)
    {
        const std::scoped_lock lock(m_mutex);
        m_queue.push_back(std::move(call));
        m_pending.fetch_add(1, std::memory_order_release);
        m_queued.fetch_add(1, std::memory_order_release);
        m_work.notify_one();
    }

    // True when the call was done within `wait`.
    static bool AwaitDone(const HostCall& call, std::chrono::nanoseconds wait)
    {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (!IsDone(call)) {
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
            Pause();
        }
        return true;
    }
    // The caller leaves: a call that is not done yet is the worker's alone, which discards its result. False
    // when it was done already.
    bool Abandon(HostCall& call)
    {
        const std::scoped_lock lock(m_mutex);
        call.abandoned = !IsDone(call);
        return call.abandoned;
    }
    static bool IsDone(const HostCall& call) { return call.done.load(std::memory_order_acquire); }

    // No call waits or runs. Only the kernel's thread gives calls, so this stays true until it gives one.
    bool Idle() const { return m_pending.load(std::memory_order_acquire) == 0; }

    // Changes whenever a call is done.
    std::uint64_t Finished() const { return m_finishedCount.load(std::memory_order_acquire); }

private:
    [[noreturn]] void Run()
    {
        bool realTime = false;
        for (;;) {
            std::shared_ptr<HostCall> call = Next();
            FollowScheduling(realTime);
            errno = call->error;  // a call that succeeds leaves the caller's errno as it was
            const int result = RunCall(call->call);
            call->error = errno;
            call->result = result;
            bool abandoned = false;
            {
                const std::scoped_lock lock(m_mutex);
                call->done.store(true, std::memory_order_release);
                abandoned = call->abandoned;
            }
            if (abandoned && call->discard) {
                call->discard(result);
            }
            call.reset();  // what the call held goes here when its task has gone
            m_pending.fetch_sub(1, std::memory_order_release);
            m_finishedCount.fetch_add(1, std::memory_order_release);
            eventfd_write(m_doneFd, 1);
        }
    }

    // Takes the priority of the thread that runs the tasks, or gives it back, when that changed. A host that
    // refuses leaves the thread as it is, and it does not ask again until the priority changes once more.
    static void FollowScheduling(bool& realTime)
    {
        const bool wanted = HostRealTime().load(std::memory_order_acquire);
        if (wanted == realTime) {
            return;
        }
        realTime = wanted;
        sched_param param{};
        param.sched_priority = wanted ? sched_get_priority_min(SCHED_RR) : 0;
        sched_setscheduler(0, wanted ? SCHED_RR : SCHED_OTHER, &param);
    }

    std::shared_ptr<HostCall> Next()
    {
        const auto until = std::chrono::steady_clock::now() + kWorkerSpin;
        while (m_queued.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
            Pause();
        }
        std::unique_lock lock(m_mutex);
        m_work.wait(lock, [this] { return !m_queue.empty(); });
        std::shared_ptr<HostCall> call = std::move(m_queue.front());
        m_queue.pop_front();
        m_queued.fetch_sub(1, std::memory_order_relaxed);
        return call;
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::deque<std::shared_ptr<HostCall>> m_queue;
    std::atomic<int> m_queued{0};
    std::atomic<int> m_pending{0};  // queued or running
    std::atomic<std::uint64_t> m_finishedCount{0};
    int m_doneFd = -1;
    pid_t m_owner = 0;
    std::thread m_thread;
};

HostWorker*& TheWorker()
{
    static HostWorker* worker = nullptr;
    return worker;
}

// A child process that the platform forked has no worker thread of its own; it starts one. The parent's
// stays.
HostWorker* Worker()
{
    HostWorker*& worker = TheWorker();
    if (!worker || worker->Owner() != getpid()) {
        worker = new HostWorker();  // never deleted: its thread may outlive the platform
    }
    return worker->Works() ? worker : nullptr;
}

// The worker of this process if it has started one, else null.
HostWorker* StartedWorker()
{
    HostWorker* worker = TheWorker();
    return worker && worker->Owner() == getpid() && worker->Works() ? worker : nullptr;
}

// The calls whose tasks wait for them. Only the kernel's thread touches this.
struct WaitingHostCalls : std::vector<std::shared_ptr<HostCall>>
{
    std::uint64_t seen = 0;
};

// Short calls, most of them, end within this: the task then goes on without a switch, and a tick that falls
// due meanwhile comes this much late at most.
constexpr std::chrono::microseconds kShortCall{50};

void ReleaseFinished(HostWorker& worker)
{
    WaitingHostCalls& waiting = Immortal<WaitingHostCalls>();
    waiting.seen = worker.Finished();
    for (const std::shared_ptr<HostCall>& call : std::vector<std::shared_ptr<HostCall>>(waiting)) {
        if (HostWorker::IsDone(*call)) {
            std::erase(waiting, call);
            call->waiter->ReleaseAll();
        }
    }
}

// Runs in place where the task cannot wait, or must not let others run: before the platform or after it, at
// interrupt level, under the task or interrupt lock, and in a task that is being deleted. On the virtual
// clock too, so that its runs stay the same.
bool RunsInPlace()
{
    if (clockIsVirtual() || !platformRunning()) {
        return true;
    }
    Scheduler& scheduler = Scheduler::Get();
    const Task& self = scheduler.Current();
    return scheduler.InInterrupt() || self.taskLocks > 0 || self.intLocks > 0 || self.dying;
}

}  // namespace

void CollectHostCalls()
{
    WaitingHostCalls& waiting = Immortal<WaitingHostCalls>();
    if (waiting.empty()) {
        return;
    }
    HostWorker* worker = Worker();
    if (!worker || worker->Finished() == waiting.seen) {
        return;
    }
    const Scheduler::Interrupt interrupt;
    ReleaseFinished(*worker);
}

void HostRealTimeSet(bool realTime)
{
    HostRealTime().store(realTime, std::memory_order_release);
}

void hostCallDelaySet(void (*delay)())
{
    callDelay.store(delay, std::memory_order_release);
}

bool hostCallRunsInPlace()
{
    return RunsInPlace() || !Worker();
}

int hostCall(std::function<int()> call, std::function<void(int)> discard)
{
    HostWorker* worker = RunsInPlace() ? nullptr : Worker();
    if (!worker) {
        return RunCall(call);
    }

    const auto request = std::make_shared<HostCall>();
    request->call = std::move(call);
    request->discard = std::move(discard);
    request->error = errno;
    worker->Queue(request);
    if (!HostWorker::AwaitDone(*request, kShortCall)) {
        WaitQueue waiter;
        request->waiter = &waiter;
        Immortal<WaitingHostCalls>().push_back(request);
        // A task deleted meanwhile leaves at once: the worker holds all that the call uses, ends it on its
        // own and discards the result, and touches nothing of the task's.
        bool taken = false;
        const int doneFd = worker->DoneFd();
        const AtExit leave{[worker, doneFd, &request, &taken] {
            WaitingHostCalls& waiting = Immortal<WaitingHostCalls>();
            std::erase(waiting, request);
            if (waiting.empty()) {
                hostUnwatch(doneFd);
            }
            request->waiter = nullptr;
            if (!taken && !worker->Abandon(*request) && request->discard) {
                request->discard(request->result);
            }
        }};
        hostWatch(doneFd, [worker, doneFd] {
            eventfd_t count = 0;
            eventfd_read(doneFd, &count);
            ReleaseFinished(*worker);
        });
        while (!HostWorker::IsDone(*request)) {
            if (Scheduler::Get().Current().dying) {
                return failWith(S_objLib_OBJ_DELETED);  // a destructor that waits cannot wait for this either
            }
            waiter.Wait(WAIT_FOREVER);
        }
        taken = true;
    }
    errno = request->error;
    return request->result;
}

void hostCallAfterOthers(std::function<void()> call)
{
    HostWorker* worker = clockIsVirtual() ? nullptr : StartedWorker();
    if (!worker || worker->Idle()) {
        call();
        return;
    }
    const auto request = std::make_shared<HostCall>();
    request->call = [call = std::move(call)] {
        call();
        return 0;
    };
    request->abandoned = true;
    worker->Queue(request);
}

}  // namespace os
