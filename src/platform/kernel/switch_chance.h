// A place where a loaded machine could let a tick in although no platform call is made there, such as an
// allocation. It does nothing unless a test has made the scheduler switch at every chance
// (taskSwitchStressSet), and is kept apart from task.h so that only the places that offer one include it.
#pragma once

namespace os {

void taskSwitchChance();

}  // namespace os
