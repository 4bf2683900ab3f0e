#include "mixer/storage/files/file_sync.h"

#include "platform/io/io.h"

#include <fcntl.h>

namespace mixer {

bool SyncFile(const char* path)
{
    const int fd = os::open(path, O_RDONLY, 0);
    if (fd < 0) {
        return false;
    }
    const bool safe = os::fsync(fd) == os::OK;
    return os::close(fd) == os::OK && safe;
}

}  // namespace mixer
