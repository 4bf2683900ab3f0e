// The devices whose Type means none over its length take "n", "no", "non" and an empty name as none, whether
// a panel sets it or the environment file brings it: no session of such a name is ever asked for.
#include <string>

#include "mixer/devices/audio_mixer/ext_esam2.h"
#include "mixer/devices/automation/ext_automation_control.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus.h"
#include "mixer/devices/pbus/ext_pbus.h"
#include "mixer/devices/router_ident/xbar.h"
#include "mixer/devices/vtr_emulation/vtr_emulation.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"
#include "support/mixer/ini_sections.h"

namespace mixer {
namespace {

using test::Target;

constexpr const char* kEnvironmentFile = "/ramdisk/environ.ini";

struct Device
{
    const char* section;
    _TCmdDestObj address;
    const char* storedType;  // as an older frame or an engineer's editor left it in the file
};

// Port and Type are keywords 1 and 2 of each.
const Device kDevices[] = {
    {"XBarIdent", kXBarAddress, "no"},
    {"PBUS", {kPBusCd, 0x01}, "n"},
    {"Esam", kEsamAddress, "non"},
    {"AUTO_CTRL1", {kAutomationCd, 0x01}, "no"},
    {"VTREMU1", {kVtrEmulationCd, 0x01}, "NO"},
    {"ExtAuxBus", kExtAuxBusSession, "No"},
};

constexpr Keyword kPort = 1;
constexpr Keyword kType = 2;

class NoneTypeTest : public test::FrameTest
{
protected:
    void TearDown() override
    {
        framework.reset();
        FrameTest::TearDown();
    }

    // Some of these answer a read to every panel, others to the one that asked.
    template <typename... Selector>
    test::Bytes Asked(Target target, const Selector&... selector)
    {
        panel->Forget();
        panel->Send(test::ArgClass::Read, target, selector...);
        const std::optional<test::Message> answer = panel->Await(target);
        EXPECT_TRUE(answer) << "no answer to a read of " << target;
        return answer ? answer->value : test::Bytes{};
    }

    std::optional<test::FrameworkPeer> framework;
};

TEST_F(NoneTypeTest, AShortNoneFromTheEnvironmentFileStartsNoSessionAndReadsAsNone)
{
    // Each on a port of its own, so that only the type keeps the sessions from starting.
    int port = 1;
    for (const Device& device : kDevices) {
        panel->Set({device.address, kPort}, port++);
    }
    RunSeconds(3);
    std::string text = ReadFile(kEnvironmentFile);
    for (const Device& device : kDevices) {
        const test::IniFile file(text);
        ASSERT_EQ(file.Keys().at({device.section, "Type"}), "Type=None\r\n") << device.section;
        text = file.With({device.section, "Type"}, std::string("Type=") + device.storedType + "\r\n");
    }
    WriteFile(kEnvironmentFile, text);

    Restart();
    framework.emplace();
    framework->Connect();
    RunFields(10);
    framework->Settle();
    for (const test::FrameworkPeer::Session& session : framework->sessions) {
        ADD_FAILURE() << "asked for " << session.protocol;
    }
    for (const Device& device : kDevices) {
        SCOPED_TRACE(device.section);
        EXPECT_EQ(Asked({device.address, kType}, std::uint8_t{0}),
                  test::Pack(std::uint8_t{0}, std::uint8_t{1}, "none"));
        EXPECT_EQ(Asked({device.address, kPort}),
                  test::Bytes{static_cast<std::uint8_t>(&device - kDevices + 1)})
            << "the port stays";
    }
}

}  // namespace
}  // namespace mixer
