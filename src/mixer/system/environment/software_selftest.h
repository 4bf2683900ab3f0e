// A smoke test for the whole road of a command: feeds a few messages for keyer 1 of the program bank into the
// message box. It changes that keyer, so it is not for a frame on air.
#pragma once

#include "mixer/core/objects/object.h"

namespace mixer {

// One instance at a time: a further object says so and leaves the first in place.
class CSoftwareSelftest : public CObject
{
public:
    CSoftwareSelftest();
    ~CSoftwareSelftest() override;
    CSoftwareSelftest(const CSoftwareSelftest&) = delete;
    CSoftwareSelftest& operator=(const CSoftwareSelftest&) = delete;

    // Creates the instance on first use.
    static CSoftwareSelftest* GetInstance();
    static CSoftwareSelftest* FindInstance() { return s_instance; }
    static void DeleteInstance() { delete s_instance; }

    const char* GetName() const override { return "SWSLFTST"; }

    // The shell's `Selftest`. Takes the video-object lock.
    static void Start();

private:
    void StartSelftest() const;

    static inline CSoftwareSelftest* s_instance = nullptr;
};

}  // namespace mixer
