// The frame's end of an automation system's link: the automation plug-in on a serial port sends automation
// control messages as session data; this object turns their elements into commands, reads and subscriptions
// at a feedback daemon, and sends what the daemon reports back as response segments. Two objects, AUTO_CTRL1
// and AUTO_CTRL2, each with its own port, type and feedback connection.
//
// Keywords and session data arrive in the command task under semMVideoObject. The daemon calls SendMessage
// and CompleteCycle in its own task without the lock; SendMessage takes it.
#pragma once

#include <array>
#include <cstdint>

#include "mixer/core/feedback/ext_feedback_ifc.h"
#include "mixer/link/device_session.h"
#include "mixer/link/serial_settings.h"
#include "wire/ext_auto_ctrl_msg.h"

namespace mixer {

inline constexpr std::uint8_t kAutomationCd = 0x46;

enum class AutomationKeyword : std::uint8_t
{
    Null,
    Port,
    Type,
    Spare,
};

struct TEnvExtAutomationControl
{
    std::array<char, 48> type{4, 'N', 'o', 'n', 'e'};
    std::uint8_t port = 0;
    TSerialSettings serial;
    std::array<std::uint8_t, 3> unused{};
};
static_assert(Record<TEnvExtAutomationControl> && sizeof(TEnvExtAutomationControl) == 59 &&
              offsetof(TEnvExtAutomationControl, serial) == 49);

class CExtAutomationControl;

// A message that leaves through its object's session.
class CExtAutoCtrlMsgToRse : public wire::CExtAutoCtrlMsg
{
public:
    void SetSessionPointer(CExtAutomationControl* session) { m_session = session; }
    TRetVal Send() override;

private:
    CExtAutomationControl* m_session = nullptr;
};

class CExtAutomationControl : public CDeviceSession, public CExtFeedbackIfc
{
public:
    CExtAutomationControl();
    ~CExtAutomationControl() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override { AnnounceEnvSettings(false); }
    bool OnShowState() override;

    // The subscriber side, in the daemon's task.
    void SendMessage(ByteSpan message) override;
    void CompleteCycle() override;

    // What the session sends, and a shell aid that feeds bytes in as if received.
    void SendToSession(ByteSpan bytes) { SessionMsg(0, bytes); }
    void DBGSessionMsgCallback(ByteSpan bytes);

    bool InitRequest(int priority);
    void ReleaseRequest();
    bool IsBlockMode() const { return m_block != 0; }
    bool HasConnection() const { return m_pRequest != nullptr; }

private:
    static const KeywordTable<CExtAutomationControl> kwFuncCommonControl;

    static constexpr KeywordOptions kSessionKeywords{.portMaximum = 15,
                                                     .none = NoneMatch::OverLength,
                                                     .typeAnswer = Route::Sender,
                                                     .tag = "ExtAutomationControl",
                                                     .traceCategory = 0x8000,
                                                     .traceDetail = true};

    void SessionMsgCallback(std::uint8_t typeId, const HapContent& message) override;
    void AnnounceEnvSettings(bool save) override;
    const char* GetMenuType(std::uint8_t) const override { return "AutoCtrl"; }
    void BeforeSessionStop(std::uint8_t) override { ReleaseRequest(); }
    // A port taken by another session ends the link as a keyword stop does: its subscriptions go with it.
    void SessionAborted(std::uint8_t) override { ReleaseRequest(); }

    void HandleSystemCommand(wire::CExtAutoCtrlMsgSegment& segment);
    void HandleElements(wire::CExtAutoCtrlMsgSegment& segment);
    bool SetBlockMessageHandling(bool block);
    void SendErrorToRse(wire::CGCMEnum::TErrorCode code, ByteSpan bytes);

    void KwPort(CVideoObjectMsg& msg);
    void KwType(CVideoObjectMsg& msg);

    TEnvExtAutomationControl m_unstoredEnv;
    TEnvExtAutomationControl* m_pEnvironment = &m_unstoredEnv;
    CExtRequestIfc* m_pRequest = nullptr;
    wire::CExtAutoCtrlMsg m_incoming;
    CExtAutoCtrlMsgToRse m_feedback;
    CExtAutoCtrlMsgToRse m_error;
    std::uint8_t m_block = 0;
};

}  // namespace mixer
