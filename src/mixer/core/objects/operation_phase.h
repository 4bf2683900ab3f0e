// How far the application has come. Start-up and the command task advance the phase; anyone reads it,
// unlocked.
#pragma once

#include <cstdint>

namespace mixer {

enum EOpPhase : std::uint8_t
{
    OP_START_MIXER = 0,
    OP_INSTALL_CHECK = 1,
    OP_MIXER_CTOR = 2,
    OP_CREATE_ERROR_BOX = 3,
    OP_INSTALL_EVNT_MGRS = 4,
    OP_CREATE_LOG_OUTMAP = 5,
    OP_HWACCESS_INIT = 6,
    OP_CREATE_TOOL_OBJECTS = 10,
    OP_CREATE_VIDEO_OBJECTS = 11,
    OP_INIT_TOOL_OBJECTS = 12,
    OP_INIT_VIDEO_OBJECTS = 13,
    OP_INIT_ENVIRONMENT_SETTINGS = 14,
    OP_INIT_APPLICATION_SETTINGS = 15,
    OP_MAKE_OBJECTS_KNOWN = 16,
    OP_CHECK_VIDEO_OBJECTS = 17,
    OP_CHECK_APPLICATION_OBJECTS = 18,
    OP_CHECK_DATA_CONSISTENCE = 20,
    OP_DRIVE_ENVIR_AND_APPLI = 21,
    OP_INSTALL_RAM_FILES = 22,
    OP_CHECK_OBJECTS = 23,
    OP_DRIVE_VIDEO_OBJECTS = 24,
    OP_CREATE_LOOKUP_TABLES = 30,
    OP_PERIODIC_REFRESH_HW = 31,
    OP_LOAD_VOV_EFFECTS = 32,
    OP_SPAWN_AND_START_TASKS = 35,
    OP_BOOT = 100,
    OP_I_TRY = 101,
    OP_INIT = 102,
    OP_NORMAL = 103,
};

extern std::uint8_t operationPhase;

// While the objects are driven with the whole state that was kept or put in place (the start, a state file,
// an area file), a bus that announces its source has not changed it. Set for the length of such a drive.
class KeptStateDrive
{
public:
    KeptStateDrive() : m_outer(s_active) { s_active = true; }
    ~KeptStateDrive() { s_active = m_outer; }
    KeptStateDrive(const KeptStateDrive&) = delete;
    KeptStateDrive& operator=(const KeptStateDrive&) = delete;

    static bool Active() { return s_active; }

private:
    static inline bool s_active = false;
    bool m_outer;
};

// Enters the phase and announces it on the console.
void SetOperationPhase(std::uint8_t phase);
void PrintOperationPhase(EOpPhase phase);

// What this program is, for code that the control panels share.
inline constexpr bool public_mainframe = true;
inline constexpr bool public_mainframeMaster = true;
inline constexpr bool public_mainframeSlave = false;
inline constexpr bool public_controlPanel = false;

}  // namespace mixer
