// What the path bindings do to the path of a keyframe: pause it under a keyframe stop, and take the change
// that an edit made to another keyframe's path.
#pragma once

#include "mixer/video/transform/records/tl_path_tcb.h"
#include "mixer/video/transform/timelines/records/payloads.h"

namespace mixer {

// A keyframe stop set on the keyframe turns curve into paused curve and eased into paused eased; removing
// it turns them back.
void changePathForPause(CTLPathTCB& path, eCalcDerivMode mode);
// T, C and B that the edit changed grow by the difference, kept within the path limit; type and hold take
// the new value. True when anything changed.
bool addRelativeChange(CTLPathTCB& target, const CTLPathTCB& now, const CTLPathTCB& old);
// Every field that the edit changed takes the new value.
bool addAbsoluteChange(CTLPathTCB& target, const CTLPathTCB& now, const CTLPathTCB& old);

}  // namespace mixer
