/*
 * Describes a bank's mixer as one run of rows per time slice, plus a control word for the whole
 * bank. AddSlice builds the rows both for binding and for printing, so the two can't drift apart.
 * Each slice also binds a matte node onto its own wash registers, which gives those words two sets
 * of pointers.
 */
#include "mixer/hardware/registers/bank/log_transi.h"

#include "mixer/base/logging/error_box.h"

namespace mixer {
namespace {

using Control02 = BFD_MIXER_Control_02;
using FillChannel = BFD_MIXER_FillChannel_0C;

constexpr Display kDisplay{21};

// Every keyer stage starts bypassed.
constexpr Preset kControl02 = Set(&Control02::washMatteASource, 4) | Bits<3>(1) |
                              Set(&Control02::washMatteBSource, 4) | SetAll(&Control02::bypass, 1) |
                              SetAll(&Control02::additive, 1);

// The eight output selects, from the top: 0, 1, 0, 1, 2, 1, 2, 1.
constexpr Preset kControl12 = Whole(0b00'01'00'01'10'01'10'01);

}  // namespace

// Adds the rows of one slice at that slice's base address. The names carry no slice number, so a
// printout needs a heading to tell the slices apart.
void TLogTransi::AddSlice(RegisterTable& table, int slice)
{
    BFD_MIXER_TimeSlice& s = timeslice[slice];
    const std::uint32_t base = board_address::Mixer(m_bank, slice);
    // Every selector of a slice starts on the channel with the slice's own number: in slice 2 all
    // fill and key channels are 2. The background starts on the border channel instead.
    const Preset fills =
        SetAll(&FillChannel::fillChannel, slice) | Set(&FillChannel::backgroundChannel, FillChannel::kBorder);
    const Preset keys = SetAll(&BFD_MIXER_KeyChannel_0E::keyChannel, slice);

    // The outputs belong to the whole mixer, which takes their settings from slice 0.
    const Preset outputs = slice == 0 ? kControl12 : kNoPreset;
    // The other slices still bind these words at their own addresses, but give them no default.
    const Preset delay = slice == 0 ? Whole(0) : kNoPreset;

    // Each Cr register lies 0x200 above its Cb, as 0x206 does above 0x06. Wash A starts at zero in
    // all three parts. Wash B starts with luma 0x106, which is 262 and stands for level 326, and
    // Cr 0x1C0, which is 448 and stands for level 960.
    table.Add({
        {s.ctrl_02, "ctrl_02", base + 0x02, kControl02},
        {s.rwWashMatteALuma, "rwWashMatteALuma", base + 0x04, Whole(0)},
        {s.rwWashMatteAChromaCr, "rwWashMatteAChromaCr", base + 0x206, Whole(0)},
        {s.rwWashMatteAChromaCb, "rwWashMatteAChromaCb", base + 0x06, Whole(0)},
        {s.rwWashMatteBLuma, "rwWashMatteBLuma", base + 0x08, Whole(0x106)},
        {s.rwWashMatteBChromaCr, "rwWashMatteBChromaCr", base + 0x20A, Whole(0x1C0)},
        {s.rwWashMatteBChromaCb, "rwWashMatteBChromaCb", base + 0x0A, Whole(0xF69)},
        {s.ctrl_0C, "ctrl_0C", base + 0x0C, fills},
        {s.ctrl_0E, "ctrl_0E", base + 0x0E, keys},
        {s.ctrl_10, "ctrl_10", base + 0x10, kMixerControl10Preset | AncillaryPreset(slice)},
        {s.ctrl_12, "ctrl_12", base + 0x12, outputs},
        {s.rwPgmPvwOutputDelay, "rwPgmPvwOutputDelay", base + 0x14, delay},
        {s.rwEfx1And2OutputDelay, "rwEfx1And2OutputDelay", base + 0x16, delay},
        {s.rwEfx3And4OutputDelay, "rwEfx3And4OutputDelay", base + 0x18, delay},
        {s.rwEfxSendParallelOutputDelay, "rwEfxSendParallelOutputDelay", base + 0x1A, delay},
        {s.rwBitmapOpacity, "rwBitmapOpacity", base + 0x28, Whole(0), kHidden},
        {s.rwBitmapColorLuma, "rwBitmapColorLuma", base + 0x2A, kNoPreset, kHidden},
        {s.rwBitmapColorChromaCb, "rwBitmapColorChromaCb", base + 0x2C, kNoPreset, kHidden},
        {s.rwBitmapColorChromaCr, "rwBitmapColorChromaCr", base + 0x22C, kNoPreset, kHidden},
        {s.rwFillOpacity, "rwFillOpacity", base + 0x2E, Whole(kUnityLevel)},
        {s.rwCutOpacity, "rwCutOpacity", base + 0x30, Whole(kUnityLevel)},
    });
}

RegisterTable TLogTransi::Registers()
{
    RegisterTable table{kDisplay};
    for (int slice = 0; slice < kTimeSlices; ++slice) {
        AddSlice(table, slice);
    }
    // One word for the whole bank, shared with the keyers, so it is added once after the slices
    // and gets no default here.
    table.Add({{mixCtrl_1C, "mixCtrl_1C", board_address::Mixer(m_bank) + 0x1C, kNoPreset, kHidden}});
    return table;
}

void TLogTransi::InitPointers(const CLogInOutMap& map, int bank)
{
    // A bank outside the map leaves every pointer of the node, and those of the wash mattes, as
    // they were.
    if (!ASSERT_TEXT(bank < kMappedBanks, "cd<=3")) {
        return;
    }
    m_bank = bank;
    BindRegisters(map);
    for (std::uint8_t slice = 0; slice < kTimeSlices; ++slice) {
        // For the transition's object number, the matte takes the slice as its type.
        timeslice[slice].washMatte.InitPointers(map, bank, BankCo::Transi, slice);
    }
}

void TLogTransi::PrintState(FILE* file)
{
    for (int slice = 0; slice < kTimeSlices; ++slice) {
        // A fresh table for each slice keeps its rows under its own heading, followed by its
        // matte. mixCtrl_1C is in none of these tables.
        RegisterTable table{kDisplay};
        AddSlice(table, slice);
        std::fprintf(file, "// timeslice[%i]:\n", slice);
        PrintRegisters(file, table);
        timeslice[slice].washMatte.PrintState(file);
    }
}

}  // namespace mixer
