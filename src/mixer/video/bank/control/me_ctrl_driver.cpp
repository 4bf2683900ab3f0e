/*
 * Drives one bank's mixer by passing hardware, state and each drive on to a fixed set of section
 * drivers, which do the register work. InitHw and ConnectState must both have run before a drive.
 * Beyond the sections it handles the ancillary data source on the main board and prints the
 * registers for the shell.
 */
#include "mixer/video/bank/control/me_ctrl_driver.h"

#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/main_board/log_video_change.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

using ChannelNames = std::array<const char*, 8>;

// Indexed by the channel value read from the register, so the order must follow the register's
// encoding. The padding keeps the printed columns in line.
constexpr ChannelNames kBackgroundNames{" BgdA  ", " BgdB  ", " UT1   ", " ????  ",
                                        " const ", " Brd   ", "error",   "error"};
constexpr ChannelNames kFillNames{"   F1  ", "   F2  ", "   F3  ", "   F4  ",
                                  " const ", "   Brd ", "error",   "error"};

// The remainder brings any channel number down to a key index from 0 to 3: channel 6 gives 6 % 4 =
// 2, printed as key 3. PrintPath also relies on this range when it uses the result as a time slice
// index.
unsigned KeyOfStage(const BFD_MIXER_TimeSlice& path, int stage)
{
    return path.ctrl_0E->GetKeyChannel(stage) % KEY_COUNT;
}

const char* MixText(const BFD_MIXER_TimeSlice& path, int stage)
{
    if (path.ctrl_02->GetMixerBypass(stage)) {
        return "--";
    }
    return path.ctrl_02->GetMixerAdditive(stage) ? "aK" : "mK";
}

const char* BlankingText(std::uint32_t bit)
{
    return bit != 0 ? "blanked" : "transparent";
}

}  // namespace

// This list decides which sections take part and in what order they are driven. A section left out
// would get no hardware, no state and no drive.
std::array<CMeCtrlBaseDriver*, 3 + KEY_COUNT> CMeCtrlDriver::Sections()
{
    return {&m_background, &m_transition, &m_output, &m_keys[0], &m_keys[1], &m_keys[2], &m_keys[3]};
}

void CMeCtrlDriver::InitHw(TLogTransi* hardware, TLogWipe* wipe)
{
    CMeCtrlBaseDriver::InitHw(hardware);
    for (CMeCtrlBaseDriver* section : Sections()) {
        section->InitHw(hardware);
    }
    // The loop reaches the sections through the base class, whose InitHw knows only the transition
    // node. The wipe node therefore needs this separate call, and only the transition section
    // receives it.
    m_transition.InitHw(wipe);
}

void CMeCtrlDriver::ConnectState(TMeCtrlState* state)
{
    CMeCtrlBaseDriver::ConnectState(state);
    for (CMeCtrlBaseDriver* section : Sections()) {
        section->ConnectState(state);
    }
}

void CMeCtrlDriver::Drive()
{
    if (m_hardware == nullptr) {
        return;
    }
    for (CMeCtrlBaseDriver* section : Sections()) {
        section->Drive();
    }
    DrvVIntervallBlanked();
}

void CMeCtrlDriver::DrvVIntervallBlanked()
{
    using Source = TLogVideoChange::EAncillarySrc;
    // The sections compute their registers on every drive, but this one is written only when its
    // change flag is set.
    if (!m_state->change.Has(MainChange::VIntervalBlack)) {
        return;
    }
    if (TLogVideoChange* videoChange = CLogInOutMap::GetInstance()->GetLogVideoChangeMap()) {
        const bool blanked = (m_state->blanking & Blanking::Program) != 0;
        videoChange->SetAncillaryDataSrc(m_cd, blanked ? Source::Blanked : Source::BackgroundA);
    }
}

void CMeCtrlDriver::PrintPath(const BFD_MIXER_TimeSlice& path) const
{
    os::printf("\n  Key          ");
    for (int stage = 0; stage < KEY_COUNT; ++stage) {
        os::printf("--%s%u--", MixText(path, stage), KeyOfStage(path, stage) + 1);
    }
    os::printf("\n  Fill  %s", kBackgroundNames[path.ctrl_0C->backgroundChannel]);
    for (int stage = 0; stage < KEY_COUNT; ++stage) {
        os::print(kFillNames[path.ctrl_0C->GetFillChannel(stage)]);
    }
    os::printf("\n  Opac         ");
    for (int stage = 0; stage < KEY_COUNT; ++stage) {
        // Opacity belongs to the key and not to the path, so it is read from the time slice of the
        // key on this stage. If stage 0 carries key 3, the value comes from timeslice[2].
        os::printf("   %03x ", *m_hardware->timeslice[KeyOfStage(path, stage)].rwCutOpacity);
    }
    os::printf("\n        ");
}

void CMeCtrlDriver::PrintState() const
{
    os::printf("my Hardware = %p\n", static_cast<void*>(m_hardware));
    if (m_hardware == nullptr) {
        return;
    }
    // Goes through every time slice, so one that is not a mixing path is printed in the same form.
    for (const BFD_MIXER_TimeSlice& path : m_hardware->timeslice) {
        PrintPath(path);
    }
    os::printf("\n         Key 1         Key 2         Key 3         Key 4\nVOV      ");
    for (const BFD_MIXER_TimeSlice& slice : m_hardware->timeslice) {
        os::printf("%i             ", slice.ctrl_10->videoOverVideo.Get());
    }
    // These two come from the shadow state, unlike the values above, which are read from the
    // registers. They can differ from the hardware until the next drive.
    os::printf("\npgm = %s\npvw = %s\n\n\n", BlankingText(m_state->blanking & Blanking::Program),
               BlankingText(m_state->blanking & Blanking::Preview));
}

}  // namespace mixer
