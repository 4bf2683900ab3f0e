// What the sequence editor, the edit-list editor and the bank transfer change in a keyframe.

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/state_records/memo_state_cdco.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/elements/walk_index.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/keyframes/seq_trackframe.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"

#include <array>
#include <cstring>

namespace mixer {
namespace {

namespace Entry = KeyframeEntry;

constexpr std::uint8_t kModeTimesOnly = 5;

// The check bits of a keyframe of its own.
constexpr int kCheckOverrun = 0x81;
constexpr int kCheckHalfBank = 0x01;
// What the memories' check answers for a cd/co that names no video object.
constexpr int kCheckNoObject = 8;

constexpr std::uint8_t kBankOptionsCo = 0x40;

}  // namespace

int CheckRecordedState(_TCmdDestObj cdco, std::uint8_t* data, std::uint32_t length)
{
    CDataBase* const dataBase = CDataBase::FindInstance();
    CVideoObject* const object = dataBase != nullptr ? dataBase->GetVideoObject(cdco, true) : nullptr;
    if (object == nullptr) {
        return kCheckNoObject;
    }
    return object->CheckExtra(CVideoObject::Block(data, length), false);
}

CSeqDataframe& CSeqKeyframe::Modify(std::uint8_t mode, const CSeqKeyframe* from, const CSeqKeyframe* to,
                                    std::uint32_t transitionTime, std::uint32_t holdTime,
                                    std::uint8_t transitionType)
{
    if (mode != kModeTimesOnly) {
        DistributeKeyframeData();
        RestoreKeyframeData(0);
        std::uint8_t* entry = m_pKeyframeDataBuffer;
        for (int index = 0; index < m_videoObjectCount; ++index, entry += Entry::Size(entry)) {
            const std::uint32_t length = Entry::Length(entry);
            if (length == 0 || from == nullptr || to == nullptr) {
                continue;
            }
            const std::uint8_t* const before = from->GetKeyframeData(Entry::Cdco(entry), 1);
            const std::uint8_t* const after =
                before != nullptr ? to->GetKeyframeData(Entry::Cdco(entry), 1) : nullptr;
            if (after == nullptr || Entry::Length(before) != length || Entry::Length(after) != length ||
                std::memcmp(before + Entry::HeadSize, after + Entry::HeadSize, length) == 0) {
                continue;
            }
            if (sPrintTrk != 0) {
                DebugPrint("CSeqKeyframe::Modify: keyframe %d cd %02x co %02x size %d\n", m_keyframeNumber,
                           entry[0], entry[1], static_cast<int>(length));
            }
            // The object's tracks decide what the edit changes in the state image.
            const CMemoStateBuffer* const buffer = CMemoStateBuffer::GetInstance(0);
            const CMemoStateCdco* const record =
                buffer != nullptr ? buffer->DefineMemo(Entry::Cdco(entry)) : nullptr;
            if (record != nullptr) {
                record->Modify(entry + Entry::HeadSize, mode, before + Entry::HeadSize,
                               after + Entry::HeadSize, length);
                // A relative change adds to whatever this keyframe holds, and a merge of bytes can mix two
                // values: either may leave a value out of its range. The object sets its state right here, as
                // the next check of the register would, so that no recall drives such a value.
                CheckRecordedState(Entry::Cdco(entry), entry + Entry::HeadSize, length);
            }
        }
    }
    return CSeqDataframe::Modify(mode, from, to, transitionTime, holdTime, transitionType);
}

void CSeqKeyframe::ChangeKeyframeData(CSeqMemoIfc* memo, TSequenceObject& record)
{
    TraceCall("void CSeqKeyframe::ChangeKeyframeData (CMemo *, TSequenceObject &)");
    if (m_pNext != nullptr) {
        m_pNext->RestoreNextKeyframe(this, PLAY_FORWARD, 0);
    }
    if (m_pPrev != nullptr) {
        m_pPrev->RestoreNextKeyframe(this, PLAY_REVERSE, 0);
    }
    // What the keyframe recorded stays aside until the new capture has taken its place.
    std::uint8_t* const oldBuffer = m_pKeyframeDataBuffer;
    const int oldSize = m_dataBufferSize;
    const int oldCount = m_videoObjectCount;
    const int oldPurgedCdcos = m_purgedCdcos;
    const std::uint8_t oldPurged = m_purged;
    m_pKeyframeDataBuffer = nullptr;
    Empty();
    m_holdTime = record.holdTime;
    m_unscaledHoldTime = kUndetermined;
    Rescale();
    const int stored = memo != nullptr ? memo->Store(kDefineMemoObjects, this, 1) : 0;
    if (stored > 0 && m_pKeyframeDataBuffer == nullptr) {
        // A capture was made but not taken (too large for a memory file): the operator keeps the keyframe.
        m_pKeyframeDataBuffer = oldBuffer;
        m_dataBufferSize = oldSize;
        m_videoObjectCount = oldCount;
        m_purgedCdcos = oldPurgedCdcos;
        m_purged = oldPurged;
        return;
    }
    CStaticNode::Free(oldBuffer);
}

CSeqDataframe& CSeqKeyframe::ChangeData(int count, std::uint8_t* data)
{
    if (count <= 0 || data == nullptr) {
        return *this;
    }
    DistributeKeyframeData();
    RestoreKeyframeData(0);
    std::int64_t remaining = count;
    const std::uint8_t* given = data;
    // The lengths come from the editor: an entry counts only when it lies wholly inside what was sent.
    while (remaining >= Entry::HeadSize) {
        const std::int64_t size = Entry::HeadSize + std::int64_t{Entry::Length(given)};
        if (size > remaining) {
            break;
        }
        std::uint8_t* const mine = FindEntry(Entry::Cdco(given));
        if (mine != nullptr && Entry::SizeWord(mine) == Entry::SizeWord(given)) {
            std::memcpy(mine, given, static_cast<std::size_t>(size));
            // The editor's bytes may hold any value; the object sets what lies outside its range right here,
            // as the next check of the register would, before a recall drives it.
            CheckRecordedState(Entry::Cdco(mine), mine + Entry::HeadSize, Entry::Length(mine));
        }
        given += size;
        remaining -= size;
    }
    return *this;
}

CSequenceObject* CSeqKeyframe::CopyTrack(const CMixDescrPtr& subtree) const
{
    return CopyTrack(subtree, nullptr);
}

// The copy leaves this keyframe as it stands. A purged keyframe reads what it dropped from the keyframes
// before it for the copy alone: made whole and purged again for every copy, it would cost the track a purge
// each time, and a timeline gives each reference of a copied subtree a copy of its parent's track.
CSequenceObject* CSeqKeyframe::CopyTrack(const CMixDescrPtr& subtree, const CWalkIndex* index) const
{
    const _TCmdDestObj* const cdco = subtree.GetCdco();
    if (cdco == nullptr) {
        // A bank or group node: the whole keyframe.
        return CopyWhole(index);
    }
    const std::uint8_t* entry = FindEntry(*cdco);
    if (entry == nullptr && m_purged != 0 && FindPurged(*cdco) != nullptr) {
        entry = GetPurgedKeyframeData(*cdco, PLAY_FORWARD, index);
    }
    if (entry != nullptr && subtree.GetOffset() == kNoOffset) {
        auto* const copy = new CSeqKeyframe(m_pMemo, m_keyframeNumber, m_holdTime, entry,
                                            static_cast<std::uint16_t>(Entry::Size(entry)), 1, 0, 0);
        if (m_purged != 0) {
            // Made whole, the keyframe would hold the entry without the marks of its purge.
            copy->ClearMarks();
        }
        return copy;
    }
    const std::uint64_t end = std::uint64_t{subtree.GetOffset()} + subtree.GetLength();
    if (entry != nullptr && end <= Entry::Length(entry)) {
        return new CSeqTrackframe(m_pMemo, m_keyframeNumber, m_holdTime, *cdco, subtree.GetOffset(),
                                  entry + Entry::HeadSize + subtree.GetOffset(),
                                  static_cast<std::uint16_t>(subtree.GetLength()));
    }
    // The copied track keeps the keyframe's time where the keyframe does not hold it.
    return new CSeqWaitTime(m_pMemo, m_holdTime);
}

CSeqKeyframe* CSeqKeyframe::CopyWhole(const CWalkIndex* index) const
{
    if (m_purged == 0) {
        return new CSeqKeyframe(m_pMemo, m_keyframeNumber, m_holdTime, m_pKeyframeDataBuffer,
                                static_cast<std::uint16_t>(m_dataBufferSize), m_videoObjectCount,
                                m_purgedCdcos, m_purged);
    }
    // Made whole for the copy, with the purged buffer kept aside, which the keyframe then takes back.
    auto* const self = const_cast<CSeqKeyframe*>(this);
    std::uint8_t* const purgedBuffer = m_pKeyframeDataBuffer;
    const int purgedSize = m_dataBufferSize;
    const int purgedCount = m_videoObjectCount;
    const int purgedCdcos = m_purgedCdcos;
    const std::uint8_t purged = m_purged;
    if (index != nullptr) {
        self->RestoreKeyframeData(1, *index);
    } else {
        self->RestoreKeyframeData(1);
    }
    auto* const copy = new CSeqKeyframe(m_pMemo, m_keyframeNumber, m_holdTime, m_pKeyframeDataBuffer,
                                        static_cast<std::uint16_t>(m_dataBufferSize), m_videoObjectCount,
                                        m_purgedCdcos, m_purged);
    copy->ClearMarks();
    if (m_pKeyframeDataBuffer != purgedBuffer) {
        CStaticNode::Free(m_pKeyframeDataBuffer);
    }
    self->m_pKeyframeDataBuffer = purgedBuffer;
    self->m_dataBufferSize = purgedSize;
    self->m_videoObjectCount = purgedCount;
    self->m_purgedCdcos = purgedCdcos;
    self->m_purged = purged;
    return copy;
}

CSequenceObject* CSeqKeyframe::TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut)
{
    return TrackObjectClip(start, rest, cut, nullptr);
}

CSequenceObject* CSeqKeyframe::TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut,
                                               CWalkIndex* index)
{
    if (start > 0) {
        auto* const piece = new CSeqWaitTime(m_pMemo, m_holdTime - start - rest);
        if (cut != 0) {
            m_holdTime = start + rest;
        }
        return piece;
    }
    const bool wasPurged = m_purged != 0;
    if (wasPurged) {
        if (index != nullptr) {
            RestoreKeyframeData(0, *index);
        } else {
            RestoreKeyframeData(0);
        }
    }
    if (cut != 0) {
        if (rest > 0) {
            Append(new CSeqWaitTime(m_pMemo, rest), 0);
            m_holdTime -= rest;
        }
        Remove();
        return this;
    }
    auto* const copy = new CSeqKeyframe(*this);
    if (wasPurged && index != nullptr) {
        PurgeKeyframeData(*index);
        index->Refresh(*this);
    } else if (wasPurged) {
        PurgeKeyframeData();
    }
    copy->m_holdTime -= rest;
    return copy;
}

int CSeqKeyframe::Transfer(std::uint8_t sourceCd, std::uint8_t destCd, std::uint8_t remove,
                           std::uint32_t memoId)
{
    if (destCd >= kBankCount) {
        return 0;
    }
    DistributeKeyframeData();
    RestoreKeyframeData(0);
    if (m_pKeyframeDataBuffer == nullptr || m_dataBufferSize == 0) {
        return 0;
    }
    const int oldSize = m_dataBufferSize;
    const int oldCount = m_videoObjectCount;
    // Entries of the source bank move; with all banks as the source, those of the other banks go.
    const int removed = DropEntries([=](std::uint8_t* entry) {
        const std::uint8_t cd = entry[0];
        if (sourceCd < kBankCount && cd == sourceCd) {
            if (sPrintTrf != 0) {
                DebugPrint("CSeqKeyframe::Transfer: change cd:%x co:%x sourceCd:%x destCd:%x\nremove:%d "
                           "defineMemoId:%x\n",
                           cd, entry[1], sourceCd, destCd, remove, static_cast<unsigned>(memoId));
            }
            entry[0] = destCd;
            return false;
        }
        if (sourceCd < kBankCount || remove == 0 || cd >= kBankCount || cd == destCd) {
            return false;
        }
        if (sPrintTrf != 0) {
            DebugPrint("CSeqKeyframe::Transfer: remove cd:%x co:%x sourceCd:%x destCd:%x\nremove:%d "
                       "defineMemoId:%x\n",
                       cd, entry[1], sourceCd, destCd, remove, static_cast<unsigned>(memoId));
        }
        return true;
    });
    if (sPrintTrf != 0) {
        DebugPrint("CSeqKeyframe::Transfer:  oldBufferSize:%d removeSize:%d\noldNumObj:%d numRemoveObj:%d\n",
                   oldSize, removed, oldCount, oldCount - m_videoObjectCount);
    }
    if (removed > 0) {
        ShrinkTo(m_dataBufferSize);
        if (sPrintTrf != 0) {
            DebugPrint("CSeqKeyframe::Transfer:  newBufferSize:%d newNumObj:%d\n", m_dataBufferSize,
                       m_videoObjectCount);
        }
    }
    return 0;
}

int CSeqKeyframe::Check(std::uint8_t /*flag*/)
{
    // Which of each bank's transition and options objects the keyframe records.
    std::array<std::uint8_t, kBankCount> noted{};
    constexpr std::uint8_t kTransi = 1;
    constexpr std::uint8_t kOptions = 2;
    const auto note = [&noted](_TCmdDestObj cdco) {
        if (cdco.cd >= kBankCount) {
            return;
        }
        if (cdco.co == BankCo::Transi) {
            noted[cdco.cd] |= kTransi;
        } else if (cdco.co == kBankOptionsCo) {
            noted[cdco.cd] |= kOptions;
        }
    };
    int bits = 0;
    const std::int64_t listSize = m_purged != 0 ? Entry::PurgedItemSize * std::int64_t{m_purgedCdcos} : 0;
    std::int64_t at = 0;
    for (int index = 0; index < m_videoObjectCount; ++index) {
        const std::int64_t left = m_dataBufferSize - at - Entry::HeadSize - listSize;
        if (m_pKeyframeDataBuffer == nullptr || left < 0 ||
            Entry::Length(m_pKeyframeDataBuffer + at) > left) {
            return bits | kCheckOverrun;
        }
        std::uint8_t* const entry = m_pKeyframeDataBuffer + at;
        note(Entry::Cdco(entry));
        // Each object checks its own stored state; the flag has no meaning for them.
        bits |= CheckRecordedState(Entry::Cdco(entry), entry + Entry::HeadSize, Entry::Length(entry));
        at += Entry::Size(entry);
    }
    if (m_purged != 0) {
        if (at + listSize > m_dataBufferSize) {
            return bits | kCheckOverrun;
        }
        const std::uint8_t* item = m_pKeyframeDataBuffer + at;
        for (int index = 0; index < m_purgedCdcos; ++index, item += Entry::PurgedItemSize) {
            note({item[0], item[1]});
        }
    }
    for (const std::uint8_t bank : noted) {
        if (bank == kTransi || bank == kOptions) {
            return bits | kCheckHalfBank;
        }
    }
    return bits;
}

}  // namespace mixer
