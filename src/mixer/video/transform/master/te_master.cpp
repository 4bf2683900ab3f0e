/*
 * Runs the effects of one bank's transform engine. Init ties four channel objects and their four
 * globals to timeline levels, with a master level above them, and the rest works on that set. A
 * recall or a transition amount becomes a time on the master cursor, from which the levels are
 * positioned. One operating record holds the current effect, its history and its position, while
 * bit masks decide which levels are enabled, delegated or ganged. Work on the timelines runs under
 * the timeline lock, and archiving under the file mutex.
 */
#include "mixer/video/transform/master/te_master.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/messaging/x_video_object_msg.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/storage/transfer/archive_file_driver.h"
#include "mixer/video/transform/calc/te_manager.h"
#include "mixer/video/transform/channel/te_channel_vid_obj.h"
#include "mixer/video/transform/hardware/keyer_te.h"
#include "mixer/video/transform/levels/te_common_vid_obj.h"
#include "mixer/video/transform/timelines/level/timeline_level.h"
#include "mixer/video/transform/timelines/view/timelines_vid_obj.h"
#include "mixer/video/transition/client/transi_ifcs.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace mixer {
namespace {

// Debug bit that switches on this class's traces.
constexpr std::uint32_t kDebugMaster = 0x10;
constexpr std::uint8_t kTransitionCo = 0x08;
// Either of these two option bits makes a recall go to the stored position.
constexpr std::uint16_t kGoToPositionOptions = 0x30;
// In the masks, bits 0 to 3 stand for the channels and bits 4 to 7 for the globals of the same
// channels.
constexpr std::uint16_t kChannelBits = 0x000F;
constexpr std::uint16_t kGlobalBits = 0x00F0;

}  // namespace

// One entry per bank, set by Init and cleared by the destructor; Find reads it.
std::array<CTEMaster*, CTEMaster::kBanks> CTEMaster::mpThis{};
OBJ_DEV* CTEMaster::s_pTEFileObjDev = nullptr;
OBJ_DEV* CTEMaster::s_pTLEffHeaderInfoFileObjDev = nullptr;
// -1 means that no such task exists; the destructor tests for it.
os::TASK_ID CTEMaster::mLoadAllTaskId = -1;

// Empties the header of one effect. The caller must name the effect that the header already
// belongs to; on a mismatch nothing is changed, so a wrong index cannot wipe another effect's
// header.
bool CTEMasterRegHdr::reset(int effect)
{
    if (effect != RegNum) {
        SYSTEM_ERROR("CTEMasterRegHdr reset effNum missmatch");
        return false;
    }
    Version = vIZ_EFF_FileVerCurrent;
    Enables = kAllLevels;
    MasterKFcount = 0;
    carried = kCarriedDefault;
    reserved2 = {};
    // A single dash marks the unnamed effect, and the terminator after it makes older characters
    // in the array irrelevant.
    Name[0] = '-';
    Name[1] = '\0';
    PlaybackMode = 0;
    Lock = 0;
    UsePriorities = 1;
    SavedVelquorMode = 0;
    return true;
}

CTEMaster::CTEMaster()
{
    // Points at the default effect from the start, so the pointer is usable before Init has run.
    mpCurrentEffectInfo = &mEffectInfo[kTEDefaultEffect];
    UseKeywords(mMasterKWFuncList);
    // The mutex hands over by priority and lends the holder the priority of a waiting task, so a
    // low-priority holder cannot be kept off the processor by tasks in between.
    mTimelineMutex = os::semMCreate(os::SEM_Q_PRIORITY | os::SEM_INVERSION_SAFE);
    if (mTimelineMutex == nullptr) {
        SYSTEM_ERROR("semMCreate failed in CTEMaster");
    }
    mFileMutex = os::semMCreate(os::SEM_Q_PRIORITY | os::SEM_INVERSION_SAFE);
    // One tape position per run state, counted at 60 Hz until something else is set.
    for (std::size_t level = 0; level < m_TLRunState.size(); ++level) {
        mLastVtrPosition[level].setIs60Hz(true);
    }
}

// Order matters: the table entry goes first, so Find no longer returns this master, then the
// tasks, and then the file mutex, which a running writer could otherwise still be using.
CTEMaster::~CTEMaster()
{
    for (CTEMaster*& master : mpThis) {
        if (master == this) {
            master = nullptr;
        }
    }
    if (mTimelineMutex != nullptr) {
        os::semDelete(mTimelineMutex);
    }
    // The writer serves every bank: it goes before any of them, and a later save starts it again.
    for (os::TASK_ID* task : {&mFlashWriterTaskId, &mLoadAllTaskId}) {
        // A task that has already ended is not deleted again, and a task does not delete itself,
        // as it would never get to the rest of this destructor.
        if (*task != -1 && os::taskIdVerify(*task) == os::OK && *task != os::taskIdSelf()) {
            os::taskDelete(*task);
        }
        *task = -1;
    }
    if (mFileMutex != nullptr) {
        os::semDelete(mFileMutex);
    }
    // While another bank still has a master, the shared signal and file devices must stay.
    if (std::ranges::any_of(mpThis, [](const CTEMaster* master) { return master != nullptr; })) {
        return;
    }
    // The last master takes the bank-wide parts with it, so that a new start begins afresh.
    if (mFlashWriterSignal != nullptr) {
        // The pointer is null before the semaphore goes, so a later start sees that it has to
        // create one.
        os::semDelete(std::exchange(mFlashWriterSignal, nullptr));
    }
    // The file object may be gone already at shutdown; the device pointers are cleared below
    // either way.
    if (CObjectFile* files = CObjectFile::FindInstance()) {
        s_pTEFileObjDev = files->ObjDeviceDelete(s_pTEFileObjDev);
        s_pTLEffHeaderInfoFileObjDev = files->ObjDeviceDelete(s_pTLEffHeaderInfoFileObjDev);
    }
    s_pTEFileObjDev = nullptr;
    s_pTLEffHeaderInfoFileObjDev = nullptr;
}

// Null both for a bank number out of range and for a bank without a master, so callers need just
// one test.
CTEMaster* CTEMaster::Find(int bank)
{
    return bank >= 0 && bank < kBanks ? mpThis[static_cast<std::size_t>(bank)] : nullptr;
}

// Builds the levels, finds the objects of the bank and connects the two. The channels, globals,
// timelines view and transition are looked up and not created, so they must exist before this
// runs.
bool CTEMaster::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    // The levels come first, since the bind lists and the registration below need them.
    for (int level = 0; level < kTimelineLevelCount; ++level) {
        mpLevels[static_cast<std::size_t>(level)] =
            std::make_unique<CTimelineLevel>(static_cast<eTimelineLevels>(level));
    }
    if (cdCo.cd < kBanks) {
        mpThis[cdCo.cd] = this;
    } else {
        SYSTEM_ERROR("illegal cd for TEMaster");
    }

    bool allocated = true;
    // The operating record lives in the bank's state memory, and mpOper points into it, so saving
    // and recalling work on the same data as the running code.
    if (auto* record = AllocateState<TTEMasterOper>(state, cdCo, "TEMaster")) {
        mpOper = record;
    } else {
        SYSTEM_ERROR("State allocation error");
        allocated = false;
    }
    for (int effect = 0; effect < kTEEffectSlots; ++effect) {
        // Each header carries its own index; CTEMasterRegHdr::reset later refuses any other
        // number.
        Header(effect).RegNum = static_cast<std::uint16_t>(effect);
    }
    mpCurrentEffectInfo = &mEffectInfo[kTEDefaultEffect];

    for (int channel = 0; channel < kChannels; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        // Command objects are numbered consecutively, so channel 2 is found at kTEChannelCo + 2
        // and its global at kTEGlobalCo + 2.
        mpChannels[index] =
            FindObject<CTEChannelVidObj>({cdCo.cd, static_cast<std::uint8_t>(kTEChannelCo + channel)});
        // A missing object is reported and leaves a null entry, which is why the loops over the
        // channels test for null.
        if (mpChannels[index] == nullptr) {
            os::printf("CTEMaster::Init failed! getVideoObject returned null for channel %d\n", channel);
        }
        mpGlobals[index] =
            FindObject<CTECommonVidObj>({cdCo.cd, static_cast<std::uint8_t>(kTEGlobalCo + channel)});
        if (mpGlobals[index] == nullptr) {
            os::printf("CTEMaster::Init failed! getVideoObject returned null for global %d\n", channel);
        }
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        // Channel n drives level TEChan1 + n, and its global drives Global1 + n.
        Level(TEChan1 + channel)->initBindList(mpChannels[index]);
        Level(Global1 + channel)->initBindList(mpGlobals[index]);
    }

    mpTimelinesVidObj = FindObject<CTimelinesVidObj>(kTimelinesViewCdCo);
    for (int level = 0; level < kTimelineLevelCount; ++level) {
        if (mpTimelinesVidObj == nullptr) {
            SYSTEM_ERROR("TEMaster::Init pTimelinesVidObj NULL");
            continue;
        }
        // The view identifies a timeline by bank and level, so the panels can address each level
        // of each bank.
        mpTimelinesVidObj->registerTimeline(Level(level),
                                            CViewTLID{cdCo.cd, static_cast<std::uint8_t>(level), 0});
    }

    auto* transition = FindObject<CVideoObject>({cdCo.cd, kTransitionCo});
    if (ASSERT_TEXT(transition != nullptr, "pcVO != NULL")) {
        // The interface comes back as a plain pointer; the cast is right only because the id
        // belongs to that same class.
        mpTransiPP = static_cast<CVovTransiIfc*>(transition->GetInterface(CVovTransiIfc::kInterfaceId));
        ASSERT_TEXT(mpTransiPP != nullptr, "mpTransiPP != NULL");
    }

    mpFieldDominanceDelay = std::make_unique<CCommandDelay>(this);
    mpFieldDominanceDelay->SetFieldDominancePreset(FIELD_1);

    CreateEffectDevices();
    // Only the state allocation decides the result. Objects that were not found are reported but
    // do not make Init fail.
    return allocated;
}

void CTEMaster::ParseMessage(CVideoObjectMsg& msg)
{
    if (Debugs(kDebugMaster) && GetDebugLevel() >= 7) {
        DebugPrint("CTEMaster::ParseMessage() : kw=0x%-2.2x\n", msg.keyword);
    }
    CVideoObject::ParseMessage(msg);
}

void CTEMaster::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("   SYSTEM_ERROR");
    os::printf("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
               msg.keyword);
}

Setting CTEMaster::KeywordType(int keyword) const
{
    return CVideoObject::KeywordType(keyword);
}

void* CTEMaster::GetInterface(int number)
{
    switch (number) {
    case CTransiDveIfc::kInterfaceId:
        // The cast to the interface comes before the conversion to void*. With several base
        // classes the address can differ from this, and the caller casts straight back to the
        // interface.
        return static_cast<CTransiDveIfc*>(this);
    case CVovVtrIfc::kInterfaceId:
        return static_cast<CVovVtrIfc*>(this);
    default:
        return nullptr;
    }
}

// A number past the user effects falls back to the header of effect 0, so the reference returned
// is a valid one.
const CTEMasterRegHdr& CTEMaster::getCurrentEffectInfo() const
{
    return mEffectInfo[mpOper->mEffectNumber < kTEUserEffects ? mpOper->mEffectNumber : 0];
}

// ---- state

std::int16_t CTEMaster::ScaledPosition(const CTLTime& position, const CTLTime& duration) const
{
    if (!(position > CTLTime(0)) || !(duration > CTLTime(0))) {
        return 0;
    }
    // At or past the end the answer is the full position, so the division below only sees a ratio
    // under 1.
    if (!(position < duration)) {
        return TTEMasterOper::kFullPosition;
    }
    // Rounded to the nearest step: half of an effect is 16384.
    const double scaled = std::floor(position.get() * TTEMasterOper::kFullPosition / duration.get() + 0.5);
    return static_cast<std::int16_t>(std::clamp(scaled, 0.0, double{TTEMasterOper::kFullPosition}));
}

int CTEMaster::SaveExtra(Block dst)
{
    // Tested before the record is touched, so a block that is too small changes nothing.
    if (dst.size() < sizeof(TTEMasterOper)) {
        return 0;
    }
    // Slot 0 belongs to the current effect. The running cursor is put there just before the copy,
    // as a share of the duration, so it still fits if the effect's length has changed by the
    // recall.
    mpOper->mEffectPosHist[0] =
        ScaledPosition(m_TEMasterExtTime, CTLTime(mEditingStateInfo.mCurrentEffectDuration));
    return SaveBlock(dst, BytesOf(*mpOper));
}

int CTEMaster::CheckExtra(Block stored, bool init)
{
    return CheckBlock(stored, mpOper, init, 0);
}

// Brings back a stored operating record and puts the engine into the state it describes. It has to
// close the edit, take the record, repair its numbers and only then recall the effect.
int CTEMaster::RecallExtra(ByteSpan src, std::uint16_t options)
{
    const bool goToEffectPosition = (options & kGoToPositionOptions) != 0;
    if (mEditingStateInfo.EditMode != 0) {
        // An open edit is saved under the old effect number, which the copy below overwrites.
        saveToFileByEffectNum(mpOper->mEffectNumber, true);
        mEditingStateInfo.EditMode = 0;
        Mark(TEMasterKeyword::EditMode);
    }
    // AutoRun is a setting of the running system, so the value from the stored record is replaced
    // by the present one.
    const std::uint8_t autoRun = mpOper->AutoRun;
    const int taken = RecallBlock(src, WritableBytesOf(*mpOper), kNoFill);
    mpOper->AutoRun = autoRun;
    // Copied before the history is put to use, so the recalled positions stay available apart from
    // the live record.
    mRecalledPosHist = mpOper->mEffectPosHist;

    // Memories and state files come from outside: a number past the slots would index past the headers.
    if (mpOper->mEffectNumber >= kTEEffectSlots) {
        // The current number may be the default effect, but history entries may only name user
        // effects; the others become kTENoEffect.
        mpOper->mEffectNumber = kTEDefaultEffect;
    }
    for (std::uint8_t& entry : mpOper->mEffectNumHist) {
        if (entry >= kTEUserEffects) {
            entry = kTENoEffect;
        }
    }

    // The default effect has no timeline to recall. The levels go to their defaults, the record is
    // cleared and AutoRun switched on, and no position is restored.
    if (mpOper->mEffectNumber == kTEDefaultEffect) {
        for (int channel = 0; channel < kChannels; ++channel) {
            if (CTEChannelVidObj* object = mpChannels[static_cast<std::size_t>(channel)]) {
                object->setDefaults(vIZSetDefaultMode_All);
            }
            if (CTECommonVidObj* object = mpGlobals[static_cast<std::size_t>(channel)]) {
                object->setDefaults(vIZSetDefaultMode_All);
            }
        }
        *mpOper = TTEMasterOper{};
        mpOper->AutoRun = 1;
        ForgetCurrentEffect();
        return taken;
    }

    mpOper->mEffectNumHist[0] = mpOper->mEffectNumber;
    // Held from here to the return, so the timelines cannot move between the recall and the
    // positioning.
    const TimelineLock lock(*this);
    ASSERT_TEXT(mEditingStateInfo.EditMode == 0, "mEditingStateInfo.mEditMode == FALSE");
    recallMultiEffect(goToEffectPosition);
    if (mpOper->AutoRun == 0) {
        if (goToEffectPosition) {
            // Inverse of ScaledPosition, rounded to a whole unit of time: with a duration of 100
            // and a stored 16384 the cursor goes to 50.
            m_TEMasterExtTime =
                std::round(mpOper->mEffectPosHist[0] * mEditingStateInfo.mCurrentEffectDuration /
                           TTEMasterOper::kFullPosition);
            goToMasterExtTime();
        } else {
            // Without a position to go to, the channel order left by the effect before must not
            // stay.
            mChannelOrder = CChannelList{};
        }
    }
    return taken;
}

// No effect is current, as after a start: the levels stand, and an edit goes to the default effect, not to
// the effect that played before, whose changes would be saved nowhere.
void CTEMaster::ForgetCurrentEffect()
{
    // Also called by RecallExtra for the default effect; the lock covers the effect numbers and
    // both cursor times as one change.
    const TimelineLock lock(*this);
    mpCurrentEffectInfo = &mEffectInfo[kTEDefaultEffect];
    // The channels take the default effect, while the globals take none at all.
    mEditingStateInfo.CurrentEffectNums.fill(kTEDefaultEffect);
    mCurrentGlobalEffectNum.fill(kTENoEffect);
    // Nor does any length or place of the effect before stay: the panels would read them, and a memory
    // stored then would keep that place.
    ForgetEffectDuration(kTEDefaultEffect);
    m_TEMasterExtTime = 0;
    m_TEMasterLocalTime = 0;
    // The marks tell the panels about each value reset above; without them they would go on
    // showing the old effect.
    Mark(TEMasterKeyword::EditCursorTime);
    mPositionsChanged = true;
    Mark(TEMasterKeyword::RecallRegister);
    Mark(TEMasterKeyword::ChannelEffNums);
    Mark(TEMasterKeyword::GetEffectInfo);
}

int CTEMaster::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    interpolator->BeginRegister(mpOper);
    // The position in slot 0 is registered as an analog value under ControlRun, so the
    // interpolator can move it gradually between two records.
    interpolator->RegisterAnalog(mpOper->mEffectPosHist[0],
                                 static_cast<std::uint8_t>(TEMasterKeyword::ControlRun), 0);
    interpolator->EndRegister();
    return 0;
}

void CTEMaster::StartInterpolation(std::uint16_t options)
{
    if (Debugs(kDebugMaster)) {
        DebugPrint("CTEMaster::StartInterpolation(%u)\n", options);
    }
}

// ---- application files

int CTEMaster::SaveApplicationFiles(std::uint8_t, const char* server, const char* path)
{
    // A bank out of range or a missing name gives 0 before the file mutex is taken.
    if (m_tCdCo.cd >= kBanks || server == nullptr || path == nullptr) {
        return 0;
    }
    // The archive takes the folder as it is: the saves that the writer has still to do go first.
    const os::SemGuard files(mFileMutex);
    writeDueFlashFiles();
    // The file types of the banks follow one another, so the bank number is the offset from the
    // first.
    const auto type = static_cast<AppliFileTypeData::FileType>(AppliFileTypeData::FILE_TE_EFF0 + m_tCdCo.cd);
    return CArchiveFileDriver::saveArchive(type, path, server);
}

int CTEMaster::GetApplicationFilesTitle(std::span<char> title, std::uint8_t application) const
{
    if (application != GetApplication()) {
        return 0;
    }
    // The longest title must fit with its terminator, so a small buffer is refused instead of
    // being given a cut title.
    if (!ASSERT_TEXT(title.size() > 20, "size > NELEMENTS(buff)")) {
        return 0;
    }
    // Bank 0 is titled PP and the others by their ME number: bank 2 gives "TE-Effect ME2".
    return m_tCdCo.cd == 0 ? std::snprintf(title.data(), title.size(), "TE-Effect PP")
                           : std::snprintf(title.data(), title.size(), "TE-Effect ME%i", m_tCdCo.cd);
}

// ---- the transition

void CTEMaster::SetTransitionAmount(std::uint16_t amount)
{
    // The amount runs from 0 to kFullPosition and becomes the same share of the current effect's
    // duration. The whole bank follows the master cursor here; the overload below moves one
    // channel.
    const TimelineLock lock(*this);
    if (isEffectEmpty(CurrentRegNum())) {
        return;
    }
    m_TEMasterExtTime =
        amount * static_cast<double>(mEditingStateInfo.mCurrentEffectDuration) / TTEMasterOper::kFullPosition;
    goToMasterExtTime();
}

// Positions a single channel and its global by the length of that channel's own effect. The master
// cursor joins in only if the channel plays the master's effect.
void CTEMaster::SetTransitionAmount(std::uint16_t amount, std::uint8_t channel)
{
    const TimelineLock lock(*this);
    if (channel >= kChannels) {
        return;
    }
    const std::uint8_t effect = mEditingStateInfo.CurrentEffectNums[channel];
    // An empty effect has no end times to scale by, so the channel stays where it is.
    if (isEffectEmpty(effect)) {
        return;
    }
    const eTimelineLevels level = CTLConvert::convertChannelToLevel(static_cast<eTEChanID>(channel));
    CTLTime start;
    CTLTime end;
    Level(level)->readEndTimes(effect, start, end, false);
    // The amount scales the length between start and end: times 10 and 60 at full amount give 50.
    CTLTime time((end.get() - start.get()) * amount / TTEMasterOper::kFullPosition);
    // The cursor is the master's effect: a channel that plays another one moves alone.
    const bool current = effect == CurrentRegNum();
    CTLTime local;
    Level(level)->resync(effect, time, kTLResyncLocateIndep, local);
    const eTimelineLevels global =
        CTLConvert::convertChannelToAssociatedGlobalLevel(static_cast<eTEChanID>(channel));
    // The global goes to the same time as its channel, or the two parts of the picture would drift
    // apart.
    Level(global)->resync(effect, time, kTLResyncLocateIndep, local);
    if (!current) {
        // The position feedback is still due, though the cursor has not moved.
        mPositionsChanged = true;
        return;
    }
    // The master's own level goes along. Each field reads the cursor back from it, so without it the cursor,
    // a memory stored now and the next edit or run would stand at the start while the picture stands where
    // the transition left it.
    m_TEMasterExtTime = time;
    TopLevel()->resync(effect, m_TEMasterExtTime, kTLResyncLocateIndep, m_TEMasterLocalTime);
    Mark(TEMasterKeyword::EditCursorTime);
    mPositionsChanged = true;
}

std::uint8_t CTEMaster::GetDelay() const
{
    return static_cast<std::uint8_t>(gTransformDelay + 1);
}

// Only the channel bits of the enable mask are returned; the global bits are cut off.
std::uint16_t CTEMaster::GetGroupArchitecture() const
{
    return mEditingStateInfo.EnableMask & kChannelBits;
}

bool CTEMaster::GetGroupArchitecture(CEffectNumber* numbers) const
{
    if (numbers == nullptr) {
        return false;
    }
    for (unsigned channel = 0; channel < kChannels; ++channel) {
        const std::uint8_t effect = mEditingStateInfo.CurrentEffectNums[channel];
        // The highest user number counts as no effect here as well, since only smaller numbers are
        // passed on.
        numbers->SetEffectNumber(channel, effect < kTEUserEffects - 1 ? effect : CEffectNumber::kNone);
    }
    return true;
}

bool CTEMaster::IsVisible(std::uint8_t channel) const
{
    return channel < kChannels && mpChannels[channel] != nullptr && mpChannels[channel]->isVisible();
}

// Translates the transition's tape commands into those of the timeline, on the top level chosen.
// Unknown commands are ignored, and the result is 0 in every case.
int CTEMaster::TimelineTMC_VOV(std::uint32_t command, const TBinaryTime& speed)
{
    constexpr std::uint32_t kVtrStop = 0;
    constexpr std::uint32_t kVtrPlay = 1;
    constexpr std::uint32_t kVtrWind = 3;
    constexpr std::uint32_t kVtrReverse = 10;
    switch (command) {
    case kVtrStop:
        executeTapeMotionCmd(kTMStop, mTopLevel, 1.0F, nullptr);
        break;
    case kVtrPlay:
        executeTapeMotionCmd(kTMPlay, mTopLevel, 1.0F, nullptr);
        break;
    case kVtrWind:
        // Winding has one command for both directions, and the speed decides: above the limit it
        // goes forward, at or below it back.
        executeTapeMotionCmd(speed > TBinaryTime(std::int32_t{0x7FFFFF}) ? kTMFastForward : kTMRewind,
                             mTopLevel, 1.0F, nullptr);
        break;
    case kVtrReverse:
        executeTapeMotionCmd(kTMReversePlay, mTopLevel, 1.0F, nullptr);
        break;
    default:
        break;
    }
    return 0;
}

// ---- masks and gangs

bool CTEMaster::isChannelEnabled(std::uint16_t co) const
{
    // A channel and its global share one enable bit here, so either object number maps to the
    // channel. With a mask of 0x0005 channels 0 and 2 are on, and so are the answers for their
    // globals.
    int channel = -1;
    if (co >= kTEChannelCo && co < kTEChannelCo + kChannels) {
        channel = co - kTEChannelCo;
    } else if (co >= kTEGlobalCo && co < kTEGlobalCo + kChannels) {
        channel = co - kTEGlobalCo;
    } else {
        os::printf("\nERROR: CTEMaster::isChannelEnabled()  called with invalid CO=%d", co);
        return false;
    }
    return (mEditingStateInfo.EnableMask & (1U << channel)) != 0;
}

// Tests the global's own bit, 4 + channel: 0x0020 means the global of channel 1. The channel's bit
// is not considered, unlike in isLevelEnabledIn, and an unrelated object gives false without a
// report.
bool CTEMaster::isGlobalOn(_TCmdDestObj cdCo) const
{
    int channel = -1;
    if (cdCo.co >= kTEChannelCo && cdCo.co < kTEChannelCo + kChannels) {
        channel = cdCo.co - kTEChannelCo;
    } else if (cdCo.co >= kTEGlobalCo && cdCo.co < kTEGlobalCo + kChannels) {
        channel = cdCo.co - kTEGlobalCo;
    } else {
        return false;
    }
    return (mEditingStateInfo.EnableMask & (1U << (4 + channel))) != 0;
}

bool CTEMaster::isLevelEnabled(eTimelineLevels level) const
{
    return isLevelEnabledIn(mEditingStateInfo.EnableMask, level);
}

// Works on any enable mask, not just the current one. A global counts only together with its
// channel: in 0x0021 the global bit of channel 1 is set but its channel bit is not, so that global
// level is off.
bool CTEMaster::isLevelEnabledIn(std::uint16_t enables, eTimelineLevels level)
{
    // The master level has no bit and is always on; it must be sorted out before the level is
    // converted to a channel.
    if (level == TEMaster) {
        return true;
    }
    const int channel = CTLConvert::convertLevelToChannel(level);
    const bool channelOn = (enables & (1U << channel)) != 0;
    // Relies on the order of the levels, with the channels before the globals.
    if (level <= TEChan4) {
        return channelOn;
    }
    return channelOn && (enables & (1U << (channel + 4))) != 0;
}

bool CTEMaster::isLevelDelegated(eTimelineLevels level) const
{
    // The master is tested first because it has no bit in this mask; the other levels use the bit
    // one below their number.
    return level == TEMaster || (mEditingStateInfo.DelegateMask & (1U << (level - 1))) != 0;
}

// Tells each channel whether it is part of a working gang. One channel alone is no gang: 0x0004
// activates none, while 0x0005 activates channels 0 and 2.
void CTEMaster::notifyGangEditMaskChanged()
{
    const std::uint16_t gang = mEditingStateInfo.GangEditMask & kChannelBits;
    const bool ganged = std::popcount(gang) >= 2;
    for (int channel = 0; channel < kChannels; ++channel) {
        if (CTEChannelVidObj* object = mpChannels[static_cast<std::size_t>(channel)]) {
            object->setGangActive(ganged && (gang & (1U << channel)) != 0);
        }
    }
}

// Can only take channels out of the gang, never add them. The result tells whether anything
// changed, and only then are the channels told and the panels updated.
bool CTEMaster::constrainGangEditMask(std::int16_t mask)
{
    const std::uint16_t before = mEditingStateInfo.GangEditMask;
    mEditingStateInfo.GangEditMask &= static_cast<std::uint16_t>(mask);
    if (mEditingStateInfo.GangEditMask == before) {
        return false;
    }
    notifyGangEditMaskChanged();
    Mark(TEMasterKeyword::GangEditMask);
    return true;
}

// Limits the delegated levels to the given mask, but never takes the globals away. The gang is
// then cut to match, since a channel must not stay ganged once it is no longer delegated.
bool CTEMaster::constrainDelegateMask(std::uint16_t mask)
{
    std::uint16_t normalised = mEditingStateInfo.DelegateMask;
    // The globals are delegated together: one of their bits sets all four, so 0x0021 becomes
    // 0x00F1. Without any of them just the channel bits remain.
    normalised = (normalised & kGlobalBits) == 0 ? normalised & kChannelBits : normalised | kGlobalBits;
    // From 0x00F1 a mask of 0x0002 leaves 0x00F0: the channel goes and the globals stay.
    mEditingStateInfo.DelegateMask = normalised & (mask | kGlobalBits);
    if (mEditingStateInfo.DelegateMask == normalised) {
        return false;
    }
    constrainGangEditMask(static_cast<std::int16_t>(mEditingStateInfo.DelegateMask));
    Mark(TEMasterKeyword::Delegate);
    return true;
}

// Repeats a message from one member of a gang to the others. Channels pass it only to those in the
// gang mask, while globals pass it to every other global, whatever the mask says.
void CTEMaster::forwardGangMessage(CVideoObjectMsg& msg)
{
    // Saved first, because the loops below overwrite the number in the message. After the call the
    // message still carries the last receiver's number.
    const std::uint8_t origin = msg.tCdCo.co;
    const bool trace = GetDebugLevel() >= 3;
    if (origin >= kTEChannelCo && origin < kTEChannelCo + kChannels) {
        if (trace) {
            DebugPrint("\nGangMessage originated at Channel: %x", origin);
        }
        for (int channel = 0; channel < kChannels; ++channel) {
            const auto co = static_cast<std::uint8_t>(kTEChannelCo + channel);
            CTEChannelVidObj* object = mpChannels[static_cast<std::size_t>(channel)];
            // The sender is left out, as it would otherwise apply the same change twice.
            if (co == origin || (mEditingStateInfo.GangEditMask & (1U << channel)) == 0 ||
                object == nullptr) {
                continue;
            }
            msg.tCdCo.co = co;
            if (trace) {
                DebugPrint("\nGangMessage sent to Channel: %x", co);
            }
            object->parseForwardedMessage(msg);
        }
        return;
    }
    if (origin >= kTEGlobalCo && origin < kTEGlobalCo + kChannels) {
        if (trace) {
            DebugPrint("\nGangMessage originated at Global: %x", origin);
        }
        for (int channel = 0; channel < kChannels; ++channel) {
            const auto co = static_cast<std::uint8_t>(kTEGlobalCo + channel);
            CTECommonVidObj* object = mpGlobals[static_cast<std::size_t>(channel)];
            // No gang mask is tested here, only the sender and missing objects are passed over.
            if (co == origin || object == nullptr) {
                continue;
            }
            msg.tCdCo.co = co;
            if (trace) {
                DebugPrint("\nGangMessage sent to Global: %x", co);
            }
            object->parseForwardedMessage(msg);
        }
        return;
    }
    DebugPrint("\nERROR: CTEMaster::forwardGangMessage Using invalid originating CO = %x", origin);
}

// ---- feedback sets

void CTEMaster::MarkEffect(EffectSet set, int effect)
{
    // Other numbers are dropped here, before they can become an index, so callers may pass the
    // effect number they have without testing it.
    if (effect >= 0 && effect < kTEUserEffects) {
        mEffectFeedbackSets[static_cast<std::size_t>(set)].set(static_cast<std::size_t>(effect));
    }
}

void CTEMaster::MarkAllEffects(EffectSet set)
{
    for (int effect = 0; effect < kTEUserEffects; ++effect) {
        MarkEffect(set, effect);
    }
}

// ---- show state

bool CTEMaster::OnShowState()
{
    const EditingState& edit = mEditingStateInfo;
    os::printf("\n\n********CTEMaster::OnShowState()********");
    os::printf("\nEditingStateInfo:");
    os::printf("\n\tEditMode =     %x", edit.EditMode);
    os::printf("\n\tConstantDuration=%x", edit.ConstantDuration);
    os::printf("\n\tEnableMask =   %04x", edit.EnableMask);
    os::printf("\n\tDelegateMask = %04x", edit.DelegateMask);
    os::printf("\n\tGangEditMask = %04x", edit.GangEditMask);
    for (int channel = 0; channel < kChannels; ++channel) {
        os::printf("\n\tCurrentEffectNums[%d] = %d", channel,
                   edit.CurrentEffectNums[static_cast<std::size_t>(channel)]);
    }
    os::printf("\n");
    os::printf("\tCurrentEffectDuration = %g\n", static_cast<double>(edit.mCurrentEffectDuration));
    os::printf("\tActiveKFDuration = %g\n", ActiveKFDuration.get());
    // The mode is printed only where the feature is switched on.
    if (EnableVelquor == 1) {
        os::printf("\tVelquorMode = %d\n", VelquorMode);
    }
    os::printf("Operational:");
    os::printf("\n\tCurrentEffectNum = %d", mpOper->mEffectNumber);
    os::printf("\n\tAutoRun\t\t  = %d\n", mpOper->AutoRun);
    for (std::size_t i = 0; i < mpOper->mEffectNumHist.size(); ++i) {
        os::printf("\tOper mEffectNumHist[%zu] = %d\n", i, mpOper->mEffectNumHist[i]);
        os::printf("\tOper mEffectPosHist[%zu] = %d\n", i, static_cast<int>(mpOper->mEffectPosHist[i]));
    }
    // Allows for a number past the headers, so the dump still works on a damaged record and shows
    // the default effect instead.
    const CTEMasterRegHdr& header =
        mEffectInfo[mpOper->mEffectNumber < kTEEffectSlots ? mpOper->mEffectNumber : kTEDefaultEffect];
    os::printf("\nCurrentEffectInfo:");
    os::printf("\n\tVersion =         %d", static_cast<int>(header.Version));
    os::printf("\n\tRegNum  =         %d", static_cast<int>(header.RegNum));
    os::printf("\n\tEnables =         %04x", static_cast<unsigned>(header.Enables));
    os::printf("\n\tMasterKFcount=    %d", static_cast<int>(header.MasterKFcount));
    // At most 31 characters are printed, so a name without a terminator does not run on into the
    // next fields.
    os::printf("\n\tName    =         %.31s", header.Name.data());
    os::printf("\n\tPlaybackMode =    %d", header.PlaybackMode);
    os::printf("\n\tLock\t=          %d", header.Lock);
    os::printf("\n\tUsePriorities =   %d", header.UsePriorities);
    os::printf("\n\tSavedVelquorMode=%d", header.SavedVelquorMode);
    os::printf("\nTimeline Cursors:");
    os::printf("\tCTLTime m_TEMasterLocalTime Is60Hz()=%d\n", mEditCursorTime.is60Hz() ? 1 : 0);
    os::printf("\tmEditCursorTime = %.10g\n", mEditCursorTime.get());
    os::printf("\tm_TEMasterExtTime        = %.10g\n", m_TEMasterExtTime.get());
    os::printf("\tm_TEMasterLocalTime        = %.10g\n", m_TEMasterLocalTime.get());
    os::printf(" m_TLRunState by levels:\n");
    for (int level = 0; level < kTimelineLevelCount; ++level) {
        os::printf("%d= %u\n", level, runState(level).getVal());
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        os::printf(" mCurrentGlobalEffectNum[%d] = %d\n", channel, globalEffect(channel));
    }
    os::printf("Effect Durations by chan\n");
    for (int channel = 0; channel < kChannels; ++channel) {
        os::printf("%d  %g\n", channel, mChannelEffectDuration[static_cast<std::size_t>(channel)].get());
    }
    os::printf("EffectPositions:\n");
    for (int level = 0; level < kTimelineLevelCount; ++level) {
        os::printf("   Level %d: m_EffectPosition = %g\n", level,
                   m_EffectPositions[static_cast<std::size_t>(level)]);
    }
    os::printf("Channel, ChanPriority, derived priority, and depth:\n");
    for (unsigned channel = 0; channel < kChannels; ++channel) {
        // Channels are numbered from 1 on this line but from 0 in the lists above.
        os::printf("Chan%u %d %d %g\n", channel + 1, mChannelPriority[channel],
                   mChannelOrder.GetSingleChannel(channel), static_cast<double>(mChannelDepth[channel]));
    }
    os::printf("\tTapeMotionCmd    = %d\n", TapeMotionCmd);
    return true;
}

// Prints whole 16-bit words, eight to a line with an empty line after every 32. 70 bytes make 35
// words: four full lines, a gap and a line of three; an odd last byte is left out.
void showRegisters(const std::uint16_t* words, std::int16_t bytes)
{
    if (words == nullptr) {
        return;
    }
    for (int i = 0; i < bytes / 2; ++i) {
        if (i % 32 == 0 && i != 0) {
            os::printf("\n");
        }
        if (i % 8 == 0) {
            os::printf("\n");
        }
        os::printf("%04x\t", words[i]);
    }
    os::printf("\n");
}

namespace {

// The shell's form: the first words of a bank's transform-engine register window.
void ShowTERegisters(int bank, int bytes)
{
    constexpr int kWindowBytes = 2 * 4096;
    // The limits come before the narrowing casts below: a bank must fit in 8 bits and the byte
    // count in 16, which 8192 does.
    if (bank < 0 || bank >= CTEMaster::kBanks || bytes <= 0 || bytes > kWindowBytes) {
        os::printf("bank 0 to 3, bytes 1 to %d\n", kWindowBytes);
        return;
    }
    const std::int16_t* window =
        CLogInOutMap::GetInstance()->GetLogTETransformEngine(static_cast<std::uint8_t>(bank));
    // A bank in range can still lack this hardware, and then there is no window to read.
    if (window == nullptr) {
        os::printf("bank %d has no transform-engine registers\n", bank);
        return;
    }
    showRegisters(reinterpret_cast<const std::uint16_t*>(window), static_cast<std::int16_t>(bytes));
}

}  // namespace

SHELL_COMMAND_AS("showRegisters", &ShowTERegisters, "bank, bytes  print a bank's transform-engine registers");
SHELL_COMMAND(showEC, "print the test records of the first transform calculators");

}  // namespace mixer
