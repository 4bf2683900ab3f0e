#include "mixer/core/objects/operation_phase.h"

#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

struct PhaseName
{
    EOpPhase phase;
    const char* name;
};

constexpr PhaseName myOperationPhaseTable[] = {
    {OP_START_MIXER, "OP_START_MIXER"},
    {OP_INSTALL_CHECK, "OP_INSTALL_CHECK"},
    {OP_MIXER_CTOR, "OP_MIXER_CTOR"},
    {OP_CREATE_ERROR_BOX, "OP_CREATE_ERROR_BOX"},
    {OP_INSTALL_EVNT_MGRS, "OP_INSTALL_EVNT_MGRS"},
    {OP_CREATE_LOG_OUTMAP, "OP_CREATE_LOG_OUTMAP"},
    {OP_HWACCESS_INIT, "OP_HWACCESS_INIT"},
    {OP_CREATE_TOOL_OBJECTS, "OP_CREATE_TOOL_OBJECTS"},
    {OP_CREATE_VIDEO_OBJECTS, "OP_CREATE_VIDEO_OBJECTS"},
    {OP_INIT_TOOL_OBJECTS, "OP_INIT_TOOL_OBJECTS"},
    {OP_INIT_VIDEO_OBJECTS, "OP_INIT_VIDEO_OBJECTS"},
    {OP_INIT_ENVIRONMENT_SETTINGS, "OP_INIT_ENVIRONMENT_SETTINGS"},
    {OP_INIT_APPLICATION_SETTINGS, "OP_INIT_APPLICATION_SETTINGS"},
    {OP_MAKE_OBJECTS_KNOWN, "OP_MAKE_OBJECTS_KNOWN"},
    {OP_CHECK_VIDEO_OBJECTS, "OP_CHECK_VIDEO_OBJECTS"},
    {OP_CHECK_APPLICATION_OBJECTS, "OP_CHECK_APPLICATION_OBJECTS"},
    {OP_CHECK_DATA_CONSISTENCE, "OP_CHECK_DATA_CONSISTENCE"},
    {OP_DRIVE_ENVIR_AND_APPLI, "OP_DRIVE_ENVIR_AND_APPLI"},
    {OP_INSTALL_RAM_FILES, "OP_INSTALL_RAM_FILES"},
    {OP_CHECK_OBJECTS, "OP_CHECK_OBJECTS"},
    {OP_DRIVE_VIDEO_OBJECTS, "OP_DRIVE_VIDEO_OBJECTS"},
    {OP_CREATE_LOOKUP_TABLES, "OP_CREATE_LOOKUP_TABLES"},
    {OP_PERIODIC_REFRESH_HW, "OP_PERIODIC_REFRESH_HW"},
    {OP_LOAD_VOV_EFFECTS, "OP_LOAD_VOV_EFFECTS"},
    {OP_SPAWN_AND_START_TASKS, "OP_SPAWN_AND_START_TASKS"},
    {OP_BOOT, "OP_BOOT"},
    {OP_I_TRY, "OP_I_TRY"},
    {OP_INIT, "OP_INIT"},
    {OP_NORMAL, "OP_NORMAL"},
};

}  // namespace

std::uint8_t operationPhase = OP_START_MIXER;
SHELL_VARIABLE(operationPhase, "how far start-up has come; 103 is normal operation");

void SetOperationPhase(std::uint8_t phase)
{
    operationPhase = phase;
    PrintOperationPhase(static_cast<EOpPhase>(phase));
}

void PrintOperationPhase(EOpPhase phase)
{
    for (const PhaseName& entry : myOperationPhaseTable) {
        if (entry.phase == phase) {
            os::printf("\n---operationPhase = %i, %s---\n", phase, entry.name);
            return;
        }
    }
    os::printf("\n---operationPhase = %i, (undefined in Main)---\n", phase);
}

}  // namespace mixer
