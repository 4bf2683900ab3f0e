#include "mixer/system/diagnosis/diagnose.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/hardware/boards/video_board_base.h"
#include "mixer/hardware/frame/mainframe_hardware_base.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"

namespace mixer {
namespace {

constexpr int kTaskPriority = 253;
constexpr int kTaskStackSize = 15000;

constexpr std::uint32_t kSlotAddressStep = 0x10000;
constexpr std::uint32_t kSlotsOf2RU = 2;
constexpr std::uint32_t kSlotsOf3RU = 3;

}  // namespace

CDiagnose::~CDiagnose()
{
    if (m_task != os::ERROR) {
        os::taskDelete(m_task);
    }
}

bool CDiagnose::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    const bool result = CDiagnoseBase::Init(cdCo, state);
    Listen<&CDiagnose::SysOptionsChanged>(SystemEvent::SysOptionsChanged, this);
    m_task = SpawnTask("Diagnosis", kTaskPriority, 0, kTaskStackSize, [this] { DiagnoseTask(); });
    ASSERT_TEXT(m_task != os::ERROR, "FALSE");
    return result;
}

// No object is ready for the options before its state has been checked.
void CDiagnose::SysOptionsChanged()
{
    ASSERT_TEXT(operationPhase > OP_CHECK_DATA_CONSISTENCE, "FALSE");
}

bool CDiagnose::OnShowState()
{
    os::print("\n-----DIAGNOSIS MAINFRAME-----------------------------------------------\n");
    os::printf("diagnosisEnable = %02x, redundantPowerSupply = %02x, diagn.Mask=%08x\n",
               ptEnvDiagnose->DiagnosisEnable, ptEnvDiagnose->RedundantPowerSupply,
               std::uint32_t{ptEnvDiagnose->DiagnosisDisableMask});
    os::print("\n");
    os::printf("ownErrors = %u; partnerErrors = %u\n", GetOwnErrors(), GetPartnerErrors());
    os::printf("fatalErrors = %u\n", GetFatalErrors());
    os::print("\n");
    return true;
}

void CDiagnose::DiagnoseRackType2RU1ME(_TDiagErrorCount& count)
{
    DiagnoseSlots(kSlotsOf2RU, count);
}

void CDiagnose::DiagnoseRackType3RU2ME(_TDiagErrorCount& count)
{
    DiagnoseSlots(kSlotsOf3RU, count);
}

void CDiagnose::DiagnoseSlots(std::uint32_t numSlots, _TDiagErrorCount& count)
{
    os::remove(s_errorFileName);
    const os::UniqueFile file(os::fopen(s_errorFileName, "w"));
    if (file == nullptr) {
        return;
    }
    DiagnoseForAllRackTypes(file.get(), count);

    std::vector<CVideoBoardBase*> boards;
    for (std::uint32_t slot = 0; m_hardware != nullptr && slot < numSlots; ++slot) {
        if (CVideoBoardBase* board = m_hardware->GetBoardFromBackplaneAddr(slot * kSlotAddressStep)) {
            boards.push_back(board);
        }
    }
    const std::uint32_t mask = ptEnvDiagnose->DiagnosisDisableMask;
    for (CVideoBoardBase* board : boards) {
        board->CheckErrorState(file.get(), mask, count);
    }
    if (m_snmpDevice != nullptr) {
        for (CVideoBoardBase* board : boards) {
            board->SNMPCheckErrorState(mask);
        }
    }
}

void CDiagnose::DiagnoseForAllRackTypes(std::FILE* file, _TDiagErrorCount& count) const
{
    const auto checkFatal = [&](bool found, std::uint32_t disableBit, const char* text) {
        CheckError(file, found, disableBit, count, true, text);
    };
    checkFatal(os::sysBoardTemperatureTooHigh() == 1, kDiagMaskControllerTemperature,
               "controller temperature too high");
    checkFatal(os::sysBatteryLow() == 1, kDiagMaskControllerBattery, "controller battery low");

    // A second supply that is not fitted also reads as failed.
    const std::uint16_t power = os::sysPowerStatusGet();
    const int redundant = power & (os::kPowerRedundantFailed | os::kPowerRedundantAbsent);
    checkFatal((power & os::kPowerMainFailed) != 0, kDiagMaskPowerSupplies, "internal power supply fault");
    checkFatal(redundant == os::kPowerRedundantFailed, kDiagMaskPowerSupplies, "external power supply fault");
}

}  // namespace mixer
