// A service aid: while it is switched on at the shell, each switch of a bus toggles a front LED, so that the
// delay from a panel's button to the frame can be measured.
#pragma once

namespace mixer {

// The numbers of the board's error bits.
enum class DiagnosisLed
{
    Preset = 12,
    Program = 13,
    Aux = 14
};

void ToggleDiagnosisLed(DiagnosisLed led);

// At shutdown.
void EndLedDiagnosis();

}  // namespace mixer
