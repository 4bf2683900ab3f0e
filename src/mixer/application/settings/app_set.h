// The settings record of an application. CAppSettings owns it; the other objects keep their application
// settings in its blocks and work on them in place, under the video-object lock. It lies in battery-backed
// memory and in the application state file, so its layout is a file format.
#pragma once

#include "mixer/base/counted_name.h"
#include "mixer/base/le.h"
#include "mixer/core/objects/cmd_dest_obj.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

struct TAppPanel
{
    Le<std::uint32_t> address;   // 0: the entry is empty
    std::uint8_t unitIndex = 0;  // 1 to 16; 0: not yet numbered
    std::uint8_t deviceType = 0;
    std::array<std::uint8_t, 2> reserved{};
};

struct TAppDveEffect
{
    CountedName<12> ident{};
    std::array<std::uint8_t, 4> start{};  // hours, minutes, seconds, frames
    std::array<std::uint8_t, 4> end{};
    Le<std::uint16_t> assign;
    std::uint8_t reverse = 0;
    std::array<std::uint8_t, 5> reserved{};
};

struct TAppDve
{
    // A cleared application maps each aux bus to itself, which is what the DVE's check asks for: an
    // application file that leaves the map out must not make the check clear the whole DVE.
    static constexpr std::array<std::uint8_t, 48> kIdentityMap = [] {
        std::array<std::uint8_t, 48> map{};
        for (std::size_t aux = 0; aux < map.size(); ++aux) {
            map[aux] = static_cast<std::uint8_t>(aux + 1);
        }
        return map;
    }();

    std::array<TAppDveEffect, 99> effect{};
    std::array<std::uint8_t, 48> auxBusMap = kIdentityMap;
    std::uint8_t keyBusCoupled = 0;
};

// A DVx channel's entry.
struct _TDVxChannelApplication
{
    std::int8_t identLength = 0;
    std::array<char, 21> ident{};
    std::uint8_t reverse = 0;
    std::uint8_t keyBusCoupled = 0;
    std::array<std::uint8_t, 4> reserved{};
};
static_assert(sizeof(_TDVxChannelApplication) == 28);

struct TAppGpi
{
    CountedName<32> name{};
    std::array<std::uint8_t, 32> command{};
    Le<std::uint16_t> function;
    std::array<std::uint8_t, 2> reserved{};
};

// What a general-purpose output watches.
struct UCdCoPlus
{
    _TCmdDestObj cdCo;
    std::uint8_t kind = 0;
    std::uint8_t reserved = 0;
    std::array<Le<std::uint16_t>, 2> value{};
};

struct TAppGpo
{
    CountedName<32> name{};
    UCdCoPlus event;
    UCdCoPlus state;
};

struct TMeCouple
{
    std::uint8_t meCoupleTo = 0;  // kNoBank: not coupled
    std::uint8_t meCoupleSubstPgmPst = 0;
    std::uint8_t meCoupleSubstKey = 0;
};

struct TAppMeMisc
{
    std::uint8_t reEntryFeed = 0;
    std::uint8_t lookAheadPreview = 0;
    std::uint8_t operationMode = 0;
    std::uint8_t keyDrop = 0;
    std::uint8_t blackPstAbort = 0;
    std::uint8_t transitionAbort = 0;
    std::uint8_t ftbCancel = 0;
    std::uint8_t clean2Out = 0;
    std::uint8_t defaultPreview = 0;
    TMeCouple couple;
    std::array<std::uint8_t, 9> out{};  // the function of each bank output
    std::uint8_t autoAbort = 0;
    std::uint8_t enableBusEvent = 0;
    std::uint8_t enableCutBusEvent = 0;
    std::uint8_t halfMeCoupleMode = 0;  // these two are copies of the global settings
    std::uint8_t halfMeCoupledTo = 0;
};

struct _TVidInpApp
{
    CountedName<5> videoIdent{};
    CountedName<9> longIdent{};
    std::uint8_t keyCoupled = 0;
    std::uint8_t realInput = 0;  // 0 for all but the virtual inputs
    std::array<std::uint8_t, 4> unused{};
};

// The bus that an aux bus follows; all zero when it follows none.
struct TAuxCoupled
{
    _TCmdDestObj cdCo;
    std::uint8_t kw = 0;
    std::uint8_t substTable = 0;
};

struct TAuxCrspApplication
{
    // The title area by default, from the centre: left and bottom at minus this, right and top at plus.
    static constexpr std::int16_t kDefaultTitleEdge = 1024;

    TAuxCoupled coupled;
    std::uint8_t CoupleMode = 0;
    std::uint8_t reserved = 0;
    std::uint8_t TitleOn = 0;
    std::uint8_t CenterCrossOn = 0;
    Le<std::int16_t> TitleLeft;
    Le<std::int16_t> TitleRight;
    Le<std::int16_t> TitleTop;
    Le<std::int16_t> TitleBottom;
    Le<std::int16_t> CenterCrossHPos;
    Le<std::int16_t> CenterCrossVPos;
};

// Two words each for red, green and yellow.
using TAppTallyIndex = std::array<Le<std::uint32_t>, 6>;

struct TProductionCrop
{
    Le<float> Left;
    Le<float> Right;
    Le<float> Top;
    Le<float> Bottom;
};

struct TAppSet
{
    CountedName<32> Name{};  // empty: the application is not running
    CountedName<80> StorageLocation{};
    Le<std::uint32_t> ServerIp;
    Le<std::uint32_t> ReportIp;
    std::array<TAppPanel, 16> aPanel{};

    Le<std::int16_t> ColorLimit;
    std::array<std::uint8_t, 17> reserved{};
    std::uint8_t MerloMultiMixMode = 0;
    std::uint8_t ColorLimitOn = 0;
    std::uint8_t Format16To9 = 0;
    std::uint8_t AuxPvwMode = 0;
    std::uint8_t VIntervalBlack = 0;
    std::uint8_t ReplaceAsync = 0;
    std::uint8_t GpiEnable = 0;
    std::uint8_t EditEnable = 0;
    std::uint8_t VtrEnable = 0;
    std::uint8_t GpoEnable = 0;
    std::uint8_t FieldDominance = 0;
    std::uint8_t AuxPvwBus = 0;
    std::uint8_t KeyMemoryAutoSave = 0;
    std::uint8_t AkaAutoColor = 0;
    std::uint8_t AkaAlignMode = 0;
    std::uint8_t AuxEnable = 0;
    std::uint8_t DskOptionEnable = 0;
    std::uint8_t HalfMeCoupleMode = 0;
    std::uint8_t HalfMeCoupledTo = 0;
    std::array<Le<std::uint32_t>, 2> VIntervalBlackHD{};  // one bit for each output, the low word first

    std::array<TAppDve, 2> dve{};
    std::array<TAppGpi, 32> gpi{};
    std::array<TAppGpo, 128> gpo{};
    std::array<TAppMeMisc, 5> meMisc{};  // the last is the half bank's
    std::array<_TVidInpApp, 179> videoInput{};
    std::array<TAuxCrspApplication, 48> auxBus{};
    std::array<_TDVxChannelApplication, 5> dvxChannel{};
    std::array<TAppTallyIndex, 5> tally{};

    Le<std::uint16_t> VideoStore_VKLevel;
    std::array<std::uint8_t, 2> reserved2{};
    TProductionCrop ProductionCrop4To3;
    TProductionCrop ProductionCrop16To9;
};

static_assert(Record<TAppSet> && sizeof(TAppSet) == 19222);
static_assert(offsetof(TAppSet, ColorLimit) == 0x00F8 && offsetof(TAppSet, FieldDominance) == 0x0115);
static_assert(offsetof(TAppSet, dve) == 0x0126 && offsetof(TAppSet, gpi) == 0x1730);
static_assert(offsetof(TAppSet, gpo) == 0x1FB0 && offsetof(TAppSet, meMisc) == 0x37B0);
static_assert(offsetof(TAppSet, videoInput) == 0x3832 && offsetof(TAppSet, auxBus) == 0x462E);
static_assert(offsetof(TAppSet, dvxChannel) == 18926);
static_assert(offsetof(TAppSet, tally) == 0x4A7A && offsetof(TAppSet, ProductionCrop4To3) == 0x4AF6);

// The settings objects have the application's number as their co.
inline constexpr std::uint8_t kAppSettingsCd = 0x23;

// The settings objects, as far as the keepers of the blocks need them.
class CAppSetOwnerIfc
{
public:
    virtual TAppSet* GetSettingsBeginAddr() = 0;

protected:
    ~CAppSetOwnerIfc() = default;
};

// The record of an application, or null when it has no settings object.
TAppSet* FindAppSet(std::uint16_t application);

}  // namespace mixer
