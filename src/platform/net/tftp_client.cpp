#include "platform/io/console.h"
#include "platform/kernel/lifecycle.h"
#include "platform/net/interface.h"
#include "platform/net/tftp.h"
#include "platform/net/tftp_transfer.h"
#include "platform/shell/command.h"

#include <cerrno>
#include <cstring>

namespace os {

namespace {

using namespace tftp;

STATUS Fetch(Transfer& transfer, const char* fileName, const char* mode, int fd)
{
    if (transfer.ReceiveFile(fd, RequestPacket(Opcode::ReadRequest, fileName, mode))) {
        transfer.Confirm();
        return OK;
    }
    const int error = errno;
    os::ioctl(fd, FIOABORT);
    return failWith(error);
}

STATUS Deliver(Transfer& transfer, const char* fileName, const char* mode, int fd)
{
    const bool granted = transfer.AskToSend(RequestPacket(Opcode::WriteRequest, fileName, mode));
    return granted && transfer.SendFile(fd) ? OK : ERROR;
}

STATUS CopyByName(const char* host, const char* remote, const char* local, const char* command, int flags)
{
    UniqueFd file(local != nullptr ? os::open(local, flags) : failWith(EINVAL));
    if (file && tftpCopy(host, 0, remote, command, "binary", file.Get()) == OK && file.Close() == OK) {
        return OK;
    }
    os::perror("tftp");
    return ERROR;
}

STATUS tftpGet(const char* host, const char* remote, const char* local)
{
    return CopyByName(host, remote, local, "get", O_WRONLY | O_CREAT);
}

STATUS tftpPut(const char* host, const char* remote, const char* local)
{
    return CopyByName(host, remote, local, "put", O_RDONLY);
}

SHELL_COMMAND(tftpGet, "host, remote, local  fetch a file from a TFTP server");
SHELL_COMMAND(tftpPut, "host, remote, local  send a file to a TFTP server");

}  // namespace

STATUS tftpCopy(const char* host, int port, const char* fileName, const char* command, const char* mode,
                int fd)
{
    const std::uint32_t address = hostGetByName(host);
    const char* const wireMode = mode != nullptr ? WireMode(mode) : nullptr;
    if (!IsStationAddress(address) || port < 0 || port > UINT16_MAX || fileName == nullptr ||
        command == nullptr || wireMode == nullptr) {
        return failWith(EINVAL);
    }

    const std::uint16_t serverPort =
        port != 0 ? static_cast<std::uint16_t>(port) : platformConfig().tftpPeerPort;
    Transfer transfer(Transfer::Role::Client, SocketAddress(address, serverPort));
    if (std::strcmp(command, "get") == 0) {
        return Fetch(transfer, fileName, wireMode, fd);
    }
    if (std::strcmp(command, "put") == 0) {
        return Deliver(transfer, fileName, wireMode, fd);
    }
    return failWith(EINVAL);
}

}  // namespace os
