// The controlling end of a 9-pin line. It lets one command be in flight at a time, polls status and time,
// puts the answers together, and passes on to the session only what has changed.
// RxBytes runs at interrupt level; the tasks touch what it shares under the interrupt lock.
#pragma once

#include "framework/serial/protocol_drv.h"
#include "plugins/video_server/nine_pin.h"

namespace vsrv {

constexpr const char* myVersion = "OSONY_OUT_DRV_V687";

class Cosnoutdrv : public CProtocolDrv
{
public:
    explicit Cosnoutdrv(std::uint32_t portRef);

    int AddPlugIn(std::uint32_t portRef) override;
    int TxMessage(ByteSpan msg) override;
    int RxBytes(ByteSpan bytes) override;
    int Trigger() override;
    void ShowState() override { m_device.Show(); }

private:
    static constexpr std::size_t kMaxAnswerSize = 127;
    static constexpr int kReportDelayTicks = 11;

    void ConfigurePort();
    void RxByte(std::uint8_t byte);
    void HandleAnswer(ByteSpan answer);
    void HandleReply(Reply reply);
    bool IsNews(ByteSpan senseReturn);
    void NotifyUnknownCommands();
    void NotifyNoData(const Command& question);
    bool ClipQuestionExpired();
    void EndCommand();
    // An answer missed: none came in time, or what came did not parse.
    void CountMiss();

    bool CountDownTimeOuts();
    void ReportConnection();
    void Poll();
    void StatusSenseCmd();
    void CurrentTimeSenseCmd(bool timer);
    void SonyMsgToPort(ByteSpan message);

    std::array<std::uint8_t, kMaxAnswerSize> m_rxBuffer{};
    std::size_t m_rxCount = 0;
    std::size_t m_expectedSize = 0;  // 0 until an extended answer has told its length
    int m_rxTicksLeft = 0;

    Command m_lastCommand{};
    int m_answerTicksLeft = 0;  // 0 while no command is in flight
    bool m_messageHeld = false;
    int m_timeOutsInARow = 0;

    // The last question about clips, while its answer may still come.
    Command m_clipQuestion{};
    int m_clipTicksLeft = 0;

    int m_tickCounter = 0;
    int m_reportDelay = kReportDelayTicks;
    bool m_reportedConnected = false;

    // The session gets the first status after a transport command even if it has not changed.
    bool m_statusRequested = false;
    bool m_forwardNextStatus = false;

    DeviceReadings m_device;
};

}  // namespace vsrv
