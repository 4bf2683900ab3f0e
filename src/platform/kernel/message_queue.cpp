/*
 * Passes copies of messages between tasks through queues of limited length. A sender waits while
 * the queue is full and a receiver while it is empty, both in Await, which returns with the
 * condition true and no other task run since the check, so the caller may change the queue without
 * a lock. After its change, each side releases the first waiter of the other side and reschedules.
 * The woken task is not handed anything; it checks the condition again.
 */
#include "platform/kernel/message_queue.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/scheduler.h"

#include <cerrno>
#include <deque>

namespace os {
namespace {

struct MessageQueue
{
    MessageQueue(std::size_t messageLimit, std::size_t lengthLimit, WaitQueue::Order order)
        : maxMessages(messageLimit), maxLength(lengthLimit), senders(order), receivers(order)
    {
    }

    std::size_t maxMessages = 0;
    std::size_t maxLength = 0;
    std::deque<std::vector<char>> messages;
    std::size_t refusedSends = 0;
    WaitQueue senders;
    WaitQueue receivers;
};

using MessageQueues = HandleTable<MSG_Q_ID, MessageQueue>;

const Service kService{Stage::Kernel, nullptr, [] { Immortal<MessageQueues>().Clear(); }};

// The queue once `isReady` holds for it; null on time-out, or when it was deleted meanwhile.
template <class Condition>
MessageQueue* Await(MSG_Q_ID id, WaitQueue MessageQueue::*waiters, int timeout, Condition isReady)
{
    // Lets a due tick and more urgent tasks in before the queue is looked at.
    Scheduler::Get().Enter();
    // Set once for the whole loop, so waking to a condition that is false again does not start the
    // time-out afresh.
    const Deadline deadline(timeout);
    // Looked up anew after each wait, because the queue may have been deleted and an earlier
    // pointer would dangle.
    while (MessageQueue* queue = Immortal<MessageQueues>().Find(id)) {
        if (isReady(*queue)) {
            return queue;
        }
        if ((queue->*waiters).Wait(deadline) == ERROR) {
            break;
        }
    }
    return nullptr;
}

}  // namespace

MSG_Q_ID msgQCreate(int maxMessages, int maxLength, int options)
{
    // A length limit of 0 is allowed, for messages that carry no bytes; with room for 0 messages
    // no send could ever pass.
    if (maxMessages <= 0 || maxLength < 0) {
        errno = EINVAL;
        return nullptr;
    }
    const auto order = options & MSG_Q_PRIORITY ? WaitQueue::Order::Priority : WaitQueue::Order::Fifo;
    return Immortal<MessageQueues>().Add(std::make_unique<MessageQueue>(maxMessages, maxLength, order));
}

STATUS msgQDelete(MSG_Q_ID id)
{
    const STATUS status = Immortal<MessageQueues>().Remove(id);
    // Comes after the removal, so that a more urgent task made ready by it runs before this
    // returns.
    Scheduler::Get().Enter();
    return status;
}

STATUS msgQSend(MSG_Q_ID id, const void* message, std::size_t length, int timeout, int priority)
{
    // A message that is too long also ends the wait: with a limit of 8, one of 9 bytes is refused
    // at once even if the queue is full, as room would not help it.
    MessageQueue* queue = Await(id, &MessageQueue::senders, timeout, [length](const MessageQueue& candidate) {
        return candidate.messages.size() < candidate.maxMessages || length > candidate.maxLength;
    });
    if (!queue) {
        // Tells a queue that still exists from a deleted one; only the former can count the
        // refusal.
        if (MessageQueue* full = Immortal<MessageQueues>().Find(id)) {
            ++full->refusedSends;
        }
        return ERROR;
    }
    if (length > queue->maxLength) {
        return failWith(S_msgQLib_INVALID_MSG_LENGTH);
    }

    const auto* bytes = static_cast<const char*>(message);
    if (priority == MSG_PRI_NORMAL) {
        queue->messages.emplace_back(bytes, bytes + length);
    } else {
        // Two urgent messages in a row are received in reverse, the later one first.
        queue->messages.emplace_front(bytes, bytes + length);
    }
    queue->receivers.ReleaseFirst();
    // Other tasks may run in here and delete the queue, so `queue` is not used after this.
    Scheduler::Get().Reschedule();
    return OK;
}

int msgQReceive(MSG_Q_ID id, void* buffer, std::size_t size, int timeout)
{
    MessageQueue* queue = Await(id, &MessageQueue::receivers, timeout,
                                [](const MessageQueue& candidate) { return !candidate.messages.empty(); });
    if (!queue) {
        return ERROR;
    }

    // A 10-byte message read into 4 bytes copies 4 and returns 4; the other 6 go with pop_front.
    const std::size_t length = std::min(size, queue->messages.front().size());
    std::copy_n(queue->messages.front().begin(), length, static_cast<char*>(buffer));
    queue->messages.pop_front();
    // One message taken makes room for one sender, so only one is released.
    queue->senders.ReleaseFirst();
    Scheduler::Get().Reschedule();
    return static_cast<int>(length);
}

int msgQNumMsgs(MSG_Q_ID id)
{
    Scheduler::Get().Enter();
    const MessageQueue* queue = Immortal<MessageQueues>().Find(id);
    return queue ? static_cast<int>(queue->messages.size()) : ERROR;
}

int msgQLiveCount()
{
    return static_cast<int>(Immortal<MessageQueues>().Count());
}

int msgQWaitingCount()
{
    // Without Enter, so that no tick or task switch comes in through it while counting.
    std::size_t waiting = 0;
    Immortal<MessageQueues>().ForEach(
        [&waiting](const MessageQueue& queue) { waiting += queue.messages.size(); });
    return static_cast<int>(waiting);
}

int msgQNumRefused(MSG_Q_ID id)
{
    Scheduler::Get().Enter();
    const MessageQueue* queue = Immortal<MessageQueues>().Find(id);
    return queue ? static_cast<int>(queue->refusedSends) : ERROR;
}

}  // namespace os
