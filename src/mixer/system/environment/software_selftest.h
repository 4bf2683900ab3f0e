// A smoke test for the whole road of a command: feeds a few messages for keyer 1 of the program bank into the
// message box. It changes that keyer, so it is not for a frame on air.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"

namespace mixer {

class CSoftwareSelftest : public CObject, public Singleton<CSoftwareSelftest>
{
public:
    const char* GetName() const override { return "SWSLFTST"; }

    // The shell's `Selftest`. Takes the video-object lock.
    static void Start();

private:
    void StartSelftest() const;
};

}  // namespace mixer
