// The node pool after the application has gone. A fresh start over the same stored files takes from the pool
// what the first start took, so whatever the application leaves there when it goes is a leak: a list that an
// object owns and forgets to empty, whose blocks the address sanitizer cannot see, since the pool's chunks
// stay referenced.
#include "show_sweep.h"

namespace mixer::show {

void ShowSweepRun::CheckPool()
{
    if (const std::string growth = TakePoolGrowth(); !growth.empty()) {
        Find("pool", growth);
    }
}

void ShowSweepRun::CheckPoolAtEnd()
{
    Say("the application goes at the run's end");
    Shutdown();
    // What it writes to the error log as it goes is judged as a step's entries are: a P-Bus trigger that a
    // play fires while the line is already closed is one that is earned.
    CheckErrors();
    CheckPool();
}

}  // namespace mixer::show
