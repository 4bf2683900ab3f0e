/*
 * Reads and writes the per-stage bits of three mixer control words. Each accessor passes its stage
 * through Checked and then leaves the shifting and masking to the FieldArray that overlays the
 * word.
 */
#include "mixer/hardware/registers/bank/mixer_fields.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/registers/board_addresses.h"

namespace mixer {
namespace {

// The field arrays ignore a stage that does not exist; this reports it.
int Checked(int stage)
{
    ASSERT_TEXT(stage >= 0 && stage < kKeyersPerBank, "false");
    return stage;
}

}  // namespace

void BFD_MIXER_Control_02::SetMixerBypass(int stage, bool on)
{
    // Bypass and additive bits alternate from bit 8 upwards: for stage 2, bypass is mask 0x1000
    // and additive 0x2000.
    bypass.Set(Checked(stage), on);
}

bool BFD_MIXER_Control_02::GetMixerBypass(int stage) const
{
    return bypass.Get(Checked(stage)) != 0;
}

void BFD_MIXER_Control_02::SetMixerAdditive(int stage, bool on)
{
    additive.Set(Checked(stage), on);
}

bool BFD_MIXER_Control_02::GetMixerAdditive(int stage) const
{
    return additive.Get(Checked(stage)) != 0;
}

void BFD_MIXER_FillChannel_0C::SetFillChannel(int stage, unsigned channel)
{
    // Three bits a stage: channel 9 on stage 1 is stored as 1.
    fillChannel.Set(Checked(stage), channel);
}

unsigned BFD_MIXER_FillChannel_0C::GetFillChannel(int stage) const
{
    return fillChannel.Get(Checked(stage));
}

void BFD_MIXER_KeyChannel_0E::SetKeyChannel(int stage, unsigned channel)
{
    keyChannel.Set(Checked(stage), channel);
}

unsigned BFD_MIXER_KeyChannel_0E::GetKeyChannel(int stage) const
{
    return keyChannel.Get(Checked(stage));
}

}  // namespace mixer
