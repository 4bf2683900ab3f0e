/*
 * Keeps the link between still numbers and the recorder slots that hold their pictures, pairs
 * fills with keys across neighbouring channels, and turns the recorder's changes into feedback.
 * The link is kept twice: m_volatile leads from a still number to its fill slot and key slot, and
 * the records in ptMeta lead back through virtualStill and relation, so a change to one side
 * usually needs the other. Init binds the state, creates the driver and looks up the channels;
 * DriveEnvirAndAppli then starts the task that polls the driver and the channels.
 */
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/setting_list.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/mf_environment.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <cstring>

namespace mixer {
namespace {

using Kw = RamRecCommonKeyword;

// In this key mode DriveDeletedStill deletes only the key and leaves the fill in place.
constexpr std::uint8_t kKeyModeStepOwn = 2;
constexpr std::uint32_t kDebugMessages = 0x10;
constexpr int kFeedbackPriority = 102;
constexpr int kFeedbackStack = 4096;
// Init masks off the low four bits before it compares, so an entry needs a zero low digit: a frame
// of type 0x74 is looked up as 0x70.
constexpr std::uint8_t kMetadataMainframeTypes[] = {0x70, 0x80};

void DescribeEnvironment(TSettingList& list, const TRamRecCommonEnvironment& record)
{
    // One name for each part of ipAddr; a longer address would index past these four.
    constexpr const char* kNames[] = {"IpAddr0", "IpAddr1", "IpAddr2", "IpAddr3"};
    for (std::size_t part = 0; part < record.ipAddr.size(); ++part) {
        list.AddSetting(kNames[part], record.ipAddr[part], Decimal{.maximum = 255});
    }
}

const TSettingList& Settings()
{
    // Built on the first call and then shared by reading and saving, so that both go by the same
    // names and limits.
    static const auto settings = TSettingList::Of<TRamRecCommonEnvironment>(DescribeEnvironment, 4);
    return settings;
}

// A destination that is too small gets nothing rather than part of the table; in a larger one the
// bytes behind the table stay as they were.
bool CopyTable(std::span<std::uint8_t> dst, ByteSpan table)
{
    if (dst.size() < table.size()) {
        return false;
    }
    std::copy(table.begin(), table.end(), dst.begin());
    return true;
}

// A source shorter than the table replaces only its beginning and leaves the rest; a longer one is
// refused before a byte is written.
bool FillTable(std::span<std::uint8_t> table, ByteSpan src)
{
    if (src.size() > table.size()) {
        return false;
    }
    std::copy(src.begin(), src.end(), table.begin());
    return true;
}

}  // namespace

CRamRecCommon::CRamRecCommon()
{
    UseKeywords(kwFuncRamRecCommon);
    m_lastKeyword = static_cast<std::uint8_t>(Kw::Last);
}

CRamRecCommon::~CRamRecCommon()
{
    // The task's loop works on this object and its channels, so it has to end before the members
    // go.
    if (m_feedbackTask != -1) {
        os::taskDelete(std::exchange(m_feedbackTask, -1));
    }
}

// The result tells only whether the state was bound. A missing environment record is reported by
// the assertion but does not change it.
bool CRamRecCommon::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    bool result = BindState(m_state, state, cdCo, "RamRecCommon");
    CEnvironmentState* environment = CEnvironmentState::FindInstance();
    if (ASSERT_TEXT(environment != nullptr, "CEnvironmentState :: GetInstance () != NULL")) {
        auto* stored = environment->Allocate<TRamRecCommonEnvironment>(cdCo);
        if (ASSERT_TEXT(stored != nullptr, "m_ptRamRecCommonEnv != NULL")) {
            m_ptRamRecCommonEnv = stored;
        }
    }
    // The driver takes the state pointer and the address of m_volatile, so the state has to be
    // bound by now, and both work on the same still table from here on.
    m_pcRamRecCommonDrv = std::make_unique<CRamRecCommonDriver>(cdCo, m_state, ptMeta, &m_volatile);
    ASSERT_TEXT(m_pcRamRecCommonDrv != nullptr, "m_pcRamRecCommonDrv != NULL");
    for (int index = 0; index < kRamRecChannelCount; ++index) {
        const auto co = static_cast<std::uint8_t>(kRamRecFirstChannelCo + index);
        // A channel that cannot be found at this moment stays null for good, which is why the
        // users of m_channels test each entry.
        CRamRecChannel* channel = FindObject<CRamRecChannel>({kRamRecCd, co});
        m_channels[static_cast<std::size_t>(index)] = channel;
        if (channel != nullptr) {
            channel->SetMetaData(ptMeta);
        }
    }
    Listen<&CRamRecCommon::SetVideoStandard>(SystemEvent::VideoStandardChanged, this);
    Listen<&CRamRecCommon::CpNormalOpPhase>(SystemEvent::PanelInNormalOperation, this);
    const CSysConfig* config = CSysConfig::FindInstance();
    // Without a configuration the type is 0, which matches no entry, and the metadata then never
    // counts as ready.
    const std::uint8_t type =
        config != nullptr ? static_cast<std::uint8_t>(config->GetMainframeType() & 0xF0) : 0;
    m_metaDataCapable = std::ranges::find(kMetadataMainframeTypes, type) != std::end(kMetadataMainframeTypes);
    return result;
}

void CRamRecCommon::ParseMessage(CVideoObjectMsg& msg)
{
    if (Debugs(kDebugMessages)) {
        DebugPrint("CRamRecCommon::ParseMessage() : kw=0x%-2.2x\n", msg.keyword);
    }
    CVideoObject::ParseMessage(msg);
}

void CRamRecCommon::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("   SYSTEM_ERROR");
    os::printf("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
               msg.keyword);
}

void CRamRecCommon::InitEnvironmentSettings()
{
    // Needs the record that Init allocated, as do saving, DriveState and the state display.
    ReadEnvironmentSection(GetName(), Settings(), WritableBytesOf(*m_ptRamRecCommonEnv));
}

int CRamRecCommon::SaveEnvironmentSettings(FILE* file)
{
    // Folds the writer's result into two values: -1 for a failure, 1 for anything else, a count of
    // 0 included.
    return WriteEnvironmentSection(file, GetName(), Settings(), BytesOf(*m_ptRamRecCommonEnv)) < 0 ? -1 : 1;
}

// The settings go out on each call, but the general change event follows only when something
// really changed.
void CRamRecCommon::AnnounceEnvSettings(bool changed)
{
    Trigger(SystemEvent::EnvSettingsAnnounced, m_tCdCo, m_ptRamRecCommonEnv, kAllObjects);
    if (changed) {
        Trigger(SystemEvent::EnvironmentChanged);
    }
}

void CRamRecCommon::DriveEnvirAndAppli()
{
    // -1 stands for no task, so further calls only announce the settings and do not start a second
    // one.
    if (m_feedbackTask == -1) {
        m_feedbackTask = SpawnTask("tRamRecFeedback", kFeedbackPriority, 0, kFeedbackStack, [this] {
            for (;;) {
                os::taskDelay(1);
                // The common part goes before the channels: on the pass where the recorder's map
                // first stands, clips that are missing from it are let go before the channels
                // report.
                CheckFeedback();
                for (CRamRecChannel* channel : m_channels) {
                    if (channel != nullptr) {
                        channel->CheckFeedback();
                    }
                }
            }
        });
    }
    AnnounceEnvSettings(false);
}

void CRamRecCommon::DriveState()
{
    CRamRecCommonDriver& driver = *m_pcRamRecCommonDrv;
    driver.DriveOutputCrossbar();
    driver.DriveArchitectureGroup();
    // The address comes from the environment record and is therefore handed over; the other three
    // calls take no argument.
    driver.DriveIPAddress(m_ptRamRecCommonEnv->ipAddr.data());
    driver.DriveVideoMode();
}

// All or nothing: a block too small for the whole state yields 0 and is not touched.
int CRamRecCommon::SaveExtra(Block dst)
{
    return dst.size() >= sizeof(_TRamRecCommonOperational) ? SaveBlock(dst, BytesOf(*m_state)) : 0;
}

// The output crossbar and the transfer channel belong to the installation, not to a memory.
int CRamRecCommon::RecallExtra(ByteSpan src, std::uint16_t)
{
    // Copied before the recall overwrites the state, so that the installation's own values can be
    // put back afterwards.
    const _TRamRecCommonOperational kept = *m_state;
    const int taken = RecallBlock(src, WritableBytesOf(*m_state), kNoFill);
    m_state->outputCrossbar = kept.outputCrossbar;
    m_state->pixTransferChannel = kept.pixTransferChannel;
    // This byte also survives a recall, together with the two named fields.
    m_state->reserved18[0] = kept.reserved18[0];
    return taken;
}

void CRamRecCommon::SetVideoStandard(bool changed)
{
    if (ASSERT_TEXT(changed, "FALSE")) {
        m_pcRamRecCommonDrv->DriveVideoStandard(static_cast<std::uint8_t>(GetCurrentStandard()));
        // The free time is told anew in the timecode of the new standard.
        SetFeedbackBit(RamRecCommonKeyword::FreeMemory);
    }
}

void CRamRecCommon::CpNormalOpPhase()
{
    if (IsMetaDataReady()) {
        SetFeedbackBit(Kw::FreeMemory);
    }
}

// Ready takes both a mainframe type that can hold metadata, settled once in Init, and a driver
// that has it. The null test lets this be asked before Init.
bool CRamRecCommon::IsMetaDataReady() const
{
    return m_metaDataCapable && m_pcRamRecCommonDrv != nullptr && m_pcRamRecCommonDrv->IsMetaDataReady();
}

bool CRamRecCommon::GetVirtualBuffer(std::span<std::uint8_t> buffer) const
{
    return CopyTable(buffer, BytesOf(m_volatile.virtualStills));
}

bool CRamRecCommon::GetClipBuffer(std::span<std::uint8_t> buffer) const
{
    // Only the first GetSizeOfClipTable() bytes of the clip records are exchanged; SaveClipBuffer
    // uses the same limit, so the two stay in step.
    return ptMeta != nullptr && CopyTable(buffer, BytesOf(ptMeta->clips).first(GetSizeOfClipTable()));
}

bool CRamRecCommon::GetClipLengthBuffer(std::span<std::uint8_t> buffer) const
{
    return ptMeta != nullptr && CopyTable(buffer, BytesOf(ptMeta->clipLength));
}

bool CRamRecCommon::GetStillBuffer(std::span<std::uint8_t> buffer) const
{
    return ptMeta != nullptr && CopyTable(buffer, BytesOf(ptMeta->stills));
}

bool CRamRecCommon::SaveVirtualBuffer(ByteSpan buffer)
{
    return FillTable(WritableBytesOf(m_volatile.virtualStills), buffer);
}

bool CRamRecCommon::SaveClipBuffer(ByteSpan buffer)
{
    return ptMeta != nullptr && FillTable(WritableBytesOf(ptMeta->clips).first(GetSizeOfClipTable()), buffer);
}

bool CRamRecCommon::SaveClipLengthBuffer(ByteSpan buffer)
{
    return ptMeta != nullptr && FillTable(WritableBytesOf(ptMeta->clipLength), buffer);
}

bool CRamRecCommon::SaveStillBuffer(ByteSpan buffer)
{
    return ptMeta != nullptr && FillTable(WritableBytesOf(ptMeta->stills), buffer);
}

// Returns a pointer into the metadata itself, not a copy. A name that fills all 32 characters has
// no terminator, so a caller must bound its reading. Null means that the still has no slot.
const char* CRamRecCommon::GetStillName(std::uint16_t still) const
{
    const std::uint16_t slot = m_volatile.HwIdx(still);
    if (ptMeta == nullptr || slot > kRamRecLastStill) {
        return nullptr;
    }
    return ptMeta->stills[slot].name.data();
}

// Finds the slot for a still without reserving it; SetHWStill makes the link. A still that already
// has a slot keeps it. Otherwise the slot of the same number is preferred, then the lowest free
// one: still 5 gets slot 5, or, with 5 and 0 taken and 1 free, slot 1. With every slot taken the
// answer is kRamRecNone.
std::uint16_t CRamRecCommon::GetHWStill(std::uint16_t still) const
{
    const std::uint16_t slot = m_volatile.HwIdx(still);
    if (slot != kRamRecNone || ptMeta == nullptr || still > kRamRecLastStill) {
        return slot;
    }
    // A slot that a recording under way has already given to another still number is not free.
    if (!SlotTaken(still)) {
        return still;
    }
    for (std::uint16_t free = 0; free < kRamRecStillSlots; ++free) {
        if (!SlotTaken(free)) {
            return free;
        }
    }
    return kRamRecNone;
}

void CRamRecCommon::SetHWStill(std::uint16_t still, std::uint16_t slot)
{
    if (still > kRamRecLastStill || slot > kRamRecLastStill || ptMeta == nullptr) {
        return;
    }
    TRamRecStillRecord& record = ptMeta->stills[slot];
    // The old link is compared before it is overwritten below. A slot that is in use, or that this
    // still already owns, keeps its relation, so recording a still again does not lose its key.
    if (m_volatile.virtualStills[still].hwIdx != slot && !record.IsUsed()) {
        // A slot that never held a picture reads relation 0, which would name slot 0 as its key and let a
        // delete of this still take the picture in slot 0 with it.
        record.relation = kRamRecNone;
        record.isKey = 0;
    }
    m_volatile.virtualStills[still].hwIdx = slot;
    record.virtualStill = still;
    ptMeta->MarkChanged();
}

// Only a slot that was to have its first picture there lets go: a still or key recorded again keeps the
// picture it had. A key is no still without its fill (loads, deletions and the rebuilt relations all go by
// the fill), so a fill that never came takes its key with it, recorded or still to come; a key that never
// came leaves its fill a still of its own.
void CRamRecCommon::ForgetUnrecordedStill(std::uint16_t slot)
{
    // kRamRecNone is 0xFFFF and thus beyond the last slot, so this one comparison also turns away
    // a still without a slot.
    if (slot > kRamRecLastStill || ptMeta == nullptr) {
        return;
    }
    TRamRecStillRecord& record = ptMeta->stills[slot];
    // A record counts as used once its name has a first character.
    if (record.IsUsed()) {
        return;
    }
    // A key's record does not name its still, since RecordRelatedStill stores 0 there, so a key
    // has to be traced through its fill instead.
    if (record.isKey != 0) {
        ForgetUnrecordedKey(slot);
        return;
    }
    const std::uint16_t still = record.virtualStill;
    // The link must hold in both directions. If the still has moved to another slot meanwhile,
    // this record is out of date and clearing the still would lose its present picture.
    if (still > kRamRecLastStill || m_volatile.HwIdx(still) != slot) {
        return;
    }
    const std::uint16_t key = m_volatile.HwRelation(still);
    if (key <= kRamRecLastStill) {
        // Its record may still be on its way: once deleted, the key's slot belongs to no still number and
        // the recorder's confirmation names nothing there.
        DriveDeletedKeyStill(key);
        m_volatile.virtualStills[still].hwRelation = kRamRecNone;
    }
    m_volatile.virtualStills[still].hwIdx = kRamRecNone;
    record.virtualStill = kRamRecNone;
    record.relation = kRamRecNone;
    ptMeta->MarkChanged();
    ReportStillSlot(slot);
}

// Goes from the key's relation to the fill, from the fill's record to the still number, and clears
// the pair only if that still names both slots. The fill keeps its own slot and picture.
void CRamRecCommon::ForgetUnrecordedKey(std::uint16_t slot)
{
    TRamRecStillRecord& record = ptMeta->stills[slot];
    const std::uint16_t fill = record.relation;
    if (fill > kRamRecLastStill) {
        return;
    }
    TRamRecStillRecord& fillRecord = ptMeta->stills[fill];
    const std::uint16_t still = fillRecord.virtualStill;
    // For example, key slot 9 with relation 4 is let go only if the still named in slot 4 has
    // hwIdx 4 and hwRelation 9.
    if (still > kRamRecLastStill || m_volatile.HwIdx(still) != fill || m_volatile.HwRelation(still) != slot) {
        return;
    }
    m_volatile.virtualStills[still].hwRelation = kRamRecNone;
    fillRecord.relation = kRamRecNone;
    record.virtualStill = kRamRecNone;
    record.relation = kRamRecNone;
    record.isKey = 0;
    ptMeta->MarkChanged();
    ReportStillSlot(slot);
}

// The single-still answer names the slot that changed; a second change before it went out sends the list.
void CRamRecCommon::ReportStillSlot(std::uint16_t slot)
{
    m_stillInfo = slot;
    SetFeedbackBit(m_stillInfoPending != 0 ? Kw::StillInfos : Kw::StillInfo);
    SetFeedbackBit(Kw::RelatedStillTable);
    m_stillInfoPending = 1;
}

// Starts at slot 1, because RecordRelatedStill takes a relation of 0 as no key; a key placed in
// slot 0 would be given a new slot at the next recording. On failure `slot` is 0 and the result
// false.
bool CRamRecCommon::SearchForFreeStill(std::uint16_t exclude, std::uint16_t& slot) const
{
    slot = 0;
    if (ptMeta == nullptr) {
        return false;
    }
    for (std::uint16_t free = 1; free < kRamRecStillSlots; ++free) {
        if (free != exclude && !SlotTaken(free)) {
            slot = free;
            return true;
        }
    }
    return false;
}

// Modes belong to channel pairs, so a fill and its key channel get the same answer. Any code
// outside 0x12 to 0x15 reads the first mode, the common object's 0x20 included.
std::uint8_t CRamRecCommon::GetKeyMode(std::uint8_t co) const
{
    if (co == 0x12 || co == 0x13) {
        return m_state->videoKeyMode2;
    }
    if (co == 0x14 || co == 0x15) {
        return m_state->videoKeyMode3;
    }
    return m_state->videoKeyMode1;
}

CRamRecChannel* CRamRecCommon::Channel(std::uint8_t co) const
{
    // The subtraction is done in int, so a code below 0x10 gives a negative index instead of
    // wrapping. 0x13 gives 3; 0x20 gives 16 and therefore null.
    const int index = co - kRamRecFirstChannelCo;
    return index >= 0 && index < kRamRecChannelCount ? m_channels[static_cast<std::size_t>(index)] : nullptr;
}

// Channels pair as 0x10 with 0x11 and 0x12 with 0x13.
CRamRecChannel* CRamRecCommon::Partner(std::uint8_t co) const
{
    return Channel(static_cast<std::uint8_t>(co ^ 1));
}

// Does nothing while the pair's key mode is 0, so the two channels are then set independently.
void CRamRecCommon::SetRelatedReadOut(std::uint8_t co, std::uint8_t readOut)
{
    CRamRecChannel* partner = Partner(co);
    if (GetKeyMode(co) != 0 && partner != nullptr && Channel(co) != nullptr) {
        partner->SetReadOut(readOut);
    }
}

void CRamRecCommon::LoadRelatedChannel(std::uint8_t co, std::uint16_t still)
{
    CRamRecChannel* partner = Partner(co);
    // A still without a key leaves the partner as it is.
    if (Channel(co) == nullptr || GetKeyMode(co) == 0 || partner == nullptr ||
        m_volatile.HwRelation(still) > kRamRecLastStill) {
        return;
    }
    partner->LoadStill(still);
}

// Records the key that goes with a fill. The fill's slot must be linked first, because the key's
// record refers to it. A still that already has a key slot reuses it; otherwise a free slot is
// found and linked both ways before the partner records.
void CRamRecCommon::RecordRelatedStill(std::uint8_t co, std::uint16_t still)
{
    // Only 0x10 and 0x12 carry fills. A call for 0x11 or 0x13 ends here, so recording a key does
    // not in turn ask for a key of its own.
    if (co != kRamRecFirstChannelCo && co != kRamRecFirstChannelCo + 2) {
        return;
    }
    CRamRecChannel* partner = Partner(co);
    const std::uint16_t fill = m_volatile.HwIdx(still);
    if (GetKeyMode(co) == 0 || partner == nullptr || fill > kRamRecLastStill || ptMeta == nullptr) {
        return;
    }
    const std::uint16_t key = m_volatile.HwRelation(still);
    if (key >= 1 && key <= kRamRecLastStill) {
        partner->RecordStill(still);
        return;
    }
    std::uint16_t free = 0;
    // The fill's own slot is excluded, since it may not count as taken yet and must not become its
    // own key.
    if (!SearchForFreeStill(fill, free)) {
        // The fill is recorded all the same; the operator who asked for the still with its key hears that
        // the key has no place.
        ERROR_LOG("ram recorder - still %d recorded without its key: no still is free for the key.\n", still);
        CWarningDialog dialog;
        dialog.New(1, "ERROR!", "Store failed",
                   os::format("Still %d was recorded without its key: no still is free for the key.", still));
        dialog.Execute();
        return;
    }
    // With still 3 in slot 3 and slot 8 free, hwRelation of still 3 becomes 8, record 8 points to
    // 3 as a key, and record 3 points to 8.
    m_volatile.virtualStills[still].hwRelation = free;
    TRamRecStillRecord& keyRecord = ptMeta->stills[free];
    keyRecord.virtualStill = 0;
    keyRecord.relation = fill;
    keyRecord.isKey = 1;
    ptMeta->stills[fill].relation = free;
    ptMeta->MarkChanged();
    partner->RecordStill(still);
}

// This recorder shares no inputs between its channels.
void CRamRecCommon::SetRelatedRamInput(std::uint8_t, const _TVideoInputNumber&)
{
    if (m_pcRamRecCommonDrv->HasSharedInput()) {
        SYSTEM_ERROR("shared recorder inputs are not wired on this frame");
    }
}

// Deletes the still whose number stands in deletedStill, with its key. The channels let go of the
// slots first, then the driver is told, and the still's links are cleared last, as the slots are
// found through them.
void CRamRecCommon::DriveDeletedStill(std::uint8_t co)
{
    const std::uint16_t still = m_volatile.deletedStill;
    const std::uint16_t fill = m_volatile.HwIdx(still);
    if (still > kRamRecLastStill || fill >= kRamRecStillSlots || ptMeta == nullptr) {
        return;
    }
    // Taken from the fill's record rather than from hwRelation; a value past the last slot means
    // that there is no key.
    const std::uint16_t key = ptMeta->stills[fill].relation;
    const bool keepFill = GetKeyMode(co) == kKeyModeStepOwn;
    for (CRamRecChannel* channel : m_channels) {
        if (channel == nullptr) {
            continue;
        }
        if (!keepFill) {
            channel->DeleteActiveStill(fill);
        }
        if (key <= kRamRecLastStill) {
            channel->DeleteActiveStill(key);
        }
    }
    // When the fill stays, its still number must stay linked to it, so hwIdx is cleared only here.
    if (!keepFill) {
        m_pcRamRecCommonDrv->DriveDeleteStill(fill, 0);
        m_volatile.virtualStills[still].hwIdx = kRamRecNone;
    }
    // The second argument tells the driver which kind it deletes: 1 for a key, 0 for a fill.
    if (key <= kRamRecLastStill) {
        m_pcRamRecCommonDrv->DriveDeleteStill(key, 1);
    }
    m_volatile.virtualStills[still].hwRelation = kRamRecNone;
}

// Takes a slot, not a still number, and leaves the links alone; the caller has to clear
// hwRelation, as ForgetUnrecordedStill does.
void CRamRecCommon::DriveDeletedKeyStill(std::uint16_t slot)
{
    if (slot > kRamRecLastStill) {
        return;
    }
    for (CRamRecChannel* channel : m_channels) {
        if (channel != nullptr) {
            channel->DeleteActiveStill(slot);
        }
    }
    m_pcRamRecCommonDrv->DriveDeleteStill(slot, 1);
}

// The first change goes out as a single clip. If another comes while that is pending, m_clipInfo
// can name only the later one, so the whole list is asked for instead.
void CRamRecCommon::SetFeedbackClipInfo(std::uint16_t clip)
{
    m_clipInfo = clip;
    SetFeedbackBit(m_clipInfoPending != 0 ? Kw::ClipInfos : Kw::ClipInfo);
    m_clipInfoPending = 1;
}

// For a key channel with its key mode on, `still` already is a slot and is used unchanged;
// otherwise it is a still number to be looked up. With still 7 in slot 12, a 7 from 0x10 reports
// slot 12, while a 7 from 0x11 in key mode reports slot 7.
void CRamRecCommon::SetFeedbackStillInfo(std::uint8_t co, std::uint16_t still)
{
    const bool slotsAlready =
        (co == 0x11 && m_state->videoKeyMode1 != 0) || (co == 0x13 && m_state->videoKeyMode2 != 0);
    ReportStillSlot(slotsAlready ? still : m_volatile.HwIdx(still));
}

void CRamRecCommon::MakeTally(int tally, std::uint8_t keyword, const _TCmdDestObj& channel)
{
    m_pcRamRecCommonDrv->MakeTally(tally, keyword, channel);
}

bool CRamRecCommon::IsDeletingClip(std::uint16_t clip) const
{
    return m_pcRamRecCommonDrv != nullptr && m_pcRamRecCommonDrv->IsDeletingClip(clip);
}

// Runs on each round of the feedback task. The driver returns its changes as bits, several of
// which may be set at once, so each is tested on its own.
void CRamRecCommon::CheckFeedback()
{
    if (m_pcRamRecCommonDrv == nullptr) {
        return;
    }
    const int changes = m_pcRamRecCommonDrv->CheckFeedback();
    // The recorder may have lost its memory with the start, while the channels hold the clips of the state
    // files: once its map stands, what it lists is what the channels may hold.
    if (!m_catalogueStood && m_pcRamRecCommonDrv->IsMetaDataReady()) {
        // Set once and not cleared here, so the channels are checked against the recorder's map a
        // single time, not on each round.
        m_catalogueStood = true;
        for (CRamRecChannel* channel : m_channels) {
            if (channel != nullptr) {
                channel->LetGoOfMissingClip();
            }
        }
    }
    if ((changes & kCommonFrameCount) != 0) {
        SetFeedbackBit(Kw::PixFrames);
    }
    if ((changes & kCommonClipInfo) != 0) {
        // The clip's number has to be in place before the feedback bit is set, because the answer
        // names m_clipInfo.
        m_clipInfo = m_pcRamRecCommonDrv->GetDeleteClip();
        SetFeedbackBit(Kw::ClipInfo);
    }
    if ((changes & kCommonStillInfo) != 0) {
        m_stillInfo = m_pcRamRecCommonDrv->GetDeleteStill();
        SetFeedbackBits({Kw::StillInfo, Kw::RelatedStillTable});
    }
    if ((changes & kCommonWholeLists) != 0) {
        SetFeedbackBits({Kw::ClipInfos, Kw::StillInfos, Kw::RelatedStillTable});
    }
    if ((changes & kCommonClipWrite) != 0) {
        // The finished clip is handed on before its feedback is asked for.
        GiveMadeClip(m_pcRamRecCommonDrv->MadeForSelection(), m_pcRamRecCommonDrv->CreatedClip());
        SetFeedbackBit(Kw::PixTransferWriteClip);
    }
    if ((changes & kCommonStillWrite) != 0) {
        SetFeedbackBit(Kw::PixTransferWriteStill);
    }
    if ((changes & kCommonFreeMemory) != 0) {
        SetFeedbackBit(Kw::FreeMemory);
    }
}

bool CRamRecCommon::OnShowState()
{
    os::printf("******* CRamRecCommon *******\n");
    os::printf("outputCrossbar : ");
    for (const std::uint8_t entry : m_state->outputCrossbar) {
        os::printf("0x%-2.2x ", entry);
    }
    os::printf("\narchitectureGroup : ");
    for (const std::uint8_t entry : m_state->architectureGroup) {
        os::printf("0x%-2.2x ", entry);
    }
    os::printf("\npixTransferChannel=%d\n", m_state->pixTransferChannel);
    os::printf("pixTransferReadClip=%d\n", m_volatile.pixTransferReadClip);
    os::printf("pixTransferReadStill=%d\n", m_volatile.pixTransferReadStill);
    // The precision of 32 stops the print at the end of the name field, which need not have a
    // terminator.
    os::printf("pixTransferWriteClip=%.32s length=%x\n", m_volatile.pixTransferWriteClip.data(),
               m_volatile.writeClipLength);
    os::printf("pixTransferWriteStill=%.32s id=%#x\n", m_volatile.pixTransferWriteStill.data(),
               m_volatile.writeStillSlot);
    os::printf("recordMaxLen = %#x\n", m_channels[0] != nullptr ? m_channels[0]->GetMaxRecordLen() : 0U);
    os::printf("freeMem = %#x\n", TBinaryTime(m_volatile.freeMem).Fields());
    os::printf("videoKeyMode1 = %#x  videoKeyMode2 = %#x videoKeyMode3 = %#x\n", m_state->videoKeyMode1,
               m_state->videoKeyMode2, m_state->videoKeyMode3);
    const auto& ip = m_ptRamRecCommonEnv->ipAddr;
    os::printf("IPAddr=%d,%d,%d,%d\n", ip[0], ip[1], ip[2], ip[3]);
    // Only the state can be shown without metadata; the lists below read its records.
    if (ptMeta == nullptr) {
        return true;
    }
    for (std::uint16_t clip = kRamRecFirstClip; clip <= kRamRecLastClip; ++clip) {
        const TRamRecClipRecord& record = ptMeta->clips[clip];
        if (record.IsUsed()) {
            os::printf("clip %d Name = %.*s length = %d\n", clip, static_cast<int>(record.Name().size()),
                       record.Name().data(), ptMeta->ClipFrames(clip));
        }
    }
    // Goes by still number and prints the slot behind it, so a key appears only as the HwRelation
    // of its fill, and slots that no still number names are left out.
    for (std::uint16_t still = 0; still < kRamRecStillSlots; ++still) {
        const std::uint16_t slot = m_volatile.HwIdx(still);
        if (slot > kRamRecLastStill) {
            continue;
        }
        const TRamRecStillRecord& record = ptMeta->stills[slot];
        os::printf("Virtual Idx = %#x Name = %.*s \n", still, static_cast<int>(record.Name().size()),
                   record.Name().data());
        os::printf("     HW Idx = %#x, HwRelation = %#x  isKey = %#x\n", slot, m_volatile.HwRelation(still),
                   record.isKey);
    }
    return true;
}

}  // namespace mixer
