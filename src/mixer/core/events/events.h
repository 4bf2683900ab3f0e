// The events of the system, each with its three arguments.
#pragma once

namespace mixer {

// Events of the system-wide manager.
enum class SystemEvent
{
    FieldTick = 1,
    AppSettingsChanged = 2,     // application number, its settings block, kAllObjects
    VideoStandardChanged = 3,   // 1, the new standard
    EnvSettingsAnnounced = 4,   // the announcing object, its settings, the object meant or kAllObjects
    BankCrosspointChanged = 5,  // bank, bus within the bank, new source
    SysOptionsChanged = 6,
    PeriodicMessages = 7,  // on
    AsyncStatusChanged = 8,
    FrameworkReady = 9,           // ready
    EnvironmentChanged = 10,      // the environment file is to be saved
    AllocationChanged = 11,       // as AppSettingsChanged
    AuxCrosspointChanged = 12,    // cd, co, new source
    InputNameChanged = 13,        // cd, co
    UserWipeNamesChanged = 14,    // application number, user wipe
    InputCorrectionChanged = 15,  // the input's cd, its co, 1 correction / 2 RGB / 3 driven from state
    SessionStatusChanged = 16,    // the session's first port, or 0 for all
    PanelInNormalOperation = 17,
    GpiTriggered = 18,           // the GPI object
    ColorLimiterChanged = 19,    // as AppSettingsChanged
    AutoTransitionStarted = 20,  // 2
    MemoryRecalled = 23,         // a RecallPhase: Running, Done, Idle; the memory's cd or 0xFF
    TallyRefreshed = 25,         // the tally object, its data, kAllObjects
    GenlockStarted = 26,
    Spare27 = 27,
};

// The first argument of SystemEvent::MemoryRecalled: a recall begins, every object has its recalled state,
// and the recall is over.
enum class RecallPhase
{
    Idle = 0,
    Running = 1,
    Done = 2,
};

// Events within one bank, on the manager whose number is the bank's cd.
enum class BankEvent
{
    TransitionPreview = 1,
    KeyPreview = 2,
    WipeBorderOn = 3,
    SwapProgramPreset = 4,
    WipeBorderWidth = 5,
    WipeDirection = 6,
    AdditiveKey = 7,
    Spare8 = 8,
    LoopOver = 9,
    SettingsAnnounced = 10,
    Spare11 = 11,
    LayeredOnChanged = 12,
    KeyModeDriven = 13,
    WipeVideoInBorderOn = 14,
};

}  // namespace mixer
