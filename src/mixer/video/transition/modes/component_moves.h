// Small steps on a bank's parameter block that several mode cores take in the same way.
#pragma once

#include "mixer/video/transition/core/transi_core.h"

#include <bit>
#include <optional>

namespace mixer {

inline constexpr std::uint16_t kAllComponentBits = 0xFFFF;
// Background B is never worked out on its own: it follows background A.
inline constexpr std::uint16_t kAllButBgndB = kAllComponentBits & ~Comp::Bit(Comp::BgndB);

// Lowest component first. `act` may change the selection without disturbing the walk.
template <typename Action>
void ForEachComponent(unsigned bits, Action act)
{
    for (; bits != 0; bits &= bits - 1) {
        act(std::countr_zero(bits));
    }
}

// The component that a cut, an auto or an amount is meant for; none in an empty message.
std::optional<int> ComponentOf(const CVideoObjectMsg& msg);

int OwnerOf(CTransiCoreParam& param, int comp);
bool RunsIndependently(CTransiCoreParam& param, int comp);

// From the external keyers up. On a family frame the board mixes the others from the transition value alone.
constexpr bool IsMixedInSoftware(int comp)
{
    return comp >= Comp::ExtKey1 && comp <= Comp::Misc2;
}

// The range at `position` on the line from nothing, through the on point, to full.
constexpr Amount RangeThrough(Amount transOn, Amount amountOn, Amount position)
{
    if (position > transOn) {
        return static_cast<Amount>(amountOn +
                                   MulDiv(position - transOn, Inverse(amountOn), Inverse(transOn)));
    }
    return static_cast<Amount>(amountOn - MulDiv(transOn - position, amountOn, transOn));
}

// Whether the component's amount rises with the transition value.
bool Rises(const CTransiCoreParam& param, int comp);
// Stores a result of TransformRange as the amount, the right way round for the component's direction.
void StoreRange(CTransiCoreParam& param, int comp, Amount range);
// The same for multi-mix, where an offset lets a key appear or vanish in the middle of the transition.
void StoreRangeWithOffsets(CTransiCoreParam& param, int comp, Amount range);
void TurnRound(CTransiCoreParam& param, int comp);

// A cut under a limit goes to one bound of the component's window, or to the other if `from` is there
// already.
Amount LimitCutTarget(const CTransiCoreParam& param, int comp, bool upwards, Amount from);

// Takes a component out of the next transition and tells the panels. False when it was not selected.
bool Deselect(CTransiCoreParam& param, int comp);
// The optional byte behind the next-transition bits.
void TakeKeyPriorityActive(CTransiCoreParam& param, ByteReader afterBits);

// How far the fader has come in its stroke, before any limit; `completed` stands for the end.
Amount FaderTravel(const CTransiCoreParam& param, bool completed);
// With the fader at an end, points it at the other one. False when it has only come back to where it began.
bool TurnFaderAtEnd(CTransiCoreParam& param, CTransiCore::CProcessing& processing);

// With flip-flop set, every wipe runs the other way than the one before.
void FlipFlopWipeDirection(CTransiCoreParam& param);
// In multi-mix a keyer's effect runs exactly while the keyer can be seen.
void FollowVovAmounts(CTransiCoreParam& param);

// Auto times and countdowns are in frames, ramps in fields. A ramp takes one field at least.
std::uint32_t FieldsOf(std::uint16_t frames);
// Half a frame counts as a whole one.
std::uint16_t FramesOf(std::uint32_t fields);

}  // namespace mixer
