// Where each of many objects stands in a list, by the object's address: an open table of addresses and
// places in one array. A look-up is one probe of that array, where a map of nodes follows a bucket to a node
// elsewhere in memory, and a walk that asks for thousands of objects would wait on a cache miss for each.
// No lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mixer {

template <typename T>
class TAddressIndex
{
public:
    // The place of the object, or -1 when it has none.
    int Find(const T* object) const
    {
        if (object == nullptr || m_count == 0) {
            return -1;
        }
        const Slot& slot = m_slots[SlotOf(object)];
        return slot.object == object ? slot.place : -1;
    }

    bool Contains(const T* object) const { return Find(object) >= 0; }

    // Sets the object's place, whether it had one or not.
    void Set(const T* object, int place)
    {
        if (object == nullptr) {
            return;
        }
        if (2 * (m_count + 1) > m_slots.size()) {
            Grow();
        }
        Slot& slot = m_slots[SlotOf(object)];
        if (slot.object != object) {
            slot.object = object;
            ++m_count;
        }
        slot.place = place;
    }

    // The object has no place any more.
    void Erase(const T* object)
    {
        if (object == nullptr || m_count == 0) {
            return;
        }
        std::size_t hole = SlotOf(object);
        if (m_slots[hole].object != object) {
            return;
        }
        // The objects behind the hole that would not be found across it any more move into it, so that no
        // search stops short of them.
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t next = (hole + 1) & mask; m_slots[next].object != nullptr;
             next = (next + 1) & mask) {
            const std::size_t home = Home(m_slots[next].object);
            // Whether `home` lies cyclically in (hole, next]: then the object stays where it is.
            const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (!stays) {
                m_slots[hole] = m_slots[next];
                hole = next;
            }
        }
        m_slots[hole] = Slot{};
        --m_count;
    }

    // Empty, and as small as a new one.
    void Clear()
    {
        m_bits = kFirstBits;
        m_slots = std::vector<Slot>(std::size_t{1} << kFirstBits);
        m_count = 0;
    }

    std::size_t Size() const { return m_count; }

private:
    struct Slot
    {
        const T* object = nullptr;
        int place = -1;
    };

    // The high bits of the product: objects of one size lie at addresses that differ in their low bits alike.
    std::size_t Home(const T* object) const
    {
        const std::uint64_t hash =
            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object)) * 0x9E3779B97F4A7C15U;
        return static_cast<std::size_t>(hash >> (64 - m_bits));
    }

    // The slot that holds the object, or the free one where it would go.
    std::size_t SlotOf(const T* object) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = Home(object);
        while (m_slots[slot].object != nullptr && m_slots[slot].object != object) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }

    // Twice the room, every object in its new place.
    void Grow()
    {
        std::vector<Slot> old(2 * m_slots.size());
        old.swap(m_slots);
        ++m_bits;
        for (const Slot& kept : old) {
            if (kept.object != nullptr) {
                m_slots[SlotOf(kept.object)] = kept;
            }
        }
    }

    static constexpr unsigned kFirstBits = 4;
    unsigned m_bits = kFirstBits;
    std::vector<Slot> m_slots = std::vector<Slot>(std::size_t{1} << kFirstBits);
    std::size_t m_count = 0;
};

}  // namespace mixer
