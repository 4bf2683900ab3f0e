/*
 * Builds at compile time the numbered list of tally places with the bit of each, and finds the
 * number that belongs to an object and keyword. A builder appends the places group by group, so a
 * place's number is simply its position in the order of the calls. A second array holds the same
 * places sorted by key for a binary search. Inputs and aux buses bypass that search, as their
 * numbers follow from co by arithmetic. Nothing here changes at run time, so reading needs no
 * lock.
 */
#include "mixer/video/tally/tally_table.h"

#include "mixer/core/objects/source_numbers.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/tally/tally_walk.h"

#include <algorithm>

namespace mixer {
namespace {

using Places = std::array<TTallyPlace, NUMBER_OF_TALLY_OBJECTS>;

constexpr int kWhole = kTallyWholeObject;
constexpr int kNoBit = TTallyPlace::kNoBit;

constexpr int kHalfBank = 4;
constexpr int kKeyersPerBank = 4;
constexpr int kFirstExternalKeyCo = 0x24;
constexpr int kMaskStoreCo = 0x30;

constexpr int kBackgroundCd = 0x12;
constexpr int kEffectsCd = 0x13;
constexpr int kStoreCd = 0x14;
constexpr int kRamRecorderCd = 0x1D;
constexpr int kFirstChannelCo = 0x10;

// Aux buses from 39 on were added behind the banks' places.
constexpr int kEarlyAuxBuses = 38;
// These three numbers repeat what the order of the calls yields, because FindTallyPlace calculates
// with two of the runs and one single place. The static_asserts below stop the build when they no
// longer agree with the table.
constexpr int kFirstLateAuxPlace = 49;
constexpr int kTestPatternPlace = 94;
constexpr int kBlackPlace = 222;

// A full bank owns 64 bits from 192 on: bank 2, offset 10 gives 192 + 128 + 10 = 330. By that rule
// the half bank would start at 448, among the bits 432 to 459 that MonitorTallyBit gives out, so
// it starts at 480.
constexpr int BitOfBank(int bank, int offset)
{
    return (bank == kHalfBank ? 480 : 192 + 64 * bank) + offset;
}

// Appends places. The order of the calls is the numbering that panels and stored applications rely on.
struct Builder
{
    // The table is a constant expression, so a write beyond the last place does not compile.
    constexpr void Add(int cd, int co, int keyword, int bit)
    {
        places[count++] = {{static_cast<std::uint8_t>(cd), static_cast<std::uint8_t>(co)},
                           static_cast<std::uint8_t>(keyword),
                           static_cast<std::uint16_t>(bit)};
    }

    constexpr void AddObjects(int cd, int firstCo, int number, int firstBit)
    {
        for (int n = 0; n < number; ++n) {
            Add(cd, firstCo + n, kWhole, firstBit + n);
        }
    }

    // Both ends of the range are included. kNoBit must be caught before the bank's base is added:
    // 0xFFFF + 192, cut to 16 bits, would come out as bit 191.
    constexpr void AddBankOutputs(int firstBank, int lastBank, int output, int offset)
    {
        for (int bank = firstBank; bank <= lastBank; ++bank) {
            Add(bank, BankCo::Transi, output, offset == kNoBit ? kNoBit : BitOfBank(bank, offset));
        }
    }

    // Skipped places keep their defaults, which have no bit and which FindTallyPlace does not give
    // out.
    constexpr void Skip(int number) { count += number; }

    Places places{};
    int count = 0;
};

// The calls must add up to kTallySeedCount: 38 + 3 + 4 + 4 + 9 + 1 + 2 + 2 = 63. One more would
// shift all later places and push the last seed beyond the arrays in TTallyIn.
constexpr void AddSeeds(Builder& table)
{
    table.AddObjects(kAuxBusCd, 1, kEarlyAuxBuses, 129);
    table.AddObjects(Cd::PP, kFirstExternalKeyCo, 3, 249);
    table.AddBankOutputs(Cd::PP, Cd::ME3, BankOutput::Program, 0);
    table.AddBankOutputs(Cd::PP, Cd::ME3, BankOutput::CleanFeed, 1);
    table.AddObjects(kAuxBusCd, kEarlyAuxBuses + 1, 9, 167);
    // Aux 48 follows its neighbours as place 58, but not in its bit: 176 belongs to the first
    // effects place.
    table.AddObjects(kAuxBusCd, kAuxBusCount, 1, 127);
    table.AddBankOutputs(Cd::PP, Cd::ME1, BankOutput::LookAhead, 2);
    table.AddBankOutputs(Cd::PP, Cd::ME1, BankOutput::SecondCleanFeed, 3);
}

constexpr void AddOutputsAndDevices(Builder& table)
{
    table.AddBankOutputs(kHalfBank, kHalfBank, BankOutput::Program, 0);
    table.AddBankOutputs(kHalfBank, kHalfBank, BankOutput::CleanFeed, 1);
    table.AddObjects(kRamRecorderCd, kFirstChannelCo, 6, 184);
    table.AddObjects(kEffectsCd, kFirstChannelCo, 4, 176);
    table.AddBankOutputs(Cd::ME2, kHalfBank, BankOutput::LookAhead, 2);
    table.Skip(3);
    table.AddBankOutputs(Cd::PP, Cd::ME3, BankOutput::Background, kNoBit);
    for (int store = 0; store < 3; ++store) {
        // Each store has two places on neighbouring bits; store 2 has 242 and 243.
        table.Add(kStoreCd, 1 + store, 0, 240 + 2 * store);
        table.Add(kStoreCd, 1 + store, 1, 241 + 2 * store);
    }
    table.AddObjects(kBackgroundCd, 1, 3, 246);
    table.Add(Cd::Input, IN_TEST_PATTERN, kWhole, 254);
    table.Add(Cd::Input, IN_WHITE, kWhole, kNoBit);
    table.AddObjects(kStoreCd, kFirstChannelCo, 6, 224);
}

constexpr void AddKeyers(Builder& table)
{
    for (int bank = 0; bank < kTallyBankCount; ++bank) {
        for (int keyer = 0; keyer < kKeyersPerBank; ++keyer) {
            table.Add(bank, BankCo::Key1 + keyer, KeyerOutput::Keyer, BitOfBank(bank, 6 + keyer));
        }
    }
    for (int keyer = 0; keyer < 3; ++keyer) {
        table.Add(Cd::PP, kFirstExternalKeyCo + keyer, KeyerOutput::FillBus, 72 + 3 * keyer);
        table.Add(Cd::PP, kFirstExternalKeyCo + keyer, KeyerOutput::KeyBus, 73 + 3 * keyer);
    }
}

// A full bank takes 19 places and the half bank 10. With 128 places in front, bank 2 starts at 128
// + 2 * 19 = 166.
constexpr void AddBusesOfBank(Builder& table, int bank)
{
    table.Add(bank, BankCo::Crossbar, static_cast<int>(CrossbarKeyword::Program), BitOfBank(bank, 4));
    table.Add(bank, BankCo::Crossbar, static_cast<int>(CrossbarKeyword::Preset), BitOfBank(bank, 5));
    for (int keyer = 0; keyer < kKeyersPerBank; ++keyer) {
        table.Add(bank, BankCo::Key1 + keyer, KeyerOutput::FillBus, BitOfBank(bank, 10 + 2 * keyer));
        table.Add(bank, BankCo::Key1 + keyer, KeyerOutput::KeyBus, BitOfBank(bank, 11 + 2 * keyer));
    }
    if (bank == kHalfBank) {
        return;
    }
    table.Add(bank, kMaskBusCo, kWhole, BitOfBank(bank, 18));
    table.Skip(1);
    table.Add(bank, kMaskStoreCo, kWhole, BitOfBank(bank, 19));
    for (int utility = 0; utility < kUtilityOutputsPerBank; ++utility) {
        table.AddBankOutputs(bank, bank, BankOutput::FirstUtility + utility, 20 + utility);
    }
    table.AddBankOutputs(bank, bank, BankOutput::Key, 25);
    table.Add(bank, kSpecBus1Co, static_cast<int>(SpecBusKeyword::Input), BitOfBank(bank, 26));
    table.Add(bank, kSpecBus2Co, static_cast<int>(SpecBusKeyword::Input), BitOfBank(bank, 27));
}

constexpr void AddInputs(Builder& table)
{
    // Black comes first and the inputs follow without a gap, since FindTallyPlace adds co to the
    // place of black. Only the bits jump: input 32 has bit 31, input 33 has bit 40.
    table.Add(Cd::Input, IN_BLACK, kWhole, kNoBit);
    table.AddObjects(Cd::Input, 1, 32, 0);
    table.AddObjects(Cd::Input, 33, 16, 40);
    // The bits left out between the runs are in use: MonitorTallyBit gives out 56 to 70 and 115 to
    // 119.
    table.AddObjects(Cd::Input, 49, 35, 80);
    table.AddObjects(Cd::Input, 84, 7, 120);
    table.AddObjects(Cd::Input, 91, 6, 232);
}

constexpr Places m_objTable = [] {
    Builder table;
    AddSeeds(table);
    AddOutputsAndDevices(table);
    AddKeyers(table);
    for (int bank = 0; bank < kTallyBankCount; ++bank) {
        AddBusesOfBank(table, bank);
    }
    // The banks end at place 213; eight unused ones bring black to 222.
    table.Skip(8);
    AddInputs(table);
    return table.places;
}();
static_assert(m_objTable[kFirstLateAuxPlace].object == _TCmdDestObj{kAuxBusCd, kEarlyAuxBuses + 1});
static_assert(m_objTable[kTallySeedCount].object.cd == kHalfBank);
static_assert(m_objTable[kTestPatternPlace].object == _TCmdDestObj{Cd::Input, IN_TEST_PATTERN});
static_assert(m_objTable[kBlackPlace].object == _TCmdDestObj{Cd::Input, IN_BLACK});
// Shows that the table is exactly full: with a place too few, the last element would be an unused
// one.
static_assert(m_objTable.back().object == _TCmdDestObj{Cd::Input, IN_LAST_EXTERNAL});

struct IndexEntry
{
    std::uint32_t key = 0;
    int place = 0;
};

constexpr std::uint32_t KeyOf(_TCmdDestObj object, std::uint8_t keyword)
{
    return object.Word() | std::uint32_t{keyword} << 16;
}

constexpr auto m_objTableIdx = [] {
    std::array<IndexEntry, NUMBER_OF_TALLY_OBJECTS> index{};
    for (int place = 0; place < NUMBER_OF_TALLY_OBJECTS; ++place) {
        index[place] = {KeyOf(m_objTable[place].object, m_objTable[place].keyword), place};
    }
    std::ranges::sort(index, {}, &IndexEntry::key);
    return index;
}();

}  // namespace

const Places& TallyPlaces()
{
    return m_objTable;
}

int FindTallyPlace(_TCmdDestObj object, std::uint8_t keyword)
{
    if (object.cd == Cd::Input) {
        if (object.co <= IN_LAST_EXTERNAL) {
            return kBlackPlace + object.co;
        }
        return object.co == IN_TEST_PATTERN ? kTestPatternPlace : -1;
    }
    // Aux 40 gives 49 + 40 - 38 - 1 = 50. A co of 0 gives 0 - 1 = -1, which already means no
    // place.
    if (object.cd == kAuxBusCd && object.co <= kAuxBusCount) {
        return object.co <= kEarlyAuxBuses ? object.co - 1
                                           : kFirstLateAuxPlace + object.co - kEarlyAuxBuses - 1;
    }
    const std::uint32_t key = KeyOf(object, keyword);
    const auto found = std::ranges::lower_bound(m_objTableIdx, key, {}, &IndexEntry::key);
    // lower_bound gives the next larger key when there is no match, hence the comparison. The
    // unused places share the key of kAllObjects, and the last test keeps them from being found.
    return found != m_objTableIdx.end() && found->key == key && object != kAllObjects ? found->place : -1;
}

// Not the bit of the aux bus itself: aux 21 has 432 here, but 149 in the table.
int MonitorTallyBit(int aux)
{
    if (aux <= 15) {
        return 55 + aux;
    }
    return aux <= 20 ? 99 + aux : 411 + aux;
}

}  // namespace mixer
