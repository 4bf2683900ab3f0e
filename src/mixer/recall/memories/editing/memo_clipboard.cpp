#include "mixer/recall/memories/editing/memo_clipboard.h"

#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"

#include <iterator>

namespace mixer {
namespace {

// About half a millisecond of copies.
constexpr int kElementsCopiedPerSlice = 400;

}  // namespace

CMemoClipboard::CMemoClipboard(CSeqMemoIfc* memo)
    : m_memo(memo), m_keyframe(std::make_unique<CSeqKeyframe>(memo, std::uint8_t{0}))
{
}

CMemoClipboard::~CMemoClipboard()
{
    Purge();
}

void CMemoClipboard::Purge()
{
    m_entries.clear();
    m_current = m_entries.end();
    m_keyframe->Delete();
    m_gathered = false;
    m_editStart = false;
}

// The clipboard keyframe keeps what the taken keyframes have in common; every keyframe already taken is
// first made whole from it, since the common part is about to change.
void CMemoClipboard::GatherKeyframe(CSeqKeyframe& taken)
{
    if (!m_gathered) {
        m_keyframe->Accumulate(taken, 1, 0);
        m_gathered = true;
        return;
    }
    // Once the keyframes taken share nothing, no later one shares anything with all of them: it stays whole.
    // Taken for the common part, its data would go into every keyframe pasted.
    if (m_keyframe->GetVideoObjectCount() == 0) {
        return;
    }
    CSeqKeyframe combined(*m_keyframe, taken, 1);
    // What the common part loses goes back into every keyframe taken before; when it loses nothing, they
    // stay as they are, and a long clipboard is not walked for each cut.
    if (m_keyframe->GetKeyframeData() != nullptr) {
        for (Entry& entry : m_entries) {
            auto* const keyframe = dynamic_cast<CSeqKeyframe*>(entry.element.get());
            if (keyframe != nullptr && keyframe->IsInternalKeyframe()) {
                keyframe->Accumulate(*m_keyframe, 0, 0);
            }
        }
    }
    m_keyframe->Delete();
    m_keyframe->Accumulate(combined, 1, 0);
}

// Where an element taken from `position` goes: the entries stay in the order of their places, and one that
// follows a keyframe of the same place stays behind it.
CMemoClipboard::Entries::iterator CMemoClipboard::PlaceFor(int position)
{
    auto at = m_current != m_entries.end() ? m_current : std::prev(m_entries.end());
    while (at->position > position) {
        if (at == m_entries.begin()) {
            break;
        }
        --at;
    }
    while (at != m_entries.end() && at->position <= position) {
        ++at;
    }
    if (at != m_entries.end() && at->element->IsKeyframe()) {
        ++at;
    }
    return at;
}

bool CMemoClipboard::Cut(CSequenceObject* element, int position)
{
    if (element == nullptr) {
        return false;
    }
    if (m_editStart) {
        Purge();
    }
    // A trackframe is internal too, but holds a slice of one object and no entries to share.
    if (auto* const keyframe = dynamic_cast<CSeqKeyframe*>(element);
        keyframe != nullptr && keyframe->IsInternalKeyframe()) {
        GatherKeyframe(*keyframe);
    }
    const auto place = m_entries.empty() ? m_entries.end() : PlaceFor(position);
    m_current = m_entries.insert(place, Entry{std::unique_ptr<CSequenceObject>(element), position});
    return true;
}

int CMemoClipboard::Paste(CSequenceObject* cursor, std::uint8_t restore)
{
    if (cursor == nullptr) {
        return 0;
    }
    int pasted = 0;
    // A long clipboard goes in slices between fields, while the memory whose track it is waits: between two
    // slices nothing that reads the track or changes the clipboard runs, and the track counts the copies when
    // the last is in.
    CFieldSlices slices(kElementsCopiedPerSlice, m_memo);
    for (const Entry& entry : m_entries) {
        slices.Step();
        CSequenceObject* const copy = entry.element->TrackObjectClip(0, 0, 0);
        if (copy == nullptr) {
            continue;
        }
        // A copy brings the play state of the element it was taken from; pasted, it is a new element that
        // play has yet to prepare and run.
        copy->SetState(CSequenceObject::STOPPED);
        const bool keyframe = copy->IsInternalKeyframe();
        if (auto* const whole = dynamic_cast<CSeqKeyframe*>(copy); whole != nullptr && keyframe) {
            whole->Accumulate(*m_keyframe, 0, 0);
        }
        cursor->Insert(copy, restore);
        if (copy->IsLoopBegin(PLAY_FORWARD)) {
            copy->Disconnect();
        } else if (copy->IsLoopEnd(PLAY_FORWARD)) {
            copy->Connect();
        }
        ++pasted;
    }
    return pasted;
}

}  // namespace mixer
