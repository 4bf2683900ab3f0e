// The smallest whole plug-in. A session sends the host's data to its port behind a length byte, and hands
// each such frame from the port to the host. It serves six sessions, one for each serial port of the frame.
//
// A message on the line is a length byte (1 to 255) and that many bytes. A pause of more than kPauseTicks
// between two bytes ends a message that is still short, and a length byte 0 is passed over, so that a line
// finds its step again after a bad length or a half message.
#include "framework/apps/basic_app_ifc.h"
#include "framework/base/tasks.h"
#include "framework/modules/module_descriptor.h"
#include "framework/serial/port_drv.h"
#include "framework/serial/protocol_drv.h"

// Beside its own protocols it stands in for the devices whose protocol modules this system does not ship, so
// that their objects can be tried against a terminal. Two editor types hold a "/" of their own.
#define SAMPLE_FRAMES(protocol) protocol "#/app/sample#/app/sample/frames#Version1.0#Created: today#&"
RSE_MODULE_DESCRIPTORS(RSE_MODULE_MARKER SAMPLE_FRAMES("/sample/frames")     //
                       RSE_MODULE_MARKER SAMPLE_FRAMES("/auxcp/sample")      //
                       RSE_MODULE_MARKER SAMPLE_FRAMES("/pbus/sample")       //
                       RSE_MODULE_MARKER SAMPLE_FRAMES("/auxbus/sample")     //
                       RSE_MODULE_MARKER SAMPLE_FRAMES("/esam/sample")       //
                       RSE_MODULE_MARKER SAMPLE_FRAMES("/quiver/sample")     //
                       RSE_MODULE_MARKER SAMPLE_FRAMES("/umd/umd3a")         //
                       RSE_MODULE_MARKER SAMPLE_FRAMES("/dve/sample")        //
                       RSE_MODULE_MARKER SAMPLE_FRAMES("/auxctl/sample")     //
                       RSE_MODULE_MARKER SAMPLE_FRAMES("/vtremu/sample")     //
                       RSE_MODULE_MARKER SAMPLE_FRAMES("/vsd/jx48")          //
                       RSE_MODULE_MARKER SAMPLE_FRAMES("/vsd/qor/model100")  //
                       RSE_MODULE_MARKER SAMPLE_FRAMES("/vsd/qor/model200")  //
                       RSE_MODULE_MARKER
                       "/sample/deaf#/app/sample#/app/sample/deaf#Version1.0#Created: today##");

namespace sample {

using namespace rse;

constexpr const char* kDriverName = "SAMPLE_DRIVER";
constexpr int kSessions = 6;

// Longer than any gap within one write to the line, shorter than a person's pause at a terminal.
constexpr int kPauseTicks = 5;

class FrameDriver : public CProtocolDrv
{
public:
    explicit FrameDriver(std::uint32_t portRef) : CProtocolDrv(portRef, kDriverName)
    {
        if (PortDrv() != nullptr) {
            PortDrv()->SetPortParam({.parity = kParityOdd, .baudRate = 38400, .open = true});
            PortDrv()->InitPort(true);
        }
    }

    int AddPlugIn(std::uint32_t portRef) override
    {
        new FrameDriver(portRef);
        return kOk;
    }

    int TxMessage(ByteSpan msg) override
    {
        std::vector<std::uint8_t> frame(msg.size() + 1, static_cast<std::uint8_t>(msg.size()));
        std::copy(msg.begin(), msg.end(), frame.begin() + 1);
        return CProtocolDrv::TxMessage(frame);
    }

    int RxBytes(ByteSpan bytes) override
    {
        const int now = Now();
        if (now - m_lastByte > kPauseTicks) {
            m_frame.clear();
        }
        m_lastByte = now;
        for (const std::uint8_t byte : bytes) {
            if (m_frame.empty() && byte == 0) {
                continue;
            }
            m_frame.push_back(byte);
            if (m_frame.size() > m_frame.front()) {
                PortDrv()->MsgToMta(ByteSpan(m_frame).subspan(1));
                m_frame.clear();
            }
        }
        return kOk;
    }

private:
    std::vector<std::uint8_t> m_frame;  // the length byte first
    int m_lastByte = 0;                 // tick of the last delivery
};

class Relay : public CBasicAppObj
{
public:
    static CBasicAppObj* Create() { return new Relay; }

    void DelInstance() override { delete this; }

    RetVal MsgFromHost(ByteSpan data) override
    {
        return IsActivate() ? m_basicAppIfc->SendMessageToPort(this, data) : kFailed;
    }

    RetVal MsgFromPort(ByteSpan data) override { return m_basicAppIfc->SendMessageToHost(this, data); }
    RetVal SetPort(const char*) override { return kOk; }
    const char* GetPort() const override { return ""; }
    const char* GetProtocol() const override { return kDriverName; }
};

CBasicAppIfc* interface = nullptr;

}  // namespace sample

MODULE_ENTRY void SAMPLE_V12Start()
{
    new sample::FrameDriver(0);
    sample::interface =
        new rse::CBasicAppIfc(sample::Relay::Create, sample::kSessions, "/app/sample/frames", 0, "tSample");
}
