#include "platform/kernel/host.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/host_events.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/scheduler.h"

#include <cerrno>
#include <map>
#include <poll.h>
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

int hostCall(const std::function<int()>& call)
{
    const int done = clockIsVirtual() ? -1 : eventfd(0, EFD_CLOEXEC);
    if (done < 0) {
        return call();
    }

    int result = 0;
    int error = 0;
    {
        const AtExit closeEvent{[done] { ::close(done); }};
        const std::jthread worker([&] {
            result = call();
            error = errno;
            eventfd_write(done, 1);
        });
        hostWaitReadable(done, WAIT_FOREVER);
    }
    errno = error;
    return result;
}

}  // namespace os
