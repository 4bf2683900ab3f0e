/*
 * Gives bindings their shared state and the fallback for operations a class does not provide. The
 * fallbacks leave parameters, keyframes and snapshots untouched and return a neutral result, and
 * those for missing operations print a notice. The working helpers find a parameter's value inside
 * a snapshot and mark its keyword for feedback; derived classes call them when they compare,
 * capture and interpolate.
 */
#include "mixer/video/transform/timelines/bindings/tl_bind.h"

#include "mixer/core/objects/video_object.h"
#include "mixer/video/transform/parameters/kw_param.h"
#include "mixer/video/transform/timelines/records/tl_snap_shot.h"
#include "platform/io/console.h"

namespace mixer {

CTLBind::CTLBind(const CTLDataID& id, CVideoObject* object, std::int16_t kfMemSize, std::int16_t bindIndex,
                 eTLBindDataType type, CKWParam* param, CKWParamPathTCB* path)
    : mDataID(id), mType(type), mpObject(object), mpKWParam(param), mpKWPath(path), mBindIndex(bindIndex),
      mKFMemSize(kfMemSize)
{
}

// The offset and the state are left out on purpose, so they start at -1 and kTLBindCreated. Until
// setOffset is called on the copy, At() would point one byte before the keyframe buffer.
CTLBind::CTLBind(const CTLBind& other)
    : mDataID(other.mDataID), mType(other.mType), mpObject(other.mpObject), mpKWParam(other.mpKWParam),
      mpKWPath(other.mpKWPath), mBindIndex(other.mBindIndex), mKFMemSize(other.mKFMemSize)
{
}

CTLBind* CTLBind::newCopy(const CTLBind* /*from*/) const
{
    return nullptr;
}

void CTLBind::interpolate(const CInterpStatePayload& /*state*/)
{
    os::printf("\nCTLBind::interpolate NOT IMPLEMENTED\n");
}

void CTLBind::calcDerivatives(CCalcDerivPayload& /*payload*/)
{
    os::printf("\nCTLBind::calcDerivatives NOT IMPLEMENTED\n");
}

std::int32_t CTLBind::readPathTypeFromKeyframeData(const CCalcDerivPayload& /*payload*/) const
{
    // The message appears only for a class without derivatives. A class that has them but does not
    // override this method reports no path silently.
    if (!usesDerivatives()) {
        os::printf("ERROR: CTLBind::readPathTypeFromKeyframeData called and ! usesDerivatives\n");
    }
    return kTLPathNone;
}

bool CTLBind::compare(CTLSnapIF* /*snapshot*/)
{
    os::printf("\nCTLBind::compare NOT IMPLEMENTED\n");
    // Equal is the neutral answer: a line binds a parameter only once a difference is seen.
    return true;
}

bool CTLBind::compareAndModify(const CKFModifyPayload& /*payload*/)
{
    os::printf("CTLBind::compareAndModify( ) NOT IMPLEMENTED\n");
    return false;
}

void CTLBind::get(CTLSnapIF* /*snapshot*/)
{
    os::printf("\nCTLBind::get NOT IMPLEMENTED\n");
}

void CTLBind::set(CTLSnapIF* /*snapshot*/)
{
    os::printf("\nCTLBind::set(CTLSnapIF * pSnap) NOT IMPLEMENTED\n");
}

void CTLBind::getKFValue(std::uint8_t* /*keyframe*/)
{
    os::printf("\nCTLBind::getKFValue NOT IMPLEMENTED\n");
}

void CTLBind::getSnapKFValue(std::uint8_t* /*keyframe*/, CTLSnapIF* /*snapshot*/)
{
    os::printf("\nCTLBind::getSnapKFValue NOT IMPLEMENTED\n");
}

void CTLBind::showKFVal(const std::uint8_t* /*keyframe*/, std::int16_t /*size*/) const
{
    os::printf("ERROR: CTLBind::showKFVal base class called\n");
}

std::int16_t CTLBind::getBindIndexForFileLoad(std::int16_t index) const
{
    // The object may translate the index read from a file; without an object it is taken as it
    // stands.
    return mpObject == nullptr ? index : static_cast<std::int16_t>(mpObject->getBindIndexForFileLoad(index));
}

void CTLBind::dump() const
{
    os::printf("mDataID KW=%u INDX=%u   mKFOffset=%d   mType=%d\n", mDataID.getKW(), mDataID.getINDX(),
               mKFOffset, static_cast<int>(mType));
    os::printf("   getBindIndex=%d\n", mBindIndex);
    os::printf(" mpKWParam = %p\n", static_cast<const void*>(mpKWParam));
    os::printf(" mpKWPath = %p\n", static_cast<const void*>(mpKWPath));
}

const std::uint8_t* CTLBind::SnapValue(CTLSnapIF* snapshot, const CKWParam* param, int size) const
{
    if (snapshot == nullptr || param == nullptr || mpObject == nullptr || snapshot->getBuffer() == nullptr) {
        return nullptr;
    }
    auto* base = static_cast<unsigned char*>(mpObject->getBuffer());
    if (base == nullptr) {
        return nullptr;
    }
    // A snapshot mirrors the object's data block, so the parameter's distance from the start of
    // the live block is also its distance in the snapshot. A 4-byte value at offset 20 needs a
    // snapshot of at least 24 bytes; with 22 the result is null.
    const int offset = param->getPtrDiff(base);
    if (offset < 0 || offset + size > snapshot->getSnapSize()) {
        return nullptr;
    }
    // This points into the snapshot's own buffer, so it must be read before that buffer changes or
    // goes away.
    return snapshot->getBuffer() + offset;
}

void CTLBind::MarkFeedback(std::uint8_t keyword) const
{
    if (mpObject != nullptr) {
        mpObject->SetFeedbackBit(keyword);
    }
}

}  // namespace mixer
