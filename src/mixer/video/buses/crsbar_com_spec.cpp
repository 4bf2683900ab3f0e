/*
 * Answers from constant tables which objects and keywords are coupled bus targets. The range
 * functions narrow the choice from cd to co to keyword, and IsTarget looks a keyword up in the
 * last of these lists. The lists returned are views of static tables, so callers neither own nor
 * free them. BankBusOf separately turns a co and keyword into the number of a bus within its bank.
 */
#include "mixer/video/buses/crsbar_com_spec.h"

#include "mixer/core/messaging/keyword.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace mixer::CrsbarComSpec {
namespace {

constexpr std::uint8_t kEffectsCd = 0x13;
constexpr std::uint8_t kStoreCd = kVideoStoreObject.cd;
constexpr int kKeyers = 4;

constexpr std::uint8_t kProgram = Keyword(CrossbarKeyword::Program);
constexpr std::uint8_t kPreset = Keyword(CrossbarKeyword::Preset);
constexpr std::uint8_t kFill = Keyword(KeyKeyword::FillSource);
constexpr std::uint8_t kKey = Keyword(KeyKeyword::KeySource);

constexpr std::uint8_t cdCoupled[] = {Cd::PP, Cd::ME1, Cd::ME2, Cd::ME3, kAuxBusCd, kEffectsCd, kStoreCd};

constexpr std::uint8_t coPPCoupled[] = {0, BankCo::Crossbar, 0x20, 0x21, 0x22, 0x23};
constexpr std::uint8_t coMECoupled[] = {0, BankCo::Crossbar, kMaskBusCo, 0x20, 0x21, 0x22, 0x23};
constexpr std::uint8_t coDVECoupled[] = {0x10, 0x11, 0x12, 0x13};
constexpr std::uint8_t coStoreCoupled[] = {0x01, 0x02, 0x03};

// The first aux buses of the frame, then the outputs of an external router.
constexpr auto coAuxBusCoupled = [] {
    // Gives co 1 to 38 for the own buses and 0x91 to 0x9F for the 15 external ones.
    constexpr int kOwnBuses = 38;
    constexpr int kExternalBuses = 15;
    constexpr std::uint8_t kFirstExternalCo = 0x91;
    std::array<std::uint8_t, kOwnBuses + kExternalBuses> list{};
    std::iota(list.begin(), list.begin() + kOwnBuses, std::uint8_t{1});
    std::iota(list.begin() + kOwnBuses, list.end(), kFirstExternalCo);
    return list;
}();

// Not the same as an empty list: here keyword 0 itself is a valid target.
constexpr std::uint8_t kwNoneCoupled[] = {0};
constexpr std::uint8_t kwMeCrsbarCoupled[] = {kProgram, kPreset};
constexpr std::uint8_t kwMeKeyCoupled[] = {kFill, kKey};
constexpr std::uint8_t kwSingleBusCoupled[] = {Keyword(AuxKeyword::SetAux)};

bool Holds(ByteSpan list, std::uint8_t value)
{
    return std::ranges::find(list, value) != list.end();
}

bool IsKeyer(std::uint8_t co)
{
    return co >= BankCo::Key1 && co < BankCo::Key1 + kKeyers;
}

}  // namespace

ByteSpan cdRangeCoupled()
{
    return cdCoupled;
}

ByteSpan coRangeCoupled(std::uint8_t cd)
{
    switch (cd) {
    case Cd::PP:
        return coPPCoupled;
    case Cd::ME1:
    case Cd::ME2:
    case Cd::ME3:
        return coMECoupled;
    case kAuxBusCd:
        return coAuxBusCoupled;
    case kEffectsCd:
        return coDVECoupled;
    case kStoreCd:
        return coStoreCoupled;
    default:
        return {};
    }
}

ByteSpan kwRangeCoupled(_TCmdDestObj object)
{
    // Has to come first, because the tests below look at cd or co alone. The mask bus, for
    // instance, is listed for the M/E banks but not for PP. An unknown cd has an empty co list and
    // ends here too.
    if (!Holds(coRangeCoupled(object.cd), object.co)) {
        return {};
    }
    // The cd must decide before the co does: aux bus 32 has co 0x20, which the bank lists contain
    // as well.
    if (IsAuxType(object.cd) || object.co == kMaskBusCo) {
        return kwSingleBusCoupled;
    }
    if (object.co == BankCo::Crossbar) {
        return kwMeCrsbarCoupled;
    }
    if (IsKeyer(object.co)) {
        return kwMeKeyCoupled;
    }
    // Co 0 is listed for PP and the M/E banks, but only in PP does it have a keyword.
    return object.cd == Cd::PP ? kwNoneCoupled : ByteSpan{};
}

bool IsTarget(_TCmdDestObj object, std::uint8_t keyword)
{
    return Holds(kwRangeCoupled(object), keyword);
}

bool IsAuxType(std::uint8_t cd)
{
    return cd == kAuxBusCd || cd == kEffectsCd || cd == kStoreCd;
}

std::optional<int> BankBusOf(std::uint8_t co, std::uint8_t keyword)
{
    // The mask bus is a single bus, so its keyword is not looked at. The cd is not known here, so
    // the caller must already know that the object belongs to a bank.
    if (co == kMaskBusCo) {
        return BankBus::Mask;
    }
    if (co == BankCo::Crossbar && Holds(kwMeCrsbarCoupled, keyword)) {
        return keyword == kProgram ? BankBus::Program : BankBus::Preset;
    }
    if (IsKeyer(co) && Holds(kwMeKeyCoupled, keyword)) {
        // Keyers count from 0: co Key1 + 2 with the fill keyword gives Fill(2).
        return keyword == kFill ? BankBus::Fill(co - BankCo::Key1) : BankBus::Key(co - BankCo::Key1);
    }
    return std::nullopt;
}

}  // namespace mixer::CrsbarComSpec
