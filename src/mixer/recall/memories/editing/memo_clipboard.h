// One of a memory's three clipboards of sequence editing: the elements that a cut or a copy took out of the
// track under edit, in the order of their places in the track, ready to be pasted before any element. The
// keyframe data that the taken keyframes share is gathered in the clipboard's own keyframe, so that every
// pasted keyframe is whole again.
//
// The memory owns its clipboards; the sequence reaches them through the memory while a panel edits
// (CMemo::ClipboardCut and ClipboardPaste). Called under the video lock.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

namespace mixer {

class CSeqKeyframe;
class CSeqMemoIfc;
class CSequenceObject;

class CMemoClipboard
{
public:
    explicit CMemoClipboard(CSeqMemoIfc* memo);
    ~CMemoClipboard();
    CMemoClipboard(const CMemoClipboard&) = delete;
    CMemoClipboard& operator=(const CMemoClipboard&) = delete;

    // Takes the element, which was at `position` of the track; the clipboard owns it from now on.
    bool Cut(CSequenceObject* element, int position);
    // Inserts a copy of every element before `cursor`, the clipboard keeping its own; gives how many. With
    // `restore` the keyframes around the place are made whole first; the track then wants one purge.
    int Paste(CSequenceObject* cursor, std::uint8_t restore);
    // Empties the clipboard.
    void Purge();
    // The next cut replaces the content instead of adding to it.
    void StartEdit() { m_editStart = true; }

    int Count() const { return static_cast<int>(m_entries.size()); }
    // Each element that the clipboard holds, in its order.
    template <typename Visit>
    void ForEachElement(Visit&& visit) const
    {
        for (const Entry& entry : m_entries) {
            visit(*entry.element);
        }
    }
    bool EditStarted() const { return m_editStart; }
    const CSeqKeyframe& Keyframe() const { return *m_keyframe; }

private:
    struct Entry
    {
        std::unique_ptr<CSequenceObject> element;
        int position = 0;  // its index in the track when it was taken
    };
    using Entries = std::list<Entry>;

    void GatherKeyframe(CSeqKeyframe& taken);
    Entries::iterator PlaceFor(int position);

    CSeqMemoIfc* m_memo = nullptr;
    Entries m_entries;
    Entries::iterator m_current = m_entries.end();
    bool m_editStart = false;
    bool m_gathered = false;  // a keyframe taken shares the clipboard keyframe
    std::unique_ptr<CSeqKeyframe> m_keyframe;
};

}  // namespace mixer
