// The in-memory LAN: its peers, and the frame's ports on it.
#include "platform/sim/lan_peer.h"

#include "platform/kernel/lifecycle.h"
#include "platform/kernel/task.h"
#include "platform/net/interface.h"
#include "platform/net/link.h"

#include <algorithm>
#include <cerrno>

namespace os {

namespace {

// FreePort steps before it tests, so the first port handed out is 50001; 50000 itself comes up
// only after wrapping.
constexpr std::uint16_t kFirstFreePort = 50000;

class MemoryLink;

// Peers belong to a test and outlive a restart of the platform; the rest is of one run.
struct Lan
{
    // Neither list owns its entries: constructors add them and destructors take them out.
    std::vector<sim::LanPeer*> peers;
    std::vector<MemoryLink*> links;
    std::uint16_t lastFreePort = kFirstFreePort;
    std::function<bool(const Datagram&)> loss;
    int sendError = 0;
    int sendsToFail = 0;
};

Lan& TheLan()
{
    static Lan lan;
    return lan;
}

template <class T>
bool Contains(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

void Carry(const Datagram& datagram, const sim::LanPeer* sender);

class MemoryLink : public Link
{
public:
    // Registers its own address, so a link must stay where it was built.
    MemoryLink(Endpoint local, Receiver receiver) : m_local(local), m_receiver(std::move(receiver))
    {
        TheLan().links.push_back(this);
    }

    ~MemoryLink() override { std::erase(TheLan().links, this); }

    Endpoint Local() const override { return m_local; }

    // A group joined twice is listed twice, but a datagram still arrives once, and a single Leave
    // removes both entries.
    STATUS Join(std::uint32_t group) override
    {
        m_groups.push_back(group);
        return OK;
    }

    void Leave(std::uint32_t group) override { std::erase(m_groups, group); }

    // The LAN is one segment.
    STATUS SetGroupTimeToLive(std::uint8_t) override { return OK; }

    // Reports success even if the datagram is lost or nobody listens, as UDP does. The null sender
    // means that no peer is left out.
    STATUS Send(Endpoint to, std::span<const std::uint8_t> bytes) override
    {
        if (Lan& lan = TheLan(); lan.sendsToFail > 0) {
            --lan.sendsToFail;
            return failWith(lan.sendError);
        }
        Carry({m_local, to, {bytes.begin(), bytes.end()}}, nullptr);
        return OK;
    }

    void Offer(const Datagram& datagram)
    {
        const Endpoint to = datagram.to;
        if (to == m_local || (to.port == m_local.port && Contains(m_groups, to.address))) {
            m_receiver(datagram);
        }
    }

private:
    Endpoint m_local;
    Receiver m_receiver;
    std::vector<std::uint32_t> m_groups;
};

// The tasks that a datagram readies run only once every station has it.
void Carry(const Datagram& datagram, const sim::LanPeer* sender)
{
    Lan& lan = TheLan();
    const IntLockGuard lock;
    // The filter is asked once per datagram, so a loss affects all stations alike.
    if (lan.loss && lan.loss(datagram)) {
        return;
    }

    // This walks the live list, so a receiver must not open or close a link during its call.
    for (MemoryLink* link : lan.links) {
        link->Offer(datagram);
    }

    // A handler may add and remove peers.
    for (sim::LanPeer* peer : std::vector(lan.peers)) {
        // The loop runs over a copy, so membership is checked before the peer is touched: an
        // earlier handler may have destroyed it. A peer added meanwhile does not get this
        // datagram.
        if (peer != sender && Contains(lan.peers, peer) && peer->Hears(datagram.to)) {
            peer->Deliver(datagram);
        }
    }
}

bool FrameUses(Endpoint local)
{
    const auto& links = TheLan().links;
    return std::any_of(links.begin(), links.end(), [&](const Link* link) { return link->Local() == local; });
}

bool PeerUses(Endpoint local)
{
    const auto& peers = TheLan().peers;
    return std::any_of(peers.begin(), peers.end(), [&](const auto* peer) { return peer->Local() == local; });
}

// Continues from the last port given out, going from 65535 back to 50000, and skips those that a
// link or peer holds at this address. It relies on at least one port in that range being free.
std::uint16_t FreePort(std::uint32_t address)
{
    std::uint16_t& port = TheLan().lastFreePort;
    do {
        port = port == UINT16_MAX ? kFirstFreePort : static_cast<std::uint16_t>(port + 1);
    } while (FrameUses({address, port}) || PeerUses({address, port}));
    return port;
}

// Restarting the numbering gives each run the same sequence of ports, apart from those that
// surviving peers hold.
void StartLan()
{
    TheLan().lastFreePort = kFirstFreePort;
}

// Ends faults that were injected for this run. The error number may stay, because it is read only
// while the count is above 0.
void StopLan()
{
    TheLan().loss = nullptr;
    TheLan().sendsToFail = 0;
}

const Service kService{Stage::Io, StartLan, StopLan};

}  // namespace

std::unique_ptr<Link> OpenMemoryLink(Endpoint local, Link::Receiver receiver)
{
    if (local.port == 0) {
        local.port = FreePort(local.address);
    }
    // Only the frame's own links conflict; a peer may have the same endpoint, and then both
    // receive.
    if (FrameUses(local)) {
        errno = EADDRINUSE;
        return nullptr;
    }
    return std::make_unique<MemoryLink>(local, std::move(receiver));
}

bool MemoryLanHasPeerAt(std::uint32_t address)
{
    const auto& peers = TheLan().peers;
    return std::any_of(peers.begin(), peers.end(),
                       [&](const auto* peer) { return peer->Local().address == address; });
}

namespace sim {

// A port given explicitly is not checked against other stations.
LanPeer::LanPeer(const char* address, std::uint16_t port) : m_local{os::inet_addr(address), port}
{
    if (port == 0) {
        m_local.port = FreePort(m_local.address);
    }
    TheLan().peers.push_back(this);
}

LanPeer::~LanPeer()
{
    std::erase(TheLan().peers, this);
}

void LanPeer::Join(std::uint32_t group)
{
    m_groups.push_back(group);
}

void LanPeer::Leave(std::uint32_t group)
{
    std::erase(m_groups, group);
}

// Handlers of the receiving peers have run by the time this returns. The sender is left out by
// identity, so another peer with the same address still hears it.
void LanPeer::Send(Endpoint to, std::span<const std::uint8_t> bytes)
{
    Carry({m_local, to, {bytes.begin(), bytes.end()}}, this);
}

std::optional<Datagram> LanPeer::Receive()
{
    if (m_inbox.empty()) {
        return std::nullopt;
    }
    Datagram oldest = std::move(m_inbox.front());
    m_inbox.pop_front();
    return oldest;
}

// Broadcasts and group datagrams must match the port as well.
bool LanPeer::Hears(Endpoint to) const
{
    return to.port == m_local.port && (to.address == m_local.address || to.address == INADDR_BROADCAST ||
                                       Contains(m_groups, to.address));
}

// Datagrams queued before a handler was set stay in the inbox for Receive.
void LanPeer::Deliver(const Datagram& datagram)
{
    if (m_handler) {
        m_handler(datagram);
    } else {
        m_inbox.push_back(datagram);
    }
}

std::uint32_t FrameAddress()
{
    // Before the platform runs there is no interface to ask, so the address of a default
    // configuration is used.
    return platformRunning() ? ifAddress() : os::inet_addr(PlatformConfig{}.address.c_str());
}

std::uint16_t FrameTftpPort()
{
    return platformConfig().tftpPort;
}

std::uint16_t PeerTftpPort()
{
    return platformConfig().tftpPeerPort;
}

void SetLanLoss(std::function<bool(const Datagram&)> filter)
{
    TheLan().loss = std::move(filter);
}

// Replaces any earlier count. With a count of 2, the next two sends through the frame's links fail
// and the third goes out; sends by peers are not counted.
void FailSends(int error, int count)
{
    TheLan().sendError = error;
    TheLan().sendsToFail = count;
}

}  // namespace sim

}  // namespace os
