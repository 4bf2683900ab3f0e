// The keywords of a bank's options object.
#pragma once

#include <cstdint>

namespace mixer {

inline constexpr std::uint8_t kMeMiscCo = 0x40;

enum class MeMiscKeyword : std::uint8_t
{
    Null = 0,
    ReplaceAsync = 1,
    ReEntryFeed = 2,
    VIntervalBlack = 3,
    OutputRound8PGM = 4,
    OutputRound8PST = 5,
    LookAheadPVW = 6,
    FxSend = 7,
    AuxPvwBus = 8,
    AuxPvwMode = 9,
    FieldDominance = 10,
    OperationMode = 11,
    Clean2Out = 12,
    DefaultPreview = 13,
    PermDSK_PVW = 14,
    PGM_Connector = 15,
    SelectedDve = 16,
    LoopOver = 17,
    AttachedGPOEnable = 18,
    KeyDrop = 19,
    BlackPstAbort = 20,
    TransitionAbort = 21,
    FtbCancel = 22,
    Format16To9 = 23,
    MeCoupleTo = 24,
    MeCoupleSubstPgmPst = 25,
    MeCoupleSubstKey = 26,
    MeCoupleKeyEnable = 27,
    MeCoupleTransEnable = 28,
    SelectedDveControl = 29,
    SetMeOutputConfig = 30,  // output, function
    DvxChannelAvailable = 31,
    AutoTransitionAbort = 32,
    DskOptionEnable = 33,
    EnableBusEvent = 34,  // bit, on; the answer has a byte for each of the six bits
    EnableCutBusEvent = 35,
};

}  // namespace mixer
