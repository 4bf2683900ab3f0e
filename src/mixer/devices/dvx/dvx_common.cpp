/*
 * Keeps the effect records of the DVx channels and decides which of them play together as a group.
 * SelectEffect is the centre: it takes an effect's architecture into the volatile record, passes
 * the selection to the channels, corrects the groups, then drives the hardware and raises
 * feedback. The getters, the output lookup and the group calls read that volatile record, so they
 * follow what is active and not what an effect has stored. Init has to run before the rest, since
 * it creates the driver and looks up the channels and the bank transitions. A channel that was not
 * found stays null and is skipped.
 */
#include "mixer/devices/dvx/dvx_common.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/dvx/dvx_channel.h"
#include "mixer/devices/dvx/dvx_frame.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/video/transition/client/transi_ifcs.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstdint>

namespace mixer {
namespace {

// The object number of a transition within its bank; Init combines it with the bank number to look
// the transition up.
constexpr std::uint8_t kTransitionCo = 0x08;
constexpr std::uint8_t kBanks = 4;
constexpr int kFirstTransiIfcId = CTransiDveIfc::kDvxInterfaceId;
// The driver's answer when the work buffer has no place of its own; GetStartFrameAbsolute then
// computes a start instead.
constexpr std::uint32_t kNoWorkBufferStart = 0xFFFF;
// The input architecture of a channel that has no effect to take it from. It must differ from 1,
// since ForEachOfGroup lets another channel join in only when its input architecture is 1.
constexpr std::uint8_t kInputAlone = 2;
constexpr std::uint8_t kOutputAlone = 1;

// The group masks that each of channels 0 to 3 may have.
constexpr std::array<std::array<std::uint8_t, 5>, kDVxArchChannels> archGroupEnumTab{{
    {0, 1, 3, 7, 15},
    {0, 2, 3, 7, 15},
    {0, 4, 12, 7, 15},
    {0, 8, 12, 15, 15},
}};

// The bit of each channel in the edit slave mask. The last channel sits at 0x100 and not at 0x010,
// so the bit cannot be computed by shifting with the channel number.
constexpr std::array<std::uint16_t, kDVxChannels> slaveMaskTab{0x001, 0x002, 0x004, 0x008, 0x100};

// Indexed by the group mask itself, one bit per channel: 3 is channels 0 and 1, 12 is channels 2
// and 3. Masks that are no group have an ERROR text, so that a wrong one shows up in the state
// print.
constexpr std::array<const char*, 16> kGroupNames{
    "None     ", "Single1  ", "Single2  ", "PairA    ", "Single3  ", "ERROR=05 ", "ERROR=06 ", "Triple   ",
    "Single4  ", "ERROR=09 ", "ERROR=0A ", "ERROR=0B ", "PairB    ", "ERROR=0D ", "ERROR=0E ", "Quadruple",
};

// The internal sources that carry a group's video and key.
struct GroupOutput
{
    std::uint8_t group;
    std::uint8_t video;
    std::uint8_t key;
};
// Groups 3, 7 and 15 share one pair of sources, that of channels 0 and 1. A group of one channel
// has the same source for video and key.
constexpr std::array<GroupOutput, 8> kGroupOutputs{{
    {1, 0x85, 0x85},
    {2, 0x86, 0x86},
    {3, 0x85, 0x86},
    {4, 0x87, 0x87},
    {7, 0x85, 0x86},
    {8, 0x88, 0x88},
    {12, 0x87, 0x88},
    {15, 0x85, 0x86},
}};

// Gives null for a mask without a row, which includes 0 and combinations such as 5; callers have
// to check for it.
const GroupOutput* OutputsOf(std::uint8_t group)
{
    for (const GroupOutput& row : kGroupOutputs) {
        if (row.group == group) {
            return &row;
        }
    }
    return nullptr;
}

// The channel indexes the table unchecked, so it must be below kDVxArchChannels. Mask 0 is valid
// for each of these channels, and apart from it each row holds only masks that contain the
// channel's own bit.
bool IsValidGroupOf(std::uint8_t channel, std::uint8_t group)
{
    const auto& valid = archGroupEnumTab[channel];
    return std::find(valid.begin(), valid.end(), group) != valid.end();
}

}  // namespace

// The group name of a line, as the state print and the panels show it.
std::string GetArchitectureGroupName(const CDVxEffect& effect, std::uint8_t channel)
{
    if (channel >= kDVxChannels) {
        return "INVALID";
    }
    // The mask keeps the index within the 16 names. These are padded to nine characters, so with
    // the seven of "+Global" a name just fills the 16 columns of the state print.
    std::string name = kGroupNames[effect.GetArchitectureGroup(channel) & 0x0F];
    if (effect.GetArchitectureGlobal(channel) != 0) {
        name += "+Global";
    }
    return name;
}

// Creates all records at once, the work buffer among them, and numbers them by position.
// m_pWorkBuffer points into the vector, so the vector must not grow or be reassigned later: a
// reallocation would leave the pointer dangling.
CDVxCommon::CDVxCommon()
{
    UseKeywords(kwFuncDVxCommon);
    m_pDVxEffects.resize(kDVxRecords);
    for (std::uint8_t n = 0; n < kDVxRecords; ++n) {
        m_pDVxEffects[n].SetEffectNo(n);
    }
    m_pWorkBuffer = &m_pDVxEffects[kDVxWorkBuffer];
    m_fileSem = os::semMCreate(os::SEM_Q_PRIORITY | os::SEM_INVERSION_SAFE);
    for (std::uint8_t i = 0; i < m_transiIfc.size(); ++i) {
        m_transiIfc[i].Init(i, this);
    }
}

// The tasks go before the mutex, so that none of them still runs once m_fileSem is deleted. An id
// of 0 or ERROR means that there is no task to delete, and each id ends as ERROR so that it no
// longer names a deleted task.
CDVxCommon::~CDVxCommon()
{
    for (os::TASK_ID* id : {&feedbackTaskID, &fileTaskID, &loadTaskID, &saveTaskID, &headerTaskID}) {
        if (*id != os::ERROR && *id != 0) {
            os::taskDelete(*id);
        }
        *id = os::ERROR;
    }
    os::semDelete(m_fileSem);
}

// A failed state allocation does not stop the set-up: the driver, the channels and the transitions
// are still prepared, and the return value alone reports it. A missing transition raises an
// assertion and leaves its bank without an interface, but does not make the result false.
bool CDVxCommon::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    bool ok = true;
    auto* record = AllocateState<_TDVxCommonOperational>(state, cdCo, "DVxCommon");
    if (record != nullptr) {
        m_pOperational = record;
    } else {
        ok = false;
    }
    m_pcDVxCommonDrv = std::make_unique<CDVxCommonDriver>(cdCo);
    for (std::size_t c = 0; c < kDVxChannels; ++c) {
        // A channel that does not exist gives a null entry, which is why the other methods test
        // m_pDVxChannel before each use.
        m_pDVxChannel[c] = FindObject<CDVxChannel>({kDVxCd, DVxCoTable[c]});
    }
    Listen<&CDVxCommon::SetVideoStandard>(SystemEvent::VideoStandardChanged, this);
    for (std::uint8_t bank = 0; bank < kBanks; ++bank) {
        const PVideoObject transition = CDataBase::GetInstance()->GetVideoObject({bank, kTransitionCo}, true);
        if (!ASSERT_TEXT(transition, "pcVO != NULL")) {
            continue;
        }
        m_transiDVxIfc[bank] =
            static_cast<CDveTransiIfc*>(transition->GetInterface(CDveTransiIfc::kInterfaceId));
        ASSERT_TEXT(m_transiDVxIfc[bank] != nullptr, "m_transiDVxIfc[i] != NULL");
    }
    return ok;
}

void CDVxCommon::SetVideoStandard(bool changed)
{
    // A call with changed false raises the assertion and drives nothing.
    if (ASSERT_TEXT(changed, "FALSE")) {
        m_pcDVxCommonDrv->DriveVideoStandard(static_cast<std::uint8_t>(GetCurrentStandard()));
    }
}

void CDVxCommon::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd,
                 m_tCdCo.co, msg.keyword);
}

void* CDVxCommon::GetInterface(int number)
{
    // Interface numbers run on from kFirstTransiIfcId, one per entry of m_transiIfc: the first
    // number gives index 0, the next index 1. A number outside that range gives null.
    const int index = number - kFirstTransiIfcId;
    if (index < 0 || index >= static_cast<int>(m_transiIfc.size())) {
        return nullptr;
    }
    // The cast to the base comes before the conversion to void*, because a caller that casts the
    // void* back to CTransiDveIfc needs the address of exactly that base.
    return static_cast<CTransiDveIfc*>(&m_transiIfc[static_cast<std::size_t>(index)]);
}

int CDVxCommon::SaveExtra(Block dst)
{
    // The record is saved whole or not at all; a block that is too small takes nothing and the
    // result is 0.
    return dst.size() >= sizeof(_TDVxCommonOperational) ? SaveBlock(dst, BytesOf(*m_pOperational)) : 0;
}

// A last played effect of the work buffer or beyond is not taken from a stored block.
int CDVxCommon::RecallExtra(ByteSpan src, std::uint16_t)
{
    // Has to be read before RecallBlock, which writes the stored bytes over the live record.
    const std::uint8_t lastPlay = m_pOperational->lastEffectPlay;
    const int taken = RecallBlock(src, WritableBytesOf(*m_pOperational), kNoFill);
    if (m_pOperational->lastEffectPlay >= kDVxWorkBuffer) {
        m_pOperational->lastEffectPlay = lastPlay;
    }
    return taken;
}

int CDVxCommon::CheckExtra(Block stored, bool init)
{
    return CheckBlock(stored, m_pOperational, init, 0);
}

CDriverInitIfc* CDVxCommon::GetVideoHardwareDriver(int index) const
{
    // There is one driver, at index 0. The pointer is lent: the object keeps ownership through its
    // unique_ptr.
    return index == 0 ? m_pcDVxCommonDrv.get() : nullptr;
}

void CDVxCommon::MakeTally(int colour, std::uint8_t keyword)
{
    m_pcDVxCommonDrv->MakeTally(colour, keyword, m_tCdCo);
}

// Same as above, but in the name of the given channel instead of this object's own address.
void CDVxCommon::MakeTally(int colour, std::uint8_t keyword, _TCmdDestObj channel)
{
    m_pcDVxCommonDrv->MakeTally(colour, keyword, channel);
}

std::uint8_t CDVxCommon::GetCurrentEffect(std::uint8_t channel) const
{
    // An invalid channel gives 0, which is also the number of the first record, so a caller that
    // must tell the two apart has to check the channel itself.
    return channel < kDVxChannels ? m_pVolatile->currentEffect[channel] : 0;
}

namespace {

// Common part of the four architecture getters. With DVX_ARCH_EFFECT it asks the given effect for
// its stored value; with another index it returns the channel's active value, and the effect
// number then matters only for the range check. The two can differ, since
// CheckAndCorrectArchitectures changes the active groups but not the effects. A channel or effect
// out of range gives 0.
template <typename Get>
std::uint8_t ArchitectureOf(const std::vector<CDVxEffect>& effects, const _TDVxCommonVolatile& active,
                            std::uint8_t effectNo, std::uint8_t channel, EDVxLineArchitectureIndex index,
                            const std::array<std::uint8_t, kDVxChannels>& activeValues, Get get)
{
    (void)active;
    if (effectNo > kDVxWorkBuffer || channel >= kDVxChannels) {
        return 0;
    }
    if (index != DVX_ARCH_EFFECT) {
        return activeValues[channel];
    }
    return (effects[effectNo].*get)(channel);
}

}  // namespace

std::uint8_t CDVxCommon::GetArchitectureGroup(std::uint8_t channel, EDVxLineArchitectureIndex index) const
{
    // For an invalid channel GetCurrentEffect gives 0, but the channel itself is passed on and
    // rejected in ArchitectureOf, so the result is 0 and not a value of effect 0.
    return GetArchitectureGroup(GetCurrentEffect(channel), channel, index);
}

std::uint8_t CDVxCommon::GetArchitectureInput(std::uint8_t channel, EDVxLineArchitectureIndex index) const
{
    return GetArchitectureInput(GetCurrentEffect(channel), channel, index);
}

std::uint8_t CDVxCommon::GetArchitectureOutput(std::uint8_t channel, EDVxLineArchitectureIndex index) const
{
    return GetArchitectureOutput(GetCurrentEffect(channel), channel, index);
}

std::uint8_t CDVxCommon::GetArchitectureGlobal(std::uint8_t channel, EDVxLineArchitectureIndex index) const
{
    return GetArchitectureGlobal(GetCurrentEffect(channel), channel, index);
}

std::uint8_t CDVxCommon::GetArchitectureGroup(std::uint8_t effectNo, std::uint8_t channel,
                                              EDVxLineArchitectureIndex index) const
{
    // The cast names the exact signature, since the template could not deduce Get from a member
    // name with several overloads.
    return ArchitectureOf(
        m_pDVxEffects, *m_pVolatile, effectNo, channel, index, m_pVolatile->archGroup,
        static_cast<std::uint8_t (CDVxEffect::*)(std::uint8_t) const>(&CDVxEffect::GetArchitectureGroup));
}

std::uint8_t CDVxCommon::GetArchitectureInput(std::uint8_t effectNo, std::uint8_t channel,
                                              EDVxLineArchitectureIndex index) const
{
    return ArchitectureOf(
        m_pDVxEffects, *m_pVolatile, effectNo, channel, index, m_pVolatile->archInput,
        static_cast<std::uint8_t (CDVxEffect::*)(std::uint8_t) const>(&CDVxEffect::GetArchitectureInput));
}

std::uint8_t CDVxCommon::GetArchitectureOutput(std::uint8_t effectNo, std::uint8_t channel,
                                               EDVxLineArchitectureIndex index) const
{
    return ArchitectureOf(
        m_pDVxEffects, *m_pVolatile, effectNo, channel, index, m_pVolatile->archOutput,
        static_cast<std::uint8_t (CDVxEffect::*)(std::uint8_t) const>(&CDVxEffect::GetArchitectureOutput));
}

std::uint8_t CDVxCommon::GetArchitectureGlobal(std::uint8_t effectNo, std::uint8_t channel,
                                               EDVxLineArchitectureIndex index) const
{
    return ArchitectureOf(
        m_pDVxEffects, *m_pVolatile, effectNo, channel, index, m_pVolatile->archGlobal,
        static_cast<std::uint8_t (CDVxEffect::*)(std::uint8_t) const>(&CDVxEffect::GetArchitectureGlobal));
}

std::uint32_t CDVxCommon::GetNumFrames(std::uint8_t channel) const
{
    return GetNumFrames(GetCurrentEffect(channel), channel);
}

std::uint32_t CDVxCommon::GetNumFrames(std::uint8_t effectNo, std::uint8_t channel) const
{
    // An effect number beyond the work buffer counts as one frame, not as none.
    return effectNo <= kDVxWorkBuffer ? m_pDVxEffects[effectNo].GetNumFrames(channel) : 1;
}

// Frame counts come from the effect files; a damaged one may hold any count. Their sums stop at the largest
// value, so that they never wrap round to a small number that would look like free room or a start inside the
// frame memory.
std::uint32_t CDVxCommon::SumOfFrames(std::uint8_t channel, std::uint8_t records) const
{
    // The sum is 64 bits wide so that one addition cannot overflow before it is limited:
    // 0xFFFFFFF0 + 0x20 is 0x100000010 and becomes 0xFFFFFFFF, where 32 bits would leave 0x10. The
    // number of records must not exceed kDVxRecords, as it is not checked here.
    std::uint64_t frames = 0;
    for (std::uint8_t n = 0; n < records; ++n) {
        frames = std::min<std::uint64_t>(frames + m_pDVxEffects[n].GetNumFrames(channel), UINT32_MAX);
    }
    return static_cast<std::uint32_t>(frames);
}

std::uint32_t CDVxCommon::GetNumFramesOfChannel(std::uint8_t channel) const
{
    // Counts all records, so the frames of the work buffer are included.
    return SumOfFrames(channel, kDVxRecords);
}

std::uint32_t CDVxCommon::GetStartFrameAbsolute(std::uint8_t channel) const
{
    return GetStartFrameAbsolute(GetCurrentEffect(channel), channel);
}

// The lines lie one after the other in effect order; the work buffer has a place of its own.
std::uint32_t CDVxCommon::GetStartFrameAbsolute(std::uint8_t effectNo, std::uint8_t channel) const
{
    if (effectNo > kDVxWorkBuffer || channel >= kDVxChannels) {
        return 0;
    }
    // The driver may give the work buffer a fixed start. If it has none, the code falls through
    // and the work buffer lies behind all stored effects.
    if (effectNo == kDVxWorkBuffer) {
        const std::uint32_t start = m_pcDVxCommonDrv->GetStartFrameWorkBufferAbsolute();
        if (start != kNoWorkBufferStart) {
            return start;
        }
    }
    // The start is the sum of the lines before this one: with 10 frames in effect 0 and 25 in
    // effect 1, effect 2 starts at 35 and effect 0 at 0.
    return SumOfFrames(channel, effectNo);
}

void CDVxCommon::GetTimecodeStartEnd(std::uint8_t channel, std::uint32_t& start, std::uint32_t& end) const
{
    GetTimecodeStartEnd(GetCurrentEffect(channel), channel, start, end);
}

void CDVxCommon::GetTimecodeStartEnd(std::uint8_t effectNo, std::uint8_t channel, std::uint32_t& start,
                                     std::uint32_t& end) const
{
    // Cleared first, so that the caller gets 0 and 0 rather than its old values when the effect
    // number is out of range.
    start = 0;
    end = 0;
    if (effectNo <= kDVxWorkBuffer) {
        m_pDVxEffects[effectNo].GetTimecodeStartEnd(channel, start, end);
    }
}

void CDVxCommon::UpdateDVxLine(std::uint8_t channel, const _TDVxFrame& frame)
{
    // Kept at the 16 bits of the frame header until it has been checked; narrowed earlier, 256
    // would turn into effect 0 and pass.
    const std::uint16_t effectNo = frame.header.effectNo;
    if (channel >= kDVxChannels || effectNo > kDVxWorkBuffer) {
        return;
    }
    CDVxEffect& effect = m_pDVxEffects[effectNo];
    // Both setters run before their results are combined. Written as one condition with ||, a
    // changed frame count would skip the update of the timecodes.
    const bool frames = effect.SetNumFramesCheckModified(channel, frame.header.numFrames);
    const bool times =
        effect.SetTimecodeStartEndCheckModified(channel, frame.header.tcStart, frame.header.tcEnd);
    if (frames || times) {
        TriggerGetDVxEffectInfo(static_cast<std::uint8_t>(effectNo));
    }
}

void CDVxCommon::UpdateDVxLineNumFrames(std::uint8_t effectNo, std::uint8_t channel, std::uint16_t frames)
{
    // The range checks stand first, so the record is touched only with a valid effect number.
    // Feedback follows only if the count really changed.
    if (channel < kDVxChannels && effectNo <= kDVxWorkBuffer &&
        m_pDVxEffects[effectNo].SetNumFramesCheckModified(channel, frames)) {
        TriggerGetDVxEffectInfo(effectNo);
    }
}

int CDVxCommon::ReadDVxFrames(std::uint8_t channel, std::uint32_t start, std::uint32_t count,
                              _TDVxFrame* frames)
{
    // In cache mode the frames come from the driver and the channel object is not involved.
    // Otherwise the channel reads them, and an invalid or missing channel gives 0.
    if (dvxSaveEffectMode == DVX_SAVE_FROM_CACHE) {
        return m_pcDVxCommonDrv->ReadDVxFramesFromCache(channel, start, count, frames);
    }
    CDVxChannel* owner = channel < kDVxChannels ? m_pDVxChannel[channel] : nullptr;
    return owner != nullptr ? owner->ReadDVxFrames(start, count, frames) : 0;
}

int CDVxCommon::WriteDVxFrames(std::uint8_t channel, std::uint32_t start, std::uint32_t count,
                               const _TDVxFrame* frames)
{
    // Goes to the channel whatever dvxSaveEffectMode says; the cache mode concerns reading.
    CDVxChannel* owner = channel < kDVxChannels ? m_pDVxChannel[channel] : nullptr;
    return owner != nullptr ? owner->WriteDVxFrames(start, count, frames) : 0;
}

void CDVxCommon::TriggerGetDVxEffectInfo(std::uint8_t effectNo)
{
    if (effectNo > kDVxWorkBuffer) {
        return;
    }
    // All effects share one keyword bit, so the set records which of them are meant. The effect is
    // entered before the bit is raised, so that it is already there when the feedback is served.
    m_feedbackEffects.Set(effectNo);
    SetFeedbackBit(DVxCommonKeyword::GetDVxEffectInfo);
}

// Copies the stored values into the active ones, uncorrected; the groups may still name channels
// that play something else until CheckAndCorrectArchitectures has run. The channel is not checked
// here. The playback options belong to the whole effect and are repeated for each channel that
// takes it.
void CDVxCommon::TakeActiveArchitecture(std::uint8_t channel, const CDVxEffect& effect)
{
    _TDVxCommonVolatile& active = *m_pVolatile;
    active.archGroup[channel] = effect.GetArchitectureGroup(channel);
    active.archGlobal[channel] = effect.GetArchitectureGlobal(channel);
    active.archInput[channel] = effect.GetArchitectureInput(channel);
    active.archOutput[channel] = effect.GetArchitectureOutput(channel);
    active.playbackOptions[channel] = effect.GetPlaybackOptions();
}

// The mode decides where the data comes from and which number the channels then show. Play of
// effect 5 uses record 5 and shows 5. Edit of effect 5 copies it to the work buffer, hands 5 to
// the channels as the source and shows the work buffer. Reload takes source and number from the
// work buffer, whatever valid effect number was given.
void CDVxCommon::SelectEffect(std::uint8_t effectNo, EDVxLoadEffectMode mode)
{
    if (effectNo > kDVxWorkBuffer) {
        return;
    }
    const std::uint8_t sourceNo = mode == DVX_LOAD_RELOAD ? kDVxWorkBuffer : effectNo;
    const std::uint8_t current = mode == DVX_LOAD_PLAY ? effectNo : kDVxWorkBuffer;
    _TDVxCommonVolatile& active = *m_pVolatile;
    // With the work buffer itself as the effect there is nothing to copy, so an edit then leaves
    // loadMode and the buffer as they are.
    if (mode == DVX_LOAD_EDIT && effectNo < kDVxWorkBuffer) {
        active.loadMode = 2;
        m_pWorkBuffer->Copy(m_pDVxEffects[effectNo], false);
        m_pcDVxCommonDrv->DriveLoadEffectNo(effectNo);
    } else if (mode == DVX_LOAD_PLAY) {
        active.loadMode = 1;
    }
    const CDVxEffect& source = m_pDVxEffects[sourceNo];
    for (std::uint8_t c = 0; c < kDVxChannels; ++c) {
        // Three cases for a channel: the effect uses it and it takes the effect over; it plays
        // something else and keeps that; or it already shows this number but the effect has no
        // line for it, and it falls back to standing alone with group 0.
        if (source.IsChannelUsed(c)) {
            TakeActiveArchitecture(c, source);
            active.currentEffect[c] = current;
            if (m_pDVxChannel[c] != nullptr) {
                m_pDVxChannel[c]->SelectEffect(sourceNo, mode);
            }
        } else if (active.currentEffect[c] != current) {
            // Taken afresh from the effect the channel keeps, because an earlier correction may
            // have removed bits from its active group that are valid again now. The modulo keeps
            // the index within the records.
            TakeActiveArchitecture(c, m_pDVxEffects[active.currentEffect[c] % kDVxRecords]);
        } else {
            active.archGroup[c] = 0;
            active.archGlobal[c] = 0;
            active.archInput[c] = kInputAlone;
            active.archOutput[c] = kOutputAlone;
            active.playbackOptions[c] = 0;
        }
        if (m_pDVxChannel[c] != nullptr) {
            // Ends looping on each channel, including those that the effect does not use.
            m_pDVxChannel[c]->SetDveLoop(0);
        }
    }
    // The groups have to be settled here, before they are driven and reported below.
    CheckAndCorrectArchitectures(current);
    m_pcDVxCommonDrv->DriveArchitectureGroup();
    m_pcDVxCommonDrv->DriveArchitectureGlobal();
    m_pcDVxCommonDrv->DriveArchitectureInput();
    m_pcDVxCommonDrv->DriveArchitectureOutput();
    m_pcDVxCommonDrv->DrivePlaybackOptions();
    SetFeedbackBits({DVxCommonKeyword::GetCurrentEffectNo, DVxCommonKeyword::GetCurrentState,
                     DVxCommonKeyword::ArchitectureGroup, DVxCommonKeyword::ArchitectureGlobal,
                     DVxCommonKeyword::ArchitectureInput, DVxCommonKeyword::GetDVxEffectInfo,
                     DVxCommonKeyword::ArchitectureOutput});
    // Comes last, so that the transitions are told once the channels and the hardware have been
    // given the new effect.
    TransiNotifyDVxEffectChanged();
}

// Makes the active groups consistent after a selection: a group may hold only channels that show
// the same effect, and must be one of the masks its channel may have. Works on the first
// kDVxArchChannels channels; the others have no bit in a group mask.
void CDVxCommon::CheckAndCorrectArchitectures(std::uint8_t effectNo)
{
    _TDVxCommonVolatile& active = *m_pVolatile;
    std::uint8_t playing = 0;
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        if (active.currentEffect[c] == effectNo) {
            playing |= static_cast<std::uint8_t>(1u << c);
        }
    }
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        if (active.currentEffect[c] != effectNo) {
            active.archGroup[c] &= static_cast<std::uint8_t>(~playing);
        }
    }
    for (std::uint8_t i = 0; i < kDVxArchChannels; ++i) {
        for (std::uint8_t j = 0; j < kDVxArchChannels; ++j) {
            // Takes channel i out of the group of each channel that shows another effect. If
            // channel 0 has group 15 and channels 2 and 3 show something else, bits 2 and 3 go and
            // group 3 remains.
            if (active.currentEffect[i] != active.currentEffect[j]) {
                active.archGroup[j] &= static_cast<std::uint8_t>(~(1u << i));
            }
        }
    }
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        // What is left need not be a group. Group 7 of channel 0 without channel 1 is 5, which the
        // table does not have, so channel 0 gets 1 and stands alone. A group of 0 is valid and
        // stays 0.
        if (!IsValidGroupOf(c, active.archGroup[c])) {
            active.archGroup[c] = static_cast<std::uint8_t>(1u << c);
        }
    }
}

// Takes channels without a line in the work buffer out of the slave mask; it never adds one. With
// mask 0x103 and the channel of bit 0x100 unused, 0x003 remains. Feedback is raised only if the
// mask changed.
void CDVxCommon::CheckAndCorrectEditSlaveMask()
{
    const std::uint16_t before = m_pVolatile->slaveMask;
    for (std::uint8_t c = 0; c < kDVxChannels; ++c) {
        if (!m_pWorkBuffer->IsChannelUsed(c)) {
            m_pVolatile->slaveMask &= static_cast<std::uint16_t>(~slaveMaskTab[c]);
        }
    }
    if (m_pVolatile->slaveMask != before) {
        SetFeedbackBit(DVxCommonKeyword::EditSlaveMask);
    }
}

// Follows the active group, so channels in one group give the same answer: group 12 gives video
// 0x87 and key 0x88 for both channel 2 and channel 3. A channel without a valid group gives the
// packed number 0.
_TVideoInputNumber CDVxCommon::GetDveVideoOutput(std::uint8_t channel) const
{
    const GroupOutput* row = channel < kDVxChannels ? OutputsOf(m_pVolatile->archGroup[channel]) : nullptr;
    return _TVideoInputNumber::FromPacked(row != nullptr ? row->video : 0);
}

_TVideoInputNumber CDVxCommon::GetDveKeyOutput(std::uint8_t channel) const
{
    const GroupOutput* row = channel < kDVxChannels ? OutputsOf(m_pVolatile->archGroup[channel]) : nullptr;
    return _TVideoInputNumber::FromPacked(row != nullptr ? row->key : 0);
}

// The channels of the given channel's group that count themselves in it too. A channel other than the given
// one takes part only with input architecture 1.
template <typename Call>
void CDVxCommon::ForEachOfGroup(std::uint8_t channel, Call call)
{
    if (channel >= kDVxArchChannels) {
        return;
    }
    const std::uint8_t group = m_pVolatile->archGroup[channel];
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        const auto bit = static_cast<std::uint8_t>(1u << c);
        // Membership has to hold on both sides: the given channel's group must name c, and c's own
        // group must name c too. With an active group of 0 not even the given channel is called.
        if ((group & bit) == 0 || (m_pVolatile->archGroup[c] & bit) == 0 || m_pDVxChannel[c] == nullptr) {
            continue;
        }
        // With channels 0 and 1 both in group 3, a call for channel 0 reaches channel 1 only if
        // archInput[1] is 1; with 2 channel 0 is served alone.
        if (c != channel && m_pVolatile->archInput[c] != 1) {
            continue;
        }
        call(*m_pDVxChannel[c]);
    }
}

void CDVxCommon::SetDveInput(std::uint8_t channel, FxStreams streams, bool)
{
    ForEachOfGroup(channel, [streams](CDVxChannel& member) { member.SetDveInput(streams); });
}

void CDVxCommon::SetDveLoop(std::uint8_t channel, std::uint8_t loop)
{
    ForEachOfGroup(channel, [loop](CDVxChannel& member) { member.SetDveLoop(loop); });
}

// A keyword for a whole group: each channel of the sender's group handles it once, the sender too.
void CDVxCommon::ParseMessageClients(CVideoObject* channel, CVideoObjectMsg& msg)
{
    // A sender that is no DVx channel gives null and the message is dropped. The index check
    // protects the access to archGroup below.
    const auto* sender = dynamic_cast<CDVxChannel*>(channel);
    if (sender == nullptr || sender->GetChannelIdx() >= kDVxChannels) {
        return;
    }
    const std::uint8_t group = m_pVolatile->archGroup[sender->GetChannelIdx()];
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        // Looser than ForEachOfGroup: the sender's group alone decides, whatever the other
        // channels' own groups and input architectures are. A sender with group 0 reaches nobody,
        // itself included.
        if ((group & (1u << c)) != 0 && m_pDVxChannel[c] != nullptr) {
            m_pDVxChannel[c]->ParseGroupMessage(msg);
        }
    }
}

void CDVxCommon::TransiNotifyDVxEffectChanged()
{
    for (CDveTransiIfc* transition : m_transiDVxIfc) {
        // A bank without a transition raises the assertion, and the remaining banks are still
        // told.
        if (ASSERT_TEXT(transition != nullptr, "m_transiDVxIfc[i] != NULL")) {
            transition->NewEffectLoaded();
        }
    }
}

void CDVxCommon::TransiSetFxStream(FxStreams streams)
{
    // Must come before front(), which is undefined on an empty list.
    if (streams.empty()) {
        return;
    }
    // The first stream decides the bank for the whole list, so the streams of one call have to
    // come from the same bank.
    const std::uint8_t bank = streams.front().GetInputCd();
    if (ASSERT_TEXT(bank < m_transiDVxIfc.size(), "cd < NELEMENTS(m_transiDVxIfc)") &&
        m_transiDVxIfc[bank] != nullptr) {
        m_transiDVxIfc[bank]->SetFxStream(streams);
    }
}

void CDVxCommon::TransiCheckFxStream(FxStreams streams, std::uint8_t receiverCo)
{
    // An empty list names no bank, so nothing is passed on here; to report that a bank is no
    // longer taken, the caller uses the overload with the bank number.
    if (streams.empty()) {
        return;
    }
    TransiCheckFxStream(streams.front().GetInputCd(), streams, receiverCo);
}

// Without streams this lets the bank's transition know that the channel no longer takes the bank.
void CDVxCommon::TransiCheckFxStream(std::uint8_t bank, FxStreams streams, std::uint8_t receiverCo)
{
    if (bank >= m_transiDVxIfc.size() || m_transiDVxIfc[bank] == nullptr) {
        return;
    }
    m_transiDVxIfc[bank]->CheckFxStream(streams, receiverCo);
}

bool CDVxCommon::OnShowState()
{
    os::printf("******* CDVxCommon %p *******\n", static_cast<void*>(this));
    os::printf("lastEffectPlay=%d lastEffectEdit=%d\n", m_pOperational->lastEffectPlay,
               m_pOperational->lastEffectEdit);
    os::printf("loadTaskID=0x%-8.8x saveTaskID=0x%-8.8x\n", static_cast<unsigned>(loadTaskID),
               static_cast<unsigned>(saveTaskID));
    os::printf("dvxSaveEffectMode=%d\n", dvxSaveEffectMode);
    os::printf("slaveMask=0x%-4.4x", m_pVolatile->slaveMask);
    os::printf("channels :\n");
    for (std::uint8_t c = 0; c < kDVxChannels; ++c) {
        const std::uint8_t current = m_pVolatile->currentEffect[c];
        // A channel that was not found is printed with mode -1.
        const int channelMode = m_pDVxChannel[c] != nullptr ? m_pDVxChannel[c]->GetChannelMode() : -1;
        // The group name comes from the stored effect and not from the active values, so it can
        // differ from the group that the correction left in force.
        os::printf("#%d : eff=%-3.3d arch=%-16.16s chMode=%d framesTotal=%-4.4u framesWB=%-4.4u\n", c,
                   current, GetArchitectureGroupName(m_pDVxEffects[current % kDVxRecords], c).c_str(),
                   channelMode, GetNumFramesOfChannel(c), m_pWorkBuffer->GetNumFrames(c));
    }
    os::printf("outputCrossbar : ");
    for (const std::uint8_t entry : m_pOperational->outputCrossbar) {
        os::printf("0x%-2.2x ", entry);
    }
    os::printf("\nFeedbackEffects : ");
    for (const std::uint8_t byte : m_feedbackEffects.Bytes()) {
        os::printf("%-2.2x ", byte);
    }
    os::printf("\nDriver :\n");
    m_pcDVxCommonDrv->OnShowState();
    os::printf("**************************\n");
    return true;
}

}  // namespace mixer
