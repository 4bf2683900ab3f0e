// Where the platform meets the host without stalling its tasks. Not for modules.
#pragma once

#include "platform/kernel/status.h"

#include <functional>

namespace os {

// Calls `onReadable` at interrupt level for as long as the host descriptor has input or has hung up, so the
// routine must drain it or unwatch it. One routine to a descriptor. Unwatch before closing.
void hostWatch(int hostFd, std::function<void()> onReadable);
void hostUnwatch(int hostFd);

// Makes the calling task wait until a descriptor that nobody watches has input. ERROR on time-out.
STATUS hostWaitReadable(int hostFd, int timeout);

// Runs a host call that may block (on the disk above all) on the platform's host worker thread while the
// calling task waits, and returns its result and `errno`; the tick and every other task go on meanwhile. The
// worker makes the calls one at a time, in the order in which they came. `call` must not use the platform.
// It runs in place on the virtual clock, so that runs stay the same, and where the task must not let others
// run: at interrupt level, under the task or interrupt lock, in a task being deleted, and outside the
// platform's life.
// A task deleted while it waits goes at once; the worker ends the call on its own and hands the result that
// nobody takes to `discard`, if given, to free what the call made (a descriptor that it opened). So `call`
// and `discard` hold by value all that they use: a buffer or a name of the caller's may be gone by then.
int hostCall(std::function<int()> call, std::function<void(int)> discard = nullptr);

// Whether a host call made now by the calling task runs in place, so that it may use the caller's memory.
bool hostCallRunsInPlace();

// Runs `call` after every host call that the worker still has, without waiting for it; at once when it has
// none, and always in place on the virtual clock. For what must not overtake a call that a deleted task left
// behind, such as closing the descriptor that the call uses.
void hostCallAfterOthers(std::function<void()> call);

// For tests that stand for a disk that stalls: a routine that every host call runs first, wherever the call
// runs. It must not use the platform. Null takes it away.
void hostCallDelaySet(void (*delay)());

}  // namespace os
