/*
 * Moves one video object's state between its live block, its slot and the object. A recall hands
 * the slot's state to the object in one go. A dissolve takes two steps: PrepareInterpolation pairs
 * live values with the slot's and brings the moving tracks to the front, then Dissolve steps them
 * field by field and has the object drive the result. Dissolve relies on that order and on the
 * values prepared in the tracks. The access bits decide which mask may hold the record meanwhile.
 */
#include "mixer/recall/memories/state_records/memo_state_cdco.h"

#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/core/objects/recall_modifiers.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/recall/memories/shell/memo_trace.h"
#include "mixer/recall/memories/state_records/memo_state_kinds.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_trace.h"
#include "mixer/recall/mix_description/nodes/mix_descr_track.h"
#include "mixer/recall/sequences/seq_interpolator.h"
#include "platform/io/console.h"

#include <cstring>

namespace mixer {
namespace {

// The children of a video object's node are its tracks.
// A track that reaches past `limit` bytes belongs to another object's layout (the editor can move a track of
// any tree below an object): neither image holds it.
CMixDescrTrack* TrackOf(CMixDescrNode* node, std::uint32_t limit = kNoOffset)
{
    if (node == nullptr || node->GetOffset() == kNoOffset || CMixDescrNode::IsReference(node)) {
        return nullptr;
    }
    // The sum is made in 64 bits so that a large offset cannot wrap round and pass. With a limit
    // of 12, a track of 2 bytes at offset 10 fits and one at 11 does not.
    if (std::uint64_t{node->GetOffset()} + node->GetLength() > limit) {
        return nullptr;
    }
    return static_cast<CMixDescrTrack*>(node);
}

std::uint32_t ImageLimit(int stateLength)
{
    // A record without a buffer size has a state length of 0 - 6 = -6. Cast as it is, that would
    // be a huge limit that lets tracks through; clamped to 0 it admits none that has bytes.
    return static_cast<std::uint32_t>(std::max(stateLength, 0));
}

bool WholeRecall(std::uint32_t tlid)
{
    return tlid == 0 || tlid == kAnyId;
}

}  // namespace

CMemoStateCdco::CMemoStateCdco(_TCmdDestObj cdco) : m_cdco(cdco) {}

std::unique_ptr<CMemoStateCdco> CMemoStateCdco::Make(_TCmdDestObj cdco)
{
    // The special kinds exist for bank objects alone; the same co under a higher cd gets the plain
    // record, as does a bank co that matches no case.
    if (cdco.cd <= kLastBankCd) {
        switch (cdco.co) {
        case kTransitionCo:
            return std::make_unique<CMemoStateCdcoTransition>(cdco);
        case kFirstWipeCo:
        case kFirstWipeCo + 1:
            return std::make_unique<CMemoStateCdcoWipe>(cdco);
        case kCrosspointBusCo:
            return std::make_unique<CMemoStateCdcoXPointMEBus>(cdco);
        case kMaskBusCo:
            return std::make_unique<CMemoStateCdcoMaskBus>(cdco);
        default:
            if (cdco.co >= kFirstKeyCo && cdco.co < kFirstKeyCo + kKeyers) {
                return std::make_unique<CMemoStateCdcoKey>(cdco);
            }
        }
    }
    return std::make_unique<CMemoStateCdco>(cdco);
}

void CMemoStateCdco::SetDefineMemo(CMemoStateCdco* record, std::uint32_t mask)
{
    if (record != nullptr) {
        // Replaces the whole membership mask, where AddDefineMemo and RemoveDefineMemo change
        // single bits.
        record->m_defineMemo = mask;
    }
}

std::uint32_t CMemoStateCdco::GetDefineMemo(const CMemoStateCdco* record)
{
    return record == nullptr ? 0 : record->m_defineMemo;
}

bool CMemoStateCdco::Access(std::uint32_t mask)
{
    if (mask == 0) {
        return true;
    }
    // A single held bit outside the mask refuses the whole request and changes nothing. With 0x1
    // held, asking for 0x3 is granted and leaves 0x3; asking for 0x2 is refused.
    if ((m_access & ~mask) != 0) {
        return false;
    }
    m_access |= mask;
    return true;
}

_TCmdDestObj CMemoStateCdco::ObjectCdco() const
{
    return m_pObject == nullptr ? _TCmdDestObj{} : m_pObject->GetCmdDestObj();
}

std::uint32_t CMemoStateCdco::StoredSizeWord() const
{
    std::uint32_t word = 0;
    if (m_pBuffer != nullptr) {
        // The size word starts at byte 2 of the slot, so it is copied rather than read through a
        // pointer that may be misaligned. Without a slot the word is 0, which reads as no state.
        std::memcpy(&word, m_pBuffer + 2, sizeof(word));
    }
    return word;
}

std::int32_t CMemoStateCdco::StoredLength() const
{
    // With the top bit set, as in 0x80000010, the length is negative. Store then writes nothing
    // and Recall passes an empty state, so neither takes the word for a size.
    return static_cast<std::int32_t>(StoredSizeWord());
}

void CMemoStateCdco::SetStoredSizeWord(std::uint32_t word)
{
    if (m_pBuffer != nullptr) {
        std::memcpy(m_pBuffer + 2, &word, sizeof(word));
    }
}

int CMemoStateCdco::Store(_TCmdDestObj target, std::uint8_t retarget, std::uint8_t*& out, int& remaining,
                          int& count)
{
    const std::int32_t length = StoredLength();
    // The head counts too: a state of 20 bytes needs 26 remaining. A refusal leaves out, remaining
    // and count as they were, so the caller can still work out the bytes written from what
    // remains.
    if (length < 1 || remaining < length + kStateBlockHeader) {
        return 0;
    }
    std::memcpy(out, m_pBuffer, static_cast<std::size_t>(length + kStateBlockHeader));
    // The copied head carries the slot's own address. Only the copy is renamed, so the slot stays
    // valid for its own object.
    if (retarget != 0) {
        out[0] = target.cd;
        out[1] = target.co;
    }
    out += length + kStateBlockHeader;
    remaining -= length + kStateBlockHeader;
    ++count;
    return 0;
}

int CMemoStateCdco::Recall(std::uint8_t recallExtra, std::uint8_t drive, _TCmdDestObj target,
                           const TMemo* /*memo*/, CRecallModifiers* modifiers, CSequence* /*sequence*/)
{
    if (m_pObject == nullptr) {
        return 0;
    }
    if (recallExtra != 0) {
        if (sPrintDis != 0) {
            os::printf("CMemoStateBuffer::ProcessRecall: RecallExtra for %p cdco %04x.\n",
                       static_cast<void*>(this), Key());
        }
        const std::int32_t length = std::max(StoredLength(), 0);
        const ByteSpan state(StoredData(), static_cast<std::size_t>(length));
        const std::uint16_t word = modifiers == nullptr ? 0 : static_cast<std::uint16_t>(*modifiers);
        // A result of 0 or less skips the drive below, so the object is not driven from a state it
        // did not take.
        if (m_pObject->RecallExtraFrom(state, word, target) <= 0) {
            return 0;
        }
    }
    if (drive != 0) {
        m_pObject->DriveState();
    }
    return 0;
}

int CMemoStateCdco::PrepareInterpolation(std::uint32_t tlid, std::uint32_t /*direction*/,
                                         std::uint8_t fromBuffer)
{
    CMixDescrNode* node = m_pDescription == nullptr ? nullptr : m_pDescription->GetSubtree(false);
    if (node == nullptr || m_pObject == nullptr || m_pBuffer == nullptr || m_pState == nullptr) {
        return 0;
    }
    m_pObject->StartInterpolation(0);
    // Marks the place in front of which the next moving track is put. With A still and B and C
    // moving, it stays at A while both go ahead of it; it steps on only when the track it marks
    // moves itself.
    CMixDescrNode* first = node;
    int moving = 0;
    while (node != nullptr) {
        // Taken before the body, because rearranging may relink this node and the walk would lose
        // its place.
        CMixDescrNode* const next = node->GetNext();
        CMixDescrTrack* const track = TrackOf(node, ImageLimit(StateLength()));
        if (track != nullptr && CMixDescrNode::Tlid(node, tlid)) {
            // When fromBuffer is set, the slot serves as both images; otherwise the live state is
            // the start. The Included test below depends on this pairing.
            track->Interpolate(fromBuffer != 0 ? StoredData() : m_pState, StoredData());
            if (track->Included()) {
                ++moving;
                if (sPrintInt != 0) {
                    os::printf(
                        "CMemoStateCdco::PrepareInterpolation %p cd %02x co %02x keyw %d index %d begin %d "
                        "end %d\n",
                        static_cast<void*>(this), m_cdco.cd, m_cdco.co, track->Keyword(), track->Index(),
                        track->EndValue() - track->Increment(), track->EndValue());
                }
                // A whole dissolve stops at the first track that does not move: gather the moving ones first.
                if (WholeRecall(tlid) && node != first) {
                    m_pDescription->RearrangeSubtree(node, first);
                } else {
                    first = node->GetNext();
                }
            }
        }
        node = next;
    }
    return moving;
}

int CMemoStateCdco::Dissolve(std::uint32_t tlid, const CSeqInterpolator* interpolator)
{
    return DissolveTracks(tlid, interpolator, [](const CMixDescrTrack&) { return false; });
}

int CMemoStateCdco::DissolveTracks(std::uint32_t tlid, const CSeqInterpolator* interpolator,
                                   FunctionRef<bool(const CMixDescrTrack&)> skip)
{
    CMixDescrNode* node = m_pDescription == nullptr ? nullptr : m_pDescription->GetSubtree(false);
    if (node == nullptr || interpolator == nullptr || m_pObject == nullptr || m_pBuffer == nullptr ||
        m_pState == nullptr) {
        return 0;
    }
    if (sPrintDis != 0) {
        os::printf("CMemoStateBuffer::ProcessDissolve %p cd %02x co %02x.\n", static_cast<void*>(this),
                   m_cdco.cd, m_cdco.co);
    }
    const bool whole = WholeRecall(tlid);
    // Every value of the field is in place before the object hears of any, so that a drive that reads two of
    // them, such as a key's clean-up and density, never meets one a step behind the other.
    m_fieldKeywords.clear();
    bool interpolated = false;
    for (; node != nullptr; node = node->GetNext()) {
        CMixDescrTrack* const track = TrackOf(node, ImageLimit(StateLength()));
        if (track == nullptr) {
            continue;
        }
        // PrepareInterpolation has put the moving tracks first, so the rest can be left out at
        // once. A dissolve of a single tlid is not rearranged and has to look at each node.
        if (whole && !track->Included()) {
            break;
        }
        if (!CMixDescrNode::Tlid(node, tlid)) {
            continue;
        }
        // Without interpolation a still track of the chosen tlid goes on, so that the copy from
        // the slot below can switch it.
        if (!track->Included() && interpolator->InterpolateAllowed() != 0) {
            continue;
        }
        if (skip(*track)) {
            continue;
        }
        if (interpolator->InterpolateAllowed() != 0) {
            std::int16_t before = 0;
            // Read for the trace, before Interpolate overwrites the live value.
            std::memcpy(&before, m_pState + track->GetOffset(), sizeof(before));
            const int value = track->Interpolate(m_pState, interpolator);
            // The slot follows the live value in each field, so it no longer holds the target; the
            // step above works from what the track prepared.
            track->CopyTrack(StoredData(), m_pState, -1);
            interpolated = true;
            if (sPrintDis != 0 || sPrintAtl != 0) {
                os::printf(
                    "CMemoStateBuffer::ProcessDissolve %p cd %02x co %02x keyword %02x value %d (%d).\n",
                    static_cast<void*>(this), m_cdco.cd, m_cdco.co, track->Keyword(), value, before);
            }
        } else if (interpolator->RecallAllowed() != 0) {
            track->CopyTrack(m_pState, StoredData(), -1);
        }
        m_fieldKeywords.push_back(track->Keyword());
    }
    if (interpolated) {
        // Each track rounds by itself, so values that the object ties together can come apart by a step.
        const auto length = static_cast<std::size_t>(ImageLimit(StateLength()));
        m_pObject->TieInterpolated(CVideoObject::Block(m_pState, length), true);
        m_pObject->TieInterpolated(CVideoObject::Block(StoredData(), length), false);
    }
    bool pendingDrive = false;
    for (const std::uint8_t keyword : m_fieldKeywords) {
        // Keyword 0 cannot be sent as a message and asks for a full drive instead. In a whole
        // dissolve that drive also covers the keywords after it: 5, 0, 7 gives a message for 5 and
        // then one DriveState. For a single tlid, 7 still gets its own message before the
        // DriveState.
        if ((!pendingDrive || !whole) && interpolator->driveAllowed() != 0 && keyword != 0) {
            // The object drives and answers this one keyword, as if a panel had set it.
            CVideoObjectMsg msg;
            msg.tCdCo = ObjectCdco();
            msg.keyword = keyword;
            msg.bfd = {.feedbackMulticast = true, .drive = true, .fromMemo = true};
            m_pObject->ParseMessage(msg);
        } else {
            pendingDrive = true;
        }
    }
    // The permission is tested again because a forbidden drive also ends up as pending above.
    if (pendingDrive && interpolator->driveAllowed() != 0) {
        if (sPrintDis != 0 || sPrintRcl != 0) {
            os::printf("CMemoStateBuffer::Dissolve DriveState\n");
        }
        m_pObject->DriveState();
    }
    if (sPrintDis != 0) {
        os::printf("CMemoStateBuffer::ProcessDissolve end.\n");
    }
    return 0;
}

std::string CMemoStateCdco::ShowText() const
{
    // The address shown is the object's own, not m_cdco; a record without an object shows a
    // default one.
    const _TCmdDestObj object = ObjectCdco();
    return os::format(
        "%02x %02x: obj %p, state %p, buffer %p, size %5d, \n           memo %08x, appl %08x, access "
        "%08x\n",
        object.cd, object.co, static_cast<void*>(m_pObject), static_cast<void*>(m_pState),
        static_cast<void*>(m_pBuffer), m_stateBufferSize, m_defineMemo, m_application, m_access);
}

void CMemoStateCdco::Show() const
{
    os::print(ShowText());
}

const CMemoStateCdco& CMemoStateCdco::Modify(std::uint8_t* data, std::uint8_t mode,
                                             const std::uint8_t* oldImage, const std::uint8_t* newImage,
                                             std::uint32_t length) const
{
    if (m_pDescription != nullptr) {
        m_pDescription->Modify(data, mode, oldImage, newImage, length);
    }
    return *this;
}

const CMemoStateCdco& CMemoStateCdco::Modify(std::uint8_t* data, std::uint32_t offset, std::uint8_t mode,
                                             const std::uint8_t* oldImage, const std::uint8_t* newImage,
                                             std::uint32_t length) const
{
    if (m_pDescription == nullptr) {
        return *this;
    }
    CMixDescrTrack* track = TrackOf(m_pDescription->GetSubtree(offset));
    // The track must end inside the images: at offset 100 with 4 bytes it needs a length of at
    // least 104. Otherwise, or with no track there, the data stays unchanged.
    if (track != nullptr && std::uint64_t{offset} + track->GetLength() <= length) {
        track->Modify(data, mode, oldImage, newImage);
    }
    return *this;
}

}  // namespace mixer
