/*
 * Runs the task that turns a host's request for a session into a create message for the
 * application behind the named configuration. CfgMgrMain sets the manager up, and its loop then
 * polls for messages and passes each to a handler chosen by code. A set-up request takes two
 * passes: the first finds the module and its end point and posts the create message, the second
 * forwards the application's later answer to the host agent. Nothing about the request is stored
 * between them; the HAP id that travels in each message ties the answer to it.
 */
#include "framework/modules/cfg_mgr.h"

#include "framework/base/log.h"
#include "framework/base/ready_flags.h"
#include "framework/base/task_leds.h"
#include "framework/base/tasks.h"
#include "framework/csm/csm_reg_msn.h"
#include "framework/modules/mod_mgr_ic.h"

#include <algorithm>
#include <cctype>

namespace rse {

namespace {

constexpr TaskSpec kCfgMgrTask{"tCfgMgr", 110, 20000};
constexpr int kTicksBeforeInit = 10;
constexpr int kScanPollTicks = 2;

// The manager must poll, not wait for a notice: the router plug-in replies first and opens its host session
// afterwards, and the host agent turns a reply that overtakes the opening into a failure.
constexpr int kPollTicks = 10;

constexpr std::size_t kMaxPortsPerSession = 4;

void CfgMgrMain()
{
    CfgMgr manager;
    os::taskDelay(kTicksBeforeInit);
    if (manager.Init() == kOk) {
        // Run does not return, because its event loop has no exit. The lines below are therefore
        // reached only when Init has failed.
        manager.Run();
    }
    logPrintf("\n*****ERROR:Could not initialize the Cfg Mgr\n");
    manager.Shutdown();
}

std::string ConvStrToLower(std::string_view text)
{
    std::string lower(text);
    for (char& character : lower) {
        // The inner cast is needed because std::tolower is undefined for negative values, which a
        // plain char above 127 can have.
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    }
    return lower;
}

// Null for a port that the frame does not have.
const char* TranslatePortNumToName(std::uint8_t port)
{
    // Port numbers start at 1 and the table at 0, so port 1 takes entry 0; port 0 would otherwise
    // index in front of the table.
    return port >= 1 && port <= kSerialPorts ? SmpteCepNames[port - 1] : nullptr;
}

void AppendName(std::vector<std::uint8_t>& contents, const char* name)
{
    for (const std::uint8_t byte : BytesWithZero(name)) {
        contents.push_back(byte);
    }
}

// `ports` is the rest of the request: a count and that many port numbers.
std::vector<std::uint8_t> CreateSessionContents(std::uint8_t session, const std::string& configName,
                                                ByteReader ports)
{
    std::vector<std::uint8_t> contents{session};
    AppendName(contents, configName.c_str());
    // The count is written as 0 and raised for each name found, so that it matches the names that
    // follow. Ports 1, 0 and 2 on a frame with two serial ports give a count of 2. A request for
    // six ports has only its first four looked at.
    const std::size_t countOffset = contents.size();
    contents.push_back(0);
    const std::size_t count = std::min<std::size_t>(ports.U8(), kMaxPortsPerSession);
    for (std::size_t i = 0; i < count; ++i) {
        if (const char* name = TranslatePortNumToName(ports.U8())) {
            AppendName(contents, name);
            ++contents[countOffset];
        }
    }
    return contents;
}

}  // namespace

void CfgMgrStart()
{
    if (SpawnTask(kCfgMgrTask, CfgMgrMain) == os::ERROR) {
        logPrintf("\n*****ERROR:taskspawn of CfgMgr failed\n");
    }
}

RetVal CfgMgr::Init()
{
    RetVal result = m_node.Activate();
    if (result != kOk) {
        logPrintf("\nERROR:CfgMgr could not register the MSN");
        return result;
    }
    result = m_node.RegisterCep(kCfgMgrCepName, m_addr);
    if (result != kOk) {
        logPrintf("\n-ERROR:CfgMgr could not register the CEP");
    }
    return result;
}

void CfgMgr::Run()
{
    // The flag says that the end point is registered, not that the modules are known; the loop
    // still waits for the module manager before it reads a first message.
    CfgMgr_is_ready_ = true;
    EventLoop();
}

RetVal CfgMgr::Shutdown()
{
    logPrintf("\nThe Cfg Mgr is going away. Bye!\n");
    return kOk;
}

void CfgMgr::EventLoop()
{
    // The handlers use m_modules without a test, so it must be set, and the module manager ready,
    // before the first ProcessMsg.
    m_modules = CModMgrIc::GetInstance();
    while (!m_modules->IsReady()) {
        os::taskDelay(kScanPollTicks);
    }
    for (;;) {
        TaskReport(TaskCode::CfgMgr);
        // Waiting messages are worked off without a pause, and the task sleeps only when none is
        // left. The loop releases each message after its handler, whatever the result, so a
        // handler must not keep a reference to it.
        if (CsmMsg* msg = m_node.GetNextMsg()) {
            ProcessMsg(*msg);
            msg->Release();
        } else {
            os::taskDelay(kPollTicks);
        }
    }
}

RetVal CfgMgr::ProcessMsg(const CsmMsg& msg)
{
    if (msg.GetType() != CSM_MSG_TYPE_CFG_MGR_SERVICE) {
        return kBadArgument;
    }
    switch (msg.GetCode()) {
    case CfgMgrCode::ConfigList:
        return HandleRqstConfigList(msg);
    case CfgMgrCode::SetupConfig:
        return HandleRqstSetupConfig(msg);
    case CfgMgrCode::CreateSessionRply:
        return HandleSetupConfigRply(msg);
    default:
        DumpCsmMsg(&msg, "ProcessMsg");
        return kBadArgument;
    }
}

RetVal CfgMgr::HandleRqstConfigList(const CsmMsg& request)
{
    // A module copied in since the start is on the list as well.
    m_modules->AddNewModules();
    // With no configuration, the count 0 goes alone.
    std::vector<std::uint8_t> list;
    // One byte is the least that goes out: the count, which resize has set to zero.
    std::size_t length = 1;
    {
        constexpr std::size_t kCountAndSpare = 2;
        // With task switching held off, no other task can change the module list between the
        // measuring of its length and the filling of the buffer. The posting stays outside the
        // locked block.
        const TaskLockGuard lock;
        list.resize(m_modules->GetConfigListLenght() + kCountAndSpare);
        if (m_modules->FormulateConfigList(list, length) != kOk) {
            logPrintf("\nproblems during formulate config list");
        }
    }
    return m_node.Post({request.GetSourceAddr(), m_addr, CSM_MSG_TYPE_CFG_MGR_SERVICE, CfgMgrCode::ConfigList,
                        request.GetHapId()},
                       ByteSpan(list).first(length));
}

// The application's answer comes later, as a message of its own.
RetVal CfgMgr::HandleRqstSetupConfig(const CsmMsg& request)
{
    DumpCsmMsg(&request, "HandleRqstSetupConfig");
    // The reader only looks into this vector, so the vector must live until the create message has
    // been built from it.
    const std::vector<std::uint8_t> contents = request.GetContents();
    if (contents.empty()) {
        return kFailed;
    }
    ByteReader reader(contents);
    const std::uint8_t session = reader.U8();
    // The lower-case name serves for the search and also goes to the application in the create
    // message.
    const std::string configName = ConvStrToLower(ReadName(reader));

    std::string cepName;
    Result result = reader.Ok() ? ConvertProtocolToModule(configName, cepName) : Result::NoResources;
    if (result == Result::Created) {
        // The reader now stands behind the name, at the port count, which is where
        // CreateSessionContents begins to read.
        result = SendCreateSessionMsg(cepName, CreateSessionContents(session, configName, reader), request);
    } else {
        logPrintf("\nHandleRqstSetupConfig: unknown name %s", configName.c_str());
    }
    // Created means here only that the create message was posted. The host gets no answer yet; it
    // comes through HandleSetupConfigRply.
    if (result == Result::Created) {
        return kOk;
    }
    // A refusal of the manager's own names no session.
    logPrintf("\nHandleRqstSetupConfig: no cep for %s", cepName.c_str());
    return SendSetupConfigRply(request.GetSourceAddr(), 0, result, request.GetHapId());
}

CfgMgr::Result CfgMgr::ConvertProtocolToModule(const std::string& configName, std::string& cepName)
{
    // GetCepName takes no name and speaks of the module found last, so this search must come
    // first. On a failure `cepName` stays untouched.
    if (const Result result = m_modules->FindConfigName(configName); result != Result::Created) {
        return result;
    }
    // A name of exactly kMaxName characters still passes; a longer one is refused as having no end
    // point.
    if (m_modules->GetCepName().size() > CsmRegCep::kMaxName) {
        return Result::NoEndPoint;
    }
    cepName = m_modules->GetCepName();
    return Result::Created;
}

CfgMgr::Result CfgMgr::SendCreateSessionMsg(const std::string& cepName, ByteSpan contents,
                                            const CsmMsg& request)
{
    CsmAddr application;
    if (m_node.ResolveCepByName(cepName.c_str(), application) != kOk) {
        return Result::NoEndPoint;
    }
    const CsmEnvelope envelope{application, m_addr, CSM_MSG_TYPE_RSE_APP_SERVICE, AppCode::CreateSession,
                               request.GetHapId()};
    // The application must return the HAP id from the envelope, because HandleSetupConfigRply
    // takes it from the reply and has no other source for it.
    return m_node.Post(envelope, contents, "SendCreateSessionMsg") == kOk ? Result::Created
                                                                          : Result::NoResources;
}

RetVal CfgMgr::HandleSetupConfigRply(const CsmMsg& reply)
{
    std::array<std::uint8_t, 2> buffer{};
    ByteReader contents(reply.GetContents(buffer));
    const std::uint8_t session = contents.U8();
    const auto result = contents.Read<Result>();
    // A reply shorter than two bytes is dropped, and the host agent hears nothing of it from here.
    return contents.Ok() ? SendSetupConfigRply(reply.GetSourceAddr(), session, result, reply.GetHapId())
                         : kFailed;
}

// An application's answer goes on as it came; the host judges it by its result.
RetVal CfgMgr::SendSetupConfigRply(const CsmAddr& origin, std::uint8_t session, Result result,
                                   std::uint32_t hapId)
{
    // The host agent is looked up anew for each answer, so no address is kept that could go stale.
    CsmAddr hostAgent;
    if (m_node.ResolveCepByName(kHostMtaCepName, hostAgent) != kOk) {
        logPrintf("\n-ERROR-:Could not resolve Host I/F MTA CEP\n");
        return kFailed;
    }
    // HostMta::SendHapRmtSessionRplyMsg reads these two bytes into a struct, so their order and
    // number must match it.
    const std::uint8_t contents[] = {session, static_cast<std::uint8_t>(result)};
    return m_node.Post(
        {hostAgent, m_addr, CSM_MSG_TYPE_HOST_MTA_SERVICE, HostMtaCode::SetupConfigRply, hapId, origin},
        contents);
}

}  // namespace rse
