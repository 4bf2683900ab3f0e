// The one description of a scaler's fields: where each lies, what it may hold, and how it reaches the
// converter. The keywords, the checks, the lines of the application file and the state prints all work from
// it, for the scalers and for their setting sets alike.
#pragma once

#include "mixer/base/function_ref.h"
#include "mixer/core/actuation/value_ref.h"
#include "mixer/core/objects/keyword_table.h"
#include "mixer/video/picture/scaler/scaler_state.h"

#include <span>
#include <string>

namespace mixer {

class CScalerBaseDriver;
class KeywordValue;

// A scaler's two records, which lie in different state areas, or those of a set.
struct ScalerRecords
{
    ScalerRecords(_TScalerApplication& app, _TScalerOperational& op) : application(app), operational(op) {}
    ScalerRecords(_TScalerSet& set) : ScalerRecords(set.application, set.operational) {}

    _TScalerApplication& application;
    _TScalerOperational& operational;
};

struct ScalerField
{
    enum class Kind
    {
        Standard,
        Flag,
        Index,
        Analog,
        Cyclic,   // an analog value whose steps wrap
        Inverted  // an analog value whose steps run against the knob
    };

    struct Values
    {
        Kind kind = Kind::Analog;
        Range range;
        int def = 0;
    };

    int Get(ScalerRecords records) const;
    // Unchecked; the field takes the low bits.
    void Put(ScalerRecords records, int value) const;
    // Hands the field to `use` as the value of a keyword.
    void AsValue(ScalerRecords records, FunctionRef<void(const KeywordValue&)> use) const;

    ScalerKeyword keyword{};
    const char* name = "";
    Setting setting = Setting::None;
    std::uint16_t group = ScalerGroup::None;
    void* (*locate)(ScalerRecords) = nullptr;
    Values values;
    void (*drive)(CScalerBaseDriver&, int value) = nullptr;
};

// All of them; those that the application file holds of a set, and of a scaler, in the order of their line.
std::span<const ScalerField> ScalerFields();
std::span<const ScalerField> ScalerSetLineFields();
std::span<const ScalerField> ScalerLineFields();

// The keyword must be that of a field.
const ScalerField& ScalerFieldOf(Keyword keyword);

// Corrects the fields of these groups, or with `init` gives them their defaults.
void CheckScalerFields(ScalerRecords records, std::uint16_t groups, bool init);

// The values with commas between.
std::string ScalerLineOf(ScalerRecords records, std::span<const ScalerField> fields);
void PrintScalerFields(ScalerRecords records);

}  // namespace mixer
