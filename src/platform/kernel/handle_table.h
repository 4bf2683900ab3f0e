// Owns the kernel objects of one kind and hands out ids for them. An id holds the slot and a serial number,
// so one that outlives its object, or its run of the platform, finds nothing.
#pragma once

#include "platform/kernel/status.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace os {

// The one T of the process. It is never destroyed: static destructors of modules still call the platform.
template <class T>
T& Immortal()
{
    static T* const instance = new T;
    return *instance;
}

template <class Handle, class Object>
class HandleTable
{
public:
    Handle Add(std::unique_ptr<Object> object)
    {
        auto slot = std::ranges::find_if(m_slots, [](const Slot& entry) { return !entry.object; });
        if (slot == m_slots.end()) {
            slot = m_slots.emplace(slot);
        }
        slot->id = ++m_serial << kSlotBits | static_cast<std::uintptr_t>(slot - m_slots.begin());
        slot->object = std::move(object);
        return reinterpret_cast<Handle>(slot->id);
    }

    // Null, with `errno` set, for an id that is not live.
    Object* Find(Handle handle) const
    {
        const auto id = reinterpret_cast<std::uintptr_t>(handle);
        const std::size_t index = id & kSlotMask;
        if (index < m_slots.size() && m_slots[index].id == id && m_slots[index].object) {
            return m_slots[index].object.get();
        }
        errnoSet(S_objLib_OBJ_ID_ERROR);
        return nullptr;
    }

    STATUS Remove(Handle handle)
    {
        if (!Find(handle)) {
            return ERROR;
        }
        m_slots[reinterpret_cast<std::uintptr_t>(handle) & kSlotMask].object.reset();
        return OK;
    }

    // `visit` may add and remove objects.
    template <class Visit>
    void ForEach(Visit visit)
    {
        for (std::size_t index = 0; index < m_slots.size(); ++index) {
            if (m_slots[index].object) {
                visit(*m_slots[index].object);
            }
        }
    }

    // The objects that are live.
    std::size_t Count() const
    {
        return static_cast<std::size_t>(
            std::ranges::count_if(m_slots, [](const Slot& entry) { return !!entry.object; }));
    }

    void Clear() { m_slots.clear(); }

private:
    static constexpr int kSlotBits = 20;
    static constexpr std::uintptr_t kSlotMask = (1u << kSlotBits) - 1;

    struct Slot
    {
        std::uintptr_t id = 0;
        std::unique_ptr<Object> object;
    };

    std::vector<Slot> m_slots;
    std::uintptr_t m_serial = 0;
};

}  // namespace os
