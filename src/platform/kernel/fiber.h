// A call stack that can be left and entered again on the one host thread, together with the thread state
// that must not leak between tasks: `errno`, the exceptions in flight and the sanitizer's view of the stack.
#pragma once

#include <cstddef>

#if !defined(__x86_64__)
#include <ucontext.h>
#endif

namespace os {

class Fiber
{
public:
    // Stands for the host thread's own stack.
    Fiber();
    // A new stack that starts in `entry`, which never returns. Throws std::bad_alloc.
    Fiber(std::size_t stackSize, void (*entry)());
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // Called on the running fiber; returns when some fiber switches back to it.
    void SwitchTo(Fiber& next);
    [[noreturn]] void LeaveFor(Fiber& next);

    // Keeps the stack mapped for good, because it still holds objects that were not destroyed.
    void Abandon() { m_abandoned = true; }

    // Called on the running fiber to sample how deep its stack is.
    void NoteDepth();
    std::size_t StackSize() const { return m_size; }
    std::size_t DeepestUse() const { return m_deepest; }

private:
    // The layout that the C++ ABI gives to a thread's exception state.
    struct Exceptions
    {
        void* caught = nullptr;
        unsigned int uncaught = 0;
    };

    static void Begin();
    void PrepareFirstSwitch();
    void Depart(Fiber& next, void** sanitizerState);
    void Arrive(void* sanitizerState);

    void (*m_entry)() = nullptr;
    char* m_bottom = nullptr;
    std::size_t m_size = 0;
    std::size_t m_deepest = 0;
    bool m_abandoned = false;
    int m_errno = 0;
    Exceptions m_exceptions;
#if defined(__x86_64__)
    void* m_stackPointer = nullptr;
#else
    ucontext_t m_context{};
#endif
};

}  // namespace os
