/*
 * Maps the aux change bits and the banks' ancillary source registers, and switches a bank's
 * source. A lasting choice is remembered in ancillarySrc; a pulse overrides the register but not
 * the memory, so its end can restore the choice.
 */
#include "mixer/hardware/registers/main_board/log_video_change.h"

#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr int kPreviewSlice = 0;
constexpr int kProgramSlice = 2;

int tlgiomap_meBlank = 0;
SHELL_VARIABLE(tlgiomap_meBlank, "not 0: print every change of a bank's ancillary data source");

}  // namespace

RegisterTable TLogVideoChange::Registers()
{
    using namespace board_address;
    constexpr Display kChangeBit{0, "0x%02x", decltype(_BFD_VIDEO_CHANGE_OnAux::change)::kMask};

    RegisterTable table{{0, "0x%-4.4x", decltype(BFD_MIXER_control_10::rwVideoBypass)::kMask}};
    for (int n = 0; n < kEquippedAuxBuses; ++n) {
        table.Add({{outputAUX[n], os::format("outputAUX[%d]", n + 1), auxAddrOffsetTab[n] + kAuxControl,
                    kNoPreset, kChangeBit}});
    }
    for (int bank = 0; bank < kMappedBanks; ++bank) {
        for (int slice = 0; slice < kTimeSlices; ++slice) {
            // A bank that is mapped but not equipped gets no address, so BindRegisters leaves its
            // pointers at the dummy and Select can write through them without a test.
            table.Add({{meVcBlank[bank][slice], os::format("meVcBlank[ME%i][TS%i]", bank, slice),
                        bank < kEquippedBanks ? Mixer(bank, slice) + 0x10 : kNone, AncillaryPreset(slice)}});
        }
    }
    return table;
}

void TLogVideoChange::SetAncillaryDataSrc(int bank, EAncillarySrc source)
{
    if (bank < 0 || bank >= kMappedBanks) {
        return;
    }
    switch (source) {
    case EAncillarySrc::BackgroundA:
    case EAncillarySrc::BackgroundB:
    case EAncillarySrc::Blanked:
        ancillarySrc[bank] = source;
        Select(bank, source);
        break;
    case EAncillarySrc::PulseOn:
        // The kept source is not touched here. After BackgroundB, PulseOn writes 4 and PulseOff
        // writes 1 again; with no earlier choice PulseOff writes 0, BackgroundA.
        Select(bank, EAncillarySrc::Blanked);
        break;
    case EAncillarySrc::PulseOff:
        Select(bank, ancillarySrc[bank]);
        break;
    }
    if (tlgiomap_meBlank != 0) {
        os::printf("\nME%i rwVideoBypass=%i", bank, meVcBlank[bank][kProgramSlice]->rwVideoBypass.Get());
    }
}

void TLogVideoChange::Select(int bank, EAncillarySrc source)
{
    // Preview and program slices get the same source, so the two pictures agree.
    meVcBlank[bank][kPreviewSlice]->rwVideoBypass = source;
    meVcBlank[bank][kProgramSlice]->rwVideoBypass = source;
}

}  // namespace mixer
