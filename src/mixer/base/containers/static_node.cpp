/*
 * Hands out small memory blocks from a process-wide pool that keeps one free list for each block
 * size. A request is rounded up to a block size, and that size's cache gives its first free block,
 * or gets a new chunk when it has none. A header in front of the block leads back to the cache, so
 * a release needs only the pointer. Chunks stay with their cache, and released blocks are used
 * again for the same size only.
 */
#include "mixer/base/containers/static_node.h"

#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <vector>

namespace mixer {
namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);
constexpr std::size_t kLargestSmallBlock = 255;
constexpr std::size_t kFirstSmallChunkBlocks = 16;
constexpr std::size_t kFullChunkSize = 4096;

struct CArrNodeCache;

// Lies in front of every block.
struct alignas(kAlignment) BlockHeader
{
    CArrNodeCache* cache = nullptr;
    BlockHeader* nextFree = nullptr;
};

struct CArrNodeCache
{
    std::size_t blockSize = 0;  // with the header
    BlockHeader* head = nullptr;
    std::size_t total = 0;
    std::size_t used = 0;
    std::size_t nextChunkBlocks = 0;
    std::vector<std::unique_ptr<BlockHeader[]>> chunks;
};

struct Pool
{
    std::map<std::size_t, CArrNodeCache> caches;
    std::size_t allocatedBytes = 0;
    std::size_t usedBytes = 0;
    std::size_t maxUsedBytes = 0;
};

// Never destroyed: static containers give their nodes back at any time while the program ends.
Pool& ThePool()
{
    static Pool* const pool = new Pool;
    return *pool;
}

// A free block is poisoned, so that the address sanitizer sees through the pool.
void Push(CArrNodeCache& cache, BlockHeader* block)
{
    *block = {&cache, cache.head};
    cache.head = block;
    // The header stays readable, because the free list and the release both go through it.
    ASAN_POISON_MEMORY_REGION(block + 1, cache.blockSize - sizeof(BlockHeader));
}

// Chunks double until one reaches 4096 bytes: blocks of 48 bytes come 16, 32, 64 and then 128 at a
// time, while a block of 4096 or more gets a chunk to itself.
void Refill(CArrNodeCache& cache)
{
    if (cache.nextChunkBlocks == 0) {
        cache.nextChunkBlocks = cache.blockSize <= kLargestSmallBlock ? kFirstSmallChunkBlocks : 1;
    }
    const std::size_t blocks = cache.nextChunkBlocks;
    // Counted in headers, which divides evenly because operator new rounds block sizes to whole
    // headers.
    const std::size_t stride = cache.blockSize / sizeof(BlockHeader);
    BlockHeader* chunk = cache.chunks.emplace_back(std::make_unique<BlockHeader[]>(blocks * stride)).get();
    for (std::size_t i = 0; i < blocks; ++i) {
        Push(cache, chunk + i * stride);
    }

    cache.total += blocks;
    ThePool().allocatedBytes += blocks * cache.blockSize;
    if (blocks * cache.blockSize < kFullChunkSize) {
        cache.nextChunkBlocks *= 2;
    }
}

constexpr std::size_t RoundUp(std::size_t size, std::size_t step)
{
    return (size + step - 1) / step * step;
}

}  // namespace

void* CStaticNode::operator new(std::size_t size)
{
    Pool& pool = ThePool();
    const std::size_t blockSize =
        sizeof(BlockHeader) + RoundUp(std::max<std::size_t>(size, 1), sizeof(BlockHeader));
    // Headers keep a pointer to this cache, which holds because a std::map never moves its
    // elements.
    CArrNodeCache& cache = pool.caches[blockSize];
    cache.blockSize = blockSize;
    if (cache.head == nullptr) {
        Refill(cache);
    }

    BlockHeader* block = cache.head;
    cache.head = block->nextFree;
    ++cache.used;
    pool.usedBytes += blockSize;
    pool.maxUsedBytes = std::max(pool.maxUsedBytes, pool.usedBytes);
    // Only the bytes asked for are opened, so that the sanitizer also reports a write into the
    // padding.
    ASAN_UNPOISON_MEMORY_REGION(block + 1, size);
    return block + 1;
}

void CStaticNode::operator delete(void* block)
{
    if (block == nullptr) {
        return;
    }
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    CArrNodeCache& cache = *header->cache;
    --cache.used;
    ThePool().usedBytes -= cache.blockSize;
    Push(cache, header);
}

void* CStaticNode::Alloc(std::size_t size)
{
    // Four steps for each power of two keep the number of caches low: 100 bytes round up in steps
    // of 16 to 112, and 1000 in steps of 128 to 1024.
    constexpr std::size_t kSizesPerPowerOfTwo = 4;
    return operator new(RoundUp(size, std::max<std::size_t>(std::bit_floor(size) / kSizesPerPowerOfTwo, 1)));
}

std::size_t CStaticNode::UsedBytes()
{
    return ThePool().usedBytes;
}

// Gives block sizes, header included, with their counts in use, in ascending order of size.
std::vector<std::pair<std::size_t, std::size_t>> CStaticNode::UsedBlocks()
{
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    for (const auto& [size, cache] : ThePool().caches) {
        if (cache.used != 0) {
            blocks.emplace_back(size, cache.used);
        }
    }
    return blocks;
}

void ShowNodes()
{
    const Pool& pool = ThePool();
    os::printf("Nodes: %zu bytes allocated, %zu(%zu) bytes used.\n", pool.allocatedBytes, pool.usedBytes,
               pool.maxUsedBytes);
    for (const auto& [size, cache] : pool.caches) {
        os::printf("%zu times %zu byte, %zu used\n", cache.total, size, cache.used);
    }
}
SHELL_COMMAND(ShowNodes, "print the statistics of the small-block allocator");

}  // namespace mixer
