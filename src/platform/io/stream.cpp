/*
 * Puts C library streams on top of frame descriptors, so that the <cstdio> calls end in the
 * platform's own read, write, lseek and close. fopen opens a descriptor and hands it to fdopen,
 * which ties it to a FILE through a Stream kept in a shared table; CloseStream takes it out again.
 * readFile and writeFile work on descriptors directly, without a stream.
 */
#include "platform/io/stream.h"

#include "platform/io/channel.h"
#include "platform/io/io.h"
#include "platform/kernel/handle_table.h"

#include <cerrno>
#include <cstring>
#include <map>

namespace os {
namespace {

// What the C library hands back to the routines below.
struct Stream
{
    int fd = ERROR;
    std::weak_ptr<Channel> channel;
    std::FILE* file = nullptr;

    // ERROR once the descriptor was closed behind the stream: its number may belong to another file by now.
    int Fd() const { return !channel.expired() && fdChannel(fd) == channel.lock() ? fd : ERROR; }
};

struct Streams : std::map<std::FILE*, std::unique_ptr<Stream>>
{
};

ssize_t ReadStream(void* stream, char* buffer, std::size_t size)
{
    return read(static_cast<Stream*>(stream)->Fd(), buffer, size);
}

// The library expects 0 for a failed write, never a negative count.
ssize_t WriteStream(void* stream, const char* data, std::size_t size)
{
    return std::max(write(static_cast<Stream*>(stream)->Fd(), data, size), 0);
}

int SeekStream(void* stream, off64_t* offset, int whence)
{
    const int position = lseek(static_cast<Stream*>(stream)->Fd(), static_cast<int>(*offset), whence);
    if (position == ERROR) {
        return errno == ENOTSUP ? failWith(ESPIPE) : ERROR;  // the library forgives only this one
    }
    *offset = position;
    return OK;
}

int CloseStream(void* cookie)
{
    const auto* stream = static_cast<Stream*>(cookie);
    // Must come before the erase, which frees the Stream. If the descriptor was closed meanwhile,
    // this is ERROR, and the file that now has its number stays open.
    const int fd = stream->Fd();
    Immortal<Streams>().erase(stream->file);
    return close(fd);
}

// Looks at the first letter and a "+" anywhere, so "rb+" gives O_RDWR and a "b" changes nothing.
// Other letters and an empty mode give ERROR.
int FlagsOf(const char* mode)
{
    const bool both = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'r':
        return both ? O_RDWR : O_RDONLY;
    case 'w':
        return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a':
        return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default:
        return ERROR;
    }
}

}  // namespace

std::FILE* fdopen(int fd, const char* mode)
{
    auto stream = std::make_unique<Stream>(fd, fdChannel(fd));
    if (stream->channel.expired()) {
        return nullptr;
    }
    std::FILE* file = fopencookie(stream.get(), mode, {ReadStream, WriteStream, SeekStream, CloseStream});
    if (!file) {
        return nullptr;
    }
    stream->file = file;
    // Moving the pointer does not move the Stream, so the address that fopencookie received stays
    // valid.
    Immortal<Streams>()[file] = std::move(stream);
    return file;
}

UniqueFile openStandardInput()
{
    const auto readInput = [](void*, char* buffer, std::size_t size) -> ssize_t {
        return read(STD_IN, buffer, size);
    };
    UniqueFile stream(fopencookie(nullptr, "r", {readInput, nullptr, nullptr, nullptr}));
    if (stream) {
        std::setvbuf(stream.get(), nullptr, _IONBF, 0);
    }
    return stream;
}

std::FILE* fopen(const char* path, const char* mode)
{
    const int flags = mode ? FlagsOf(mode) : ERROR;
    const int fd = flags == ERROR ? failWith(EINVAL) : open(path, flags);
    if (fd == ERROR) {
        return nullptr;
    }
    if (flags & O_APPEND) {
        // The result is not checked, so a device that cannot seek can still be opened for
        // appending.
        lseek(fd, 0, SEEK_END);
    }
    std::FILE* file = fdopen(fd, mode);
    if (!file) {
        close(fd);
    }
    return file;
}

// Knows only streams made by fdopen; the one from openStandardInput gives EBADF.
int fileno(std::FILE* file)
{
    const Streams& streams = Immortal<Streams>();
    const auto stream = streams.find(file);
    return stream == streams.end() ? failWith(EBADF) : stream->second->Fd();
}

std::optional<std::string> readFile(const char* path)
{
    const UniqueFd file(open(path, O_RDONLY));
    if (!file) {
        return std::nullopt;
    }
    std::string contents;
    char block[16 * 1024];
    for (;;) {
        const int count = read(file.Get(), block, sizeof block);
        if (count < 0) {
            // An error part way discards what was read so far.
            return std::nullopt;
        }
        if (count == 0) {
            return contents;
        }
        contents.append(block, static_cast<std::size_t>(count));
    }
}

STATUS writeFile(const char* path, std::string_view contents)
{
    UniqueFd file(creat(path, O_WRONLY));
    if (!file) {
        return ERROR;
    }
    while (!contents.empty()) {
        const int count = write(file.Get(), contents.data(), contents.size());
        // A count of 0 is a failure too, or the loop would never end.
        if (count <= 0) {
            return ERROR;
        }
        contents.remove_prefix(std::min(static_cast<std::size_t>(count), contents.size()));
    }
    // Returns the result of closing, so an error that shows only then reaches the caller.
    return file.Close();
}

}  // namespace os
