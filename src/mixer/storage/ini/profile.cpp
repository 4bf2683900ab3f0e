/*
 * Finds the text behind a key of a section, either in a file read afresh for the lookup or in one
 * cached copy of the environment file. A lookup picks its source, a finder returns a view of the
 * raw value, and ValueOrDefault copies out the part that counts, or the default. The lookups share
 * the status and text of the cache: CacheEnvironmentProfile fills them, and
 * InvalidateEnvironmentCache has to run before another file can be cached. Saving checks the
 * source for damage first, then swaps files on flash by renames in a fixed order.
 */
#include "mixer/storage/ini/profile.h"

#include <algorithm>
#include <array>
#include <optional>

#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/standing_report.h"
#include "platform/board/identity.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/shell/command.h"

namespace mixer {

int profileDebug = 0;
SHELL_VARIABLE(profileDebug, "trace of the INI layer: 1 cache and copies, 2 files, 3 reads, 4 every lookup");

namespace {

using Value = std::optional<std::string_view>;

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kBlanks = " \t";
// GetCachedProfile refuses names longer than these two limits.
constexpr std::size_t kMaxCachedSectionLength = 251;
constexpr std::size_t kMaxCachedKeyLength = 253;

constexpr int kTraceCache = 1;
constexpr int kTraceFiles = 2;
constexpr int kTraceReads = 3;
constexpr int kTraceLookups = 4;

constexpr const char* kFlashPartialFile = "/flash/environ.tmp";  // never read
// A finished copy bears this name until the last rename of a save. Lookups know it because the
// main file can be missing in between.
constexpr const char* kFlashNewFile = "/flash/environ.new";
constexpr const char* kFlashBackupFile = "/flash/environ.old";

// Newest first.
constexpr std::array kEnvironmentFiles{kRamEnvironmentFile, kFlashEnvironmentFile, kFlashNewFile,
                                       kFlashBackupFile};

// The index is the application number, and the size of the array is the limit that
// GetApplicationProfile checks.
constexpr std::array kApplicationProfiles{"/flash/app_def/appli.ini", "/flash/app_1/appli.ini",
                                          "/flash/app_2/appli.ini", "/flash/app_3/appli.ini",
                                          "/flash/app_4/appli.ini"};

// Decides where GetEnvironmentProfile looks.
enum class CacheStatus
{
    // Lookups go to the files. A failed attempt to cache leaves this state in place too.
    None,
    // Lookups give the default without opening a file, until the cache is invalidated.
    NoFile,
    // Lookups use envFileCache alone, so a later change to the file goes unseen until the cache is
    // invalidated.
    Valid
};

CacheStatus envCacheStatus = CacheStatus::None;
// Means something only while the status is Valid. Its line ends are line feeds alone, as
// FindInCache needs them.
std::string envFileCache;

bool BoardHasNoProfiles()
{
    return std::string_view(os::sysModel()) == "NRX VM5520";
}

std::string_view SkipBlanks(std::string_view text)
{
    // For a text of blanks alone the search gives npos, and substr would throw; the min turns that
    // into an empty view.
    return text.substr(std::min(text.find_first_not_of(kBlanks), text.size()));
}

// Cuts the first line off `text` and returns it without its line feed, so that a loop can walk
// through the text. A last line without a line feed is taken whole, and the min then keeps the
// prefix from running one past the end. A carriage return stays on the line.
std::string_view TakeLine(std::string_view& text)
{
    const std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    return line;
}

bool EndOfString(char character, bool quoted)
{
    if (character == '\r' || character == '\n' || character == '\0') {
        return true;
    }
    // A quoted value runs on over blanks and semicolons up to the closing quote. Where that quote
    // is missing, the end of the line stops it.
    return quoted ? character == '"' : character == ' ' || character == '\t' || character == ';';
}

// What stands behind the "=" of `line`, if that is the line of `key`.
Value ValueOfKey(std::string_view line, std::string_view key)
{
    // The key must begin in the first column and match in case.
    if (!line.starts_with(key)) {
        return std::nullopt;
    }
    // When "Gain" is looked up, the line "Gain2=5" leaves "2=5" here, which does not begin with
    // "=", so a longer key is not taken for this one.
    const std::string_view rest = SkipBlanks(line.substr(key.size()));
    return rest.starts_with('=') ? Value(SkipBlanks(rest.substr(1))) : std::nullopt;
}

// Turns the raw rest of a line into the value: 12 ; dB gives 12, and "a b" ; x gives a b without
// the quotes. A key that was found with nothing behind it gives an empty text, not the default;
// NonEmptyOr is there for callers that want the default then. `value` points into the text that
// was searched, which must live until this returns.
std::string ValueOrDefault(const char* routine, std::string_view section, std::string_view key, Value value,
                           std::string_view defaultText)
{
    std::string result(defaultText);
    if (value) {
        const bool quoted = value->starts_with('"');
        const std::string_view text = value->substr(quoted ? 1 : 0);
        result.assign(text.begin(),
                      std::ranges::find_if(text, [quoted](char c) { return EndOfString(c, quoted); }));
    }
    if (profileDebug >= kTraceLookups) {
        os::printf("%s searched [%s] %s. Found at %p value=%s\n", routine, std::string(section).c_str(),
                   std::string(key).c_str(), value ? value->data() : nullptr, result.c_str());
    }
    return result;
}

// Here a semicolon starts a comment even inside quotes.
Value FindInFile(std::string_view text, std::string_view section, std::string_view key)
{
    bool inSection = false;
    while (!text.empty()) {
        std::string_view line = TakeLine(text);
        // Cutting at the carriage return as well lets lines that end in CR LF match like those
        // that end in LF.
        line = line.substr(0, line.find_first_of(";\r"));
        if (line.starts_with('[')) {
            // Only the first section of this name counts, since the header behind it ends the
            // search.
            if (inSection) {
                break;
            }
            const std::size_t end = line.find(']');
            // A header without its closing bracket matches no section, so the keys below it are
            // passed over.
            inSection = end != npos && line.substr(1, end - 1) == section;
        } else if (const Value value = ValueOfKey(line, key); value && inSection) {
            return value;
        }
    }
    return std::nullopt;
}

// Jumps to the header instead of comparing line by line. The line feed in the pattern keeps a
// bracket in the middle of a line from matching, and is also why a header on the very first line
// is not found. The result points into `text`.
Value FindInCache(std::string_view text, std::string_view section, std::string_view key)
{
    const std::size_t header = text.find(std::string("\n[").append(section).append("]"));
    if (header == npos) {
        return std::nullopt;
    }
    // Drops just the line feed, so that TakeLine takes the header itself. Otherwise TakeLine would
    // take an empty line, and the loop would stop at once at the bracket of its own section.
    text.remove_prefix(header + 1);
    TakeLine(text);
    while (!text.empty() && !text.starts_with('[')) {
        if (const Value value = ValueOfKey(TakeLine(text), key)) {
            // A line with only a comment behind the "=" counts as having no value, which leads to
            // the default. The search ends here even if the key stands again further down.
            return value->starts_with(';') ? std::nullopt : value;
        }
    }
    return std::nullopt;
}

std::string NonEmptyOr(std::string value, std::string_view defaultText)
{
    return value.empty() ? std::string(defaultText) : std::move(value);
}

// Why an environment file cannot be a whole one, or null. The frame writes whole lines of printable text, and
// behind the header lines only sections, settings and comments; a file cut off by a power cut or a bad copy
// ends inside a line, and a damaged block holds control bytes or lines of neither kind.
const char* DamageOf(std::string_view text)
{
    // An empty text fails here as well, so a file whose text could not be read counts as damaged
    // in ChooseEnvironmentFile.
    if (!text.ends_with('\n')) {
        return "it ends inside a line";
    }
    if (std::ranges::any_of(text, [](char c) {
            // Where char is signed, bytes from 0x80 up would be negative and count as control
            // bytes. As unsigned values they pass.
            const auto byte = static_cast<unsigned char>(c);
            return (byte < ' ' && c != '\r' && c != '\n' && c != '\t') || byte == 0x7F;
        })) {
        return "it holds control bytes";
    }
    bool inSections = false;
    while (!text.empty()) {
        const std::string_view line = SkipBlanks(TakeLine(text));
        const std::string_view content = line.substr(0, line.find_first_of(";\r"));
        if (content.starts_with('[')) {
            inSections = true;
        } else if (inSections && !SkipBlanks(content).empty() && content.find('=') == npos) {
            return "a line is neither a section, a setting nor a comment";
        }
    }
    return nullptr;
}

// The first environment file that holds anything and is no damaged one, or null; where all that hold anything
// are damaged, the first of them. With `tracingRoutine`, which names the caller, a damaged file is reported.
const char* ChooseEnvironmentFile(const char* tracingRoutine = nullptr)
{
    const char* firstDamaged = nullptr;
    for (const char* const path : kEnvironmentFiles) {
        const os::UniqueFd file(os::open(path, O_RDONLY));
        if (!file) {
            continue;
        }
        int unreadBytes = 0;
        const int result = os::ioctl(file.Get(), os::FIONREAD, &unreadBytes);
        if (tracingRoutine != nullptr && profileDebug >= kTraceFiles) {
            os::printf("%s opened %s ioctl=%#x, unreadBytes=%d\n", tracingRoutine, path, result, unreadBytes);
        }
        const std::string key = std::string("environment file ") + path;
        // An empty file is not a damaged one: an earlier report about it is dropped and the next
        // file gets its turn.
        if (result == os::ERROR || unreadBytes <= 0) {
            if (tracingRoutine != nullptr) {
                ForgetStandingReport(key);
            }
            continue;
        }
        const char* const damage = DamageOf(os::readFile(path).value_or(""));
        if (damage == nullptr) {
            if (tracingRoutine != nullptr) {
                ForgetStandingReport(key);
            }
            return path;
        }
        // Every start passes over the file again until a save replaces it: once is enough to tell.
        if (tracingRoutine != nullptr) {
            SYSTEM_ERROR_STANDING(key, "environment file %s is damaged: %s; the next one is read\n", path,
                                  damage);
        }
        firstDamaged = firstDamaged != nullptr ? firstDamaged : path;
    }
    return firstDamaged;
}

void TraceCache(const char* routine)
{
    if (profileDebug >= kTraceCache) {
        os::printf("%s File Cache = %p, Cache Status = %d\n", routine,
                   envFileCache.empty() ? nullptr : envFileCache.data(), static_cast<int>(envCacheStatus));
    }
}

// Fills the cache from `fd`, which stays with the caller to close. On a failure both cache
// variables keep what they held, so lookups go on reading the files.
int CacheTheFile(int fd)
{
    int unreadBytes = 0;
    if (os::ioctl(fd, os::FIONREAD, &unreadBytes) == os::ERROR) {
        ERROR_LOG("%s: ioctl failed\n", __func__);
        return -1;
    }
    if (unreadBytes < 1) {
        ERROR_LOG("%s: unreadBytes < 1\n", __func__);
        return -1;
    }
    std::string text(static_cast<std::size_t>(unreadBytes), '\0');
    const int count = os::read(fd, text.data(), text.size());
    if (profileDebug >= kTraceReads) {
        os::printf("%s malloc (%u) = %p \n", __func__, unreadBytes + 1, text.data());
        os::printf("%s read (%u) = %d \n", __func__, unreadBytes, count);
    }
    if (count < 0) {
        return -1;
    }
    // A read can give fewer bytes than were announced, and the zero bytes left at the end must not
    // become part of the text.
    text.resize(static_cast<std::size_t>(count));
    // CR LF becomes two line feeds, and the empty line between them matches no key. Lines that end
    // in a carriage return alone become lines that FindInCache can tell apart.
    std::ranges::replace(text, '\r', '\n');
    envFileCache = std::move(text);
    envCacheStatus = CacheStatus::Valid;
    return 0;
}

// Returns once the copy is safe from a power cut.
bool CopyToPartialFile(int sourceFd)
{
    os::UniqueFd target(os::open(kFlashPartialFile, O_WRONLY | O_CREAT));
    // Each step runs only if the one before it worked, and a failed close fails the copy too: the
    // rename that follows must not give a partial file the name of a finished one.
    return target && os::copyStreams(sourceFd, target.Get()) == os::OK && os::fsync(target.Get()) == os::OK &&
           target.Close() == os::OK;
}

}  // namespace

std::string GetProfile(std::string_view section, std::string_view key, std::string_view defaultText,
                       const std::string& path)
{
    // A file that cannot be read counts as an empty text, in which no key is found, so the result
    // is the default.
    const std::string text = os::readFile(path.c_str()).value_or("");
    return ValueOrDefault(__func__, section, key, FindInFile(text, section, key), defaultText);
}

std::string GetCachedProfile(std::string_view topic, std::string_view item, std::string_view defaultText,
                             std::string_view text)
{
    // A name beyond the limits gives an empty text and not the default. GetEnvironmentProfile
    // makes the default of it.
    if (!ASSERT(topic.size() <= kMaxCachedSectionLength && item.size() <= kMaxCachedKeyLength)) {
        return {};
    }
    return ValueOrDefault(__func__, topic, item, FindInCache(text, topic, item), defaultText);
}

std::string GetEnvironmentProfile(std::string_view section, std::string_view key,
                                  std::string_view defaultText)
{
    switch (envCacheStatus) {
    case CacheStatus::None:
        return GetEnvironmentProfileFromFile(section, key, defaultText);
    case CacheStatus::Valid:
        return NonEmptyOr(GetCachedProfile(section, key, defaultText, envFileCache), defaultText);
    case CacheStatus::NoFile:
        break;
    }
    return std::string(defaultText);
}

std::string GetEnvironmentProfileFromFile(std::string_view section, std::string_view key,
                                          std::string_view defaultText)
{
    // The candidates are judged anew for each lookup and the chosen file is then read once more,
    // so a long row of lookups is much cheaper from the cache.
    const char* const path = BoardHasNoProfiles() ? nullptr : ChooseEnvironmentFile();
    return NonEmptyOr(path != nullptr ? GetProfile(section, key, defaultText, path) : "", defaultText);
}

std::string GetApplicationProfile(std::string_view section, std::string_view key,
                                  std::string_view defaultText, int appNr)
{
    // The cast makes a huge index of a negative number, so the one comparison below rejects -1 as
    // well as 5.
    const auto index = static_cast<std::size_t>(appNr);
    if (index >= kApplicationProfiles.size() || BoardHasNoProfiles()) {
        return std::string(defaultText);
    }
    return NonEmptyOr(GetProfile(section, key, defaultText, kApplicationProfiles[index]), defaultText);
}

int CacheEnvironmentProfile()
{
    if (BoardHasNoProfiles()) {
        envCacheStatus = CacheStatus::NoFile;
        return 0;
    }
    int result = 0;
    // Once a file is cached, or none was found, further calls change nothing and return 0.
    if (envCacheStatus != CacheStatus::None) {
        TraceCache(__func__);
        return result;
    }

    // This can be a damaged file, when no whole one is there. It is cached all the same.
    const char* const path = ChooseEnvironmentFile(__func__);
    if (path == nullptr) {
        // A new frame has no file until its first save; only files that are there and of no use are a fault.
        if (std::ranges::any_of(kEnvironmentFiles, os::fileExists)) {
            ERROR_LOG("%s: open failed\n", __func__);
        } else {
            os::printf("%s: open failed\n", __func__);
        }
        envCacheStatus = CacheStatus::NoFile;
    } else if (const os::UniqueFd file(os::open(path, O_RDONLY)); file) {
        if (profileDebug >= kTraceFiles) {
            os::printf("%s opened %s\n", __func__, path);
        }
        result = CacheTheFile(file.Get());
    } else {
        ERROR_LOG("%s: 2. open failed\n", __func__);
        result = -1;
    }
    TraceCache(__func__);
    return result;
}

// ChooseEnvironmentFile falls back on a damaged file when it finds no whole one, so its choice is
// tested once more here.
const char* WholeEnvironmentFile()
{
    const char* const path = ChooseEnvironmentFile();
    const std::optional<std::string> text = path != nullptr ? os::readFile(path) : std::nullopt;
    return text && DamageOf(*text) == nullptr ? path : nullptr;
}

int InvalidateEnvironmentCache()
{
    TraceCache(__func__);
    // Assigning a new string gives the memory back, where clear would usually keep it.
    envFileCache = std::string();
    envCacheStatus = CacheStatus::None;
    return 0;
}

// Wherever the power fails, the first file that a lookup finds on flash is a whole one.
int CopyEnvironmentToFlash(const std::string& source)
{
    // The cache is left alone: while it is valid, lookups keep giving the values from before the
    // copy.
    if (profileDebug >= kTraceCache) {
        os::printf("%s (%s)\n", __func__, source.c_str());
    }
    const os::UniqueFd input(os::open(source.c_str(), O_RDONLY));
    if (!input) {
        ERROR_LOG("%s: %s is not readable\n", __func__, source.c_str());
        return -1;
    }
    const std::optional<std::string> text = os::readFile(source.c_str());
    const std::string key = "environment copy of " + source;
    if (const char* damage = text ? DamageOf(*text) : nullptr; damage != nullptr) {
        SYSTEM_ERROR_STANDING(key, "environment file %s is damaged: %s; flash keeps its files\n",
                              source.c_str(), damage);
        return kEnvironmentDamaged;
    }
    ForgetStandingReport(key);
    // The copy gets a name that lookups know only after it is complete and synced. From then on it
    // can stand in while the main file is moved away.
    if (!CopyToPartialFile(input.Get()) || os::rename(kFlashPartialFile, kFlashNewFile) == os::ERROR) {
        ERROR_LOG("%s: copy (%s, %s) failed\n", __func__, source.c_str(), kFlashEnvironmentFile);
        // The main file and the backup have not been touched at this point, so only the partial
        // copy has to go.
        os::remove(kFlashPartialFile);
        return -1;
    }
    // A damaged file never becomes the backup generation: the good one there stays.
    if (const std::optional<std::string> current = os::readFile(kFlashEnvironmentFile);
        current && DamageOf(*current) != nullptr) {
        os::remove(kFlashEnvironmentFile);
    } else if (os::fileExists(kFlashEnvironmentFile) &&
               os::rename(kFlashEnvironmentFile, kFlashBackupFile) == os::ERROR) {
        // Not fatal: the new file is still moved to the main name, and the backup just stays a
        // generation older.
        ERROR_LOG("%s: rename (%s, %s) failed\n", __func__, kFlashEnvironmentFile, kFlashBackupFile);
    }
    // If the power fails before this rename, the main file may be gone. Lookups then come to the
    // new file, which stands before the backup in kEnvironmentFiles. The same holds when the
    // rename itself fails.
    if (os::rename(kFlashNewFile, kFlashEnvironmentFile) == os::ERROR) {
        ERROR_LOG("%s: rename (%s, %s) failed\n", __func__, kFlashNewFile, kFlashEnvironmentFile);
        return -1;
    }
    if (profileDebug >= kTraceCache) {
        os::printf("%s (%s) DONE.\n", __func__, source.c_str());
    }
    return 0;
}

}  // namespace mixer
