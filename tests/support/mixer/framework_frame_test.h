// A frame test with the framework's stand-in beside the application, for the devices whose lines run through
// it. A test connects it when the device is about to open its session; it goes before the frame does, so that
// no session outlives the application that it belongs to.
#pragma once

#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"

#include <optional>

namespace test {

template <typename Base = FrameTest>
class WithFramework : public Base
{
protected:
    using Base::Base;

    void TearDown() override
    {
        framework.reset();
        Base::TearDown();
    }

    // A fresh stand-in, connected to the application's host queues.
    void ConnectFramework()
    {
        framework.emplace();
        framework->Connect();
    }

    std::optional<FrameworkPeer> framework;
};

}  // namespace test
