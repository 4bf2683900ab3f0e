// The memory state buffer's store: the states of the selected objects go into the entries of a new
// dataframe, each entry a 6-byte head (cd, co, size word) and the object's state.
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

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace mixer {
namespace {

constexpr std::uint8_t kBankMemoCo = 0x0E;
constexpr std::uint8_t kOperationModeKeyword = 2;
constexpr std::uint8_t kOperationStop = 0;
constexpr std::uint8_t kOperationEdit = 4;
// A capture must fit a keyframe that a memory file can give back.
constexpr int kLargestCapture = kMaxKeyframeData;

void StoreWord(std::uint8_t* at, std::uint32_t word)
{
    std::memcpy(at, &word, sizeof(word));
}

}  // namespace

// The slots that a capture writes into while a recall of another holder still works from them: a dissolve
// moves towards what such a slot holds and switches the rest from it at its end. The capture borrows them
// and gives each back as it was once the dataframe has its copy.
struct CMemoStateBuffer::BorrowedSlots
{
    explicit BorrowedSlots(std::uint32_t ownMask) : mask(ownMask) {}
    BorrowedSlots(const BorrowedSlots&) = delete;
    BorrowedSlots& operator=(const BorrowedSlots&) = delete;
    ~BorrowedSlots()
    {
        for (const auto& [record, bytes] : kept) {
            std::memcpy(record->m_pBuffer, bytes.data(), bytes.size());
        }
    }

    void Borrow(const CMemoStateCdco& record)
    {
        const bool heldByOthers = (record.m_access & ~mask) != 0;
        const bool known =
            std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return k.first == &record; });
        if (heldByOthers && !known) {
            kept.emplace_back(&record, std::vector<std::uint8_t>(
                                           record.m_pBuffer, record.m_pBuffer + record.m_stateBufferSize));
        }
    }

    std::uint32_t mask;
    std::vector<std::pair<const CMemoStateCdco*, std::vector<std::uint8_t>>> kept;
};

bool CMemoStateBuffer::Selected(const CMemoStateCdco& record, bool forRecall) const
{
    const _TCmdDestObj cdco = record.m_cdco;
    const std::uint8_t cd = m_pass.selectorCd;
    const std::uint8_t co = m_pass.selectorCo;
    const bool coMatches = co == kAnyCo || cdco.co == co;
    switch (cd) {
    case kAllBankObjects:
        return IsFullBankCd(cdco.cd) && coMatches;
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
    BorrowedSlots borrowed(mask);
    if (capture != 0) {
        total = CaptureSelected(list, relocationBank, borrowed);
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
    if (relocationBank > kLastBankCd || !IsFullBankCd(record.m_cdco.cd)) {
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
int CMemoStateBuffer::CaptureSelected(CMemoStateAccessList& list, std::uint8_t relocationBank,
                                      BorrowedSlots& borrowed)
{
    const auto captureInto = [&](CMemoStateCdco& record) {
        borrowed.Borrow(record);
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
        // The reference bank's own records are its own state: only a copy into another bank is retargeted.
        if (CMemoStateCdco* other = RelocationSource(*record, relocationBank);
            other != nullptr && other != record && other->StoredLength() > 0) {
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
        // The bytes of one track are copied only by a dataframe bound to one object; any other would take the
        // live state or the slot for a buffer of its own.
        if (dataframe->GetCdco() == nullptr) {
            return 0;
        }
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
        // Objects are not entered, so the cd/co is the object's own. Below a node that references share the
        // walk looks once, not on every path to it.
        walk.VisitThisSubtreeOnly();
        walk.Search([this, &records](CMixDescrPtr& at) {
            if (at.GetCdco() != nullptr) {
                CMemoStateCdco* record = DefineMemo(*at.GetCdco());
                if (record != nullptr && std::find(records.begin(), records.end(), record) == records.end()) {
                    records.push_back(record);
                }
            }
            return CMixDescrPtr::Verdict::GoOn;
        });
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
    // The stop gives back what the bank memory holds through a recall of its own, which sets up a pass
    // context of its own: the recall that stops it goes on with its own selection, mask and flags.
    const Pass saved = m_pass;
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
    m_pass = saved;
    m_pass.bankStopped[bank] = 1;
    return *this;
}

}  // namespace mixer
