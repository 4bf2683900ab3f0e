/*
 * Node code for equipment without boards: input and output lines print null pointers, and the
 * signature rows carry no backplane address.
 */
#include "mixer/hardware/registers/unequipped_nodes.h"

#include "platform/io/console.h"

namespace mixer {

void TLogDVxChannel::SetSrc(EVideoInputNumber source)
{
    // Black and colour matte both become white, so a request for kBlackInput switches the
    // crosspoint to kWhiteInput.
    SetOutput(source == kBlackInput || source == kColorMatteInput ? kWhiteInput : source, src.get());
}

void TLogDVxChannel::PrintState(FILE* file)
{
    PrintVal(file, "chOut ", "%p", nullptr, 0);
    PrintVal(file, "chIn  ", "%p", nullptr, 0);
    PrintCrosspoint(file, src.get(), "src   ");
}

std::vector<TLogInOutMap::Child> TLogFxProc::Children()
{
    std::vector<Child> children;
    AddNumbered(children, dvxChannel, "dvxChannel");
    AddNumbered(children, ramRecChannel, "ramRecChannel");
    return children;
}

void TLogFxProc::PrintState(FILE* file)
{
    PrintVal(file, "fxProcOut", "%p", nullptr, 0);
    PrintVal(file, "fxProcIn ", "%p", nullptr, 0);
    TLogInOutMap::PrintState(file);
}

RegisterTable TLogSignature::Registers()
{
    // Prints show just the low byte of a word, and labels count from 1, so aux[0] appears as aux1.
    RegisterTable table{{5, "0x%x", 0xFF}};
    for (int n = 0; n < std::ssize(aux); ++n) {
        table.Add({{aux[n], os::format("aux%d", n + 1), board_address::kNone}});
    }
    return table;
}

}  // namespace mixer
