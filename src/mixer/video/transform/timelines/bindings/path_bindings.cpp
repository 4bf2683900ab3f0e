/*
 * Plays, edits and prints keyframes that hold a float vector of one to four components or a
 * rotation, each with an incoming and an outgoing curve quantity and a path record.
 * calcDerivatives works out those two quantities from the neighbouring keyframes and stores them
 * in the keyframe; interpolate only reads them, so it must run again after a value, a path or a
 * neighbour changes. calcZeroPoint takes the offset between the live value and a keyframe, which
 * the relative modes of interpolate then apply. Vectors use sums and Hermite weights, rotations
 * use quaternion products and slerps, and the two otherwise run in parallel.
 */
#include "mixer/video/transform/timelines/bindings/path_bindings.h"

#include "mixer/video/transform/parameters/kw_param.h"
#include "mixer/video/transform/parameters/kw_param_rotation.h"
#include "mixer/video/transform/timelines/bindings/path_changes.h"
#include "mixer/video/transform/timelines/records/tl_snap_shot.h"
#include "platform/io/console.h"

#include <cmath>
#include <cstring>
#include <string>

namespace mixer {
namespace {

constexpr float kOneThird = 0.33333334F;
constexpr float kTwoThirds = 0.6666667F;

// Component i lies at byte 4 * i. The bytes are copied rather than read through a float pointer,
// because a keyframe address need not be aligned for a float.
template <int N>
TVectorF<N> ReadVector(const std::uint8_t* bytes)
{
    TVectorF<N> value;
    for (int i = 0; i < N; ++i) {
        std::memcpy(&value[i], bytes + 4 * i, sizeof(float));
    }
    return value;
}

template <int N>
void WriteVector(std::uint8_t* bytes, const TVectorF<N>& value)
{
    for (int i = 0; i < N; ++i) {
        std::memcpy(bytes + 4 * i, &value[i], sizeof(float));
    }
}

// Keyframes come from effect files, and a curve through huge values can overflow: a value that is no finite
// number would pass every clamp and reach the records and the calculation, so the parameter keeps its value.
template <int N>
bool AllFinite(const TVectorF<N>& value)
{
    for (int i = 0; i < N; ++i) {
        if (!std::isfinite(value[i])) {
            return false;
        }
    }
    return true;
}

CVectorQuat ReadQuat(const std::uint8_t* bytes)
{
    return CVectorQuat(ReadVector<4>(bytes));
}

CTLPathTCB ReadPath(const std::uint8_t* bytes)
{
    CTLPathTCB path;
    std::memcpy(&path, bytes, sizeof(path));
    return path;
}

void WritePath(std::uint8_t* bytes, const CTLPathTCB& path)
{
    std::memcpy(bytes, &path, sizeof(path));
}

// The path of a keyframe from its parameter, and back.
void StoreLivePath(CKWParamPathTCB* param, std::uint8_t* bytes)
{
    // A binding without a path parameter leaves the path bytes of the keyframe as they are.
    if (param == nullptr) {
        return;
    }
    CADTMulti holder;
    param->getVal(holder);
    CTLPathTCB path;
    holder.getVal(path);
    WritePath(bytes, path);
}

void SetLivePath(CKWParamPathTCB* param, const CTLPathTCB& path)
{
    if (param == nullptr) {
        return;
    }
    CADTMulti holder;
    holder.setVal(path);
    param->setVal(holder);
}

// What an edit changed from the old to the new path, carried over to the target's. True when it changed.
bool CarryPathChange(bool relative, const std::uint8_t* now, const std::uint8_t* old, std::uint8_t* target)
{
    // Works on a copy of the target's path and writes it back whether or not the change functions
    // report a change.
    CTLPathTCB targetPath = ReadPath(target);
    const CTLPathTCB newPath = ReadPath(now);
    const CTLPathTCB oldPath = ReadPath(old);
    const bool changed = relative ? addRelativeChange(targetPath, newPath, oldPath)
                                  : addAbsoluteChange(targetPath, newPath, oldPath);
    WritePath(target, targetPath);
    return changed;
}

// Weights of the two chords in one derivative: a for current minus previous, b for next minus
// current.
struct Factors
{
    float a = 0;
    float b = 0;
};

// How much of the chord from the previous and to the next keyframe each derivative takes, by path type.
// Types without an entry (above 4, which no panel can set) come to rest like an eased keyframe.
void PathFactors(const CTLPathTCB& path, Factors& in, Factors& out)
{
    switch (path.mPathType) {
    // Each side follows its own chord, so the stretch between two linear keyframes is straight,
    // while the speed may jump at the keyframe itself.
    case kTLPathLinear:
        in = {1, 0};
        out = {0, 1};
        return;
    // The Kochanek-Bartels weights. With all three values at 0 each weight is 1/2, the mean of
    // both chords; tension 1 makes them all 0, so the curve rests at the keyframe. Tension 0.5,
    // continuity 0 and bias 0.5 give a = 0.5 * 1.5 / 2 = 0.375 and b = 0.5 * 0.5 / 2 = 0.125 on
    // both sides, leaning towards the chord behind.
    case kTLPathCurve: {
        const float t = path.mTension;
        const float c = path.mContinuity;
        const float b = path.mBias;
        in = {(1 - t) * (1 - c) * (1 + b) / 2, (1 - t) * (1 + c) * (1 - b) / 2};
        out = {(1 - t) * (1 + c) * (1 + b) / 2, (1 - t) * (1 - c) * (1 - b) / 2};
        return;
    }
    default:
        in = {};
        out = {};
        return;
    }
}

// The parameter t is not confined to 0 to 1: calcQuatDerivatives passes -1, 1 - tension and 1 +
// continuity, which can run past either end of the arc.
CVectorQuat Slerp(const CVectorQuat& p, const CVectorQuat& q, float t)
{
    CVectorQuat result;
    result.setToSlerp(p, q, t, 0);
    return result;
}

// This equals the inverse only for a unit quaternion, which is why callers bring the rotation to
// unit length first.
CVectorQuat Conjugate(const CVectorQuat& q)
{
    return {-q[0], -q[1], -q[2], q[3]};
}

template <int N>
std::string VectorText(const TVectorF<N>& value)
{
    std::string text;
    for (int i = 0; i < N; ++i) {
        text += os::format("%s%f", i > 0 ? "\t" : "", static_cast<double>(value[i]));
    }
    return text;
}

void PrintPath(const CTLPathTCB& path, bool withHold)
{
    os::printf("mPath.mTension    %f\n", static_cast<double>(path.mTension.Get()));
    os::printf("mPath.mContinuity %f\n", static_cast<double>(path.mContinuity.Get()));
    os::printf("mPath.mBias       %f\n", static_cast<double>(path.mBias.Get()));
    if (withHold) {
        os::printf("mPath.mPathType & hold %u %u\n", path.mPathType, path.mHold);
    } else {
        os::printf("mPath.mPathType   %u\n", path.mPathType);
    }
}

}  // namespace

// The data type is counted up from the one-component type, so the four vector types must stay
// consecutive in eTLBindDataType: N = 3 yields the base value plus 2.
template <int N>
TTLBindFloatPath<N>::TTLBindFloatPath(const CTLDataID& id, CVideoObject* object, std::int16_t index,
                                      CKWParam* param, CKWParamPathTCB* path)
    : CTLBind(id, object, Layout::kSize, index,
              static_cast<eTLBindDataType>(static_cast<int>(eTLBindDataType::kTLFloatXWPathType) + N - 1),
              param, path)
{
}

template <int N>
const char* TTLBindFloatPath<N>::Name()
{
    static const char* const names[] = {"CTLBindFloatXWPath", "CTLBindFloat2XWPath", "CTLBindFloat3XWPath",
                                        "CTLBindFloat4XWPath"};
    return names[N - 1];
}

// The copy is made of the binding passed in, not of this object. The cast is unchecked, so that
// binding must have the same N.
template <int N>
CTLBind* TTLBindFloatPath<N>::newCopy(const CTLBind* from) const
{
    return new TTLBindFloatPath(static_cast<const TTLBindFloatPath&>(*from));
}

template <int N>
typename TTLBindFloatPath<N>::Value TTLBindFloatPath<N>::Live() const
{
    Value value;
    if (mpKWParam == nullptr) {
        return value;
    }
    // One component travels in a CADT and several in a CADTMulti. SetLive and Limited split the
    // same way, and the three must agree on the holder for a given N.
    if constexpr (N == 1) {
        CADT holder;
        mpKWParam->getVal(holder);
        holder.getVal(value[0]);
    } else {
        CADTMulti holder;
        mpKWParam->getVal(holder);
        holder.getVal(value);
    }
    return value;
}

template <int N>
void TTLBindFloatPath<N>::SetLive(const Value& value) const
{
    // Rejecting the whole vector when one component is not finite keeps a half-updated value out
    // of the parameter.
    if (mpKWParam == nullptr || !AllFinite(value)) {
        return;
    }
    if constexpr (N == 1) {
        CADT holder;
        holder.setVal(value[0]);
        mpKWParam->limitPlayedVal(holder);
        mpKWParam->setVal(holder);
    } else {
        CADTMulti holder;
        holder.setVal(value);
        mpKWParam->limitPlayedVal(holder);
        mpKWParam->setVal(holder);
    }
}

// Runs an edited value through the parameter's clampVal without setting the parameter; SetLive
// uses limitPlayedVal for played values instead. Without a parameter there are no limits to apply
// and the value comes back unchanged.
template <int N>
typename TTLBindFloatPath<N>::Value TTLBindFloatPath<N>::Limited(const Value& value) const
{
    Value limited = value;
    if (mpKWParam == nullptr) {
        return limited;
    }
    if constexpr (N == 1) {
        CADT holder;
        holder.setVal(value[0]);
        mpKWParam->clampVal(holder);
        holder.getVal(limited[0]);
    } else {
        CADTMulti holder;
        holder.setVal(value);
        mpKWParam->clampVal(holder);
        holder.getVal(limited);
    }
    return limited;
}

template <int N>
void TTLBindFloatPath<N>::calcDerivatives(CCalcDerivPayload& payload)
{
    if (payload.mpCurrKF == nullptr) {
        if constexpr (N == 1) {
            os::printf("ERROR: NULL mpCurrKF in CTLBindFloatXWPath::calcDerivatives\n");
        } else {
            os::printf("ERROR: NULL mpCurrKF in CTLBindFloat%dXPath::calcDerivatives\n", N);
        }
        return;
    }
    std::uint8_t* current = At(payload.mpCurrKF);
    const Value cur = ReadVector<N>(current + Layout::kValue);
    CTLPathTCB path = ReadPath(current + Layout::kPath);
    // In the other modes the path is adapted to the pause and written back, so the keyframe itself
    // changes and later reads see the adapted path.
    if (payload.mMode != kCalcDerivNormal) {
        changePathForPause(path, payload.mMode);
        WritePath(current + Layout::kPath, path);
    }
    Value prev = payload.mpPrevKF != nullptr ? ReadVector<N>(At(payload.mpPrevKF) + Layout::kValue) : cur;
    Value next = payload.mpNextKF != nullptr ? ReadVector<N>(At(payload.mpNextKF) + Layout::kValue) : cur;
    // At an end of the line the one neighbour stands in for both. For a first keyframe at 0 with
    // the next at 10, the chords become -10 and 10: a curve path with zero tension, continuity and
    // bias cancels them to 0 and starts from rest, while a linear path still leaves with 10. A
    // lone keyframe has itself on both sides and gets zero derivatives.
    if (payload.mpPrevKF == nullptr && payload.mpNextKF != nullptr) {
        prev = next;
    }
    if (payload.mpNextKF == nullptr && payload.mpPrevKF != nullptr) {
        next = prev;
    }
    Factors in;
    Factors out;
    PathFactors(path, in, out);
    Value inD;
    Value outD;
    for (int i = 0; i < N; ++i) {
        inD[i] = (cur[i] - prev[i]) * in.a + (next[i] - cur[i]) * in.b;
        outD[i] = (cur[i] - prev[i]) * out.a + (next[i] - cur[i]) * out.b;
    }
    WriteVector<N>(current + Layout::kIn, inD);
    WriteVector<N>(current + Layout::kOut, outD);
}

// Takes the stored value or a point on the curve to the next keyframe, then hands it to combine,
// which applies the mode. The path parameter always takes the path of the current keyframe; paths
// are not blended.
template <int N>
void TTLBindFloatPath<N>::interpolate(const CInterpStatePayload& state)
{
    if (state.mCurrKF == nullptr) {
        os::printf("ERROR: %s::interpolate called with NULL mCurrKF\n", Name());
        return;
    }
    const std::uint8_t* current = At(state.mCurrKF);
    const CTLPathTCB path = ReadPath(current + Layout::kPath);
    // Turns a point of the timeline into the played value. With a zero point of 3, a stored 2
    // plays as 5 in the relative modes; when fading with mFade at 0.5 it plays as 3.5, and at 0 it
    // is back at the stored 2. An unknown mode prints the message and leaves the value alone.
    const auto combine = [&](const Value& v, const char* message) {
        switch (state.mMode) {
        case kTLInterpAbsolute:
            SetLive(v);
            return;
        case kTLInterpRelativeAlias:
        case kTLInterpRelative:
            SetLive(v + mZeroPoint);
            return;
        case kTLInterpRelativeFading:
            SetLive(v + mZeroPoint * state.mFade);
            return;
        default:
            os::printf("%s\n", message);
            return;
        }
    };
    static const char* const heldMessages[] = {
        " ERROR safeTouchInterpErr floatX", " ERROR safeTouchInterpErr VectorF2",
        " ERROR safeTouchInterpErr VectorF3", " ERROR safeTouchInterpErr VectorF4"};
    static const char* const curveMessages[] = {
        " ERROR safeTouchInterpErr2 floatX", " ERROR safeTouchInterpErr2 float2X",
        " ERROR safeTouchInterpErr2 float3X", " ERROR safeTouchInterpErr2 float4X"};
    // On the keyframe itself, or while it holds, the stored value is used as it is and no next
    // keyframe is needed. That lets the last keyframe of a line play without a successor.
    if (state.mFraction == 0 || path.mHold != 0) {
        combine(ReadVector<N>(current + Layout::kValue), heldMessages[N - 1]);
    } else if (state.mNextKF == nullptr) {
        os::printf("ERROR: %s::interpolate called with NULL mNextKF\n", Name());
    } else {
        const std::uint8_t* next = At(state.mNextKF);
        const Value p0 = ReadVector<N>(current + Layout::kValue);
        const Value p1 = ReadVector<N>(next + Layout::kValue);
        const Value m0 = ReadVector<N>(current + Layout::kOut);
        const Value m1 = ReadVector<N>(next + Layout::kIn);
        Value v;
        // A cubic Hermite sum with the weights the state brings: the two values, the derivative
        // leaving the current keyframe and the one arriving at the next. With the usual weights
        // halfway, 0.5, 0.5, 0.125 and -0.125, values 0 and 10 with both derivatives at 10 give 5
        // + 1.25 - 1.25 = 5, the middle of a straight line.
        for (int i = 0; i < N; ++i) {
            v[i] = p0[i] * state.mH1 + p1[i] * state.mH2 + m0[i] * state.mH3 + m1[i] * state.mH4;
        }
        combine(v, curveMessages[N - 1]);
    }
    // Reached even when the next keyframe was missing, so the path and the feedback marks are
    // still updated while the value stays.
    SetLivePath(mpKWPath, path);
    MarkFeedback(mDataID.getKW());
    if (mpKWPath != nullptr) {
        MarkFeedback(mpKWPath->getKW());
    }
}

template <int N>
std::int32_t TTLBindFloatPath<N>::readPathTypeFromKeyframeData(const CCalcDerivPayload& payload) const
{
    if (payload.mpCurrKF == nullptr) {
        os::printf("ERROR: NULL mpCurrKF in %s::readPathTypeFromKeyframeData\n", Name());
        return kTLPathNone;
    }
    return ReadPath(At(payload.mpCurrKF) + Layout::kPath).mPathType;
}

template <int N>
bool TTLBindFloatPath<N>::compare(CTLSnapIF* snapshot)
{
    const std::uint8_t* stored = SnapValue(snapshot, mpKWParam, 4 * N);
    // A snapshot without bytes for this parameter counts as equal, so it never reports a
    // difference.
    return stored == nullptr || Live() == ReadVector<N>(stored);
}

// Carries an edit made from the old to the new keyframe over to a target keyframe, component by
// component. With old 1, new 4 and target 10, a relative edit gives 13 before limiting and an
// absolute one gives 4; a component the edit left alone keeps the target's value. The stored
// derivatives are not touched here, so they fit the former values until calcDerivatives runs
// again.
template <int N>
bool TTLBindFloatPath<N>::compareAndModify(const CKFModifyPayload& payload)
{
    if (!payload.isValid()) {
        return false;
    }
    const bool relative = payload.isRelative();
    if (!relative && !payload.isAbsolute()) {
        return false;
    }
    const std::uint8_t* now = At(payload.m_pNewKF);
    const std::uint8_t* old = At(payload.m_pOldKF);
    std::uint8_t* target = At(payload.m_pTargetKF);
    const Value newValue = ReadVector<N>(now + Layout::kValue);
    const Value oldValue = ReadVector<N>(old + Layout::kValue);
    Value targetValue = ReadVector<N>(target + Layout::kValue);
    Value added = targetValue;
    bool changed = false;
    for (int i = 0; i < N; ++i) {
        if (newValue[i] - oldValue[i] != 0) {
            added[i] += newValue[i] - oldValue[i];
        }
    }
    // The sum of a change and another keyframe's value can lie past the parameter's limits, and a run would
    // carry it into the object's state, which the object's check then calls bad: a changed component keeps
    // to the limits, an unchanged one stays as it is.
    const Value limited = relative ? Limited(added) : newValue;
    for (int i = 0; i < N; ++i) {
        if (newValue[i] - oldValue[i] != 0) {
            targetValue[i] = limited[i];
            changed = true;
        }
    }
    WriteVector<N>(target + Layout::kValue, targetValue);
    // The path is carried over in a statement of its own; placed behind the || in the return it
    // would be skipped whenever the value had changed.
    const bool pathChanged =
        CarryPathChange(relative, now + Layout::kPath, old + Layout::kPath, target + Layout::kPath);
    return pathChanged || changed;
}

// Records the live value and path only. The incoming and outgoing derivatives keep their old
// bytes, so calcDerivatives has to follow before the keyframe is played along a curve.
template <int N>
void TTLBindFloatPath<N>::getKFValue(std::uint8_t* keyframe)
{
    if (keyframe == nullptr) {
        return;
    }
    WriteVector<N>(At(keyframe) + Layout::kValue, Live());
    StoreLivePath(mpKWPath, At(keyframe) + Layout::kPath);
}

template <int N>
void TTLBindFloatPath<N>::getSnapKFValue(std::uint8_t* keyframe, CTLSnapIF* snapshot)
{
    if (keyframe == nullptr) {
        return;
    }
    // Value and path are looked up separately, and whichever the snapshot lacks keeps its bytes in
    // the keyframe.
    if (const std::uint8_t* value = SnapValue(snapshot, mpKWParam, 4 * N); value != nullptr) {
        std::memcpy(At(keyframe) + Layout::kValue, value, 4 * N);
    }
    if (const std::uint8_t* path = SnapValue(snapshot, mpKWPath, sizeof(CTLPathTCB)); path != nullptr) {
        std::memcpy(At(keyframe) + Layout::kPath, path, sizeof(CTLPathTCB));
    }
}

template <int N>
void TTLBindFloatPath<N>::calcZeroPoint(const std::uint8_t* keyframe)
{
    if (keyframe == nullptr) {
        os::printf("ERROR %s::calcZeroPoint() called with NULL  pFirstKF. \n", Name());
        return;
    }
    // The offset that makes this keyframe play as the current live value: live 5 and stored 2 give
    // 3, which interpolate adds to every point in the relative modes.
    mZeroPoint = Live() - ReadVector<N>(At(keyframe) + Layout::kValue);
}

template <int N>
void TTLBindFloatPath<N>::showKFVal(const std::uint8_t* keyframe, std::int16_t size) const
{
    // The binding's whole piece, path included, must lie within the given size, since everything
    // below reads it without further checks.
    if (keyframe == nullptr || size < mKFOffset + mKFMemSize) {
        os::printf("%s::showKFVal OUT OF BOUNDS\n", Name());
        return;
    }
    const std::uint8_t* bytes = At(keyframe);
    const char* labels[] = {"", "", ""};
    if constexpr (N > 1) {
        labels[0] = "mKFVals";
        labels[1] = "mInD";
        labels[2] = "mOutD";
    }
    // The formatted string is a temporary that lives until the end of this statement, so its
    // pointer must not be kept in a variable for later use.
    os::printf("%s\n", N == 1 ? " floatXPath " : os::format(" %s ", Name()).c_str());
    os::printf("%s%s\n", labels[0], VectorText(ReadVector<N>(bytes + Layout::kValue)).c_str());
    os::printf("%s%s\n", labels[1], VectorText(ReadVector<N>(bytes + Layout::kIn)).c_str());
    os::printf("%s%s\n", labels[2], VectorText(ReadVector<N>(bytes + Layout::kOut)).c_str());
    PrintPath(ReadPath(bytes + Layout::kPath), N == 4);
}

// The member templates are defined in this source file, so other sources can link only against the
// sizes instantiated here. A fifth size would also need entries in the name and message tables,
// which are indexed with N - 1.
template class TTLBindFloatPath<1>;
template class TTLBindFloatPath<2>;
template class TTLBindFloatPath<3>;
template class TTLBindFloatPath<4>;

CTLBindFloatQuatWPath::CTLBindFloatQuatWPath(const CTLDataID& id, CVideoObject* object, std::int16_t index,
                                             CKWParam* param, CKWParamPathTCB* path)
    : CTLBind(id, object, Layout::kSize, index, eTLBindDataType::kTLFloatQuatWPathType, param, path)
{
}

CTLBind* CTLBindFloatQuatWPath::newCopy(const CTLBind* from) const
{
    return new CTLBindFloatQuatWPath(static_cast<const CTLBindFloatQuatWPath&>(*from));
}

CVectorQuat CTLBindFloatQuatWPath::Live() const
{
    CVectorQuat value;
    if (mpKWParam != nullptr) {
        CADTMulti holder;
        mpKWParam->getVal(holder);
        holder.getVal(value);
    }
    return value;
}

// A rotation is kept at unit length. The curve between two keys is one of unit rotations, but control
// rotations that a strong tension or continuity throws far along their arcs come back with the rounding of
// the float arithmetic grown, so the played point is brought back to unit length before it is set; a point
// already within the tolerance of a unit stays exactly as it is.
void CTLBindFloatQuatWPath::SetLive(const CVectorQuat& played) const
{
    CVectorQuat value = played;
    value.normalize();
    if (mpKWParam != nullptr && AllFinite<4>(value)) {
        CADTMulti holder;
        holder.setVal(value);
        mpKWParam->setVal(holder);
    }
}

// Computes the control rotations before and after q, not differences as the vector paths do. Only
// tension, continuity and bias enter; the path type is not consulted.
void CTLBindFloatQuatWPath::calcQuatDerivatives(const CVectorQuat& prevIn, const CVectorQuat& q,
                                                const CTLPathTCB& path, const CVectorQuat& nextIn,
                                                CVectorQuat& in, CVectorQuat& out)
{
    CVectorQuat prev = prevIn;
    CVectorQuat next = nextIn;
    const float tension = path.mTension;
    const float continuity = path.mContinuity;
    const float bias = path.mBias;
    if (bias < 0) {
        const CVectorQuat mirrored = Slerp(q, next, -1);
        prev = Slerp(prev, mirrored, bias);
    } else if (bias > 0) {
        const CVectorQuat mirrored = Slerp(prev, q, 1);
        next = Slerp(next, mirrored, bias);
    }
    // Tension is applied to the outgoing control before the incoming one is derived from it, so it
    // reaches both sides. At tension 1 the slerp parameter is 0 and the outgoing control falls
    // onto q; at 0.5 it lies halfway there; negative tension pushes it further out.
    out = q.calcOutgoingCntrlQuat(prev, next);
    if (tension != 0) {
        out = Slerp(q, out, 1 - tension);
    }
    in = q.calcIncomingCntrlQuat(out);
    // Continuity moves each control along the arc through the point a third of the way from q to
    // that neighbour. At -1 the parameter is 0 and the controls are those points themselves: with
    // bias 0 and the same setting at the next keyframe, the controls lie at 1/3 and 2/3 of the arc
    // and the motion is a plain slerp. Values above 0 drive the controls beyond their smooth
    // position, which makes a corner at the keyframe.
    if (continuity != 0) {
        out = Slerp(Slerp(q, next, kOneThird), out, 1 + continuity);
        in = Slerp(Slerp(prev, q, kTwoThirds), in, 1 + continuity);
    }
}

// De Casteljau's construction of a cubic Bezier curve with slerps in place of straight blends:
// three arcs, then two, then one. It starts at p0 for t = 0 and ends at p3 for t = 1; p1 and p2
// only pull the curve and are in general not passed through.
void CTLBindFloatQuatWPath::interpQuatCurvedPath(CVectorQuat& result, const CVectorQuat& p0,
                                                 const CVectorQuat& p1, const CVectorQuat& p2,
                                                 const CVectorQuat& p3, float t)
{
    const CVectorQuat a = Slerp(p0, p1, t);
    const CVectorQuat b = Slerp(p1, p2, t);
    const CVectorQuat c = Slerp(p2, p3, t);
    const CVectorQuat d = Slerp(a, b, t);
    const CVectorQuat e = Slerp(b, c, t);
    result = Slerp(d, e, t);
}

void CTLBindFloatQuatWPath::calcDerivatives(CCalcDerivPayload& payload)
{
    if (payload.mpCurrKF == nullptr) {
        os::printf("ERROR: NULL mpCurrKF in CTLBindFloatQuatWPath::calcDerivatives\n");
        return;
    }
    std::uint8_t* current = At(payload.mpCurrKF);
    const CVectorQuat q = ReadQuat(current + Layout::kValue);
    CTLPathTCB path = ReadPath(current + Layout::kPath);
    if (payload.mMode != kCalcDerivNormal) {
        changePathForPause(path, payload.mMode);
        WritePath(current + Layout::kPath, path);
    }
    CVectorQuat prev = payload.mpPrevKF != nullptr ? ReadQuat(At(payload.mpPrevKF) + Layout::kValue) : q;
    CVectorQuat next = payload.mpNextKF != nullptr ? ReadQuat(At(payload.mpNextKF) + Layout::kValue) : q;
    // The same rule for the ends as in the vector paths: the only neighbour serves as both
    // previous and next.
    if (payload.mpPrevKF == nullptr && payload.mpNextKF != nullptr) {
        prev = next;
    }
    if (payload.mpNextKF == nullptr && payload.mpPrevKF != nullptr) {
        next = prev;
    }
    CVectorQuat in;
    CVectorQuat out;
    calcQuatDerivatives(prev, q, path, next, in, out);
    // These slots hold rotations here, which interpolate uses as the two inner control points;
    // they cannot be read as derivatives.
    WriteVector<4>(current + Layout::kIn, in);
    WriteVector<4>(current + Layout::kOut, out);
}

void CTLBindFloatQuatWPath::interpolate(const CInterpStatePayload& state)
{
    if (state.mCurrKF == nullptr) {
        os::printf("ERROR: CTLBindFloatQuatWPath::interpolate called with NULL mCurrKF\n");
        return;
    }
    const std::uint8_t* current = At(state.mCurrKF);
    const CTLPathTCB path = ReadPath(current + Layout::kPath);
    const auto combine = [&](const CVectorQuat& q, const char* message) {
        switch (state.mMode) {
        case kTLInterpAbsolute:
            SetLive(q);
            return;
        case kTLInterpRelativeAlias:
        case kTLInterpRelative:
            // The zero point must stand on the right: it is the conjugate of the first rotation
            // times the live one, so the first keyframe gives first * conjugate(first) * live,
            // which is the live rotation. Quaternion products do not commute, so swapping the
            // factors would break this.
            SetLive(q * mZeroPoint);
            return;
        case kTLInterpRelativeFading:
            // Fades along the arc between the two rotations: mFade 1 plays the full offset and 0
            // the stored rotation alone.
            SetLive(Slerp(q, q * mZeroPoint, state.mFade));
            return;
        default:
            os::printf("%s\n", message);
            return;
        }
    };
    if (state.mFraction == 0 || path.mHold != 0) {
        combine(ReadQuat(current + Layout::kValue), " ERROR safeTouchInterpErr quat");
    } else if (state.mNextKF == nullptr) {
        os::printf("ERROR: CTLBindFloatQuatWPath::interpolate called with NULL mNextKF\n");
    } else {
        const std::uint8_t* next = At(state.mNextKF);
        CVectorQuat q;
        // Rotations follow mFraction directly; the weights mH1 to mH4 serve only the vector paths.
        interpQuatCurvedPath(q, ReadQuat(current + Layout::kValue), ReadQuat(current + Layout::kOut),
                             ReadQuat(next + Layout::kIn), ReadQuat(next + Layout::kValue), state.mFraction);
        combine(q, " ERROR safeTouchInterpErr2 quat");
    }
    SetLivePath(mpKWPath, path);
    MarkFeedback(mDataID.getKW());
    if (mpKWPath != nullptr) {
        MarkFeedback(mpKWPath->getKW());
    }
}

std::int32_t CTLBindFloatQuatWPath::readPathTypeFromKeyframeData(const CCalcDerivPayload& payload) const
{
    if (payload.mpCurrKF == nullptr) {
        os::printf("ERROR: NULL mpCurrKF in CTLBindFloatQuatWPath::readPathTypeFromKeyframeData\n");
        return kTLPathNone;
    }
    return ReadPath(At(payload.mpCurrKF) + Layout::kPath).mPathType;
}

bool CTLBindFloatQuatWPath::compare(CTLSnapIF* snapshot)
{
    const std::uint8_t* stored = SnapValue(snapshot, mpKWParam, 16);
    return stored == nullptr || !(Live() != ReadQuat(stored));
}

bool CTLBindFloatQuatWPath::compareAndModify(const CKFModifyPayload& payload)
{
    if (!payload.isValid()) {
        return false;
    }
    const bool relative = payload.isRelative();
    if (!relative && !payload.isAbsolute()) {
        return false;
    }
    const std::uint8_t* now = At(payload.m_pNewKF);
    const std::uint8_t* old = At(payload.m_pOldKF);
    std::uint8_t* target = At(payload.m_pTargetKF);
    const CVectorQuat newValue = ReadQuat(now + Layout::kValue);
    const CVectorQuat oldValue = ReadQuat(old + Layout::kValue);
    bool changed = false;
    if (newValue != oldValue) {
        if (relative) {
            // The change is conjugate(old) * new, applied on the right of the target, so a target
            // equal to a unit old rotation becomes exactly the new one up to rounding. The old
            // rotation is normalised first, because its conjugate undoes it only at unit length.
            const CVectorQuat n = oldValue.norm();
            WriteVector<4>(target + Layout::kValue,
                           ReadQuat(target + Layout::kValue) * (Conjugate(n) * newValue));
        } else {
            WriteVector<4>(target + Layout::kValue, newValue);
        }
        changed = true;
    }
    const bool pathChanged =
        CarryPathChange(relative, now + Layout::kPath, old + Layout::kPath, target + Layout::kPath);
    return pathChanged || changed;
}

void CTLBindFloatQuatWPath::getKFValue(std::uint8_t* keyframe)
{
    if (keyframe == nullptr) {
        return;
    }
    WriteVector<4>(At(keyframe) + Layout::kValue, Live());
    StoreLivePath(mpKWPath, At(keyframe) + Layout::kPath);
}

void CTLBindFloatQuatWPath::getSnapKFValue(std::uint8_t* keyframe, CTLSnapIF* snapshot)
{
    if (keyframe == nullptr) {
        return;
    }
    if (const std::uint8_t* value = SnapValue(snapshot, mpKWParam, 16); value != nullptr) {
        std::memcpy(At(keyframe) + Layout::kValue, value, 16);
    }
    if (const std::uint8_t* path = SnapValue(snapshot, mpKWPath, sizeof(CTLPathTCB)); path != nullptr) {
        std::memcpy(At(keyframe) + Layout::kPath, path, sizeof(CTLPathTCB));
    }
}

void CTLBindFloatQuatWPath::calcZeroPoint(const std::uint8_t* keyframe)
{
    if (keyframe == nullptr) {
        os::printf("ERROR CTLBindFloatQuatWPath::calcZeroPoint() called with NULL  pFirstKF. \n");
        return;
    }
    const CVectorQuat live = Live();
    CVectorQuat first = ReadQuat(At(keyframe) + Layout::kValue);
    // When the live rotation already matches the keyframe, the exact identity is stored rather
    // than a product that would carry rounding into every relative point.
    if (!(live != first)) {
        mZeroPoint.setIdent();
        return;
    }
    // At unit length the conjugate is the inverse, which the relative modes rely on to cancel this
    // keyframe's rotation.
    first.normalize();
    mZeroPoint = Conjugate(first) * live;
}

void CTLBindFloatQuatWPath::showKFVal(const std::uint8_t* keyframe, std::int16_t size) const
{
    if (keyframe == nullptr || size < mKFOffset + mKFMemSize) {
        os::printf("CTLBindFloatQuatWPath::showKFVal OUT OF BOUNDS\n");
        return;
    }
    const std::uint8_t* bytes = At(keyframe);
    os::printf(" CTLBindFloatQuatWPath \n");
    os::printf("mKFVals %s\n", VectorText(ReadVector<4>(bytes + Layout::kValue)).c_str());
    os::printf("mInQ   %s\n", VectorText(ReadVector<4>(bytes + Layout::kIn)).c_str());
    os::printf("mOutQ  %s\n", VectorText(ReadVector<4>(bytes + Layout::kOut)).c_str());
    PrintPath(ReadPath(bytes + Layout::kPath), false);
}

}  // namespace mixer
