// The diagnosis object of this frame: the checks of the controller and the video boards, for the two racks
// that it is built into. It owns the diagnosis task, which runs the checks without the video-object lock.
#pragma once

#include "mixer/system/diagnosis/diagnose_base_mainframe.h"
#include "platform/kernel/task.h"

namespace mixer {

inline constexpr std::uint32_t kDiagMaskControllerBattery = 0x100;
inline constexpr std::uint32_t kDiagMaskControllerTemperature = 0x200;

class CDiagnose : public CDiagnoseBaseMainframe
{
public:
    ~CDiagnose() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool OnShowState() override;

private:
    void SysOptionsChanged();

    void DiagnoseRackType2RU1ME(_TDiagErrorCount& count) override;
    void DiagnoseRackType3RU2ME(_TDiagErrorCount& count) override;
    void DiagnoseSlots(std::uint32_t numSlots, _TDiagErrorCount& count);
    void DiagnoseForAllRackTypes(std::FILE* file, _TDiagErrorCount& count) const;

    os::TASK_ID m_task = os::ERROR;
};

}  // namespace mixer
