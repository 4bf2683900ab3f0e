// One session with an automation system. It turns the system's blocks into automation control messages for
// the switcher and the switcher's responses into blocks, and tells the switcher when the link comes and goes.
// Runs in the interface's task.
#pragma once

#include "framework/apps/basic_app_obj.h"
#include "plugins/automation/msg_dranvole.h"
#include "plugins/automation/switcher_addresses.h"
#include "wire/ext_auto_ctrl_msg.h"

#include <string>

namespace automation {

class CDranvole;

class CDranvoleToHostMsg : public wire::CExtAutoCtrlMsg
{
public:
    explicit CDranvoleToHostMsg(CDranvole& session) : m_session(session) {}

    TRetVal Send() override;

private:
    CDranvole& m_session;
};

class CDranvole : public CBasicAppObj, private wire::CGCMEnum
{
public:
    static constexpr int kMaxInstances = 2;

    // The trace switch, and its bits. Any value logs the errors.
    static inline std::uint8_t diagOut = 0;
    static constexpr std::uint8_t kDiagNotices = 0x04;
    static constexpr std::uint8_t kDiagSystemBlocks = 0x08;
    static constexpr std::uint8_t kDiagFromHost = 0x10;
    static constexpr std::uint8_t kDiagToPort = 0x20;
    static constexpr std::uint8_t kDiagFromPort = 0x40;
    static constexpr std::uint8_t kDiagAny = 0xFF;

    // The factory: a new object, or null when all are in use.
    static CBasicAppObj* GetInstance();
    void DelInstance() override;

    // Starts the link, at each activation.
    void SetNew() override;

    RetVal MsgFromHost(ByteSpan data) override;
    RetVal MsgFromPort(ByteSpan data) override;
    RetVal MsgToHost(ByteSpan data);

    RetVal SetPort(const char* name) override;
    const char* GetPort() const override { return m_portName.c_str(); }
    const char* GetProtocol() const override;
    const char* GetName() const { return "AVoR"; }

private:
    // A name response for each size of name.
    using NameResponses = std::array<CMsgDranvole, 2>;

    explicit CDranvole(int slot) : m_slot(slot) {}

    [[gnu::format(printf, 2, 3)]] static void Trace(std::uint8_t bits, const char* format, ...);
    static void TraceBytes(std::uint8_t bits, const char* heading, ByteSpan bytes);

    // The link.
    RetVal MsgToPort(ByteSpan data);
    void CallPrivateMsgFromPort(ByteSpan notice);
    void CallConfiguration(ByteSpan data);
    void SendInitRequestToPort();
    void OpenHostConnection();
    void CloseHostConnection();
    void SendSystemCommandToHost(TSystemCmdCode code, ByteSpan parameters = {});

    // From the automation system. Each conversion adds to the message for the host, or gives false.
    void CallProtocolMsgFromPort(const CMsgDranvole& block);
    bool ConvertBlockMessageToNCS(ByteReader requests);
    bool ConvertRequestToNCS(Command command, ByteReader data, const char* caller);
    bool ConvertSwitchCrosspointToNCS(ByteReader data);
    bool ConvertCrosspointUpdateRequestToNCS(ByteReader data);
    bool ConvertGetInputNamesToNCS(ByteReader data);
    bool ConvertInputNameUpdateRequestToNCS(ByteReader data);
    bool ConvertSetInputNamesToNCS(ByteReader data);
    bool AddCrosspointSegment(TCommandType type, Crosspoint crosspoint, ByteSpan value = {});
    bool AddNameRequests(TCommandType type, std::uint8_t first, std::uint8_t count, std::uint8_t size);

    // From the switcher.
    void CallCommand(ByteSpan data);
    void HandleSegmentFromHost(wire::CExtAutoCtrlMsgSegment& segment, NameResponses& names);
    void HandleErrorFromHost(TErrorCode code);
    void HandleResponseFromHost(Address address, ByteSpan value, NameResponses& names);
    void AddNameResponse(CMsgDranvole& response, std::uint8_t size, std::uint8_t input, ByteSpan name);
    void SendNameResponse(CMsgDranvole& response);

    static inline std::array<CDranvole*, kMaxInstances> m_pTheInstance{};

    const int m_slot;
    std::string m_portName;
    CDranvoleToHostMsg m_toHost{*this};
    bool m_linkUp = false;
};

}  // namespace automation
