// One session with a router that reports the name of the source on each of its outputs. The session asks for
// all names when it is new and for changes after that, and hands each frame to the host.
// One poll task serves all sessions; it shares only their flags with the interface's task.
#pragma once

#include "plugins/common/protocol_options_handler.h"
#include "plugins/router/xbar_app_obj.h"

#include <array>

namespace xbar {

class CXBarAppIfc;
class CXBarIdentNrx;

// Null until the plug-in has started.
extern CXBarAppIfc* g_pXBar;

class CXBarOptionHandler : public CProtocolOptionsHandler
{
public:
    static constexpr std::uint8_t kEvenParity = 0;

    explicit CXBarOptionHandler(CXBarIdentNrx& owner);

private:
    void OnOptionChanged() override;
    void SendToHost(ByteSpan reply) override;

    CXBarIdentNrx& m_owner;
};

class CXBarIdentNrx : public CXBarAppObj
{
public:
    static constexpr int kMaxInstances = 2;

    // The first object, the template, starts the poll task.
    CXBarIdentNrx();

    CXBarAppObj* GetInstance() override;
    void DelInstance() override;
    const char* GetProtocol() const override;

    void MsgFromHost(ByteSpan data) override;
    void MsgFromPort(ByteSpan frame) override;
    Bytes GetHostMessage() const override { return m_hostMessage; }
    Bytes GetPortMessage() const override { return m_portMessage; }

    void MsgToHost(ByteSpan data);
    void OnOptionChanged();

private:
    enum class tMsgID : std::uint8_t
    {
        AllNames = 0xBE,
        Poll = 0xBF
    };

    [[noreturn]] static void XBarAppPoll();
    static void EventPoll();
    void Poll();
    void PrepareMessage(tMsgID id) { m_portMessage = Compose(id); }
    void MsgToPort(ByteSpan data);

    static inline std::array<CXBarIdentNrx*, kMaxInstances> m_pTheInstance{};

    CXBarOptionHandler m_optionHandler{*this};
    bool m_optionChanged = false;
    Bytes m_portMessage;
    Bytes m_hostMessage;
};

}  // namespace xbar
