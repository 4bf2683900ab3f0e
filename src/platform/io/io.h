// Descriptors: files on the drives, installed devices, sockets and the console behind one set of calls.
//
// A path is absolute ("/flash/appli/x") or relative to the current directory, and cannot leave the frame's
// drives. Names on a drive are found whatever their case. Flags are those of <fcntl.h>.
#pragma once

#include "platform/kernel/status.h"

#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <sys/select.h>

// The host's requests of the same names have other numbers.
#undef FIONREAD
#undef FIONBIO

namespace os {

inline constexpr int STD_IN = 0;
inline constexpr int STD_OUT = 1;
inline constexpr int STD_ERR = 2;

// Control requests, with their arguments.
inline constexpr int FIONREAD = 1;  // int*: bytes left to read
inline constexpr int FIOFLUSH = 2;
inline constexpr int FIOBAUDRATE = 4;      // the rate
inline constexpr int FIOSEEK = 7;          // the position from the start
inline constexpr int FIOWHERE = 8;         // returns the position
inline constexpr int FIONBIO = 16;         // int*: not 0 for calls that never wait
inline constexpr int FIOGETNAME = 18;      // char[kMaxPathSize]
inline constexpr int FIOSYNC = 21;         // returns once the data is safe from a power cut
inline constexpr int FIOREADDIR = 37;      // DIR*, see directory.h
inline constexpr int FIOFSTATGET = 38;     // FileStatus*, see directory.h
inline constexpr int FIOTRUNC = 42;        // the new length of a file
inline constexpr int FIOTIMESET = 44;      // const FileStatus*: its access and modification times
inline constexpr int FIOABORT = 100;       // the transfer broke off: a device must not apply what it has got
inline constexpr int FIOINODETONAME = 45;  // InodeName*, see directory.h

// Longest path, with its terminator.
inline constexpr std::size_t kMaxPathSize = 256;

// O_CREAT also empties a file that exists, unless O_APPEND is given. `mode` only reaches device drivers.
int open(const char* path, int flags, int mode = 0);
int creat(const char* path, int flags);
STATUS close(int fd);
// The number of bytes moved, or ERROR.
int read(int fd, void* buffer, std::size_t size);
int write(int fd, const void* data, std::size_t size);
// The new position, or ERROR.
int lseek(int fd, int offset, int whence);
int ioctl(int fd, int request, Arg argument = 0);
STATUS fsync(int fd);

template <class T>
int ioctl(int fd, int request, T* argument)
{
    return ioctl(fd, request, reinterpret_cast<Arg>(argument));
}

// Waits until a descriptor of `readFds` has input; returns how many are ready, 0 on time-out, or ERROR.
// Writing never waits, so all of `writeFds` are ready. The time is rounded up to ticks; null is for ever.
int select(int width, fd_set* readFds, fd_set* writeFds, fd_set* exceptFds, const timeval* timeout);
// The same with the time-out in ticks, WAIT_FOREVER for ever.
int selectTicks(int width, fd_set* readFds, fd_set* writeFds, fd_set* exceptFds, int ticks);
// The same for one descriptor and a time-out in ticks: 1, 0 or ERROR.
int waitReadable(int fd, int timeout);

// Where descriptors 0 to 2 lead: for all tasks, and for one (0 is the caller). Setting a task's descriptor
// to its own number (1 to 1) makes it follow the global one again.
int ioGlobalStdGet(int stdFd);
void ioGlobalStdSet(int stdFd, int fd);
int ioTaskStdGet(int task, int stdFd);
void ioTaskStdSet(int task, int stdFd, int fd);

// Closes a descriptor at the end of a scope.
class UniqueFd
{
public:
    explicit UniqueFd(int fd = ERROR) : m_fd(fd) {}
    ~UniqueFd() { Close(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    explicit operator bool() const { return m_fd >= 0; }
    int Get() const { return m_fd; }

    // For callers that need the result; a device may do its real work on closing.
    STATUS Close()
    {
        const int fd = m_fd;
        m_fd = ERROR;
        return fd >= 0 ? close(fd) : ERROR;
    }

private:
    int m_fd = ERROR;
};

}  // namespace os
