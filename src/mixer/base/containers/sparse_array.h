// An array over all 32-bit indexes that holds only the elements that have been touched. They are kept by
// value and never move. No lock.
#pragma once

#include "mixer/base/containers/static_node.h"

#include <cstdint>
#include <map>

namespace mixer {

template <typename T>
class TArray
{
public:
    // Creates the element if need be.
    T& operator[](std::uint32_t index) { return m_elements[index]; }

    // Null for an element that does not exist.
    T* Find(std::uint32_t index) { return FindIn(m_elements, index); }
    const T* Find(std::uint32_t index) const { return FindIn(m_elements, index); }

    TArray& operator-=(std::uint32_t index)
    {
        m_elements.erase(index);
        return *this;
    }

    // Exchanges what two indexes hold; either may be empty.
    void Swap(std::uint32_t first, std::uint32_t second)
    {
        auto fromFirst = m_elements.extract(first);
        auto fromSecond = m_elements.extract(second);
        Place(std::move(fromFirst), second);
        Place(std::move(fromSecond), first);
    }

    // Calls `visit(element, index)` in ascending order as long as it gives true. False when it stopped the
    // walk.
    template <typename Visitor>
    bool Forward(Visitor&& visit)
    {
        for (auto& [index, element] : m_elements) {
            if (!visit(element, index)) {
                return false;
            }
        }
        return true;
    }

    // Pairs of index and element, ascending.
    auto begin() const { return m_elements.begin(); }
    auto end() const { return m_elements.end(); }

    int Count() const { return static_cast<int>(m_elements.size()); }
    void Cleanup() { m_elements.clear(); }

private:
    using Elements =
        std::map<std::uint32_t, T, std::less<>, NodeAllocator<std::pair<const std::uint32_t, T>>>;

    static auto* FindIn(auto& elements, std::uint32_t index)
    {
        const auto found = elements.find(index);
        return found != elements.end() ? &found->second : nullptr;
    }

    void Place(typename Elements::node_type node, std::uint32_t index)
    {
        if (node) {
            node.key() = index;
            m_elements.insert(std::move(node));
        }
    }

    Elements m_elements;
};

}  // namespace mixer
