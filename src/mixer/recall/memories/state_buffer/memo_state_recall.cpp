// The memory state buffer's store, recall and dissolve: states move between the live objects and the
// entries of dataframes, each entry a 6-byte head (cd, co, size word) and the object's state.
#include "mixer/base/containers/static_node.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/events/events.h"
#include "mixer/core/messaging/x_video_object_msg.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/recall_modifiers.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/memo_state_buffer_client.h"
#include "mixer/recall/memories/shell/memo_trace.h"
#include "mixer/recall/memories/state_records/memo_state_kinds.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_trace.h"
#include "mixer/recall/mix_description/nodes/mix_descr_track.h"
#include "mixer/recall/sequences/keyframes/seq_dataframe.h"
#include "mixer/recall/sequences/seq_interpolator.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"

#include <cstring>

namespace mixer {
namespace {

constexpr std::uint8_t kBankMemoCo = 0x0E;
constexpr std::uint8_t kOperationModeKeyword = 2;
constexpr std::uint8_t kOperationStop = 0;
constexpr std::uint8_t kOperationEdit = 4;
constexpr std::uint32_t kNoPlayDirection = 0;
// A capture must fit a keyframe that a memory file can give back.
constexpr int kLargestCapture = kMaxKeyframeData;

// A recall without a sequence takes every track, as a basic timeline's one track does.
std::uint32_t TimelineOf(const CSequence* sequence)
{
    return sequence == nullptr ? kAnyId : sequence->Tlid();
}

std::uint32_t LoadWord(const std::uint8_t* at)
{
    std::uint32_t word = 0;
    std::memcpy(&word, at, sizeof(word));
    return word;
}

void StoreWord(std::uint8_t* at, std::uint32_t word)
{
    std::memcpy(at, &word, sizeof(word));
}

bool IsBank(std::uint8_t cd)
{
    return cd <= kLastBankCd;
}

}  // namespace

bool CMemoStateBuffer::Selected(const CMemoStateCdco& record, bool forRecall) const
{
    const _TCmdDestObj cdco = record.m_cdco;
    const std::uint8_t cd = m_pass.selectorCd;
    const std::uint8_t co = m_pass.selectorCo;
    const bool coMatches = co == kAnyCo || cdco.co == co;
    switch (cd) {
    case kAllBankObjects:
        return IsBank(cdco.cd) && coMatches;
    case kDefineMemoSelector:
        return record.IsInsideDefineMemo(m_pass.mask);
    case kAllObjectsSelector:
        return coMatches && (forRecall || m_pass.mask == 0 || record.IsInsideApplication(m_pass.mask));
    default:
        return cdco.cd == cd && coMatches;
    }
}

int CMemoStateBuffer::Store(CMemoStateBufferClient* /*client*/, CSequence* sequence, std::uint8_t cd,
                            std::uint8_t co, std::uint32_t mask, CSeqDataframe* dataframe,
                            std::uint8_t capture, std::uint8_t relocationBank)
{
    if (dataframe == nullptr) {
        return 0;
    }
    CMemoStateAccessList& list = m_access[sequence];
    if (const _TCmdDestObj* single = dataframe->GetCdco(); single != nullptr) {
        cd = single->cd;
        co = single->co;
    }
    m_pass.selectorCd = cd;
    m_pass.selectorCo = co;
    m_pass.mask = mask;
    int total = 0;
    if (capture != 0) {
        total = CaptureSelected(list, relocationBank);
    } else {
        for (CMemoStateCdco* record : list.Records()) {
            if (Selected(*record, false) && record->StoredLength() > 0) {
                total += record->StoredLength() + kStateBlockHeader;
            }
        }
    }
    if (total <= 0) {
        return total;
    }
    if (const _TCmdDestObj* single = dataframe->GetCdco(); single != nullptr) {
        CMemoStateCdco* record = DefineMemo(*single);
        if (record == nullptr || record->m_pBuffer == nullptr ||
            static_cast<std::int64_t>(dataframe->GetOffset()) + dataframe->GetLength() >
                static_cast<std::uint32_t>(std::max(record->StoredLength(), 0))) {
            return 0;
        }
        dataframe->Assign(record->StoredData() + dataframe->GetOffset(),
                          static_cast<std::uint16_t>(dataframe->GetLength()), 0, 1);
        return static_cast<int>(dataframe->GetLength());
    }
    if (total > kLargestCapture) {
        SYSTEM_ERROR("a capture of %d bytes does not fit a keyframe; nothing stored", total);
        return 0;
    }
    return WriteDataframe(list, *dataframe, total, relocationBank);
}

// The record of the same object in the bank that stands in for a bank's record, when it can: it has its
// object and a buffer of the same size.
CMemoStateCdco* CMemoStateBuffer::RelocationSource(const CMemoStateCdco& record,
                                                   std::uint8_t relocationBank) const
{
    if (relocationBank > kLastBankCd || !IsBank(record.m_cdco.cd)) {
        return nullptr;
    }
    CMemoStateCdco* other = DefineMemo(_TCmdDestObj{relocationBank, record.m_cdco.co});
    if (other == nullptr || other->m_pObject == nullptr || other->m_pBuffer == nullptr ||
        other->m_stateBufferSize != record.m_stateBufferSize) {
        return nullptr;
    }
    return other;
}

// Saves the state of each selected object into its record and lists it; the bytes that the dataframe will
// take.
int CMemoStateBuffer::CaptureSelected(CMemoStateAccessList& list, std::uint8_t relocationBank)
{
    const auto captureInto = [&](CMemoStateCdco& record) {
        record.m_pBuffer[0] = record.m_cdco.cd;
        record.m_pBuffer[1] = record.m_cdco.co;
        record.SetStoredSizeWord(0);
        const int length = record.m_pObject->SaveExtra(
            CVideoObject::Block(record.StoredData(), static_cast<std::size_t>(record.StateLength())));
        if (sPrintStr != 0) {
            os::printf("CMemoStateBuffer::ProcessStore CD:%x CO:%x , SaveExtra cd %02x co %02x size %d\n",
                       m_pass.selectorCd, m_pass.selectorCo, record.m_cdco.cd, record.m_cdco.co, length);
        }
        record.SetStoredSizeWord(static_cast<std::uint32_t>(std::max(length, 0)));
        return length;
    };
    int total = 0;
    list.Release(m_pass.mask);
    ForAllVideoObjects([&](CMemoStateCdco& record) {
        if (!Selected(record, false) || record.m_pBuffer == nullptr ||
            record.m_stateBufferSize < kStateBlockHeader) {
            return true;
        }
        const int length = captureInto(record);
        if (length <= 0) {
            return true;
        }
        list.Append(&record);
        total += length + kStateBlockHeader;
        // The bank whose state stands in for this one is taken as it is now, not as it was last stored.
        if (relocationBank != record.m_cdco.cd) {
            if (CMemoStateCdco* other = RelocationSource(record, relocationBank); other != nullptr) {
                captureInto(*other);
            }
        }
        return true;
    });
    return total;
}

// Writes the selected records one after the other into a new buffer that the dataframe takes; a bank's
// record comes from the bank that stands in for it, when that has a state.
int CMemoStateBuffer::WriteDataframe(const CMemoStateAccessList& list, CSeqDataframe& dataframe, int total,
                                     std::uint8_t relocationBank)
{
    auto* buffer = static_cast<std::uint8_t*>(CStaticNode::Alloc(static_cast<std::size_t>(total)));
    if (buffer == nullptr) {
        return 0;
    }
    std::uint8_t* out = buffer;
    int room = total;
    int count = 0;
    for (CMemoStateCdco* record : list.Records()) {
        if (!Selected(*record, false)) {
            continue;
        }
        CMemoStateCdco* source = record;
        std::uint8_t retarget = 0;
        if (CMemoStateCdco* other = RelocationSource(*record, relocationBank);
            other != nullptr && other->StoredLength() > 0) {
            source = other;
            retarget = 1;
        }
        source->Store(record->m_cdco, retarget, out, room, count);
    }
    // A block that another bank stood in for may be shorter; the dataframe gets what was written.
    const int used = total - room;
    if (count == 0) {
        CStaticNode::Free(buffer);
        return 0;
    }
    dataframe.Assign(buffer, static_cast<std::uint16_t>(used), static_cast<std::uint16_t>(count), 1);
    return used;
}

int CMemoStateBuffer::Store(const CMixDescrPtr& position, CMemoStateBufferClient* /*client*/,
                            CSequence* /*sequence*/, CSeqDataframe* dataframe, std::uint8_t live)
{
    if (dataframe == nullptr) {
        return 0;
    }
    if (position.GetCdco() != nullptr && position.GetOffset() != kNoOffset) {
        CMemoStateCdco* record = DefineMemo(*position.GetCdco());
        const std::uint32_t length = position.GetLength();
        if (record == nullptr || length == 0 || record->m_pBuffer == nullptr ||
            static_cast<std::uint64_t>(position.GetOffset()) + length >
                static_cast<std::uint64_t>(std::max(record->StateLength(), 0))) {
            return 0;
        }
        std::uint8_t* bytes = live != 0 ? record->m_pState : record->StoredData();
        if (bytes == nullptr) {
            return 0;
        }
        dataframe->Assign(bytes + position.GetOffset(), static_cast<std::uint16_t>(length), 0, 1);
        return static_cast<int>(length);
    }
    // Each object below the position once; a position on an object takes that object alone.
    std::vector<CMemoStateCdco*> records;
    CMixDescrPtr walk(position);
    walk.FollowReferences().VisitObjectsOnly();
    if (position.GetCdco() != nullptr) {
        if (CMemoStateCdco* record = DefineMemo(*position.GetCdco()); record != nullptr) {
            records.push_back(record);
        }
    } else {
        walk.VisitThisSubtreeOnly();
        for (++walk; *walk != nullptr; ++walk) {
            if (walk.GetCdco() == nullptr) {
                continue;
            }
            CMemoStateCdco* record = DefineMemo(*walk.GetCdco());
            if (record != nullptr && std::find(records.begin(), records.end(), record) == records.end()) {
                records.push_back(record);
            }
        }
    }
    int sum = 0;
    for (const CMemoStateCdco* record : records) {
        if (record->m_pBuffer != nullptr && record->m_stateBufferSize > kStateBlockHeader) {
            sum += record->m_stateBufferSize;
        }
    }
    if (sum == 0) {
        return 0;
    }
    if (sum > kLargestCapture) {
        SYSTEM_ERROR("a capture of %d bytes does not fit a keyframe; nothing stored", sum);
        return 0;
    }
    auto* buffer = static_cast<std::uint8_t*>(CStaticNode::Alloc(static_cast<std::size_t>(sum)));
    if (buffer == nullptr) {
        return 0;
    }
    std::uint8_t* out = buffer;
    int count = 0;
    for (CMemoStateCdco* record : records) {
        if (record->m_pBuffer == nullptr || record->m_stateBufferSize <= kStateBlockHeader) {
            continue;
        }
        if (live == 0 && record->StoredLength() != record->StateLength()) {
            continue;
        }
        std::memcpy(out, record->m_pBuffer, kStateBlockHeader);
        int length = record->StoredLength();
        if (live != 0) {
            const _TCmdDestObj own = record->m_pObject->GetCmdDestObj();
            out[0] = own.cd;
            out[1] = own.co;
            length = record->m_pObject->SaveExtra(CVideoObject::Block(
                out + kStateBlockHeader, static_cast<std::size_t>(record->StateLength())));
            StoreWord(out + 2, static_cast<std::uint32_t>(std::max(length, 0)));
        } else {
            std::memcpy(out + kStateBlockHeader, record->StoredData(), static_cast<std::size_t>(length));
        }
        if (length <= 0) {
            continue;
        }
        ++count;
        out += length + kStateBlockHeader;
    }
    dataframe->Assign(buffer, static_cast<std::uint16_t>(out - buffer), static_cast<std::uint16_t>(count), 1);
    return sum;
}

CMemoStateBuffer& CMemoStateBuffer::StopMEMemo(std::uint8_t bank)
{
    if (m_pass.memo.cd != kDefaultMemoCd || bank > kLastBankCd || m_pass.bankStopped[bank] != 0) {
        return *this;
    }
    const CMemoStateAccessList* list = m_pass.list;
    const _TCmdDestObj memo = m_pass.memo;
    const auto stopped = m_pass.bankStopped;
    const _TCmdDestObj bankMemo{bank, kBankMemoCo};
    CVideoState* state = CVideoState::FindInstance();
    unsigned size = 0;
    const auto* memoState =
        static_cast<const TMemo*>(state == nullptr ? nullptr : state->GetDataPointer(bankMemo, &size));
    if (memoState != nullptr && size >= sizeof(TMemo) && memoState->operationMode != kOperationStop &&
        memoState->operationMode != kOperationEdit) {
        CXVideoObjectMsg stop({.actuate = true, .feedbackMulticast = true, .drive = true});
        const std::uint8_t mode = kOperationStop;
        stop.SendCommandToObject(bankMemo, kOperationModeKeyword, AC_ABSOLUTE, ByteSpan(&mode, 1));
    }
    m_pass.list = const_cast<CMemoStateAccessList*>(list);
    m_pass.memo = memo;
    m_pass.bankStopped = stopped;
    m_pass.bankStopped[bank] = 1;
    return *this;
}

int CMemoStateBuffer::Recall(_TCmdDestObj memo, const TMemo* memoState, CMemoStateBufferClient* client,
                             CSequence* sequence, std::uint8_t cd, std::uint8_t co, std::uint32_t mask,
                             const CSeqDataframe* dataframe, std::uint32_t direction, std::uint8_t relocate,
                             std::uint8_t defineMemo, std::uint8_t application, std::uint8_t stateCheck,
                             std::uint8_t recall, std::uint8_t prepare, std::uint8_t drive,
                             std::uint8_t release, std::uint8_t autoRecall)
{
    const std::uint32_t tlid = TimelineOf(sequence);
    if (sPrintRcl != 0 || sPrintRclDetails != 0) {
        if (sPrintRclDetails != 0) {
            os::printf("----------------------------------------------------------------\n");
        }
        os::printf(
            "CMemoStateBuffer::Recall kf %p, cd:%x co:%x tlid %d\n                  relo %d, defm %d, appl "
            "%d, stch %d,\n                  rcal %d, prep %d, drve %d, rles %d\n                  arcl %d\n",
            static_cast<const void*>(dataframe), cd, co, static_cast<int>(tlid), relocate, defineMemo,
            application, stateCheck, recall, prepare, drive, release, autoRecall);
    }
    const std::uint8_t eventObject =
        application != 0 ? (memo.cd == kDefaultMemoCd ? memo.co : memo.cd) : 0xFF;
    const bool announce = recall != 0 && drive != 0;
    if (announce) {
        Trigger(SystemEvent::MemoryRecalled, RecallPhase::Running, eventObject, 0);
    }
    CMemoStateAccessList& list = m_access[sequence];
    if (dataframe != nullptr) {
        list.m_pTrackDataframe = dataframe->GetCdco() != nullptr ? dataframe : nullptr;
    }
    if (list.m_pTrackDataframe != nullptr) {
        RecallTrack(memo, memoState, client, sequence, cd, co, mask, dataframe, relocate, defineMemo,
                    application, recall, prepare, drive, release, autoRecall);
        if (announce) {
            AnnounceRecallEnd(eventObject);
        }
        return 0;
    }
    m_pass = Pass{.selectorCd = cd,
                  .selectorCo = co,
                  .mask = mask,
                  .list = &list,
                  .memo = memo,
                  .memoState = memoState,
                  .tlid = tlid,
                  .autoRecall = autoRecall,
                  .sequence = sequence,
                  .direction = direction,
                  .prepare = prepare,
                  .relocateFlag = relocate,
                  .defineMemoFlag = defineMemo,
                  .applicationFlag = application,
                  .stateCheck = stateCheck,
                  .dataframe = dataframe};
    CRecallModifiers modifiers = RecallModifiers(memoState, dataframe != nullptr, recall, drive, release);
    m_pass.modifiers = &modifiers;

    if (dataframe != nullptr) {
        ReadDataframe(*dataframe, sequence, client);
    }
    if (prepare != 0) {
        SwapArmedCrosspoints();
    }
    if (recall != 0 || drive != 0) {
        const bool relocating =
            relocate != 0 &&
            ((memoState != nullptr && memoState->relocate != 0 && memo.cd == kDefaultMemoCd) ||
             cd == kAllBankObjects);
        RecallSelected(recall, drive, relocating || (cd == kDefineMemoSelector && mask == 0));
    }
    if (release != 0) {
        ReleaseRecalled(client, sequence, memo, mask);
    }
    if (announce) {
        AnnounceRecallEnd(eventObject);
    }
    m_pass.modifiers = nullptr;
    m_pass.list = nullptr;
    return 0;
}

void CMemoStateBuffer::AnnounceRecallEnd(std::uint8_t eventObject)
{
    Trigger(SystemEvent::MemoryRecalled, RecallPhase::Done, eventObject, 0);
    Trigger(SystemEvent::MemoryRecalled, RecallPhase::Idle, eventObject, 0);
}

// What the objects are told of the recall. Counts a recall in the memory's record.
CRecallModifiers CMemoStateBuffer::RecallModifiers(const TMemo* memoState, bool withDataframe,
                                                   std::uint8_t recall, std::uint8_t drive,
                                                   std::uint8_t release)
{
    CRecallModifiers modifiers;
    if (memoState != nullptr) {
        modifiers.Set(CRecallModifiers::BgdXptDisable, memoState->bgdXptDisable != 0);
        modifiers.Set(CRecallModifiers::KeyXptDisable, memoState->keyXptDisable != 0);
        modifiers.Set(CRecallModifiers::EditMode, memoState->operationMode == kOperationEdit);
    }
    modifiers.Set(CRecallModifiers::AutoRecall, m_pass.autoRecall != 0);
    modifiers.Set(CRecallModifiers::Dataframe, withDataframe && recall != 0 && drive != 0 && release != 0);
    if (recall != 0 && memoState != nullptr) {
        // The recall counter lives in the memory's record; a recall that finds it at 0 is the first since it
        // wrapped, and it never comes back to 0 by counting.
        auto* counter = const_cast<std::uint8_t*>(&memoState->recallCounter);
        modifiers.Set(CRecallModifiers::FirstRecall, *counter == 0);
        if (++*counter == 0) {
            ++*counter;
        }
    }
    return modifiers;
}

// Takes each entry of the dataframe into the record of its object, as far as the pass selects it.
void CMemoStateBuffer::ReadDataframe(const CSeqDataframe& dataframe, CSequence* sequence,
                                     CMemoStateBufferClient* client)
{
    const CDataBase* dataBase = CDataBase::FindInstance();
    m_pass.memoApplication =
        m_pass.applicationFlag != 0 && dataBase != nullptr ? dataBase->GetApplication(m_pass.memo) : 0;
    m_pass.list->Release(m_pass.mask);
    const std::uint8_t* entry = dataframe.GetKeyframeData();
    // Entries are read only as far as the buffer holds them: a damaged count or length ends the walk.
    std::size_t left =
        entry == nullptr ? 0 : static_cast<std::size_t>(std::max<int>(dataframe.GetKeyframeDataSize(), 0));
    for (int index = 0; index < dataframe.GetVideoObjectCount() && left >= kStateBlockHeader; ++index) {
        const std::uint32_t sizeWord = LoadWord(entry + 2);
        const std::uint32_t length = sizeWord & kStateLengthBits;
        if (length > left - kStateBlockHeader) {
            break;
        }
        RecallEntry(entry, length, sizeWord, sequence, client);
        entry += kStateBlockHeader + length;
        left -= kStateBlockHeader + length;
    }
}

// Program and preset change places in the recorded crosspoint of each bank whose transition asks for it.
void CMemoStateBuffer::SwapArmedCrosspoints()
{
    for (int bank = 0; bank < kMemoBanks; ++bank) {
        CMemoStateCdco* transition = m_pass.transitionRecord[static_cast<std::size_t>(bank)];
        if (transition == nullptr || transition->m_swapArmed == 0) {
            continue;
        }
        CMemoStateCdco* crosspoint = m_pass.crosspointRecord[static_cast<std::size_t>(bank)];
        if (crosspoint == nullptr || crosspoint->StoredLength() < 8) {
            transition->m_swapArmed = 0;
            continue;
        }
        std::uint8_t* data = crosspoint->StoredData();
        std::uint8_t program[4];
        std::memcpy(program, data, 4);
        std::memmove(data, data + 4, 4);
        std::memcpy(data + 4, program, 4);
    }
}

// A define memo without groups, and a relocating recall, reach every object that the dataframe gave.
void CMemoStateBuffer::RecallSelected(std::uint8_t recall, std::uint8_t drive, bool everyObject)
{
    m_pass.recall = recall;
    m_pass.drive = drive;
    if (everyObject) {
        m_pass.selectorCd = kAllObjectsSelector;
        m_pass.selectorCo = kAnyCo;
    }
    RecallPass();
}

// Gives back what the recall held, and the banks that the default memory had in use.
void CMemoStateBuffer::ReleaseRecalled(CMemoStateBufferClient* client, CSequence* sequence, _TCmdDestObj memo,
                                       std::uint32_t mask)
{
    if (sPrintInt != 0) {
        os::printf("CMemoStateBuffer::Recall release.\n");
    }
    Release(client, sequence, mask);
    if (memo.cd == kDefaultMemoCd) {
        for (int bank = kMemoBanks - 1; bank >= 0; --bank) {
            if (m_meInUse[static_cast<std::size_t>(bank)] == memo) {
                m_meInUse[static_cast<std::size_t>(bank)] = {};
            }
        }
    }
}

// One entry of a dataframe on its way to its object: where it came from, where it lands, and what the
// selection has made of it so far.
struct CMemoStateBuffer::EntryChoice
{
    _TCmdDestObj stored;
    _TCmdDestObj working;
    CMemoStateCdco* record = nullptr;
    bool excluded = false;
    // An entry outside the selection may still be taken by an automatic recall, without its state.
    bool autoRecall = false;
    // The object holds this state already, and its interpolation wants it all the same.
    bool identical = false;
};

bool CMemoStateBuffer::RecallEntry(const std::uint8_t* entry, std::uint32_t length, std::uint32_t sizeWord,
                                   const CSequence* sequence, CMemoStateBufferClient* client)
{
    EntryChoice choice{.stored = {entry[0], entry[1]}, .autoRecall = m_pass.autoRecall != 0};
    choice.working = choice.stored;
    choice.excluded = EntryLeftOut(choice, length, sizeWord);
    RelocateEntry(choice);
    choice.record = choice.excluded ? nullptr : &m_records.FindOrCreate(choice.working.Word());
    LeaveOutOtherApplication(choice);
    CompareWithLiveState(choice, entry, length);
    if (sPrintRclDetails != 0) {
        os::printf("  entry cd %02x co %02x exclude %d autoRecall %d appl %d equal %d\n", choice.stored.cd,
                   choice.stored.co, choice.excluded ? 1 : 0, choice.autoRecall ? 1 : 0,
                   m_pass.applicationFlag, choice.identical ? 1 : 0);
    }
    if (choice.excluded && !choice.identical && !choice.autoRecall) {
        return false;
    }
    const bool defaultMemo = m_pass.memo.cd == kDefaultMemoCd;
    if (IsBank(choice.working.cd) && defaultMemo) {
        StopMEMemo(choice.working.cd);
        m_meInUse[choice.working.cd] = m_pass.memo;
    }
    CMemoStateCdco* record = choice.record;
    if (record == nullptr || record->m_pObject == nullptr || record->m_pBuffer == nullptr ||
        record->m_stateBufferSize < length + kStateBlockHeader) {
        if (sPrintInt != 0) {
            os::printf("CMemoStateBuffer::Recall %p cd %02x co %02x no video object.\n",
                       static_cast<void*>(record), choice.working.cd, choice.working.co);
        }
        return false;
    }
    if (!record->Access(m_pass.mask)) {
        if (client != nullptr) {
            client->AccessDenied(const_cast<CSequence*>(sequence), choice.working.Word());
        }
        if (sPrintInt != 0) {
            const _TCmdDestObj object = record->m_pObject->GetCmdDestObj();
            os::printf("CMemoStateBuffer::Recall %p cd %02x co %02x no access.\n", static_cast<void*>(record),
                       object.cd, object.co);
        }
        return false;
    }
    if (choice.autoRecall) {
        CMemoStateCdco& origin = m_records.FindOrCreate(choice.stored.Word());
        origin.AddDefineMemo(m_pass.mask);
        if (choice.excluded && !choice.identical) {
            record->Release(m_pass.mask);
            return false;
        }
    }
    TakeEntry(*record, entry, length, choice.working);
    if (m_pass.prepare != 0) {
        PrepareEntry(*record, length, choice);
    }
    return true;
}

// Whether the pass leaves the entry out: it is marked for the other direction of play, it is empty, or it
// lies outside the define memo or the selection.
bool CMemoStateBuffer::EntryLeftOut(const EntryChoice& choice, std::uint32_t length, std::uint32_t sizeWord)
{
    const bool marked = m_pass.direction != kNoPlayDirection && (sizeWord & m_pass.direction) != 0;
    if (marked || length == 0) {
        return true;
    }
    if (choice.autoRecall) {
        return false;
    }
    if (m_pass.defineMemoFlag != 0) {
        const CMemoStateCdco* record = m_records.Find(choice.stored.Word());
        return record == nullptr || !record->IsInsideDefineMemo(m_pass.mask);
    }
    CMemoStateCdco probe(choice.stored);
    return m_pass.selectorCd == kDefineMemoSelector || !Selected(probe, true);
}

// A relocating recall moves the entries of a bank to the memory's destination bank, as far as the define
// memo's groups let it.
void CMemoStateBuffer::RelocateEntry(EntryChoice& choice)
{
    const TMemo* memoState = m_pass.memoState;
    const bool relocating =
        m_pass.relocateFlag != 0 &&
        ((memoState != nullptr && memoState->relocate != 0 && m_pass.memo.cd == kDefaultMemoCd) ||
         m_pass.selectorCd == kAllBankObjects) &&
        IsBank(choice.stored.cd);
    if (!relocating) {
        return;
    }
    const std::uint8_t groups = memoState == nullptr ? 0 : memoState->DefineMemoGrp;
    if (!choice.excluded && choice.autoRecall) {
        if (m_pass.defineMemoFlag != 0 && memoState != nullptr && memoState->relocate != 0) {
            choice.excluded = (groups & (1U << choice.stored.cd)) == 0;
        } else if (m_pass.defineMemoFlag == 0) {
            CMemoStateCdco probe(choice.stored);
            choice.excluded = !Selected(probe, true);
        }
    }
    if (!choice.excluded) {
        const std::uint8_t destination =
            memoState == nullptr ? choice.stored.cd : memoState->defRelDestinationCd;
        const std::uint8_t lowerBanks = static_cast<std::uint8_t>(groups & ((1U << choice.stored.cd) - 1));
        if (m_pass.selectorCd != kAllBankObjects && (groups & 0x0F) != 0 && lowerBanks != 0) {
            choice.excluded = choice.stored.cd == destination;
        } else if (destination <= kLastBankCd) {
            choice.working.cd = destination;
        }
    }
    if (choice.excluded) {
        choice.autoRecall = false;
    }
    if (sPrintInt != 0) {
        os::printf("CMemoStateBuffer::Recall relocate cd %02x co %02x exclude %d grp %d.\n",
                   choice.working.cd, choice.working.co, choice.excluded ? 1 : 0, groups);
    }
}

// A recall of an application's memory reaches only the objects of that application: a bank memory its own
// bank, the default memory the objects of its application.
void CMemoStateBuffer::LeaveOutOtherApplication(EntryChoice& choice)
{
    if (m_pass.applicationFlag == 0 || (choice.excluded && !choice.autoRecall)) {
        return;
    }
    const CMemoStateCdco* record = choice.record;
    const std::uint16_t objectApplication =
        record == nullptr || record->m_pObject == nullptr ? 0xFFFF : record->m_pObject->GetApplication();
    bool outside = false;
    if (m_pass.memo.cd == kDefaultMemoCd) {
        outside = objectApplication != m_pass.memo.co;
    } else if (IsBank(choice.working.cd)) {
        outside = choice.working.cd != m_pass.memo.cd;
    } else {
        outside = objectApplication != m_pass.memoApplication;
    }
    if (!outside) {
        return;
    }
    choice.excluded = true;
    choice.autoRecall = false;
    choice.record = nullptr;
    if (sPrintInt != 0 || sPrintRclDetails != 0) {
        os::printf("CMemoStateBuffer::Recall cd %02x co %02x not in application.\n", choice.working.cd,
                   choice.working.co);
    }
}

// With the state check on, an entry that equals the object's live state is not recalled again; the object
// hears of the recall all the same.
void CMemoStateBuffer::CompareWithLiveState(EntryChoice& choice, const std::uint8_t* entry,
                                            std::uint32_t length)
{
    if (m_pass.stateCheck == 0 || (choice.excluded && !choice.autoRecall)) {
        return;
    }
    CMemoStateCdco* checked = choice.record;
    if (sNoPurge != 0 || checked == nullptr || checked->m_pObject == nullptr ||
        checked->m_pObject->VolatileState() || checked->m_pState == nullptr ||
        static_cast<int>(length) != checked->StateLength() ||
        std::memcmp(entry + kStateBlockHeader, checked->m_pState, length) != 0) {
        return;
    }
    choice.excluded = true;
    if (checked->Access(m_pass.mask)) {
        checked->m_pObject->RecallExtraNotify(m_pass.memo);
        checked->Release(m_pass.mask);
    }
    choice.identical = m_pass.prepare != 0 && checked->InterpolateIdenticalState();
}

// Copies the entry into the record's buffer under the cdco that it lands on, and notes a bank's transition
// and crosspoint for the swap of program and preset.
void CMemoStateBuffer::TakeEntry(CMemoStateCdco& record, const std::uint8_t* entry, std::uint32_t length,
                                 _TCmdDestObj working)
{
    m_pass.list->Append(&record);
    std::memcpy(record.m_pBuffer, entry, kStateBlockHeader);
    const _TCmdDestObj object = record.m_pObject->GetCmdDestObj();
    if (IsBank(object.cd)) {
        if (record.IsTransition()) {
            m_pass.transitionRecord[object.cd] = &record;
        } else if (record.IsXPointMEBus()) {
            m_pass.crosspointRecord[object.cd] = &record;
        }
    }
    if (sPrintInt != 0) {
        os::printf("CMemoStateBuffer::Recall %p cd %02x co %02x size %x included.\n",
                   static_cast<void*>(&record), object.cd, object.co, length);
    }
    record.m_pBuffer[0] = working.cd;
    record.m_pBuffer[1] = working.co;
    record.SetStoredSizeWord(length);
    if (m_pass.recall != 0 || m_pass.prepare != 0 || m_pass.drive != 0) {
        record.m_swapArmed = 0;
    }
    // Only the tracks of the sequence's timeline come from the entry; the rest keeps what the slot held.
    if (record.m_pDescription != nullptr) {
        record.m_pDescription->CopyTracks(record.StoredData(), entry + kStateBlockHeader,
                                          static_cast<int>(length), m_pass.tlid);
    } else {
        std::memcpy(record.StoredData(), entry + kStateBlockHeader, length);
    }
    if (record.StoredSizeWord() != length) {
        os::printf("CMemoStateBuffer::Recall size changed by CopyTracks.\n");
    }
}

// Readies the record's interpolation; a record that would not move and holds the live state already leaves
// the recall again.
void CMemoStateBuffer::PrepareEntry(CMemoStateCdco& record, std::uint32_t length, const EntryChoice& choice)
{
    if (IsBank(choice.working.cd) && m_pass.memo.cd == kDefaultMemoCd) {
        StopMEMemo(choice.working.cd);
    }
    const bool fromBuffer = m_pass.direction != kNoPlayDirection && m_pass.dataframe != nullptr &&
                            m_pass.dataframe->GetTransitionDuration() == 0;
    const int moving = record.PrepareInterpolation(m_pass.tlid, m_pass.direction, fromBuffer ? 1 : 0);
    if (record.StoredSizeWord() != length) {
        os::printf("CMemoStateBuffer::Recall size changed by PrepareInterpolation.\n");
    }
    if (moving != 0 || !choice.identical || !record.InterpolateIdenticalState()) {
        return;
    }
    m_pass.list->RemoveLast(&record);
    record.Release(m_pass.mask);
    if (sPrintInt != 0) {
        const _TCmdDestObj object = record.m_pObject->GetCmdDestObj();
        os::printf("CMemoStateBuffer::Recall %p cd %02x co %02x excluded.\n", static_cast<void*>(&record),
                   object.cd, object.co);
    }
}

void CMemoStateBuffer::RecallPass()
{
    CMemoStateAccessList& list = *m_pass.list;
    // A recall may stop a bank memory, which sends it a message; the list is walked as it stands now.
    const std::vector<CMemoStateCdco*> records = list.Records();
    for (CMemoStateCdco* record : records) {
        if (sPrintDis != 0) {
            os::printf("CMemoStateBuffer::ProcessRecall %p cd %02x co %02x autoRecall:%d.\n",
                       static_cast<void*>(record), record->m_cdco.cd, record->m_cdco.co, m_pass.autoRecall);
        }
        const bool taken = (m_pass.autoRecall != 0 || Selected(*record, true)) &&
                           record->m_pObject != nullptr && record->m_pBuffer != nullptr &&
                           record->m_stateBufferSize >= kStateBlockHeader &&
                           CMixDescrNode::Tlid(record->m_pDescription, m_pass.tlid);
        if (!taken) {
            if (sPrintDis != 0) {
                os::printf(
                    "CMemoStateBuffer::ProcessRecall: No RecallExtra for %p cd %02x co %02x due to define "
                    "memo.\n",
                    static_cast<void*>(record), record->m_cdco.cd, record->m_cdco.co);
            }
            continue;
        }
        const std::uint32_t sizeWord = record->StoredSizeWord();
        if ((sizeWord & kPurgeMarks) != 0 || (sizeWord & kStateLengthBits) == 0) {
            if (sPrintDis != 0) {
                os::printf(
                    "CMemoStateBuffer::ProcessRecall: No RecallExtra for %p cd %02x co %02x state header cd "
                    "%02x co %02x size %x.\n",
                    static_cast<void*>(record), record->m_cdco.cd, record->m_cdco.co, record->m_pBuffer[0],
                    record->m_pBuffer[1], sizeWord);
            }
            continue;
        }
        if (IsBank(record->m_pBuffer[0]) && m_pass.memo.cd == kDefaultMemoCd) {
            StopMEMemo(record->m_pBuffer[0]);
        }
        record->Recall(m_pass.recall, m_pass.drive, m_pass.memo, m_pass.memoState, m_pass.modifiers,
                       m_pass.sequence);
    }
}

int CMemoStateBuffer::RecallTrack(_TCmdDestObj memo, const TMemo* memoState, CMemoStateBufferClient* client,
                                  CSequence* sequence, std::uint8_t cd, std::uint8_t co, std::uint32_t mask,
                                  const CSeqDataframe* dataframe, std::uint8_t relocate,
                                  std::uint8_t defineMemo, std::uint8_t application, std::uint8_t recall,
                                  std::uint8_t prepare, std::uint8_t drive, std::uint8_t release,
                                  std::uint8_t /*autoRecall*/)
{
    if (sPrintRcl != 0) {
        os::printf("CMemoStateBuffer::RecallTrack\n");
    }
    CMemoStateAccessList& list = m_access[sequence];
    const std::uint32_t tlid = TimelineOf(sequence);
    m_pass.bankStopped = {};
    m_pass.memo = memo;
    m_pass.list = &list;
    if (dataframe != nullptr && dataframe->GetCdco() != nullptr) {
        const CDataBase* dataBase = CDataBase::FindInstance();
        const std::uint16_t memoApplication =
            application != 0 && dataBase != nullptr ? dataBase->GetApplication(memo) : 0;
        list.Release(mask);
        _TCmdDestObj object = *dataframe->GetCdco();
        bool excluded = false;
        if (defineMemo != 0) {
            const CMemoStateCdco* known = m_records.Find(object.Word());
            excluded = known == nullptr || !known->IsInsideDefineMemo(mask);
        } else {
            m_pass.selectorCd = cd;
            m_pass.selectorCo = co;
            m_pass.mask = mask;
            excluded = !Selected(CMemoStateCdco(object), true);
        }
        if (relocate != 0 && memoState != nullptr && memoState->relocate != 0 && memo.cd == kDefaultMemoCd &&
            IsBank(object.cd) && memoState->defRelDestinationCd <= kLastBankCd) {
            object.cd = memoState->defRelDestinationCd;
        }
        CMemoStateCdco* record = excluded ? nullptr : &m_records.FindOrCreate(object.Word());
        if (record != nullptr && application != 0) {
            const std::uint16_t objectApplication =
                record->m_pObject == nullptr ? 0xFFFF : record->m_pObject->GetApplication();
            const bool outside = memo.cd == kDefaultMemoCd ? objectApplication != memo.co
                                 : IsBank(object.cd)       ? object.cd != memo.cd
                                                           : objectApplication != memoApplication;
            record = outside ? nullptr : record;
        }
        const std::uint32_t offset = dataframe->GetOffset();
        const std::uint32_t length = dataframe->GetLength();
        const bool fits = record != nullptr && record->m_pObject != nullptr && record->m_pBuffer != nullptr &&
                          record->m_pDescription != nullptr &&
                          static_cast<std::uint64_t>(record->m_stateBufferSize) >=
                              static_cast<std::uint64_t>(offset) + length + kStateBlockHeader;
        if (record != nullptr && !fits && sPrintInt != 0) {
            os::printf("CMemoStateBuffer::RecallTrack %p cd %02x co %02x no video object.\n",
                       static_cast<void*>(record), object.cd, object.co);
        }
        if (fits) {
            auto* track = dynamic_cast<CMixDescrTrack*>(record->m_pDescription->GetSubtree(offset));
            const std::uint8_t* data = dataframe->GetKeyframeData();
            // The trackframe holds the field alone, and only a slice of the track's own length is taken.
            if (track != nullptr && CMixDescrNode::Tlid(track, tlid) && data != nullptr &&
                track->GetLength() == length &&
                dataframe->GetKeyframeDataSize() >= static_cast<int>(length)) {
                list.Append(record);
                std::memcpy(record->StoredData() + offset, data, length);
                if (sPrintInt != 0) {
                    os::printf(
                        "CMemoStateBuffer::RecallTrack %p cd %02x co %02x %04x %d (%04x %d) included.\n",
                        static_cast<void*>(record), object.cd, object.co, offset, length, track->GetOffset(),
                        track->GetLength());
                }
                if (prepare != 0) {
                    if (memo.cd == kDefaultMemoCd && IsBank(object.cd)) {
                        StopMEMemo(object.cd);
                    }
                    record->PrepareInterpolation(tlid, 0, 0);
                }
            } else if (sPrintInt != 0) {
                os::printf("CMemoStateBuffer::RecallTrack %p cd %02x co %02x track %p tlid %d not %d (offset "
                           "%4x).\n",
                           static_cast<void*>(record), object.cd, object.co, static_cast<void*>(track),
                           static_cast<int>(CMixDescrNode::Tlid(track)), static_cast<int>(tlid), offset);
            }
        }
    }
    if (recall != 0 || drive != 0) {
        Dissolve(CSeqInterpolator(drive, recall, 0), client, sequence);
    }
    if (release != 0) {
        if (sPrintInt != 0) {
            os::printf("CMemoStateBuffer::RecallTrack release.\n");
        }
        Release(client, sequence, mask);
    }
    m_pass.list = nullptr;
    return 0;
}

CMemoStateBuffer& CMemoStateBuffer::Dissolve(const CSeqInterpolator& interpolator,
                                             CMemoStateBufferClient* /*client*/, CSequence* sequence)
{
    const std::uint32_t tlid = TimelineOf(sequence);
    if (sPrintDis != 0 || sPrintAtl != 0) {
        os::printf("CMemoStateBuffer::Dissolve %d tlid %d\n", interpolator.interpolate(1000, 1000),
                   static_cast<int>(tlid));
    }
    const std::vector<CMemoStateCdco*> records = m_access[sequence].Records();
    for (CMemoStateCdco* record : records) {
        record->Dissolve(tlid, &interpolator);
    }
    return *this;
}

int CMemoStateBuffer::FinishTransition(CMemoStateBufferClient* /*client*/, CSequence* sequence,
                                       std::uint8_t done)
{
    m_access[sequence].FinishTransition(done);
    return 0;
}

int CMemoStateBuffer::Release(CMemoStateBufferClient* /*client*/, CSequence* sequence, std::uint32_t mask)
{
    m_access[sequence].Release(mask);
    m_access -= sequence;
    return 0;
}

}  // namespace mixer
