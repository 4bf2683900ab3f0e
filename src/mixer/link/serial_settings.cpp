/*
 * Registers the line settings of a serial record with a setting list, corrects values that the
 * check does not accept, and prints them. Registering does not run the check: a caller that has
 * loaded a record calls it separately, and it corrects the record in place.
 */
#include "mixer/link/serial_settings.h"

#include <algorithm>
#include <array>

#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint8_t kHighestParity = 4;
constexpr std::uint8_t kHighestStopBits = 3;
constexpr std::uint8_t kHighestTrep = 1;
constexpr std::array<std::uint32_t, 3> kBaudRates{38400, 19200, 9600};

// What the file admits; the check is narrower.
constexpr std::int32_t kFileParityMaximum = 3;
// A ceiling, not a rate: 115200 passes it but is not in kBaudRates, so the check turns it into
// 9600.
constexpr std::int32_t kFileBaudRateMaximum = 116000;
constexpr std::int32_t kFileStopBitsMaximum = 4;

}  // namespace

void AddSerialSettings(TSettingList& list, const TSerialSettings& serial, std::uint8_t defaultParity,
                       const char* repeatKey)
{
    list.AddSetting("Parity", serial.parity,
                    Decimal{.defaultValue = defaultParity, .maximum = kFileParityMaximum});
    list.AddSetting(
        "Baudrate", serial.baudRate,
        Decimal{.defaultValue = TSerialSettings::kDefaultBaudRate, .maximum = kFileBaudRateMaximum});
    list.AddSetting(
        "Stopbit", serial.stopBits,
        Decimal{.defaultValue = TSerialSettings::kDefaultStopBits, .maximum = kFileStopBitsMaximum});
    list.AddSetting(repeatKey, serial.trep, Decimal{.maximum = kHighestTrep});
}

bool CheckSerialSettings(TSerialSettings& serial)
{
    bool sound = true;
    // There is no early return: each bad field is replaced, and one is enough to make the result
    // false. With stopBits 4 and parity 2, stopBits becomes 1, parity stays and the result is
    // false.
    const auto correct = [&sound](auto& field, bool bad, auto fallback) {
        if (bad) {
            field = fallback;
            sound = false;
        }
    };
    correct(serial.parity, serial.parity > kHighestParity, std::uint8_t{0});
    correct(serial.stopBits, serial.stopBits > kHighestStopBits, TSerialSettings::kDefaultStopBits);
    correct(serial.trep, serial.trep > kHighestTrep, std::uint8_t{0});
    const bool knownRate = std::ranges::find(kBaudRates, serial.baudRate.Get()) != kBaudRates.end();
    if (!knownRate) {
        // An unknown rate becomes 9600, not the 38400 that a new record starts with.
        serial.baudRate = TSerialSettings::kFallbackBaudRate;
        sound = false;
    }
    return sound;
}

void ShowSerialSettings(const TSerialSettings& serial)
{
    os::printf("\n parity   = %d", serial.parity);
    os::printf("\n stopbit  = %d", serial.stopBits);
    os::printf("\n trep     = %d", serial.trep);
    os::printf("\n baudrate = %d", static_cast<int>(serial.baudRate.Get()));
}

}  // namespace mixer
