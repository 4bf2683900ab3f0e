// A state area on the console: its table of records, and the text dump and load of their data.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "mixer/storage/state/state_area.h"
#include "mixer/storage/state/state_record.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

using Word = Le<std::uint16_t>;

constexpr std::size_t kWordsPerLine = 16;
constexpr int kRecordsPerLine = 4;
constexpr std::size_t kRuleLength = 67;
constexpr int kEndMark = '.';

// Standard input, with one character of look-ahead.
class ConsoleScanner
{
public:
    int Next()
    {
        const int character = Peek();
        m_ahead.reset();
        return character;
    }

    // Skips white space and takes a hexadecimal number, if one stands there.
    std::optional<std::uint32_t> Hex()
    {
        // At the end of input Peek gives EOF, which is neither a space nor a hexadecimal digit, so
        // both loops stop there.
        while (std::isspace(Peek()) != 0) {
            Next();
        }
        if (std::isxdigit(Peek()) == 0) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        while (std::isxdigit(Peek()) != 0) {
            const int digit = std::tolower(Next());
            // For "1F" the value goes from 1 to 1 * 16 + 15 = 31. With more than eight digits the
            // upper ones drop out of the 32 bits.
            value = value * 16 + static_cast<std::uint32_t>(digit <= '9' ? digit - '0' : digit - 'a' + 10);
            // Passes over the x of a prefix: "0x1F" gives 0, skips the x and goes on to 31.
            if (value == 0 && std::tolower(Peek()) == 'x') {
                Next();
            }
        }
        return value;
    }

    // The next number, passing over anything else. Nothing when the end mark or the end of input comes first.
    std::optional<std::uint32_t> NextValue()
    {
        for (;;) {
            // Hex leaves a character that starts no number unread, so Next below takes it and the
            // loop moves on.
            if (const auto value = Hex()) {
                return value;
            }
            if (const int other = Next(); other == kEndMark || other == EOF) {
                os::printf("!'.' received before data complete!\n");
                return std::nullopt;
            }
        }
    }

    // False when anything unexpected came before the end mark.
    bool SkipToEndMark(std::size_t wordsStored)
    {
        bool clean = true;
        // PrintContents ends a dump with a space and a dot behind the last word. The space leads
        // to the branch that reads the dot; a dot right behind the number ends the loop at once.
        for (int character = Next(); character != kEndMark; character = Next()) {
            if (character == EOF) {
                return false;
            }
            if (character != ' ') {
                os::printf("!sorry, waiting for a dot. (received=%i,sign = '%c'\n",
                           static_cast<int>(wordsStored), character);
                // Reading goes on after a stray character, so that the rest of the dump is used up
                // as far as the dot.
                clean = false;
            } else if (Next() == kEndMark) {
                break;
            }
        }
        return clean;
    }

private:
    int Peek()
    {
        if (!m_ahead) {
            m_ahead = os::getchar();
        }
        return *m_ahead;
    }

    // Empty while no character is held; EOF is held like a character.
    std::optional<int> m_ahead;
};

}  // namespace

bool CStateArea::SelectWords(std::uint8_t cd, std::uint8_t co, std::span<Word>& words)
{
    if (cd == 0 && co == 0) {
        if (m_used >= m_capacity) {
            os::printf("!state area corrupted.\n");
        }
        // An odd number of bytes is rounded up where the capacity allows: 7 used bytes of 10 give
        // 4 words, 7 of 7 give 3. The words cover the headers too.
        const int count = std::min(m_used + 1, m_capacity) / 2;
        words = {reinterpret_cast<Word*>(m_begin), static_cast<std::size_t>(count)};
        return true;
    }

    unsigned size = 0;
    void* const data = GetDataPointer(cd, co, &size);
    if (data == nullptr || size < sizeof(Word)) {
        os::printf("!No data available for CD=%x CO=%x \n", cd, co);
        return false;
    }
    if (size % sizeof(Word) != 0) {
        os::printf("!no even number of bytes in Cd=%x Co=%x\n", cd, co);
    }
    // An odd last byte is left out: 5 bytes give 2 words.
    words = {static_cast<Word*>(data), size / sizeof(Word)};
    return true;
}

int CStateArea::PrintContents(std::uint8_t cd, std::uint8_t co)
{
    std::span<Word> words;
    if (!SelectWords(cd, co, words)) {
        return 0;
    }
    // The number of words comes first, in hexadecimal, and ScanContents reads it as the length.
    // The words 1, 2 and ff come out as 3, a new line, 1 2 ff and the dot.
    os::printf("%x", static_cast<unsigned>(words.size()));
    for (std::size_t index = 0; index < words.size(); ++index) {
        if (index % kWordsPerLine == 0) {
            os::printf("\n");
        }
        os::printf("%x ", words[index].Get());
    }
    os::printf(".\n");
    return static_cast<int>(words.size());
}

bool CStateArea::ScanContents(std::uint8_t cd, std::uint8_t co)
{
    std::span<Word> words;
    if (!SelectWords(cd, co, words)) {
        return false;
    }
    os::printf("=");

    ConsoleScanner input;
    const auto length = input.NextValue();
    if (!length) {
        return false;
    }
    // Compared before the first word is stored, so a dump of another size leaves the area as it
    // was.
    if (*length != words.size()) {
        os::printf("!received LENGTH (%x) does not match with actual (%x)!\n", *length,
                   static_cast<unsigned>(words.size()));
        input.SkipToEndMark(0);
        return false;
    }
    for (Word& word : words) {
        const auto value = input.NextValue();
        if (!value) {
            return false;
        }
        word = static_cast<std::uint16_t>(*value);
    }
    return input.SkipToEndMark(words.size());
}

bool CStateArea::ShowLookupResult(const StateRecord& record) const
{
    // Looks at the table as it stands and builds none: between a reservation and the next lookup
    // it is empty, and each record gives coErr. Of two records with the same cd and co the earlier
    // one shows an error, since the entry belongs to the later.
    const std::vector<TLookupTable>& objects = m_lookupTable[record.cd];
    if (record.co >= objects.size()) {
        os::printf("coErr ");
        return false;
    }
    const TLookupTable& entry = objects[record.co];
    if (entry.size != record.data.size()) {
        os::printf("sizeErr(lkup=%d) ", entry.size);
        return false;
    }
    if (entry.data != record.data.data()) {
        os::printf("stateErr(lkup=%p) ", entry.data);
        return false;
    }
    return true;
}

void CStateArea::Show()
{
    os::printf("\n%s", std::string(kRuleLength, '-').c_str());
    os::printf("\n\nMODULE: STATEAREA\n");
    os::printf("\n\t Location : %p", m_begin);
    os::printf("\n\t MaxSize  : 0x%06x", m_capacity);
    os::printf("\n\t Occupied : 0x%06x", m_used);
    os::printf("\n\t Free     : 0x%06x", GetFreeBytes());
    os::printf("\n\t Objects  : 0x%06x\n", m_count);
    os::printf("No. CD CO SIZE  m   No. CD CO SIZE  m   No. CD CO SIZE  m   No. CD CO SIZE  m");

    const StateRecordChain chain = WalkStateRecords(Occupied());
    bool lookupOk = true;
    int index = 0;
    for (const StateRecord& record : chain.records) {
        if (index % kRecordsPerLine == 0) {
            os::printf("\n");
        }
        const int size = static_cast<int>(record.data.size());
        // The m column is the size modulo 4: 10 bytes show 2.
        os::printf("%03i %02x %02x %05i %i   ", index++, record.cd, record.co, size, size % 4);
        // The call stands before the &&, so that each record is looked up and its error printed
        // even after an earlier one failed.
        lookupOk = ShowLookupResult(record) && lookupOk;
    }
    os::print(chain.intact ? "\nSTATE OK\n" : "\nSTATE ERROR\n");
    os::printf("LookupTable : %s\n", lookupOk ? "OK" : "ERROR");
}

bool CStateArea::OnShowState()
{
    Show();
    return true;
}

}  // namespace mixer
