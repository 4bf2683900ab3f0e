// What a bank's transition keeps over a restart and in memories. The layout is a file format.
#pragma once

#include "mixer/base/le.h"
#include "mixer/video/transition/state/transi_components.h"

#include <array>
#include <cstddef>
#include <span>

namespace mixer {

// The part of the transition within which a component moves.
struct _TTransiOffset
{
    Le<Amount> start;
    Le<Amount> end;
};

// As the offset keywords carry it.
struct TransiOffsetRecord
{
    std::uint8_t comp = 0;
    _TTransiOffset window;
};

template <typename T>
using PerComponent = std::array<T, VID_COMP_COUNT>;

// Keyer to priority; 3 is the top layer.
using KeyPriorities = std::array<std::uint8_t, KEY_COUNT>;

inline constexpr int kMiscSets = 2;
inline constexpr int kMiscExtensions = 5;

struct _TTransi
{
    Le<std::uint16_t> nTB;  // the next-transition bits
    Le<Amount> transition;
    Le<Amount> limit;
    PerComponent<Le<Amount>> videoComponentAmount{};
    PerComponent<Le<Amount>> videoComponentPrev{};
    PerComponent<Le<std::uint16_t>> autoTime{};  // frames
    PerComponent<Le<std::uint16_t>> countdown{};
    Le<std::uint16_t> cleared1;
    std::array<std::uint8_t, 2> reserved1{};
    std::uint8_t interpolateComponentMe = 0;
    std::uint8_t MerloMultiMixMode = 0;
    std::array<std::uint8_t, 4> reserved2{};
    std::array<std::uint8_t, kMiscSets> miscDir{};
    std::array<std::uint8_t, 10> cleared2{};
    PerComponent<std::uint8_t> type{};
    PerComponent<std::uint8_t> transitionDirection{};
    std::uint8_t virtSetMode = 0;
    std::uint8_t faderActive = 0;
    std::uint8_t layered = 0;
    std::array<std::uint8_t, 2> method{};
    std::uint8_t vFadeVia = 0;
    std::uint8_t curve = 0;
    KeyPriorities layerPriority{};
    KeyPriorities keyPriority{};
    std::uint8_t limitOn = 0;
    std::uint8_t extra = 0;
    std::uint8_t loop = 0;
    std::uint8_t loopedComp = 0;
    std::array<std::uint8_t, kMiscSets> miscFct{};  // the first function of each set
    std::uint8_t transitionPvw = 0;
    std::uint8_t thePvwMode = 0;
    std::uint8_t blackPsttPhase = 0;
    std::uint8_t bgndDveDefault = 0;
    PerComponent<std::uint8_t> transPrevDir{};
    std::uint8_t nonLayeredKey3 = 0;
    std::uint8_t pgmPstSwapped = 0;
    std::uint8_t savedLayA = 0;
    std::uint8_t savedLayB = 0;
    PerComponent<std::uint8_t> curves{};
    std::uint8_t Architecture = 0;
    PerComponent<std::uint8_t> FxComponenten{};
    KeyPriorities keyPriorityPrev{};
    std::uint8_t reserved3 = 0;
    std::uint8_t Key4NonReturn = 0;
    std::uint8_t keyPriorityActive = 0;
    PerComponent<_TTransiOffset> transOffset{};
    PerComponent<_TTransiOffset> transOffsetOffline{};
    std::uint8_t offsetActivate = 0;
    std::uint8_t offsetDirection = 0;
    std::uint8_t offsetReverse = 0;
    std::uint8_t offsetNReverse = 0;
    std::array<std::uint8_t, 3> reserved4{};

    // From here to the border width the fields have the layout of a colour matte's record.
    Le<std::int16_t> hue1;
    Le<std::int16_t> chroma1;
    Le<std::int16_t> lum1;
    Le<std::int16_t> hue2;
    Le<std::int16_t> chroma2;
    Le<std::int16_t> lum2;
    Le<std::int16_t> matteLimit;
    Le<std::int16_t> soft;
    Le<std::int16_t> size;
    Le<std::int16_t> offset;
    std::uint8_t borderMatteSrc1 = 0;
    std::uint8_t borderMatteSrc2 = 0;
    std::uint8_t floating = 0;
    std::uint8_t washLimitOn = 0;
    std::array<std::uint8_t, 4> matteStatus{};

    Le<std::int16_t> borderWith;
    Le<std::int16_t> symmetrie;
    std::uint8_t borderOn = 0;
    std::uint8_t direction = 0;
    std::uint8_t directionFlipFlop = 0;
    std::uint8_t patternSource = 0;
    Le<std::int16_t> patternSoftness;
    std::uint8_t patternSoftnessOn = 0;

    // The further misc functions were added in two steps.
    std::array<std::array<std::uint8_t, 3>, kMiscSets> miscFctExt{};
    std::array<std::array<std::uint8_t, 2>, kMiscSets> miscFctExt2{};
    std::array<std::uint8_t, 3> reserved5{};

    // Set 0 or 1, entry 0 to 4.
    std::uint8_t& MiscExtension(int set, int entry)
    {
        return entry < 3 ? miscFctExt[set][entry] : miscFctExt2[set][entry - 3];
    }
};

static_assert(Record<_TTransi> && sizeof(_TTransi) == 460);
static_assert(offsetof(_TTransi, interpolateComponentMe) == 138 && offsetof(_TTransi, type) == 156);
static_assert(offsetof(_TTransi, keyPriority) == 199 && offsetof(_TTransi, transitionPvw) == 209);
static_assert(offsetof(_TTransi, Architecture) == 249 && offsetof(_TTransi, keyPriorityPrev) == 266);
static_assert(offsetof(_TTransi, transOffset) == 273 && offsetof(_TTransi, offsetActivate) == 401);
static_assert(offsetof(_TTransi, hue1) == 408 && offsetof(_TTransi, borderWith) == 436);
static_assert(offsetof(_TTransi, miscFctExt) == 447 && offsetof(_TTransi, miscFctExt2) == 453);

// Records from the time of three keyers are shorter than 405 bytes and lack keyer 4's place in `keyPriority`.
constexpr bool HasOldTransiLayout(std::size_t storedSize)
{
    return storedSize <= offsetof(_TTransi, offsetNReverse);
}

// Converts the `storedSize` bytes of such a record, which lie at the start of `state`, and gives keyer 4 the
// top priority. Leaves a record of today's layout alone.
void WidenOldTransiRecord(_TTransi& state, std::size_t storedSize);

// The way back: writes `state` over a stored record in that record's layout and size.
void WriteBackTransiRecord(const _TTransi& state, std::span<std::uint8_t> stored);

}  // namespace mixer
