/*
 * Maps a data type tag to a newly allocated binding object of the matching class and hands its
 * ownership to the caller. The id, object, index and parameter go into each constructor unchanged,
 * and the path goes only to the path-following kinds. A tag without a class gives null after a
 * console message, so a caller has to test the result before storing it.
 */
#include "mixer/video/transform/timelines/level/bind_factory.h"

#include "mixer/video/transform/parameters/kw_param_rotation.h"
#include "mixer/video/transform/timelines/bindings/event_bindings.h"
#include "mixer/video/transform/timelines/bindings/path_bindings.h"
#include "mixer/video/transform/timelines/bindings/value_bindings.h"
#include "platform/io/console.h"

namespace mixer {

std::unique_ptr<CTLBind> MakeBinding(eTLBindDataType type, const CTLDataID& id, CVideoObject* object,
                                     std::int16_t index, CKWParam* param, CKWParam* path)
{
    using T = eTLBindDataType;
    // The cast gives null both for a null path and for a path parameter of another class, and
    // neither case is reported here. Only the five path types below receive the result, so for the
    // others the path argument has no effect.
    auto* pathParam = dynamic_cast<CKWParamPathTCB*>(path);
    switch (type) {
    case T::kTLVoidType:
        return std::make_unique<CTLBindVoid>(id, object, index, param);
    case T::kTLBoolType:
        return std::make_unique<CTLBindBool>(id, object, index, param);
    case T::kTLByteType:
        return std::make_unique<CTLBindByte>(id, object, index, param);
    case T::kTLUInt16Type:
        return std::make_unique<CTLBindTUInt16>(id, object, index, param);
    case T::kTLUInt32Type:
        return std::make_unique<CTLBindTUInt32>(id, object, index, param);
    case T::kTLFloatType:
        return std::make_unique<CTLBindFloat>(id, object, index, param);
    case T::kTLFloatXWPathType:
        return std::make_unique<CTLBindFloatXWPath>(id, object, index, param, pathParam);
    case T::kTLFloat2XWPathType:
        return std::make_unique<CTLBindFloat2XWPath>(id, object, index, param, pathParam);
    case T::kTLFloat3XWPathType:
        return std::make_unique<CTLBindFloat3XWPath>(id, object, index, param, pathParam);
    case T::kTLFloat4XWPathType:
        return std::make_unique<CTLBindFloat4XWPath>(id, object, index, param, pathParam);
    case T::kTLFloatQuatWPathType:
        return std::make_unique<CTLBindFloatQuatWPath>(id, object, index, param, pathParam);
    case T::kTLSnapshotType:
        return std::make_unique<CTLBindSnapshot>(id, object, index, param);
    case T::kTLByteStrobeOnKeyframeType:
        return std::make_unique<CTLBindByteStrobeOnKeyframe>(id, object, index, param);
    case T::kTLBoolEventOnKeyframeType:
        return std::make_unique<CTLBindBoolEventOnKeyframe>(id, object, index, param);
    // These two tags are known but have no binding class. The level's walk over its object's
    // bindings appends nothing for them and goes on to the next one.
    case T::kTLInt8Type:
    case T::kTLInt16Type:
        os::printf("BINDING NOT IMPLEMENTED FOR THIS TYPE YET\n");
        return nullptr;
    // A tag still at kTLUnknownType ends here as well, as when an object fills in a parameter but
    // leaves the type alone.
    default:
        os::printf("UNKNOWN BINDING TYPE =%d\n", static_cast<int>(type));
        return nullptr;
    }
}

}  // namespace mixer
