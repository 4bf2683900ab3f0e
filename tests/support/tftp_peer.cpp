#include "support/tftp_peer.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "wire/byte_reader.h"

#include <functional>
#include <iterator>

namespace test {

using os::sim::Datagram;
using os::sim::Endpoint;

namespace {

constexpr std::size_t kBlockSize = 512;
constexpr int kPatienceSeconds = 20;

enum Opcode
{
    kRead = 1,
    kWrite = 2,
    kData = 3,
    kAck = 4,
    kError = 5
};
enum ErrorCode
{
    kUndefined = 0,
    kNotFound = 1,
    kAccessViolation = 2
};

std::string Word(int value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string Request(Opcode opcode, const std::string& name)
{
    return Word(opcode) + name + '\0' + "octet" + '\0';
}

}  // namespace

// Never repeats a packet by itself, but answers the frame's repetitions.
class TftpPeer::Transfer
{
public:
    Transfer(TftpPeer& owner, Endpoint partner, int breakAfter)
        : m_owner(owner), m_socket(owner.m_address.c_str()), m_partner(partner), m_breakAfter(breakAfter)
    {
        m_socket.OnReceive([this](const Datagram& datagram) { Take(datagram); });
    }

    void Send(const std::string& packet)
    {
        m_socket.Send(m_partner, {reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size()});
    }

    void SendBlock(std::size_t index)
    {
        if (BreaksAt(index))
            return;
        m_blocks = index + 1;
        Send(Word(kData) + Word(static_cast<int>(m_blocks)) +
             contents.substr(index * kBlockSize, kBlockSize));
    }

    void Refuse(ErrorCode code)
    {
        failed = true;
        Send(Word(kError) + Word(code) + "refused" + '\0');
    }

    std::string contents;
    std::function<void()> onComplete;
    bool complete = false;
    bool failed = false;
    bool awaited = false;  // by Get or Put, which read it when it ends, or by a flight

    // For a transfer that the test began and reads as it goes.
    Answers answers;
    Flight* flight = nullptr;

private:
    bool BreaksAt(std::size_t blocksDone)
    {
        if (static_cast<int>(blocksDone) == m_breakAfter)
            Refuse(kUndefined);
        return failed;
    }

    void Take(const Datagram& datagram)
    {
        wire::ByteReader reader(datagram.bytes);
        const int opcode = reader.U16BigEndian();
        const std::uint16_t number = reader.U16BigEndian();
        if (failed)
            return;
        // A packet that a slow peer lets pass comes again.
        if (opcode != kError && answers && !answers(m_blocks))
            return;
        m_partner = datagram.from;

        if (opcode == kError) {
            failed = true;
            m_owner.errorCode = number;
            m_owner.errorText = reader.Text(reader.Remaining());
            if (flight != nullptr) {
                flight->errorCode = m_owner.errorCode;
                flight->errorText = m_owner.errorText;
            }
        } else if (opcode == kData) {
            TakeBlock(number, reader.Rest());
        } else if (opcode == kAck) {
            TakeAck(number);
        }
        Report();
    }

    void Report()
    {
        if (flight == nullptr)
            return;
        flight->complete = complete;
        flight->failed = failed;
        flight->contents = contents;
    }

    void TakeBlock(std::uint16_t number, wire::ByteSpan block)
    {
        if (!complete && number == static_cast<std::uint16_t>(m_blocks + 1)) {
            if (BreaksAt(m_blocks))
                return;
            ++m_blocks;
            contents.append(block.begin(), block.end());
            complete = block.size() < kBlockSize;
            if (complete && onComplete)
                onComplete();
        }
        Send(Word(kAck) + Word(number));
    }

    void TakeAck(std::uint16_t number)
    {
        if (number != static_cast<std::uint16_t>(m_blocks))
            SendBlock(m_blocks - 1);
        else if (m_blocks * kBlockSize > contents.size())
            complete = true;
        else
            SendBlock(m_blocks);
    }

    TftpPeer& m_owner;
    os::sim::LanPeer m_socket;
    Endpoint m_partner;
    int m_breakAfter = -1;
    std::size_t m_blocks = 0;  // sent or received
};

TftpPeer::TftpPeer(const char* address) : m_address(address), m_listener(address, os::sim::PeerTftpPort())
{
    m_listener.OnReceive([this](const Datagram& datagram) { Serve(datagram); });
}

TftpPeer::~TftpPeer() = default;

std::optional<std::string> TftpPeer::Get(const std::string& name)
{
    Transfer& transfer = NewTransfer({os::sim::FrameAddress(), os::sim::FrameTftpPort()});
    transfer.awaited = true;
    transfer.Send(Request(kRead, name));
    const std::optional<std::string> got = Await(transfer) ? std::optional(transfer.contents) : std::nullopt;
    transfer.awaited = false;
    return got;
}

bool TftpPeer::Put(const std::string& name, const std::string& contents)
{
    Transfer& transfer = NewTransfer({os::sim::FrameAddress(), os::sim::FrameTftpPort()});
    transfer.awaited = true;
    transfer.contents = contents;
    transfer.Send(Request(kWrite, name));
    const bool done = Await(transfer);
    transfer.awaited = false;
    return done;
}

const TftpPeer::Flight& TftpPeer::BeginGet(const std::string& name, Answers answers)
{
    Transfer& transfer = BeginFlight(std::move(answers));
    transfer.Send(Request(kRead, name));
    return *transfer.flight;
}

const TftpPeer::Flight& TftpPeer::BeginPut(const std::string& name, const std::string& contents,
                                           Answers answers)
{
    Transfer& transfer = BeginFlight(std::move(answers));
    transfer.contents = contents;
    transfer.flight->contents = contents;
    transfer.Send(Request(kWrite, name));
    return *transfer.flight;
}

TftpPeer::Transfer& TftpPeer::BeginFlight(Answers answers)
{
    Transfer& transfer = NewTransfer({os::sim::FrameAddress(), os::sim::FrameTftpPort()});
    transfer.awaited = true;
    transfer.answers = std::move(answers);
    transfer.flight = &m_flights.emplace_back();
    return transfer;
}

void TftpPeer::BreakAfterBlocks(int blocks, int count)
{
    m_breakAfter = blocks;
    m_breakCount = count;
}

void TftpPeer::Serve(const Datagram& datagram)
{
    wire::ByteReader reader(datagram.bytes);
    const bool isPut = reader.U16BigEndian() == kWrite;
    const std::string name(reader.Text(reader.Remaining()));
    requests.push_back((isPut ? "put " : "get ") + name);
    if (silent || (!holdNamesWith.empty() && name.find(holdNamesWith) != std::string::npos))
        return;

    Transfer& transfer = NewTransfer(datagram.from);
    if (isPut && readOnly) {
        transfer.Refuse(kAccessViolation);
    } else if (isPut) {
        transfer.onComplete = [this, name, &transfer] { files[name] = transfer.contents; };
        transfer.Send(Word(kAck) + Word(0));
    } else if (files.contains(name)) {
        transfer.contents = files[name];
        transfer.SendBlock(0);
    } else {
        transfer.Refuse(kNotFound);
    }
}

// Every transfer is a station on the LAN that each datagram visits, so a long run drops the ended ones; the
// newest stay to answer what the frame repeats.
void TftpPeer::ForgetEndedTransfers()
{
    constexpr std::size_t kKept = 16;
    if (m_transfers.size() <= kKept) {
        return;
    }
    const auto newest = std::prev(m_transfers.end(), kKept);
    for (auto transfer = m_transfers.begin(); transfer != newest;) {
        const bool ended = (transfer->complete || transfer->failed) && !transfer->awaited;
        transfer = ended ? m_transfers.erase(transfer) : std::next(transfer);
    }
}

TftpPeer::Transfer& TftpPeer::NewTransfer(Endpoint partner)
{
    ForgetEndedTransfers();
    errorCode = -1;
    errorText.clear();
    const bool breaks = m_breakCount > 0;
    if (breaks)
        --m_breakCount;
    return m_transfers.emplace_back(*this, partner, breaks ? m_breakAfter : -1);
}

bool TftpPeer::Await(const Transfer& transfer)
{
    for (int ticks = kPatienceSeconds * os::sysClkRateGet(); ticks > 0; --ticks) {
        if (transfer.complete || transfer.failed)
            break;
        os::taskDelay(1);
    }
    return transfer.complete;
}

}  // namespace test
