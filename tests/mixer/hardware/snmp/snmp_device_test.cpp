/*
 * These tests drive the SNMP device singleton in the simulator and check status derivation,
 * notification and table limits. Components are registered through the singleton, which hands back
 * pointers to them. A test then writes status bits into a component, asks it or the device to
 * report changes, and reads the outcome from the component or from the simulator's notification
 * list and device data. That simulator state outlives a single call, so a test clears what its own
 * setup produced before it counts.
 */
#include "mixer/hardware/snmp/snmp_device.h"

#include "platform/sim/controller.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

namespace {

using namespace mixer;
using os::sim::SnmpNotifications;

class SnmpDeviceTest : public test::PlatformTest
{
protected:
    // The singleton goes first, while the platform of the base fixture still stands. Registrations
    // would otherwise reach the next test, where unit numbers are expected to begin at 1.
    void TearDown() override
    {
        CSnmpDevice::DeleteInstance();
        PlatformTest::TearDown();
    }

    static CSnmpDevice& Device() { return *CSnmpDevice::GetInstance(); }
};

TEST_F(SnmpDeviceTest, StatusInformationDecidesStatusAndSeverity)
{
    CSnmpComponent* module = Device().RegisterModule(eModuleMainBoard, 0, 0, true);
    CSnmpComponent* supply = Device().RegisterPowerSupply(ePowerSupplyInternal, 0, false);
    CSnmpComponent* fan = Device().RegisterFan(eFanRack, 0);
    CSnmpComponent* sensor = Device().RegisterSensor(eSensorBoard);
    CSnmpComponent* timing = Device().RegisterVideoTiming(false);
    const struct
    {
        CSnmpComponent* component;
        std::uint32_t info;
        int status;
        int severity;
    } cases[] = {
        {module, 0x5, 3, 6},      {module, 0x6, 6, 6}, {module, 0x100, 7, 5}, {module, 0x2, 11, 6},
        {module, 0x40000, 12, 5}, {module, 0, 2, 4},   {supply, 0x20, 2, 6},  {supply, 0xC0000000, 3, 4},
        {supply, 0x1, 4, 5},      {fan, 0x3, 5, 5},    {fan, 0x2, 1, 5},      {sensor, 0x2, 2, 6},
        {timing, 0x1, 1, 5},      {timing, 0, 2, 4},
    };
    // Each row overwrites the whole status word, so rows on the same component do not add up. Bits
    // are judged in combination: for the module 0x2 alone gives status 11, but 0x6, the same bit
    // with 0x4, gives 6.
    for (const auto& [component, info, status, severity] : cases) {
        component->SetStatusInfo(info);
        component->NotifyIfChanged();
        EXPECT_EQ(std::pair(component->GetStatus(), int{component->GetSeverity()}),
                  std::pair(status, severity))
            << std::hex << info;
    }
}

TEST_F(SnmpDeviceTest, AFailureIsNotifiedOnceToEveryTarget)
{
    CSnmpModule* module = Device().RegisterModule(eModuleMainBoard, 0, 0, true);
    Device().CheckAndNotifyDeviceStatus();
    // The first check may already have reported the initial state; the count below must start from
    // zero.
    SnmpNotifications().clear();

    module->SetStatusInfoBit(CSnmpModule::kBatteryLow, true);
    EXPECT_TRUE(module->AppendStatusInfoDesc("battery"));
    EXPECT_FALSE(module->AppendStatusInfoDesc(std::string(244, 'x').c_str()));
    for (int pass = 0; pass < 2; ++pass) {
        module->NotifyIfChanged();
        Device().CheckAndNotifyDeviceStatus();
    }
    // Module and device each report to four targets, which makes 2 x 4 = 8. The second pass adds
    // nothing because the state has not changed since.
    ASSERT_EQ(SnmpNotifications().size(), 8U);
    EXPECT_THAT(SnmpNotifications().front().text, testing::HasSubstr("battery"));
    EXPECT_EQ(SnmpNotifications().back().status, CSnmpDevice::DeviceFailure);
    EXPECT_EQ(SnmpNotifications().back().target, 3);
}

TEST_F(SnmpDeviceTest, TablesAndTextsHaveTheirLimits)
{
    for (int unit = 1; unit <= 8; ++unit) {
        ASSERT_EQ(Device().RegisterPowerSupply(ePowerSupplyInternal, 0, true)->GetData()->unit, unit);
    }
    EXPECT_EQ(Device().RegisterPowerSupply(ePowerSupplyInternal, 0, true), nullptr);

    for (int target = 0; target < 4; ++target) {
        ASSERT_TRUE(Device().SetTrapTargetIPAddress(target, 1) &&
                    Device().SetTrapTargetCommunity(target, "ops"));
    }
    EXPECT_EQ(os::SnmpDeviceData->nextTrapTarget, 0);
    EXPECT_FALSE(Device().SetTrapTargetCommunity(0, std::string(64, 'x').c_str()));
    // Target 0 still holds address 1 and "ops", so the refused 64-character community has left no
    // trace.
    EXPECT_FALSE(Device().TrapTargetChanged(0, 1, "ops"));
    EXPECT_TRUE(Device().TrapTargetChanged(0, 2, "ops"));
    Device().SetTrapTargetIPAddress(2, 0);
    // Clearing the address of target 2 frees that slot, yet the next target is 3. The cleared slot
    // also reports no change below, whatever values it is compared with there.
    EXPECT_EQ(os::SnmpDeviceData->nextTrapTarget, 3);
    EXPECT_FALSE(Device().TrapTargetChanged(2, 2, "other"));
    EXPECT_FALSE(Device().SetTrapTargetIPAddress(4, 1));
}

}  // namespace
