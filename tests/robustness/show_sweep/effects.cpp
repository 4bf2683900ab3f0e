// The steps on the transform engine of ME1: its effects, their keyframes and runs.
#include "show_sweep.h"

namespace mixer::show {

Target ShowSweepRun::Master(TEMasterKeyword keyword)
{
    return {Cd::ME1, CTEMaster::kCo, keyword};
}

void ShowSweepRun::EffectStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const auto effect = static_cast<std::uint8_t>(1 + step.r[2] % 4);
    Say("effect " + std::to_string(effect));
    switch (step.op) {
    case Op::EffectStore:
        who.Set(Master(TEMasterKeyword::Store), effect);
        break;
    case Op::EffectRecall:
        who.Set(Master(TEMasterKeyword::RecallRegister), effect);
        break;
    case Op::EffectKeyframe:
        who.Set(Master(TEMasterKeyword::EditCursorTime), static_cast<float>(step.r[3] % 900));
        who.Set(Target{Cd::ME1, 0xA1, 2}, std::uint8_t{1}, 0.5F + static_cast<float>(step.r[4] % 4) / 2);
        who.Set(Master(TEMasterKeyword::InsertAfter));
        break;
    case Op::EffectRun:
        if (step.r[3] % 2 == 0) {
            who.Set(Master(TEMasterKeyword::EditMode), std::uint8_t{0});
            who.Set(Master(TEMasterKeyword::EditCursorTime), 0.0F);
            who.Set(Master(TEMasterKeyword::Run), std::uint8_t{0});
        } else {
            who.Set(Master(TEMasterKeyword::Stop), std::uint8_t{0});
        }
        break;
    case Op::EffectDelete:
        who.Set(Master(TEMasterKeyword::DeleteEffect), effect);
        break;
    default:
        break;
    }
    RunFields(1);
}

}  // namespace mixer::show
