/*
 * Takes a tally walk from one object to the object that feeds it. A source number becomes an
 * object and an output keyword, the object is looked up, and its MakeTally continues from there,
 * usually by coming back to MakeTallyOfSource. A branch ends where SetTally gives false or where
 * no object is found for the source.
 */
#include "mixer/video/tally/tally_walk.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/source_rules.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/video/tally/tally_mf.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// For each one-byte source, the object that provides it and which of its outputs that is.
struct Provider
{
    _TCmdDestObj object;
    std::uint8_t keyword = kTallyWholeObject;
};

// Indexed by the one-byte source number, so 256 entries cover every value. Where two calls set the
// same number, the later one wins.
constexpr auto vidInObjTab = [] {
    std::array<Provider, 256> table{};
    const auto set = [&table](int source, int cd, int co, int keyword) {
        table[source] = {{static_cast<std::uint8_t>(cd), static_cast<std::uint8_t>(co)},
                         static_cast<std::uint8_t>(keyword)};
    };
    const auto objects = [&set](int first, int count, int cd, int firstCo, int keyword = kTallyWholeObject) {
        for (int n = 0; n < count; ++n) {
            set(first + n, cd, firstCo + n, keyword);
        }
    };
    objects(IN_BLACK, 1 + IN_LAST_EXTERNAL, Cd::Input, IN_BLACK);
    objects(IN_VIDEO_STORE, 3, 0x14, 0x01, 0);
    objects(IN_DVX_1, 4, 0x13, 0x10);
    objects(IN_RAM_RECORDER_1, 4, 0x1D, 0x10);
    objects(IN_STORE_1, 6, 0x1D, 0x30);
    objects(IN_COLOR_BACKGROUND_1, 3, 0x12, 0x01);
    objects(IN_TEST_PATTERN, 1, Cd::Input, IN_TEST_PATTERN);
    objects(IN_FIRST_VIRTUAL, 1 + IN_WHITE - IN_FIRST_VIRTUAL, Cd::Input, IN_FIRST_VIRTUAL);

    for (int bank = 0; bank < kBankCount; ++bank) {
        set(IN_PROGRAM_PP + bank, bank, BankCo::Transi, BankOutput::Program);
        set(IN_PREVIEW_PP + bank, bank, BankCo::Transi, BankOutput::LookAhead);
        set(IN_KEY_OUT_PP + bank, bank, BankCo::Transi, BankOutput::Key);
        set(IN_CLEAN_FEED_PP + bank, bank, BankCo::Transi, BankOutput::CleanFeed);
        // Utilities are numbered bank by bank: with three per bank, utility 1 of bank 2 is
        // IN_UTILITY_PP + 3 * 2 + 1.
        for (int utility = 0; utility < kUtilityOutputsPerBank; ++utility) {
            set(IN_UTILITY_PP + kUtilityOutputsPerBank * bank + utility, bank, BankCo::Transi,
                BankOutput::FirstUtility + utility);
        }
        if (bank != Cd::PP) {
            set(IN_EFFECT_SEND_PP + bank, bank, BankCo::Transi, kTallyWholeObject);
        }
    }
    return table;
}();

}  // namespace

// Without a calculator the answer is false, as for an object that was already asked for, and the
// caller stops there. That answer also ends the walk when objects feed each other in a ring.
bool SetTally(_TCmdDestObj object, std::uint8_t keyword)
{
    CTallyMf* pcTallyMf = CTallyMf::FindInstance();
    return ASSERT(pcTallyMf != NULL) && pcTallyMf->SetTally(object, keyword);
}

_TCmdDestObj GetCoCdOfInput(_TVideoInputNumber source, std::uint8_t& keyword)
{
    // Set before the check, so that a refused source leaves a defined keyword as well.
    keyword = kTallyWholeObject;
    if (!ASSERT_TEXT(GetInputListIndex(source, true, true) >= 0, "index < (arraySize-1)")) {
        os::printf("tallymf : video input not found (%-2.2x,%-2.2x,%-2.2x,%-2.2x)\n", source.input,
                   source.tCdCo.cd, source.tCdCo.co, source.keyword);
        return {};
    }
    // An extended source names its object and output itself; its one-byte number is not used.
    const Provider provider =
        source.IsExtended() ? Provider{source.tCdCo, source.keyword} : vidInObjTab[source.input];
    keyword = provider.keyword;
    return provider.object;
}

void MakeTallyOfSource(_TVideoInputNumber source, int colour)
{
    std::uint8_t keyword = kTallyWholeObject;
    // The call inside the condition fills in keyword, so it has run by the time MakeTally reads
    // it.
    if (auto* provider = FindObject<CVideoObject>(GetCoCdOfInput(source, keyword))) {
        provider->MakeTally(colour, keyword);
    }
}

}  // namespace mixer
