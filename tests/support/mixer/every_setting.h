// Moves every setting of one kind away from what a new frame has, so that a test of a settings file sees a
// setting that goes missing on its way through the file and the next start.
//
//     test::SetEverySetting(*panel, Setting::Environment, {1, 0, 1, 0}, [](Target target) { ... });
#pragma once

#include "mixer/core/objects/keyword_table.h"
#include "support/mixer/test_panel.h"

#include <functional>

namespace test {

// Sets each keyword of that kind of every object to `value`, but those that `skip` names, and lets two fields
// pass. Values that a keyword refuses are reported as they are refused, and those reports are the caller's.
void SetEverySetting(TestPanel& panel, mixer::Setting kind, const Bytes& value,
                     const std::function<bool(Target)>& skip);

}  // namespace test
