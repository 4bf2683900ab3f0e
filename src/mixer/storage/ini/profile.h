// Looks values up in INI files: the frame's environment file and the application profiles on flash.
// There is no lock. Start-up caches the environment file while the objects read their settings; at any other
// time each lookup reads the file.
#pragma once

#include <string>
#include <string_view>

namespace mixer {

inline constexpr const char* kRamEnvironmentFile = "/ramdisk/environ.ini";
inline constexpr const char* kFlashEnvironmentFile = "/flash/environ.ini";

// Trace level of this layer, 0 to 4.
extern int profileDebug;

// The value of a key in the environment file. A missing or empty value gives the default.
std::string GetEnvironmentProfile(std::string_view section, std::string_view key,
                                  std::string_view defaultText);
std::string GetEnvironmentProfileFromFile(std::string_view section, std::string_view key,
                                          std::string_view defaultText);

// The same for the profile of application 0 to 4.
std::string GetApplicationProfile(std::string_view section, std::string_view key,
                                  std::string_view defaultText, int appNr);

// The value of a key in any file. A key that is there with an empty value gives an empty text.
std::string GetProfile(std::string_view section, std::string_view key, std::string_view defaultText,
                       const std::string& path);

// The value of a key in a text whose lines end with line feeds. The first line is not looked at.
std::string GetCachedProfile(std::string_view topic, std::string_view item, std::string_view defaultText,
                             std::string_view text);

// 0, or -1 when there is a file and it could not be cached.
int CacheEnvironmentProfile();
int InvalidateEnvironmentCache();

// The environment file that lookups read, the first that holds anything and is whole; null when none is.
const char* WholeEnvironmentFile();

// Makes `source` the environment file on flash and keeps the one before it as the backup: 0, -1, or
// kEnvironmentDamaged for a source that is no whole file, which flash never takes and the log has told of.
inline constexpr int kEnvironmentDamaged = -2;
int CopyEnvironmentToFlash(const std::string& source);

}  // namespace mixer
