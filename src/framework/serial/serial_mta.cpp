#include "framework/serial/serial_mta.h"

#include "framework/base/ready_flags.h"
#include "framework/base/task_leds.h"
#include "framework/base/tasks.h"

namespace rse {

SerialMta* Serial_mta_pt = nullptr;

namespace {

constexpr TaskSpec kSerialMtaTask{"tSerialMta", 33, 10000};

void SerialMtaMain()
{
    os::printf("\nThe SERIAL MTA is starting ...");
    Serial_mta_pt = new SerialMta;
    if (Serial_mta_pt->Init() == kOk) {
        Serial_mta_pt->Run();
    } else {
        os::printf("\n*****ERROR:Could not initialize the Serial MTA\n");
    }
    Serial_mta_pt->Shutdown();
}

// The addresses are packed, as ShowAllCeps lists them.
template <auto Sender>
RetVal SendTestMsg(std::uint32_t dest, std::uint32_t source)
{
    return Serial_mta_pt != nullptr ? (Serial_mta_pt->*Sender)(dest, source) : kFailed;
}
SHELL_COMMAND_AS("SendSerialMtaTestResponseMsg", &SendTestMsg<&SerialMta::SendSerialMtaTestResponseMsg>,
                 "dest, source  send a greeting through the message system");
SHELL_COMMAND_AS("SendQor200XptMsg", &SendTestMsg<&SerialMta::SendQor200XptMsg>,
                 "dest, source  send the next test crosspoint");

}  // namespace

os::TASK_ID SerialMtaStart()
{
    const os::TASK_ID task = SpawnTask(kSerialMtaTask, SerialMtaMain);
    if (task == os::ERROR) {
        os::printf("\n*****ERROR:taskspawn of SERIAL MTA failed\n");
    }
    return task;
}

RetVal SerialMta::Init()
{
    m_node.SetEventNoticeType(CsmNode::EventNoticeType::Callback);
    m_node.SetEventNoticeCallback(NewMsgEvent);
    m_node.Activate();
    RetVal result = kOk;
    for (std::uint32_t i = 0; i < kEndPoints; ++i) {
        SmpteCep& cep = *m_ceps.emplace_back(std::make_unique<SmpteCep>(m_node, SmpteCepNames[i], i + 1));
        CsmAddr addr;
        result = m_node.RegisterCep(cep.GetName(), addr);
        cep.SetServiceAddr(addr);
    }
    return result;
}

void SerialMta::Run()
{
    os::printf("\nThe SERIAL MTA is now ready.");
    SerialMta_is_ready_ = true;
    EventLoop();
}

RetVal SerialMta::Shutdown()
{
    m_running = false;
    os::printf("\nThe Serial MTA is going away. Bye!\n");
    return kOk;
}

RetVal SerialMta::NewMsgEvent(std::uint16_t)
{
    return Serial_mta_pt->m_arrived.Give();
}

RetVal SerialMta::EventLoop()
{
    while (m_running) {
        TaskReport(TaskCode::SerialMta);
        m_arrived.Take();
        if (CsmMsg* msg = m_node.GetNextMsg()) {
            Dispatch(*msg);
            msg->Release();
        }
    }
    return kOk;
}

void SerialMta::Dispatch(const CsmMsg& msg)
{
    for (const auto& cep : m_ceps) {
        if (cep->GetAddr() == msg.GetDestAddr()) {
            cep->ProcessEvent(msg);
            return;
        }
    }
}

RetVal SerialMta::PostUpStrmRcvdMsgEvent(std::uint16_t cep)
{
    return m_events.PostEvent(TaskEvent::Type::UpStreamMsgReceived, cep);
}

RetVal SerialMta::SendSerialMtaTestResponseMsg(const CsmAddr& dest, const CsmAddr& source)
{
    constexpr std::uint32_t kTestResponseCode = 3;
    return m_node.Post({dest, source, CSM_MSG_TYPE_ASCII_DATA, kTestResponseCode},
                       BytesWithZero("Yiassou, greetings from the Smpte MTA"));
}

// Each call selects the next crosspoint, and after the last one the next bank.
RetVal SerialMta::SendQor200XptMsg(const CsmAddr& dest, const CsmAddr& source)
{
    constexpr CepProtocol kEditorProtocol = 4;
    constexpr std::uint8_t kByteCount = 3;
    constexpr std::uint8_t kSelectCrosspoint = 0xC1;
    constexpr std::uint8_t kCrosspoints = 31;
    constexpr std::uint8_t kBanks = 3;

    const std::uint8_t command[] = {kByteCount, m_testBank, kSelectCrosspoint, m_testCrosspoint};
    if (++m_testCrosspoint > kCrosspoints) {
        m_testCrosspoint = 1;
        m_testBank = m_testBank % kBanks + 1;
    }
    return m_node.Post({.dest = dest, .source = source, .protocol = kEditorProtocol}, command);
}

}  // namespace rse
