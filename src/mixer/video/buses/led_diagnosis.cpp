/*
 * Two shell commands each set a flag and print the legend, and ToggleDiagnosisLed inverts one
 * board error bit while the flag for its kind of bus is on.
 */
#include "mixer/video/buses/led_diagnosis.h"

#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

bool s_crossbarLeds = false;
bool s_auxLed = false;

void PrintLegend()
{
    os::print("\n+TOP LED----------------------+---------------+-----------+-----------+");
    os::print("\n| 15                          | 14            | 13        | 12        |");
    os::print("\n|                             | AUX switch    | PGM switch| PST switch|");
    os::print("\n+-----------------------------+---------------+-----------+-----------+\n");
}

void CrsbLEDDiag(bool on)
{
    s_crossbarLeds = on;
    PrintLegend();
}
SHELL_COMMAND(CrsbLEDDiag, "on  toggle a front LED with each switch of a program or preset bus");

void AuxcrspLEDDiag(bool on)
{
    s_auxLed = on;
    PrintLegend();
}
SHELL_COMMAND(AuxcrspLEDDiag, "on  toggle a front LED with each switch of an aux bus");

}  // namespace

void ToggleDiagnosisLed(DiagnosisLed led)
{
    // Preset and Program share one flag; Aux has its own.
    if (led == DiagnosisLed::Aux ? s_auxLed : s_crossbarLeds) {
        const int bit = static_cast<int>(led);
        // Shift and mask read the present bit, and the comparison inverts it: a set bit 14 reads
        // 1, so it is written as false.
        os::sysErrorBitSet(bit, (os::sysErrorBitsGet() >> bit & 1) == 0);
    }
}

void EndLedDiagnosis()
{
    s_crossbarLeds = false;
    s_auxLed = false;
}

}  // namespace mixer
