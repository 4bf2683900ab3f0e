// The remote-services framework on the virtual clock, with a scripted host in the application's place.
// Install the modules first (os::installBuiltPlugins for the real ones), then call Boot. Devices are
// os::sim::SerialPeer objects.
#pragma once

#include "support/framework/scripted_host.h"
#include "support/platform_test.h"

namespace test {

class FrameworkTest : public PlatformTest
{
protected:
    // Starts the framework and runs until its last service is ready.
    static void StartFramework();

    // Starts host and framework, and runs until they have shaken hands.
    void Boot(bool askForPacking = false);

    // Copies a built module onto the frame's drives.
    static void Install(const std::string& hostFile, const std::string& framePath);

    // What the framework has logged since the last call, with whatever else was printed.
    static std::string TakeLog();

    ScriptedHost host;
};

}  // namespace test
