/*
 * Converts the members of a raw byte record to and from the text of an INI file, guided by table
 * entries that give the place, size, type and choices of each member. Both directions first test
 * that the member lies in the record, then branch on its variable type to a setter or formatter
 * for counted text, digit lists, byte lists or numbers. Text that a setter cannot use is replaced
 * by a default. The section functions do this for a whole table, reading through the environment
 * lookup and writing to an open file. No state is kept between calls.
 */
#include "mixer/storage/ini/setting_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "mixer/base/logging/error_box.h"
#include "mixer/storage/ini/profile.h"
#include "platform/io/console.h"
#include "platform/io/stream.h"

namespace mixer {
namespace {

using Member = std::span<std::uint8_t>;

// For numbers and byte lists, entry 0 of the choice list holds the default and entry 1 the
// maximum. With NAMED_CHOICES entry 0 is still the default for text that matches no name, but
// entry 1 is just another name.
constexpr std::size_t kDefaultChoice = 0;
constexpr std::size_t kMaximumChoice = 1;
// The length has to fit into the one byte in front of the text.
constexpr std::size_t kMaxCountedLength = 255;
constexpr int kDecimal = 10;
constexpr int kHexadecimal = 16;

// Subtracting keeps the test from overflowing, as offset plus size could, and the offset is
// compared first so that the difference cannot wrap. In a record of 10 bytes, offset 8 allows size
// 2 but not 3. The size must be above 0 because the text functions use the first byte and size - 1
// without a test of their own.
bool LiesInRecord(const TSetting& setting, ByteSpan record)
{
    return ASSERT(setting.size > 0 && setting.offset < record.size() &&
                  setting.size <= record.size() - setting.offset);
}

std::int32_t ChoiceValue(const TSetting& setting, std::size_t index, std::int32_t otherwise)
{
    return index < setting.choices.size() ? setting.choices[index].value : otherwise;
}

// Nothing for a type that is no number.
std::optional<std::size_t> WidthOf(const TSetting& setting)
{
    switch (setting.variableType) {
    case BYTE_VAR:
        return sizeof(std::uint8_t);
    case WORD_VAR:
    case SHORT_VAR:
        return sizeof(std::uint16_t);
    case LONG_VAR:
    case DWORD_VAR:
        return sizeof(std::uint32_t);
    default:
        return std::nullopt;
    }
}

// The number at the beginning of `text`. It saturates.
std::optional<std::int64_t> LeadingNumber(std::string_view text, int base)
{
    // strtoll needs a terminating zero, which a view does not promise.
    const std::string terminated(text);
    char* end = nullptr;
    const std::int64_t number = std::strtoll(terminated.c_str(), &end, base);
    // If no character was used there is no number: "dB" gives nothing, while "12dB" gives 12.
    return end != terminated.c_str() ? std::optional(number) : std::nullopt;
}

// The search goes on behind each replacement, so `to` may contain `from`. `from` must not be
// empty, since an empty text is found everywhere and the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Text to member.

bool PrintablePascalStringCharacter(unsigned char character, MultiLine multiLine)
{
    if (character == '\r' || character == '\n') {
        return multiLine == MultiLine::Yes;
    }
    return character >= ' ' && character < 0x80;
}

// One byte of the member is taken by the length, so a member of 16 bytes holds 15 characters.
std::string_view CutToFit(std::string_view text, Member member)
{
    return text.substr(0, std::min(member.size() - 1, kMaxCountedLength));
}

// Lays the text out as a length byte, the characters, and blanks up to the end: "abc" in 6 bytes
// becomes 3, a, b, c and two blanks. The fill has to come first, as it covers the whole member.
void StoreCountedText(Member member, std::string_view text)
{
    text = CutToFit(text, member);
    std::ranges::fill(member, ' ');
    member[0] = static_cast<std::uint8_t>(text.size());
    std::ranges::copy(text, member.begin() + 1);
}

void SetText(Member member, const TSetting& setting, std::string_view value, MultiLine multiLine)
{
    std::string text(value);
    if (multiLine == MultiLine::Yes) {
        // The file holds a line end as a backslash and a letter, as FormatText writes it, because
        // a real one would end the line of the setting.
        text = ReplaceAll(ReplaceAll(text, "\\r", "\r"), "\\n", "\n");
    }
    const auto printable = [multiLine](unsigned char c) {
        return PrintablePascalStringCharacter(c, multiLine);
    };
    // Only the part that will be stored is tested, so an unprintable character behind the cut does
    // no harm. One inside it costs the whole text, and the default is stored.
    const bool usable = !text.empty() && std::ranges::all_of(CutToFit(text, member), printable);
    StoreCountedText(member, usable ? text : setting.DefaultText());
}

// Every character that is no digit moves on by one byte, so two commas in a row leave a byte as it was.
void SetDigitList(Member member, const TSetting& setting, std::string_view text)
{
    if (text.empty() && setting.choices.empty()) {
        os::printf("\n%s for STRING_VAR_TO_BYTE", __PRETTY_FUNCTION__);
    }
    // Sets the bytes that the list does not reach: the first to 0 and the others to blanks. An
    // empty text stores the default as counted text instead, and the loop below has nothing to do.
    StoreCountedText(member, text.empty() ? setting.DefaultText() : "");

    std::size_t index = 0;
    bool inNumber = false;
    for (const unsigned char character : text) {
        const bool isDigit = std::isdigit(character) != 0;
        if (isDigit) {
            // The first digit of a number replaces what the byte held, and each further one shifts
            // it by a decimal place. In a member of 4 bytes "10,20" gives 10, 20 and two blanks
            // (32).
            member[index] =
                static_cast<std::uint8_t>((inNumber ? member[index] * kDecimal : 0) + character - '0');
        } else if (++index == member.size()) {
            // Stopping here keeps the index inside the member when the list is longer than it.
            return;
        }
        inNumber = isDigit;
    }
}

// The width is cut to the size of the member, so a four-byte type in a member of two bytes does
// not write over its neighbour.
void StoreNumber(Member member, std::int64_t number, std::size_t width)
{
    std::ranges::copy(BytesOf(number).first(std::min(width, member.size())), member.begin());
}

void SetByteList(Member member, const TSetting& setting, std::string_view text)
{
    std::ranges::fill(member, 0);
    // The default is one 32-bit number laid over the first four bytes at most. List entries then
    // replace it byte by byte, and bytes that the text does not reach keep it.
    StoreNumber(member, ChoiceValue(setting, kDefaultChoice, 0), sizeof(std::int32_t));

    const std::int64_t maximum =
        ChoiceValue(setting, kMaximumChoice, std::numeric_limits<std::uint8_t>::max());
    const int base = setting.choicesType == HEX_CHOICES ? kHexadecimal : kDecimal;
    for (std::uint8_t& byte : member) {
        // Hexadecimal digits are looked for in decimal lists too. An entry such as "ab" then
        // yields no decimal number, and its byte keeps the value it had. A minus sign is skipped,
        // so "-5" is read as 5.
        const std::size_t start = text.find_first_of("0123456789abcdefABCDEF");
        if (start == std::string_view::npos) {
            return;
        }
        text.remove_prefix(start);
        // Larger numbers are held at the maximum: without a second choice, the decimal list
        // "12,300" gives 12 and 255.
        byte = static_cast<std::uint8_t>(std::min(LeadingNumber(text, base).value_or(byte), maximum));
        text.remove_prefix(std::min(text.find_first_of(", "), text.size()));
    }
}

// A number below what the member can hold would wrap round to one above the maximum.
std::int64_t LowestValueOf(const TSetting& setting)
{
    switch (setting.variableType) {
    case SHORT_VAR:
        return std::numeric_limits<std::int16_t>::min();
    case LONG_VAR:
        return std::numeric_limits<std::int32_t>::min();
    default:
        return 0;
    }
}

// Nothing when the text is no value of the setting.
std::optional<std::int64_t> ParseNumber(const TSetting& setting, std::string_view text)
{
    switch (setting.choicesType) {
    case NAMED_CHOICES: {
        // The name must match as a whole and in case.
        const auto choice = std::ranges::find(setting.choices, text, &TSetting::_ChoiceListStruct::name);
        return choice != setting.choices.end() ? std::optional<std::int64_t>(choice->value) : std::nullopt;
    }
    case DECIMAL_CHOICES: {
        const std::int64_t maximum =
            ChoiceValue(setting, kMaximumChoice, std::numeric_limits<std::int32_t>::max());
        const auto number = LeadingNumber(text, kDecimal);
        // The maximum is applied last and so wins over the lower bound. For a WORD_VAR "-1"
        // becomes 0, for a SHORT_VAR it stays -1.
        return number ? std::min(std::max(*number, LowestValueOf(setting)), maximum) : number;
    }
    case HEX_CHOICES: {
        // The choice is a signed 32-bit value; the cast makes a maximum with its top bit set a
        // large positive number. Without a second choice, -1 becomes 0xffffffff.
        const std::int64_t maximum = static_cast<std::uint32_t>(ChoiceValue(setting, kMaximumChoice, -1));
        const auto number = LeadingNumber(text, kHexadecimal);
        // A negative number is treated as one that is too large and gives the maximum.
        return number ? (*number < 0 ? maximum : std::min(*number, maximum)) : number;
    }
    }
    ASSERT_FAILED("FALSE");
    return std::nullopt;
}

void SetNumber(Member member, const TSetting& setting, std::string_view text)
{
    // For a type that is no number the member stays as it was. Text that is no value of the
    // setting stores the default choice.
    if (const auto width = WidthOf(setting); ASSERT(width.has_value())) {
        StoreNumber(member, ParseNumber(setting, text).value_or(ChoiceValue(setting, kDefaultChoice, 0)),
                    *width);
    }
}

// Member to text.

bool NeedsQuotes(std::string_view text)
{
    return text.find_first_of(" ;") != std::string::npos;
}

// Without quotes the lookups would stop at the first blank or semicolon.
std::string QuotedIfNeeded(const std::string& text)
{
    return NeedsQuotes(text) ? '"' + text + '"' : text;
}

// A character that the reader cannot give back becomes '_': written as it is, a line end would start a line
// of its own in the file, any other unprintable character would cost the whole text at the next start, and a
// double quote would end a quoted value early or, first in a bare one, be taken for its opening quote.
std::string FormatText(ByteSpan member, MultiLine multiLine)
{
    // The length byte comes from the record and may claim more than the member holds, so it is
    // limited to the bytes behind it.
    const ByteSpan characters = member.subspan(1, std::min<std::size_t>(member[0], member.size() - 1));
    std::string text(characters.begin(), characters.end());
    std::ranges::replace_if(
        text,
        [multiLine](char c) {
            return !PrintablePascalStringCharacter(static_cast<unsigned char>(c), multiLine);
        },
        '_');
    // Decided after the replacement above, on the characters that will really be written. A double
    // quote inside a bare value can stay, because the lookups end such a value only at a blank, a
    // semicolon or the line end.
    const bool quoted = multiLine == MultiLine::Yes || NeedsQuotes(text);
    if (quoted) {
        std::ranges::replace(text, '"', '_');
    } else if (text.starts_with('"')) {
        text.front() = '_';
    }
    if (multiLine == MultiLine::Yes) {
        return '"' + ReplaceAll(ReplaceAll(text, "\r", "\\r"), "\n", "\\n") + '"';
    }
    return QuotedIfNeeded(text);
}

std::string FormatDigitList(ByteSpan member)
{
    std::string text;
    // The last byte is left out, so it is not restored from the file: read back, a list from 4
    // bytes sets three of them, and the fourth becomes a blank.
    for (const std::uint8_t byte : member.first(member.size() - 1)) {
        text += os::format("%d,", byte);
    }
    return text;
}

std::string FormatByteList(ByteSpan member, const TSetting& setting)
{
    std::string text;
    for (const std::uint8_t byte : member) {
        text += text.empty() ? "" : ",";
        // SetByteList reads both forms back, as the hexadecimal conversion accepts the 0x in
        // front.
        text += setting.choicesType == HEX_CHOICES ? os::format("0x%02x", byte) : std::to_string(byte);
    }
    return text;
}

// Sign extension follows the type: the bytes of -1 give -1 for a SHORT_VAR and 65535 for a
// WORD_VAR, which decides what named choice they match. The default branch takes any other type as
// 32 bits wide, so WidthOf has to rule out the non-numbers first.
std::int32_t LoadNumber(ByteSpan member, const TSetting& setting)
{
    ByteReader reader(member);
    switch (setting.variableType) {
    case BYTE_VAR:
        return reader.U8();
    case WORD_VAR:
        return reader.U16();
    case SHORT_VAR:
        return reader.I16();
    default:
        return reader.I32();
    }
}

std::string FormatNumber(ByteSpan member, const TSetting& setting)
{
    const auto width = WidthOf(setting);
    if (!ASSERT(width.has_value())) {
        return {};
    }
    const std::int32_t number = LoadNumber(member, setting);
    switch (setting.choicesType) {
    case NAMED_CHOICES: {
        const auto choice = std::ranges::find(setting.choices, number, &TSetting::_ChoiceListStruct::value);
        // A value without a name is written as an empty text, which the environment lookup later
        // replaces by the default.
        return choice != setting.choices.end() ? QuotedIfNeeded(choice->name) : "";
    }
    case DECIMAL_CHOICES:
        return std::to_string(number);
    case HEX_CHOICES:
        // Two digits for each byte of the type: 10 in a WORD_VAR is written as 0x000a.
        return os::format("0x%0*x", static_cast<int>(*width * 2), number);
    }
    ASSERT_FAILED("FALSE");
    return {};
}

}  // namespace

void SetStructElementWithSettingEx(std::span<std::uint8_t> record, const TSetting& setting,
                                   std::string_view text, MultiLine multiLine)
{
    // This must come before subspan, which does not check its bounds. A setting that fails leaves
    // the record unchanged.
    if (!LiesInRecord(setting, record)) {
        return;
    }
    const Member member = record.subspan(setting.offset, setting.size);
    switch (setting.variableType) {
    case STRING_VAR:
        return SetText(member, setting, text, multiLine);
    case STRING_VAR_TO_BYTE:
        return SetDigitList(member, setting, text);
    case BYTE_ARRAY_VAR:
        return SetByteList(member, setting, text);
    default:
        return SetNumber(member, setting, text);
    }
}

std::string FormatStructElement(ByteSpan record, const TSetting& setting, MultiLine multiLine)
{
    // A setting outside the record gives an empty text, so its line in the file is just the name
    // and "=".
    if (!LiesInRecord(setting, record)) {
        return {};
    }
    const ByteSpan member = record.subspan(setting.offset, setting.size);
    switch (setting.variableType) {
    case STRING_VAR:
        return FormatText(member, multiLine);
    case STRING_VAR_TO_BYTE:
        return FormatDigitList(member);
    case BYTE_ARRAY_VAR:
        return FormatByteList(member, setting);
    default:
        return FormatNumber(member, setting);
    }
}

int WriteStructElementToFileEx(ByteSpan record, const TSetting& setting, std::FILE* file, MultiLine multiLine)
{
    if (!ASSERT(file != nullptr)) {
        return -1;
    }
    const std::string value = FormatStructElement(record, setting, multiLine);
    return os::fprintf(file, "%s=%s\r\n", setting.name.c_str(), value.c_str()) < 0 ? -1 : 0;
}

void ReadEnvironmentSection(std::string_view section, const TSettingList& settings,
                            std::span<std::uint8_t> record, MultiLine multiLine)
{
    for (const TSetting& setting : settings) {
        // A missing or empty value comes back as the default text and is parsed like one from the
        // file, so a setting that the file lacks overwrites its member too.
        const std::string text = GetEnvironmentProfile(section, setting.name, setting.DefaultText());
        SetStructElementWithSettingEx(record, setting, text, multiLine);
    }
}

// Stops at the first line that cannot be written and leaves what is already in the file, so on -1
// the caller has a partial section there. The file is neither flushed nor closed here.
int WriteEnvironmentSection(std::FILE* file, std::string_view section, const TSettingList& settings,
                            ByteSpan record, MultiLine multiLine)
{
    if (!ASSERT(file != nullptr) || os::fprintf(file, "[%s]\r\n", std::string(section).c_str()) < 0) {
        return -1;
    }
    for (const TSetting& setting : settings) {
        if (WriteStructElementToFileEx(record, setting, file, multiLine) == -1) {
            return -1;
        }
    }
    return settings.GetNumSettings();
}

}  // namespace mixer
