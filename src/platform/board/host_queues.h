// The two queues through which the application and the remote-services framework talk. The modules share no
// symbols, so the board holds the ids. Each is null until its sender has created it.
#pragma once

#include "platform/kernel/message_queue.h"

namespace os {

// From the application to the framework.
extern MSG_Q_ID msgQCpRseID;

// From the framework to the application.
extern MSG_Q_ID msgQRseCpID;

}  // namespace os
