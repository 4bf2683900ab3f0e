// The file server: "tTftpd" takes the requests, and each transfer gets a task of its own.
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/name_space.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/task.h"
#include "platform/net/interface.h"
#include "platform/net/tftp.h"
#include "platform/net/tftp_transfer.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <cerrno>

namespace os {

namespace {

using namespace tftp;

// Below everything that is on air. A transfer outranks the listener, so that it has closed its file before a
// client's next request for it is looked at.
constexpr int kTransferPriority = 150;
constexpr int kListenerPriority = 151;
constexpr int kStackSize = 32000;

constexpr std::size_t kMaxTransfers = 16;

// A stored file's last acknowledgement is repeated for a while in case it was lost. A transfer that lingers
// no longer counts against kMaxTransfers, so it has a limit of its own: a master that stores many files in a
// row must not pile up tasks.
constexpr int kMaxLingering = 16;

struct Server
{
    std::vector<std::string> published;
    std::vector<std::string> files;    // published as they stand, and nothing behind them
    std::vector<sockaddr_in> clients;  // that have a transfer running
    std::vector<std::pair<TASK_ID, std::uint32_t>> served;  // the client of each transfer's task
    int lingering = 0;
};

Server g_server;

bool IsPublished(std::string_view name)
{
    return std::any_of(g_server.published.begin(), g_server.published.end(),
                       [name](const std::string& entry) { return name.starts_with(entry); }) ||
           std::find(g_server.files.begin(), g_server.files.end(), name) != g_server.files.end();
}

// The path that a client may use under this name, or none. Clients that take a URL drop the first slash.
std::optional<std::string> GrantedPath(const std::string& name)
{
    if (name.find("..") != std::string::npos) {
        return std::nullopt;
    }
    if (IsPublished(name)) {
        return name;
    }
    if (IsPublished("/" + name)) {
        return "/" + name;
    }
    return std::nullopt;
}

// A directory opens like a file, but has no bytes to give or take.
void RefuseDirectory(Transfer& transfer)
{
    transfer.Refuse(ErrorCode::AccessViolation, errorText(EISDIR));
}

bool IsDirectory(int fd)
{
    FileStatus status{};
    return os::fstat(fd, &status) == OK && S_ISDIR(status.st_mode);
}

// A name longer than any that a drive or a device holds names no file either.
void RefuseOpening(Transfer& transfer)
{
    if (errno == ENOENT || errno == ENODEV || errno == ENAMETOOLONG) {
        transfer.Refuse(ErrorCode::FileNotFound, "File not found");
    } else if (errno == EISDIR) {
        RefuseDirectory(transfer);
    } else if (errno == EBUSY) {
        transfer.Refuse(ErrorCode::AccessViolation, errorText(EBUSY));
    } else {
        transfer.Refuse(ErrorCode::AccessViolation, "Cannot open the file");
    }
}

void ServeRead(Transfer& transfer, const std::string& path)
{
    const UniqueFd file(os::open(path.c_str(), O_RDONLY));
    if (!file) {
        RefuseOpening(transfer);
    } else if (IsDirectory(file.Get())) {
        RefuseDirectory(transfer);
    } else if (!transfer.SendFile(file.Get())) {
        os::ioctl(file.Get(), FIOABORT);
    }
}

// A device judges a file when it is closed, so the client hears of success only after that.
bool ServeWrite(Transfer& transfer, const std::string& path)
{
    UniqueFd file(os::open(path.c_str(), O_WRONLY | O_CREAT));
    if (!file) {
        RefuseOpening(transfer);
        return false;
    }
    if (IsDirectory(file.Get())) {
        RefuseDirectory(transfer);
        return false;
    }
    if (!transfer.ReceiveFile(file.Get(), AckPacket(0))) {
        os::ioctl(file.Get(), FIOABORT);
        return false;
    }
    if (file.Close() != OK) {
        transfer.Refuse(ErrorCode::Undefined, "File refused");
        return false;
    }
    return true;
}

void ForgetClient(const sockaddr_in& client)
{
    std::erase_if(g_server.clients, [&](const sockaddr_in& other) { return SameStation(other, client); });
}

// While it lives, the calling task serves that client.
class ServedClient
{
public:
    // A transfer task that was deleted left its entry behind, under a number that a new task may get.
    explicit ServedClient(const sockaddr_in& client) : m_task(taskIdSelf())
    {
        Forget();
        g_server.served.emplace_back(m_task, client.sin_addr.s_addr);
    }
    ~ServedClient() { Forget(); }
    ServedClient(const ServedClient&) = delete;
    ServedClient& operator=(const ServedClient&) = delete;

private:
    void Forget()
    {
        std::erase_if(g_server.served, [this](const auto& entry) { return entry.first == m_task; });
    }

    TASK_ID m_task;
};

void TransferTask(Opcode opcode, const std::string& path, const sockaddr_in& client)
{
    const ServedClient served(client);
    Transfer transfer(Transfer::Role::Server, client);
    if (opcode == Opcode::ReadRequest) {
        ServeRead(transfer, path);
        ForgetClient(client);
        return;
    }

    const bool stored = ServeWrite(transfer, path);
    ForgetClient(client);
    if (!stored)
        return;
    transfer.Confirm();
    if (g_server.lingering < kMaxLingering) {
        ++g_server.lingering;
        transfer.Linger();
        --g_server.lingering;
    }
}

// The text up to the next zero; the reader fails if there is none.
std::string ReadTerminated(wire::ByteReader& reader)
{
    const wire::ByteSpan rest = reader.Rest();
    const auto length = static_cast<std::size_t>(std::find(rest.begin(), rest.end(), 0) - rest.begin());
    return std::string(reader.Text(length + 1));
}

// Options behind the mode go unanswered, which tells the client to do without them.
void TakeRequest(int socket, wire::ByteSpan packet, const sockaddr_in& client)
{
    wire::ByteReader reader(packet);
    const auto opcode = static_cast<Opcode>(reader.U16BigEndian());
    const std::string name = ReadTerminated(reader);
    const std::string mode = ReadTerminated(reader);

    const bool repeated = std::any_of(g_server.clients.begin(), g_server.clients.end(),
                                      [&](const sockaddr_in& other) { return SameStation(other, client); });
    if (repeated || opcode == Opcode::Error) {
        return;
    }
    if ((opcode != Opcode::ReadRequest && opcode != Opcode::WriteRequest) || !reader.Ok() ||
        !WireMode(mode)) {
        return SendError(socket, client, ErrorCode::IllegalOperation, "Illegal TFTP operation");
    }

    const std::optional<std::string> path = GrantedPath(name);
    if (!path) {
        return SendError(socket, client, ErrorCode::AccessViolation, "Access violation");
    }
    if (g_server.clients.size() >= kMaxTransfers) {
        return SendError(socket, client, ErrorCode::Undefined, "Too many transfers");
    }

    g_server.clients.push_back(client);
    const char* const taskName = opcode == Opcode::ReadRequest ? "tTftpRead" : "tTftpWrite";
    if (taskSpawn(taskName, kTransferPriority, 0, kStackSize, TransferTask, opcode, *path, client) == ERROR) {
        ForgetClient(client);
    }
}

void ListenerTask(int socket)
{
    std::uint8_t buffer[kHeaderSize + kBlockSize];
    sockaddr_in client{};
    for (int length = 0; (length = os::recvfrom(socket, buffer, sizeof(buffer), &client)) >= 0;) {
        TakeRequest(socket, {buffer, static_cast<std::size_t>(length)}, client);
    }
}

void StartServer()
{
    const std::uint16_t port = platformConfig().tftpPort;
    const int socket = os::socket(AF_INET, SOCK_DGRAM, 0);
    if (os::bind(socket, SocketAddress(ifAddress(), port)) != OK) {
        const char* const reason = errorText(errno);
        throw StartError(
            format("cannot listen on %s:%d: %s", DottedAddress(ifAddress()).c_str(), port, reason));
    }
    taskSpawn("tTftpd", kListenerPriority, 0, kStackSize, ListenerTask, socket);
}

void StopServer()
{
    g_server = {};
}

const Service kService{Stage::Servers, StartServer, StopServer};

// A published entry is a beginning of names, so the devices that it opens to are shown by their own names,
// which a client can fetch: "/state_mf" publishes "/state_mf.bin". An entry that is a device itself or a
// folder is shown as it is; the names below it are the device's or the folder's.
void tftpdShow()
{
    const std::vector<std::string> devices = DeviceNames();
    std::vector<std::string> shown;
    for (const std::string& entry : g_server.published) {
        bool opensToDevices = false;
        for (const std::string& device : devices) {
            if (!device.starts_with(entry)) {
                continue;
            }
            opensToDevices = true;
            if (std::find(shown.begin(), shown.end(), device) == shown.end()) {
                shown.push_back(device);
            }
        }
        if (!opensToDevices && std::find(shown.begin(), shown.end(), entry) == shown.end()) {
            shown.push_back(entry);
        }
    }
    for (const std::string& file : g_server.files) {
        if (std::find(shown.begin(), shown.end(), file) == shown.end()) {
            shown.push_back(file);
        }
    }
    os::printf("%zu transfers running; published:\n", g_server.clients.size());
    for (const std::string& name : shown) {
        os::printf("  %s\n", name.c_str());
    }
}

SHELL_COMMAND(tftpdShow, "list what the TFTP server publishes");
SHELL_COMMAND(tftpdDirectoryAdd, "path  publish a directory or device by TFTP");
SHELL_COMMAND(tftpdDirectoryRemove, "path  withdraw it again");

}  // namespace

std::uint32_t tftpdClientAddress()
{
    const TASK_ID self = taskIdSelf();
    const auto found = std::find_if(g_server.served.begin(), g_server.served.end(),
                                    [self](const auto& entry) { return entry.first == self; });
    return found != g_server.served.end() ? found->second : 0;
}

STATUS tftpdDirectoryAdd(const char* entry)
{
    if (entry == nullptr || *entry == '\0') {
        return failWith(EINVAL);
    }
    if (std::find(g_server.published.begin(), g_server.published.end(), entry) == g_server.published.end()) {
        g_server.published.emplace_back(entry);
    }
    return OK;
}

STATUS tftpdFileAdd(const char* name)
{
    if (name == nullptr || *name == '\0') {
        return failWith(EINVAL);
    }
    if (std::find(g_server.files.begin(), g_server.files.end(), name) == g_server.files.end()) {
        g_server.files.emplace_back(name);
    }
    return OK;
}

STATUS tftpdDirectoryRemove(const char* entry)
{
    return entry != nullptr && std::erase(g_server.published, entry) + std::erase(g_server.files, entry) > 0
               ? OK
               : failWith(ENOENT);
}

}  // namespace os
