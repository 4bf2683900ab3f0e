#include "mixer/recall/memories/state_records/memo_state_kinds.h"

#include "mixer/core/objects/recall_modifiers.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/shell/memo_trace.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_track.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/video/transition/object/transi.h"
#include "mixer/video/transition/state/transi_state.h"
#include "mixer/video/wipe/object/wipe_state.h"
#include "platform/io/console.h"

#include <cstring>

namespace mixer {
namespace {

// The first byte of a bank output as a source.
constexpr std::uint8_t kFirstBankOutput = 160;
constexpr std::uint8_t kLastBankOutput = 223;

constexpr std::uint32_t kReversePlay = 0x80000000;
constexpr std::int32_t kFullAmount = 32767;

// The components of a transition that this kind treats apart.
constexpr std::uint16_t kInterpolatedBackground = 1;
constexpr std::uint16_t kSecondBackground = 2;
constexpr std::uint16_t kWholeTransition = 15;
constexpr std::uint16_t kOwnDirectionComponents = 0x6078;  // 3 to 6, 13 and 14

constexpr std::uint16_t Bit(unsigned component)
{
    return component < 16 ? static_cast<std::uint16_t>(1U << component) : 0;
}

bool OwnDirection(unsigned component)
{
    return (kOwnDirectionComponents & Bit(component)) != 0;
}

// Strictly between the ends of a transition.
bool Between(std::int32_t amount)
{
    return amount >= 1 && amount <= kFullAmount - 1;
}

template <typename Value>
Value Load(const std::uint8_t* state, std::size_t offset)
{
    Value value{};
    std::memcpy(&value, state + offset, sizeof(value));
    return value;
}

constexpr std::size_t kRotAngle = offsetof(_TWipe, rotationAngle);
constexpr std::size_t kRotOn = offsetof(_TWipe, rotationOn);
constexpr std::size_t kRotMode = offsetof(_TWipe, rotationMode);
static_assert(kRotAngle == 42 && kRotOn == 110 && kRotMode == 134);

bool Rotates(const std::uint8_t* state)
{
    return state[kRotOn] != 0 && state[kRotMode] != 0;
}

constexpr std::size_t kAmounts = offsetof(_TTransi, videoComponentAmount);
constexpr std::size_t kInterpolateFlag = offsetof(_TTransi, interpolateComponentMe);
constexpr std::size_t kDirections = offsetof(_TTransi, transitionDirection);
constexpr std::size_t kLayered = offsetof(_TTransi, layered);
constexpr std::size_t kPgmPstSwapped = offsetof(_TTransi, pgmPstSwapped);
static_assert(kAmounts == 6 && kInterpolateFlag == 138 && kDirections == 172 && kLayered == 190 &&
              kPgmPstSwapped == 230);

// Older, shorter records hold all of these too.
constexpr int kTransiFieldsRead = static_cast<int>(kLayered + 1);

std::int32_t AmountIn(const std::uint8_t* state, unsigned component)
{
    return Load<std::int16_t>(state, kAmounts + 2 * component);
}

// Calls `step` for each integer track of the subtree that belongs to the timeline. A step may move the
// track within the subtree.
template <typename Step>
void ForTracksOfTimeline(CMixDescrNode* head, std::uint32_t tlid, int stateLength, Step step)
{
    for (CMixDescrNode* node = head; node != nullptr;) {
        CMixDescrNode* const following = node->GetNext();
        auto* track = dynamic_cast<CMixDescrTrackInt16*>(node);
        // A track moved here from a larger object reaches past both images.
        const bool fits = track != nullptr &&
                          std::int64_t{track->GetOffset()} + track->GetLength() <= std::int64_t{stateLength};
        if (fits && CMixDescrNode::Tlid(node, tlid)) {
            step(*track);
        }
        node = following;
    }
}

// Primes the run between the two amounts and writes its end into the stored image.
void RunFromTo(CMixDescrTrackInt16& track, std::int32_t begin, std::int32_t end, std::uint8_t* stored)
{
    track.Interpolate(static_cast<std::int16_t>(begin), static_cast<std::int16_t>(end));
    track.Interpolate(stored, nullptr);
}

// A component with a direction of its own runs from its end to the other, or on from where it stands.
void RunOwnDirection(CMixDescrTrackInt16& track, const std::uint8_t* live, std::uint8_t* stored, bool reverse)
{
    const unsigned component = track.Index();
    std::int32_t begin = AmountIn(live, component);
    std::int32_t end = AmountIn(stored, component);
    const std::uint8_t liveDirection = live[kDirections + component];
    if (liveDirection == 0) {
        begin = Between(begin) ? begin : kFullAmount;
        end = Between(end) ? end : 0;
        begin -= reverse ? 2 : 0;
        RunFromTo(track, begin, end, stored);
    } else if (liveDirection == 1) {
        begin = Between(begin) ? begin : 0;
        end = Between(end) ? end : kFullAmount;
        begin += reverse ? 2 : 0;
        RunFromTo(track, begin, end, stored);
    }
}

}  // namespace

// The components of a transition that change between the live and the stored state.
struct CMemoStateCdcoTransition::TransiChanges
{
    // Changing among the components that the transition's next selection holds.
    std::uint16_t selectedChanging = 0;
    // Running on their own; the bit of the whole transition when it runs as one.
    std::uint16_t individual = 0;
    // Standing between the ends and moving to another amount.
    std::uint16_t amountMoving = 0;
};

// Which components change between the live and the stored state, and which of them run on their own rather
// than with the transition as a whole.
CMemoStateCdcoTransition::TransiChanges
CMemoStateCdcoTransition::ChangingComponents(CMixDescrNode* head, std::uint32_t tlid,
                                             const std::uint8_t* live, const std::uint8_t* stored,
                                             bool reverse) const
{
    const std::uint16_t next = Load<std::uint16_t>(reverse ? stored : live, 0);
    TransiChanges changes;
    ForTracksOfTimeline(head, tlid, StateLength(), [&](CMixDescrTrackInt16& track) {
        const unsigned component = track.Index();
        if (component == kInterpolatedBackground) {
            if (stored[kInterpolateFlag] != live[kInterpolateFlag]) {
                changes.selectedChanging |= Bit(kInterpolatedBackground) | Bit(kSecondBackground);
            }
            return;
        }
        if (!OwnDirection(component)) {
            return;
        }
        const bool directionChanges = live[kDirections + component] != stored[kDirections + component];
        const std::int32_t liveAmount = AmountIn(live, component);
        const std::int32_t storedAmount = AmountIn(stored, component);
        const bool amountChanges =
            !directionChanges && liveAmount != storedAmount && (Between(liveAmount) || Between(storedAmount));
        if (!directionChanges && !amountChanges) {
            return;
        }
        ((next & Bit(component)) != 0 ? changes.selectedChanging : changes.individual) |= Bit(component);
        if (amountChanges) {
            changes.amountMoving |= Bit(component);
        }
    });
    if (changes.selectedChanging == next || (changes.selectedChanging & Bit(kInterpolatedBackground)) != 0) {
        changes.individual |= Bit(kWholeTransition);
        changes.selectedChanging &= static_cast<std::uint16_t>(~Bit(kInterpolatedBackground));
    } else {
        changes.individual |= changes.selectedChanging;
    }
    return changes;
}

bool SetMEToBlack(_TVideoInputNumber& source)
{
    if (source.input < kFirstBankOutput || source.input > kLastBankOutput) {
        return false;
    }
    source = {};
    std::memset(static_cast<void*>(&source), 0, sizeof(source));
    return true;
}

void CMemoStateCdcoTransition::SwapBank(bool presetOn)
{
    if (auto* transi = dynamic_cast<CTransi*>(m_pObject); transi != nullptr) {
        transi->SwapPgmPst(presetOn);
    }
}

int CMemoStateCdcoTransition::Recall(std::uint8_t recallExtra, std::uint8_t drive, _TCmdDestObj target,
                                     const TMemo* memo, CRecallModifiers* modifiers, CSequence* sequence)
{
    if (recallExtra != 0 && (modifiers == nullptr || !modifiers->Has(CRecallModifiers::Dataframe))) {
        // A sequence that plays its first transition of no duration counts as not playing.
        const std::uint8_t playing = sequence != nullptr && !sequence->IsPlayingFirstZeroTransition() ? 1 : 0;
        SwapPgmPst(playing, memo == nullptr ? 0 : memo->bgdXptDisable);
    }
    return CMemoStateCdco::Recall(recallExtra, drive, target, memo, modifiers, sequence);
}

void CMemoStateCdcoTransition::SwapPgmPst(std::uint8_t playing, std::uint8_t xptDisable)
{
    if (playing == 0 || xptDisable == 0 || m_pBuffer == nullptr || m_pState == nullptr) {
        return;
    }
    const std::int32_t length = StoredLength();
    const std::size_t swappedAt = HasOldTransiLayout(static_cast<std::size_t>(std::max(length, 0)))
                                      ? kPgmPstSwapped - 1
                                      : kPgmPstSwapped;
    if (length <= static_cast<std::int32_t>(swappedAt) || length <= static_cast<std::int32_t>(kLayered)) {
        return;
    }
    const std::uint8_t* stored = StoredData();
    if (stored[kLayered] == 0 && stored[swappedAt] != m_pState[kPgmPstSwapped]) {
        SwapBank(false);
    }
}

void CMemoStateCdcoTransition::FinishTransition(std::uint8_t done)
{
    if (done == 0 || m_pBuffer == nullptr || m_pObject == nullptr) {
        return;
    }
    if (StoredLength() < static_cast<std::int32_t>(kAmounts + 2 * kSecondBackground + 2)) {
        return;
    }
    if (AmountIn(StoredData(), kSecondBackground) == kFullAmount) {
        SwapBank(false);
        m_pObject->DriveState();
    }
}

int CMemoStateCdcoTransition::PrepareInterpolation(std::uint32_t tlid, std::uint32_t direction,
                                                   std::uint8_t fromBuffer)
{
    // The amount that forward play shows on the keyframe, told for this preparation only.
    const std::optional<std::int32_t> target = direction == kReversePlay ? m_reverseTarget : std::nullopt;
    m_reverseTarget.reset();
    if (fromBuffer != 0) {
        // A cut backwards onto a keyframe, at the start of a reverse play or through a transition of no
        // length, shows what forward play shows there.
        if (target && m_pBuffer != nullptr && StoredLength() >= kTransiFieldsRead) {
            const auto amount = static_cast<std::int16_t>(*target);
            std::memcpy(StoredData() + kAmounts + 2 * kWholeTransition, &amount, sizeof(amount));
        }
        return CMemoStateCdco::PrepareInterpolation(tlid, direction, fromBuffer);
    }
    CMixDescrNode* const head = m_pDescription == nullptr ? nullptr : m_pDescription->GetSubtree(false);
    // Both images must hold every field that is read below.
    if (head == nullptr || m_pObject == nullptr || m_pBuffer == nullptr || m_pState == nullptr ||
        StoredLength() < kTransiFieldsRead || StateLength() < kTransiFieldsRead) {
        return 0;
    }
    m_pObject->StartInterpolation(0);
    const bool reverse = direction == kReversePlay;
    const TransiChanges changes = ChangingComponents(head, tlid, m_pState, StoredData(), reverse);
    m_runTarget = target;

    int moving = 0;
    std::uint16_t gathered = 0;
    CMixDescrNode* first = head;
    const bool whole = tlid == 0 || tlid == kAnyId;
    ForTracksOfTimeline(head, tlid, StateLength(), [&](CMixDescrTrackInt16& track) {
        const std::uint16_t bit = Bit(track.Index());
        InterpolateTrack(track, changes, reverse);
        if (!track.Included() || (gathered & bit) != 0) {
            return;
        }
        ++moving;
        if (sPrintInt != 0) {
            os::printf(
                "Include CMemoStateCdco::PrepareInterpolation transi %p cd %02x co %02x keyw %d index %d "
                "begin %d end %d\n",
                static_cast<void*>(this), m_cdco.cd, m_cdco.co, track.Keyword(), track.Index(),
                track.EndValue() - track.Increment(), track.EndValue());
        }
        if (!whole) {
            return;
        }
        gathered |= bit;
        if (&track != first) {
            m_pDescription->RearrangeSubtree(&track, first);
        } else {
            first = first->GetNext();
        }
    });
    return moving;
}

bool CMemoStateCdcoTransition::RunsWhole(std::uint32_t tlid, const std::uint8_t* from, int fromLength,
                                         const std::uint8_t* to, int toLength) const
{
    CMixDescrNode* const head = m_pDescription == nullptr ? nullptr : m_pDescription->GetSubtree(false);
    if (head == nullptr || from == nullptr || to == nullptr || fromLength < kTransiFieldsRead ||
        toLength < kTransiFieldsRead || StateLength() < kTransiFieldsRead) {
        return false;
    }
    return (ChangingComponents(head, tlid, from, to, false).individual & Bit(kWholeTransition)) != 0;
}

// How one track of the transition runs from the live state to the stored one.
void CMemoStateCdcoTransition::InterpolateTrack(CMixDescrTrackInt16& track, const TransiChanges& changes,
                                                bool reverse)
{
    const std::uint8_t* const live = m_pState;
    std::uint8_t* const stored = StoredData();
    const unsigned component = track.Index();
    const std::uint16_t bit = Bit(component);
    const bool alone = (changes.individual & bit) != 0;
    if (alone && (changes.amountMoving & bit) != 0) {
        track.Interpolate(live, stored);
    } else if (alone && component == kWholeTransition) {
        RunWholeTransition(track, changes, reverse);
    } else if (alone && OwnDirection(component)) {
        RunOwnDirection(track, live, stored, reverse);
    } else if (!alone && OwnDirection(component)) {
        track.Interpolate(live, live);
    } else if (reverse && component == kWholeTransition && m_runTarget &&
               *m_runTarget != AmountIn(stored, kWholeTransition)) {
        // Backwards the mix goes to what forward play shows on the keyframe, which a whole transition that
        // forward play ran into it leaves at its start.
        RunFromTo(track, AmountIn(live, kWholeTransition), *m_runTarget, stored);
    } else {
        track.Interpolate(live, stored);
    }
}

// Where a whole transition that runs forward starts: from the mix on air where it stands part of the way,
// otherwise from the start. A mix at the far end is a transition that finished without being put back,
// as one whose switch point lies inside it leaves it: the keyframe it ran into was taken at the switch
// point and nothing took the rest of the run back to the start. The track's own begin is the begin of
// an earlier run and says nothing of where the mix stands now.
std::int32_t CMemoStateCdcoTransition::FromWhereTheMixStands() const
{
    const std::int32_t live = AmountIn(m_pState, kWholeTransition);
    return Between(live) ? live : 0;
}

// The whole transition runs to the far end from where it stands; one that starts at the far end with the
// second background changing swaps program and preset, at once forward, after the run in reverse.
void CMemoStateCdcoTransition::RunWholeTransition(CMixDescrTrackInt16& track, const TransiChanges& changes,
                                                  bool reverse)
{
    const bool secondBackground = (changes.selectedChanging & Bit(kSecondBackground)) != 0;
    std::int32_t begin = track.BeginValue();
    std::int32_t end = track.EndValue();
    if (m_wholeTrack == &track && m_wholeReverse != reverse) {
        // The track still holds the run of the other direction, which says nothing of where this one starts
        // or ends: it starts from the amounts of the two states, as a track that never ran does.
        begin = AmountIn(m_pState, kWholeTransition);
        end = AmountIn(StoredData(), kWholeTransition);
    }
    m_wholeTrack = &track;
    m_wholeReverse = reverse;
    if (reverse && m_runTarget && Between(*m_runTarget)) {
        // Back into a keyframe on which forward play shows the lever part of the way (the first one, or one
        // that forward play came to without running the transition as a whole): the run back ends there.
        begin = kFullAmount;
        end = *m_runTarget;
    } else if (reverse) {
        if (begin == kFullAmount) {
            end = 0;
        } else if (end == kFullAmount) {
            // The keyframe that the run goes back to stands at the far end, where forward play starts the
            // whole transition out of it: backwards it runs from the far end too, not from where the mix
            // stands, which would leave it standing where it is.
            begin = kFullAmount;
            end = 0;
            if (secondBackground) {
                m_swapArmed = 1;
            }
        } else if (end == 0) {
            begin = kFullAmount;
        } else if (Between(begin) || Between(end)) {
            // Keyframes stored with the lever part of the way, where forward play came to the keyframe by a
            // whole transition: that one finished, so the run back goes from the far end to its start.
            begin = kFullAmount;
            end = 0;
        }
    } else if (end == 0) {
        begin = FromWhereTheMixStands();
        end = kFullAmount;
    } else if (begin == kFullAmount) {
        begin = 0;
        if (secondBackground) {
            SwapBank(true);
            m_pObject->DriveState();
        }
    } else if (Between(begin) || Between(end)) {
        begin = FromWhereTheMixStands();
        end = kFullAmount;
    }
    RunFromTo(track, begin, end, StoredData());
}

int CMemoStateCdcoWipe::Recall(std::uint8_t recallExtra, std::uint8_t drive, _TCmdDestObj target,
                               const TMemo* memo, CRecallModifiers* modifiers, CSequence* sequence)
{
    const bool fits = StoredLength() >= static_cast<std::int32_t>(kRotMode + 1) &&
                      StateLength() >= static_cast<int>(kRotMode + 1);
    if (recallExtra != 0 && fits && m_pState != nullptr && (Rotates(StoredData()) || Rotates(m_pState))) {
        // A rotating pattern keeps turning from where it is.
        std::memcpy(StoredData() + kRotAngle, m_pState + kRotAngle, sizeof(std::int16_t));
    }
    return CMemoStateCdco::Recall(recallExtra, drive, target, memo, modifiers, sequence);
}

int CMemoStateCdcoWipe::Dissolve(std::uint32_t tlid, const CSeqInterpolator* interpolator)
{
    const bool fits = m_pState != nullptr && StateLength() >= static_cast<int>(kRotMode + 1);
    return DissolveTracks(tlid, interpolator, [&](const CMixDescrTrack& track) {
        const bool rotates = fits && Rotates(m_pState);
        if (sPrintDis != 0) {
            os::printf(
                "CMemoStateBuffer::ProcessDissolve %p cd %02x co %02x rotOn %d rotSpeed %d rotAngleOffset "
                "%d.\n",
                static_cast<void*>(this), m_cdco.cd, m_cdco.co, fits ? m_pState[kRotOn] : 0,
                fits && m_pState[kRotMode] != 0 ? 1 : 0, static_cast<int>(kRotAngle));
        }
        return rotates && track.GetOffset() == kRotAngle;
    });
}

int CMemoStateCdcoSources::Store(_TCmdDestObj target, std::uint8_t retarget, std::uint8_t*& out,
                                 int& remaining, int& count)
{
    std::uint8_t* const block = out;
    const int before = count;
    // The block goes to the other bank under that bank's address; only its sources need more.
    CMemoStateCdco::Store(target, retarget, out, remaining, count);
    if (retarget == 0 || count == before) {
        return 0;
    }
    const std::int32_t length = StoredLength();
    for (const int offset : SourceOffsets()) {
        if (offset + static_cast<int>(sizeof(_TVideoInputNumber)) > length) {
            continue;
        }
        _TVideoInputNumber source;
        std::uint8_t* const at = block + kStateBlockHeader + offset;
        std::memcpy(static_cast<void*>(&source), at, sizeof(source));
        if (SetMEToBlack(source)) {
            std::memcpy(at, static_cast<const void*>(&source), sizeof(source));
        }
    }
    return 0;
}

std::span<const int> CMemoStateCdcoXPointMEBus::SourceOffsets() const
{
    static constexpr int kOffsets[] = {0, 4};
    return kOffsets;
}

int CMemoStateCdcoXPointMEBus::Recall(std::uint8_t recallExtra, std::uint8_t drive, _TCmdDestObj target,
                                      const TMemo* memo, CRecallModifiers* modifiers, CSequence* sequence)
{
    if (memo != nullptr && memo->bgdXptDisable != 0) {
        return 0;
    }
    return CMemoStateCdco::Recall(recallExtra, drive, target, memo, modifiers, sequence);
}

std::span<const int> CMemoStateCdcoKey::SourceOffsets() const
{
    static constexpr int kOffsets[] = {56, 60};
    return kOffsets;
}

std::span<const int> CMemoStateCdcoMaskBus::SourceOffsets() const
{
    static constexpr int kOffsets[] = {0};
    return kOffsets;
}

}  // namespace mixer
