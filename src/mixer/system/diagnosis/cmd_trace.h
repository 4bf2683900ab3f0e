// The flight recorder for keyword commands: it keeps the last hundred that the dispatcher handed to objects,
// and the shell shows, filters, saves and replays them. Passwords are never recorded. Recording runs in the
// dispatching task and allocates nothing; the shell commands work on a copy and take no lock.
#pragma once

#include "mixer/base/parsing/cmd_filter.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/system/diagnosis/cmd_trace_record.h"

#include <memory>
#include <string>

namespace mixer {

class CCmdTrace : public CVideoObject
{
public:
    // For ReplayTrace; a positive value is the ticks between two commands.
    static constexpr int kReplayStepByStep = -1;
    static constexpr int kReplayAtOnce = 0;

    CCmdTrace();
    ~CCmdTrace() override;

    // The one trace object, or null.
    static CCmdTrace* FindInstance() { return s_pThis; }

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    std::uint8_t GetLastKeyword() const override { return 0; }
    void ParseMessage(CVideoObjectMsg& msg) override;
    void DriveState() override {}
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    bool OnShowState() override;

    void StartTrace();
    void StopTrace();
    bool IsActive() const { return m_bActive; }
    void ClearState();

    // Null switches the filter off. One that does not parse changes nothing.
    bool SetFilter(const char* expression);
    void SetScreenOutput(bool on) { m_bScreenOutput = on; }

    // The whole record, oldest first. The form for files has dates and the long class names.
    std::string Listing(bool forFile) const;

    // Executes `count` recorded commands again (0: all the rest), from the `start`-th oldest on.
    void ReplayTrace(int start, int count, int option) const;

private:
    static void HookMessage(const CVideoObjectMsg& msg);
    void TraceMessage(const CVideoObjectMsg& msg);
    void PrintNetLog(const CVideoObjectMsg& msg);
    void KwNull(CVideoObjectMsg& msg);

    static inline CCmdTrace* s_pThis = nullptr;

    CmdTraceRecord* m_pState = nullptr;  // null when the state area had no room
    bool m_bActive = false;
    bool m_bScreenOutput = false;
    CCmdFilter m_filter;

    // The line for the log server is built here; it is allocated once, when the first one is sent.
    static constexpr std::size_t kNetLogSize = 8192;
    std::unique_ptr<char[]> m_pBuffer;
};

}  // namespace mixer
