// The actuator's checks of stored numbers.
#include "mixer/core/actuation/actuate.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/binary_time.h"

#include <algorithm>

namespace mixer {
namespace {

// A float may lie this share of its range outside, as rounding leaves it after a calculation.
constexpr float kFloatToleranceDivisor = 100000;

// `fallback` is asked only when the default is invalid too.
template <typename T>
int Check(Ref<T> value, bool init, T def, auto isValid, auto fallback)
{
    // On init the old content is not looked at, so storage never written before is replaced even
    // if it happens to hold a valid value.
    if (!init && isValid(value.Get())) {
        return CHK_OK;
    }
    // The default must pass the same test as the value. This keeps a wrong default out of the
    // member and lets a fallback report it at the point where it is found.
    const bool defaultValid = isValid(def);
    value.Set(defaultValid ? def : static_cast<T>(fallback()));
    // A replaced value is CHK_NOK whether or not the default was good; only an init tells the two
    // apart.
    if (!init) {
        return CHK_NOK;
    }
    return defaultValid ? CHK_INIT_OK : CHK_INIT_NOK;
}

// Zero needs no test as the fallback, since no unsigned maximum excludes it. With maxVal 5, a
// stored 9 and a default of 2 the member becomes 2; with a default of 7 it becomes 0. Both give
// CHK_NOK.
template <typename T>
int CheckIndex(Ref<T> value, T maxVal, bool init, T def)
{
    const auto isValid = [&](T index) { return index <= maxVal; };
    return Check(value, init, def, isValid, [] { return 0; });
}

// The list must hold at least one entry, because its first one is the last resort. `operation` is
// passed in, as __func__ would name the lambda here and not the check that was called.
template <typename T>
int CheckListed(const char* operation, Ref<T> value, ValueList<T> list, bool init, T def)
{
    const auto isValid = [&](T candidate) { return list.Find(candidate) >= 0; };
    return Check(value, init, def, isValid, [&] {
        CErrorBox::GetInstance()->SystemError(__FILE__, __LINE__, operation, "init out of range!");
        ActuateHold();
        return list[0];
    });
}

// Does not stop at the first bad element, so all of them are repaired in one pass. Relies on the
// CHK_ values rising with severity; an array without elements gives CHK_OK.
int WorstOf(int count, auto checkElement)
{
    int worst = CHK_OK;
    for (int index = 0; index < count; ++index) {
        worst = std::max(worst, checkElement(index));
    }
    return worst;
}

// Elements beyond the end of the defaults get 0, which the element's check then validates like any
// other default. Called for good elements too, so a list that is too short is noticed even when
// nothing needs repair.
std::uint8_t DefaultAt(ValueList<std::uint8_t> defs, int index)
{
    return ASSERT(index < defs.Size()) ? defs[index] : 0;
}

}  // namespace

int CActuate::BoolCheck(Ref<std::uint8_t> value, bool init, std::uint8_t def)
{
    const auto isValid = [](std::uint8_t flag) { return flag <= 1; };
    return Check(value, init, def, isValid, [&] {
        SYSTEM_ERROR("BoolCheck: init out of range!");
        ERROR_LOG(" value = 0x%x\n", def);
        ActuateHold();
        return 0;
    });
}

int CActuate::BIndexCheck(Ref<std::uint8_t> value, std::uint8_t maxVal, bool init, std::uint8_t def)
{
    return CheckIndex(value, maxVal, init, def);
}

int CActuate::WIndexCheck(Ref<std::uint16_t> value, std::uint16_t maxVal, bool init, std::uint16_t def)
{
    return CheckIndex(value, maxVal, init, def);
}

int CActuate::DIndexCheck(Ref<std::uint32_t> value, std::uint32_t maxVal, bool init, std::uint32_t def)
{
    return CheckIndex(value, maxVal, init, def);
}

int CActuate::FloatCheck(Ref<float> value, float minVal, float maxVal, bool init, float def)
{
    ASSERT_TEXT(maxVal > minVal, "max > min");
    // For a range of 0 to 100 this is 0.001: a stored -0.0005 passes and is kept as it is, not
    // clamped.
    const float tolerance = (maxVal - minVal) / kFloatToleranceDivisor;
    // A NaN fails both comparisons and so is replaced like a value out of range.
    const auto isValid = [&](float number) {
        return number >= minVal - tolerance && number <= maxVal + tolerance;
    };
    return Check(value, init, def, isValid, [&] { return minVal; });
}

int CActuate::BEnumCheck(Ref<std::uint8_t> value, ValueList<std::uint8_t> list, bool init, std::uint8_t def)
{
    return CheckListed(__func__, value, list, init, def);
}

int CActuate::WEnumCheck(Ref<std::uint16_t> value, ValueList<std::uint16_t> list, bool init,
                         std::uint16_t def)
{
    return CheckListed(__func__, value, list, init, def);
}

int CActuate::AnalogCheck(Ref<std::int16_t> value, Range range, bool init, std::int16_t def)
{
    const auto isValid = [&](int number) { return number >= range.min && number <= range.max; };
    return Check(value, init, def, isValid, [&] { return range.min; });
}

int CActuate::BinaryTimeCheck(TBinaryTime& value, bool init, const TBinaryTime& def)
{
    // Does not go through Check(): the default is taken without a test, so CHK_INIT_NOK cannot
    // occur here.
    if (!init && value.IsValid()) {
        return CHK_OK;
    }
    value = def;
    return init ? CHK_INIT_OK : CHK_NOK;
}

int CActuate::BoolArrayCheck(ArrayRef<std::uint8_t> array, bool init, std::uint8_t def)
{
    // array[i] refers to the element itself, so a repair lands in the array.
    return WorstOf(array.Size(), [&](int i) { return BoolCheck(array[i], init, def); });
}

int CActuate::BoolArrayCheck(ArrayRef<std::uint8_t> array, bool init, ValueList<std::uint8_t> defs)
{
    return WorstOf(array.Size(), [&](int i) { return BoolCheck(array[i], init, DefaultAt(defs, i)); });
}

int CActuate::BIndexArrayCheck(ArrayRef<std::uint8_t> array, std::uint8_t maxVal, bool init, std::uint8_t def)
{
    return WorstOf(array.Size(), [&](int i) { return BIndexCheck(array[i], maxVal, init, def); });
}

int CActuate::BIndexArrayCheck(ArrayRef<std::uint8_t> array, std::uint8_t maxVal, bool init,
                               ValueList<std::uint8_t> defs)
{
    return WorstOf(array.Size(),
                   [&](int i) { return BIndexCheck(array[i], maxVal, init, DefaultAt(defs, i)); });
}

int CActuate::BEnumArrayCheck(ArrayRef<std::uint8_t> array, ValueList<std::uint8_t> list, bool init,
                              std::uint8_t def)
{
    return WorstOf(array.Size(), [&](int i) { return BEnumCheck(array[i], list, init, def); });
}

int CActuate::BEnumArrayCheck(ArrayRef<std::uint8_t> array, ValueList<std::uint8_t> list, bool init,
                              ValueList<std::uint8_t> defs)
{
    return WorstOf(array.Size(), [&](int i) { return BEnumCheck(array[i], list, init, DefaultAt(defs, i)); });
}

int CActuate::AnalogArrayCheck(ArrayRef<std::int16_t> array, Range range, bool init, std::int16_t def)
{
    return WorstOf(array.Size(), [&](int i) { return AnalogCheck(array[i], range, init, def); });
}

}  // namespace mixer
