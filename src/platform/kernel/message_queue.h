// Queues of messages that are copied in and out. Ids are handles, as with semaphores; a call that runs out
// of time sets S_objLib_OBJ_TIMEOUT, or S_objLib_OBJ_UNAVAILABLE with NO_WAIT.
#pragma once

#include "platform/kernel/status.h"

#include <cstddef>

namespace os {

using MSG_Q_ID = struct MessageQueueHandle*;

// The order in which waiting tasks are served.
inline constexpr int MSG_Q_FIFO = 0x00;
inline constexpr int MSG_Q_PRIORITY = 0x01;

inline constexpr int MSG_PRI_NORMAL = 0;
inline constexpr int MSG_PRI_URGENT = 1;  // goes to the head of the queue

MSG_Q_ID msgQCreate(int maxMessages, int maxLength, int options);
STATUS msgQDelete(MSG_Q_ID queue);
STATUS msgQSend(MSG_Q_ID queue, const void* message, std::size_t length, int timeout, int priority);
// The number of bytes copied (the rest of a longer message is lost), or ERROR.
int msgQReceive(MSG_Q_ID queue, void* buffer, std::size_t size, int timeout);
int msgQNumMsgs(MSG_Q_ID queue);
// The sends that gave up because the queue stayed full, since it was created; ERROR for no queue. A sender
// that does not wait loses its message there, and the receiver can tell how many it never saw.
int msgQNumRefused(MSG_Q_ID queue);
// The queues that exist now, and the messages waiting in all of them: what a measure of growth counts.
int msgQLiveCount();
int msgQWaitingCount();

}  // namespace os
