// The single instance of a tool object. A class derives from Singleton<itself>; where its constructor is
// private it also befriends that base. Start-up creates the instances and shutdown deletes them.
#pragma once

#include <utility>

namespace mixer {

template <typename T>
class Singleton
{
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // Creates the instance on first use. A class whose constructor has arguments gives null until
    // CreateInstance has run.
    static T* GetInstance()
    {
        if constexpr (requires { new T(); }) {
            return CreateInstance();
        } else {
            return s_instance;
        }
    }

    template <typename... Args>
    static T* CreateInstance(Args&&... args)
    {
        if (s_instance == nullptr) {
            s_instance = new T(std::forward<Args>(args)...);
        }
        return s_instance;
    }

    // The instance if there is one. Destructors and shell commands use this, so that they revive nothing.
    static T* FindInstance() { return s_instance; }

    static void DeleteInstance() { delete s_instance; }

protected:
    // Published at once, because a constructor may call code that asks for the instance.
    [[gnu::no_sanitize("vptr")]] Singleton() { s_instance = static_cast<T*>(this); }

    // Also runs when the object database, not DeleteInstance, deletes the object.
    ~Singleton() { s_instance = nullptr; }

private:
    static inline T* s_instance = nullptr;
};

}  // namespace mixer
