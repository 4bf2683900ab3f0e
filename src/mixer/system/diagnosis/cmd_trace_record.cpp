#include "mixer/system/diagnosis/cmd_trace_record.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr int kArgClassShift = 5;
constexpr std::uint8_t kCountMask = 0x1F;  // all set: the count follows in 16 bits

}  // namespace

std::size_t _TCmdTraceEntry::Length() const
{
    ByteReader reader(msgBytes);
    const std::size_t count = reader.U8() & kCountMask;
    return count == kCountMask ? 1 + sizeof(std::uint16_t) + reader.U16() : 1 + count;
}

ByteSpan _TCmdTraceEntry::HeldBytes() const
{
    return ByteSpan(msgBytes).first(std::min(Length(), msgBytes.size()));
}

const char* _TCmdTraceEntry::ArgClassStr(bool longForm) const
{
    static constexpr std::array kLongNames{"reserved", "set abs ", "inc     ", "read    ",
                                           "answer  ", "set intp", "inc intp", "event   "};
    static constexpr std::array kShortNames{"rs", "sa", "ic", "rd", "an", "si", "ii", "ev"};
    return (longForm ? kLongNames : kShortNames)[msgBytes.front() >> kArgClassShift];
}

}  // namespace mixer
