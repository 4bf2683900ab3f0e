// The framework with the real plug-ins installed, and a scripted host.
#pragma once

#include "platform/loader/loader.h"
#include "plugins/common/bytes.h"
#include "support/framework/framework_test.h"

#include <gmock/gmock.h>

namespace test {

using plugins::Compose;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using namespace std::string_view_literals;

constexpr const char* kOdetics = "/vtr/odetics_v687";
constexpr const char* kAmp = "/vtr/amp_v687";
constexpr const char* kAutomation = "/autoctl/avor_v652";
constexpr const char* kRouter = "/xbar/identnrx_drv_v689";

constexpr std::uint8_t kSession = 5;

// The most that a host message carries to a session in one piece.
constexpr std::size_t kMostHostData = 200;
constexpr std::uint8_t kPort = 2;

class PluginTest : public FrameworkTest
{
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        ASSERT_EQ(os::installBuiltPlugins(), os::OK);
        Boot();
    }

    // Sends the data, and gives what the session says within the next fields.
    std::vector<Bytes> Tell(const Bytes& data, int fields = 8)
    {
        host.SendData(kSession, data);
        RunFields(fields);
        return host.TakeData(kSession);
    }
};

}  // namespace test
