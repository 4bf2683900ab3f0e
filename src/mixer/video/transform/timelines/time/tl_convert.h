// The nine timeline levels of a bank's transform engine and the conversions between levels, channels, banks
// and command objects. The master and its channels address a level by the command object of the message
// that reached them. A value outside a table is logged and answered with a fallback, so a caller always
// gets a usable level. Stateless; any task.
#pragma once

#include <cstdint>

namespace mixer {

struct _TCmdDestObj;

enum eTimelineLevels : int
{
    TEMaster = 0,
    TEChan1 = 1,
    TEChan2 = 2,
    TEChan3 = 3,
    TEChan4 = 4,
    Global1 = 5,
    Global2 = 6,
    Global3 = 7,
    Global4 = 8,
};
inline constexpr int kTimelineLevelCount = 9;

// Channel 1 to 4 of a bank's transform engine.
enum eTEChanID : int
{
    kTEChan1 = 0,
    kTEChan2 = 1,
    kTEChan3 = 2,
    kTEChan4 = 3,
};

// A bank; it is also the bank's command destination.
enum MEIdType : int
{
    kME1 = 0,
    kME2 = 1,
    kME3 = 2,
    kME4 = 3,
};

// The command objects of the levels' video objects.
inline constexpr std::uint8_t kTEMasterCo = 0xA0;
inline constexpr std::uint8_t kTEChannelCo = 0xA1;  // .. 0xA4
inline constexpr std::uint8_t kTEGlobalCo = 0xB1;   // .. 0xB4

class CTLConvert
{
public:
    static eTEChanID convertLevelToChannel(eTimelineLevels level);
    static eTimelineLevels convertChannelToLevel(eTEChanID channel);
    static std::uint8_t convertMEIdToCD(MEIdType bank);
    static MEIdType convertCDToMEId(std::uint8_t cd);
    static eTimelineLevels convertCOToLevel(std::uint8_t co);
    // Only the command object is looked at.
    static eTimelineLevels convertCOToAssociatedGlobalLevel(const _TCmdDestObj& object);
    static eTimelineLevels convertChannelToAssociatedGlobalLevel(eTEChanID channel);
    static eTimelineLevels convertLevelToAssociatedGlobalLevel(eTimelineLevels level);
    static bool checkSelf() { return false; }
};

}  // namespace mixer
