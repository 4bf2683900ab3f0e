// The shadow state of one bank mixer: all that the transition has told the bank control. The dispatcher
// writes it and notes what changed; the drivers compute every register from it alone. It is never stored.
#pragma once

#include "mixer/video/bank/bank_values.h"
#include "mixer/video/transition/state/transi_components.h"

#include <array>

namespace mixer {

// What has changed in one part of the state.
template <typename Bit>
class TChange
{
public:
    void Set(Bit bit, bool on = true) { m_bits = on ? m_bits | Mask(bit) : m_bits & ~Mask(bit); }
    bool Has(Bit bit) const { return (m_bits & Mask(bit)) != 0; }
    bool Any() const { return m_bits != 0; }
    void Clear() { m_bits = 0; }

private:
    static std::uint32_t Mask(Bit bit) { return 1U << static_cast<int>(bit); }

    std::uint32_t m_bits = 0;
};

enum class MainChange
{
    Architecture = 0,
    KeyAssign = 1,
    TransitionPvw = 2,
    FxReturn = 4,
    FxSendOn = 6,
    PreviewMode = 7,
    CleanFeed = 8,
    FadeToBlack = 9,
    VIntervalBlack = 10,
    BlackPresetPhase = 11,
    BlackPresetVia = 12,
    ReplaceAsync = 13,
    LoopDelay = 14,
};

enum class GroupChange
{
    Amount = 0,
    StatusPvw = 1,
    Setting = 2
};

// Backgrounds and keys.
enum class LayerChange
{
    Amount,
    AmountPvw,
    Status,
    StatusPvw,
    Type,
    FxReturn,
    Async,
    // Keys only.
    Assign,
    AssignPvw,
    Vov,
    KeyMode,
    PermanentPvw,
};

enum class WipeChange
{
    Border = 0,
    Polarity = 1,
    Direction = 2
};

enum class AtsChange
{
    Amount = 0,
    AmountPvw = 1,
    Type = 2,
    Start = 5  // the last amount was the first step of a transition
};

// For a part with one thing to change.
enum class SingleChange
{
    Value = 0
};

using TChangeMain = TChange<MainChange>;
using TChangeGroup = TChange<GroupChange>;
using TChangeKey = TChange<LayerChange>;
using TChangeBgd = TChange<LayerChange>;
using TChangeWipe = TChange<WipeChange>;
using TChangeAts = TChange<AtsChange>;
using TChangeOutput = TChange<SingleChange>;
using TChangeCommon = TChange<SingleChange>;

namespace MixerKeyMode {
enum Number : std::uint8_t
{
    Chroma = 1,
    Luminance = 2,
    Add = 3,
    Pattern1 = 4,
    Pattern2 = 5,
    Mask = 6
};
}  // namespace MixerKeyMode

// What a transition via black shows in its middle.
namespace BlackPresetVia {
enum Number : std::uint8_t
{
    Black = 0,
    White = 1,
    Video = 2
};
}  // namespace BlackPresetVia

// The outputs whose vertical interval is blanked.
namespace Blanking {
inline constexpr std::uint32_t Program = 1;
inline constexpr std::uint32_t Preview = 2;
inline constexpr std::uint32_t CleanFeed = 4;
inline constexpr std::uint32_t All = Program | Preview | CleanFeed;
inline constexpr int kBitsPerBank = 3;
}  // namespace Blanking

struct TMeCtrlState
{
    struct TLayer
    {
        TChange<LayerChange> change;
        Amount amount = 0;
        Amount amountPvw = 0;
        EComponentStatus status = COMP_FADE_OUT;
        EComponentStatus statusPvw = COMP_FADE_OUT;
        std::uint8_t type = TransType::Mix;
        bool fxSend = false;
        bool fxReturn = false;
        std::uint8_t async = 0;
    };

    using TBgd = TLayer;

    struct TKey : TLayer
    {
        // The keyer stage of the mixer that the key occupies on the program and on the preview side.
        std::uint8_t assign = 0;
        std::uint8_t assignPvw = 0;
        std::uint8_t keyMode = MixerKeyMode::Mask;
        bool isAdd = false;
        bool firstFlag = false;
        bool secondFlag = false;
        // The key goes through the effect device. What is applied follows the request after the loop delay.
        bool vovRequested = false;
        bool vovApplied = false;
        bool vovBlanked = false;
        bool permanentPvw = false;
        bool paintCursor = false;
    };

    struct TWipe
    {
        TChangeWipe change;
        bool borderOn = false;
        bool videoInBorder = false;
        bool polarityNegativ = false;
        std::uint8_t direction = 0;
    };

    // The transition as a whole.
    struct TAts
    {
        TChangeAts change;
        Amount amount = 0;
        Amount amountPvw = 0;
        std::uint8_t type = TransType::Mix;
        bool pvwAtStart = true;
    };

    struct TOutput
    {
        TChangeOutput change;
        std::array<std::uint8_t, eOutMax> config{};
    };

    // Requests for an effect loop, which this mixer does not have.
    struct TTemp
    {
        struct TSend
        {
            TChange<SingleChange> change;
            bool fxSend = false;
        };

        std::array<TSend, Comp::Key4> sends{};  // the backgrounds, then the keys
        TChange<SingleChange> change;
        bool delayActive = false;
        std::uint8_t loopDelay = 0;
        std::uint8_t sendDelay = 0;
        bool loopOn = false;
    };

    // One for all banks.
    struct TCommon
    {
        TChangeCommon change;
        bool trsBit = false;
    };

    TMeCtrlState();

    // The background or key of a component, or null.
    TLayer* Layer(int comp);
    TKey* Key(int comp) { return Comp::IsKeyer(comp) ? &key[Comp::KeyerOf(comp)] : nullptr; }
    const TBgd& Program() const { return bgd.front(); }
    // From the start of a fade to black until the picture is fully back.
    bool IsFadedToBlack() const { return ftbStatus != COMP_OUT; }

    // What a full drive has dealt with.
    void ClearDrivenChanges();

    const char* pvwModeText() const;
    void PrintState() const;

    static TCommon common;

    TChangeMain change;
    TChangeGroup group;
    std::int16_t architecture = 1;
    bool transitionPvwOn = false;
    bool loopOn = false;
    std::uint8_t fxSendOn = 0;
    std::uint8_t replaceAsyncOn = 0;
    std::array<TKey, KEY_COUNT> key{};
    std::array<TWipe, ceWipeNum> wipe{};
    std::array<TBgd, 2> bgd{};  // program, preset
    TAts ats;
    std::uint8_t pvwMode = PVW_AUTOMATIC;
    std::uint8_t previousPvwMode = PVW_AUTOMATIC;
    std::uint8_t cleanFeedLayer = 0;
    Amount ftbAmount = 1023;
    EComponentStatus ftbStatus = COMP_FADE_OUT;
    std::uint32_t blanking = 0;
    std::uint8_t blackPstPhase = BlackPhase::Off;
    std::uint8_t blackPstVia = BlackPresetVia::Black;
    std::uint16_t loopDelay = 0;  // ticks
    TOutput output;
    TTemp temp;
};

}  // namespace mixer
