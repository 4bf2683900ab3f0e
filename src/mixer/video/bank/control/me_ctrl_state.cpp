/*
 * Sets the start values of a mixer's shadow state, finds its layers by component number and prints
 * most of its values to the console. PrintState writes the single values itself and leaves the
 * table of layers to PrintLayers and the outputs to PrintOutputs. Their cells come from small text
 * helpers, which answer an unknown number with a word instead of reading past a table. Printing
 * changes nothing in the state.
 */
#include "mixer/video/bank/control/me_ctrl_state.h"

#include "platform/io/console.h"

#include <span>
#include <string>

namespace mixer {
namespace {

using TLayer = TMeCtrlState::TLayer;
using TKey = TMeCtrlState::TKey;

// Indexed by the numeric status, so the order must follow the values of EComponentStatus.
constexpr std::array<const char*, 5> kStatusTexts{"fade_out", "fade_in", "in", "out", "In_Fout"};
constexpr std::array<const char*, 8> kTypeTexts{"undef", "mix",     "add",     "wipe1",
                                                "wipe2", "Device1", "Device2", "Device3"};
// Mode numbers start at 1, hence the filler at index 0: Luminance is 2 and finds the third text.
constexpr std::array<const char*, 7> kKeyModeTexts{"Error",    "chroma",   "luminance", "add",
                                                   "pattern1", "pattern2", "mask"};

std::string Text(std::span<const char* const> texts, std::size_t value)
{
    return value < texts.size() ? texts[value] : "Error";
}

std::string Number(int value)
{
    return std::to_string(value);
}

std::string AmountText(Amount amount)
{
    return os::format("%5i", amount);
}

// Tests the function numbers in rising order, so each branch relies on the earlier ones having
// taken the lower numbers. Clean feeds count from their base: OUT_FN_CLEAN itself prints as clf0.
std::string OutputText(int function)
{
    constexpr std::array<const char*, OUT_FN_CLEAN> kPlain{"pgm", "pst", "pvw", "keyPvw", "dskPvw"};
    if (function < OUT_FN_CLEAN) {
        return kPlain[function];
    }
    if (function <= OUT_FN_CLEAN_LAST) {
        return "clf" + Number(function - OUT_FN_CLEAN);
    }
    if (function == OUT_FN_CLEAN2) {
        return "clfBgd";
    }
    if (function <= OUT_FN_CLEAN2_LAST) {
        return "clfK" + Number(function - OUT_FN_CLEAN2);
    }
    if (function <= OUT_FN_VIDEO_SEND) {
        return function == OUT_FN_KEY_SEND ? "keySend" : "vidSend";
    }
    return "Error";
}

// One line of the table. It has the columns of the backgrounds too if `cell` takes any layer.
template <typename Cell>
void PrintRow(const TMeCtrlState& state, const char* label, Cell cell, const std::string& ats = {})
{
    os::printf("%-10s", label);
    for (const TKey& key : state.key) {
        os::printf("%-10s", cell(key).c_str());
    }
    // A cell written for TKey cannot take a plain layer, so its row ends after the keys. A cell
    // written for TLayer takes both, since TKey derives from it.
    if constexpr (std::is_invocable_v<Cell, const TLayer&>) {
        for (const TLayer& background : state.bgd) {
            os::printf("%-10s", cell(background).c_str());
        }
    }
    os::printf("%s\n", ats.c_str());
}

void PrintLayers(const TMeCtrlState& s)
{
    os::printf("          --Key1--  --Key2--  --Key3--  --Key4--  ---Pgm--  ---Pst--  ---Ats---\n");
    const auto amount = [](const TLayer& layer) { return AmountText(layer.amount); };
    const auto amountPvw = [](const TLayer& layer) { return AmountText(layer.amountPvw); };
    const auto type = [](const TLayer& layer) { return Text(kTypeTexts, layer.type); };
    // Only rows that also fill the two background columns pass a text for the last column; after a
    // keys-only row it would land under Pgm.
    PrintRow(s, "amount", amount, AmountText(s.ats.amount));
    PrintRow(s, "amountPvw", amountPvw, AmountText(s.ats.amountPvw));
    PrintRow(s, "keyAssign", [](const TKey& key) { return Number(key.assign); });
    PrintRow(s, "fxSend", [](const TLayer& layer) { return Number(layer.fxSend); });
    PrintRow(s, "fxReturn", [](const TLayer& layer) { return Number(layer.fxReturn); });
    // Shows the request, which may be ahead of vovApplied while the loop delay runs.
    PrintRow(s, "vov", [](const TKey& key) { return Number(key.vovRequested); });
    PrintRow(s, "keymode", [](const TKey& key) { return Text(kKeyModeTexts, key.keyMode); });
    PrintRow(s, "is add", [](const TKey& key) { return std::string(key.isAdd ? "add" : "mix"); });
    PrintRow(s, "is perm", [](const TKey& key) { return Number(key.permanentPvw); });
    PrintRow(s, "paintCur", [](const TKey& key) { return Number(key.paintCursor); });
    PrintRow(s, "is async", [](const TLayer& layer) { return Number(layer.async); });
    PrintRow(s, "status", [](const TLayer& layer) { return Text(kStatusTexts, layer.status); });
    PrintRow(s, "statusPvw", [](const TLayer& layer) { return Text(kStatusTexts, layer.statusPvw); });
    PrintRow(s, "T-Type", type, Text(kTypeTexts, s.ats.type));
}

void PrintOutputs(const TMeCtrlState::TOutput& output)
{
    os::printf("\n--- config output ---\n");
    for (int number = 1; number <= eOutMax; ++number) {
        os::printf("-out%i-  ", number);
    }
    os::printf("\n");
    for (const std::uint8_t function : output.config) {
        os::printf("%-8s", OutputText(function).c_str());
    }
    os::printf("\n");
}

}  // namespace

TMeCtrlState::TCommon TMeCtrlState::common;

TMeCtrlState::TMeCtrlState()
{
    // The preset starts as the side that comes in, while the program keeps the default of going
    // out.
    bgd.back().status = COMP_FADE_IN;
    bgd.back().statusPvw = COMP_FADE_IN;
    // Each key starts on the stage of its own index on both sides, so no two keys share a stage.
    for (std::uint8_t index = 0; index < KEY_COUNT; ++index) {
        key[index].assign = index;
        key[index].assignPvw = index;
        key[index].statusPvw = COMP_OUT;
    }
}

// A number that is no background goes to Key(), whose null for anything but a keyer is passed on
// to the caller.
TLayer* TMeCtrlState::Layer(int comp)
{
    return Comp::IsBackground(comp) ? &bgd[comp - Comp::BgndA] : Key(comp);
}

void TMeCtrlState::ClearDrivenChanges()
{
    change.Clear();
    ats.change.Clear();
    // Layer() is used without a null check, which holds only while the numbers from BgndA to Key4
    // are all backgrounds or keys. The marks of group, wipes, output, temp and common stay set.
    for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
        Layer(comp)->change.Clear();
    }
}

const char* TMeCtrlState::pvwModeText() const
{
    // From index 3 on each key has four texts in a row, so mode 8 reads Key2BW. A mode added in
    // between needs its text at the same place.
    constexpr std::array<const char*, PVW_PERMANENT_KEY + 1> kTexts{
        "Program", "Automatic", "Transition", "Key1",  "Key1BW", "Aka1",    "Mask1",
        "Key2",    "Key2BW",    "Aka2",       "Mask2", "Key3",   "Key3BW",  "Aka3",
        "Mask3",   "Key4",      "Key4BW",     "Aka4",  "Mask4",  "unknown", "PermanentKey"};
    return pvwMode < kTexts.size() ? kTexts[pvwMode] : "unknown";
}

void TMeCtrlState::PrintState() const
{
    os::printf("--- state ---\n");
    os::printf("loopOn = %i         transitionPvwOn = %i\n", loopOn, transitionPvwOn);
    os::printf("fxSend = %i         preview mode    = %i\n", fxSendOn, pvwMode);
    os::printf("blackPstPhase = %i  blackPstVia = %i\n", blackPstPhase, blackPstVia);
    os::printf("FTB    = %4i   FTBstatus = %-10s\n", ftbAmount, Text(kStatusTexts, ftbStatus).c_str());
    os::printf("delay  = %2i\n", loopDelay);
    os::printf("wipe1 brd = %i  wipe2 brd = %i\n", wipe[0].borderOn, wipe[1].borderOn);
    os::printf("  vid brd = %i    vid brd = %i\n", wipe[0].videoInBorder, wipe[1].videoInBorder);
    os::printf("      pol = %i        pol = %i\n", wipe[0].polarityNegativ, wipe[1].polarityNegativ);
    os::printf("      dir = %i        dir = %i\n", wipe[0].direction, wipe[1].direction);
    PrintLayers(*this);
    os::printf("temp.sendDelay=%x\n", temp.sendDelay);
    PrintOutputs(output);
}

}  // namespace mixer
