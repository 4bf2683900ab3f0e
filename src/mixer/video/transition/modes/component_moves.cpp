/*
 * Works out and stores what a transition does to a component or to the fader, all on the parameter
 * block that the caller passes in, as nothing is kept here. A computed range becomes an amount in
 * StoreRange, which asks Rises for the direction, so a TurnRound before it reverses the result.
 * The fader's direction is read by FaderTravel and changed by TurnFaderAtEnd at an end of the
 * stroke.
 */
#include "mixer/video/transition/modes/component_moves.h"

#include "mixer/video/transition/state/transi_color_keywords.h"

namespace mixer {
namespace {

constexpr std::uint32_t kFieldsPerFrame = 2;

}  // namespace

std::optional<int> ComponentOf(const CVideoObjectMsg& msg)
{
    if (msg.data.empty()) {
        return std::nullopt;
    }
    return msg.data.front();
}

int OwnerOf(CTransiCoreParam& param, int comp)
{
    return param.GetAutoTransi(comp)->GetBelongTo();
}

bool RunsIndependently(CTransiCoreParam& param, int comp)
{
    return OwnerOf(param, comp) == AutoOwner::Independent;
}

bool Rises(const CTransiCoreParam& param, int comp)
{
    return (param.GetTranDir(comp) & TransDir::FadeIn) != 0;
}

void StoreRange(CTransiCoreParam& param, int comp, Amount range)
{
    param.SetCompAmount(Rises(param, comp) ? range : Inverse(range), comp);
}

void StoreRangeWithOffsets(CTransiCoreParam& param, int comp, Amount range)
{
    const Amount before = param.GetCompAmount(comp);
    StoreRange(param, comp, range);
    const Amount after = param.GetCompAmount(comp);
    // Raises the event only when the amount leaves or reaches an end. Moves in between and a
    // repeated value stay silent.
    if (param.GetOffsetActivate() && after != before &&
        (AtEdgeUnipolar12(before) || AtEdgeUnipolar12(after))) {
        param.SetEventFlag(TransiEvent::FadeStatus);
    }
}

void TurnRound(CTransiCoreParam& param, int comp)
{
    param.SetTranDir(param.GetTranDir(comp) == TransDir::FadeOut ? TransDir::FadeIn : TransDir::FadeOut,
                     comp);
}

Amount LimitCutTarget(const CTransiCoreParam& param, int comp, bool upwards, Amount from)
{
    const Amount lowest = param.GetLimitAmountMin(comp);
    const Amount highest = param.GetLimitAmountMax(comp);
    if (upwards) {
        return from == highest ? lowest : highest;
    }
    return from == lowest ? highest : lowest;
}

// The backgrounds are selected as a pair, and leave the selection as one.
bool Deselect(CTransiCoreParam& param, int comp)
{
    if (!param.IsSelected(comp)) {
        return false;
    }
    const std::uint16_t leaving = Comp::IsBackground(comp) ? Comp::kBackgroundBits : Comp::Bit(comp);
    param.SetNextTransition(param.GetNextTransition() & ~leaving);
    param.SetFeedbackFlag(TransiKeyword::NextTransBits);
    return true;
}

void TakeKeyPriorityActive(CTransiCoreParam& param, ByteReader afterBits)
{
    // A message without this byte leaves the setting as it was.
    if (afterBits.Remaining() > 0) {
        param.SetKeyPriActive(afterBits.U8() != 0);
    }
}

Amount FaderTravel(const CTransiCoreParam& param, bool completed)
{
    if (completed) {
        return VC_AMOUNT_MAX;
    }
    // With the direction at 0 the stroke starts at the upper end, so a fader standing there has
    // come no way at all.
    return param.GetFaderDir() != 0 ? param.GetFaderPos() : Inverse(param.GetFaderPos());
}

bool TurnFaderAtEnd(CTransiCoreParam& param, CTransiCore::CProcessing& processing)
{
    const std::uint8_t before = param.GetFaderDir();
    // At the bottom the direction becomes 1, at the top 0. A stroke begun at the bottom already
    // has 1, so coming back there finds no change and counts as no turn.
    param.SetFaderDir(param.GetFaderPos() < VC_AMOUNT_MAX);
    processing.SetResetTransCurve();
    if (param.GetFaderDir() == before) {
        param.SetFaderEdge(FADER_UPPER, true);
        processing.SetFaderSameEdge();
        return false;
    }
    param.SetFeedbackFlags({TransiKeyword::SetPrev, TransiKeyword::FaderDirection});
    processing.SetResetTrans();
    processing.SetCheckDir();
    return true;
}

void FlipFlopWipeDirection(CTransiCoreParam& param)
{
    if (param.GetColorFlipFlop() && param.GetCheckPlausibility()->IsWipeUsed()) {
        const TransiColorKeyword* direction = FindTransiColorKeyword(Keyword(TransiKeyword::ColorDirection));
        param.SetColor(*direction, param.GetColorDirection() == 0);
    }
}

void FollowVovAmounts(CTransiCoreParam& param)
{
    for (int comp = Comp::Key1; comp <= Comp::Key4; ++comp) {
        if (TransType::IsVov(param.GetType(comp))) {
            param.SetEventVovOn(Comp::KeyerOf(comp), param.GetCompAmount(comp) > VC_AMOUNT_MIN);
        }
    }
}

std::uint32_t FieldsOf(std::uint16_t frames)
{
    // Through the signed view, 0 and values above 32767 take one field; 25 frames take 50.
    return static_cast<std::int16_t>(frames) > 0 ? kFieldsPerFrame * frames : 1;
}

std::uint16_t FramesOf(std::uint32_t fields)
{
    // Adding one before the division rounds up: 4 fields are 2 frames, 5 are 3, and a single field
    // shows as 1.
    return static_cast<std::uint16_t>((fields + 1) / kFieldsPerFrame);
}

}  // namespace mixer
