// An ordered list of borrowed elements with one movable position, which may also be nowhere. No lock.
#pragma once

#include "mixer/base/containers/static_node.h"

#include <algorithm>
#include <list>

namespace mixer {

template <typename T>
class TList
{
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;

    bool Empty() const { return m_nodes.empty(); }
    int Count() const { return static_cast<int>(m_nodes.size()); }

    // A walk from first to last that leaves the position alone.
    auto begin() const { return m_nodes.begin(); }
    auto end() const { return m_nodes.end(); }

    // Behind the position, or last when there is none. The new element becomes the position.
    TList& Append(T* element)
    {
        m_current = m_nodes.insert(Nowhere() ? m_nodes.end() : std::next(m_current), element);
        return *this;
    }

    // Before the position, or first when there is none.
    TList& Insert(T* element)
    {
        m_current = m_nodes.insert(Nowhere() ? m_nodes.begin() : m_current, element);
        return *this;
    }

    // Takes out the element at the position, which moves on to the next. Behind the last element that is
    // nowhere if `runOffEnd`, else the new last one.
    T* Remove(bool runOffEnd)
    {
        if (Nowhere()) {
            return nullptr;
        }
        T* element = *m_current;
        m_current = m_nodes.erase(m_current);
        if (Nowhere() && !runOffEnd) {
            GotoLast();
        }
        return element;
    }

    TList& GotoFirst() { return GotoNth(0); }

    TList& GotoLast()
    {
        m_current = Empty() ? m_nodes.end() : std::prev(m_nodes.end());
        return *this;
    }

    TList& GotoNth(int index)
    {
        m_current = index >= 0 && index < Count() ? std::next(m_nodes.begin(), index) : m_nodes.end();
        return *this;
    }

    // Gives the element's index. For one that is absent, Count(), and the position is nowhere.
    int GotoNode(const T* element)
    {
        m_current = std::find(m_nodes.begin(), m_nodes.end(), element);
        return static_cast<int>(std::distance(m_nodes.begin(), m_current));
    }

    // Null for nowhere.
    T* operator*() const { return Nowhere() ? nullptr : *m_current; }
    T* operator->() const { return **this; }

    // A step past either end leads nowhere, and there is no step back from there.
    T* operator++()
    {
        if (!Nowhere()) {
            ++m_current;
        }
        return **this;
    }

    T* operator--()
    {
        if (!Nowhere()) {
            m_current = m_current == m_nodes.begin() ? m_nodes.end() : std::prev(m_current);
        }
        return **this;
    }

    T* operator++(int)
    {
        T* element = **this;
        ++*this;
        return element;
    }

    T* operator--(int)
    {
        T* element = **this;
        --*this;
        return element;
    }

    // Once round the list from the position, as long as `visit` gives true. False when it stopped the walk.
    template <typename Visitor>
    bool Forward(Visitor&& visit)
    {
        bool goOn = true;
        for (int left = Count(); left > 0 && goOn && !Nowhere(); --left) {
            goOn = visit(*m_current);
            ++*this;
            if (Nowhere()) {
                GotoFirst();
            }
        }
        return goOn;
    }

    void Cleanup(bool deleteElements)
    {
        while (!Empty()) {
            T* element = GotoFirst().Remove(true);
            if (deleteElements) {
                delete element;
            }
        }
    }

private:
    using Nodes = std::list<T*, NodeAllocator<T*>>;

    bool Nowhere() const { return m_current == m_nodes.end(); }

    Nodes m_nodes;
    typename Nodes::iterator m_current = m_nodes.end();
};

}  // namespace mixer
