/*
 * Moves plain values between live parameters, keyframe bytes and snapshots. Held bindings read the
 * parameter through a CADT holder, store it at the binding's offset on capture, and write it back
 * unchanged on interpolation. The float binding acts only on edits, while the void binding just
 * prints notices. The snapshot binding bypasses keyframes and passes the whole data block between
 * its parameter and a snapshot. Offsets must be set before any keyframe access.
 */
#include "mixer/video/transform/timelines/bindings/value_bindings.h"

#include "mixer/video/transform/parameters/kw_param.h"
#include "mixer/video/transform/timelines/records/tl_snap_shot.h"
#include "platform/io/console.h"

#include <cstring>
#include <type_traits>

namespace mixer {

template <typename T>
T TTLBindHeld<T>::Read(const std::uint8_t* bytes)
{
    // The bytes are copied rather than cast to T*, because a binding's offset need not be aligned
    // for T.
    T value{};
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template <typename T>
void TTLBindHeld<T>::Write(std::uint8_t* keyframe, T value) const
{
    // A bool keyframe holds 0 or 1, whatever byte the parameter keeps.
    if (mType == eTLBindDataType::kTLBoolType) {
        value = value != 0 ? 1 : 0;
    }
    std::memcpy(At(keyframe), &value, sizeof(T));
}

// The parameter is used without a check, so callers test mpKWParam for null first.
template <typename T>
T TTLBindHeld<T>::Live() const
{
    CADT holder;
    mpKWParam->getVal(holder);
    T value{};
    return holder.getVal(value);
}

template <typename T>
void TTLBindHeld<T>::SetLive(T value) const
{
    CADT holder;
    // A bool parameter is handed a real bool, so a keyframe byte of 5 arrives as true and not as
    // the number 5.
    if (mType == eTLBindDataType::kTLBoolType) {
        holder.setVal(value != 0);
    } else {
        holder.setVal(value);
    }
    mpKWParam->setVal(holder);
}

template <typename T>
void TTLBindHeld<T>::interpolate(const CInterpStatePayload& state)
{
    if (state.mCurrKF == nullptr || mpKWParam == nullptr) {
        return;
    }
    // The current keyframe's value is taken as it is, with no blending towards the next one. It is
    // written and marked on every call, even when the parameter already holds it.
    SetLive(Read(At(state.mCurrKF)));
    MarkFeedback(mDataID.getKW());
}

template <typename T>
bool TTLBindHeld<T>::compare(CTLSnapIF* snapshot)
{
    if (mpKWParam == nullptr) {
        return true;
    }
    const std::uint8_t* stored = SnapValue(snapshot, mpKWParam, sizeof(T));
    // A snapshot that cannot supply the value counts as equal, so it gives a line no reason to
    // bind.
    if (stored == nullptr) {
        return true;
    }
    // Bools compare by truth, not by byte: a live 1 and a stored 255 are equal.
    if (mType == eTLBindDataType::kTLBoolType) {
        return (Live() != 0) == (Read(stored) != 0);
    }
    return Live() == Read(stored);
}

// Copies an edited value to the target, replacing it in the relative modes too: with old 3, new 7
// and target 5, the target becomes 7, not 9. The result is true whenever the edit changed the
// value, even if the target already held the new one.
template <typename T>
bool TTLBindHeld<T>::compareAndModify(const CKFModifyPayload& payload)
{
    if (!payload.isValid()) {
        return false;
    }
    const T now = Read(At(payload.m_pNewKF));
    if (now == Read(At(payload.m_pOldKF))) {
        return false;
    }
    // A mode outside this run of four leaves the target alone, as the default case does in
    // CTLBindFloat.
    if (payload.m_mode < kTLKFModifyAllRelative || payload.m_mode > kTLKFModifyRangeAbsolute) {
        return false;
    }
    Write(payload.m_pTargetKF, now);
    return true;
}

template <typename T>
void TTLBindHeld<T>::getKFValue(std::uint8_t* keyframe)
{
    if (keyframe != nullptr && mpKWParam != nullptr) {
        Write(keyframe, Live());
    }
}

template <typename T>
void TTLBindHeld<T>::getSnapKFValue(std::uint8_t* keyframe, CTLSnapIF* snapshot)
{
    // SnapValue checks the parameter for null itself, so only its result needs a test here.
    const std::uint8_t* stored = SnapValue(snapshot, mpKWParam, sizeof(T));
    if (keyframe != nullptr && stored != nullptr) {
        Write(keyframe, Read(stored));
    }
}

template <typename T>
void TTLBindHeld<T>::showKFVal(const std::uint8_t* keyframe, std::int16_t size) const
{
    // A 4-byte value at offset 8 needs a keyframe of at least 12 bytes. The check comes before the
    // read so that a short keyframe is never read past its end.
    if (keyframe == nullptr || size < mKFOffset + mKFMemSize) {
        os::printf("%s::showKFVal OUT OF BOUNDS\n", mName);
        return;
    }
    const T value = Read(At(keyframe));
    if (mType == eTLBindDataType::kTLBoolType) {
        os::printf("%s%s\n", mLabel, value != 0 ? "true" : "false");
    } else {
        // The cast matches %u for all three widths and makes a byte print as a number.
        os::printf("%s%u\n", mLabel, static_cast<unsigned>(value));
    }
}

// The member bodies live in this source file, so a held binding over another type needs its own
// line here to link. The byte instance serves both bool and byte bindings.
template class TTLBindHeld<std::uint8_t>;
template class TTLBindHeld<std::uint16_t>;
template class TTLBindHeld<std::uint32_t>;

CTLBind* CTLBindBool::newCopy(const CTLBind* from) const
{
    // Copies the argument, not this object. The cast is unchecked, so the argument must be a
    // non-null CTLBindBool; the same rule holds for the other newCopy methods with their own
    // classes. The caller receives an object made with new.
    return new CTLBindBool(static_cast<const CTLBindBool&>(*from));
}

CTLBind* CTLBindByte::newCopy(const CTLBind* from) const
{
    return new CTLBindByte(static_cast<const CTLBindByte&>(*from));
}

CTLBind* CTLBindTUInt16::newCopy(const CTLBind* from) const
{
    return new CTLBindTUInt16(static_cast<const CTLBindTUInt16&>(*from));
}

CTLBind* CTLBindTUInt32::newCopy(const CTLBind* from) const
{
    return new CTLBindTUInt32(static_cast<const CTLBindTUInt32&>(*from));
}

namespace {

float ReadFloat(const std::uint8_t* bytes)
{
    float value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

void WriteFloat(std::uint8_t* bytes, float value)
{
    std::memcpy(bytes, &value, sizeof(value));
}

}  // namespace

CTLBind* CTLBindFloat::newCopy(const CTLBind* from) const
{
    return new CTLBindFloat(static_cast<const CTLBindFloat&>(*from));
}

void CTLBindFloat::interpolate(const CInterpStatePayload& /*state*/)
{
    os::printf("CTLBindFloat::interpolate NOT SUPPORTED, NOT NEEDED\n");
}

bool CTLBindFloat::compare(CTLSnapIF* /*snapshot*/)
{
    os::printf("CTLBindFloat::compare NOT SUPPORTED, NOT NEEDED\n");
    // Reporting equal keeps a line from binding the float.
    return true;
}

// Relative modes add the edit's difference, absolute modes take the new value. With old 1.0, new
// 1.5 and target 3.0, a relative edit gives 3.5 and an absolute one 1.5. If the parameter's upper
// limit were 3.2, the relative result would stop at 3.2.
bool CTLBindFloat::compareAndModify(const CKFModifyPayload& payload)
{
    if (!payload.isValid()) {
        return false;
    }
    const float now = ReadFloat(At(payload.m_pNewKF));
    const float difference = now - ReadFloat(At(payload.m_pOldKF));
    if (difference == 0) {
        return false;
    }
    switch (payload.m_mode) {
    case kTLKFModifyAllRelative:
    case kTLKFModifyRangeRelative: {
        // The sum keeps to the parameter's limits, as in the path bindings.
        CADT sum;
        sum.setVal(ReadFloat(At(payload.m_pTargetKF)) + difference);
        // Without a parameter there are no limits to apply, and the plain sum is stored.
        if (mpKWParam != nullptr) {
            mpKWParam->clampVal(sum);
        }
        float value = 0.0F;
        WriteFloat(At(payload.m_pTargetKF), sum.getVal(value));
        return true;
    }
    case kTLKFModifyAllAbsolute:
    case kTLKFModifyRangeAbsolute:
        WriteFloat(At(payload.m_pTargetKF), now);
        return true;
    default:
        return false;
    }
}

void CTLBindFloat::getKFValue(std::uint8_t* /*keyframe*/)
{
    os::printf("CTLBindFloat::getKFValue NOT SUPPORTED, NOT NEEDED\n");
}

void CTLBindFloat::getSnapKFValue(std::uint8_t* /*keyframe*/, CTLSnapIF* /*snapshot*/)
{
    os::printf("CTLBindFloat::getSnapKFValue NOT SUPPORTED, NOT NEEDED\n");
}

// Prints only when the value would lie outside the keyframe; a value within it gives no output.
void CTLBindFloat::showKFVal(const std::uint8_t* keyframe, std::int16_t size) const
{
    if (keyframe == nullptr || size < mKFOffset + mKFMemSize) {
        os::printf("CTLBindFloat::showKFVal OUT OF BOUNDS\n");
    }
}

CTLBindVoid::CTLBindVoid(const CTLBindVoid& other) : CTLBind(other)
{
    os::printf("CTLBindVoid copy constructor called\n");
}

CTLBind* CTLBindVoid::newCopy(const CTLBind* from) const
{
    return new CTLBindVoid(static_cast<const CTLBindVoid&>(*from));
}

void CTLBindVoid::interpolate(const CInterpStatePayload& /*state*/)
{
    os::printf("\nCTLBindVoid::interpolate NOT IMPLEMENTED\n");
}

bool CTLBindVoid::compare(CTLSnapIF* /*snapshot*/)
{
    os::printf("\nCTLBindVoid::compare NOT IMPLEMENTED\n");
    return true;
}

bool CTLBindVoid::compareAndModify(const CKFModifyPayload& /*payload*/)
{
    os::printf("CTLBindVoid::compareAndModify( ) NOT IMPLEMENTED\n");
    return false;
}

void CTLBindVoid::get(CTLSnapIF* /*snapshot*/)
{
    os::printf("ERROR: CTLBindVoid::get(CTLSnapIF * pSnap) not yet supported\n");
}

void CTLBindVoid::set(CTLSnapIF* /*snapshot*/)
{
    os::printf("ERROR: CTLBindVoid::set(CTLSnapIF * pSnap) not yet supported\n");
}

// The binding is built with a keyframe size of 0, so it has no bytes to fill.
void CTLBindVoid::getKFValue(std::uint8_t* /*keyframe*/)
{
    os::printf("\nCTLBindVoid::getKFValue NOT IMPLEMENTED\n");
}

void CTLBindVoid::getSnapKFValue(std::uint8_t* /*keyframe*/, CTLSnapIF* /*snapshot*/)
{
    os::printf("\nCTLBindVoid::getSnapKFValue NOT IMPLEMENTED\n");
}

void CTLBindVoid::showKFVal(const std::uint8_t* /*keyframe*/, std::int16_t /*size*/) const
{
    os::printf("  CTLBindVoid::showKFVal not implemented\n");
}

CTLBindSnapshot::CTLBindSnapshot(const CTLBindSnapshot& other) : CTLBind(other)
{
    os::printf("CTLBindSnapshot copy constructor called\n");
}

CTLBind* CTLBindSnapshot::newCopy(const CTLBind* from) const
{
    return new CTLBindSnapshot(static_cast<const CTLBindSnapshot&>(*from));
}

// Hands the parameter's current block to the snapshot together with the data ID. Without a
// parameter the snapshot stays as it was.
void CTLBindSnapshot::get(CTLSnapIF* snapshot)
{
    if (mpKWParam == nullptr || snapshot == nullptr) {
        return;
    }
    CADTBuf holder;
    mpKWParam->getVal(holder);
    std::int16_t size = 0;
    // getBuf fills in size, so it must finish before the call below. Nested in that call's
    // arguments, size might be read while still 0.
    const std::uint8_t* block = holder.getBuf(size);
    snapshot->set(mDataID, block, size);
}

void CTLBindSnapshot::set(CTLSnapIF* snapshot)
{
    // An empty snapshot has nothing to restore, so the live block is left as it is and no feedback
    // is marked.
    if (mpKWParam == nullptr || snapshot == nullptr || snapshot->getSnapSize() == 0) {
        return;
    }
    CADTBuf holder;
    // The reverse of get: the whole saved block goes back through the parameter in one write,
    // using the snapshot's own size.
    holder.setBuf(snapshot->getBuffer(), snapshot->getSnapSize());
    mpKWParam->setVal(holder);
    MarkFeedback(mDataID.getKW());
}

}  // namespace mixer
