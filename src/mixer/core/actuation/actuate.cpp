// The actuator's apply operations for numbers.
#include "mixer/core/actuation/actuate.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/actuation/interpolator.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"

#include <algorithm>
#include <cmath>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugValues = 0x10;
constexpr std::uint8_t kInterpolationFields = 4;

// The panel object that gives its operator a sign when a knob passes a mark.
constexpr _TCmdDestObj kPanelMarks{0x21, 0x01};
constexpr std::uint8_t kMarkKeyword = 2;
constexpr int kWidestMarkedRange = 4096;

// Adds a step and keeps the result between min and max, by stopping at the limit or by going
// round. The 64-bit types leave room for a full 32-bit value plus a step. Clamped uses it with a
// step of 0.
std::int64_t Stepped(std::int64_t current, std::int64_t step, std::int64_t min, std::int64_t max, Wrap wrap)
{
    // With max below min the size would be zero or negative, so wrapping is left out and the
    // result is min.
    if (wrap == Wrap::No || max < min) {
        return std::max(min, std::min(current + step, max));
    }
    const std::int64_t size = max - min + 1;
    // Adding size turns a negative remainder positive: in 0 to 9, 2 with step -5 gives -3, then 7.
    return min + ((current - min + step) % size + size) % size;
}

std::int64_t Clamped(std::int64_t value, std::int64_t min, std::int64_t max)
{
    return Stepped(value, 0, min, max, Wrap::No);
}

// An unlisted value steps from the first position.
template <typename T>
T SteppedInList(T current, T step, ValueList<T> list, Wrap wrap)
{
    const int position = std::max(list.Find(current), 0);
    // Steps travel in the unsigned type of the value, so a byte of 255 is read as -1. The step
    // counts positions, not values.
    const auto signedStep = static_cast<std::make_signed_t<T>>(step);
    return list[static_cast<int>(Stepped(position, signedStep, 0, list.Size() - 1, wrap))];
}

std::uint16_t Nearest(std::uint16_t value, ValueList<std::uint16_t> list)
{
    // The list must hold at least one value. On a tie the earlier entry stays: 15 with the list
    // 10, 20 gives 10.
    std::uint16_t best = list[0];
    for (int position = 1; position < list.Size(); ++position) {
        if (std::abs(list[position] - value) < std::abs(best - value)) {
            best = list[position];
        }
    }
    return best;
}

void ReportUnsupportedClass(const char* operation, EArgClass ac)
{
    CErrorBox::GetInstance()->SystemError(__FILE__, __LINE__, operation, "argument class not supported!");
    ERROR_LOG("0x%02x\n", ac);
    ActuateHold();
}

bool IsElement(const char* operation, int index, int size)
{
    if (index >= 0 && index < size) {
        return true;
    }
    CErrorBox::GetInstance()->SystemError(__FILE__, __LINE__, operation, "illegal index!");
    ActuateHold();
    return false;
}

bool PassesMark(int before, int after, Range range, Wrap wrap)
{
    if (range.max - range.min > kWidestMarkedRange) {
        return false;
    }
    const int middle = (range.min + range.max) / 2;
    // At a limit the mark is sent even if the value did not move, so pushing on against the end
    // repeats it. With wrapping a limit is no end, and only the middle counts.
    const bool atLimit = wrap == Wrap::No && (after == range.min || after == range.max);
    return atLimit || (std::min(before, after) <= middle && middle <= std::max(before, after));
}

void SendMark(const sockaddr_in& sender)
{
    CCommandSender().Send(Route::Sender, AC_EVENT, kPanelMarks, kMarkKeyword, sender.sin_addr.s_addr);
}

}  // namespace

[[gnu::noinline]] void ActuateHold()
{
    // With noinline, the empty asm keeps calls to this function from being optimised away, so one
    // breakpoint here catches the errors that these operations report.
    asm volatile("");
}

CActuate::CActuate()
{
    // The slots are filled before the field tick is connected, because PeriodicActuate uses each
    // pointer without a test.
    for (auto& interpolator : m_interpolators) {
        interpolator = std::make_unique<CInterpolator>(kInterpolationFields);
    }
    Listen<&CActuate::PeriodicActuate>(SystemEvent::FieldTick, this);
}

CActuate::~CActuate()
{
    StopListening<&CActuate::PeriodicActuate>(SystemEvent::FieldTick, this);
}

void CActuate::PeriodicActuate()
{
    for (const auto& interpolator : m_interpolators) {
        if (interpolator->IsBusy()) {
            interpolator->PeriodicIntpolDec();
        }
    }
}

bool CActuate::IgnoresAnswer(EArgClass ac, const char* operation) const
{
    if (ac == AC_ANSWER && m_debugLevel > 1 && Debugs(kDebugValues)) {
        DebugPrint("CActuate::%s called with AC_ANSWER\n", operation);
    }
    return ac == AC_ANSWER;
}

void CActuate::Trace(const char* operation, double value, EArgClass ac, double result) const
{
    if (Debugs(kDebugValues)) {
        DebugPrint("CActuate::%s value=%.10g ac=%d result=%.10g\n", operation, value, ac, result);
    }
}

std::uint8_t CActuate::Bool(Ref<std::uint8_t> dest, std::uint8_t value, EArgClass ac)
{
    if (IgnoresAnswer(ac, __func__)) {
        return dest.Get();
    }
    if (IsSetClass(ac)) {
        dest.Set(value != 0);
    } else if (IsStepClass(ac)) {
        // A step toggles, whatever its size or sign, while a set stores 0 or 1 for any value.
        dest.Set(dest.Get() == 0);
    }
    Trace(__func__, value, ac, dest.Get());
    return dest.Get();
}

TBinaryTime& CActuate::BinaryTime(TBinaryTime& dest, const TBinaryTime& value, EArgClass ac)
{
    if (IgnoresAnswer(ac, __func__)) {
        return dest;
    }
    if (IsSetClass(ac)) {
        dest = value;
    } else if (IsStepClass(ac)) {
        // The sum wraps at midnight, so a step back can be given as a day less that step:
        // 23:59:59:49 at rate 50 goes one field back.
        dest += value;
    }
    Trace(__func__, value.Fields(), ac, dest.Fields());
    return dest;
}

// Shared by BIndex, WIndex and DIndex. Sets clamp the value as an unsigned number, while steps
// read the same bits as signed: in a range of 0 to 9 a byte of 255 sets 9, but steps back by 1.
template <typename T>
T CActuate::ApplyIndex(const char* operation, Ref<T> dest, T value, EArgClass ac, std::int64_t min,
                       std::int64_t max, Wrap wrap)
{
    if (IgnoresAnswer(ac, operation)) {
        return dest.Get();
    }
    if (IsSetClass(ac)) {
        dest.Set(static_cast<T>(Clamped(value, min, max)));
    } else if (IsStepClass(ac)) {
        dest.Set(
            static_cast<T>(Stepped(dest.Get(), static_cast<std::make_signed_t<T>>(value), min, max, wrap)));
    } else if (ac != AC_READ) {
        // A read falls through and returns the value; what is neither set, step, answer nor read
        // is reported and changes nothing.
        ReportUnsupportedClass(operation, ac);
    }
    Trace(operation, value, ac, dest.Get());
    return dest.Get();
}

std::uint8_t CActuate::BIndex(Ref<std::uint8_t> dest, std::uint8_t value, EArgClass ac, Range range,
                              Wrap wrap)
{
    return ApplyIndex(__func__, dest, value, ac, range.min, range.max, wrap);
}

std::uint16_t CActuate::WIndex(Ref<std::uint16_t> dest, std::uint16_t value, EArgClass ac,
                               std::uint16_t maxVal, Wrap wrap)
{
    return ApplyIndex(__func__, dest, value, ac, 0, maxVal, wrap);
}

std::uint32_t CActuate::DIndex(Ref<std::uint32_t> dest, std::uint32_t value, EArgClass ac,
                               std::uint32_t maxVal, Wrap wrap)
{
    return ApplyIndex(__func__, dest, value, ac, 0, maxVal, wrap);
}

float CActuate::Float(Ref<float> dest, float value, EArgClass ac, float minVal, float maxVal)
{
    if (ac == AC_RESERVED || ac == AC_EVENT) {
        ReportUnsupportedClass(__func__, ac);
    } else if (ac != AC_READ) {
        const float wanted = IsStepClass(ac) ? dest.Get() + value : value;
        // A NaN passes every comparison with a limit, and would then spread through all that is calculated
        // from it.
        if (!std::isnan(wanted)) {
            // An infinite value ends at a limit. Should dest already hold a NaN, steps cannot
            // leave it, but a set with a number can.
            dest.Set(std::max(minVal, std::min(wanted, maxVal)));
        }
    }
    Trace(__func__, value, ac, dest.Get());
    return dest.Get();
}

std::uint8_t CActuate::BEnum(Ref<std::uint8_t> dest, std::uint8_t value, EArgClass ac,
                             ValueList<std::uint8_t> list, Wrap wrap)
{
    if (IgnoresAnswer(ac, __func__)) {
        return dest.Get();
    }
    // An unlisted value is dropped here, whereas WEnum takes the nearest. Steps go by position: in
    // 1, 2, 4, 8 a step of 2 from 2 gives 8.
    if (IsSetClass(ac) && list.Find(value) >= 0) {
        dest.Set(value);
    } else if (IsStepClass(ac)) {
        dest.Set(SteppedInList(dest.Get(), value, list, wrap));
    }
    Trace(__func__, value, ac, dest.Get());
    return dest.Get();
}

std::uint16_t CActuate::WEnum(Ref<std::uint16_t> dest, std::uint16_t value, EArgClass ac,
                              ValueList<std::uint16_t> list, Wrap wrap)
{
    if (IgnoresAnswer(ac, __func__)) {
        return dest.Get();
    }
    if (IsSetClass(ac)) {
        dest.Set(Nearest(value, list));
    } else if (IsStepClass(ac)) {
        dest.Set(SteppedInList(dest.Get(), value, list, wrap));
    }
    Trace(__func__, value, ac, dest.Get());
    return dest.Get();
}

bool CActuate::StartInterpolation(const AnalogAddress& address, std::int16_t current, std::int16_t value,
                                  EArgClass ac)
{
    // A slot that already serves the address is looked for first, so that a second command goes to
    // it instead of putting another slot on the same value.
    auto slot =
        std::ranges::find_if(m_interpolators, [&](const auto& each) { return each->Serves(address); });
    if (slot == m_interpolators.end()) {
        slot = std::ranges::find_if(m_interpolators, [](const auto& each) { return !each->IsBusy(); });
        if (slot == m_interpolators.end()) {
            SYSTEM_ERROR("Interpolator allocation error!");
            ActuateHold();
            // Analog then goes on to its direct branches instead.
            return false;
        }
        if (m_debugLevel > 1 && Debugs(kDebugValues)) {
            DebugPrint("\tnew ipIndex=%x\n", static_cast<unsigned>(slot - m_interpolators.begin()));
        }
    }
    (*slot)->IntpolInc(address, ac, value, current);
    return true;
}

AnalogStatus CActuate::Analog(const AnalogAddress& address, Ref<std::int16_t> dest, std::int16_t value,
                              EArgClass ac, Range range, AnalogOptions options)
{
    if (IgnoresAnswer(ac, __func__)) {
        return AnalogStatus::Ignored;
    }
    // The sign is turned ahead of both the interpolator and the direct step. Set values keep
    // theirs, and so do steps made while InpolActive is true.
    if (options.invert && IsStepClass(ac) && !CInterpolator::InpolActive()) {
        value = static_cast<std::int16_t>(-value);
    }
    const std::int16_t before = dest.Get();
    if ((ac == AC_ABSOLUTE_INTP || ac == AC_INCREMENT_INTP) &&
        StartInterpolation(address, before, value, ac)) {
        return AnalogStatus::Interpolating;
    }
    if (IsSetClass(ac)) {
        dest.Set(static_cast<std::int16_t>(Clamped(value, range.min, range.max)));
    } else if (IsStepClass(ac)) {
        // The step is reduced to less than the size of the range: 250 in 0 to 99 moves by 50, and
        // -250 by -50. The lower limit of 1 keeps the divisor positive for an inverted range.
        const int step = value % std::max(range.max - range.min + 1, 1);
        dest.Set(static_cast<std::int16_t>(Stepped(before, step, range.min, range.max, options.wrap)));
    }
    Trace(__func__, value, ac, dest.Get());
    // An interpolated start has returned above and sends no mark here. Without a sender address
    // there is nowhere to send one.
    if (options.mark && address.sender != nullptr && PassesMark(before, dest.Get(), range, options.wrap)) {
        SendMark(*address.sender);
    }
    return AnalogStatus::Applied;
}

std::uint8_t CActuate::BoolArray(ArrayRef<std::uint8_t> array, int index, std::uint8_t value, EArgClass ac)
{
    if (!IsElement(__func__, index, array.Size())) {
        ERROR_LOG("index=%i, size=%i, ac=%i \n", index, array.Size(), ac);
        return 0;
    }
    return Bool(array[index], value, ac);
}

std::uint8_t CActuate::BIndexArray(ArrayRef<std::uint8_t> array, int index, std::uint8_t value, EArgClass ac,
                                   std::uint8_t maxVal, Wrap wrap)
{
    // An illegal index gives 0, which the caller cannot tell from a stored 0.
    return IsElement(__func__, index, array.Size()) ? BIndex(array[index], value, ac, {0, maxVal}, wrap) : 0;
}

std::uint8_t CActuate::BEnumArray(ArrayRef<std::uint8_t> array, int index, std::uint8_t value, EArgClass ac,
                                  ValueList<std::uint8_t> list, Wrap wrap)
{
    return IsElement(__func__, index, array.Size()) ? BEnum(array[index], value, ac, list, wrap) : 0;
}

AnalogStatus CActuate::AnalogArray(_TCmdDestObj cdCo, Keyword keyword, ArrayRef<std::int16_t> array,
                                   int index, std::int16_t value, EArgClass ac, Range range, Wrap wrap)
{
    // Tested before the index, so that an answer with an illegal index raises no error box.
    if (IgnoresAnswer(ac, __func__)) {
        return AnalogStatus::Ignored;
    }
    if (!IsElement(__func__, index, array.Size())) {
        ERROR_LOG("   index=0x%x,  size=0x%x\n", index, array.Size());
        return AnalogStatus::Ignored;
    }
    // The index goes into the address by which StartInterpolation looks for a slot.
    return Analog({cdCo, keyword, index}, array[index], value, ac, range, {.wrap = wrap});
}

}  // namespace mixer
