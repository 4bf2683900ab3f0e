// A balanced search tree of borrowed entries, ordered by their operator<. An entry's key must not change
// while it is in the tree. No lock.
#pragma once

#include "mixer/base/containers/static_node.h"

#include <algorithm>
#include <set>
#include <utility>

namespace mixer {

template <typename T>
class TBinTree
{
public:
    // Gives the entry that is now in the tree for that key: this one, or an equal one that was there before.
    T* Add(T* entry) { return *m_entries.insert(entry).first; }

    // The entry equal to `key`, or null.
    T* Access(const T* key) const
    {
        const auto found = m_entries.find(key);
        return found != m_entries.end() ? *found : nullptr;
    }

    // Takes that entry out of the tree and gives it.
    T* Remove(const T* key)
    {
        T* entry = Access(key);
        if (entry != nullptr) {
            m_entries.erase(entry);
        }
        return entry;
    }

    // Both call `visit(entry)` as long as it gives true, and are false when it stopped the walk.
    template <typename Visitor>
    bool Forward(Visitor&& visit) const
    {
        return std::all_of(m_entries.begin(), m_entries.end(), [&](T* entry) { return visit(entry); });
    }

    template <typename Visitor>
    bool Backward(Visitor&& visit) const
    {
        return std::all_of(m_entries.rbegin(), m_entries.rend(), [&](T* entry) { return visit(entry); });
    }

    void Cleanup(bool deleteEntries)
    {
        for (T* entry : std::exchange(m_entries, {})) {
            if (deleteEntries) {
                delete entry;
            }
        }
    }

private:
    struct ByEntry
    {
        using is_transparent = void;

        bool operator()(const T* left, const T* right) const { return *left < *right; }
    };

    std::set<T*, ByEntry, NodeAllocator<T*>> m_entries;
};

}  // namespace mixer
