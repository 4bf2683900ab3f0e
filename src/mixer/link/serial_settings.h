// The line settings that some device objects keep for their plug-in, which sets up the port with them. The
// record lies in their environment records, so it is a file format.
#pragma once

#include <cstdint>

#include "mixer/base/le.h"
#include "mixer/core/objects/setting_list.h"

namespace mixer {

struct TSerialSettings
{
    static constexpr std::uint8_t kDefaultStopBits = 1;
    static constexpr std::uint8_t kDefaultParity = 2;
    static constexpr std::uint32_t kDefaultBaudRate = 38400;
    static constexpr std::uint32_t kFallbackBaudRate = 9600;

    std::uint8_t stopBits = kDefaultStopBits;
    std::uint8_t parity = kDefaultParity;
    std::uint8_t trep = 0;  // the plug-in repeats a transmission
    Le<std::uint32_t> baudRate{kDefaultBaudRate};
};
static_assert(Record<TSerialSettings> && sizeof(TSerialSettings) == 7);

// "Parity", "Baudrate", "Stopbit" and "Trep", in the order of the file. Objects differ in the parity that
// they default to.
// Some files name the repeat flag differently.
void AddSerialSettings(TSettingList& list, const TSerialSettings& serial,
                       std::uint8_t defaultParity = TSerialSettings::kDefaultParity,
                       const char* repeatKey = "Trep");

// Puts what no port can do back to something it can; the file may hold any value up to its maxima.
// True when the settings were already sound.
bool CheckSerialSettings(TSerialSettings& serial);

// Its lines in a show-state.
void ShowSerialSettings(const TSerialSettings& serial);

}  // namespace mixer
