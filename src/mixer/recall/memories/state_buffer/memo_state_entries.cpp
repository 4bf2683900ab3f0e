// How a recall chooses, relocates and takes each entry of a dataframe into the record of its object.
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
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/seq_interpolator.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/triggers/seq_trigger.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/transition/state/transi_state.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <set>

namespace mixer {
namespace {

constexpr std::uint32_t kNoPlayDirection = 0;
// The purge marks of the two directions of play.
constexpr std::uint32_t kForwardPlayMark = 0x40000000;
constexpr std::uint32_t kReversePlayMark = 0x80000000;
// Where a transition's state holds the amount of the whole transition, its component 15.
constexpr std::size_t kWholeTransitionAmount = offsetof(_TTransi, videoComponentAmount) + 2 * 15;
// How far back the search for the keyframe that last set the transition goes: a long run of keyframes that
// all hold the same transition would otherwise cost a walk over all of them at each backward transition.
constexpr int kKeyframesSearched = 256;

std::int32_t WholeAmountOf(const std::uint8_t* entry)
{
    std::int16_t amount = 0;
    std::memcpy(&amount, entry + kStateBlockHeader + kWholeTransitionAmount, sizeof(amount));
    return amount;
}

// The keyframe before this one in the list, as forward play comes to them.
const CSeqKeyframe* KeyframeBefore(const CSeqKeyframe& keyframe)
{
    std::uint32_t time = 0;
    return dynamic_cast<const CSeqKeyframe*>(
        const_cast<CSeqKeyframe&>(keyframe).GetNextKeyframe(PLAY_REVERSE, 1, &time));
}

// Whether forward play comes to the keyframe through a transition that runs, rather than by a cut. A wait
// between them, with triggers beside it or without, holds the keyframe that the transition took at its end,
// also where the wait lies in a loop that stands wholly between the two.
bool ReachedByARun(const CSeqKeyframe& keyframe)
{
    const CSequenceObject* before = keyframe.GetPreviousObject(PLAY_FORWARD, 0);
    const CSequenceObject* behindWaits = before;
    bool waits = false;
    int loops = 0;
    while (behindWaits != nullptr) {
        if (behindWaits->IsLoopEnd(PLAY_FORWARD)) {
            ++loops;
        } else if (behindWaits->IsLoopBegin(PLAY_FORWARD) && loops > 0) {
            --loops;
        } else if (!behindWaits->IsWait() && dynamic_cast<const CSeqTrigger*>(behindWaits) == nullptr) {
            break;
        }
        waits = waits || behindWaits->IsWait();
        behindWaits = behindWaits->GetPreviousObject(PLAY_FORWARD, 0);
    }
    if (waits && loops == 0) {
        before = behindWaits;
    }
    return before != nullptr && before->IsTransition() && before->GetDuration(nullptr) != 0;
}

}  // namespace

// The amount of the whole transition that forward play shows on the keyframe: where forward play leaves the
// keyframe's transition out (it holds what the keyframe before holds), what it shows on the one before;
// otherwise the keyframe's own amount, or 0 where forward play came to it by a whole transition, which runs
// to the far end and finishes. Nothing where it cannot tell.
std::optional<std::int32_t> CMemoStateBuffer::ForwardPlayShows(const CMemoStateCdcoTransition& record,
                                                               const CSeqDataframe& target, _TCmdDestObj cdco,
                                                               std::uint32_t tlid)
{
    const auto* keyframe = dynamic_cast<const CSeqKeyframe*>(&target);
    for (int searched = 0; keyframe != nullptr && searched < kKeyframesSearched; ++searched) {
        const CSeqKeyframe* const before = KeyframeBefore(*keyframe);
        const std::uint8_t* const entry = keyframe->OwnEntry(cdco);
        const bool holds = entry != nullptr && KeyframeEntry::Length(entry) >= kWholeTransitionAmount + 2;
        if (holds && (KeyframeEntry::Marks(entry) & kForwardPlayMark) == 0) {
            if (before == nullptr || !ReachedByARun(*keyframe)) {
                return WholeAmountOf(entry);
            }
            const std::uint8_t* const from = before->GetKeyframeData(cdco, 1, PLAY_FORWARD, 1);
            if (from == nullptr || KeyframeEntry::Cdco(from) != cdco) {
                return std::nullopt;
            }
            const bool whole = record.RunsWhole(
                tlid, from + kStateBlockHeader, static_cast<int>(KeyframeEntry::Length(from)),
                entry + kStateBlockHeader, static_cast<int>(KeyframeEntry::Length(entry)));
            return whole ? 0 : WholeAmountOf(entry);
        }
        if (entry != nullptr && !holds) {
            return std::nullopt;
        }
        keyframe = before;
    }
    return std::nullopt;
}

// An extern snapshot brings the state of another register, which may leave out objects that the keyframes of
// this one hold. Forward play keeps on those objects what the keyframes before the snapshot left there; play
// that comes back to the snapshot from a later keyframe must put the same back, or it would keep the later
// keyframe's state on them, which forward play never shows at the snapshot. So a recall of the snapshot in
// reverse play also takes, for each object that it leaves out, the entry of the nearest keyframe before it
// that holds the object (following purged entries as forward play does).
void CMemoStateBuffer::ReadWhatForwardPlayLeft(const CSeqDataframe& dataframe, CSequence* sequence,
                                               CMemoStateBufferClient* client)
{
    if (m_pass.direction != kReversePlayMark || !dataframe.IsKeyframe() || dataframe.IsInternalKeyframe()) {
        return;
    }
    const auto* snapshot = dynamic_cast<const CSeqKeyframe*>(&dataframe);
    const CSeqKeyframe* const nearest = snapshot == nullptr ? nullptr : KeyframeBefore(*snapshot);
    if (nearest == nullptr) {
        return;
    }
    std::set<std::uint16_t> seen;
    const auto note = [&](_TCmdDestObj cdco) {
        if (snapshot->OwnEntry(cdco) != nullptr || !seen.insert(cdco.Word()).second) {
            return;
        }
        const std::uint8_t* const entry = nearest->GetKeyframeData(cdco, 1, PLAY_FORWARD, 1);
        if (entry == nullptr || KeyframeEntry::Cdco(entry) != cdco) {
            return;
        }
        const std::uint32_t length = KeyframeEntry::Length(entry);
        if (length != 0) {
            // The entry stands for the state forward play has here, whatever its own purge marks say.
            RecallEntry(entry, length, length, sequence, client);
        }
    };
    const CSeqKeyframe* keyframe = nearest;
    for (int searched = 0; keyframe != nullptr && searched < kKeyframesSearched; ++searched) {
        const std::uint8_t* entry = keyframe->GetKeyframeData();
        std::size_t left = entry == nullptr
                               ? 0
                               : static_cast<std::size_t>(std::max<int>(keyframe->GetKeyframeDataSize(), 0));
        for (int index = 0; index < keyframe->GetVideoObjectCount() && left >= kStateBlockHeader; ++index) {
            const std::uint32_t length = KeyframeEntry::Length(entry);
            if (length > left - kStateBlockHeader) {
                left = 0;
                break;
            }
            note(KeyframeEntry::Cdco(entry));
            entry += kStateBlockHeader + length;
            left -= kStateBlockHeader + length;
        }
        for (int item = 0; item < keyframe->GetPurgedCdcos() && left >= KeyframeEntry::PurgedItemSize;
             ++item) {
            note(KeyframeEntry::Cdco(entry));
            entry += KeyframeEntry::PurgedItemSize;
            left -= KeyframeEntry::PurgedItemSize;
        }
        keyframe = KeyframeBefore(*keyframe);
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
    if (IsFullBankCd(choice.working.cd) && defaultMemo) {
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
    if (!m_pass.list->Claim(*record, m_pass.mask)) {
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
        IsFullBankCd(choice.stored.cd);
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
    } else if (IsFullBankCd(choice.working.cd)) {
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
    const bool holdsBlock = (record.StoredSizeWord() & kStateLengthBits) != 0;
    std::memcpy(record.m_pBuffer, entry, kStateBlockHeader);
    const _TCmdDestObj object = record.m_pObject->GetCmdDestObj();
    if (IsFullBankCd(object.cd)) {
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
    // Only the tracks of the sequence's timeline come from the entry; the rest keeps what the slot held. A
    // slot that holds nothing yet, since the start or the last new allocation, takes the object's state as it
    // stands for that rest, which the recall then leaves as it was instead of clearing it.
    if (record.m_pDescription != nullptr) {
        if (!holdsBlock && record.m_pState != nullptr) {
            std::memcpy(record.StoredData(), record.m_pState, static_cast<std::size_t>(record.StateLength()));
        }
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
    if (IsFullBankCd(choice.working.cd) && m_pass.memo.cd == kDefaultMemoCd) {
        StopMEMemo(choice.working.cd);
    }
    const bool fromBuffer = m_pass.direction != kNoPlayDirection && m_pass.dataframe != nullptr &&
                            m_pass.dataframe->GetTransitionDuration() == 0;
    bool identical = choice.identical;
    if (record.IsTransition()) {
        auto& transition = static_cast<CMemoStateCdcoTransition&>(record);
        std::optional<std::int32_t> shown;
        if (m_pass.direction == kReversePlayMark && m_pass.dataframe != nullptr) {
            shown = ForwardPlayShows(transition, *m_pass.dataframe, choice.stored, m_pass.tlid);
        }
        transition.ReverseTargetAmount(shown);
        // A keyframe that the object holds already may still bring another mix backwards.
        if (shown && length >= kWholeTransitionAmount + 2 && *shown != WholeAmountOf(record.m_pBuffer)) {
            identical = false;
        }
    }
    const int moving = record.PrepareInterpolation(m_pass.tlid, m_pass.direction, fromBuffer ? 1 : 0);
    if (record.StoredSizeWord() != length) {
        os::printf("CMemoStateBuffer::Recall size changed by PrepareInterpolation.\n");
    }
    if (moving != 0 || !identical || !record.InterpolateIdenticalState()) {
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

}  // namespace mixer
