// What a transition via black is like whether the fader or a ramp drives it. Each of the two has a state
// machine of its own, which makes the transition value run twice: once towards black and once away from it.
#pragma once

#include "mixer/video/transition/core/transi_core.h"

namespace mixer::via_black {

using State = CTransiCoreParam::EControlMachine;

// In one stroke the travel counts double: black is in its middle, and the second half lies above full scale.
inline constexpr int kSecondHalf = VC_AMOUNT_MAX + 1;
inline constexpr int kEndOfTravel = 2 * VC_AMOUNT_MAX;
inline constexpr Amount kJustBeforeBlack = VC_AMOUNT_MAX - 1;

constexpr int Doubled(Amount value)
{
    return static_cast<std::uint16_t>(2 * value);
}

constexpr Amount WithinSecondHalf(int doubled)
{
    return static_cast<Amount>((doubled + 1) % kSecondHalf);
}

constexpr bool IsOneStroke(int method)
{
    return method == TransMethod::Via || method == TransMethod::ViaWithKeys;
}

constexpr bool IsTwoStrokes(int method)
{
    return method == TransMethod::Via2 || method == TransMethod::ViaWithKeys2;
}

// Keys on air that are not selected go out and come back too.
constexpr bool TakesKeysAlong(int method)
{
    return method >= TransMethod::ViaWithKeys;
}

constexpr bool IsBeforeBlack(int phase)
{
    return phase == BlackPhase::ToBlack || phase == BlackPhase::BackToBlack;
}

// `family`: the board mixes by itself, so the progress of the whole transition counts too.
bool MayChangeMethod(const CTransiCore& core, const CTransiCoreParam& param, std::uint8_t method,
                     bool family);
// Stores the method keyword's value and arms or disarms the transition. Components from `firstComp` up to the
// last keyer can be taken along.
void ApplyMethod(CTransiCoreParam& param, int index, std::uint8_t method, EArgClass argClass, int firstComp);

// The method keyword (an index and a method), applied when the mode's core lets the method change now. False
// when it does not, or the message is short.
template <class Core>
bool TakeMethod(const Core& core, CTransiCoreParam& param, CVideoObjectMsg& msg, int firstComp)
{
    ByteReader reader = msg.Reader();
    const int index = reader.U8();
    const std::uint8_t method = reader.U8();
    if (!reader.Ok() || !core.IsSetMethodPossible(method)) {
        return false;
    }
    ApplyMethod(param, index, method, msg.argumentClass, firstComp);
    return true;
}
// A method is good for one transition.
void DisarmWhenOver(CTransiCoreParam& param);

// The start of FaderChanged. False while the fader is not active.
bool HandleFaderEnds(CTransiCore& core, CTransiCoreParam& param);

// The amounts of a method that takes keys along.
void CalculateWithKeys(CTransiCore& core, CTransiCoreParam& param);

// A key's amount in the present phase, from its range. False for a key that has had no part in a transition
// that is now over.
bool StoreKeyAmount(CTransiCoreParam& param, int comp, Amount range);
// On a family frame: no amount, only the turn at the end.
void TurnKeyWhenOver(CTransiCore& core, CTransiCoreParam& param, int comp);

// A component's range at the present transition value, measured from `transOn` and its amount on-value.
Amount RangeFrom(CTransiCoreParam& param, int comp, Amount transOn);

}  // namespace mixer::via_black
