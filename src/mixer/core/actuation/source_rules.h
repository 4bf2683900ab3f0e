// What decides which source a bus may take. The actuator knows the list of source numbers; the options, the
// bank outputs and the substitution tables live on higher floors and plug in here.
#pragma once

#include "mixer/core/actuation/value_ref.h"
#include "mixer/core/objects/video_input_number.h"

#include <cstdint>

namespace mixer {

// Whose substitution table applies. Only a bank's program and preset bus have one of their own.
enum class SubstitutionBus : std::uint8_t
{
    Default,
    Program,
    Preset
};

struct SubstitutionChoice
{
    std::uint8_t bank = 0;
    SubstitutionBus bus = SubstitutionBus::Default;
};

// The defaults are what most buses ask for.
struct SourceOptions
{
    Wrap wrap = Wrap::Yes;
    std::uint8_t me = kNoBank;  // the bank whose own outputs the bus may not take
    bool extended = true;       // outputs of bank objects count as sources
    bool ignoreFF = false;      // an unlisted number is no fault, and a one-byte member may hold 0xFF
    bool substitute = true;
    bool noOptionsCheck = false;
    SubstitutionChoice table;
};

// The system configuration: does this frame offer the source?
class CSourceAvailabilityIfc
{
public:
    virtual bool VideoInputAvailable(_TVideoInputNumber input) = 0;

protected:
    ~CSourceAvailabilityIfc() = default;
};

// The input definition: the bank whose output a source is, or -1.
class CSourceOriginIfc
{
public:
    virtual int GetMeOfInput(std::uint8_t input) const = 0;

protected:
    ~CSourceOriginIfc() = default;
};

// The objects at Cd::Substitution. False when the table has no rule for the source.
class CSourceSubstitutionIfc
{
public:
    virtual bool Substitute(_TVideoInputNumber source, _TVideoInputNumber& replacement) = 0;

protected:
    ~CSourceSubstitutionIfc() = default;
};

// The position of a source in the stepping order of all valid sources, or -1.
int GetInputListIndex(_TVideoInputNumber input, bool extended, bool ignoreFF);
// That entry, with the unused bytes of a plain source zero, or null.
const _TVideoInputNumber* GetInputListEntry(_TVideoInputNumber input, bool extended, bool ignoreFF);

}  // namespace mixer
