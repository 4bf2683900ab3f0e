/*
 * Converts fields between their bytes in the settings record and their text in the file, with a
 * writer and a reader for each form. The constants at the end tie such a pair to the type that the
 * parser checks. Number forms take one value at a time by its index, while text forms get the
 * whole string and are written in quotes. Most readers end in Store, which drops what does not fit
 * the field.
 */
#include "mixer/application/files/app_file_values.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"
#include "platform/net/inet.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mixer::app_value {
namespace {

using Field = AppFileValue::Field;

std::string Quoted(const std::string& text)
{
    return '"' + text + '"';
}

// Each element of type T in the field, in `format`.
template <typename T>
std::string Joined(ByteSpan field, const char* format, const char* separator)
{
    std::string text;
    // Stops when less than a whole T is left, so the size of the field alone sets the number of
    // elements.
    for (ByteReader reader(field); reader.Remaining() >= sizeof(T);) {
        // Text that is still empty marks the first element, which gets no separator: bytes 3 and 7
        // become "3,7".
        text += (text.empty() ? "" : separator) + os::format(format, reader.Read<T>());
    }
    return text;
}

template <typename T>
void Store(Field field, int index, T value)
{
    // The index counts elements, not bytes: for 16-bit values index 3 means bytes 6 and 7, and a
    // field of 6 bytes drops it.
    const std::size_t offset = static_cast<std::size_t>(index) * sizeof(T);
    if (offset + sizeof(T) <= field.size()) {
        // Copied as bytes, because a byte span promises no alignment for T.
        std::memcpy(field.data() + offset, &value, sizeof value);
    }
}

template <typename T>
std::string WriteNumbers(ByteSpan field)
{
    return Joined<T>(field, "%d", ",");
}

// Values beyond the field are ignored.
template <typename T>
void ReadNumber(Field field, int index, int value)
{
    // The cast keeps only the low bits, so 300 would go into a byte as 44. Keeping to the range is
    // up to the parser's type.
    Store(field, index, static_cast<T>(value));
}

template <typename T>
constexpr AppFileValue NumbersOf(EParameterType type)
{
    // Leaves readText null, which makes ReadAppFileText pass over these forms.
    return {type, WriteNumbers<T>, ReadNumber<T>};
}

// Index and value play no part: each value on the line clears the first byte again.
void ReadAlwaysOff(Field field, int, int)
{
    field[0] = 0;
}

void ReadEffectNumber(Field field, int index, int value)
{
    // The element has 16 bits but takes only 0 to 255. Without the test -1 would be stored as
    // 65535; here it becomes 0, as does 256.
    ReadNumber<std::uint16_t>(field, index, value >= 0 && value <= UINT8_MAX ? value : 0);
}

// A quote or a line end inside a name would end it early and spoil the line.
std::string WriteName(ByteSpan field)
{
    std::string name(TextOf({reinterpret_cast<const char*>(field.data()), field.size()}));
    // Compared as unsigned characters, so that bytes from 0x80 up do not count as control
    // characters.
    std::ranges::replace_if(
        name, [](unsigned char character) { return character == '"' || character < ' '; }, '_');
    return Quoted(name);
}

void ReadName(Field field, const char* text)
{
    SetText({reinterpret_cast<char*>(field.data()), field.size()}, text);
}

std::string WriteAddress(ByteSpan field)
{
    // The bytes are written as they lie in memory, which is the order in which inet_addr delivers
    // an address.
    return Quoted(Joined<std::uint8_t>(field, "%i", "."));
}

bool ReadAddress(Field field, const char* text)
{
    const std::uint32_t address = os::inet_addr(text);
    // The field is written in either case, so an illegal address leaves 0 and not the earlier one.
    Store(field, 0, address != os::kInvalidAddress ? address : 0U);
    return address != os::kInvalidAddress;
}

void ReadServerAddress(Field field, const char* text)
{
    if (!ReadAddress(field, text)) {
        SYSTEM_ERROR("serverIpAddress illegal!");
    }
}

void ReadReportAddress(Field field, const char* text)
{
    if (!ReadAddress(field, text)) {
        SYSTEM_ERROR("reportIpAddress illegal!");
    }
}

// A choice of two names. Whatever is not the second counts as the first.
using TwoNames = std::array<const char*, 2>;
// Index 0 is the fallback, so the order of the names matters. They are passed as template
// arguments by reference, which needs objects of static storage.
constexpr TwoNames kAkaColors{"Blue", "Green"};
constexpr TwoNames kAkaModes{"Default", "AlignMode1"};

template <const TwoNames& Names>
std::string WriteChoice(ByteSpan field)
{
    // The comparison gives index 0 or 1, so a byte of 7 is written as the first name and cannot
    // reach past the array.
    return Quoted(Names[field[0] == 1]);
}

template <const TwoNames& Names>
void ReadChoice(Field field, const char* text)
{
    field[0] = strcasecmp(text, Names[1]) == 0;
}

std::string WriteOutputMask(ByteSpan field)
{
    return Quoted(Joined<std::uint32_t>(field, "0x%x", " "));
}

void ReadOutputMask(Field field, const char* text)
{
    // A word missing from the text stays 0. The %x also accepts the "0x" that the writer puts in
    // front.
    std::array<std::uint32_t, 2> words{};
    std::sscanf(text, "%x%x", &words[0], &words[1]);
    // Stored as one value of eight bytes, so a field too short for both words would get neither.
    Store(field, 0, words);
}

std::string WriteTime(ByteSpan field)
{
    return Quoted(Joined<std::uint8_t>(field, "%02i", ":"));
}

void ReadTime(Field field, const char* text)
{
    // Parts that the text leaves out stay 0: "01:02" gives 1, 2, 0, 0.
    std::array<signed char, 4> time{};
    std::sscanf(text, "%hhd:%hhd:%hhd:%hhd", &time[0], &time[1], &time[2], &time[3]);
    Store(field, 0, time);
}

// False at a number that is no byte.
bool ReadHexBytes(Field field, const char* text)
{
    // When a bad number ends the loop early, the bytes behind it are 0 and those ahead of it keep
    // their new values. The callers decide what to do with them.
    std::ranges::fill(field, 0);
    for (std::uint8_t& byte : field) {
        char* end = nullptr;
        // At the end of the text strtoul gives 0 and does not move on, so a short text fills up
        // with zeros: "1 a" in four bytes gives 1, 10, 0, 0.
        const unsigned long value = std::strtoul(text, &end, 16);
        if (!ASSERT(value <= UINT8_MAX)) {
            return false;
        }
        byte = static_cast<std::uint8_t>(value);
        text = end;
    }
    return true;
}

std::string WriteCommand(ByteSpan field)
{
    // Pads with a blank, so 5 becomes " 5"; strtoul skips such blanks when the text is read back.
    return Quoted(Joined<std::uint8_t>(field, "%2x", " "));
}

// A first byte of 0 means that there is no command.
void ReadCommand(Field field, const char* text)
{
    if (!ReadHexBytes(field, text)) {
        field[0] = 0;
    }
}

std::string WriteAuxCoupling(ByteSpan field)
{
    return Quoted(Joined<std::uint8_t>(field, "%02x", " "));
}

void ReadAuxCoupling(Field field, const char* text)
{
    if (!ReadHexBytes(field, text)) {
        // No single byte marks a bad list here, so the bytes already read are cleared as well.
        std::ranges::fill(field, 0);
    }
}

std::string WriteGpoAddress(ByteSpan field)
{
    const auto address = ByteReader(field).Read<UCdCoPlus>();
    return Quoted(os::format("%02x %02x %02x %04x %04x", address.kind, address.cdCo.cd, address.cdCo.co,
                             address.value[0].Get(), address.value[1].Get()));
}

void ReadGpoAddress(Field field, const char* text)
{
    // Parts of the address that the text lacks keep those of kAllObjects, whereas missing values
    // become 0.
    UCdCoPlus address{kAllObjects};
    std::array<std::uint16_t, 2> values{};
    std::sscanf(text, "%hhx%hhx%hhx%hx%hx", &address.kind, &address.cdCo.cd, &address.cdCo.co, &values[0],
                &values[1]);
    // The address keeps its values in a type of its own, so sscanf fills plain 16-bit words first.
    address.value = {values[0], values[1]};
    Store(field, 0, address);
}

std::string WriteFloat(ByteSpan field)
{
    return Quoted(os::format("%f", ByteReader(field).F32()));
}

void ReadFloat(Field field, const char* text)
{
    // Text that does not start with a number leaves the field as it was.
    if (float value = 0; std::sscanf(text, "%f", &value) == 1) {
        Store(field, 0, value);
    }
}

constexpr AppFileValue TextOfForm(std::string (*write)(ByteSpan), void (*read)(Field, const char*))
{
    // The null readNumber makes ReadAppFileNumber pass over these forms.
    return {EParameterType::String, write, nullptr, read};
}

}  // namespace

// Constant initialisation has these ready before any dynamic initialisation, so the key tables of
// another source file can be built at any time.
constinit const AppFileValue kBool = NumbersOf<std::uint8_t>(EParameterType::Bool);
constinit const AppFileValue kByte = NumbersOf<std::uint8_t>(EParameterType::Byte);
constinit const AppFileValue kAlwaysOff{EParameterType::Bool, WriteNumbers<std::uint8_t>, ReadAlwaysOff};
constinit const AppFileValue kSigned12Bit = NumbersOf<std::int16_t>(EParameterType::Signed12Bit);
// A signed element is enough, as the highest 12-bit value is 4095.
constinit const AppFileValue kUnsigned12Bit = NumbersOf<std::int16_t>(EParameterType::Unsigned12Bit);
constinit const AppFileValue kSigned16Bit = NumbersOf<std::int16_t>(EParameterType::Signed16Bit);
constinit const AppFileValue kUnsigned16Bit = NumbersOf<std::uint16_t>(EParameterType::Unsigned16Bit);
constinit const AppFileValue kEffectNumber{EParameterType::Signed16Bit, WriteNumbers<std::uint16_t>,
                                           ReadEffectNumber};
constinit const AppFileValue kLongList = NumbersOf<std::int32_t>(EParameterType::Int);
constinit const AppFileValue kName = TextOfForm(WriteName, ReadName);
constinit const AppFileValue kServerAddress = TextOfForm(WriteAddress, ReadServerAddress);
constinit const AppFileValue kReportAddress = TextOfForm(WriteAddress, ReadReportAddress);
constinit const AppFileValue kAkaColor = TextOfForm(WriteChoice<kAkaColors>, ReadChoice<kAkaColors>);
constinit const AppFileValue kAkaMode = TextOfForm(WriteChoice<kAkaModes>, ReadChoice<kAkaModes>);
constinit const AppFileValue kOutputMask = TextOfForm(WriteOutputMask, ReadOutputMask);
constinit const AppFileValue kTime = TextOfForm(WriteTime, ReadTime);
constinit const AppFileValue kCommand = TextOfForm(WriteCommand, ReadCommand);
constinit const AppFileValue kAuxCoupling = TextOfForm(WriteAuxCoupling, ReadAuxCoupling);
constinit const AppFileValue kGpoAddress = TextOfForm(WriteGpoAddress, ReadGpoAddress);
constinit const AppFileValue kFloat = TextOfForm(WriteFloat, ReadFloat);

}  // namespace mixer::app_value
