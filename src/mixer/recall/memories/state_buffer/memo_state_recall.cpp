// The memory state buffer's recall and dissolve: the entries of a dataframe go back to the live objects,
// each entry a 6-byte head (cd, co, size word) and the object's state.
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

// Compared with the memory record's operationMode; a match sets the EditMode modifier for the
// recall.
constexpr std::uint8_t kOperationEdit = 4;

// Which recorded objects a recall takes (the sequences' recall switches tell it).
constexpr std::uint8_t kEveryObject = 0;
// Any value other than this and kEveryObject turns the choice round: RecallPass then takes
// everything except the bus crosspoints.
constexpr std::uint8_t kOnlyBuses = 2;

// A recall without a sequence takes every track, as a basic timeline's one track does.
std::uint32_t TimelineOf(const CSequence* sequence)
{
    return sequence == nullptr ? kAnyId : sequence->Tlid();
}

// Copies byte by byte because an entry starts wherever the previous one ended, so its size word
// may lie at an address not aligned for a 32-bit read. The caller must have four readable bytes at
// that place.
std::uint32_t LoadWord(const std::uint8_t* at)
{
    std::uint32_t word = 0;
    std::memcpy(&word, at, sizeof(word));
    return word;
}

}  // namespace

// Runs one or more phases of a recall in a fixed order: read, prepare, recall or drive, release. A
// dataframe with an object address is a trackframe and goes to RecallTrack; any other goes through
// m_pass, which the helper methods read instead of taking parameters. The phases may come in one
// call or be spread over several, since the records taken stay in the sequence's access list until
// a release. The result is 0 on every path.
int CMemoStateBuffer::Recall(_TCmdDestObj memo, const TMemo* memoState, CMemoStateBufferClient* client,
                             CSequence* sequence, std::uint8_t cd, std::uint8_t co, std::uint32_t mask,
                             const CSeqDataframe* dataframe, std::uint32_t direction, std::uint8_t relocate,
                             std::uint8_t defineMemo, std::uint8_t application, std::uint8_t stateCheck,
                             std::uint8_t recall, std::uint8_t prepare, std::uint8_t drive,
                             std::uint8_t release, std::uint8_t autoRecall, std::uint8_t buses)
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
    // Without the application flag the events carry 0xFF. With it, a default memory is told by its
    // co and any other by its cd: a default memo with co 5 gives 5, a memo with cd 2 gives 2.
    const std::uint8_t eventObject =
        application != 0 ? (memo.cd == kDefaultMemoCd ? memo.co : memo.cd) : 0xFF;
    // Calls that only prepare or only release raise no events; both recall and drive must be set.
    const bool announce = recall != 0 && drive != 0;
    if (announce) {
        Trigger(SystemEvent::MemoryRecalled, RecallPhase::Running, eventObject, 0);
    }
    CMemoStateAccessList& list = m_access[sequence];
    // Without a dataframe the list keeps what the last one left here, so a later call for the same
    // sequence that only drives or releases follows the same path as the call that brought the
    // data.
    if (dataframe != nullptr) {
        list.m_pTrackDataframe = dataframe->GetCdco() != nullptr ? dataframe : nullptr;
    }
    if (list.m_pTrackDataframe != nullptr) {
        // A trackframe holds one field of one object, which is no bank's crosspoint: a recall of the buses
        // alone takes nothing of it.
        if (buses == kOnlyBuses) {
            return 0;
        }
        RecallTrack(memo, memoState, client, sequence, cd, co, mask, dataframe, relocate, defineMemo,
                    application, recall, prepare, drive, release, autoRecall);
        if (announce) {
            AnnounceRecallEnd(eventObject);
        }
        return 0;
    }
    // Assigns the whole pass at once, so the fields not named here, such as transitionRecord and
    // crosspointRecord, go back to their defaults and nothing is carried over from the pass
    // before. It has to come before RecallModifiers, which reads autoRecall from m_pass.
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
                  .buses = buses,
                  .dataframe = dataframe};
    CRecallModifiers modifiers = RecallModifiers(memoState, dataframe != nullptr, recall, drive, release);
    // Points at a local variable, so it is valid only until this call returns; the pointer is
    // cleared at the end for that reason.
    m_pass.modifiers = &modifiers;

    if (dataframe != nullptr) {
        ReadDataframe(*dataframe, sequence, client);
    }
    // The swap changes the recorded bytes in place. It must therefore follow the reading of the
    // dataframe and precede RecallSelected, which hands the records to their objects.
    if (prepare != 0) {
        SwapArmedCrosspoints();
    }
    if (recall != 0 || drive != 0) {
        // The relocate flag alone does not widen the selection. Either the memory's own record
        // asks for relocation and the memo is a default one, or the selector is kAllBankObjects,
        // which suffices even when memoState is null.
        const bool relocating =
            relocate != 0 &&
            ((memoState != nullptr && memoState->relocate != 0 && memo.cd == kDefaultMemoCd) ||
             cd == kAllBankObjects);
        RecallSelected(recall, drive, relocating || (cd == kDefineMemoSelector && mask == 0));
    }
    // Comes last because RecallPass walks the access list that is given back here. The local
    // reference to the list must not be used after this step.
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
    // Done is followed at once by Idle, so listeners see the sequence Running, Done, Idle. Both
    // the full recall and the track recall close with this pair.
    Trigger(SystemEvent::MemoryRecalled, RecallPhase::Done, eventObject, 0);
    Trigger(SystemEvent::MemoryRecalled, RecallPhase::Idle, eventObject, 0);
}

// What the objects are told of the recall. Counts a recall in the memory's record.
CRecallModifiers CMemoStateBuffer::RecallModifiers(const TMemo* memoState, bool withDataframe,
                                                   std::uint8_t recall, std::uint8_t drive,
                                                   std::uint8_t release)
{
    CRecallModifiers modifiers;
    // Without a memory record these three modifiers are not set here, and the recall counter below
    // is left out as well.
    if (memoState != nullptr) {
        modifiers.Set(CRecallModifiers::BgdXptDisable, memoState->bgdXptDisable != 0);
        modifiers.Set(CRecallModifiers::KeyXptDisable, memoState->keyXptDisable != 0);
        modifiers.Set(CRecallModifiers::EditMode, memoState->operationMode == kOperationEdit);
    }
    modifiers.Set(CRecallModifiers::AutoRecall, m_pass.autoRecall != 0);
    // Set only when one call brings a dataframe and does recall, drive and release together; a
    // recall spread over several calls does not get it.
    modifiers.Set(CRecallModifiers::Dataframe, withDataframe && recall != 0 && drive != 0 && release != 0);
    if (recall != 0 && memoState != nullptr) {
        // The recall counter lives in the memory's record; a recall that finds it at 0 is the first since it
        // wrapped, and it never comes back to 0 by counting.
        auto* counter = const_cast<std::uint8_t*>(&memoState->recallCounter);
        // Must be read before the increment. A counter at 0 sets FirstRecall and becomes 1; one at
        // 255 leaves it unset, wraps to 0 and is moved on to 1.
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
    // Looked up once for the whole pass rather than for each entry. It is 0 when the application
    // flag is off or there is no database.
    m_pass.memoApplication =
        m_pass.applicationFlag != 0 && dataBase != nullptr ? dataBase->GetApplication(m_pass.memo) : 0;
    m_pass.list->Release(m_pass.mask);
    const std::uint8_t* entry = dataframe.GetKeyframeData();
    // Entries are read only as far as the buffer holds them: a damaged count or length ends the walk.
    std::size_t left =
        entry == nullptr ? 0 : static_cast<std::size_t>(std::max<int>(dataframe.GetKeyframeDataSize(), 0));
    for (int index = 0; index < dataframe.GetVideoObjectCount() && left >= kStateBlockHeader; ++index) {
        // The loop condition guarantees a full head here, so these four bytes can be read. The
        // word holds marks besides the length, which is why it is masked for the walk but passed
        // on whole to RecallEntry.
        const std::uint32_t sizeWord = LoadWord(entry + 2);
        const std::uint32_t length = sizeWord & kStateLengthBits;
        // The subtraction cannot wrap, because the loop runs only while a full head is left. With
        // 20 bytes left, a length of 14 fits exactly and ends the walk at 0 left; a length of 15
        // stops it before the entry is used.
        if (length > left - kStateBlockHeader) {
            break;
        }
        RecallEntry(entry, length, sizeWord, sequence, client);
        entry += kStateBlockHeader + length;
        left -= kStateBlockHeader + length;
    }
    // Runs after the walk however it ended, even when the dataframe had no data.
    ReadWhatForwardPlayLeft(dataframe, sequence, client);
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
        // Two 4-byte halves are needed for the swap. Where the crosspoint is absent or too short
        // the request is dropped, so the flag stays set only for banks whose halves did change
        // places.
        if (crosspoint == nullptr || crosspoint->StoredLength() < 8) {
            transition->m_swapArmed = 0;
            continue;
        }
        std::uint8_t* data = crosspoint->StoredData();
        // The first half is kept aside, since the move overwrites it: 01 02 03 04 05 06 07 08
        // becomes 05 06 07 08 01 02 03 04. Bytes after the eighth are not touched, and a second
        // swap would restore the first order.
        std::uint8_t program[4];
        std::memcpy(program, data, 4);
        std::memmove(data, data + 4, 4);
        std::memcpy(data + 4, program, 4);
    }
}

// A define memo without groups, and a relocating recall, reach every object that the dataframe gave.
void CMemoStateBuffer::RecallSelected(std::uint8_t recall, std::uint8_t drive, bool everyObject)
{
    // RecallPass has no parameters and takes both flags and the selector from m_pass, so they must
    // be stored before it is called.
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
            // Compares the whole memo, not only its cd, so banks in use by a default memory with
            // another co keep their entry.
            if (m_meInUse[static_cast<std::size_t>(bank)] == memo) {
                m_meInUse[static_cast<std::size_t>(bank)] = {};
            }
        }
    }
}

// Passes each record of the list through a chain of filters and recalls those that are left. A
// record that is turned down is skipped without being changed, and stays in the list until a
// release.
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
        // An automatic recall skips only the selection; the other conditions still hold. The
        // buffer must contain at least the head, because the size word and the first two bytes are
        // read below without a further check.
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
        // A purge mark or a length of 0 means that there is no state to hand to the object, even
        // though the record has a valid buffer.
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
        // With kEveryObject the test is passed over. With kOnlyBuses (2) a record stays if
        // IsXPointMEBus is true; with another value such as 1 it stays if that is false.
        if (m_pass.buses != kEveryObject && record->IsXPointMEBus() != (m_pass.buses == kOnlyBuses)) {
            if (sPrintDis != 0) {
                os::printf("CMemoStateBuffer::ProcessRecall: No RecallExtra for %p cd %02x co %02x: %s.\n",
                           static_cast<void*>(record), record->m_cdco.cd, record->m_cdco.co,
                           m_pass.buses == kOnlyBuses ? "buses only" : "buses held");
            }
            continue;
        }
        // The bank is taken from the recorded head, not from the record's own address. Its memory
        // is stopped before the default memory's state reaches the object.
        if (IsFullBankCd(record->m_pBuffer[0]) && m_pass.memo.cd == kDefaultMemoCd) {
            StopMEMemo(record->m_pBuffer[0]);
        }
        record->Recall(m_pass.recall, m_pass.drive, m_pass.memo, m_pass.memoState, m_pass.modifiers,
                       m_pass.sequence);
    }
}

// Puts a single field into the stored state of one object, then drives it through Dissolve rather
// than RecallPass. A null dataframe skips the loading, so the call works on the records that the
// list already holds. Every check that fails drops the field quietly, at most with a trace line,
// and the result is still 0.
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
    // Recall branches off to this method before it fills m_pass, so the fields needed on this path
    // are set here.
    m_pass.bankStopped = {};
    m_pass.memo = memo;
    m_pass.list = &list;
    if (dataframe != nullptr && dataframe->GetCdco() != nullptr) {
        const CDataBase* dataBase = CDataBase::FindInstance();
        const std::uint16_t memoApplication =
            application != 0 && dataBase != nullptr ? dataBase->GetApplication(memo) : 0;
        // Has to precede the Append below; the other way round it could give back the record just
        // taken for the same mask.
        list.Release(mask);
        // A copy, because relocation may change its cd. Selection is tested on the recorded
        // address, before that change.
        _TCmdDestObj object = *dataframe->GetCdco();
        bool excluded = false;
        // Membership of a define memo is kept in the object's record, so an object without one
        // counts as excluded. Find is used here so that the question alone does not create a
        // record.
        if (defineMemo != 0) {
            const CMemoStateCdco* known = m_records.Find(object.Word());
            excluded = known == nullptr || !known->IsInsideDefineMemo(mask);
        } else {
            m_pass.selectorCd = cd;
            m_pass.selectorCo = co;
            m_pass.mask = mask;
            excluded = !Selected(CMemoStateCdco(object), true);
        }
        // Only the cd is replaced, so the object keeps its co within the destination bank. A
        // destination above kLastBankCd leaves the address as recorded.
        if (relocate != 0 && memoState != nullptr && memoState->relocate != 0 && memo.cd == kDefaultMemoCd &&
            IsFullBankCd(object.cd) && memoState->defRelDestinationCd <= kLastBankCd) {
            object.cd = memoState->defRelDestinationCd;
        }
        // Uses the address after relocation, so the field lands in the destination bank's record.
        // Excluded objects get no record created for them.
        CMemoStateCdco* record = excluded ? nullptr : &m_records.FindOrCreate(object.Word());
        if (record != nullptr && application != 0) {
            const std::uint16_t objectApplication =
                record->m_pObject == nullptr ? 0xFFFF : record->m_pObject->GetApplication();
            // Three cases decide whether the object belongs to the memo. For a default memo the
            // object's application must equal memo.co: with co 3, an object of application 3 stays
            // and one of application 4 is dropped. For another memo, a bank object must have the
            // same cd, and any other object must share the memo's application.
            const bool outside = memo.cd == kDefaultMemoCd ? objectApplication != memo.co
                                 : IsFullBankCd(object.cd) ? object.cd != memo.cd
                                                           : objectApplication != memoApplication;
            record = outside ? nullptr : record;
        }
        const std::uint32_t offset = dataframe->GetOffset();
        const std::uint32_t length = dataframe->GetLength();
        // The offset counts from the state, which lies behind the head, so the head's size is
        // added: offset 96 and length 4 need 106 bytes. The sum is made in 64 bits because in 32
        // bits offset 0xFFFFFFF0 plus length 0x20 would wrap to a small number and pass.
        const bool fits = record != nullptr && record->m_pObject != nullptr && record->m_pBuffer != nullptr &&
                          record->m_pDescription != nullptr &&
                          static_cast<std::uint64_t>(record->m_stateBufferSize) >=
                              static_cast<std::uint64_t>(offset) + length + kStateBlockHeader;
        if (record != nullptr && !fits && sPrintInt != 0) {
            os::printf("CMemoStateBuffer::RecallTrack %p cd %02x co %02x no video object.\n",
                       static_cast<void*>(record), object.cd, object.co);
        }
        if (fits) {
            // The cast gives null when the node at this offset is missing or is no track, and the
            // checks below then refuse the field.
            auto* track = dynamic_cast<CMixDescrTrack*>(record->m_pDescription->GetSubtree(offset));
            const std::uint8_t* data = dataframe->GetKeyframeData();
            // The trackframe holds the field alone, and only a slice of the track's own length is taken.
            if (track != nullptr && CMixDescrNode::Tlid(track, tlid) && data != nullptr &&
                track->GetLength() == length &&
                dataframe->GetKeyframeDataSize() >= static_cast<int>(length)) {
                // Puts the record where Dissolve and Release, called further down, will find it.
                list.Append(record);
                std::memcpy(record->StoredData() + offset, data, length);
                if (sPrintInt != 0) {
                    os::printf(
                        "CMemoStateBuffer::RecallTrack %p cd %02x co %02x %04x %d (%04x %d) included.\n",
                        static_cast<void*>(record), object.cd, object.co, offset, length, track->GetOffset(),
                        track->GetLength());
                }
                if (prepare != 0) {
                    // Here object.cd is the bank after relocation, so the memory stopped is the
                    // one in the destination bank. The interpolation is prepared only after the
                    // new field has been copied in.
                    if (memo.cd == kDefaultMemoCd && IsFullBankCd(object.cd)) {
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
    // Dissolve walks the whole list of the sequence, so records held from earlier trackframes are
    // driven along with the one added above.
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

// Hands the interpolator to each record of the sequence, with the timeline that limits what it may
// move. Like RecallPass it walks a copy of the list, so a change to the list during the loop does
// not disturb the iteration.
CMemoStateBuffer& CMemoStateBuffer::Dissolve(const CSeqInterpolator& interpolator,
                                             CMemoStateBufferClient* /*client*/, CSequence* sequence)
{
    const std::uint32_t tlid = TimelineOf(sequence);
    if (sPrintDis != 0 || sPrintAtl != 0) {
        // The values 1000, 1000 serve only to show the interpolator's position in the trace; the
        // records get the interpolator itself.
        os::printf("CMemoStateBuffer::Dissolve %d tlid %d\n", interpolator.interpolate(1000, 1000),
                   static_cast<int>(tlid));
    }
    const std::vector<CMemoStateCdco*> records = m_access[sequence].Records();
    for (CMemoStateCdco* record : records) {
        record->Dissolve(tlid, &interpolator);
    }
    return *this;
}

// Passes the end of the transition on to the sequence's list. Unlike Release, it does not take the
// list out of m_access.
int CMemoStateBuffer::FinishTransition(CMemoStateBufferClient* /*client*/, CSequence* sequence,
                                       std::uint8_t done)
{
    m_access[sequence].FinishTransition(done);
    return 0;
}

int CMemoStateBuffer::Release(CMemoStateBufferClient* /*client*/, CSequence* sequence, std::uint32_t mask)
{
    // The list must give back its records for this mask while it is still reachable; only then is
    // the sequence taken out of m_access. References to the list obtained earlier should be
    // treated as ended.
    m_access[sequence].Release(mask);
    m_access -= sequence;
    return 0;
}

CMemoStateBuffer& CMemoStateBuffer::Forget(const CSequence* sequence)
{
    // Only the bits it was granted go: a record that a trackframe of it played may be held by another track.
    if (m_access.Has(sequence)) {
        CMemoStateAccessList& list = m_access[sequence];
        // Differs from Release in that the mask comes from the list itself, so the caller need not
        // know which bits the sequence held. Claimed has to be read before the list is removed.
        list.Release(list.Claimed());
        m_access -= sequence;
    }
    return *this;
}

}  // namespace mixer
