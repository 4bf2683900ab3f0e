// The sixteen components of a bank's transition, their types and directions, and the scale that all amounts
// and transition values share. The enumerations are not scoped, because they index arrays and run in groups.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>

namespace mixer {

inline constexpr int VID_COMP_COUNT = 16;
inline constexpr int KEY_COUNT = 4;
inline constexpr int ceWipeNum = 2;

namespace Comp {
enum Number : std::uint8_t
{
    Master = 0,  // carries the selected type; in a cut or an auto it stands for all selected components
    BgndA = 1,   // the program side
    BgndB = 2,   // the preset side
    Key1 = 3,
    Key2 = 4,
    Key3 = 5,
    Key4 = 6,
    FadeToBlack = 7,
    ExtKey1 = 8,
    ExtKey2 = 9,
    ExtKey3 = 10,
    Spare1 = 11,
    Spare2 = 12,
    Misc1 = 13,
    Misc2 = 14,
    Whole = 15,  // its amount is the progress of the transition
};

constexpr bool IsBackground(int comp)
{
    return comp == BgndA || comp == BgndB;
}

constexpr bool IsKeyer(int comp)
{
    return comp >= Key1 && comp <= Key4;
}

// Transition preview keeps the program's values of these aside; the others it leaves alone.
constexpr bool IsHeldByPreview(int comp)
{
    return (comp >= BgndA && comp <= Key4) || comp == Whole;
}

// Keyers count from 0.
constexpr int OfKeyer(int keyer)
{
    return Key1 + keyer;
}

constexpr int KeyerOf(int comp)
{
    return comp - Key1;
}

// Background A for anything but background A.
constexpr int OtherBackground(int comp)
{
    return comp == BgndA ? BgndB : BgndA;
}

// The component of the keyer with that co, or Master for any other object.
constexpr int OfKeyerCo(int co)
{
    return co >= BankCo::Key1 && co < BankCo::Key1 + KEY_COUNT ? OfKeyer(co - BankCo::Key1) : Master;
}

// The co of a keyer; the external keyers have theirs right behind.
constexpr std::uint8_t CoOf(int comp)
{
    return static_cast<std::uint8_t>(BankCo::Key1 +
                                     (comp < ExtKey1 ? comp - Key1 : KEY_COUNT + comp - ExtKey1));
}

// In the next-transition bits.
constexpr std::uint16_t Bit(int comp)
{
    return static_cast<std::uint16_t>(1U << comp);
}

inline constexpr std::uint16_t kBackgroundBits = Bit(BgndA) | Bit(BgndB);
}  // namespace Comp

namespace TransType {
enum Number : std::uint8_t
{
    None = 0,
    Mix = 1,
    Add = 2,
    Wipe1 = 3,
    Wipe2 = 4,
    Vov = 5,  // through the bank's effect device
    Vov2 = 6,
    Vov3 = 7,
    Count = 8,
};

constexpr bool IsWipe(int type)
{
    return type == Wipe1 || type == Wipe2;
}

constexpr bool IsVov(int type)
{
    return type >= Vov && type <= Vov3;
}

// Wipes count from 0.
constexpr int WipeOf(int type)
{
    return type - Wipe1;
}
}  // namespace TransType

// Where the next transition takes a component. So one that is on air and at rest has FadeOut.
namespace TransDir {
enum Number : std::uint8_t
{
    FadeOut = 0,
    FadeIn = 1
};
}  // namespace TransDir

// Transition method 0: anything but Direct goes via black. From ViaWithKeys on, keys that are on air and not
// selected go out and come back too.
namespace TransMethod {
enum Number : std::uint8_t
{
    Direct = 0,
    Via = 1,
    Via2 = 2,
    ViaWithKeys = 3,
    ViaWithKeys2 = 4,
    Last = ViaWithKeys2,
};
}  // namespace TransMethod

namespace BlackPhase {
enum Number : std::uint8_t
{
    Off = 0,
    ToBlack = 1,
    FromBlack = 2,
    BackToBlack = 3,
};
}  // namespace BlackPhase

// What a transition via black shows in its middle.
namespace FadeVia {
enum Number : std::uint8_t
{
    Black = 0x00,
    White = 0xF0,
    SpecialBus1 = 0xFE,
    SpecialBus2 = 0xFD,
};
}  // namespace FadeVia

// The DSK option of a bank: these, or on the program/preset bank the bank that extends its downstream keys.
inline constexpr std::uint8_t kNoDskOption = 0xFF;
inline constexpr std::uint8_t kDskExtension = 0xFE;  // this bank is that extension and has no backgrounds

// The bank's objects that the transition works with, besides the crossbar and the keyers.
namespace TransiCo {
inline constexpr std::uint8_t Wipe1 = 0x10;  // wipe 2 follows
inline constexpr std::uint8_t Options = 0x40;
inline constexpr std::uint8_t SpecialBus1 = 0x60;  // special bus 2 follows
inline constexpr std::uint8_t TransformMaster = 0xA0;
}  // namespace TransiCo

using Amount = std::int16_t;

inline constexpr Amount VC_AMOUNT_MIN = 0;
inline constexpr Amount VC_AMOUNT_MAX = 32767;

constexpr bool AtEdgeUnipolar12(int value)
{
    return value <= VC_AMOUNT_MIN || value >= VC_AMOUNT_MAX;
}

// The same position seen from the other end.
constexpr Amount Inverse(int amount)
{
    return static_cast<Amount>(VC_AMOUNT_MAX - amount);
}

// a * b / c on the low 16 bits of each, taken as unsigned; a itself when c is 0. The result wraps.
constexpr Amount MulDiv(int a, int b, int c)
{
    const std::uint32_t divisor = static_cast<std::uint16_t>(c);
    if (divisor == 0) {
        return static_cast<Amount>(a);
    }
    return static_cast<Amount>(std::uint32_t{static_cast<std::uint16_t>(a)} * static_cast<std::uint16_t>(b) /
                               divisor);
}

}  // namespace mixer
