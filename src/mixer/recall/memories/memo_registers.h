// The numbers of a memory's registers, what each range is for, the types of what a register holds, and the
// register list that the panels read as "reglst.bin". The numbers and the list are part of the panel protocol
// and of the register files.
#pragma once

#include "mixer/base/le.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mixer {

// Registers 0 to 99 belong to the operator; 100 to 223 do not exist.
inline constexpr std::uint8_t MEMO_USER_REGISTERS = 100;
inline constexpr std::uint8_t kFirstResetRegister = 224;
inline constexpr std::uint8_t kLastResetRegister = 237;
// The sequence or timeline as it was before the last sequence edit.
inline constexpr std::uint8_t kUndoEditRegister = 238;
// The last user register that a store, a copy or a delete replaced.
inline constexpr std::uint8_t kUndoStoreRegister = 239;
inline constexpr std::uint8_t kFirstUndoRegister = kUndoEditRegister;
// Undo registers from here to 254 lie in the shared undo directory.
inline constexpr std::uint8_t kFirstSharedUndoRegister = 240;
inline constexpr std::uint8_t kLastSharedUndoRegister = 254;
// The snapshot that an undo of a recall brings back; as a register argument also "none", and as a copy
// destination "the first free user register".
inline constexpr std::uint8_t kUndoSnapshotRegister = 255;
inline constexpr std::uint8_t kNoRegister = 255;
inline constexpr std::uint8_t kFirstFreeRegister = 255;

constexpr bool isUserRegister(unsigned n)
{
    return n < MEMO_USER_REGISTERS;
}

constexpr bool isResetRegister(unsigned n)
{
    return n >= kFirstResetRegister && n <= kLastResetRegister;
}

constexpr bool isUndoRegister(unsigned n)
{
    return n >= kFirstUndoRegister && n <= kUndoSnapshotRegister;
}

// Whether a register has a file at all.
constexpr bool HasRegisterFile(unsigned n)
{
    return isUserRegister(n) || n >= kFirstResetRegister;
}

// What a register holds.
enum ERegisterType : std::uint8_t
{
    REG_TYPE_EMPTY = 0,
    REG_TYPE_SNAPSHOT = 1,
    REG_TYPE_SEQUENCE = 2,
    REG_TYPE_TIMELINE = 3,
};

// The names of a register, as messages and renames count them.
enum ENameKind : std::uint8_t
{
    SHORT_NAME = 0,
    NORMAL_NAME = 1,
    LONG_NAME = 2,
    TEXT_NAME = 3,
    ALL_NAMES = 128,
};

// Name fields with their terminator: at most 4, 8, 31 and 127 characters.
inline constexpr std::size_t kShortNameSize = 5;
inline constexpr std::size_t kNormalNameSize = 9;
inline constexpr std::size_t kLongNameSize = 32;
inline constexpr std::size_t kTextNameSize = 128;

// The overwrite modes of a copy between memories.
enum EOverwriteMode : std::uint8_t
{
    OVERWRITE_NEVER = 0,
    OVERWRITE_ALWAYS = 1,
};

// One user register in the register list. Names end with a zero, and the bytes after it are zero.
struct TRegisterListEntry
{
    std::uint8_t registerNumber = 0;
    std::uint8_t type = REG_TYPE_EMPTY;
    std::uint8_t protection = 0;  // 0 unprotected
    std::uint8_t spare3 = 0;
    std::array<char, 8> shortName{};
    std::array<char, 12> normalName{};
    std::array<char, 32> longName{};
    std::array<char, 128> text{};
    Le<std::uint32_t> size;  // of the register file; 0 for an empty register
    Le<std::uint32_t> spare188;
};
static_assert(Record<TRegisterListEntry> && sizeof(TRegisterListEntry) == 192);
static_assert(offsetof(TRegisterListEntry, shortName) == 4 && offsetof(TRegisterListEntry, normalName) == 12);
static_assert(offsetof(TRegisterListEntry, longName) == 24 && offsetof(TRegisterListEntry, text) == 56);
static_assert(offsetof(TRegisterListEntry, size) == 184);

// A name field as text, up to its zero.
template <std::size_t N>
std::string_view NameView(const std::array<char, N>& field)
{
    return {field.data(), ::strnlen(field.data(), N)};
}

// A name keeps the printable characters, and '_' stands for any other, as the check of the list wants it.
template <std::size_t N>
void PutName(std::array<char, N>& field, std::string_view text)
{
    field = {};
    text.copy(field.data(), std::min(text.size(), N - 1));
    std::replace_if(
        field.begin(), field.end() - 1, [](char c) { return c != '\0' && (c < ' ' || c > '~'); }, '_');
}

// Each memory has a slot of 100 entries in one block: banks 0 to 3 slots 0 to 3, the application memory slot
// 4, the half bank slot 5.
using TRegisterList = std::array<TRegisterListEntry, MEMO_USER_REGISTERS>;
inline constexpr std::size_t kRegisterListSlots = 6;
using TRegisterListBlock = std::array<TRegisterList, kRegisterListSlots>;
static_assert(sizeof(TRegisterList) == 19200 && sizeof(TRegisterListBlock) == 115200);

}  // namespace mixer
