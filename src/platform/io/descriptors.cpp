// The table of open descriptors, and the calls that only pass through it.

#include "platform/io/channel.h"
#include "platform/io/console.h"
#include "platform/io/console_device.h"
#include "platform/io/io.h"
#include "platform/io/name_space.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/system_clock.h"
#include "platform/shell/command.h"

#include <cerrno>
#include <climits>
#include <utility>

namespace os {
namespace {

constexpr int kConsoleFd = 3;

struct Descriptor
{
    std::shared_ptr<Channel> channel;
    std::string name;
};

struct Descriptors
{
    // Numbers 0 to 2 stay empty: they stand for other descriptors.
    std::vector<Descriptor> table{{}, {}, {}, {MakeConsoleChannel(), "/console"}};
    std::array<int, 3> globalStdFds{kConsoleFd, kConsoleFd, kConsoleFd};
};

struct Selecters : WaitQueue
{
};

bool IsStdFd(int fd)
{
    return fd >= STD_IN && fd <= STD_ERR;
}

int Resolve(int fd)
{
    if (IsStdFd(fd) && !intContext()) {
        fd = Scheduler::Get().Current().stdFds[fd];
    }
    return IsStdFd(fd) ? Immortal<Descriptors>().globalStdFds[fd] : fd;
}

std::shared_ptr<Channel> EnterAndFind(int fd)
{
    taskPreemptionPoint();
    return fdChannel(fd);
}

// A descriptor that is not open counts, so that the caller's read finds the error.
bool IsReadable(int fd)
{
    const auto channel = fdChannel(fd);
    return !channel || channel->Readable();
}

// OK once the condition holds; ERROR when the time is up.
template <class Condition>
STATUS AwaitInput(int timeout, Condition condition)
{
    const Deadline deadline(timeout);
    while (!condition()) {
        if (Immortal<Selecters>().Wait(deadline) == ERROR) {
            return ERROR;
        }
    }
    return OK;
}

int TicksOf(const timeval* timeout)
{
    constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
    if (!timeout) {
        return WAIT_FOREVER;
    }
    const std::int64_t seconds = std::clamp<std::int64_t>(timeout->tv_sec, 0, INT_MAX);
    const std::int64_t microseconds =
        seconds * kMicrosecondsPerSecond + std::max<std::int64_t>(timeout->tv_usec, 0);
    // The call that asks has entered the kernel already.
    const std::int64_t ticks =
        (microseconds * SystemClock::Get().rate + kMicrosecondsPerSecond - 1) / kMicrosecondsPerSecond;
    return static_cast<int>(std::min<std::int64_t>(ticks, INT_MAX));
}

std::vector<int> Members(const fd_set* set, int width)
{
    std::vector<int> members;
    for (int fd = 0; set && fd < std::min(width, FD_SETSIZE); ++fd) {
        if (FD_ISSET(fd, set)) {
            members.push_back(fd);
        }
    }
    return members;
}

void ShowDescriptors()
{
    const std::vector<Descriptor> table = Immortal<Descriptors>().table;
    for (std::size_t fd = 0; fd < table.size(); ++fd) {
        if (table[fd].channel) {
            printf("%4zu %s\n", fd, table[fd].name.c_str());
        }
    }
}
SHELL_COMMAND_AS("iosFdShow", &ShowDescriptors, "the open descriptors");

// Both selects, once the kernel was entered.
int SelectWithin(int width, fd_set* readFds, fd_set* writeFds, fd_set* exceptFds, int ticks)
{
    const std::vector<int> watched = Members(readFds, width);
    if (!std::ranges::all_of(watched, [](int fd) { return fdChannel(fd) != nullptr; })) {
        return ERROR;
    }

    auto ready = static_cast<int>(Members(writeFds, width).size());
    AwaitInput(ticks, [&] { return ready > 0 || std::ranges::any_of(watched, IsReadable); });
    for (const int fd : watched) {
        if (IsReadable(fd)) {
            ++ready;
        } else {
            FD_CLR(fd, readFds);
        }
    }
    if (exceptFds) {
        FD_ZERO(exceptFds);
    }
    return ready;
}

}  // namespace

void CloseAllDescriptors()
{
    Descriptors& descriptors = Immortal<Descriptors>();
    for (int fd = kConsoleFd + 1; std::cmp_less(fd, descriptors.table.size()); ++fd) {
        close(fd);
    }
    descriptors = Descriptors();
}

int Channel::Read(void*, std::size_t)
{
    return failWith(ENOTSUP);
}

int Channel::Write(const void*, std::size_t)
{
    return failWith(ENOTSUP);
}

int Channel::Ioctl(int, Arg)
{
    return failWith(ENOTSUP);
}

int fdAllocate(std::shared_ptr<Channel> channel, std::string name)
{
    auto& table = Immortal<Descriptors>().table;
    auto slot = std::find_if(table.begin() + kConsoleFd, table.end(),
                             [](const auto& entry) { return !entry.channel; });
    if (slot == table.end()) {
        if (table.size() >= FD_SETSIZE) {
            channel->Close();
            return failWith(EMFILE);
        }
        slot = table.emplace(slot);
    }
    *slot = {std::move(channel), std::move(name)};
    return static_cast<int>(slot - table.begin());
}

std::shared_ptr<Channel> fdChannel(int fd)
{
    const auto& table = Immortal<Descriptors>().table;
    const auto index = static_cast<std::size_t>(Resolve(fd));
    if (index < table.size() && table[index].channel) {
        return table[index].channel;
    }
    errno = EBADF;
    return nullptr;
}

STATUS close(int fd)
{
    const auto channel = fd > kConsoleFd ? fdChannel(fd) : nullptr;
    if (!channel) {
        return failWith(EBADF);
    }
    Immortal<Descriptors>().table[fd] = {};
    const STATUS status = channel->Close();
    selectWakeup();
    return status;
}

int read(int fd, void* buffer, std::size_t size)
{
    const auto channel = EnterAndFind(fd);
    return channel ? channel->Read(buffer, std::min<std::size_t>(size, INT_MAX)) : ERROR;
}

int write(int fd, const void* data, std::size_t size)
{
    const auto channel = EnterAndFind(fd);
    return channel ? channel->Write(data, std::min<std::size_t>(size, INT_MAX)) : ERROR;
}

int ioctl(int fd, int request, Arg argument)
{
    const auto channel = EnterAndFind(fd);
    return channel ? channel->Ioctl(request, argument) : ERROR;
}

int lseek(int fd, int offset, int whence)
{
    std::int64_t position = offset;
    if (whence == SEEK_CUR || whence == SEEK_END) {
        const int current = ioctl(fd, FIOWHERE);
        if (current == ERROR) {
            return ERROR;
        }
        position += current;
    }
    if (whence == SEEK_END) {
        FileStatus status{};
        if (os::fstat(fd, &status) == ERROR) {
            return ERROR;
        }
        position = status.st_size + offset;
    }
    if (position < 0 || position > INT_MAX) {
        return failWith(EINVAL);
    }
    return ioctl(fd, FIOSEEK, position) == ERROR ? ERROR : static_cast<int>(position);
}

STATUS fsync(int fd)
{
    return ioctl(fd, FIOSYNC);
}

void selectWakeup()
{
    Immortal<Selecters>().WakeAll();
}

int waitReadable(int fd, int timeout)
{
    if (!EnterAndFind(fd)) {
        return ERROR;
    }
    return AwaitInput(timeout, [fd] { return IsReadable(fd); }) == OK ? 1 : 0;
}

int select(int width, fd_set* readFds, fd_set* writeFds, fd_set* exceptFds, const timeval* timeout)
{
    taskPreemptionPoint();
    return SelectWithin(width, readFds, writeFds, exceptFds, TicksOf(timeout));
}

int selectTicks(int width, fd_set* readFds, fd_set* writeFds, fd_set* exceptFds, int ticks)
{
    taskPreemptionPoint();
    return SelectWithin(width, readFds, writeFds, exceptFds, ticks < 0 ? WAIT_FOREVER : ticks);
}

int ioGlobalStdGet(int stdFd)
{
    return IsStdFd(stdFd) ? Immortal<Descriptors>().globalStdFds[stdFd] : ERROR;
}

void ioGlobalStdSet(int stdFd, int fd)
{
    if (IsStdFd(stdFd)) {
        Immortal<Descriptors>().globalStdFds[stdFd] = Resolve(fd);
    }
}

int ioTaskStdGet(int id, int stdFd)
{
    const Task* task = Scheduler::Get().Find(id);
    return task && IsStdFd(stdFd) ? task->stdFds[stdFd] : ERROR;
}

void ioTaskStdSet(int id, int stdFd, int fd)
{
    Task* task = Scheduler::Get().Find(id);
    if (task && IsStdFd(stdFd)) {
        task->stdFds[stdFd] = fd;
    }
}

}  // namespace os
