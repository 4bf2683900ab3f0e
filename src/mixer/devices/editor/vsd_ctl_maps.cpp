// The editor's maps: the built-in source maps and their files, the translation both ways, and the section in
// appli.ini.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/editor/vsd_ctl.h"
#include "platform/io/console.h"
#include "platform/io/stream.h"

namespace mixer {
namespace {

constexpr std::size_t kLongestLine = 127;
constexpr int kMaskWordBits = 32;

// Which entries a masked copy of each built-in map takes: low word entries 0 to 31, mid 32 to 63, high 64
// to 79.
constexpr std::uint32_t s_NativeInputMapMaskLow = 0;
constexpr std::uint32_t s_NativeInputMapMaskMid = 0;
constexpr std::uint32_t s_NativeInputMapMaskHigh = 0;
// Bits 0 to 9: a masked copy takes entries 0 to 9, the changed entry 9 among them.
constexpr std::uint32_t s_QOR100InputMapMaskLow = 0x000003FF;
constexpr std::uint32_t s_QOR100InputMapMaskMid = 0;
constexpr std::uint32_t s_QOR100InputMapMaskHigh = 0;
constexpr std::uint32_t s_QOR200InputMapMaskLow = 0x01FFFFFF;
// Bits 1, 5, 6, 7 and 12 to 31, so entries 33, 37, 38, 39 and 44 to 63. In a masked copy entries
// 32, 34 to 36 and 40 to 43 keep what the input map holds.
constexpr std::uint32_t s_QOR200InputMapMaskMid = 0xFFFFF0E2;
constexpr std::uint32_t s_QOR200InputMapMaskHigh = 0x000000FF;

TVsdCtlDefaultInputMap IdentityMap(std::array<std::uint32_t, 3> mask)
{
    TVsdCtlDefaultInputMap map{};
    for (std::size_t i = 0; i < kVsdSources; ++i) {
        map.map[i] = static_cast<std::uint8_t>(i);
    }
    map.mask = mask;
    return map;
}

TVsdCtlDefaultInputMap NativeMap()
{
    return IdentityMap({s_NativeInputMapMaskLow, s_NativeInputMapMaskMid, s_NativeInputMapMaskHigh});
}

TVsdCtlDefaultInputMap Model100Map()
{
    TVsdCtlDefaultInputMap map =
        IdentityMap({s_QOR100InputMapMaskLow, s_QOR100InputMapMaskMid, s_QOR100InputMapMaskHigh});
    map.map[9] = 0x90;
    return map;
}

TVsdCtlDefaultInputMap Model200Map()
{
    TVsdCtlDefaultInputMap map =
        IdentityMap({s_QOR200InputMapMaskLow, s_QOR200InputMapMaskMid, s_QOR200InputMapMaskHigh});
    std::array<std::uint8_t, kVsdSources>& model200 = map.map;
    model200[21] = 0xA1;
    model200[22] = 0xA2;
    model200[23] = 0xD0;
    model200[24] = 0xA0;
    model200[33] = 0xA3;
    model200[37] = 0x90;
    model200[38] = 0x91;
    model200[39] = 0x92;
    constexpr std::size_t kShiftedFirst = 48;
    constexpr std::size_t kShiftedLast = 75;
    constexpr std::size_t kShift = 27;
    // Editor sources 48 to 75 reach the switcher's 21 to 48. That gives a place to 21 to 24, whose
    // own entries were overwritten above.
    for (std::size_t i = kShiftedFirst; i <= kShiftedLast; ++i) {
        model200[i] = static_cast<std::uint8_t>(i - kShift);
    }
    return map;
}

// One copy of each for all editors; the map files may change the entries, never the masks.
TVsdCtlDefaultInputMap s_NativeDefaultInputMap = NativeMap();
TVsdCtlDefaultInputMap s_QOR100DefaultInputMap = Model100Map();
TVsdCtlDefaultInputMap s_QOR200DefaultInputMap = Model200Map();

bool alreadyLoad = false;

// A number in decimal, or in hexadecimal after "0x"; none for anything else.
std::optional<long> Number(const std::string& token)
{
    if (token.empty()) {
        return std::nullopt;
    }
    const bool hex = token.starts_with("0x") || token.starts_with("0X");
    // At base 16 from_chars takes no prefix: it would read the 0 and stop at the x. "0x1F" is cut
    // to 1F and gives 31; "0x" alone leaves nothing and is no number.
    const std::string digits = hex ? token.substr(2) : token;
    if (digits.empty() ||
        !std::ranges::all_of(digits, [hex](char c) { return hex ? std::isxdigit(c) : std::isdigit(c); })) {
        return std::nullopt;
    }
    // A number too long for its type is no number, not a reason to stop the frame.
    long value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

TVsdCtlDefaultInputMap& CVsdCtl::DefaultInputMap(DefaultMap map)
{
    switch (map) {
    case Model100:
        return s_QOR100DefaultInputMap;
    case Model200:
        return s_QOR200DefaultInputMap;
    default:
        return s_NativeDefaultInputMap;
    }
}

void CVsdCtl::LoadVSDInputMappings(bool force)
{
    // A forced load writes over the maps as they stand: an entry changed by an earlier load keeps
    // its value if the file no longer names it.
    if (alreadyLoad && !force) {
        return;
    }
    LoadMapFromFile("/flash/native.map", Native);
    LoadMapFromFile("/flash/qor100.map", Model100);
    LoadMapFromFile("/flash/qor200.map", Model200);
    // Set whether or not the files were there. A missing file leaves its map alone and is not
    // looked for again until the maps are forgotten or a load is forced.
    alreadyLoad = true;
}

void CVsdCtl::ForgetVSDInputMappings()
{
    // Assigned in place: an editor's m_pDefaultInputMap points at these objects and stays valid.
    s_NativeDefaultInputMap = NativeMap();
    s_QOR100DefaultInputMap = Model100Map();
    s_QOR200DefaultInputMap = Model200Map();
    alreadyLoad = false;
}

// A line "map index value"; "-", ":" and ">" separate like blanks, and "#" begins a comment.
bool CVsdCtl::LoadMapFromFile(const char* path, DefaultMap map)
{
    // A file that cannot be opened changes nothing and gives false. Once it is open the result is
    // true even if lines were skipped, and the good lines around a wrong one take effect.
    std::FILE* file = os::fopen(path, "r");
    if (file == nullptr) {
        return false;
    }
    std::array<char, kLongestLine + 2> buffer{};
    int number = 0;
    while (os::fgets(buffer.data(), static_cast<int>(buffer.size()), file) != nullptr) {
        ++number;
        std::string line(buffer.data());
        line = line.substr(0, line.find('#'));
        // As "-" is a separator, "map 3 -> 0x90" and "map 3:0x90" both give the tokens map, 3 and
        // 0x90, and a negative number cannot be written.
        std::ranges::replace_if(
            line,
            [](char c) { return c == '-' || c == ':' || c == '>' || c == '\t' || c == '\r' || c == '\n'; },
            ' ');
        std::vector<std::string> tokens;
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t start = line.find_first_not_of(' ', at);
            if (start == std::string::npos) {
                break;
            }
            const std::size_t end = line.find(' ', start);
            // For a last token that ends the line, end is npos; the count is then larger than the
            // rest, and substr stops at the end of the line.
            tokens.push_back(line.substr(start, end - start));
            at = end == std::string::npos ? line.size() : end;
        }
        if (tokens.empty()) {
            continue;
        }
        if (tokens[0] != "map") {
            os::printf("unknown keyword %s in line %d (skipping line)\n", tokens[0].c_str(), number);
            continue;
        }
        const std::optional<long> index = tokens.size() > 1 ? Number(tokens[1]) : std::nullopt;
        const std::optional<long> value = tokens.size() > 2 ? Number(tokens[2]) : std::nullopt;
        if (!index || !value) {
            os::printf("parse error in line %d\n", number);
            continue;
        }
        // 255 is left out because the input map uses 0xFF for an entry without a source.
        constexpr long kHighestValue = 254;
        if (*index < 0 || *index >= static_cast<long>(kVsdSources) || *value < 0 || *value > kHighestValue) {
            os::printf("index out of range (line %d)\n", number);
            continue;
        }
        DefaultInputMap(map).map[static_cast<std::size_t>(*index)] = static_cast<std::uint8_t>(*value);
    }
    os::fclose(file);
    return true;
}

// Takes the switcher's source from the input map if that is enabled, from the default map
// otherwise. Numbers from 80 up have no entry and pass unchanged. With the model 200 map as built
// in, 48 becomes 21.
void CVsdCtl::MapInput(std::uint8_t& source) const
{
    if (m_pDefaultInputMap == nullptr || source >= kVsdSources) {
        return;
    }
    source = ptAppVsdCtl->inputMapEnab != 0 ? ptAppVsdCtl->inputMap[source] : m_pDefaultInputMap->map[source];
}

// The reverse of MapInput, by search. Several entries may hold the same source, and the lowest
// wins: in the built-in model 200 map 25 returns as 25, though entry 52 holds it too, while 21
// returns as 48. A source that no entry holds goes back unchanged.
void CVsdCtl::GetMappedInput(std::uint8_t& source) const
{
    if (m_pDefaultInputMap == nullptr) {
        return;
    }
    const std::array<std::uint8_t, kVsdSources>& map =
        ptAppVsdCtl->inputMapEnab != 0 ? ptAppVsdCtl->inputMap : m_pDefaultInputMap->map;
    if (const auto found = std::ranges::find(map, source); found != map.end()) {
        source = static_cast<std::uint8_t>(found - map.begin());
    }
}

void CVsdCtl::AssignInputMap(std::uint8_t map, bool masked)
{
    const TVsdCtlDefaultInputMap& source = DefaultInputMap(static_cast<DefaultMap>(map));
    for (std::size_t i = 0; i < kVsdSources; ++i) {
        // With the model 200 mask, entry 37 asks bit 5 of word 1, which is set, so it is copied;
        // entry 40 asks bit 8, which is clear, so the input map keeps its value.
        const bool taken = !masked || ((source.mask[i / kMaskWordBits] >> (i % kMaskWordBits)) & 1U) != 0;
        if (taken) {
            ptAppVsdCtl->inputMap[i] = source.map[i];
        }
    }
}

// Writes the section one line per call, counted by m_currentLine: 0 is the header, 1 to 3 the bank
// map, aux map and enable, 4 to 83 the sources, 84 and 85 the last two keys; 86 ends it.
int CVsdCtl::GenerateLine(std::span<char> line)
{
    constexpr int kHeader = 0;
    constexpr int kMeMapLine = 1;
    constexpr int kAuxMapLine = 2;
    constexpr int kEnableLine = 3;
    constexpr int kFirstInputLine = 4;
    constexpr int kDskLine = kFirstInputLine + static_cast<int>(kVsdSources);
    constexpr int kPreviewLine = kDskLine + 1;
    const int number = m_currentLine++;
    const TAppVsdCtl& app = m_settingsBuffer;
    const auto list = [](const auto& values) {
        std::string text;
        for (std::size_t i = 0; i < values.size(); ++i) {
            text += (i == 0 ? "" : ",") + std::to_string(values[i]);
        }
        return text;
    };
    if (number == kHeader) {
        // Copied once at the header, so that the later lines come from one state even if a keyword
        // changes a map between calls. The calls must therefore begin with the header.
        m_settingsBuffer = *ptAppVsdCtl;
        return PrintLine(line, "[%s]\r\n", GetName());
    }
    if (number == kMeMapLine) {
        return PrintLine(line, "MeMap = %s\r\n", list(app.meMap).c_str());
    }
    if (number == kAuxMapLine) {
        return PrintLine(line, "AuxMap = %s\r\n", list(app.auxMap).c_str());
    }
    if (number == kEnableLine) {
        return PrintLine(line, "%s = %d\r\n", "InputMapEnab", app.inputMapEnab);
    }
    if (number < kDskLine) {
        const int input = number - kFirstInputLine + 1;
        return PrintLine(line, "%s%d = %d\r\n", "Input", input,
                         app.inputMap[static_cast<std::size_t>(input - 1)]);
    }
    if (number == kDskLine) {
        return PrintLine(line, "%s = %d\r\n", "DskMap", app.dskMap);
    }
    if (number == kPreviewLine) {
        return PrintLine(line, "%s = %d\r\n", "AuxPvwMode", app.auxPvwMode);
    }
    return CLineInterface::kNoMoreLines;
}

// What the section leaves out is cleared, but for the aux map: each of its entries that the file does not
// give maps the editor's aux bus to the switcher's of the same number, as the check of the map reads an empty
// entry. Until the next start an entry of 0 would send the editor's commands for that aux bus nowhere.
void CVsdCtl::InitSettingsBuffer()
{
    m_settingsBuffer = {};
    for (std::size_t i = 0; i < m_settingsBuffer.auxMap.size(); ++i) {
        m_settingsBuffer.auxMap[i] = static_cast<std::uint8_t>(i + 1);
    }
}

// Collects the section in the buffer; the maps in force stay until DriveMySettings. The parameter
// is the place in a comma list: in "MeMap = 0,3" the 3 has position 1 and goes to meMap[1]. Places
// beyond the end of a map are dropped.
void CVsdCtl::OnEntryInt(int, int entry, int parameter, int value)
{
    TAppVsdCtl& app = m_settingsBuffer;
    const auto position = static_cast<std::size_t>(parameter);
    const auto byte = static_cast<std::uint8_t>(value);
    switch (kVsdEntryKeys[entry].number) {
    case VsdKey::MeMap:
        if (position < app.meMap.size()) {
            app.meMap[position] = byte;
        }
        break;
    case VsdKey::AuxMap:
        if (position < app.auxMap.size()) {
            app.auxMap[position] = byte;
        }
        break;
    case VsdKey::InputMapEnab:
        app.inputMapEnab = byte;
        break;
    case VsdKey::DskMap:
        app.dskMap = byte;
        break;
    case VsdKey::AuxPvwMode:
        app.auxPvwMode = byte;
        break;
    default:
        SYSTEM_ERROR(" CVsdCtl::OnEntryInt unknown keyCode\n");
        break;
    }
}

void CVsdCtl::OnEntryIntNumberedKey(int, int keyNumber, int entry, int, int value)
{
    if (kVsdEntryKeys[entry].number != VsdKey::Input) {
        SYSTEM_ERROR(" CVsdCtl::OnEntryInt unknown keyCode\n");
        return;
    }
    // Keys count from 1 and the array from 0: Input80 fills inputMap[79]. Other numbers are
    // dropped.
    if (keyNumber >= 1 && keyNumber <= static_cast<int>(kVsdSources)) {
        m_settingsBuffer.inputMap[static_cast<std::size_t>(keyNumber - 1)] = static_cast<std::uint8_t>(value);
    }
}

void CVsdCtl::DriveMySettings(int appNr)
{
    // Only the section of the editor's own application takes effect. The whole record is then
    // replaced, so keys that the file left out bring the values of InitSettingsBuffer, not the
    // earlier ones.
    if (appNr != GetApplication()) {
        return;
    }
    *ptAppVsdCtl = m_settingsBuffer;
    // The enable is not among them, since it belongs to the operational record and not to this
    // section.
    SetFeedbackBits({VsdCtlKeyword::MeMapping, VsdCtlKeyword::AuxBusMapping, VsdCtlKeyword::InputMappingEnab,
                     VsdCtlKeyword::InputMapping, VsdCtlKeyword::QorDskMapping, VsdCtlKeyword::AuxPvwMode});
}

}  // namespace mixer
