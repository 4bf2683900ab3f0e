/*
 * Holds one table with a row for each scaler field, and the general functions that work from it. A
 * row's locate function finds the field in whichever pair of records the caller passes, so the
 * same row serves a live scaler and a stored set. Get, Put and AsValue choose the width and sign
 * of the field by the row's kind. The check, line and print functions walk the rows in table
 * order, and that order is also the layout of the lines in the application file.
 */
#include "mixer/video/picture/scaler/scaler_fields.h"

#include "mixer/base/time/video_standard.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/video/keyer/matte/color_matte.h"
#include "mixer/video/picture/scaler/scaler_driver.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

using App = _TScalerApplication;
using Op = _TScalerOperational;
using Driver = CScalerBaseDriver;
using Kw = ScalerKeyword;
using Kind = ScalerField::Kind;
using Values = ScalerField::Values;
namespace Group = ScalerGroup;

// Turns a pointer to member, known at compile time, into a plain function with one signature. Rows
// for fields of different types and records can so share the locate column.
template <auto Member>
void* At(ScalerRecords records)
{
    // A pointer to a data member can be invoked on an object of its own class, so this test tells
    // which of the two records holds the member.
    if constexpr (std::is_invocable_v<decltype(Member), App&>) {
        return &(records.application.*Member);
    } else {
        return &(records.operational.*Member);
    }
}

// Value is deduced from the driver's own method, so the int of the table is cast to whatever type
// that method takes.
template <typename Value>
void Call(Driver& driver, void (Driver::*operation)(Value), int value)
{
    (driver.*operation)(static_cast<Value>(value));
}

// With the operation as a template argument, each instance is an ordinary function that fits the
// drive column. The method must take exactly one value.
template <auto Operation>
void Calls(Driver& driver, int value)
{
    Call(driver, Operation, value);
}

// The last value is included, and the lower end is 0. The default is left at the 0 of Values.
constexpr Values UpTo(auto last)
{
    return {Kind::Index, {0, static_cast<int>(last)}};
}

constexpr Values kStandard{.kind = Kind::Standard};
// The input standard has a default of its own, where the output standard falls back on 0.
constexpr Values kInputStandard{.kind = Kind::Standard, .def = static_cast<int>(EVideoStandard::Sd525_59iLB)};
constexpr Values kFlag{.kind = Kind::Flag};
constexpr Values kConversion = UpTo(EScalerAspectRationConvMode::Panorama);
constexpr Values kDeInterlacer = UpTo(EScalerDeInterlacerMode::Film);
constexpr Values kLegality = UpTo(MATTE_SUPER_BLACK);
constexpr Values kAmount{Kind::Analog, kUnipolar};
constexpr Values kCentered{Kind::Analog, kBipolar};
// The third member is the default. A fresh limit stands at the top of its range, while a plain
// kAmount starts at 0.
constexpr Values kLimit{Kind::Analog, kUnipolar, kUnipolar.max};
constexpr Values kHue{Kind::Cyclic, kBipolar};
// The lower end comes from the bipolar range and the upper end from the unipolar one.
constexpr Values kRefOffset{Kind::Cyclic, {kBipolar.min, kUnipolar.max}};
// Counted from the right or from the top, so that an edge moves the way the knob turns.
constexpr Values kFarEdge{Kind::Inverted, kUnipolar};

// The order is that of a set's line in the application file; a scaler's own line has the first three.
constexpr std::size_t kScalerLineLength = 3;
// A value in a line is known by its position alone. Position 0 is the input standard and position
// 15 is Zoom, so moving a row changes what existing lines mean.
constexpr std::size_t kSetLineLength = 34;
// The columns are keyword, printed name, setting, group, locate, values and drive. Rows that end
// early, such as AspectRatioConversion or ColorBGNDLimit, keep a null drive function. The group
// decides which rows a partial check or default touches.
constexpr ScalerField kFields[] = {
    {Kw::InputVideoStandard, "InputVideoStandard", Setting::Application, Group::Standards,
     At<&App::inputVideoStandard>, kInputStandard, Calls<&Driver::DriveInputVideoStandard>},
    {Kw::OutputVideoStandard, "OutputVideoStandard", Setting::Application, Group::Standards,
     At<&App::outputVideoStandard>, kStandard, Calls<&Driver::DriveOutputVideoStandard>},
    {Kw::Bypass, "Bypass", Setting::Application, Group::Standards, At<&App::bypass>, kFlag,
     Calls<&Driver::DriveBypass>},
    {Kw::AspectRatioConversion, "AspectRatioConversion", Setting::Application, Group::Aspect,
     At<&Op::aspectRatioConversion>, kConversion},
    {Kw::DeInterlacerMode, "DeInterlacerMode", Setting::Application, Group::Processing,
     At<&Op::deInterlacerMode>, kDeInterlacer, Calls<&Driver::DriveDeInterlacerMode>},
    {Kw::DetailEnhancementOn, "DetailEnhancementOn", Setting::Application, Group::Processing,
     At<&Op::detailEnhancementOn>, kFlag, Calls<&Driver::DriveDetailEnhancementOn>},
    {Kw::DetailEnhancement, "DetailEnhancement", Setting::Application, Group::Processing,
     At<&Op::detailEnhancement>, kAmount, Calls<&Driver::DriveDetailEnhancement>},
    {Kw::DetailEnhancementThreshold, "DetailEnhancementThreshold", Setting::Application, Group::Processing,
     At<&Op::detailEnhancementThreshold>, kAmount, Calls<&Driver::DriveDetailEnhancementThreshold>},
    {Kw::NoiseReductionOn, "NoiseReductionOn", Setting::Application, Group::Processing,
     At<&Op::noiseReductionOn>, kFlag, Calls<&Driver::DriveNoiseReductionOn>},
    {Kw::NoiseReduction, "NoiseReduction", Setting::Application, Group::Processing, At<&Op::noiseReduction>,
     kAmount, Calls<&Driver::DriveNoiseReduction>},
    {Kw::Freeze, "Freeze", Setting::Application, Group::Processing, At<&Op::freeze>, kFlag,
     Calls<&Driver::DriveFreeze>},
    {Kw::PanoramaLeft, "PanoramaLeft", Setting::Operational, Group::Zoom, At<&Op::panoramaLeft>, kAmount,
     Calls<&Driver::DrivePanoramaLeft>},
    {Kw::PanoramaRight, "PanoramaRight", Setting::Operational, Group::Zoom, At<&Op::panoramaRight>, kAmount,
     Calls<&Driver::DrivePanoramaRight>},
    {Kw::PanoramaTop, "PanoramaTop", Setting::Operational, Group::Zoom, At<&Op::panoramaTop>, kAmount,
     Calls<&Driver::DrivePanoramaTop>},
    {Kw::PanoramaBottom, "PanoramaBottom", Setting::Operational, Group::Zoom, At<&Op::panoramaBottom>,
     kAmount, Calls<&Driver::DrivePanoramaBottom>},
    {Kw::Zoom, "Zoom", Setting::Operational, Group::Zoom, At<&Op::zoom>, kAmount, Calls<&Driver::DriveZoom>},
    {Kw::ZoomAspect, "ZoomAspect", Setting::Operational, Group::Zoom, At<&Op::zoomAspect>, kCentered,
     Calls<&Driver::DriveZoomAspect>},
    {Kw::Pan, "Pan", Setting::Operational, Group::Zoom, At<&Op::pan>, kCentered, Calls<&Driver::DrivePan>},
    {Kw::Tilt, "Tilt", Setting::Operational, Group::Zoom, At<&Op::tilt>, kCentered,
     Calls<&Driver::DriveTilt>},
    {Kw::Size, "Size", Setting::Operational, Group::Position, At<&Op::size>, kAmount,
     Calls<&Driver::DriveSize>},
    {Kw::Aspect, "Aspect", Setting::Operational, Group::Position, At<&Op::aspect>, kCentered,
     Calls<&Driver::DriveAspect>},
    {Kw::HPosition, "HPosition", Setting::Operational, Group::Position, At<&Op::hPosition>, kCentered,
     Calls<&Driver::DriveHPosition>},
    {Kw::VPosition, "VPosition", Setting::Operational, Group::Position, At<&Op::vPosition>, kCentered,
     Calls<&Driver::DriveVPosition>},
    {Kw::ColorBGNDLimit, "ColorBGNDLimit", Setting::Application, Group::Color, At<&Op::colorBgndLimit>,
     kLimit},
    {Kw::ColorBGNDLimitOn, "ColorBGNDLimitOn", Setting::Application, Group::Color, At<&Op::colorBgndLimitOn>,
     kFlag},
    {Kw::ColorBGNDHue, "ColorBGND1Hue", Setting::Application, Group::Color, At<&Op::colorBgndHue>, kHue,
     Calls<&Driver::DriveColorBGND1Hue>},
    {Kw::ColorBGNDChroma, "ColorBGND1Chroma", Setting::Application, Group::Color, At<&Op::colorBgndChroma>,
     kAmount, Calls<&Driver::DriveColorBGND1Chroma>},
    {Kw::ColorBGNDLum, "ColorBGND1Lum", Setting::Application, Group::Color, At<&Op::colorBgndLum>, kAmount,
     Calls<&Driver::DriveColorBGND1Lum>},
    {Kw::ColorBGNDIllegal, "ColorBGND1Illegal", Setting::Application, Group::Color, At<&Op::colorBgndIllegal>,
     kLegality},
    {Kw::CropLeft, "CropLeft", Setting::Operational, Group::Processing, At<&Op::cropLeft>, kAmount,
     Calls<&Driver::DriveCropLeft>},
    {Kw::CropRight, "CropRight", Setting::Operational, Group::Processing, At<&Op::cropRight>, kFarEdge,
     Calls<&Driver::DriveCropRight>},
    {Kw::CropTop, "CropTop", Setting::Operational, Group::Processing, At<&Op::cropTop>, kFarEdge,
     Calls<&Driver::DriveCropTop>},
    {Kw::CropBottom, "CropBottom", Setting::Operational, Group::Processing, At<&Op::cropBottom>, kAmount,
     Calls<&Driver::DriveCropBottom>},
    {Kw::CropOn, "CropOn", Setting::Operational, Group::Processing, At<&Op::cropOn>, kFlag,
     Calls<&Driver::DriveCropOn>},

    // Read back from the converter, and in no file.
    {Kw::CurrentInputVideoStandard, "CurrentInputVideoStandard", Setting::None, Group::None,
     At<&App::currentInputVideoStandard>, kStandard},
    {Kw::HRefOffset, "HRefOffset", Setting::None, Group::None, At<&App::hRefOffset>, kRefOffset,
     Calls<&Driver::DriveHRefOffset>},
    {Kw::VRefOffset, "VRefOffset", Setting::None, Group::None, At<&App::vRefOffset>, kRefOffset,
     Calls<&Driver::DriveVRefOffset>},
};
// Ties the lengths to the rows on which the lines end. A row inserted ahead of Bypass would put
// another keyword at index 2 and stop the build, instead of quietly shifting the values of every
// later position.
static_assert(kFields[kScalerLineLength - 1].keyword == Kw::Bypass);
static_assert(kFields[kSetLineLength - 1].keyword == Kw::CropOn);

// Gives the code of each standard at the position of its index, as the list of values that a
// standard field may hold.
const std::array<std::uint16_t, kVideoStandardCount>& StandardCodes()
{
    // Filled on the first call and shared by later ones, so the reference stays valid.
    static const auto codes = [] {
        std::array<std::uint16_t, kVideoStandardCount> list{};
        for (int index = 0; index < kVideoStandardCount; ++index) {
            list[index] = static_cast<std::uint16_t>(GetVideoStandardFromIndex(index));
        }
        return list;
    }();
    return codes;
}

// The type is taken on trust, since locate returns a void pointer. T must match the member's
// declared width, which the row's kind has to describe correctly.
template <typename T>
T& MemberOf(const ScalerField& field, ScalerRecords records)
{
    return *static_cast<T*>(field.locate(records));
}

// Splits the kinds by storage: one byte for flags and indexes, two for the rest. A new kind of
// byte width has to be added here, or Put would write over the member that follows it.
bool IsByte(Kind kind)
{
    return kind == Kind::Flag || kind == Kind::Index;
}

}  // namespace

int ScalerField::Get(ScalerRecords records) const
{
    if (IsByte(values.kind)) {
        return MemberOf<std::uint8_t>(*this, records);
    }
    // Standards are read unsigned and the analog kinds signed. The bits 0xFFFF are 65535 as a
    // standard, but -1 as an analog value.
    if (values.kind == Kind::Standard) {
        return MemberOf<Le<std::uint16_t>>(*this, records);
    }
    return MemberOf<Le<std::int16_t>>(*this, records);
}

void ScalerField::Put(ScalerRecords records, int value) const
{
    // The value is laid out with its low byte first, so the copy below takes the low bits on any
    // host. Storing 300, or 0x012C, in a byte field leaves 0x2C, which is 44; storing -2 in a word
    // field reads back as -2.
    const Le<std::int32_t> bytes = value;
    std::memcpy(locate(records), &bytes, IsByte(values.kind) ? 1 : 2);
}

void ScalerField::AsValue(ScalerRecords records, FunctionRef<void(const KeywordValue&)> use) const
{
    // Each value object is a temporary that lives only while `use` runs, so `use` must not keep
    // the reference it is given. A new kind needs a case here, as without one `use` would not be
    // called.
    switch (values.kind) {
    case Kind::Standard:
        use(WordChoice{MemberOf<Le<std::uint16_t>>(*this, records), StandardCodes(), values.def});
        break;
    case Kind::Flag:
        use(Flag{MemberOf<std::uint8_t>(*this, records)});
        break;
    case Kind::Index:
        // Only the upper end is passed on, because the index ranges built by UpTo start at 0.
        use(Index{MemberOf<std::uint8_t>(*this, records), values.range.max});
        break;
    case Kind::Analog:
    case Kind::Cyclic:
    case Kind::Inverted:
        // The three analog kinds share storage, range and default. They differ only in these two
        // switches, and a plain Analog has both off.
        use(Analog{MemberOf<Le<std::int16_t>>(*this, records), values.range, values.def}
                .Inverted(values.kind == Kind::Inverted)
                .Wrapping(values.kind == Kind::Cyclic));
        break;
    }
}

std::span<const ScalerField> ScalerFields()
{
    return kFields;
}

std::span<const ScalerField> ScalerSetLineFields()
{
    // A set's line is the front part of the table, so the rows that are read back must stay behind
    // it.
    return ScalerFields().first(kSetLineLength);
}

std::span<const ScalerField> ScalerLineFields()
{
    return ScalerFields().first(kScalerLineLength);
}

// Searches the table from the front and uses the result directly. A keyword without a row, such as
// Reset, must therefore not get here.
const ScalerField& ScalerFieldOf(Keyword keyword)
{
    return *std::ranges::find(kFields, Kw{keyword.number}, &ScalerField::keyword);
}

void CheckScalerFields(ScalerRecords records, std::uint16_t groups, bool init)
{
    // Only a full init clears the records first, which also resets members outside the chosen
    // rows' groups. A partial one must leave the other groups as they are.
    if (init && groups == Group::All) {
        records.application = {};
        records.operational = {};
    }
    for (const ScalerField& field : kFields) {
        // The groups are bits, so a row takes part when it shares one with the mask. Aspect and
        // Zoom together pick the conversion and the fields that refine it.
        if ((field.group & groups) != 0) {
            // The result of each check is dropped, so the caller does not learn whether anything
            // was corrected.
            field.AsValue(records, [init](const KeywordValue& value) { value.Check(init); });
        }
    }
}

std::string ScalerLineOf(ScalerRecords records, std::span<const ScalerField> fields)
{
    std::string line;
    for (const ScalerField& field : fields) {
        // The text of a number is never empty, so the line is empty only before the first value.
        // The values 3, 4 and 0 give "3,4,0", with no comma at either end; an empty span gives an
        // empty line.
        line += (line.empty() ? "" : ",") + std::to_string(field.Get(records));
    }
    return line;
}

void PrintScalerFields(ScalerRecords records)
{
    for (const ScalerField& field : kFields) {
        // The width of 26 fits DetailEnhancementThreshold, the longest name in the table, and
        // keeps the colons in one column.
        os::printf("  %-26s : %d\n", field.name, field.Get(records));
    }
}

}  // namespace mixer
