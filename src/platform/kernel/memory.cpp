/*
 * Carves blocks out of memory that the caller hands over, and records just the start and size of
 * each in a map outside that memory. Free space is not stored: allocation and statistics both work
 * it out from the gaps between blocks, so freed neighbours merge by themselves. The calls find a
 * partition by its id in one handle table, which is cleared when the platform stops. The heap has
 * no entry there; its id is a mere address that memPartInfoGet compares with.
 */
#include "platform/kernel/memory.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/lifecycle.h"

#include <bit>
#include <cerrno>
#include <malloc.h>
#include <map>

namespace os {

// Empty but complete, so that heapHandle can be defined and lend its address to memSysPartId.
struct PartitionHandle
{
};

namespace {

constexpr std::size_t kAlignment = 16;

// The heap has no limit here. This is what it is reported to hold in all, so that use shows as less free.
constexpr std::size_t kNominalHeapSize = 1024 * 1024 * 1024;

class Partition
{
public:
    Partition(void* pool, std::size_t size)
        : m_begin(reinterpret_cast<std::uintptr_t>(pool)), m_end(m_begin + size)
    {
    }

    void* Allocate(std::size_t size, std::size_t alignment)
    {
        for (const auto& [begin, end] : Gaps()) {
            // Rounds up to the boundary: a gap from 0x1009 to 0x1030 gives 0x1010 at 16, which
            // leaves 32 bytes. `start <= end` is tested first because the unsigned difference
            // would wrap.
            const std::uintptr_t start = (begin + alignment - 1) & ~(alignment - 1);
            if (start <= end && size <= end - start) {
                m_blocks[start] = size;
                return reinterpret_cast<void*>(start);
            }
        }
        errno = S_memLib_NOT_ENOUGH_MEMORY;
        return nullptr;
    }

    // Takes only the exact start of a live block; an address inside one, or a second free, erases
    // nothing and gives false.
    bool Free(void* block) { return m_blocks.erase(reinterpret_cast<std::uintptr_t>(block)) > 0; }

    MEM_PART_STATS Statistics() const
    {
        MEM_PART_STATS statistics;
        for (const auto& [begin, end] : Gaps()) {
            ++statistics.numBlocksFree;
            statistics.numBytesFree += end - begin;
            statistics.maxBlockSizeFree = std::max(statistics.maxBlockSizeFree, end - begin);
        }
        statistics.numBlocksAlloc = m_blocks.size();
        // Comes to the sum of the sizes asked for; bytes skipped for alignment count as free.
        statistics.numBytesAlloc = m_end - m_begin - statistics.numBytesFree;
        return statistics;
    }

private:
    // The map is sorted by address, so the gaps come lowest first, which makes Allocate a first
    // fit. With a pool from 0x1000 to 0x1100 and blocks at 0x1000 (0x20 long) and 0x1040 (0x10
    // long), they are 0x1020 to 0x1040 and 0x1050 to 0x1100.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> Gaps() const
    {
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> gaps;
        std::uintptr_t position = m_begin;
        for (const auto& [start, size] : m_blocks) {
            if (start > position) {
                gaps.emplace_back(position, start);
            }
            position = start + size;
        }
        if (m_end > position) {
            gaps.emplace_back(position, m_end);
        }
        return gaps;
    }

    // Must stay declared before m_end, whose initializer reads it.
    std::uintptr_t m_begin = 0;
    std::uintptr_t m_end = 0;
    std::map<std::uintptr_t, std::size_t> m_blocks;  // start and size
};

using Partitions = HandleTable<PART_ID, Partition>;

const Service kService{Stage::Kernel, nullptr, [] { Immortal<Partitions>().Clear(); }};

PartitionHandle heapHandle;

MEM_PART_STATS HeapStatistics()
{
    const struct mallinfo2 heap = mallinfo2();
    const std::size_t used = heap.uordblks + heap.hblkhd;
    // Use beyond the nominal size shows as 0 left; without the min the subtraction would wrap.
    const std::size_t left = kNominalHeapSize - std::min(used, kNominalHeapSize);
    return {
        .numBytesFree = left, .numBlocksFree = heap.ordblks, .maxBlockSizeFree = left, .numBytesAlloc = used};
}

}  // namespace

const PART_ID memSysPartId = &heapHandle;

PART_ID memPartCreate(void* pool, std::size_t size)
{
    if (!pool) {
        errno = EINVAL;
        return nullptr;
    }
    return Immortal<Partitions>().Add(std::make_unique<Partition>(pool, size));
}

STATUS memPartDelete(PART_ID id)
{
    return Immortal<Partitions>().Remove(id);
}

void* memPartAlloc(PART_ID id, std::size_t size)
{
    return memPartAlignedAlloc(id, size, kAlignment);
}

void* memPartAlignedAlloc(PART_ID id, std::size_t size, std::size_t alignment)
{
    // The rounding mask works only for a power of two; 0 is refused here as well.
    if (!std::has_single_bit(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    Partition* partition = Immortal<Partitions>().Find(id);
    // A size of 0 becomes 1, since an empty block would leave its start free for the next request
    // and two callers would share one address.
    return partition ? partition->Allocate(std::max<std::size_t>(size, 1), std::max(alignment, kAlignment))
                     : nullptr;
}

STATUS memPartFree(PART_ID id, void* block)
{
    Partition* partition = Immortal<Partitions>().Find(id);
    if (!partition) {
        return ERROR;
    }
    // A null block is accepted, but only once the partition has been found.
    return !block || partition->Free(block) ? OK : failWith(S_memLib_BLOCK_ERROR);
}

STATUS memPartInfoGet(PART_ID id, MEM_PART_STATS* statistics)
{
    if (id == memSysPartId) {
        *statistics = HeapStatistics();
        return OK;
    }
    const Partition* partition = Immortal<Partitions>().Find(id);
    if (!partition) {
        return ERROR;
    }
    *statistics = partition->Statistics();
    return OK;
}

int memPartLiveCount()
{
    return static_cast<int>(Immortal<Partitions>().Count());
}

MEM_PART_STATS memPartTotals()
{
    MEM_PART_STATS totals;
    Immortal<Partitions>().ForEach([&totals](const Partition& partition) {
        const MEM_PART_STATS one = partition.Statistics();
        totals.numBytesFree += one.numBytesFree;
        totals.numBlocksFree += one.numBlocksFree;
        // The largest of all, not a sum, because no block can span two partitions.
        totals.maxBlockSizeFree = std::max(totals.maxBlockSizeFree, one.maxBlockSizeFree);
        totals.numBytesAlloc += one.numBytesAlloc;
        totals.numBlocksAlloc += one.numBlocksAlloc;
    });
    return totals;
}

}  // namespace os
