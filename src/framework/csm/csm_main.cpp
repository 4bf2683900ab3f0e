#include "framework/csm/csm_main.h"

#include "framework/base/ready_flags.h"
#include "framework/base/task_leds.h"
#include "framework/base/tasks.h"
#include "framework/csm/csm_node.h"
#include "framework/csm/csm_pool.h"

namespace rse {

namespace {

constexpr TaskSpec kBackgroundTask{"tCsmBgd", 240, 10000};
constexpr int kIdleTicks = 100;

CsmMain* Csm_main_pt = nullptr;

void CsmBkgd()
{
    Csm_main_pt = new CsmMain;
    Csm_is_ready_ = true;
    for (;;) {
        os::taskDelay(kIdleTicks);
        TaskReport(TaskCode::Csm);
    }
}

RetVal CheckRegistered(const CsmNode* node, const char* operation)
{
    if (Csm_main_pt == nullptr) {
        return kFailed;
    }
    CsmAddr addr;
    if (Csm_main_pt->registry.ResolveMsnByRef(node, addr) != kOk) {
        os::printf("\n-ERROR-%s: MSN is not registered.", operation);
        return kBadArgument;
    }
    return kOk;
}

}  // namespace

RetVal CsmRouter::RouteMsg(CsmMsg* msg, CsmNode* node)
{
    const TaskLockGuard lock;
    if (node == nullptr || msg == nullptr) {
        os::printf("\n-ERROR-RouteMsg: Invalid MSN or CsmMsg!");
        return kOk;
    }
    const RetVal result = node->RcvMsg(msg);
    if (result != kOk) {
        const CsmAddr& dest = msg->GetDestAddr();
        os::printf("\n*****ERROR:Couldn't send msg to:0x%2.2x:%2.2x:%4.4x", dest.GetDomain(), dest.GetNode(),
                   dest.GetCep());
    }
    return result;
}

RetVal CsmMain::Init()
{
    os::printf("\nCsmMain Init");
    registry.SetOurDomain(AssignDomainAddr());
    return kOk;
}

std::uint8_t CsmMain::AssignDomainAddr()
{
    os::printf("\nAssignDomainAddr");
    return 0;
}

os::TASK_ID CsmStart()
{
    const os::TASK_ID task = SpawnTask(kBackgroundTask, CsmBkgd);
    if (task == os::ERROR) {
        os::printf("\ntaskspawn of CSM background task failed\n");
    }
    return task;
}

RetVal CsmRegisterMsn(CsmNode* node, CsmAddr& addr)
{
    if (node == nullptr) {
        return kBadArgument;
    }
    return Csm_main_pt != nullptr ? Csm_main_pt->registry.Register(node, addr) : kFailed;
}

RetVal CsmUnregisterMsn(CsmNode* node, CsmAddr& addr)
{
    if (node == nullptr) {
        return kBadArgument;
    }
    addr = {};
    return Csm_main_pt != nullptr ? Csm_main_pt->registry.Unregister(node) : kFailed;
}

RetVal CsmRegisterCep(const CsmNode* node, const char* name, CsmAddr& addr, CepType type,
                      CepProtocol protocol, std::uint32_t)
{
    if (name == nullptr) {
        return kBadArgument;
    }
    if (const RetVal result = CheckRegistered(node, "CsmRegisterCep"); result != kOk) {
        return result;
    }
    return Csm_main_pt->registry.Register(node, name, type, protocol, 0, addr);
}

RetVal CsmUnregisterCep(const CsmNode* node, const char* name)
{
    if (const RetVal result = CheckRegistered(node, "CsmUnregisterCep"); result != kOk) {
        return result;
    }
    return name != nullptr ? Csm_main_pt->registry.Unregister(name) : kBadArgument;
}

RetVal CsmResolveCepByName(const char* name, CsmAddr& addr)
{
    addr = {};
    if (name == nullptr || *name == '\0') {
        os::printf("\n-ERROR-CsmResolveCepByName: Bad CEP name");
        return kBadArgument;
    }
    return Csm_main_pt != nullptr ? Csm_main_pt->registry.ResolveCepByName(name, addr) : kFailed;
}

RetVal CsmResolveCepByAddr(std::string& name, const CsmAddr& addr)
{
    name.clear();
    if (addr.IsNull()) {
        os::printf("\n-ERROR-CsmResolveCepByAddr: Bad CEP addr");
        return kBadArgument;
    }
    return Csm_main_pt != nullptr ? Csm_main_pt->registry.ResolveCepByAddr(name, addr) : kFailed;
}

CsmMsg* CsmNewMsg()
{
    return GetMsgBlkFromPool();
}

RetVal CsmReleaseMsg(CsmMsg* msg)
{
    os::printf("\nCsmReleaseMsg");
    return IsPtrValid(msg) ? ReturnMsgBlkToPool(msg) : kOk;
}

RetVal CsmDeliverMsg(CsmMsg* msg)
{
    if (!IsPtrValid(msg)) {
        return kOk;
    }
    if (Csm_main_pt == nullptr) {
        return kFailed;
    }
    // Also over the look-up, so that the node cannot go away in between.
    const TaskLockGuard lock;
    CsmNode* node = Csm_main_pt->registry.ResolveMsnByAddr(msg->GetDestAddr());
    if (node == nullptr) {
        return kFailed;
    }
    const RetVal result = Csm_main_pt->router.RouteMsg(msg, node);
    if (result != kOk) {
        os::printf("\n-ERROR-Could not route msg");
    }
    return result;
}

RetVal CsmServiceRequest(CsmService service, const char*)
{
    os::printf("\nCould not resolve CsmServiceRequest:%d ", service);
    return kOk;
}

void ShowAllCeps()
{
    if (Csm_main_pt != nullptr) {
        Csm_main_pt->registry.ShowCeps();
    }
}
SHELL_COMMAND(ShowAllCeps, "list the registered end points");

}  // namespace rse
