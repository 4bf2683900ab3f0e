// The control words of a bank's mixer FPGA. It works in four time slices; in each, four keyer stages are laid
// over a background. The transition node, the keyer nodes and the video-change node share some of these
// words.
#pragma once

#include "mixer/hardware/registers/field.h"

namespace mixer {

constexpr int kTimeSlices = 4;

// Full scale of a 10-bit level: opaque, or a gain of one.
constexpr std::uint16_t kUnityLevel = 0x400;

// The accessors take a keyer stage 0 to 3. Any other raises an assertion, reads 0 and changes nothing.
union BFD_MIXER_Control_02
{
    void SetMixerBypass(int stage, bool on);
    bool GetMixerBypass(int stage) const;
    void SetMixerAdditive(int stage, bool on);
    bool GetMixerAdditive(int stage) const;

    std::uint16_t word;
    Field<0, 3> washMatteASource;
    Field<5, 3> washMatteBSource;
    FieldArray<8, 1, 4, 2> bypass;
    FieldArray<9, 1, 4, 2> additive;
};

union BFD_MIXER_FillChannel_0C
{
    enum Background
    {
        kProgram = 0,
        kPreset = 1,
        kUtility = 2,
        kMatte = 4,
        kBorder = 5
    };

    void SetFillChannel(int stage, unsigned channel);
    unsigned GetFillChannel(int stage) const;

    std::uint16_t word;
    FieldArray<0, 3, 4> fillChannel;
    Field<12, 3> backgroundChannel;
};

union BFD_MIXER_KeyChannel_0E
{
    void SetKeyChannel(int stage, unsigned channel);
    unsigned GetKeyChannel(int stage) const;

    std::uint16_t word;
    FieldArray<0, 3, 4> keyChannel;
};

union BFD_MIXER_control_10
{
    // In place of a source of ancillary data: none, the interval is blanked.
    static constexpr std::uint16_t kBlanked = 4;

    std::uint16_t word;
    Field<0, 3> rwVideoBypass;  // where the slice's ancillary data comes from
    Field<9> videoOverVideo;
};

using BFD_MIXER_KEY_control_10 = BFD_MIXER_control_10;

// Only that of slice 0 is used.
union BFD_MIXER_Control_12
{
    std::uint16_t word;
    FieldArray<0, 2, 8> outputSelect;
};

union BFD_MIXER_Control_1C
{
    std::uint16_t word;
    Field<9, 5> cleanFeedSelect;  // one bit for each point at which the clean feed can be taken
};

// The bits above rwVideoBypass, as keyer and transition both preset them.
constexpr Preset kMixerControl10Preset = Bits<3, 6>(0) | Set(&BFD_MIXER_control_10::videoOverVideo, 1);

// Slices 0 and 2 pass ancillary data; the other two never do.
constexpr Preset AncillaryPreset(int slice)
{
    return Set(&BFD_MIXER_control_10::rwVideoBypass, slice % 2 == 0 ? 0 : BFD_MIXER_control_10::kBlanked);
}

}  // namespace mixer
