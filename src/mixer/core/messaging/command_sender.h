// A composer that also sends. Values are encoded as command_composer.h says.
//
//     m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, AuxKeyword::Name, index, name);
//     m_pCommandSender->Send(Route::Local, AC_ABSOLUTE, crossbar, CrossbarKeyword::Program, source);
//
// or New, any number of Append, and DoSend. Handlers share one sender under the video-object lock, so nobody
// keeps a message open in it across a call that may send. Other tasks use a sender of their own.
#pragma once

#include "mixer/core/messaging/command_composer.h"
#include "mixer/core/messaging/route.h"

namespace mixer {

class CCommandSender : public CCommandComposer
{
public:
    using CCommandComposer::CCommandComposer;

    const char* GetName() const override { return "CMDSEND"; }

    // Nothing is sent when a value does not fit.
    template <typename... Values>
    void Send(Route route, EArgClass argClass, _TCmdDestObj dest, Keyword keyword, const Values&... values)
    {
        const ByteSpan message = NewComplete(argClass, dest, keyword, values...);
        if (DebugsDetail(kDebugCompose)) {
            TraceSend(argClass, keyword, ValueName<Values...>());
        }
        Deliver(route, message);
    }

    // One message for each element, with the element's index in a byte before it.
    template <typename Elements>
    void SendArray(Route route, EArgClass argClass, _TCmdDestObj dest, Keyword keyword,
                   const Elements& elements)
    {
        std::uint8_t index = 0;
        for (const auto& element : elements) {
            Send(route, argClass, dest, keyword, index++, element);
        }
    }

    // Ends the open message with these values and sends it.
    template <typename... Values>
    void AppendSend(Route route, const Values&... values)
    {
        Deliver(route, AppendComplete(values...));
    }

    // Sends the open message, which stays open.
    void DoSend(Route route);
    void DoSend(EVideoObjectMsgFeedback feedback) { DoSend(RouteOf(feedback)); }

    // The same at once, in a datagram of its own and in any phase: to a group or an own device, or to the
    // panel port of an address in network order.
    void DoSendTo(Route route);
    void DoSendTo(std::uint32_t address);

    // For debugging: prints the message and sends nothing.
    void SendBuffer();

private:
    ByteSpan OpenMessage();
    void TraceSend(EArgClass argClass, Keyword keyword, const char* valueName) const;
    void Deliver(Route route, ByteSpan message);
};

}  // namespace mixer
