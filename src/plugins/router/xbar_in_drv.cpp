#include "plugins/router/xbar_in_drv.h"

#include "framework/base/tasks.h"
#include "framework/serial/port_drv.h"

namespace xbar {

using namespace plugins;
using namespace rse;

namespace {

constexpr std::uint8_t kFrameStart = 0x95;
constexpr std::size_t kFrameSize = 6;
constexpr int kBytePauseTicks = 2;

constexpr std::uint8_t kDiagPort = 0x80;
std::uint8_t diagOut = 0;

std::uint32_t errorCount = 0;

// The driver that was attached last, for TestXbar.
CXBarInDrv* pobject = nullptr;

void XBarInDrvDiag(std::uint8_t bits)
{
    diagOut = bits;
}
SHELL_COMMAND(XBarInDrvDiag, "bits  not 0: log the routers' bytes; 0x80 also changes of the port");

void ErrorCount()
{
    os::printf("\n %ld errors occured", static_cast<long>(errorCount));
}
SHELL_COMMAND(ErrorCount, "how often a router's bytes were out of step");

void TestXbar()
{
    constexpr int kOutputs = 240;
    constexpr int kNameLength = 4;
    constexpr int kNames = 6;

    for (int output = 0; output < kOutputs && pobject != nullptr; ++output) {
        const int letter = 'b' + output % kNames * kNameLength;
        const Bytes frame = Compose(kFrameStart, output, letter, letter + 1, letter + 2, letter + 3);
        if (diagOut != 0) {
            LogMessage("\n msg", " %x", frame);
        }
        {
            const IntLockGuard lock;
            if (pobject != nullptr) {
                pobject->RxBytes(frame);
            }
        }
        os::taskDelay(1);
    }
}
SHELL_COMMAND(TestXbar, "feed made-up names of 240 outputs into the router driver");

}  // namespace

CXBarInDrv::CXBarInDrv(std::uint32_t portRef) : CProtocolDrv(portRef, myVersion)
{
    if (PortDrv() != nullptr) {
        TPortDrvParam param = PortDrv()->GetPortParam();
        param.parity = kParityEven;
        param.baudRate = 38400;
        param.open = false;
        PortDrv()->SetPortParam(param);
        TriggerEnable(true, 1, false);
    }
}

CXBarInDrv::~CXBarInDrv()
{
    if (pobject == this) {
        pobject = nullptr;
    }
}

int CXBarInDrv::AddPlugIn(std::uint32_t portRef)
{
    CPortDrv* port = nullptr;
    {
        const IntLockGuard lock;
        auto* driver = new CXBarInDrv(portRef);
        port = driver->PortDrv();
        pobject = port != nullptr ? driver : nullptr;
    }
    if (port != nullptr) {
        if ((diagOut & kDiagPort) != 0) {
            logPrintf("CXBarInDrv::AddPlugIn %d -> InitPort", static_cast<int>(portRef));
        }
        port->InitPort(true);
    }
    return kOk;
}

int CXBarInDrv::RxBytes(ByteSpan bytes)
{
    for (const std::uint8_t byte : bytes) {
        if (m_resynchronising && byte == kFrameStart) {
            m_resynchronising = false;
            m_rxCount = 0;
        }
        if (m_rxCount == m_rxBuffer.size()) {
            if (diagOut != 0) {
                logPrintf("\nCXBarInDrv::RxBytes receive buf overflow %d", static_cast<int>(m_rxCount));
            }
            ++errorCount;
            m_rxCount = 0;
            m_resynchronising = true;
            break;
        }
        m_rxBuffer[m_rxCount++] = byte;

        const bool inFrame = m_rxBuffer.front() == kFrameStart;
        if (diagOut != 0) {
            logPrintf("%x %d%s", byte, static_cast<int>(bytes.size()), inFrame && m_rxCount == 1 ? "*" : "");
        }
        if (inFrame && m_rxCount == kFrameSize) {
            PortDrv()->MsgToMta(ByteSpan(m_rxBuffer).first(kFrameSize));
            m_rxCount = 0;
            // The router sends one frame at a time: what follows it in the delivery is dropped, or it would
            // pile up in front of the next frame.
            break;
        }
    }
    m_rxTicksLeft = m_rxCount != 0 ? kBytePauseTicks : 0;
    return 0;
}

int CXBarInDrv::Trigger()
{
    const IntLockGuard lock;
    if (m_rxTicksLeft > 0 && --m_rxTicksLeft == 0) {
        m_rxCount = 0;
        m_resynchronising = true;
    }
    return 0;
}

int CXBarInDrv::TxMessage(ByteSpan msg)
{
    if (diagOut != 0) {
        LogMessage("\n", " %x", msg);
    }
    ByteReader reader(msg);
    if (reader.Read<std::array<std::uint8_t, 2>>() != kControlMessage) {
        return CProtocolDrv::TxMessage(msg);
    }
    const std::uint8_t function = reader.U8();
    const std::uint8_t value = reader.U8();
    if ((diagOut & kDiagPort) != 0) {
        logPrintf("CXBarInDrv::TxMessage: change parity (%d, %d)\n", function, value);
    }
    if (reader.Ok() && function == kControlParity) {
        ChangeParity(value);
    }
    return 0;
}

void CXBarInDrv::ChangeParity(std::uint8_t parity)
{
    if (parity > kParityEven || parity == PortDrv()->GetPortParam().parity) {
        return;
    }
    if ((diagOut & kDiagPort) != 0) {
        logPrintf("changing parity to %d\n", parity);
    }
    PortDrv()->InitPort(false);
    DropPartialFrame();
    PortDrv()->SetParity(parity);
    PortDrv()->InitPort(true);
}

// The bytes that come once the port is open again belong to a frame of their own: completed with them, a
// frame begun before would give its output a name made of two.
void CXBarInDrv::DropPartialFrame()
{
    const IntLockGuard lock;
    m_rxCount = 0;
    m_resynchronising = true;
}

}  // namespace xbar
