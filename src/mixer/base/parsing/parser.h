// The base of the settings-file readers. A reader supplies a table of sections and a table of keys; every
// value is checked against its key's type and then handed to one of four hooks, with the row indexes of
// section and key. A key ending in digits matches the table key that ends in '#' instead.
#pragma once

#include "mixer/base/parsing/simple_parser.h"

#include <cstdint>
#include <span>

namespace mixer {

enum class EParameterType : std::uint8_t
{
    None,  // what a parameter beyond the tables has: a number is reported and still delivered
    Any,
    Bool,
    Byte,
    Signed12Bit,
    Signed16Bit,
    Int,
    Unsigned12Bit,
    Unsigned16Bit,
    Unsigned,
    String,
};

// The tables have no end rows. `number` is the reader's own and is not looked at.
struct SectionKey
{
    int id = 0;
    const char* name = "";
    int number = 0;
};

struct EntryKey
{
    int sectionId = 0;
    const char* name = "";
    int number = 0;
    int parameterCount =
        1;  // 1: any number, all of `type`; more: parameter p has the type of the p-th next row
    EParameterType type = EParameterType::Any;
};

class CParser : public CSimpleParser
{
public:
    // Row indexes, or -1. Names are compared exactly.
    int GetSectionKeyIndex(std::string_view name) const;
    int GetEntryKeyIndex(std::string_view name, int section) const;

    EParameterType GetParameterType(int entry, int parameter) const;

protected:
    CParser(std::span<const SectionKey> sections, std::span<const EntryKey> entries);

    virtual void OnEntryInt(int section, int entry, int parameter, int value);
    virtual void OnEntryString(int section, int entry, int parameter, const char* text);
    virtual void OnEntryIntNumberedKey(int section, int keyNumber, int entry, int parameter, int value);
    virtual void OnEntryStringNumberedKey(int section, int keyNumber, int entry, int parameter,
                                          const char* text);

    void DetectSectionKey(const char* name) override;
    void DetectEntryKey(const char* name) override;
    void DetectEntryInt(int value) override;
    void DetectEntryString(const char* text) override;

    std::span<const SectionKey> m_sectionKeyTab;
    std::span<const EntryKey> m_entryKeyTab;

private:
    void DetectNumberedKey(std::string_view name);
    std::optional<int> NextParameter();

    int m_section = -1;
    int m_entry = -1;
    int m_parameterCount = 0;
    std::optional<int> m_keyNumber;
};

}  // namespace mixer
