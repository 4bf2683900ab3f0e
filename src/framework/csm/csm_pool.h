// The fixed pools of messages, content blocks and queue elements, so that nothing is allocated on the message
// path. All tasks share them under the task lock; they are not for interrupt level.
#pragma once

#include "framework/csm/csm_data_hdr_blk.h"
#include "framework/csm/csm_msg_queue.h"

#include <array>

namespace rse {

struct CsmPool
{
    static constexpr std::size_t kSize = 64;

    // The last entry of each array is never handed out.
    static constexpr std::size_t kUsable = kSize - 1;

    std::array<CsmMsg, kSize> messages;
    std::array<CsmDataHdrBlk, kSize> blocks;
    std::array<CsmMsgQueueEle, kSize> elements;
};

void InitCsmPool();

// Each gives the free entry with the lowest index, or null.
CsmMsg* GetMsgBlkFromPool();
CsmDataHdrBlk* GetDataHdrBlkFromPool();
CsmMsgQueueEle* GetMsgQueueEleFromPool();

// Takes back even a locked message.
RetVal ReturnMsgBlkToPool(CsmMsg* msg);
RetVal ReturnDataHdrBlkToPool(CsmDataHdrBlk* block);
RetVal ReturnMsgQueueEleToPool(CsmMsgQueueEle* element);

bool IsPtrValid(const CsmMsg* msg);
bool IsPtrValid(const CsmDataHdrBlk* block);
bool IsPtrValid(const CsmMsgQueueEle* element);

// Messages that someone holds. It is 0 in an idle framework; anything else is a leak.
int NumOfMsgsInUse();

void ShowCsmPool();
void ShowCsmPoolContents();

}  // namespace rse
