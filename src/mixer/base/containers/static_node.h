// The allocator of list nodes and other small blocks. Each block size has a free list of its own, cut from
// chunks that grow to about 4 KB, so blocks that come and go all day never fragment the heap. A class derives
// from CStaticNode to live there. No lock: nothing in here is a platform call.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace mixer {

class CStaticNode
{
public:
    // Aligned for any ordinary type.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // Raw blocks, in four sizes to each power of two. Free accepts null.
    static void* Alloc(std::size_t size);
    static void Free(void* block) { operator delete(block); }

    // What the blocks in use take, headers included: counted as blocks come and go, so asking costs nothing.
    static std::size_t UsedBytes();
    // For a report: each block size that has blocks in use, with their count.
    static std::vector<std::pair<std::size_t, std::size_t>> UsedBlocks();
};

// Lets a standard container take its nodes from there.
template <typename T>
struct NodeAllocator
{
    using value_type = T;

    NodeAllocator() = default;

    template <typename Other>
    NodeAllocator(const NodeAllocator<Other>&)
    {
    }

    T* allocate(std::size_t count) { return static_cast<T*>(CStaticNode::operator new(count * sizeof(T))); }
    void deallocate(T* block, std::size_t) { CStaticNode::operator delete(block); }
    bool operator==(const NodeAllocator&) const = default;
};

// Shell command: prints how much is in use, by block size.
void ShowNodes();

}  // namespace mixer
