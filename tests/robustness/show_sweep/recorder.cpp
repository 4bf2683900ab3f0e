// The steps on the stills of the RAM recorder, on either channel, and a still keyed on ME1.
#include "show_sweep.h"

#include "mixer/core/objects/source_numbers.h"
#include "mixer/devices/aux_panel/aux_cp_protocol.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/ram_recorder/ram_rec_meta.h"
#include "mixer/video/keyer/key_keywords.h"

namespace mixer::show {

void ShowSweepRun::StillStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const auto channel = static_cast<std::uint8_t>(kRamRecFirstChannelCo + step.r[1] % 2);
    const auto still = U16(static_cast<int>(1 + step.r[2] % 4));
    Say("channel " + std::to_string(channel - kRamRecFirstChannelCo + 1) + " still " + std::to_string(still));
    switch (step.op) {
    case Op::StillRecord:
        who.Set(Target{kRamRecCd, channel, RamRecChannelKeyword::RecordStill}, still);
        break;
    case Op::StillLoad:
        who.Set(Target{kRamRecCd, channel, RamRecChannelKeyword::LoadStill}, still);
        break;
    case Op::StillDelete:
        who.Set(Target{kRamRecCd, channel, RamRecChannelKeyword::StillDelete}, still);
        break;
    case Op::StillKey:
        who.Set(Target{Cd::ME1, BankCo::Key1 + 1, KeyKeyword::FillSource},
                _TVideoInputNumber{static_cast<std::uint8_t>(step.r[3] % 2 == 0 ? IN_RAM_RECORDER_1 : 3)});
        break;
    default:
        break;
    }
    RunFields(1 + static_cast<int>(step.r[4] % 10));
}

}  // namespace mixer::show
