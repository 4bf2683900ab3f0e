#include "framework/csm/csm_pool.h"

#include "framework/base/log.h"
#include "framework/base/tasks.h"
#include "framework/csm/csm_main.h"
#include "platform/board/status.h"

#include <algorithm>

namespace rse {

namespace {

// What to do when no message is free.
constexpr std::uint8_t kDiagListPool = 0x01;
constexpr std::uint8_t kDiagSaveEvents = 0x02;
std::uint8_t csmUtilDiag = 0;
SHELL_VARIABLE(csmUtilDiag, "when the message pool is empty: 1 list it, 2 save the event buffer");

// The host that receives the event buffer.
const char* csmUtilDiagDest = "127.0.0.1";
SHELL_VARIABLE(csmUtilDiagDest, "the host that receives the event buffer");

CsmPool* Csm_pool_pt = nullptr;

template <typename Entry>
Entry* AcquireFirst(std::array<Entry, CsmPool::kSize> CsmPool::*entries)
{
    if (Csm_pool_pt == nullptr) {
        return nullptr;
    }
    for (Entry& entry : std::span(Csm_pool_pt->*entries).first(CsmPool::kUsable)) {
        if (entry.Acquire()) {
            return &entry;
        }
    }
    return nullptr;
}

void ReportNoMessage()
{
    logPrintf("\n*****ERROR:GetMsgBlkFromPool: No free blocks found");
    if ((csmUtilDiag & kDiagSaveEvents) != 0 && csmUtilDiagDest != nullptr) {
        os::sysEvtBufferSave(csmUtilDiagDest);
    }
    if ((csmUtilDiag & kDiagListPool) != 0) {
        ShowCsmPoolContents();
    }
}

void LogCepName(const CsmAddr& addr)
{
    std::string name;
    CsmResolveCepByAddr(name, addr);
    logPrintf("  %s  ", name.c_str());
}

}  // namespace

void InitCsmPool()
{
    if (Csm_pool_pt == nullptr) {
        Csm_pool_pt = new CsmPool;
    }
}

CsmMsg* GetMsgBlkFromPool()
{
    const TaskLockGuard lock;
    CsmMsg* msg = AcquireFirst(&CsmPool::messages);
    if (msg == nullptr) {
        ReportNoMessage();
    }
    return msg;
}

CsmDataHdrBlk* GetDataHdrBlkFromPool()
{
    const TaskLockGuard lock;
    return AcquireFirst(&CsmPool::blocks);
}

CsmMsgQueueEle* GetMsgQueueEleFromPool()
{
    return AcquireFirst(&CsmPool::elements);
}

RetVal ReturnMsgBlkToPool(CsmMsg* msg)
{
    logPrintf("\nReturnMsgBlkToPool");
    if (!IsPtrValid(msg)) {
        return kOk;
    }
    msg->Unlock();
    return msg->Release();
}

RetVal ReturnDataHdrBlkToPool(CsmDataHdrBlk* block)
{
    logPrintf("\nReturnDataHdrBlkToPool");
    if (!IsPtrValid(block)) {
        logPrintf("\n*****ERROR:ReturnDataHdrBlkToPool: Invalid pointer");
        return kBadArgument;
    }
    const TaskLockGuard lock;
    block->Init();
    return kOk;
}

RetVal ReturnMsgQueueEleToPool(CsmMsgQueueEle* element)
{
    if (!IsPtrValid(element)) {
        logPrintf("\n*****ERROR:ReturnMsgQueueEleToPool: Invalid pointer");
        return kBadArgument;
    }
    const TaskLockGuard lock;
    element->previous = nullptr;
    element->next = nullptr;
    element->msg = nullptr;
    element->inUse = false;
    return kOk;
}

bool IsPtrValid(const CsmMsg* msg)
{
    return msg != nullptr && msg->Validate();
}

bool IsPtrValid(const CsmDataHdrBlk* block)
{
    return block != nullptr;
}

bool IsPtrValid(const CsmMsgQueueEle* element)
{
    return element != nullptr;
}

int NumOfMsgsInUse()
{
    if (Csm_pool_pt == nullptr) {
        return 0;
    }
    const auto& messages = Csm_pool_pt->messages;
    return static_cast<int>(
        std::count_if(messages.begin(), messages.end(), [](const CsmMsg& msg) { return msg.IsInUse(); }));
}

void ShowCsmPool()
{
    logPrintEnable();
    if (Csm_pool_pt == nullptr) {
        return;
    }
    constexpr int count = CsmPool::kSize;
    logPrintf("\nNumOfMsg=%d                           MsgPoolP=%p", count,
              static_cast<void*>(Csm_pool_pt->messages.data()));
    logPrintf("\nNumOfDataHdrBlk=%d   DataBlkSize=%d   DataHdrPoolP=%p", count,
              static_cast<int>(CsmDataHdrBlk::kCapacity), static_cast<void*>(Csm_pool_pt->blocks.data()));
    logPrintf("\nNumOfMsgQueueEle=%d                   MsgQueueElePoolP=%p", count,
              static_cast<void*>(Csm_pool_pt->elements.data()));
}
SHELL_COMMAND(ShowCsmPool, "sizes of the message pools");

void ShowCsmPoolContents()
{
    ShowCsmPool();
    logPrintf("\n\nno source  dest  type code sourceName destName");
    for (std::size_t i = 0; Csm_pool_pt != nullptr && i < CsmPool::kUsable; ++i) {
        const CsmMsg& msg = Csm_pool_pt->messages[i];
        if (msg.IsInUse()) {
            logPrintf("\n%2d  %4X   %4X   %2X   %2X", static_cast<int>(i), msg.GetSourceAddr().GetAddr(),
                      msg.GetDestAddr().GetAddr(), msg.GetType(), msg.GetCode());
            LogCepName(msg.GetSourceAddr());
            LogCepName(msg.GetDestAddr());
        }
    }
    logPrintf("\n");
}
SHELL_COMMAND(ShowCsmPoolContents, "list the messages in use");

}  // namespace rse
