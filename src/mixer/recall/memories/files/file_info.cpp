/*
 * Builds the default names of a register from its number and type, and brings stored file
 * information into the form the memory uses. ResetNames and UpdateNames both draw on DefaultsOf,
 * so a name counts as untouched only while it equals what that function gives for the old
 * register. Name fields are rewritten whole and stay terminated. Changing a default format here
 * makes names stored under the old one look like the user's own.
 */
#include "mixer/recall/memories/files/file_info.h"

#include "mixer/recall/memories/memo_registers.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace mixer {
namespace {

struct DefaultNames
{
    std::string shortName;
    std::string normName;
    std::string longName;
};

// Each name is cut to its field, from register 100 on too.
std::string Format(const char* format, int reg, std::size_t field)
{
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), format, reg);
    // The last byte of the field is left for the terminator: for register 100 a field of 5 turns
    // "SN100" into "SN10", and one of 9 turns "SN100----" into "SN100---".
    return std::string(text.data()).substr(0, field - 1);
}

DefaultNames DefaultsOf(std::uint8_t reg, std::uint8_t type, const CFileInfoMemo& sizes)
{
    const std::size_t s = sizes.shortName.size();
    const std::size_t n = sizes.normName.size();
    const std::size_t l = sizes.longName.size();
    const bool reset = isResetRegister(reg);
    const bool undo = reg >= kFirstUndoRegister;
    switch (type) {
    case REG_TYPE_EMPTY:
        return {"    ", "        ", ""};
    case REG_TYPE_SNAPSHOT:
    case REG_TYPE_SEQUENCE: {
        const bool snapshot = type == REG_TYPE_SNAPSHOT;
        // Reset is tested before undo, so it wins if a register is both.
        if (reset) {
            return {"RSET", Format("RESET %02x", reg, n), Format("RESET %02x", reg, l)};
        }
        if (undo) {
            return {"UNDO", "UNDO----", snapshot ? "UNDO SNAPSHOT" : "UNDO TIMELINE"};
        }
        return {Format(snapshot ? "SN%02d" : "TL%02d", reg, s),
                Format(snapshot ? "SN%02d----" : "TL%02d----", reg, n),
                Format(snapshot ? "SNAPSHOT %02d" : "TIMELINE %02d", reg, l)};
    }
    // Reset and undo registers get no names of their own here.
    case REG_TYPE_TIMELINE:
        return {Format("AT%02d", reg, s), Format("ATL%02d---", reg, n), Format("A-TIMELINE %02d", reg, l)};
    default:
        return {};
    }
}

template <std::size_t N>
void Put(std::array<char, N>& field, const std::string& text)
{
    field.fill('\0');
    std::memcpy(field.data(), text.data(), std::min(text.size(), N - 1));
}

template <std::size_t N>
bool Holds(const std::array<char, N>& field, const std::string& text)
{
    // The terminator is compared too, so a longer name that merely begins with the default does
    // not match.
    return std::strncmp(field.data(), text.c_str(), N) == 0;
}

void ConvertName(std::array<char, CFileInfo::kNameField>& field)
{
    const auto first = static_cast<signed char>(field[0]);
    if (first < 0) {
        field.fill('\0');
        return;
    }
    if (first >= ' ') {
        if (std::memchr(field.data(), '\0', field.size()) == nullptr) {
            field.fill('\0');
        }
        return;
    }
    const auto length = static_cast<std::size_t>(first);
    // The ranges overlap, hence memmove. Bytes 3, 'A', 'B', 'C' become "ABC"; the greatest length,
    // 31, puts the terminator in the last byte.
    std::memmove(field.data(), field.data() + 1, length);
    field[length] = '\0';
}

}  // namespace

TFileTime TFileTime::From(const std::tm& time)
{
    TFileTime stamp;
    // The order is that of the stored fields, which are known by position alone.
    const int values[] = {time.tm_sec,  time.tm_min,  time.tm_hour, time.tm_mday, time.tm_mon,
                          time.tm_year, time.tm_wday, time.tm_yday, time.tm_isdst};
    for (std::size_t i = 0; i < stamp.fields.size(); ++i) {
        stamp.fields[i] = values[i];
    }
    return stamp;
}

void CFileInfo::ConvertNames()
{
    ConvertName(name1);
    ConvertName(name2);
}

void CFileInfoMemo::ResetNames(std::uint8_t reg, std::uint8_t type)
{
    const DefaultNames names = DefaultsOf(reg, type, *this);
    Put(shortName, names.shortName);
    Put(normName, names.normName);
    Put(longName, names.longName);
    text.fill('\0');
}

void CFileInfoMemo::UpdateNames(std::uint8_t oldReg, std::uint8_t newReg, std::uint8_t oldType,
                                std::uint8_t newType)
{
    const DefaultNames before = DefaultsOf(oldReg, oldType, *this);
    const DefaultNames after = DefaultsOf(newReg, newType, *this);
    // Each name is decided on its own: moving a snapshot from register 5 to 7 turns "SN05" into
    // "SN07", while a long name the user typed stays.
    if (Holds(shortName, before.shortName)) {
        Put(shortName, after.shortName);
    }
    if (Holds(normName, before.normName)) {
        Put(normName, after.normName);
    }
    if (Holds(longName, before.longName)) {
        Put(longName, after.longName);
    }
}

}  // namespace mixer
