/*
 * Plays the part of a loadable module that programs CPLDs. sysModuleLoad creates the two shell
 * symbols; svfProgramCPLD then spends one tick on each percent while another task can read
 * svfGetProgress, and a finished image is noted in sim::Programmer(). The service resets the
 * bridge state at start, and unloads the module and restores the simulation settings at stop.
 */
#include "platform/sim/cpld_programmer.h"

#include "platform/board/cpld.h"
#include "platform/io/directory.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/task.h"
#include "platform/shell/command.h"

#include <cerrno>
#include <optional>

namespace os {

// Type 0x200 is this frame; the others are the smaller frame and the control panels of the family.
const std::array<CpldRelation, 14> DevBoardCPLDRelTable = {{
    {0x100, 0, 6180, 6181, 6170, 6171, true, 0},
    {0x100, 0, 6184, 6181, 0, 0, true, 6184},
    {0x100, 1, 5813, 5814, 5803, 5804, false, 0},
    {0x200, 0, 6182, 6183, 6172, 6173, true, 0},
    {0x200, 0, 6186, 6183, 0, 0, true, 6186},
    {0x200, 1, 5813, 5814, 5803, 5804, false, 0},
    {0x200, 2, 4468, 4469, 0, 0, false, 0},
    {0x00A, 0, 5100, 5101, 0, 0, false, 0},
    {0x00A, 0, 5102, 5103, 0, 0, false, 0},
    {0x00A, 0, 5104, 5103, 0, 0, false, 5104},
    {0x00E, 0, 5200, 5201, 0, 0, false, 0},
    {0x00E, 0, 5202, 5201, 0, 0, false, 5202},
    {0x01F, 0, 5300, 5301, 0, 0, false, 0},
    {0x01F, 0, 5302, 5301, 0, 0, false, 5302},
}};

PlxDeviceRecord PlxDevice;
int HWAccessForbidden = 0;

namespace {

constexpr int kComplete = 100;
constexpr int kFailsAt = 50;
constexpr int kNoImage = 1;

int g_progress = 0;

// One percent a tick.
int svfProgramCPLD(const char* image)
{
    // A null or absent image is refused before the progress is touched, so the percentage of the
    // previous run stays readable.
    if (image == nullptr || !fileExists(image)) {
        return kNoImage;
    }
    // The shared progress is itself the loop counter: a failed run leaves it at 50, a complete one
    // at 100. The failure setting is looked at only on reaching 50, so a change after that has no
    // effect on this run.
    for (g_progress = 0; g_progress < kComplete; ++g_progress) {
        if (g_progress == kFailsAt && sim::Programmer().failure != 0) {
            return sim::Programmer().failure;
        }
        taskDelay(1);
    }
    sim::Programmer().programmed.emplace_back(image);
    return 0;
}

int svfGetProgress()
{
    return g_progress;
}

struct ProgrammingModule
{
    shell::Symbol program{"svfProgramCPLD", &svfProgramCPLD, "image  program a CPLD"};
    shell::Symbol progress{"svfGetProgress", &svfGetProgress, "percent of the CPLD programmed"};
};

std::optional<ProgrammingModule> g_module;

// Leaves sim::Programmer() alone, so that a failure chosen before the start still applies.
void StartProgrammer()
{
    PlxDevice = {};
    HWAccessForbidden = 0;
}

void StopProgrammer()
{
    g_module.reset();
    sim::Programmer() = {};
}

const Service kService{Stage::Hardware, StartProgrammer, StopProgrammer};

}  // namespace

sim::CpldProgrammer& sim::Programmer()
{
    static CpldProgrammer programmer;
    return programmer;
}

void sysPlxIRDisable()
{
    PlxDevice.interruptsEnabled = false;
}

void sysPlxIREnable()
{
    PlxDevice.interruptsEnabled = true;
}

// Loading again replaces the existing pair of symbols and sets the progress back to 0. An unknown
// number or an unavailable module fails with ENOENT and leaves a loaded module as it was.
STATUS sysModuleLoad(int number)
{
    if (number != kCpldProgrammingModule || !sim::Programmer().available) {
        return failWith(ENOENT);
    }
    g_module.emplace();
    g_progress = 0;
    return OK;
}

}  // namespace os
