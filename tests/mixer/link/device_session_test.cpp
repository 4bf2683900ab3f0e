/*
 * Two table-driven tests cover how a protocol name is recognised as "none" under the two
 * comparison modes, and how stored serial settings are checked. The serial check corrects the
 * settings in place and returns whether they were sound, so each row holds the values before and
 * after.
 */
#include "mixer/link/device_session.h"

#include <gtest/gtest.h>

#include "mixer/link/serial_settings.h"

namespace mixer {
namespace {

TEST(DeviceSessionTest, NoneIsRecognisedInAnyCaseAsFarAsTheObjectCompares)
{
    const struct
    {
        const char* name;
        bool firstFour;
        bool overLength;
    } cases[] = {
        {"none", true, true}, {"None", true, true},   {"NONEsuch", true, false}, {"no", false, true},
        {"", false, true},    {"n0ne", false, false}, {"bvw", false, false},     {"nonE", true, true},
    };
    for (const auto& row : cases) {
        // FirstFour looks at four characters, so "NONEsuch" matches and "no" does not. OverLength
        // compares over the length of the given name: "no" matches as a beginning of "none", the
        // empty name matches because nothing is compared, and "NONEsuch" fails as too long.
        EXPECT_EQ(CDeviceSession::IsNoneName(row.name, NoneMatch::FirstFour), row.firstFour) << row.name;
        EXPECT_EQ(CDeviceSession::IsNoneName(row.name, NoneMatch::OverLength), row.overLength) << row.name;
    }
}

TEST(DeviceSessionTest, TheSerialCheckLeavesWhatAPortCanDo)
{
    const struct
    {
        TSerialSettings stored;
        TSerialSettings checked;
        bool sound;
    } cases[] = {
        {{1, 2, 0, Le<std::uint32_t>{38400}}, {1, 2, 0, Le<std::uint32_t>{38400}}, true},
        {{3, 4, 1, Le<std::uint32_t>{19200}}, {3, 4, 1, Le<std::uint32_t>{19200}}, true},
        {{4, 5, 2, Le<std::uint32_t>{57600}}, {1, 0, 0, Le<std::uint32_t>{9600}}, false},
        {{0, 0, 0, Le<std::uint32_t>{116000}}, {0, 0, 0, Le<std::uint32_t>{9600}}, false},
    };
    for (const auto& row : cases) {
        // The check works on a copy because it changes its argument. Fields are replaced one by
        // one: in the last row the baud rate of 116000 becomes 9600 while the three zeros stay as
        // they were.
        TSerialSettings serial = row.stored;
        EXPECT_EQ(CheckSerialSettings(serial), row.sound);
        EXPECT_EQ(serial.stopBits, row.checked.stopBits);
        EXPECT_EQ(serial.parity, row.checked.parity);
        EXPECT_EQ(serial.trep, row.checked.trep);
        EXPECT_EQ(serial.baudRate.Get(), row.checked.baudRate.Get());
    }
}

}  // namespace
}  // namespace mixer
