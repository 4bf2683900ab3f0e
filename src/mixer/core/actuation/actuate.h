// The actuator: the one place where a message's value meets a member. The argument class decides whether the
// member is set, stepped or left alone; a check validates a stored member or gives it its default.
// Handlers mostly reach it through Handle() and the value kinds of keyword_values.h. Runs under the
// video-object lock.
//
// An apply operation returns the member's value afterwards; a check returns CHK_OK to CHK_INIT_NOK.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/actuation/source_rules.h"
#include "mixer/core/actuation/value_ref.h"
#include "mixer/core/messaging/keyword.h"
#include "mixer/core/objects/object.h"
#include "platform/net/inet.h"

#include <array>
#include <memory>
#include <span>
#include <string_view>

namespace mixer {

class CInterpolator;
class TBinaryTime;

enum class AnalogStatus
{
    Ignored = 0,
    Interpolating = 1,  // the change will arrive as increments over the next fields
    Applied = 2,        // also for the classes that change nothing
};

// The keyword behind an analog member, to which an interpolator sends its steps.
struct AnalogAddress
{
    _TCmdDestObj cdCo;
    std::uint8_t keyword = 0;
    int index = -1;  // of an array element
    const sockaddr_in* sender = nullptr;
};

struct AnalogOptions
{
    Wrap wrap = Wrap::No;
    bool invert = false;  // steps run against the knob
    bool mark = true;     // the sender is told when the value passes its middle or reaches a limit
};

// Whether a name of nothing but blanks is replaced.
enum class Blank : bool
{
    Allowed,
    Rejected
};

class CActuate : public CObject, public Singleton<CActuate>
{
public:
    static constexpr std::size_t kSubstitutionTableCount = 9;

    CActuate();
    ~CActuate() override;

    const char* GetName() const override { return "ACTUATE"; }
    bool OnShowState() override;

    // A step toggles.
    std::uint8_t Bool(Ref<std::uint8_t> dest, std::uint8_t value, EArgClass ac);
    // A set is clamped; a step is the value taken as signed.
    std::uint8_t BIndex(Ref<std::uint8_t> dest, std::uint8_t value, EArgClass ac, Range range,
                        Wrap wrap = Wrap::No);
    std::uint16_t WIndex(Ref<std::uint16_t> dest, std::uint16_t value, EArgClass ac, std::uint16_t maxVal,
                         Wrap wrap = Wrap::No);
    std::uint32_t DIndex(Ref<std::uint32_t> dest, std::uint32_t value, EArgClass ac, std::uint32_t maxVal,
                         Wrap wrap = Wrap::No);
    // Unlike all others, takes an answer as a set.
    float Float(Ref<float> dest, float value, EArgClass ac, float minVal, float maxVal);
    // An unlisted value is ignored.
    std::uint8_t BEnum(Ref<std::uint8_t> dest, std::uint8_t value, EArgClass ac, ValueList<std::uint8_t> list,
                       Wrap wrap = Wrap::No);
    // An unlisted value becomes the nearest listed one.
    std::uint16_t WEnum(Ref<std::uint16_t> dest, std::uint16_t value, EArgClass ac,
                        ValueList<std::uint16_t> list, Wrap wrap = Wrap::No);
    AnalogStatus Analog(const AnalogAddress& address, Ref<std::int16_t> dest, std::int16_t value,
                        EArgClass ac, Range range, AnalogOptions options = {});
    TBinaryTime& BinaryTime(TBinaryTime& dest, const TBinaryTime& value, EArgClass ac);

    // An index outside the array is reported, and gives 0.
    std::uint8_t BoolArray(ArrayRef<std::uint8_t> array, int index, std::uint8_t value, EArgClass ac);
    std::uint8_t BIndexArray(ArrayRef<std::uint8_t> array, int index, std::uint8_t value, EArgClass ac,
                             std::uint8_t maxVal, Wrap wrap = Wrap::No);
    std::uint8_t BEnumArray(ArrayRef<std::uint8_t> array, int index, std::uint8_t value, EArgClass ac,
                            ValueList<std::uint8_t> list, Wrap wrap = Wrap::No);
    AnalogStatus AnalogArray(_TCmdDestObj cdCo, Keyword keyword, ArrayRef<std::int16_t> array, int index,
                             std::int16_t value, EArgClass ac, Range range, Wrap wrap = Wrap::No);

    // Names are cut to their buffer, and unprintable characters become '_'. True when the name was written.
    // A name with a length byte in front:
    bool BNamePCString(std::span<char> dest, std::string_view text, EArgClass ac,
                       Blank blank = Blank::Allowed);
    // A zero-terminated name:
    bool BNameCCString(std::span<char> dest, std::string_view text, EArgClass ac,
                       Blank blank = Blank::Allowed);
    // A name with a length byte, from a message's value of the same form:
    bool BNameString(std::span<char> dest, ByteSpan value, EArgClass ac, Blank blank = Blank::Allowed);

    int BoolCheck(Ref<std::uint8_t> value, bool init, std::uint8_t def = 0);
    int BIndexCheck(Ref<std::uint8_t> value, std::uint8_t maxVal, bool init, std::uint8_t def = 0);
    int WIndexCheck(Ref<std::uint16_t> value, std::uint16_t maxVal, bool init, std::uint16_t def = 0);
    int DIndexCheck(Ref<std::uint32_t> value, std::uint32_t maxVal, bool init, std::uint32_t def = 0);
    int FloatCheck(Ref<float> value, float minVal, float maxVal, bool init, float def = 0);
    int BEnumCheck(Ref<std::uint8_t> value, ValueList<std::uint8_t> list, bool init, std::uint8_t def = 0);
    int WEnumCheck(Ref<std::uint16_t> value, ValueList<std::uint16_t> list, bool init, std::uint16_t def = 0);
    int AnalogCheck(Ref<std::int16_t> value, Range range, bool init, std::int16_t def = 0);
    int BinaryTimeCheck(TBinaryTime& value, bool init, const TBinaryTime& def);
    // A null default fills the name with dots.
    int BNameStringCheck(std::span<char> name, bool init, const char* def, Blank blank = Blank::Allowed);
    int BNameCStringCheck(std::span<char> name, bool init, const char* def, Blank blank = Blank::Allowed);

    // The worst result of the elements. `defs` holds one default for each.
    int BoolArrayCheck(ArrayRef<std::uint8_t> array, bool init, std::uint8_t def = 0);
    int BoolArrayCheck(ArrayRef<std::uint8_t> array, bool init, ValueList<std::uint8_t> defs);
    int BIndexArrayCheck(ArrayRef<std::uint8_t> array, std::uint8_t maxVal, bool init, std::uint8_t def = 0);
    int BIndexArrayCheck(ArrayRef<std::uint8_t> array, std::uint8_t maxVal, bool init,
                         ValueList<std::uint8_t> defs);
    int BEnumArrayCheck(ArrayRef<std::uint8_t> array, ValueList<std::uint8_t> list, bool init,
                        std::uint8_t def = 0);
    int BEnumArrayCheck(ArrayRef<std::uint8_t> array, ValueList<std::uint8_t> list, bool init,
                        ValueList<std::uint8_t> defs);
    int AnalogArrayCheck(ArrayRef<std::int16_t> array, Range range, bool init, std::int16_t def = 0);

    // Source selections. One that the frame does not offer falls back to the previous one, then to black.
    _TVideoInputNumber InputNumber(_TVideoInputNumber& dest, _TVideoInputNumber value, EArgClass ac,
                                   const SourceOptions& options = {});
    std::uint8_t InputNumber(std::uint8_t& dest, std::uint8_t value, EArgClass ac,
                             const SourceOptions& options = {});
    int InputNumberCheck(_TVideoInputNumber& value, bool init, const SourceOptions& options = {});
    int InputNumberCheck(std::uint8_t& value, bool init, const SourceOptions& options = {});
    // The number of an input connector.
    std::uint8_t BNCInput(std::uint8_t& dest, std::uint8_t value, EArgClass ac, bool allowZero);
    int BNCInputCheck(std::uint8_t& value, bool init, bool allowZero);

    bool SelfSourced(std::uint8_t me, std::uint8_t input) const;
    void CheckVideoInputOptions(_TVideoInputNumber& input, _TVideoInputNumber fallback) const;
    void CheckVideoInputOptions(std::uint8_t& input, std::uint8_t fallback) const;

    // The default table, then the program tables and the preset tables of the four banks.
    bool SetSubstitutionTables(ByteSpan tables);
    int GetSubstabIndex(SubstitutionChoice choice) const;
    bool SubstituteSource(_TVideoInputNumber& input, SubstitutionChoice choice = {}) const;
    bool SubstituteSource(std::uint8_t& input, SubstitutionChoice choice = {}) const;

    // The owners plug themselves in when they are created, and null when they go.
    static void SetSourceAvailability(CSourceAvailabilityIfc* options) { s_availability = options; }
    static void SetSourceOrigin(const CSourceOriginIfc* definition) { s_pcInputDefinition = definition; }

    // Each field: moves the running interpolations on.
    void PeriodicActuate();

private:
    static constexpr std::size_t kInterpolatorCount = 16;

    bool IgnoresAnswer(EArgClass ac, const char* operation) const;
    void Trace(const char* operation, double value, EArgClass ac, double result) const;
    template <typename T>
    T ApplyIndex(const char* operation, Ref<T> dest, T value, EArgClass ac, std::int64_t min,
                 std::int64_t max, Wrap wrap);
    bool StartInterpolation(const AnalogAddress& address, std::int16_t current, std::int16_t value,
                            EArgClass ac);
    void SetSource(_TVideoInputNumber& dest, _TVideoInputNumber value, const SourceOptions& options);
    void StepSource(_TVideoInputNumber& dest, std::uint8_t step, int lastIndex, const SourceOptions& options);

    static inline CSourceAvailabilityIfc* s_availability = nullptr;
    static inline const CSourceOriginIfc* s_pcInputDefinition = nullptr;

    std::array<std::uint8_t, kSubstitutionTableCount> m_subsTab{};
    std::array<std::unique_ptr<CInterpolator>, kInterpolatorCount> m_interpolators;
};

// A place for a breakpoint: every system error of the actuator ends here.
void ActuateHold();

}  // namespace mixer
