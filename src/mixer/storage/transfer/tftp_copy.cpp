#include "mixer/storage/transfer/tftp_copy.h"

#include <algorithm>

#include "platform/io/console.h"
#include "platform/io/io.h"
#include "platform/kernel/task.h"
#include "platform/net/tftp.h"

namespace mixer {
namespace {

constexpr int kMaxRetries = 50;

// A failed attempt has moved the descriptor on. An object device drops what it has received when it is
// rewound; a plain file has to be emptied as well.
bool StartOver(int fd, std::string_view command)
{
    if (os::ioctl(fd, os::FIOSEEK, 0) == os::ERROR) {
        return false;
    }
    if (command == "get") {
        os::ioctl(fd, os::FIOTRUNC, 0);
    }
    return true;
}

}  // namespace

int appTFTPCopy(const std::string& host, int port, const std::string& remoteFile, const char* command,
                const char* mode, int fd, int delay, int retries)
{
    int attemptsLeft = retries >= 1 && retries <= kMaxRetries ? retries + 1 : 1;
    while (os::tftpCopy(host.c_str(), port, remoteFile.c_str(), command, mode, fd) == os::ERROR) {
        if (attemptsLeft == 1 || !StartOver(fd, command)) {
            return -1;
        }
        os::printf("\n%s :: REPEAT, cnt=%04x,\n  %s file %s from %s\n", __func__, attemptsLeft--, command,
                   remoteFile.c_str(), host.c_str());
        os::taskDelay(std::max(delay, 1));
    }
    return 0;
}

}  // namespace mixer
