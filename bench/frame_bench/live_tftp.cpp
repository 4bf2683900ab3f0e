/*
 * Moves files over UDP by TFTP in both roles, with one block in flight at a time. The server's
 * thread polls a listening socket and one more socket for each open transfer; a request opens a
 * Transfer, and the packets that follow drive it until it is marked gone and removed. The client
 * runs the mirrored exchange for a single file on a host thread, while the caller waits in
 * platform delays. Both sides keep the last packet they sent and send it again after a silence.
 * The server's file table is shared with callers of Files() under the mutex, and a file enters it
 * only with its last block.
 */
#include "live_tftp.h"

#include "live.h"

#include "platform/kernel/task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// A block shorter than this ends a file. A file whose length is a multiple of it, zero included,
// therefore ends with an empty block: 1024 bytes travel as 512, 512 and 0.
constexpr std::size_t kBlockSize = 512;
// A packet that brings no answer goes again after this, a few times before the transfer is given up.
constexpr auto kPatience = std::chrono::seconds(1);
// The server counts the first send as one of these, so a packet leaves it at most 10 times. The
// client counts only the resends, so a packet leaves it up to 11 times.
constexpr int kRepeats = 10;
// A finished write stays a while to acknowledge its last block again, should the acknowledgement be lost.
constexpr auto kLinger = std::chrono::seconds(2);

enum Opcode : std::uint16_t
{
    kRead = 1,
    kWrite = 2,
    kData = 3,
    kAck = 4,
    kError = 5
};

// Two bytes, high byte first: 515 becomes 2 and 3. The braces build a string of exactly two
// characters, so a zero byte counts in its size like any other.
std::string Word(unsigned value)
{
    return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

// The caller must have checked that the packet reaches past `at + 1`. Each byte passes through an
// unsigned type first, or one above 0x7F would be extended with its sign and spoil the sum.
unsigned WordAt(const std::string& packet, std::size_t at)
{
    return (static_cast<unsigned>(static_cast<std::uint8_t>(packet[at])) << 8) |
           static_cast<std::uint8_t>(packet[at + 1]);
}

// Never blocks. A failed or empty receive gives an empty string, which callers drop by their check
// for at least 4 bytes. The buffer has room beyond the 516 bytes of a full data packet.
std::string Received(int socket, sockaddr_in& from)
{
    std::string packet(kBlockSize + 64, '\0');
    socklen_t size = sizeof from;
    const ssize_t got = recvfrom(socket, packet.data(), packet.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &size);
    packet.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return packet;
}

}  // namespace

// One file on its way, used by the server's thread alone. `ended` means that a write has all its
// blocks and only lingers; `gone` means that the entry and its socket are removed at the end of
// the pass.
struct LiveTftpServer::Transfer
{
    int socket = -1;
    sockaddr_in partner{};
    bool write = false;
    std::string name;
    std::string contents;
    std::size_t blocks = 0;  // received, or sent
    std::string last;        // the packet that waits for its answer
    Clock::time_point sent;
    int repeats = 0;
    bool ended = false;
    bool gone = false;

    void Send(std::string packet)
    {
        last = std::move(packet);
        repeats = 0;
        Repeat();
    }

    // Leaves `last` as it is and restarts the wait for an answer. Only Send sets the count back,
    // so each new packet gets its full number of tries.
    void Repeat()
    {
        sendto(socket, last.data(), last.size(), 0, reinterpret_cast<const sockaddr*>(&partner),
               sizeof partner);
        sent = Clock::now();
        ++repeats;
    }

    // `index` counts from 0, the number on the wire from 1 and in 16 bits, so index 65535 travels
    // as 0. An index at the end of the contents gives the empty last block.
    void SendBlock(std::size_t index)
    {
        const std::size_t from = std::min(index * kBlockSize, contents.size());
        Send(Word(kData) + Word(static_cast<unsigned>((index + 1) & 0xFFFF)) +
             contents.substr(from, kBlockSize));
    }
};

LiveTftpServer::LiveTftpServer(const char* address, std::uint16_t port)
{
    m_listener = socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in local = AddressOf(address, port);
    if (bind(m_listener, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ADD_FAILURE() << "the file server cannot bind " << address << ":" << port;
    }
    // Started last, since Run uses the listener at once.
    m_thread = std::thread([this] { Run(); });
}

LiveTftpServer::~LiveTftpServer()
{
    m_stop = true;
    // Run sees the flag within about one poll timeout. The listener is closed only after the join,
    // because the thread polls it until then.
    m_thread.join();
    close(m_listener);
}

std::map<std::string, std::string> LiveTftpServer::Files() const
{
    const std::scoped_lock lock(m_mutex);
    return m_files;
}

void LiveTftpServer::Run()
{
    std::list<Transfer> transfers;
    sockaddr_in own{};
    socklen_t ownSize = sizeof own;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&own), &ownSize);
    while (!m_stop) {
        // Entry 0 is the listener, and the transfers follow in list order; the loop over the
        // transfers below relies on this.
        std::vector<pollfd> waits{{.fd = m_listener, .events = POLLIN, .revents = 0}};
        for (const Transfer& transfer : transfers) {
            waits.push_back({.fd = transfer.socket, .events = POLLIN, .revents = 0});
        }
        // The timeout bounds how long a stop, a due resend or the end of a linger goes unnoticed
        // when no packet comes.
        poll(waits.data(), waits.size(), 20);

        if ((waits[0].revents & POLLIN) != 0) {
            sockaddr_in from{};
            const std::string request = Received(m_listener, from);
            const unsigned opcode = request.size() >= 4 ? WordAt(request, 0) : 0;
            if (opcode == kRead || opcode == kWrite) {
                Transfer& transfer = transfers.emplace_back();
                transfer.socket = socket(AF_INET, SOCK_DGRAM, 0);
                sockaddr_in local = own;
                // Port 0 lets the host choose a free port, so each transfer has a socket of its
                // own and its packets need no sorting by partner.
                local.sin_port = 0;
                bind(transfer.socket, reinterpret_cast<const sockaddr*>(&local), sizeof local);
                transfer.partner = from;
                transfer.write = opcode == kWrite;
                transfer.name = request.substr(2, request.find('\0', 2) - 2);
                std::ranges::replace(transfer.name, '\\', '/');
                if (transfer.write) {
                    // Acknowledging block 0 accepts the write and asks for block 1.
                    transfer.Send(Word(kAck) + Word(0));
                } else {
                    const std::scoped_lock lock(m_mutex);
                    if (const auto file = m_files.find(transfer.name); file != m_files.end()) {
                        // A copy, so a write that replaces the file meanwhile does not change what
                        // this reader gets.
                        transfer.contents = file->second;
                    } else {
                        transfer.Send(Word(kError) + Word(1) + "not found" + '\0');
                        transfer.gone = true;
                    }
                }
                if (!transfer.write && !transfer.gone) {
                    transfer.SendBlock(0);
                    transfer.blocks = 1;
                }
            }
        }

        std::size_t index = 1;
        for (Transfer& transfer : transfers) {
            // A transfer opened in this pass has no entry in `waits`, which was built before it;
            // the size check leaves it for the next pass.
            const bool readable = (waits.size() > index && (waits[index].revents & POLLIN) != 0);
            ++index;
            if (transfer.gone || !readable) {
                continue;
            }
            sockaddr_in from{};
            const std::string packet = Received(transfer.socket, from);
            if (packet.size() < 4 || from.sin_port != transfer.partner.sin_port) {
                continue;
            }
            const unsigned opcode = WordAt(packet, 0);
            const unsigned number = WordAt(packet, 2);
            if (opcode == kError) {
                transfer.gone = true;
            } else if (transfer.write && opcode == kData) {
                // `blocks` goes on counting past 16 bits while the wire number wraps, so only the
                // low bits are compared: after 65535 blocks the next one is number 0.
                if (!transfer.ended && number == ((transfer.blocks + 1) & 0xFFFF)) {
                    ++transfer.blocks;
                    // With a string as its first argument, append takes everything from position 4
                    // on, which is the data behind the opcode and the number.
                    transfer.contents.append(packet, 4);
                    if (packet.size() - 4 < kBlockSize) {
                        transfer.ended = true;
                        const std::scoped_lock lock(m_mutex);
                        m_files[transfer.name] = transfer.contents;
                        ++m_completed;
                    }
                }
                // True for the block just taken and also for a repeat of it, whose acknowledgement
                // was lost. The repeat is acknowledged again but not appended twice. Sending also
                // renews `sent`, from which the linger is counted.
                if (number == (transfer.blocks & 0xFFFF)) {
                    transfer.Send(Word(kAck) + Word(number));
                }
            } else if (!transfer.write && opcode == kAck && number == (transfer.blocks & 0xFFFF)) {
                // The acknowledged block was the last if the blocks sent reach beyond the
                // contents. With 1000 bytes, 2 * 512 = 1024 is beyond, and the transfer ends; with
                // 1024 bytes it is not, and an empty third block follows.
                if (transfer.blocks * kBlockSize > transfer.contents.size()) {
                    transfer.gone = true;
                    ++m_completed;
                } else {
                    transfer.SendBlock(transfer.blocks);
                    ++transfer.blocks;
                }
            }
        }

        const Clock::time_point now = Clock::now();
        for (Transfer& transfer : transfers) {
            // A finished write sends nothing unasked; it only waits out its linger.
            if (transfer.ended) {
                transfer.gone = transfer.gone || now - transfer.sent > kLinger;
            } else if (!transfer.gone && now - transfer.sent > kPatience) {
                transfer.gone = transfer.repeats >= kRepeats;
                if (!transfer.gone) {
                    transfer.Repeat();
                }
            }
        }
        std::erase_if(transfers, [](const Transfer& transfer) {
            if (transfer.gone) {
                close(transfer.socket);
            }
            return transfer.gone;
        });
    }
    for (const Transfer& transfer : transfers) {
        close(transfer.socket);
    }
}

LiveTftpClient::LiveTftpClient(const char* address, const char* server, std::uint16_t port)
    : m_address(address), m_server(server), m_port(port)
{
}

// An empty file comes back as an empty string, a failure as nullopt. `errorText` is overwritten
// either way and is empty after a success.
std::optional<std::string> LiveTftpClient::Get(const std::string& name)
{
    Outcome outcome = Run(false, name, {});
    errorText = outcome.error;
    if (!outcome.done) {
        return std::nullopt;
    }
    return std::move(outcome.contents);
}

bool LiveTftpClient::Put(const std::string& name, const std::string& contents)
{
    const Outcome outcome = Run(true, name, contents);
    errorText = outcome.error;
    return outcome.done;
}

LiveTftpClient::Outcome LiveTftpClient::Run(bool put, const std::string& name, const std::string& contents)
{
    Outcome outcome;
    std::atomic<bool> over = false;
    // The lambda works on this call's locals and arguments by reference, which holds because the
    // thread is joined before the return. `outcome` has no lock: the caller reads it only after
    // the join.
    std::thread transfer([&] {
        const int station = socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in local = AddressOf(m_address.c_str(), 0);
        if (bind(station, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            outcome.error = "cannot bind " + m_address;
            close(station);
            // Every way out of the thread must set this, or the caller would wait for ever.
            over = true;
            return;
        }
        // The server answers from a port of the transfer's own, which every later packet goes to.
        sockaddr_in partner = AddressOf(m_server.c_str(), m_port);
        bool answered = false;
        // The request is the opcode, the name and the transfer mode, each text closed by a zero
        // byte. The zeros are added as characters, because one inside a literal would end it.
        std::string last = Word(put ? kWrite : kRead) + name + '\0' + "octet" + '\0';
        int repeats = 0;
        std::size_t blocks = 0;  // received, or sent
        // Takes its packet by value, so `last` itself can be passed. The resend after a silence
        // goes past this function and so keeps the count.
        const auto send = [&](std::string packet) {
            last = std::move(packet);
            repeats = 0;
            sendto(station, last.data(), last.size(), 0, reinterpret_cast<const sockaddr*>(&partner),
                   sizeof partner);
        };
        send(last);
        while (!outcome.done && outcome.error.empty()) {
            pollfd wait{.fd = station, .events = POLLIN, .revents = 0};
            if (poll(&wait, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())) <= 0) {
                if (++repeats > kRepeats) {
                    outcome.error = "the frame's server fell silent";
                    break;
                }
                sendto(station, last.data(), last.size(), 0, reinterpret_cast<const sockaddr*>(&partner),
                       sizeof partner);
                continue;
            }
            sockaddr_in from{};
            const std::string packet = Received(station, from);
            if (packet.size() < 4 || (answered && from.sin_port != partner.sin_port)) {
                continue;
            }
            if (!answered) {
                partner.sin_port = from.sin_port;
                answered = true;
            }
            const unsigned opcode = WordAt(packet, 0);
            const unsigned number = WordAt(packet, 2);
            if (opcode == kError) {
                outcome.error = packet.substr(4, packet.find('\0', 4) - 4);
            } else if (!put && opcode == kData && number == ((blocks + 1) & 0xFFFF)) {
                ++blocks;
                outcome.contents.append(packet, 4);
                send(Word(kAck) + Word(number));
                outcome.done = packet.size() - 4 < kBlockSize;
            } else if (!put && opcode == kData && number == (blocks & 0xFFFF)) {
                send(Word(kAck) + Word(number));
            } else if (put && opcode == kAck && number == (blocks & 0xFFFF)) {
                // `blocks` starts at 0, so the acknowledgement of the request itself leads to
                // block 1, even for an empty file. After that the test ends the transfer as the
                // server's does for a read.
                if (blocks * kBlockSize > contents.size()) {
                    outcome.done = true;
                } else {
                    const std::size_t from = blocks * kBlockSize;
                    ++blocks;
                    send(Word(kData) + Word(static_cast<unsigned>(blocks & 0xFFFF)) +
                         contents.substr(from, kBlockSize));
                }
            }
        }
        close(station);
        over = true;
    });
    while (!over) {
        // Lets the other tasks and the field tick run; joining right away would hold them up for
        // the whole transfer.
        os::taskDelay(1);
    }
    transfer.join();
    return outcome;
}

}  // namespace bench
