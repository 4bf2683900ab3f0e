/*
 * Handles the messages that set, check, ask for and reset the RGB correction of a bank's buses,
 * and keeps the eight records behind them. A keyword leads through the table to a handler for one
 * colour, which gives HandleBuses or HandleReset small functions that work on one bus at a time. A
 * changed level first brings its partner value up to date and then the synchronised colours, and
 * marks the keywords to report. The hardware is reached through ApplyCorrection, which passes a
 * record on to CRgbCorr. The other methods save, recall, swap and dissolve the same records
 * through m_ptRgbCorr.
 */
#include "mixer/video/picture/correction/rgb_bus_correction.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/picture/correction/rgb_corr.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

int rgbBusCorrTrace = 0;
SHELL_VARIABLE(rgbBusCorrTrace, "not 0: the colour synchronisation of the RGB bus corrections is printed");

}  // namespace

// One of the analog keywords of a colour.
struct CRgbBusCorrection::Level
{
    // Picks the array of the record that holds this level, with one entry for each colour.
    std::array<Le<std::int16_t>, kRgbColors.size()> _TRgbCorr::*values = nullptr;
    Range range;
    // Defaults to the range for setting; white replaces it.
    Range checked = range;
    std::int16_t neutral = 0;
    // Brings the value that depends on this one up to date.
    void (CRgbBusCorrection::*recalculate)(int bus, ERgbCorrColors color) = nullptr;
    // The same for a stored value under check, where that differs.
    void (CRgbBusCorrection::*recheck)(int bus, ERgbCorrColors color) = nullptr;
};

// The table holds handlers that take just a message, so ForColor fixes the colour at compile time.
// The eight items added here for three colours make 24 entries, beside the two that
// MakeKeywordTable lists itself.
template <ERgbCorrColors Color>
constexpr void CRgbBusCorrection::AddColorKeywords(KeywordTable<CRgbBusCorrection>& table)
{
    using Self = CRgbBusCorrection;
    const auto add = [&table](RgbItem item, KeywordTable<Self>::Handler handler) {
        table.Add({BusRgbKeyword(Color, item), Setting::Operational, handler});
    };
    add(RgbItem::Reset, &Self::ForColor<Color, &Self::KwReset>);
    add(RgbItem::On, &Self::ForColor<Color, &Self::KwOn>);
    add(RgbItem::Black, &Self::ForColor<Color, &Self::KwBlack>);
    add(RgbItem::White, &Self::ForColor<Color, &Self::KwWhite>);
    add(RgbItem::Gain, &Self::ForColor<Color, &Self::KwGain>);
    add(RgbItem::Gamma, &Self::ForColor<Color, &Self::KwGamma>);
    add(RgbItem::Uncalibrate, &Self::ForColor<Color, &Self::KwUncalibrate>);
    add(RgbItem::Lift, &Self::ForColor<Color, &Self::KwLift>);
}

constexpr KeywordTable<CRgbBusCorrection> CRgbBusCorrection::MakeKeywordTable()
{
    KeywordTable<CRgbBusCorrection> table{
        {RgbBusKeyword::Null, Setting::Operational, &CRgbBusCorrection::KwNull},
        {RgbBusKeyword::ColorSyncMask, Setting::Operational, &CRgbBusCorrection::KwColorSyncMask},
    };
    AddColorKeywords<RGB_RED>(table);
    AddColorKeywords<RGB_GREEN>(table);
    AddColorKeywords<RGB_BLUE>(table);
    return table;
}

// constinit makes the compiler build the table, so it is ready before any constructor of a static
// object could ask for it. An entry that cannot be evaluated at compile time stops the build.
constinit const KeywordTable<CRgbBusCorrection> CRgbBusCorrection::kwFuncRgbBusCorr = MakeKeywordTable();

CRgbBusCorrection::CRgbBusCorrection() : CBankCorrection(Stage::Rgb)
{
    UseKeywords(kwFuncRgbBusCorr);
}

// m_ptRgbCorr points at m_standIn until BindState gives it a place in the state area. It is
// therefore not null before that either, and the handlers use it without a test.
bool CRgbBusCorrection::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    GetVideoObjectPtr();
    return BindState(m_ptRgbCorr, state, cdCo, "RgbBusCorrection");
}

void CRgbBusCorrection::ParseMessage(CVideoObjectMsg& msg)
{
    if (Traces()) {
        os::printf("%s: kw=0x%-2.2x\n", GetName(), msg.keyword);
    }
    CVideoObject::ParseMessage(msg);
}

_TRgbCorr* CRgbBusCorrection::GiveRgbCorrectionPtr(ERgbCorrBus bus)
{
    if (!ASSERT_TEXT(m_ptRgbCorr != &m_standIn, "FALSE") || IndexOfBus(bus) >= kCorrectedBuses) {
        return nullptr;
    }
    return &(*m_ptRgbCorr)[IndexOfBus(bus)];
}

// The status is marked before the calculation renews it, and also when the calculation refuses. A
// null from GiveRgbCorrectionPtr is passed on as it is: SetRgbColorCorrection reports it and
// returns false.
bool CRgbBusCorrection::ApplyCorrection(ERgbCorrBus bus, _TVideoInputNumber source)
{
    GenerateUncalFeedback();
    return CRgbCorr::GetInstance()->SetRgbColorCorrection(m_tCdCo.cd, bus, GiveRgbCorrectionPtr(bus), source);
}

// The keyword names a colour and an item but no bus, so one bit stands for that item on whichever
// bus it changed.
void CRgbBusCorrection::Mark(ERgbCorrColors color, std::initializer_list<RgbItem> items)
{
    for (const RgbItem item : items) {
        SetFeedbackBit(BusRgbKeyword(color, item));
    }
}

void CRgbBusCorrection::GenerateUncalFeedback()
{
    for (const ERgbCorrColors color : kRgbColors) {
        Mark(color, {RgbItem::Uncalibrate});
    }
}

// Whole records change places inside the array, so the switches, the status and the
// synchronisation mask move with the levels, and m_ptRgbCorr stays valid.
void CRgbBusCorrection::SwapProgramPreset()
{
    std::swap((*m_ptRgbCorr)[IndexOfBus(ERgbCorrBus::PGM)], (*m_ptRgbCorr)[IndexOfBus(ERgbCorrBus::PST)]);
    for (const ERgbCorrColors color : kRgbColors) {
        Mark(color, {RgbItem::On, RgbItem::Black, RgbItem::White, RgbItem::Gain, RgbItem::Gamma,
                     RgbItem::Uncalibrate, RgbItem::Lift});
    }
}

void CRgbBusCorrection::CalculateWhiteFromGain(int bus, ERgbCorrColors color)
{
    (*m_ptRgbCorr)[bus].CalculateWhiteFromGain(color);
    Mark(color, {RgbItem::White});
}

// Used after a change of black or white, where gain is the derived value. Lift and gain go the
// other way, through CalculateWhiteFromGain.
void CRgbBusCorrection::CalculateGainFromWhite(int bus, ERgbCorrColors color)
{
    (*m_ptRgbCorr)[bus].CalculateGainFromWhite(color);
    Mark(color, {RgbItem::White, RgbItem::Gain});
}

void CRgbBusCorrection::CheckGainAgainstWhite(int bus, ERgbCorrColors color)
{
    (*m_ptRgbCorr)[bus].CheckGainAgainstWhite(color);
    Mark(color, {RgbItem::White, RgbItem::Gain});
}

// The record does the synchronising and names the colours that follow through the callback. Their
// five level keywords are marked here, because the message that started this marks just its own
// colour. The on switch is not among them.
void CRgbBusCorrection::CheckAndDriveColorSynchronization(int bus, ERgbCorrColors color)
{
    (*m_ptRgbCorr)[bus].Synchronize(color, rgbBusCorrTrace != 0, [this](ERgbCorrColors follower) {
        Mark(follower, {RgbItem::Black, RgbItem::Lift, RgbItem::Gain, RgbItem::White, RgbItem::Gamma});
    });
}

// The common course of black, lift, white, gain and gamma. Level says which array is meant, which
// ranges hold and which partner value has to follow.
void CRgbBusCorrection::HandleLevel(CVideoObjectMsg& msg, ERgbCorrColors color, const Level& level)
{
    // The explicit auto& makes this return the stored value itself; a plain auto would return a
    // copy, and set, check and answer all work on the record.
    const auto member = [&](int bus) -> auto&
    {
        return ((*m_ptRgbCorr)[bus].*level.values)[color];
    };
    const auto valueOf = [&](int bus) {
        return Analog{member(bus), level.range, level.neutral}.CheckedAs(level.checked).Unmarked();
    };
    // Gamma has no partner value and leaves the pointer null.
    const auto recalculate = [&](int bus) {
        if (level.recalculate != nullptr) {
            (this->*level.recalculate)(bus, color);
        }
    };
    // The order matters: a refused value leaves the partner and the other colours alone, and white
    // and gain are in step before the synchronisation looks at the record.
    const auto set = [&](int bus, const CVideoObjectMsg& value) {
        if (!valueOf(bus).Apply(value, m_tCdCo)) {
            return false;
        }
        recalculate(bus);
        CheckAndDriveColorSynchronization(bus, color);
        return true;
    };
    // The level is checked first, so the partner is worked out from the checked value. The result
    // returned is that of the level alone. No colours are synchronised here, so a check leaves the
    // other two as they are stored.
    const auto check = [&](int bus) {
        const int result = valueOf(bus).Check(msg.bfd.andInit);
        if (level.recheck != nullptr) {
            (this->*level.recheck)(bus, color);
        } else {
            recalculate(bus);
        }
        return result;
    };
    HandleBuses(msg, {.set = set,
                      .marks = {msg.keyword, BusRgbKeyword(color, RgbItem::Uncalibrate)},
                      .check = check,
                      .answer = [&](int bus) { return BytesOf(member(bus)); }});
}

// Black and lift set the same value: black keeps white where it is, lift keeps the gain.
void CRgbBusCorrection::KwBlack(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    HandleLevel(msg, color,
                {.values = &_TRgbCorr::lift,
                 .range = kBipolar,
                 .recalculate = &CRgbBusCorrection::CalculateGainFromWhite,
                 .recheck = &CRgbBusCorrection::CheckGainAgainstWhite});
}

void CRgbBusCorrection::KwLift(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    HandleLevel(msg, color,
                {.values = &_TRgbCorr::lift,
                 .range = kBipolar,
                 .recalculate = &CRgbBusCorrection::CalculateWhiteFromGain});
}

void CRgbBusCorrection::KwWhite(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    // A stored white is checked from kStoredWhite.min instead of kUnipolar.min. White is also a
    // derived value, which CalculateWhiteFromGain writes after a change of lift or gain, without
    // passing the range for setting.
    HandleLevel(msg, color,
                {.values = &_TRgbCorr::white,
                 .range = kUnipolar,
                 .checked = {_TRgbCorr::kStoredWhite.min, kUnipolar.max},
                 .neutral = _TRgbCorr::kNeutralWhite,
                 .recalculate = &CRgbBusCorrection::CalculateGainFromWhite,
                 .recheck = &CRgbBusCorrection::CheckGainAgainstWhite});
}

void CRgbBusCorrection::KwGain(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    // Without a recheck, a checked gain stands and white is worked out from it again, just as
    // after a set.
    HandleLevel(msg, color,
                {.values = &_TRgbCorr::gain,
                 .range = kUnipolar,
                 .neutral = _TRgbCorr::kNeutralGain,
                 .recalculate = &CRgbBusCorrection::CalculateWhiteFromGain});
}

void CRgbBusCorrection::KwGamma(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    // Gamma stands alone, with no value to recalculate, but it still goes through the colour
    // synchronisation in HandleLevel.
    HandleLevel(msg, color, {.values = &_TRgbCorr::gamma, .range = kBipolar});
}

void CRgbBusCorrection::KwOn(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    const auto on = [&](int bus) -> auto&
    {
        return (*m_ptRgbCorr)[bus].on[color];
    };
    // The switch has no partner value and is not synchronised, so a message switches just the
    // colour it names.
    HandleBuses(msg, {.set = [&](int bus, const auto& value) { return Flag{on(bus)}.Apply(value, m_tCdCo); },
                      .marks = {msg.keyword, BusRgbKeyword(color, RgbItem::Uncalibrate)},
                      .check = [&](int bus) { return Flag{on(bus)}.Check(msg.bfd.andInit); },
                      .answer = [&](int bus) { return BytesOf(on(bus)); }});
}

// Only the blue reset of all buses also switches its colour off.
void CRgbBusCorrection::KwReset(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    const auto reset = [&](int bus) { (*m_ptRgbCorr)[bus].Reset(color); };
    // The last function runs with the bus of the message, which may be All, while reset gets a
    // plain index.
    HandleReset(msg, reset, [&](ERgbCorrBus bus) {
        Mark(color, {RgbItem::Lift, RgbItem::White, RgbItem::Gain, RgbItem::Gamma, RgbItem::Uncalibrate});
        if (color == RGB_BLUE && bus == ERgbCorrBus::All) {
            // All is 0xFF and no index, so the switch is cleared by a walk over the eight records.
            for (_TRgbCorr& record : *m_ptRgbCorr) {
                record.on[color] = 0;
            }
            Mark(color, {RgbItem::On});
        }
    });
}

void CRgbBusCorrection::KwUncalibrate(CVideoObjectMsg& msg, ERgbCorrColors color)
{
    const auto status = [&](int bus) -> auto&
    {
        return (*m_ptRgbCorr)[bus].uncalibrate[color];
    };
    const auto check = [&](int bus) {
        return CheckCorrectionBits(status(bus), kUncalibrateBits, msg.bfd.andInit);
    };
    // No set is given, because the status is a result: ChooseRecord in the RGB calculation writes
    // it. There is nothing to drive either, as the status goes to no register.
    HandleBuses(msg,
                {.check = check, .answer = [&](int bus) { return BytesOf(status(bus)); }, .drives = false});
}

void CRgbBusCorrection::KwColorSyncMask(CVideoObjectMsg& msg)
{
    const auto mask = [&](int bus) -> auto&
    {
        return (*m_ptRgbCorr)[bus].colorSyncMask;
    };
    // No marks are handed to HandleBuses for the mask, so the feedback bit is set here, even if
    // the value is then refused. Setting the mask moves no colour by itself; the synchronisation
    // runs when a level is set.
    const auto set = [&](int bus, const CVideoObjectMsg& value) {
        SetFeedbackBit(RgbBusKeyword::ColorSyncMask);
        return Index{mask(bus), _TRgbCorr::kAllColors}.Apply(value, m_tCdCo);
    };
    const auto check = [&](int bus) {
        return CheckCorrectionBits(mask(bus), _TRgbCorr::kAllColors, msg.bfd.andInit);
    };
    HandleBuses(
        msg,
        {.set = set, .check = check, .answer = [&](int bus) { return BytesOf(mask(bus)); }, .drives = false});
}

// Saves the whole array or nothing: a destination that is too small gets no part of it, and the
// result is 0.
int CRgbBusCorrection::SaveExtra(Block dst)
{
    return dst.size() < sizeof(State) ? 0 : SaveBlock(dst, BytesOf(*m_ptRgbCorr));
}

int CRgbBusCorrection::RecallExtra(ByteSpan src, std::uint16_t)
{
    return RecallBlock(src, WritableBytesOf(*m_ptRgbCorr), kNoFill);
}

// The second special bus has no hardware, and so nothing to dissolve.
int CRgbBusCorrection::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    interpolator->BeginRegister(m_ptRgbCorr);
    // The first seven records, PGM to UTIL1. With three colours and four levels that makes 84
    // values. The switches, the status and the mask are not registered, so they do not dissolve.
    for (const _TRgbCorr& record : std::span(*m_ptRgbCorr).first(IndexOfBus(ERgbCorrBus::UTIL2))) {
        for (const ERgbCorrColors color : kRgbColors) {
            interpolator->RegisterAnalog(record.lift[color], BusRgbKeyword(color, RgbItem::Lift));
            interpolator->RegisterAnalog(record.white[color], BusRgbKeyword(color, RgbItem::White));
            interpolator->RegisterAnalog(record.gain[color], BusRgbKeyword(color, RgbItem::Gain));
            interpolator->RegisterAnalog(record.gamma[color], BusRgbKeyword(color, RgbItem::Gamma));
        }
    }
    return interpolator->EndRegister();
}

// Works on the block it is given, which need not be the live state, so the size is tested before
// the bytes are taken as records.
void CRgbBusCorrection::TieInterpolated(Block state, bool live)
{
    if (state.size() < sizeof(State)) {
        return;
    }
    State& records = *reinterpret_cast<State*>(state.data());
    for (_TRgbCorr& record : std::span(records).first(IndexOfBus(ERgbCorrBus::UTIL2))) {
        for (const ERgbCorrColors color : kRgbColors) {
            // The tie has to stay on the left of &&: it must also run for a block that is not
            // live, where just the feedback is left out.
            if (record.TieWhiteToGain(color) && live) {
                Mark(color, {RgbItem::White});
            }
        }
    }
}

bool CRgbBusCorrection::OnShowState()
{
    constexpr const char* kHeadings[] = {"**RED***", "**GREEN*", "**BLUE**"};
    constexpr const char* kPrefixes[] = {"Red", "Grn", "Blu"};

    os::printf("\n\n-----CRgbBusCorrection    this = %p--------------------------------\n",
               static_cast<void*>(this));
    for (const ERgbCorrColors color : kRgbColors) {
        // The field is a generic parameter because the arrays differ in type. The cast to int lets
        // each of them pass through the variable arguments of printf; a negative level shows as
        // eight hex digits.
        const auto printRow = [&](const char* label, auto field) {
            os::printf("\n%s%-6s", kPrefixes[color], label);
            for (const _TRgbCorr& record : *m_ptRgbCorr) {
                os::printf("   %04x", static_cast<int>((record.*field)[color]));
            }
        };
        os::printf("\n%s   PGM    PST    FILL1  FILL2  FILL3  FILL4  UTIL1", kHeadings[color]);
        printRow("On", &_TRgbCorr::on);
        printRow("Uncal", &_TRgbCorr::uncalibrate);
        printRow("Lift", &_TRgbCorr::lift);
        printRow("Gain", &_TRgbCorr::gain);
        printRow("Gamma", &_TRgbCorr::gamma);
    }
    os::printf("\n");
    return true;
}

}  // namespace mixer
