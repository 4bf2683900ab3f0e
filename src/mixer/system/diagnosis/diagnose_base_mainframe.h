// The diagnosis task: every 500 ticks it runs the checks of the frame's rack type, drives the alarm output,
// publishes the counts and serves the SNMP model. It takes the video-object lock only for the object's state.
#pragma once

#include "mixer/hardware/boards/diag_error_count.h"
#include "mixer/system/diagnosis/diagnose_base.h"

namespace mixer {

class CMainframeHardwareBase;

class CDiagnoseBaseMainframe : public CDiagnoseBase
{
public:
    CDiagnoseBaseMainframe();

    // Never returns.
    void DiagnoseTask();

protected:
    // A rack type that the derived class has no checks for is always healthy.
    virtual void DiagnoseRackType12RU4ME(_TDiagErrorCount& count) { count = {}; }
    virtual void DiagnoseRackType7RU2ME(_TDiagErrorCount& count) { count = {}; }
    virtual void DiagnoseRackType7RU4ME(_TDiagErrorCount& count) { count = {}; }
    virtual void DiagnoseRackType2RU1ME(_TDiagErrorCount& count) { count = {}; }
    virtual void DiagnoseRackType3RU2ME(_TDiagErrorCount& count) { count = {}; }
    virtual void DiagnoseRackType4RU2ME(_TDiagErrorCount& count) { count = {}; }
    virtual void DiagnoseRackType8RU4ME(_TDiagErrorCount& count) { count = {}; }

    // Counts a finding and writes its line, unless `disableBit` is set in the disable mask.
    void CheckError(std::FILE* file, bool found, std::uint32_t disableBit, _TDiagErrorCount& count,
                    bool fatal, const char* text) const;

    CMainframeHardwareBase* m_hardware = nullptr;

private:
    void RegisterSnmpComponents();
    void RunPass(int rackType);
    _TDiagErrorCount DiagnoseRack(int rackType);
    void PublishCounts(const _TDiagErrorCount& count);
    void ServeSnmp();
};

}  // namespace mixer
