/*
 * Switches the one host thread between call stacks. A new fiber gets a mapped stack with a guard
 * below it and a prepared first frame, so that the first switch to it ends in Begin. Each later
 * switch has two halves: Depart saves the thread's state and changes stacks, and Arrive, run on
 * the stack that was entered, restores that fiber's state. The two halves of one SwitchTo call
 * therefore lie apart in time, with other fibers running between them.
 */
#include "platform/kernel/fiber.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <new>
#include <pthread.h>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

#if defined(__x86_64__)
// swapcontext costs two system calls for the signal mask, which tasks share anyway. This saves only the
// registers that a callee must keep. The first frame of a stack says that it has no caller.
extern "C" [[gnu::visibility("hidden")]] void fiberSwapStacks(void** save, void* load);
extern "C" [[gnu::visibility("hidden")]] void fiberFirstFrame();
asm(R"(
    .pushsection .text
    .type fiberSwapStacks, @function
fiberSwapStacks:
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .size fiberSwapStacks, . - fiberSwapStacks

    .type fiberFirstFrame, @function
fiberFirstFrame:
    .cfi_startproc
    .cfi_undefined rip
    call *%rbx
    ud2
    .cfi_endproc
    .size fiberFirstFrame, . - fiberFirstFrame
    .popsection
)");
#endif

namespace os {
namespace {

// Wide enough that a large local array does not step over it.
constexpr std::size_t kGuardSize = 256 * 1024;

// Begin takes no argument, so Depart leaves the fiber to be entered here just before it changes
// stacks.
Fiber* arrivingFiber = nullptr;

}  // namespace

Fiber::Fiber()
{
    pthread_attr_t attributes;
    // On failure the bounds stay null and zero, and NoteDepth then records nothing.
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return;
    }
    void* bottom = nullptr;
    pthread_attr_getstack(&attributes, &bottom, &m_size);
    pthread_attr_destroy(&attributes);
    m_bottom = static_cast<char*>(bottom);
}

Fiber::Fiber(std::size_t stackSize, void (*entry)()) : m_entry(entry), m_size(stackSize)
{
    void* mapping = mmap(nullptr, kGuardSize + m_size, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // Stacks grow down, so the guard lies at the low end: an overflow faults instead of writing
    // into a neighbouring mapping.
    mprotect(mapping, kGuardSize, PROT_NONE);
    m_bottom = static_cast<char*>(mapping) + kGuardSize;
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker does not search plain mappings by itself; without this, objects held only
    // from a fiber's stack would count as leaked.
    __lsan_register_root_region(m_bottom, m_size);
#endif
    PrepareFirstSwitch();
}

Fiber::~Fiber()
{
    // No entry routine means the host thread's own stack, which was not mapped here and must not
    // be unmapped.
    if (!m_entry || m_abandoned) {
        return;
    }
#if defined(__SANITIZE_ADDRESS__)
    __lsan_unregister_root_region(m_bottom, m_size);
    // A later mapping may get the same addresses and must not inherit the poison of old frames.
    ASAN_UNPOISON_MEMORY_REGION(m_bottom, m_size);
#endif
    munmap(m_bottom - kGuardSize, kGuardSize + m_size);
}

void Fiber::PrepareFirstSwitch()
{
#if defined(__x86_64__)
    // What fiberSwapStacks pops, and room above it that leaves the stack aligned for the first call.
    struct FirstFrame
    {
        // The order must match the pops in fiberSwapStacks. The frame is 9 words, 72 bytes: six
        // pops and the return take 56 and leave the stack pointer 16 bytes below the top, which is
        // aligned for the call through rbx if the top is.
        void* r15ToR12[4] = {};
        void (*rbx)() = &Begin;
        void* rbp = nullptr;
        void (*returnAddress)() = &fiberFirstFrame;
        void* top[2] = {};
    };
    m_stackPointer = new (m_bottom + m_size - sizeof(FirstFrame)) FirstFrame;
#else
    getcontext(&m_context);
    m_context.uc_stack.ss_sp = m_bottom;
    m_context.uc_stack.ss_size = m_size;
    makecontext(&m_context, &Begin, 0);
#endif
}

void Fiber::Begin()
{
    Fiber& self = *arrivingFiber;
    // A first entry does not come back out of Depart, so the second half of the switch is done
    // here. The sanitizer has no saved state for a stack that never ran, hence null.
    self.Arrive(nullptr);
    self.NoteDepth();
    self.m_entry();
}

void Fiber::SwitchTo(Fiber& next)
{
    void* sanitizerState = nullptr;
    Depart(next, &sanitizerState);
    Arrive(sanitizerState);
}

void Fiber::LeaveFor(Fiber& next)
{
    // Null tells the sanitizer that this stack is left for good, so it can drop its record. The
    // abort is reached only if some fiber switches back.
    Depart(next, nullptr);
    std::abort();
}

void Fiber::Depart(Fiber& next, [[maybe_unused]] void** sanitizerState)
{
    // Both belong to the host thread, not to the stack, so they are saved before the next fiber
    // can change them.
    m_errno = errno;
    m_exceptions = *reinterpret_cast<Exceptions*>(abi::__cxa_get_globals());
    arrivingFiber = &next;
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_start_switch_fiber(sanitizerState, next.m_bottom, next.m_size);
#endif
#if defined(__x86_64__)
    fiberSwapStacks(&m_stackPointer, next.m_stackPointer);
#else
    swapcontext(&m_context, &next.m_context);
#endif
}

void Fiber::Arrive([[maybe_unused]] void* sanitizerState)
{
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_finish_switch_fiber(sanitizerState, nullptr, nullptr);
#endif
    *reinterpret_cast<Exceptions*>(abi::__cxa_get_globals()) = m_exceptions;
    errno = m_errno;
}

void Fiber::NoteDepth()
{
    const auto top = reinterpret_cast<std::uintptr_t>(m_bottom) + m_size;
    const std::size_t depth = top - reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    // A frame outside this stack gives a depth above m_size, since the unsigned subtraction wraps
    // when the frame lies above the top. Such a sample is ignored.
    if (depth > m_deepest && depth <= m_size) {
        m_deepest = depth;
    }
}

}  // namespace os
