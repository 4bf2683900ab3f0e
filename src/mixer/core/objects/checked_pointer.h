// The pointers that the object database hands out. They convert to any class:
//     CKey* key = dataBase->GetVideoObject(cd, co);
// gives null for a missing object, and null with a logged assertion for an object of another class.
#pragma once

#include "mixer/core/objects/object.h"

#include <cstddef>
#include <type_traits>

namespace mixer {

class CDataBaseEntry;
class CMessageTarget;
class CVideoObject;

void ReportWrongDownCast();

template <typename Base>
class CheckedPointer
{
public:
    CheckedPointer(Base* object = nullptr) : m_object(object) {}

    Base* Get() const { return m_object; }
    Base* operator->() const { return m_object; }
    Base& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(std::nullptr_t) const { return m_object == nullptr; }

    template <typename T>
    T* As() const
    {
        T* object = TryAs<T>();
        if (object == nullptr && m_object != nullptr) {
            ReportWrongDownCast();
        }
        return object;
    }

    // For asking what an object is: another class is no fault. Most lookups ask for a video object, and every
    // object says whether it is one, which is cheaper than a cast through the hierarchy.
    template <typename T>
    T* TryAs() const
    {
        if constexpr (std::is_same_v<T, CVideoObject> && std::is_base_of_v<Base, CVideoObject>) {
            return m_object != nullptr && m_object->GetRuntimeType() == RT_VIDEO_OBJECT
                       ? static_cast<CVideoObject*>(m_object)
                       : nullptr;
        } else {
            return dynamic_cast<T*>(m_object);
        }
    }

    template <typename T>
    requires std::is_class_v<T>
    operator T*() const { return As<T>(); }

private:
    Base* m_object = nullptr;
};

using PDataBaseEntry = CheckedPointer<CDataBaseEntry>;
using PMessageTarget = CheckedPointer<CMessageTarget>;
using PVideoObject = CheckedPointer<CVideoObject>;

}  // namespace mixer
