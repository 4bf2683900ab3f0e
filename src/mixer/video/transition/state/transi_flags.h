// The change flags of a bank's transition. A setter of the parameter block raises one; the next drive lets
// each consumer drain its array and turn every flag into one action. Where a name stands for the first of a
// group, the comment says what is added to it.
#pragma once

#include "mixer/base/containers/bit_array.h"

namespace mixer {

// For the bank mixer bridge.
namespace MeFlag {
enum Number : int
{
    Transition = 17,
    CompAmount = 20,  // + component
    CompType = 36,    // + component
    NonLayerKey3 = 52,
    VFadeBgnd = 53,
    KeyerPri = 54,
    LoopOn = 57,
    FxComponent = 58,  // + component
    TransitionPreview = 76,
    PreviewMode = 77,
    BlackPresetPhase = 78,
    Architecture = 80,
    KeyerPriPrev = 81,
    Key4NonReturn = 84,
    End = 85,
};
}  // namespace MeFlag

// For the bank mixer bridge: the settings that the transition only passes on.
namespace CtrlFlag {
enum Number : int
{
    WipeBorderOn = 0,        // + wipe
    WipeBorderPolarity = 2,  // + wipe
    WipeDirection = 4,       // + wipe
    PgmConnector = 6,
    PermKeyPreview = 7,
    AsyncStatus = 8,
    MiscFxSend = 9,
    CleanFeed = 10,  // + clean feed 0 to 3
    ReplaceAsync = 14,
    DveChanged = 15,    // the loop delay is to be sent again
    OutputConfig = 16,  // + bank output
    SyntheticKey = 25,  // + component 0 to 6
    VIntervalBlack = 32,
    KeyMode = 33,  // + component 0 to 6
    LoopOn = 33,
    LookAhead = 40,
    WipeVideoInBorder = 41,  // + wipe
    VovOn = 43,              // + keyer
    HalfMeCoupledMode = 47,
    HalfMeCoupledTo = 48,
    EventVovOn = 49,  // + keyer
    End = 53,
};
}  // namespace CtrlFlag

// For the colour bridge.
namespace MatteEvent {
enum Number : int
{
    WashLimitOn = 0,
    WashFloating = 1,
    WashSoftness = 2,
    WashPosition = 3,
    WashOffset = 4,
    BorderWidth = 5,
    BorderOn = 6,
    Symmetry = 7,
    Direction = 8,
    FlipFlop = 9,
    PatternSource = 10,
    PatternSoftness = 11,
    PatternSoftnessOn = 12,
    BorderMattes = 13,
    End = 14,
};
}  // namespace MatteEvent

// For the wipe bridge, one array for each wipe.
namespace WipeFlag {
enum Number : int
{
    AtEdge = 0,
    Release = 1,
    LimitOn = 3,
    ClearAll = 4,
    CompAmount = 5,  // + component 1 to 6
    End = 12,
};
}  // namespace WipeFlag

// The first is for the bank mixer bridge, the others for the DVE bridge.
namespace TransiEvent {
enum Number : int
{
    FadeStatus = 0,  // the status of the components is to be worked out again
    DveChanged = 1,
    DveChanged2 = 2,
    DvxSend = 3,
    NewEffect = 4,
    FxComponents = 5,
    VovComponent = 6,  // + component
    End = 22,
};
}  // namespace TransiEvent

// For the keyer bridge.
namespace KeyEvent {
enum Number : int
{
    DveReturn = 0,
    Key4NonReturn = 1,
    VovOn = 2,  // + keyer
    End = 6,
};
}  // namespace KeyEvent

// For the external-key bridge: six groups, each + external keyer 0 to 2.
namespace ExtKeyEvent {
enum Number : int
{
    KeyAmount = 0,
    KeyAuto = 3,  // the target of an automatic transition
    KeyHalt = 6,
    FtbAmount = 9,
    FtbAuto = 12,
    FtbHalt = 15,
    End = 18,
};

inline constexpr int kKeyers = 3;
}  // namespace ExtKeyEvent

using TBitArray_ceKwEnd = TBitArray<128>;  // by keyword of the transition object: its feedback is due
using TBitArray_ceEnd = TBitArray<MeFlag::End>;
using TBitArray_ceEndCtrl = TBitArray<CtrlFlag::End>;
using TBitArray_ceMatteEventEnd = TBitArray<MatteEvent::End>;
using TBitArray_ceWipeFlagEnd = TBitArray<WipeFlag::End>;
using TBitArray_ceEventEnd = TBitArray<TransiEvent::End>;
using TBitArray_ceKeyEventEnd = TBitArray<KeyEvent::End>;
using TBitArray_ceExtKeyEnd = TBitArray<ExtKeyEvent::End>;

// Takes the raised flags out, lowest first, and hands each number to `act`.
template <int N, typename Action>
void DrainFlags(TBitArray<N>& flags, Action act)
{
    int position = 0;
    for (int flag = flags.GetPos(position); flag >= 0; flag = flags.GetPos(position)) {
        act(flag);
    }
}

}  // namespace mixer
