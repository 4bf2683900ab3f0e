// Memory partitions: allocators over a block that the caller provides. Their bookkeeping lies outside the
// block and its bytes are never touched, so the same requests find the same contents after a restart.
#pragma once

#include "platform/kernel/status.h"

#include <cstddef>

namespace os {

using PART_ID = struct PartitionHandle*;

struct MEM_PART_STATS
{
    std::size_t numBytesFree = 0;
    std::size_t numBlocksFree = 0;
    std::size_t maxBlockSizeFree = 0;
    std::size_t numBytesAlloc = 0;
    std::size_t numBlocksAlloc = 0;
};

// Stands for the heap in memPartInfoGet.
extern const PART_ID memSysPartId;

PART_ID memPartCreate(void* pool, std::size_t size);
STATUS memPartDelete(PART_ID partition);
// First fit, on a 16-byte boundary; null when nothing fits.
void* memPartAlloc(PART_ID partition, std::size_t size);
void* memPartAlignedAlloc(PART_ID partition, std::size_t size, std::size_t alignment);
STATUS memPartFree(PART_ID partition, void* block);
STATUS memPartInfoGet(PART_ID partition, MEM_PART_STATS* statistics);

// The partitions that are live, and what all of them together have handed out and hold free (the heap left
// out): a list that an application keeps in a partition shows there and not in the heap's figures.
int memPartLiveCount();
MEM_PART_STATS memPartTotals();

}  // namespace os
