// Playback of a timeline: each call is handed on to every track, with m_currentTrack on the track being
// stepped, so that a track's elements and the player reach it as the current one. The memory shell's test
// settings play one track alone, or start tracks late or faster.
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/timeline/timeline_memo.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/shell/memo_trace.h"
#include "mixer/recall/mix_description/nodes/mix_descr_trace.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence_client.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kPercent = 100;
// The follow of a track whose cursor moved runs its element at the cursor: about half a microsecond, as much
// as two units of a slice of the editor's requests.
constexpr int kUnitsPerTrackFollowed = 2;

bool Selected(int track)
{
    return sTrackNo == 0 || static_cast<std::uint32_t>(track) == ~sTrackNo;
}

// Scales t + f by (100 + s) / 100.
void SpeedUp(std::uint32_t speedup, std::uint32_t& ticks, CFixpoint& frac)
{
    const std::uint32_t whole = ticks * (kPercent + speedup) / kPercent;
    // The fraction grows by f * s / 100; what passes one tick goes to the ticks.
    const std::uint64_t grown = std::uint64_t{frac.Raw()} * (kPercent + speedup) / kPercent;
    ticks = whole + static_cast<std::uint32_t>(grown >> 32);
    frac = CFixpoint(static_cast<std::uint32_t>(grown));
}

}  // namespace

void CAdvancedTimeline::Reset(CSeqMemoIfc* memo, EPlayDirection direction)
{
    const bool basic = IsBasicTimeline();
    // Each track reset marks its part of the bank's tree again, found by its path. The tracks of a big edit
    // list are reset in slices; the memory that plays them waits meanwhile.
    const CMixDescrNode::NameIndexScope indexes;
    CFieldSlices slices(kTracksResetPerSlice, m_pMemo);
    for (int n = 0; n < m_numberOfTracks; ++n) {
        if (CSequence* track = GetTrack(n)) {
            track->Reset(memo, direction, basic ? kNone : static_cast<std::uint32_t>(n), 1);
            slices.Step();
        }
    }
}

std::uint32_t CAdvancedTimeline::Eot() const
{
    const CSequence* track0 = GetTrack(0);
    return m_numberOfTracks < 1 || track0 == nullptr ? kNone : track0->Eot();
}

int CAdvancedTimeline::Play(CSeqMemoIfc* memo, std::uint8_t mode)
{
    if (m_playEnabled == 0) {
        return 0;
    }
    // Nothing that the follow looks at changed on any track since a step in which no track had a follow
    // to do: this step would find the same. A traced step walks the tracks for what it prints.
    const bool traced = sPrintRel != 0 && (sPrintTrk != 0 || m_cursorTraced == 0);
    const std::uint64_t changes = CCursorChanges::Count();
    if (!traced && m_followsNone && changes == m_followsNoneAt) {
        m_cursorTraced = 1;
        return 0;
    }
    const std::uint8_t tracing = sPrintTrk;
    if (m_cursorTraced == 0) {
        sPrintTrk = 1;
        m_cursorTraced = 1;
    }
    FollowTracks(memo, mode, nullptr);
    sPrintTrk = tracing;
    // A step that changed nothing ran no follow on any track, so every track stands where its cursor is.
    m_followsNone = CCursorChanges::Count() == changes;
    m_followsNoneAt = changes;
    return 0;
}

void CAdvancedTimeline::FollowTracks(CSeqMemoIfc* memo, std::uint8_t mode, CFieldSlices* slices)
{
    // Set for the walk, and cleared where a task taken down in a gap unwinds from there.
    struct Following
    {
        explicit Following(std::uint8_t& flag) : m_flag(flag) { m_flag = 1; }
        ~Following() { m_flag = 0; }
        Following(const Following&) = delete;
        Following& operator=(const Following&) = delete;
        std::uint8_t& m_flag;
    };
    const Following following(m_following);
    // A track that stops where it synchronises the others grants them their units, and every track is
    // stepped once more, until none stops so.
    int result = 0;
    do {
        const std::uint8_t again = result != 0 ? 1 : 0;
        result = 0;
        for (int n = 0; n < m_numberOfTracks; ++n) {
            m_currentTrack = n;
            if (CSequence* track = GetTrack(n)) {
                result |= track->Play(memo, mode, again);
            }
            m_currentTrack = 0;
            if (slices != nullptr) {
                slices->Step(kUnitsPerTrackFollowed);
            }
        }
    } while (result != 0);
}

void CAdvancedTimeline::FollowInSlices(CFieldSlices& slices)
{
    // Only the memory's edit-list mode follows the cursors, and a follow that runs already goes on alone.
    if (m_following != 0 || m_playEnabled == 0 || m_pMemo == nullptr || m_pClient == nullptr ||
        m_pMemo->MemoState().operationMode != OP_MODE_ATL) {
        return;
    }
    FollowTracks(m_pMemo, OP_MODE_ATL, &slices);
}

void CAdvancedTimeline::CompleteFollow()
{
    // Only the memory's edit-list mode follows the cursors; a request that the follow itself makes does
    // not start another.
    if (m_following != 0 || m_pMemo == nullptr || m_pClient == nullptr ||
        m_pMemo->MemoState().operationMode != OP_MODE_ATL) {
        return;
    }
    bool behind = false;
    for (int n = 0; n < m_numberOfTracks && !behind; ++n) {
        const CSequence* track = GetTrack(n);
        behind = track != nullptr && track->FollowsBehindCursor();
    }
    if (!behind) {
        return;
    }
    for (int n = 0; n < m_numberOfTracks; ++n) {
        if (CSequence* track = GetTrack(n)) {
            track->FollowWhole(true);
        }
    }
    Play(m_pMemo, OP_MODE_ATL);
    for (int n = 0; n < m_numberOfTracks; ++n) {
        if (CSequence* track = GetTrack(n)) {
            track->FollowWhole(false);
        }
    }
}

void CAdvancedTimeline::CompleteFollows()
{
    const std::vector<CAdvancedTimeline*> timelines = Timelines();
    for (CAdvancedTimeline* timeline : timelines) {
        timeline->CompleteFollow();
    }
}

int CAdvancedTimeline::Play(CSeqMemoIfc* memo, std::uint32_t ticks, CFixpoint fraction, std::uint32_t range,
                            std::uint8_t mode, std::uint8_t flag)
{
    const std::uint32_t entry = os::tickGet();
    for (;;) {
        // Counted for each pass: a track that runs into its end in a later pass than the first has stopped,
        // and the player hears so now, not in a later step that a tape standing still never takes.
        int running = 0;
        int result = 0;
        for (int n = 0; n < m_numberOfTracks; ++n) {
            CSequence* track = GetTrack(n);
            if (track == nullptr) {
                continue;
            }
            if (!Selected(n)) {
                if (n == 0) {
                    CSequenceClient::Synchronize(m_pClient, *track, 1);
                }
                continue;
            }
            if (sPrintAtl != 0) {
                os::printf("\nCSequencer::Play track %d\n", n);
            }
            if (!track->Stopped()) {
                std::uint32_t t = ticks;
                CFixpoint f = fraction;
                const bool tested = n >= 1 && static_cast<std::size_t>(n) < kTestedTracks;
                if (tested && sMemoTrackOffset[static_cast<std::size_t>(n)] != 0) {
                    const std::uint32_t offset = sMemoTrackOffset[static_cast<std::size_t>(n)];
                    if (ticks < offset) {
                        continue;
                    }
                    t = ticks - offset;
                }
                if (tested && sMemoTrackSpeedup[static_cast<std::size_t>(n)] != 0) {
                    SpeedUp(sMemoTrackSpeedup[static_cast<std::size_t>(n)], t, f);
                }
                m_currentTrack = n;
                result |= track->Play(memo, t, f, range, mode, static_cast<int>(entry - os::tickNow()),
                                      nullptr, flag);
                m_currentTrack = 0;
            }
            if (!track->Stopped()) {
                ++running;
            }
        }
        if (running == 0 || result == 0) {
            if (running == 0) {
                if (CSequence* track0 = GetTrack(0)) {
                    CSequenceClient::StopSequencePlay(m_pClient, *track0, 0);
                }
            }
            return result;
        }
    }
}

void CAdvancedTimeline::SyncContinue(int ticks)
{
    for (int n = 1; n < m_numberOfTracks; ++n) {
        if (CSequence* track = GetTrack(n)) {
            track->SyncContinue(ticks);
        }
    }
}

void CAdvancedTimeline::ModifyAllKeyframes(CSeqMemoIfc* memo, std::uint8_t mode, const CSeqKeyframe* from,
                                           const CSeqKeyframe* to, std::uint32_t transitionTime,
                                           std::uint32_t holdTime, std::uint16_t startIndex,
                                           std::uint16_t stopIndex, std::uint8_t transitionType)
{
    for (int n = 0; n < m_numberOfTracks; ++n) {
        if (CSequence* track = GetTrack(n)) {
            track->ModifyAllKeyframes(memo, mode, from, to, transitionTime, holdTime, startIndex, stopIndex,
                                      transitionType);
        }
    }
}

}  // namespace mixer
