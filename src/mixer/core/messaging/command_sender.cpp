/*
 * Closes the message that the composer has open and passes its bytes on by one of two ways. DoSend
 * goes through the dispatcher, while both DoSendTo overloads hand the message straight to the
 * message box. Each needs a message in the append state, and an empty one goes nowhere.
 */
#include "mixer/core/messaging/command_sender.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "platform/io/console.h"

namespace mixer {

ByteSpan CCommandSender::OpenMessage()
{
    ASSERT(m_eState == ST_APPEND);
    if (DebugsDetail(kDebugCompose)) {
        Print();
    }
    return Complete();
}

void CCommandSender::TraceSend(EArgClass argClass, Keyword keyword, const char* valueName) const
{
    os::printf(" Send:AC=%i  KW=%i%s\n", argClass, keyword.number, SmallValueText(valueName).c_str());
}

void CCommandSender::Deliver(Route route, ByteSpan message)
{
    // Without a dispatcher the message is dropped silently, as is the empty span that stands for
    // values that did not fit.
    CMsgDispatcher* dispatcher = CMsgDispatcher::FindInstance();
    if (dispatcher != nullptr && !message.empty()) {
        dispatcher->DispatchOutgoingMsgAlreadyFiltered(message, route);
    }
}

void CCommandSender::DoSend(Route route)
{
    Deliver(route, OpenMessage());
}

void CCommandSender::DoSendTo(Route route)
{
    const ByteSpan message = OpenMessage();
    if (CMsgBox* box = CMsgBox::FindInstance(); box != nullptr && !message.empty()) {
        box->SendMessageTo(message, route);
    }
}

void CCommandSender::DoSendTo(std::uint32_t address)
{
    const ByteSpan message = OpenMessage();
    if (CMsgBox* box = CMsgBox::FindInstance(); box != nullptr && !message.empty()) {
        box->SendMessageTo(message, address);
    }
}

void CCommandSender::SendBuffer()
{
    if (DebugsSummary(kDebugCompose)) {
        os::printf("==>Send Command\n");
        Print();
    }
}

}  // namespace mixer
