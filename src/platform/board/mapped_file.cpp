#include "platform/board/mapped_file.h"

#include "platform/kernel/lifecycle.h"
#include "platform/kernel/status.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace os {

MappedFile::MappedFile(const std::string& nameInRoot, std::size_t size) : m_size(size)
{
    const std::string path = rootPath(nameInRoot);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

    // With its blocks allocated now, a full disk cannot turn a later store into a bus error.
    int error = fd < 0 ? errno : ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    void* data = MAP_FAILED;
    if (error == 0) {
        data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        error = errno;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (data == MAP_FAILED) {
        throw StartError("cannot use " + path + ": " + errorText(error));
    }
    m_data = static_cast<std::uint8_t*>(data);
}

MappedFile::~MappedFile()
{
    ::munmap(m_data, m_size);
}

}  // namespace os
