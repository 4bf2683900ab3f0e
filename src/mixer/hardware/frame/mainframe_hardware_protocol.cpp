#include "mixer/hardware/frame/mainframe_hardware_protocol.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/hardware/frame/mainframe_hardware_base.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "platform/io/console.h"
#include "platform/io/io.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace mixer {

namespace {

using Command = EHardwareCommand;

constexpr int kPriority = 200;
constexpr int kStackSize = 6144;
constexpr int kReceiveBufferSize = 65536;

constexpr std::uint32_t kMaxMapRead = 0x10000;  // more than any image holds
constexpr std::size_t kI2CHeaderSize = 28;
constexpr std::size_t kAsyncGroupSize = 3;

}  // namespace

// One request and its answers.
class CMainframeHardwareProtocol::Exchange
{
public:
    Exchange(CMainframeHardwareProtocol& server, ByteSpan datagram, const sockaddr_in& sender)
        : request(datagram), m_server(server), m_sender(sender)
    {
        m_server.m_lastCommand = {};
        command = static_cast<Command>(Word());
        m_magic = Word();
    }

    // The next 32-bit field, which is also remembered as part of the last command.
    std::uint32_t Word() { return m_server.m_lastCommand.at(m_numWords++) = request.U32(); }

    Exchange& Begin(Command answer)
    {
        m_answer.clear();
        return Put(answer).Put(m_magic);
    }

    template <typename T>
    Exchange& Put(T value)
    {
        return PutBytes(BytesOf(value));
    }

    Exchange& PutBytes(ByteSpan bytes)
    {
        std::ranges::copy(bytes, std::back_inserter(m_answer));
        return *this;
    }

    // A failed send is reported where it happens, and is not the request's fault.
    bool Send() const
    {
        m_server.SendCommandToServer(m_answer, m_sender);
        return true;
    }

    ByteReader request;
    Command command = Command::Acknowledge;

private:
    CMainframeHardwareProtocol& m_server;
    const sockaddr_in& m_sender;
    std::size_t m_numWords = 0;
    std::uint32_t m_magic = 0;
    std::vector<std::uint8_t> m_answer;
};

CMainframeHardwareProtocol::CMainframeHardwareProtocol(CMainframeHardwareBase& hardware)
    : m_hardware(hardware)
{
    CreateSocket();
}

CMainframeHardwareProtocol::~CMainframeHardwareProtocol()
{
    if (m_task != os::ERROR) {
        os::taskDelete(m_task);
    }
    if (m_socket != os::ERROR) {
        os::close(m_socket);
    }
}

void CMainframeHardwareProtocol::CreateSocket()
{
    m_socket = os::socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket == os::ERROR) {
        os::printf("socket() failed. error code=%d\n", errno);
        return;
    }
    // A tool sends bursts, and this task has to wait for its turn.
    os::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferSize, sizeof kReceiveBufferSize);
    if (os::bind(m_socket, os::SocketAddress(INADDR_ANY, kPort)) != os::OK) {
        os::printf("bind() failed\n");
        os::close(std::exchange(m_socket, os::ERROR));
    }
}

void CMainframeHardwareProtocol::StartProtocolServerTask()
{
    if (m_task == os::ERROR && m_socket != os::ERROR) {
        m_task = SpawnTask("tMfHwProtocol", kPriority, 0, kStackSize, [this] { ProtocolServerTask(); });
    }
}

void CMainframeHardwareProtocol::ProtocolServerTask()
{
    std::vector<std::uint8_t> buffer(kBufferSize);
    for (;;) {
        sockaddr_in sender{};
        const int length = os::recvfrom(m_socket, buffer.data(), buffer.size(), &sender);
        if (length < 0) {
            os::taskDelay(1);
        } else if (length > 0 && !ProcessCommand({buffer.data(), static_cast<std::size_t>(length)}, sender)) {
            os::printf("ProcessCommand() : error cmd=%d magic=%d\n", static_cast<int>(GetLastCommand(0)),
                       static_cast<int>(GetLastCommand(1)));
        }
    }
}

bool CMainframeHardwareProtocol::ProcessCommand(ByteSpan datagram, const sockaddr_in& sender)
{
    Exchange exchange(*this, datagram, sender);
    if (!exchange.request.Ok()) {
        return false;
    }
    switch (exchange.command) {
    case Command::Acknowledge:
        return true;
    case Command::Ping:
        return exchange.Begin(Command::Acknowledge).Send();
    case Command::MapWrite:
        return MapWrite(exchange);
    case Command::MapRead:
        return MapRead(exchange);
    case Command::I2CWrite:
        return I2CTransfer(exchange, false);
    case Command::I2CRead:
        return I2CTransfer(exchange, true);
    case Command::SetTestAdaptor:
        return SetTestAdaptor(exchange);
    case Command::GetTestAdaptor:
        return exchange.Begin(Command::SetTestAdaptor)
            .Put<std::uint32_t>(m_hardware.IsTestAdaptorEnabled())
            .Send();
    case Command::SetAsyncInfo:
        return SetAsyncInfo(exchange);
    case Command::GetAsyncInfo:
        return GetAsyncInfo(exchange);
    case Command::SetSignatureInfo:
        return SetSignatureInfo(exchange);
    case Command::GetSignatureInfo:
        return GetSignatureInfo(exchange);
    case Command::SetHardwareInfo:
        return SetHardwareInfo(exchange);
    case Command::GetHardwareInfo:
        return GetHardwareInfo(exchange);
    }
    return false;
}

bool CMainframeHardwareProtocol::MapWrite(Exchange& exchange)
{
    const std::uint32_t address = exchange.Word();
    const std::uint32_t announced = exchange.Word();
    const std::uint32_t idx = exchange.Word();
    if (!exchange.request.Ok() || idx >= kNumMaps) {
        return false;
    }
    const ByteSpan data =
        exchange.request.Bytes(std::min<std::size_t>(announced, exchange.request.Remaining()));
    if (Traces()) {
        DebugPrint("MfHwCMD : code=1 addr=%-8.8x size=%-4.4zx mapIdx=%u\n", address, data.size(), idx);
    }
    if (!data.empty()) {
        m_hardware.PutData(address, data.data(), static_cast<int>(data.size()), static_cast<EMapIdx>(idx));
    }
    return true;
}

// What lies beyond the end of the image reads as zeros.
bool CMainframeHardwareProtocol::MapRead(Exchange& exchange)
{
    const std::uint32_t address = exchange.Word();
    const std::uint32_t length = exchange.Word();
    const auto idx = static_cast<EMapIdx>(exchange.Word());
    if (!exchange.request.Ok() || length > kMaxMapRead || !m_hardware.HasMap(address, idx)) {
        return false;
    }
    std::vector<std::uint8_t> data(length);
    m_hardware.GetData(address, data.data(), static_cast<int>(length), idx);

    for (std::uint32_t offset = 0; offset < length; offset += kMaxDataSize) {
        const std::uint32_t size = std::min<std::uint32_t>(length - offset, kMaxDataSize);
        exchange.Begin(Command::MapWrite).Put(address + offset).Put(size).Put(idx);
        exchange.PutBytes({data.data() + offset, size}).Send();
        if (Traces()) {
            DebugPrint("OutMapRead : addr=0x%-8.8x nBytes=%u mapIdx=%u\n", address + offset, size, idx);
        }
    }
    return true;
}

bool CMainframeHardwareProtocol::I2CTransfer(Exchange& exchange, bool read)
{
    const std::array fields{exchange.Word(), exchange.Word(), exchange.Word(), exchange.Word(),
                            exchange.Word()};
    const std::uint32_t address = fields[0];
    const auto bus = static_cast<std::uint8_t>(fields[1]);
    const auto device = static_cast<std::uint8_t>(fields[2]);
    const auto reg = static_cast<std::uint8_t>(fields[3]);
    const std::uint32_t length = fields[4];
    const std::size_t limit = read ? kBufferSize - 1 - kI2CHeaderSize : exchange.request.Remaining();
    if (!exchange.request.Ok() || length > limit) {
        return false;
    }
    if (length == 0) {
        return true;
    }
    if (!read) {
        return m_hardware.I2CWrite(address, bus, device, reg, exchange.request.Rest().data(),
                                   static_cast<int>(length));
    }
    std::vector<std::uint8_t> data(length);
    return m_hardware.I2CRead(address, bus, device, reg, data.data(), static_cast<int>(length)) &&
           exchange.Begin(Command::I2CWrite).Put(fields).PutBytes(data).Send();
}

bool CMainframeHardwareProtocol::SetTestAdaptor(Exchange& exchange)
{
    const std::uint32_t on = exchange.Word();
    if (exchange.request.Ok()) {
        m_hardware.EnableTestAdaptor(on != 0);
    }
    return exchange.request.Ok();
}

// The server runs before the register map exists, and must not be the one to create it.
bool CMainframeHardwareProtocol::SetAsyncInfo(Exchange& exchange)
{
    CLogInOutMap* map = CLogInOutMap::FindInstance();
    if (map == nullptr) {
        return false;
    }
    TAsyncInfo info;
    info.AuxTimingH() = exchange.request.I16();
    info.AuxTimingFV() = exchange.request.I16();
    const auto numBusses = static_cast<int>(exchange.request.Remaining() / kAsyncGroupSize);
    for (int bus = 0; bus < numBusses; ++bus) {
        info[bus] = exchange.request.U8();
    }
    for (int bus = 0; bus < numBusses; ++bus) {
        info.CrcErrorLineCount(bus) = exchange.request.U16();
    }
    map->SetAsyncInfoBuffer(info);
    return true;
}

bool CMainframeHardwareProtocol::GetAsyncInfo(Exchange& exchange)
{
    CLogInOutMap* map = CLogInOutMap::FindInstance();
    TAsyncInfo info;
    if (map == nullptr || !map->GetAsyncInfo(info, false)) {
        return false;
    }
    exchange.Begin(Command::SetAsyncInfo).Put(info.AuxTimingH()).Put(info.AuxTimingFV());
    for (int bus = 0; bus < info.GetNumBusses(); ++bus) {
        exchange.Put(info[bus]);
    }
    for (int bus = 0; bus < info.GetNumBusses(); ++bus) {
        exchange.Put(info.CrcErrorLineCount(bus));
    }
    return exchange.Send();
}

bool CMainframeHardwareProtocol::SetSignatureInfo(Exchange& exchange)
{
    CLogInOutMap* map = CLogInOutMap::FindInstance();
    if (map == nullptr) {
        return false;
    }
    TSignatureInfo info;
    for (int bus = 0; exchange.request.Remaining() >= sizeof(std::uint16_t); ++bus) {
        info[bus] = exchange.request.U16();
    }
    map->SetSignatureInfoBuffer(info);
    return true;
}

bool CMainframeHardwareProtocol::GetSignatureInfo(Exchange& exchange)
{
    CLogInOutMap* map = CLogInOutMap::FindInstance();
    TSignatureInfo info;
    if (map == nullptr || !map->GetSignatureInfo(info, false)) {
        return false;
    }
    exchange.Begin(Command::SetSignatureInfo);
    for (int bus = 0; bus < info.GetNumBusses(); ++bus) {
        exchange.Put(info[bus]);
    }
    return exchange.Send();
}

bool CMainframeHardwareProtocol::SetHardwareInfo(Exchange& exchange)
{
    TMainframeHardwareInfo info;
    info.SetNumVideoBoards(static_cast<int>(exchange.request.Remaining()));
    for (int board = 0; board < info.GetNumVideoBoards(); ++board) {
        info.SetBoardPresentMask(board, exchange.request.U8());
    }
    m_hardware.SetHardwareInfo(info);
    return true;
}

bool CMainframeHardwareProtocol::GetHardwareInfo(Exchange& exchange)
{
    TMainframeHardwareInfo info;
    m_hardware.GetHardwareInfo(info, false);
    exchange.Begin(Command::SetHardwareInfo);
    for (int board = 0; board < info.GetNumVideoBoards(); ++board) {
        exchange.Put(info.GetBoardPresentMask(board));
    }
    return exchange.Send();
}

int CMainframeHardwareProtocol::SendCommandToServer(ByteSpan datagram, const sockaddr_in& address) const
{
    if (m_socket == os::ERROR || datagram.empty() || datagram.size() >= kBufferSize) {
        return 0;
    }
    if (Traces(1)) {
        DebugPrint("SendCommand %zu bytes addr=0x%-8.8x port=0x%-4.4x (network byte order)\n",
                   datagram.size(), address.sin_addr.s_addr, address.sin_port);
    }
    const int sent = os::sendto(m_socket, datagram.data(), datagram.size(), address);
    if (sent == os::ERROR) {
        os::printf("error in sendto: errno=%d\n", errno);
    }
    return sent;
}

int CMainframeHardwareProtocol::SendCommandToServer(const char* host, ByteSpan datagram) const
{
    const std::uint32_t address = os::inet_addr(host);
    return address != os::kInvalidAddress ? SendCommandToServer(datagram, os::SocketAddress(address, kPort))
                                          : 0;
}

int CMainframeHardwareProtocol::GetNumBytesAvailableFromSocket() const
{
    int waiting = 0;
    return m_socket != os::ERROR && os::ioctl(m_socket, os::FIONREAD, &waiting) == os::OK ? waiting : 0;
}

std::uint32_t CMainframeHardwareProtocol::GetLastCommand(std::size_t index) const
{
    return index < m_lastCommand.size() ? m_lastCommand[index] : 0;
}

}  // namespace mixer
