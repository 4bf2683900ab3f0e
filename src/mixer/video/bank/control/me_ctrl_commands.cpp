// The shell commands of the bank controls. They take the video-object lock and drive the bank directly.
#include "mixer/video/bank/control/me_ctrl.h"

#include "mixer/core/scheduling/video_lock.h"
#include "mixer/video/bank/control/me_ctrl_trace.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

// Marks the layer as changed even if the value is the same. The cast keeps the low eight bits, so
// 256 is stored as 0.
void SetAsync(TMeCtrlState::TLayer& layer, int value)
{
    layer.async = static_cast<std::uint8_t>(value);
    layer.change.Set(LayerChange::Async);
}

}  // namespace

// The text is that of the whole product family, so it also names commands that this frame lacks.
int CMeCtrl::MeCtrlHelp()
{
    os::print("MeCtrlReinit                 reinitialize all me controls\n"
              "MeCtrlSelect [no]            select a me for further operation\n"
              "                             no=-1: help\n"
              "MeCtrlPvw [no]               switch precrossbar input to PVW\n"
              "                             no=0: help\n"
              "MeCtrlFaderToPvw [no]        switch fader[no] output to PVW\n"
              "                             no=0: help\n"
              "MeCtrlIfc [value]            give pointer to interface\n"
              "                             value=(none): normal, value=-1:help\n"
              "MeCtrlTrace [level]          trace output of all MEs\n"
              "                             level=-1: help\n"
              "MeCtrlTraceAsync [level]     trace output of async functionality\n"
              "MeCtrlSetAsync [me][no][val] set a me input asynchron\n"
              "                             me=-1: help\n"
              "MeCtrlSetInputs [inp]        switch all ME Inputs to inp\n"
              "                             inp=-1: help\n"
              "MeCtrlSetTestMode [mode]     set ME test mode\n"
              "                             mode=-1: help\n"
              "ShowState\"mectrl[0..3]\"    print state and other infos\n"
              "MeCtrlSetMode [me][mode]     set the architecture mode fix\n"
              "                             me=-1: help\n"
              "MeCtrlEnableAsync [on]       on = -1 for more help\n"
              "                             on=1 enable / on=0 disable - async\n"
              "MeCtrlSetDriveMode [mode]    set the drive mode\n"
              "                             mode = 0: default mode\n"
              "                             mode = 1: optimized drive mode\n"
              "                             mode = 2: non optimized drive mode\n"
              "MeCtrlSetDelayTime [time]    set the delay time for the selected me\n"
              "MeCtrlSetBlackPresetVia [me][via] \n"
              "                             via =0: black, =1: white, =2: video\n");
    return 0;
}
SHELL_COMMAND_AS("MeCtrlHelp", &CMeCtrl::MeCtrlHelp, "list the commands of the bank controls");

// Passes false for recalled, as no stored state is being loaded. One lock covers the whole loop,
// so no other holder of the lock can change a bank between two of the drives. Banks that are not
// initialised are skipped.
int CMeCtrl::MeCtrlReinit()
{
    const VideoLock lock;
    for (int me = 0; me < kBankCount; ++me) {
        if (CMeCtrl* control = Find(me)) {
            control->m_dispatcher.DriveAll(false);
        }
    }
    return 0;
}
SHELL_COMMAND_AS("MeCtrlReinit", &CMeCtrl::MeCtrlReinit, "write the mixer registers of all banks again");

int CMeCtrl::MeCtrlSelect(int no)
{
    // Every number outside 0 to kBankCount - 1 prints the help and leaves the selection as it was.
    // A valid number is accepted even if that bank is not initialised; the commands that use the
    // selection then get null from Find and do nothing.
    if (no < 0 || no >= kBankCount) {
        os::print("MeCtrlSelect [no]:\nselect a ME[no] for further operation\n"
                  "no=0:pp, no=1:me1, ... , no=3:me3, no=-1:help\n\n");
    } else {
        s_nMeCtrlSelect = no;
    }
    return 0;
}
SHELL_COMMAND_AS("MeCtrlSelect", &CMeCtrl::MeCtrlSelect, "bank  choose the bank for further commands");

// Printing the help does not end the command, so -1 also returns the interface of the selected
// bank. The result is null if that bank is not initialised.
CMeCtrlInterface* CMeCtrl::MeCtrlIfc(int value)
{
    if (value < 0) {
        os::print("MeCtrlIfc [value]:\nGive the pointer to the MeCtrlInterface of the selected ME.\n"
                  "With this pointer every funktion of the interface can be called.\n"
                  "e.g.: SetArchitecture( MeCtrlIfc(),2) to set the architecture\n"
                  "value=(none): normal operation, value=-1:help\n\n");
    }
    CMeCtrl* control = Find(s_nMeCtrlSelect);
    return control != nullptr ? control->GetInterface() : nullptr;
}
SHELL_COMMAND_AS("MeCtrlIfc", &CMeCtrl::MeCtrlIfc, "the address of the chosen bank's control interface");

int CMeCtrl::MeCtrlTrace(int level)
{
    // A level above the maximum prints the help as a negative one does, and the current level
    // stays. The level is a single global, so it applies to all banks at once.
    if (level < 0 || level > kMaxMeCtrlTraceLevel) {
        os::print("MeCtrlTrace [level]:\nEnable or disable the trace facility\n\n\n"
                  "level=(none): disable trace, level=-1:help\nlevel=0 :off, no output\n"
                  "      1 :interface output\n    ..5 :max output\n\n");
    } else {
        g_nMeCtrlTraceLevel = level;
    }
    return 0;
}
SHELL_COMMAND_AS("MeCtrlTrace", &CMeCtrl::MeCtrlTrace, "level  trace the bank controls, 0 to 5");

// Writes the async flag straight into the shadow layers instead of going through a setter, which
// is why SetAsync has to mark the change itself. The final drive happens under the same lock, so
// the state cannot be altered between the entry and the drive. An uninitialised bank returns 0
// without a message, while an illegal input returns -1.
int CMeCtrl::MeCtrlSetAsync(int me, int no, int val)
{
    if (me < 0) {
        os::print("MeCtrlSetAsync [me][no][val]:\nSimulate an asynchron me-input.\nme=-1  :print help\n"
                  "   0..3:pp - me3\n\nno=0   :bgd async\n   1   :key 1 async\n   2   :key 2 async\n"
                  "   3   :key 3 async\n   4   :key 4 async\n\nval=0  :synchron\n    1  :asynchron\n\n");
        return 0;
    }
    const VideoLock lock;
    CMeCtrl* control = Find(me);
    if (control == nullptr) {
        return 0;
    }
    control->m_dispatcher.OnAsyncChanged();
    if (no < 0 || no > KEY_COUNT) {
        os::print("\nillegal parameter [no]\n");
        return -1;
    }
    // Input 0 stands for the background and sets both background layers, so the flag holds
    // whichever of them is the program. Keys count from 1 here but from 0 in the state: input 3 is
    // key[2], and KEY_COUNT itself is still valid.
    if (no == 0) {
        SetAsync(control->m_state.bgd.front(), val);
        SetAsync(control->m_state.bgd.back(), val);
    } else {
        SetAsync(control->m_state.key[no - 1], val);
    }
    control->m_dispatcher.Drive();
    return 0;
}
SHELL_COMMAND_AS("MeCtrlSetAsync", &CMeCtrl::MeCtrlSetAsync,
                 "bank, input, on  simulate an asynchronous input");

// Acts on the bank chosen with MeCtrlSelect, not on a bank argument. The time is cut to 16 bits,
// so 65535 is the longest delay and 65536 would arrive as 0, which means no delay. No drive
// follows here; the command just hands the value to the dispatcher.
int CMeCtrl::MeCtrlSetDelayTime(int time)
{
    if (time < 0) {
        os::print("MeCtrlSetDelayTime [time]:\nset the delay time for open and close of the fxLoop.\n"
                  "destenation of this command is the selected ME \ntime=0: no delay, time=-1:help\n\n");
        return 0;
    }
    const VideoLock lock;
    if (CMeCtrl* control = Find(s_nMeCtrlSelect)) {
        control->m_dispatcher.SetLoopDelayTime(static_cast<std::uint16_t>(time));
    }
    return 0;
}
SHELL_COMMAND_AS("MeCtrlSetDelayTime", &CMeCtrl::MeCtrlSetDelayTime,
                 "ticks  the loop delay of the chosen bank");

int CMeCtrl::MeCtrlSetDriveMode(int mode)
{
    if (mode < 0) {
        os::print("no more help !");
    }
    // There is one mode for all banks, and it is not kept in the shadow state. It can be read back
    // through GetDriveMode.
    s_nDriveMode = mode;
    return 0;
}
SHELL_COMMAND_AS("MeCtrlSetDriveMode", &CMeCtrl::MeCtrlSetDriveMode, "mode  has no effect on this mixer");

// Accepts the bank number but ignores it, and reports success without taking the lock or touching
// a bank.
int CMeCtrl::MeCtrlStoreState(int)
{
    return 0;
}
SHELL_COMMAND_AS("MeCtrlStoreState", &CMeCtrl::MeCtrlStoreState, "bank  has no effect on this mixer");

// The setter only enters the source in the shadow state, so the Drive after it is needed for the
// mixer to show it. Both run under one lock. There is no help text: a negative or unknown bank
// makes Find return null, and the command does nothing and still returns 0. The wipe number and
// source are passed on as they come.
int CMeCtrl::MeCtrlSetWipeBorderSource(int me, std::uint8_t wipe, std::uint8_t src)
{
    const VideoLock lock;
    if (CMeCtrl* control = Find(me)) {
        control->m_dispatcher.SetWipeBorderSource(wipe, src);
        control->m_dispatcher.Drive();
    }
    return 0;
}
SHELL_COMMAND_AS("MeCtrlSetWipeBorderSource", &CMeCtrl::MeCtrlSetWipeBorderSource,
                 "bank, wipe, source  1 puts video into the border");

// Follows the same pattern of set, then drive, under one lock. For the background, CMeCtrlBgd
// tells only video from the rest: video selects the utility channel, while black and white both
// select the matte. The choice reaches a path only while a black preset phase is on and the
// program background is not at COMP_IN, so at other times the command changes no background.
int CMeCtrl::MeCtrlSetBlackPresetVia(int me, std::uint8_t via)
{
    const VideoLock lock;
    if (CMeCtrl* control = Find(me)) {
        control->m_dispatcher.SetBlackPresetVia(via);
        control->m_dispatcher.Drive();
    }
    return 0;
}
SHELL_COMMAND_AS("MeCtrlSetBlackPresetVia", &CMeCtrl::MeCtrlSetBlackPresetVia,
                 "bank, via  0 black, 1 white, 2 video");

}  // namespace mixer
