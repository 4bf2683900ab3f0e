// Timeline parts tested on their own, on the platform, with the error log and the console at hand.
#pragma once

#include "mixer/base/logging/error_box.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <string>

namespace mixer::test_tl {

class TimelineTest : public test::PlatformTest
{
protected:
    void TearDown() override
    {
        CErrorBox::DeleteInstance();
        PlatformTest::TearDown();
    }

    // The error log so far; empty when nothing was reported.
    static std::string Log()
    {
        CErrorBox::GetInstance();
        return ReadFile(CErrorBox::kLogFileName);
    }
};

}  // namespace mixer::test_tl
