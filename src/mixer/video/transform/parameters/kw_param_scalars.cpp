/*
 * Applies messages and timeline data to single numbers, on/off bytes, operation codes and whole
 * snapshots. For numbers and on/off bytes, actuate sorts the message by argument class and stores
 * a result read from it only while the reader is still Ok, so a message that is too short leaves
 * the value as it was. Numbers are brought within m_Min and m_Max on the way. The return value
 * steers what follows: KWP_DONE ends the work here, while KWP_OWNER_OPERATION passes it to the
 * owner, which can read the stored operand or mode.
 */
#include "mixer/video/transform/parameters/kw_param_scalars.h"
#include "platform/io/console.h"

#include <cstdio>
#include <cstring>

namespace mixer {
namespace {

// An answer carries a whole value, so the parameters here store it just as they store a set.
bool IsAbsolute(EArgClass argClass)
{
    return IsSetClass(argClass) || argClass == AC_ANSWER;
}

}  // namespace

int CKWParamFloat::actuate(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    float value = 0.0F;
    if (IsAbsolute(msg.argumentClass)) {
        value = reader.F32();
    } else if (IsStepClass(msg.argumentClass)) {
        // A step of 512 adds 0.5, and the 16 bits reach from -32 to just under 32 in one message.
        value = m_Val.Get() + static_cast<float>(reader.I16()) / 1024.0F;
    } else {
        return KWP_DONE;
    }
    // The test comes before Clamped, whose two comparisons are both false for a NaN and would let
    // it through to the record.
    if (!reader.Ok() || !Finite(value, "CKWParamFloat")) {
        return KWP_DONE;
    }
    m_Val.Set(Clamped(value));
    return KWP_DONE;
}

int CKWParamUInt32::actuate(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    std::int64_t value = 0;
    if (IsAbsolute(msg.argumentClass)) {
        value = reader.U32();
    } else if (IsStepClass(msg.argumentClass)) {
        // With the step's sign and without wrapping: below zero counts as below the minimum.
        value = std::int64_t{m_Val.Get()} + reader.I16();
    } else {
        return KWP_DONE;
    }
    if (!reader.Ok()) {
        return KWP_DONE;
    }
    // With 3 stored, a step of -5 gives -2 and ends at m_Min; 32 unsigned bits would hold
    // 4294967294 instead and count as too large.
    if (value < std::int64_t{m_Min}) {
        m_Val.Set(m_Min);
    } else if (value > std::int64_t{m_Max}) {
        m_Val.Set(m_Max);
    } else {
        m_Val.Set(static_cast<std::uint32_t>(value));
    }
    return KWP_DONE;
}

int CKWParamUInt16::actuate(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    if (IsAbsolute(msg.argumentClass)) {
        const std::uint16_t value = reader.U16();
        if (reader.Ok()) {
            m_Val.Set(Clamped(value));
        }
        return KWP_DONE;
    }
    if (!IsStepClass(msg.argumentClass)) {
        return KWP_DONE;
    }
    const std::int32_t step = reader.I16();
    if (!reader.Ok()) {
        return KWP_DONE;
    }
    const std::int32_t sum = std::int32_t{m_Val.Get()} + step;
    std::int32_t result = sum;
    // A wrapping step lands on the opposite end however far it overshoots: in 0 .. 359, 350 plus
    // 20 gives 0, not 10. The sign of the step counts too: a stored 500 stepped by -10 is still
    // above the range, but moves down to 359 instead of jumping to 0.
    if (m_Wrap && step < 0 && sum < m_Min) {
        result = m_Max;
    } else if (m_Wrap && step >= 0 && sum > m_Max) {
        result = m_Min;
    } else if (sum < m_Min) {
        result = m_Min;
    } else if (sum > m_Max) {
        result = m_Max;
    }
    m_Val.Set(static_cast<std::uint16_t>(result));
    return KWP_DONE;
}

int CKWParamByteEnum::actuate(CVideoObjectMsg& msg)
{
    return Apply(msg, 0);
}

// Both the value byte and the 16-bit step are read after the skipped bytes, so the variants differ
// only in skip.
int CKWParamByteEnum::Apply(const CVideoObjectMsg& msg, std::size_t skip)
{
    ByteReader reader = msg.Reader();
    reader.Skip(skip);
    if (IsAbsolute(msg.argumentClass)) {
        const std::uint8_t value = reader.U8();
        if (reader.Ok()) {
            m_Val.Set(Clamped(value));
        }
        return KWP_DONE;
    }
    if (!IsStepClass(msg.argumentClass)) {
        return KWP_DONE;
    }
    const std::int16_t step = reader.I16();
    if (!reader.Ok()) {
        return KWP_DONE;
    }
    // Narrowing can turn 255 + 32767 into a negative sum, which ends at m_Min just as a sum past
    // the top does.
    const auto sum = static_cast<std::int16_t>(m_Val.Get() + step);
    // A step down stops at the first value: in 0 .. 3, a step of -1 leaves 0 at 0.
    if (sum < m_Min) {
        m_Val.Set(m_Min);
    } else if (sum > m_Max) {
        // Past the last value the enumeration starts again from its first.
        m_Val.Set(m_Min);
    } else {
        m_Val.Set(static_cast<std::uint8_t>(sum));
    }
    return KWP_DONE;
}

// An outlying timeline value goes to the nearer limit, not round as a step does: in 0 .. 3 a 9 is
// stored as 3.
void CKWParamByteEnum::setValC(CADT& holder)
{
    std::uint8_t value = 0;
    m_Val.Set(Clamped(holder.getVal(value)));
}

int CKWParamBool::actuate(CVideoObjectMsg& msg)
{
    // The step's argument is not read, so its size and sign do not matter and a message without
    // one toggles too.
    if (IsStepClass(msg.argumentClass)) {
        Toggle();
        return KWP_DONE;
    }
    if (!IsAbsolute(msg.argumentClass)) {
        return KWP_DONE;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t value = reader.U8();
    if (reader.Ok()) {
        m_Val.Set(value);
    }
    return KWP_DONE;
}

int CKWParamBool::feedback(CVideoObjectMsg& msg, _TCmdDestObj& dest)
{
    AnswerEach(msg, dest, std::int32_t{m_Val.Get()});
    return KWP_DONE;
}

void CKWParamBool::setVal(CADT& holder)
{
    std::uint8_t value = 0;
    m_Val.Set(holder.getVal(value));
}

void CKWParamBool::dump()
{
    os::printf("CKWParamBool: m_Val=%d\n", getVal() ? 1 : 0);
}

int CKWParamBool1::actuate(CVideoObjectMsg& msg)
{
    if (IsStepClass(msg.argumentClass)) {
        Toggle();
        return KWP_DONE;
    }
    if (!IsAbsolute(msg.argumentClass)) {
        return KWP_DONE;
    }
    ByteReader reader = msg.Reader();
    reader.Skip(1);
    const std::uint8_t value = reader.U8();
    if (reader.Ok()) {
        // A 5 is stored as 1, so that the next toggle gives 0.
        m_Val.Set(value != 0 ? 1 : 0);
    }
    return KWP_DONE;
}

int CKWParamOpByBool::actuate(CVideoObjectMsg& msg)
{
    if (IsAbsolute(msg.argumentClass)) {
        ByteReader reader = msg.Reader();
        const std::uint8_t value = reader.U8();
        if (reader.Ok()) {
            m_Val.Set(value);
        }
    }
    // Returned even when the class is not absolute or the operand is missing; the owner then meets
    // the operand stored before.
    return KWP_OWNER_OPERATION;
}

void CKWParamOpByBool::dump()
{
    os::printf("CKWParamOpByBool: m_Val=%d\n", getVal() ? 1 : 0);
}

int CKWParamOpByMode::actuate(CVideoObjectMsg& msg)
{
    // A message without its mode asks for no operation: the last mode is not carried out again.
    ByteReader reader = msg.Reader();
    // Read as signed, so a byte of 0xFF is mode -1; the argument class plays no part.
    const std::int8_t mode = reader.I8();
    if (!reader.Ok()) {
        return KWP_DONE;
    }
    m_Val = mode;
    return KWP_OWNER_OPERATION;
}

void CKWParamOpByMode::dump()
{
    os::printf("CKWParamOpByMode: m_Val=%d\n", static_cast<int>(m_Val));
}

int CKWParamSnapshot::check(CVideoObjectMsg& msg)
{
    msg.result = CHK_NONE;
    return KWP_DONE;
}

// Takes 0 to m_Size bytes. A shorter snapshot overwrites only the start of the record and leaves
// the rest as it was; a refused one changes nothing and does not run m_afterCopy.
void CKWParamSnapshot::setVal(CADTBuf& holder)
{
    std::int16_t length = 0;
    const std::uint8_t* const bytes = holder.getBuf(length);
    if (bytes == nullptr) {
        os::printf("ERROR:CKWParamSnapshot::setVal with NULL pTemp\n");
        return;
    }
    // Must precede the cast to size_t, where -1 would become a huge count for memmove.
    if (length < 0) {
        os::printf("ERROR CKWParamSnapshot::setVal with effect snapshot size = %d < 0\n", length);
        return;
    }
    if (length > m_Size) {
        os::printf("ERROR CKWParamSnapshot::setVal with effect snapshot size = %d > workbuf size==%d\n",
                   length, m_Size);
        return;
    }
    std::memmove(m_pData, bytes, static_cast<std::size_t>(length));
    // The callback is optional, and calling an empty std::function throws.
    if (m_afterCopy) {
        m_afterCopy();
    }
}

void CKWParamSnapshot::dump()
{
    os::printf("CKWParamSnapshot::dump() m_pData=%p m_Size=%d\n", static_cast<void*>(m_pData), m_Size);
}

void CKWParamIndexed::dump()
{
    os::printf("CKWParamIndexed: m_NumItems=%d, m_pVals=%lu, m_Size=%d\n", m_NumItems,
               static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(m_pVals)), m_Size);
}

}  // namespace mixer
