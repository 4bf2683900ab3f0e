/*
 * Converts by checking that a value lies in a group of four and moving its offset to the base of
 * another group. This works only while the members of each group keep consecutive values in the
 * same order, channel 1 to 4. The functions do not call one another, so each one decides for
 * itself which groups it accepts.
 */
#include "mixer/video/transform/timelines/time/tl_convert.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/cmd_dest_obj.h"

namespace mixer {
namespace {

// The last command object of each group, 0xA4 and 0xB4; both range ends are inclusive.
constexpr std::uint8_t kChannelCoLast = kTEChannelCo + 3;
constexpr std::uint8_t kGlobalCoLast = kTEGlobalCo + 3;

bool IsChannel(int level)
{
    return level >= TEChan1 && level <= TEChan4;
}

bool IsGlobal(int level)
{
    return level >= Global1 && level <= Global4;
}

bool IsChannelId(int channel)
{
    return channel >= kTEChan1 && channel <= kTEChan4;
}

}  // namespace

// Channel and global levels both lead to a channel: TEChan3 (3 - 1) and Global3 (7 - 5) each give
// 2, kTEChan3. The way back through convertChannelToLevel therefore turns Global3 into TEChan3.
eTEChanID CTLConvert::convertLevelToChannel(eTimelineLevels level)
{
    if (IsChannel(level)) {
        return static_cast<eTEChanID>(level - TEChan1);
    }
    if (IsGlobal(level)) {
        return static_cast<eTEChanID>(level - Global1);
    }
    SYSTEM_ERROR("Illegal Conversion: convertLevelToChannel(): setting to TEChan1");
    return kTEChan1;
}

eTimelineLevels CTLConvert::convertChannelToLevel(eTEChanID channel)
{
    if (IsChannelId(channel)) {
        return static_cast<eTimelineLevels>(int{TEChan1} + channel);
    }
    SYSTEM_ERROR("Illegal Conversion: convertChannelToLevel(): setting to TEChan1");
    return TEChan1;
}

std::uint8_t CTLConvert::convertMEIdToCD(MEIdType bank)
{
    // The bank's number is its command destination unchanged, so only the range needs checking.
    if (bank >= kME1 && bank <= kME4) {
        return static_cast<std::uint8_t>(bank);
    }
    SYSTEM_ERROR("Illegal Conversion: convertMEIdToCD(): setting to CD_PP");
    return 0;
}

MEIdType CTLConvert::convertCDToMEId(std::uint8_t cd)
{
    // The argument is unsigned and kME1 is 0, so the upper bound alone covers the range.
    if (cd <= kME4) {
        return static_cast<MEIdType>(cd);
    }
    SYSTEM_ERROR("CTLConvert::convertCDToMEId: Illegal Conversion: setting to kME1");
    return kME1;
}

eTimelineLevels CTLConvert::convertCOToLevel(std::uint8_t co)
{
    if (co == kTEMasterCo) {
        return TEMaster;
    }
    // Example: 0xA3 is offset 2 from 0xA1 and gives TEChan1 + 2 = TEChan3; 0xB2 below gives
    // Global1 + 1 = Global2.
    if (co >= kTEChannelCo && co <= kChannelCoLast) {
        return static_cast<eTimelineLevels>(TEChan1 + (co - kTEChannelCo));
    }
    if (co >= kTEGlobalCo && co <= kGlobalCoLast) {
        return static_cast<eTimelineLevels>(Global1 + (co - kTEGlobalCo));
    }
    SYSTEM_ERROR("CTLConvert::convertCOToLevel: Illegal Conversion: setting to TEMaster");
    return TEMaster;
}

eTimelineLevels CTLConvert::convertCOToAssociatedGlobalLevel(const _TCmdDestObj& object)
{
    if (object.co >= kTEChannelCo && object.co <= kChannelCoLast) {
        return static_cast<eTimelineLevels>(Global1 + (object.co - kTEChannelCo));
    }
    // An object that is already global keeps its own level: 0xB3 gives Global3, as the channel
    // object 0xA3 does.
    if (object.co >= kTEGlobalCo && object.co <= kGlobalCoLast) {
        return static_cast<eTimelineLevels>(Global1 + (object.co - kTEGlobalCo));
    }
    SYSTEM_ERROR("CTLConvert::convertCOToAssociatedGlobalLevel: Illegal Conversion: setting to TEChan1");
    return TEChan1;
}

eTimelineLevels CTLConvert::convertChannelToAssociatedGlobalLevel(eTEChanID channel)
{
    if (IsChannelId(channel)) {
        return static_cast<eTimelineLevels>(int{Global1} + channel);
    }
    SYSTEM_ERROR("CTLConvert::convertChannelToAssociatedGlobalLevel: Illegal Conversion: setting to Global1");
    return Global1;
}

eTimelineLevels CTLConvert::convertLevelToAssociatedGlobalLevel(eTimelineLevels level)
{
    // Unlike the conversion from a command object, this one takes channel levels only; a global
    // level passed in is logged and answered with Global1.
    if (IsChannel(level)) {
        return static_cast<eTimelineLevels>(Global1 + (level - TEChan1));
    }
    SYSTEM_ERROR("CTLConvert::convertLevelToAssociatedGlobalLevel: Illegal Conversion: setting to Global1");
    return Global1;
}

}  // namespace mixer
