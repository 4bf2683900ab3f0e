// Makes the binding that serves a data type, as a level builds its list from its object's bindings.
#pragma once

#include "mixer/video/transform/timelines/bindings/tl_bind.h"

#include <memory>

namespace mixer {

class CKWParam;

// Null for the types that no binding serves; those are reported on the console.
std::unique_ptr<CTLBind> MakeBinding(eTLBindDataType type, const CTLDataID& id, CVideoObject* object,
                                     std::int16_t index, CKWParam* param, CKWParam* path);

}  // namespace mixer
