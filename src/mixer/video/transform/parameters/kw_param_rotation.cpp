/*
 * Turns relative messages into rotations of a stored quaternion, and keeps a path record of
 * tension, continuity, bias, type and hold. Both rotation entries vet the index, refuse absolute
 * sets and pass the rest to Step, which multiplies, fixes the sign and normalizes. The path
 * parameter clamps what a message stores and tells the owner, by its answer, whether an operation
 * remains to be done. In both classes check repairs the stored value and reports the repair in
 * msg.result.
 */
#include "mixer/video/transform/parameters/kw_param_rotation.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace mixer {
namespace {

constexpr float kWrapLimit = 0.49998F;

// The field of a path record that an index names, 0 to 2 for the three floats.
Le<float>& Tcb(CTLPathTCB& path, int field)
{
    // Gives a reference, so callers read and write through it. Any field other than 0 and 1 yields
    // the bias, so the caller has to keep to the range.
    return field == 0 ? path.mTension : (field == 1 ? path.mContinuity : path.mBias);
}

// A NaN is not caught by the clamp, which is why new values go through Finite first.
float ClampTcb(float value)
{
    return std::clamp(value, -CTLPathTCB::kLimit, CTLPathTCB::kLimit);
}

}  // namespace

CVectorQuat CKWParamQuaternion::getVal() const
{
    return CVectorQuat(m_Val[0].Get(), m_Val[1].Get(), m_Val[2].Get(), m_Val[3].Get());
}

void CKWParamQuaternion::Store(const CVectorQuat& value)
{
    for (int i = 0; i < 4; ++i) {
        m_Val[i].Set(value[i]);
    }
}

// Accepts the three indexes after m_IndexBase: with a base of 4, bytes 5, 6 and 7 are axes 1, 2
// and 3. The difference is signed, so a byte below the base is refused as well.
int CKWParamQuaternion::actuate(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t first = reader.U8();
    if (!reader.Ok()) {
        return KWP_DONE;
    }
    const int index = int{first} - m_IndexBase;
    if (index <= 0 || index > 3) {
        os::printf("CKWParamQuaternion::actuate() illegal paramIndex =%d, index=%d\n",
                   int{static_cast<std::int8_t>(first)}, index);
        return KWP_DONE;
    }
    if (IsSetClass(msg.argumentClass)) {
        os::printf("ERROR: should have called mIndx3DSourceParamsPtr for absolute set\n");
        return KWP_DONE;
    }
    return Step(msg, index, false);
}

// The axes lie one index higher than in actuate: with a base of 4, byte 6 is axis 1 and byte 5 is
// refused. The step is applied on the other side of the stored rotation.
int CKWParamQuaternion::actuateSource(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t first = reader.U8();
    if (!reader.Ok()) {
        return KWP_DONE;
    }
    const int index = int{first} - m_IndexBase - 1;
    if (index <= 0 || index > 3) {
        os::printf("CKWParamQuaternion::actuate() illegal paramIndex =%d, index=%d\n",
                   int{static_cast<std::int8_t>(first)}, index);
        return KWP_DONE;
    }
    if (IsSetClass(msg.argumentClass)) {
        os::printf("ERROR: rotate cannot be set absolute in source space since it must end up being zero\n");
        return KWP_DONE;
    }
    return Step(msg, index, true);
}

// Expects an index already checked to be 1 to 3; anything else would turn about Z. Classes other
// than steps are dropped silently.
int CKWParamQuaternion::Step(CVideoObjectMsg& msg, int index, bool before)
{
    if (!IsStepClass(msg.argumentClass)) {
        return KWP_DONE;
    }
    // This reader starts at the beginning of the data again, so the index byte has to be skipped
    // before the count.
    ByteReader reader = msg.Reader();
    reader.Skip(1);
    const std::int16_t steps = reader.I16();
    if (!reader.Ok()) {
        return KWP_DONE;
    }
    // A count of 256 gives an angle of 0.25.
    const float angle = static_cast<float>(steps) / 1024.0F;
    CVectorQuat step;
    // The axes come in the order Y, X, Z, and the last two turn with the sign reversed.
    if (index == 1) {
        step.setFromEulerYRot(angle);
    } else if (index == 2) {
        step.setFromEulerXRot(-angle);
    } else {
        step.setFromEulerZRot(-angle);
    }
    const CVectorQuat value = getVal();
    // Quaternion products do not commute, so the side matters: a source step goes on the right of
    // the stored value, an ordinary one on the left.
    CVectorQuat rotated = before ? value * step : step * value;
    // The stored w is never negative: -q is the same orientation.
    if (rotated[3] < 0) {
        // For example, (0, 0, 0.6, -0.8) becomes (0, 0, -0.6, 0.8).
        rotated = -rotated;
    }
    // Each product adds a little rounding error, which would build up over many steps and pull the
    // length away from 1.
    rotated.normalize();
    Store(rotated);
    return KWP_DONE;
}

int CKWParamQuaternion::check(CVideoObjectMsg& msg)
{
    CVectorQuat value = getVal();
    int result = msg.bfd.andInit ? CHK_INIT_OK : CHK_OK;
    if (!AllFinite(value, 4)) {
        // No length brings such a rotation back, and every step would keep it as it is.
        Store(CVectorQuat());
        msg.result = msg.bfd.andInit ? CHK_INIT_NOK : CHK_NOK;
        return KWP_DONE;
    }
    // A true answer counts as a failed check. At initialization the corrected rotation is then
    // dropped for the identity; in a later check it is kept and stored.
    if (value.normalize()) {
        if (msg.bfd.andInit) {
            value.setIdent();
            result = CHK_INIT_NOK;
        } else {
            result = CHK_NOK;
        }
        Store(value);
    }
    msg.result = result;
    return KWP_DONE;
}

// Stores the components as they come, without the sign change and normalizing that Step does; the
// length is left to check.
void CKWParamQuaternion::setVal(CADTMulti& holder)
{
    CVectorQuat value;
    holder.getVal(value);
    if (AllFinite(value, 4)) {
        Store(value);
    }
}

void CKWParamQuaternion::setValC(CADTMulti& /*holder*/)
{
    os::printf("CKWParamQuaternion::setValC NOT IMPLEMENTED YET\n");
}

void CKWParamQuaternion::dump()
{
    const CVectorQuat v = getVal();
    os::printf("CKWParamQuaternion: m_Val=%g\t%g\t%g\t%g\n", double{v[0]}, double{v[1]}, double{v[2]},
               double{v[3]});
}

// In double precision: the float sum of a large angle and half a turn can round to the next whole turn.
float CKWParamQuaternion::constrainQuatInput(float value)
{
    double v = value;
    if (v > 0.5) {
        // Takes off whole turns: 0.75 gives trunc(1.25) = 1 and so -0.25, and -0.75 gives 0.25. An
        // infinite input ends as NaN and a NaN passes through, so the result is finite only for a
        // finite input.
        v -= std::trunc(v + 0.5);
    } else if (v < -0.5) {
        v -= std::trunc(v - 0.5);
    }
    const double limit = kWrapLimit;
    // Keeps the result just short of half a turn either way: 0.5 becomes 0.49998, and 1.5, which
    // wraps to -0.5, becomes -0.49998.
    if (v > limit && v <= 0.5) {
        v = limit;
    } else if (v < -limit && v >= -0.5) {
        v = -limit;
    }
    return static_cast<float>(v);
}

int CKWParamPathTCB::actuate(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t index = reader.U8();
    if (!reader.Ok()) {
        return KWP_DONE;
    }
    // Depends on the index alone, so the owner's operation is asked for even when the argument is
    // refused or the index is illegal.
    const int answer = index > kPathHold ? KWP_OWNER_OPERATION : KWP_DONE;
    if (index >= kPathIndexEnd) {
        os::printf(" illegal paramIndx in CKWParamPathTCB::actuate =%d\n", int{index});
        return answer;
    }
    // Indexes above kPathGroupOffset name the same fields again: the offset plus 2 writes field 2.
    // Those between kPathHold and the offset, the offset included, store nothing here and are left
    // to the owner.
    const int field = index > kPathGroupOffset ? index - kPathGroupOffset : index;
    const bool wholeRange = index <= kPathHold || index > kPathGroupOffset;
    const EArgClass argClass = msg.argumentClass;

    if (IsSetClass(argClass) || argClass == AC_ANSWER) {
        if (index == kPathAll) {
            if (msg.GetDataSize() < 1 + sizeof(CTLPathTCB)) {
                os::printf("ERROR: CKWParamPathTCB msg.GetDataSize()==%u and (sizeof(CTLPathTCB)+1)==%d\n",
                           msg.GetDataSize(), static_cast<int>(1 + sizeof(CTLPathTCB)));
            } else {
                // Copied to a local record first, so one float that is not finite leaves m_Val
                // entirely unchanged.
                CTLPathTCB path;
                std::memcpy(&path, reader.Bytes(sizeof path).data(), sizeof path);
                for (int f = 0; f < 3; ++f) {
                    if (!Finite(Tcb(path, f), "CKWParamPathTCB")) {
                        return answer;
                    }
                }
                m_Val = path;
            }
            // Also runs after a message that was too short, when it brings the record that stands
            // within its limits.
            for (int f = 0; f < 3; ++f) {
                Tcb(m_Val, f) = ClampTcb(Tcb(m_Val, f));
            }
            if (m_Val.mPathType > CTLPathTCB::kMaxPathType) {
                m_Val.mPathType = CTLPathTCB::kFactoryPathType;
            }
            return answer;
        }
        if (!wholeRange) {
            return answer;
        }
        // Fields count from 1 here, since kPathAll has already returned, while Tcb counts from 0.
        if (field <= kPathBias) {
            const float value = reader.F32();
            if (reader.Ok() && Finite(value, "CKWParamPathTCB")) {
                Tcb(m_Val, field - 1) = ClampTcb(value);
            }
        } else if (field == kPathType) {
            const std::uint8_t type = reader.U8();
            if (reader.Ok()) {
                // The timelines look their factors up by the type, so none past the last is stored.
                m_Val.mPathType = type > CTLPathTCB::kMaxPathType ? CTLPathTCB::kFactoryPathType : type;
            }
        } else {
            const std::uint8_t hold = reader.U8();
            if (reader.Ok()) {
                m_Val.mHold = hold != 0 ? 1 : 0;
            }
        }
        return answer;
    }
    // Type and hold have no steps. The lower bound keeps field - 1 from going negative.
    if (IsStepClass(argClass) && wholeRange && field >= kPathTension && field <= kPathBias) {
        const std::int16_t step = reader.I16();
        // A tension of 0.5 with 256 counts asks for 0.75. The sum is used only if the read
        // succeeded.
        const float value = Tcb(m_Val, field - 1) + static_cast<float>(step) / 1024.0F;
        if (reader.Ok() && Finite(value, "CKWParamPathTCB")) {
            Tcb(m_Val, field - 1) = ClampTcb(value);
        }
    }
    return answer;
}

// A float out of range goes to 0 at initialization and to the nearer limit otherwise; a bad path
// type becomes the factory type in both cases. One repair is enough for the NOK verdict.
int CKWParamPathTCB::check(CVideoObjectMsg& msg)
{
    const bool init = msg.bfd.andInit;
    int result = init ? CHK_INIT_OK : CHK_OK;
    for (int f = 0; f < 3; ++f) {
        const float value = Tcb(m_Val, f);
        // Tests for inside, not outside, because a NaN fails both comparisons and so reaches the
        // repair.
        if (value >= -CTLPathTCB::kLimit && value <= CTLPathTCB::kLimit) {
            continue;
        }
        // Not a number counts as below the lower limit.
        Tcb(m_Val, f) = init ? 0.0F : (value > CTLPathTCB::kLimit ? CTLPathTCB::kLimit : -CTLPathTCB::kLimit);
        result = init ? CHK_INIT_NOK : CHK_NOK;
    }
    if (m_Val.mPathType > CTLPathTCB::kMaxPathType) {
        m_Val.mPathType = CTLPathTCB::kFactoryPathType;
        result = init ? CHK_INIT_NOK : CHK_NOK;
    }
    msg.result = result;
    return KWP_DONE;
}

// Sends the complete record, once for each kind of feedback asked for, so a message that asks for
// both gets two answers.
int CKWParamPathTCB::feedback(CVideoObjectMsg& msg, _TCmdDestObj& dest)
{
    AnswerEach(msg, dest, std::uint8_t{0}, m_Val);
    return KWP_DONE;
}

void CKWParamPathTCB::setValC(CADTMulti& /*holder*/)
{
    os::printf("CKWParamPathTCB::setValC NOT IMPLEMENTED YET\n");
}

void CKWParamPathTCB::dump()
{
    os::printf("CKWParamPathTCB: Ten==%g, Cont==%g, Bias==%g, mPathType==%d, mHold==%d\n",
               double{m_Val.mTension}, double{m_Val.mContinuity}, double{m_Val.mBias}, int{m_Val.mPathType},
               int{m_Val.mHold});
}

}  // namespace mixer
