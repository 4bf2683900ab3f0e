// The keyframe data buffer: lookups, purge and restore, and the merging of two keyframes.

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/elements/walk_index.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "platform/io/console.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace mixer {

namespace KeyframeEntry {

// Bytes 0 and 1 of an entry are its cd and co; the four after them hold the data length together
// with the purge marks, lowest byte first. Bytes 34 12 00 00 (hex) give 0x1234. Reading byte by
// byte needs no alignment, which matters because entries of any length follow each other directly.
std::uint32_t SizeWord(const std::uint8_t* entry)
{
    // The top byte is widened to unsigned before the shift, since as a promoted int a value of
    // 0x80 or more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(entry[2] | entry[3] << 8 | entry[4] << 16) |
           static_cast<std::uint32_t>(entry[5]) << 24;
}

// Overwrites length and marks together, so a caller that wants to keep either must put it into the
// word.
void SetSizeWord(std::uint8_t* entry, std::uint32_t word)
{
    entry[2] = static_cast<std::uint8_t>(word);
    entry[3] = static_cast<std::uint8_t>(word >> 8);
    entry[4] = static_cast<std::uint8_t>(word >> 16);
    entry[5] = static_cast<std::uint8_t>(word >> 24);
}

}  // namespace KeyframeEntry

namespace {

namespace Entry = KeyframeEntry;

// A purge in slices does some sixty keyframes in one field, or four hundred elements' entries into its map:
// well inside the lock's budget.
constexpr int kUnitsPerSlice = 400;
// The price of one keyframe that is really purged: 400 / 6 makes 66 of them in a slice. One that
// was purged earlier is charged a single unit.
constexpr int kUnitsPerKeyframe = 6;
// A whole keyframe enters each of its objects into the map: a unit for every few of them.
constexpr int kObjectsEnteredPerUnit = 8;
// The map takes in, and at the end gives up, eight of the track's elements or of its own entries in a unit.
constexpr int kEntriesPerUnit = 8;

// Each direction has its own mark, and an entry may be dropped only when it carries both, that is,
// when it is redundant in forward and in reverse play.
std::uint32_t MarkOf(EPlayDirection direction)
{
    return direction == PLAY_FORWARD ? kForwardMark : kReverseMark;
}

// Compares the data behind the heads, so neither the marks nor the cd/co have a say. The lengths
// are compared first, which keeps memcmp inside both entries; two entries without data count as
// the same.
bool SameData(const std::uint8_t* a, const std::uint8_t* b)
{
    const std::uint32_t length = Entry::Length(a);
    return length == Entry::Length(b) && std::memcmp(a + Entry::HeadSize, b + Entry::HeadSize, length) == 0;
}

}  // namespace

// Checks that a buffer is made up of exactly `count` entries followed by `purged` items. The other
// methods step through the buffer by the lengths stored in it, without bounds checks, so counts
// and size have to agree before they run.
bool KeyframeLayoutHolds(const std::uint8_t* buffer, std::int64_t size, std::int64_t count,
                         std::int64_t purged)
{
    if (size < 0 || count < 0 || purged < 0 || (size > 0 && buffer == nullptr)) {
        return false;
    }
    std::int64_t at = 0;
    for (std::int64_t index = 0; index < count; ++index) {
        // The head must lie inside the buffer before the length in it may be read; the check after
        // the addition then covers the data.
        if (at + Entry::HeadSize > size) {
            return false;
        }
        at += Entry::HeadSize + Entry::Length(buffer + at);
        if (at > size) {
            return false;
        }
    }
    // Equality is required, so leftover bytes fail just as missing ones do. PurgedList finds its
    // list by counting back from the end and would land in the wrong place otherwise. If the
    // entries end at 36 and there are 2 items, the size must be 36 plus two item sizes.
    return at + Entry::PurgedItemSize * purged == size;
}

// --- walking the buffer

std::uint8_t* CSeqKeyframe::FindEntry(_TCmdDestObj cdco) const
{
    // Entries differ in length, so the only way to one is through all those before it. Without a
    // buffer the object count has to be 0, as the loop would read through the null pointer
    // otherwise. The pointer returned goes stale as soon as the buffer is replaced by a purge, a
    // restore or a merge.
    std::uint8_t* entry = m_pKeyframeDataBuffer;
    for (int index = 0; index < m_videoObjectCount; ++index) {
        if (Entry::Cdco(entry) == cdco) {
            return entry;
        }
        entry += Entry::Size(entry);
    }
    return nullptr;
}

// The list of purged objects takes up the tail of the buffer and is located from its end. Size and
// purged count must therefore be changed together, or the result points into the entries.
std::uint8_t* CSeqKeyframe::PurgedList() const
{
    if (m_pKeyframeDataBuffer == nullptr) {
        return nullptr;
    }
    return m_pKeyframeDataBuffer + m_dataBufferSize - Entry::PurgedItemSize * m_purgedCdcos;
}

std::uint8_t* CSeqKeyframe::FindPurged(_TCmdDestObj cdco) const
{
    std::uint8_t* item = PurgedList();
    for (int index = 0; index < m_purgedCdcos; ++index, item += Entry::PurgedItemSize) {
        if (item[0] == cdco.cd && item[1] == cdco.co) {
            return item;
        }
    }
    return nullptr;
}

// Writing back the bare length drops both marks and leaves the entry's size as it was, so the step
// to the next entry still fits.
void CSeqKeyframe::ClearMarks()
{
    std::uint8_t* entry = m_pKeyframeDataBuffer;
    for (int index = 0; index < m_videoObjectCount; ++index) {
        Entry::SetSizeWord(entry, Entry::Length(entry));
        entry += Entry::Size(entry);
    }
}

// Closes the gaps in place: kept entries slide down over dropped ones and the purged list follows.
// With entries of 10, 20 and 30 bytes and the second dropped, the third moves from offset 30 to 10
// and 20 is returned. Size and object count are corrected, but the block keeps its capacity, which
// Accumulate makes use of.
int CSeqKeyframe::DropEntries(FunctionRef<bool(std::uint8_t* entry)> drop)
{
    std::uint8_t* const buffer = m_pKeyframeDataBuffer;
    if (buffer == nullptr) {
        return 0;
    }
    int read = 0;
    int write = 0;
    // The count is taken beforehand because the loop lowers the member with each dropped entry.
    const int entries = m_videoObjectCount;
    for (int index = 0; index < entries; ++index) {
        std::uint8_t* const entry = buffer + read;
        const int size = Entry::Size(entry);
        read += size;
        if (drop(entry)) {
            --m_videoObjectCount;
            continue;
        }
        // Nothing has to move until the first entry is dropped. After that source and target may
        // overlap, hence memmove.
        if (write != read - size) {
            std::memmove(buffer + write, entry, static_cast<std::size_t>(size));
        }
        write += size;
    }
    const int removed = read - write;
    if (removed > 0) {
        std::memmove(buffer + write, buffer + read,
                     static_cast<std::size_t>(Entry::PurgedItemSize * m_purgedCdcos));
        m_dataBufferSize -= removed;
    }
    return removed;
}

// The entries and the list must already be packed into the first `size` bytes, since only those
// are copied. On success the buffer has a new address, and pointers into the old one are dead.
void CSeqKeyframe::ShrinkTo(int size)
{
    if (size <= 0) {
        FreeBuffer();
        return;
    }
    std::uint8_t* const block =
        CopyBlock(m_pKeyframeDataBuffer, size, "CSeqKeyframe: Can't allocate %d bytes memory.\n");
    // The size is set even if the allocation failed: the contents are packed already, and
    // PurgedList counts back from this value.
    m_dataBufferSize = size;
    if (block == nullptr) {
        // The larger block serves on.
        return;
    }
    CStaticNode::Free(m_pKeyframeDataBuffer);
    m_pKeyframeDataBuffer = block;
}

void CSeqKeyframe::Empty()
{
    FreeBuffer();
    m_videoObjectCount = 0;
    m_purgedCdcos = 0;
    m_purged = 0;
}

// Replaces the marks of every entry with those in the mask. Masking with MarkBits keeps stray bits
// out of the length, on which the step to the next entry depends.
CSeqKeyframe& CSeqKeyframe::SetPurgeMask(std::uint32_t mask)
{
    std::uint8_t* entry = m_pKeyframeDataBuffer;
    for (int index = 0; index < m_videoObjectCount; ++index) {
        Entry::SetSizeWord(entry, Entry::Length(entry) | (mask & Entry::MarkBits));
        entry += Entry::Size(entry);
    }
    return *this;
}

// --- lookups

void CSeqKeyframe::_GetKeyframeData(__GetPurgedKeyframeData& lookup, std::uint8_t followPurged,
                                    std::uint8_t followMissing) const
{
    // One step of a lookup, with three outcomes: `result` set means found, `current` set means the
    // caller should go on from here, and neither means the object is unknown to this keyframe and
    // the lookup is over.
    lookup.current = nullptr;
    if (const std::uint8_t* entry = FindEntry(lookup.cdco); entry != nullptr) {
        lookup.result = entry;
        return;
    }
    // This comes before the look at the purged list, so with followMissing set it makes no
    // difference whether the object was dropped here or was never held.
    if (followMissing != 0) {
        lookup.current = const_cast<CSeqKeyframe*>(this);
        return;
    }
    const std::uint8_t* const item = FindPurged(lookup.cdco);
    if (item == nullptr) {
        return;
    }
    if (followPurged != 0) {
        lookup.current = const_cast<CSeqKeyframe*>(this);
    } else {
        // Here the result points at a purged item, which has a cd/co but no length and no data. A
        // caller that passes followPurged as 0 has to tell the two apart, as the merging
        // constructor does by comparing with PurgedList().
        lookup.result = item;
    }
}

void CSeqKeyframe::_GetPurgedKeyframeData(__GetPurgedKeyframeData& lookup)
{
    CSeqDataframe* const from = lookup.current;
    // Cleared first, so that each early return below ends the caller's loop with nothing found.
    lookup.current = nullptr;
    CSequenceObject* const previous = from->GetPreviousObject(lookup.direction, 0);
    if (previous == nullptr) {
        return;
    }
    // The search runs against the play direction: what holds at a keyframe in forward play was set
    // by an earlier one.
    CSequenceObject* const found = previous->GetNextKeyframe(Opposite(lookup.direction), 0, nullptr);
    if (found == nullptr) {
        return;
    }
    if (const auto* keyframe = dynamic_cast<const CSeqKeyframe*>(found); keyframe != nullptr) {
        // With both flags set, a keyframe lacking the object puts itself into `current`, and the
        // next step starts from there.
        keyframe->_GetKeyframeData(lookup, 1, 1);
        return;
    }
    // A trackframe holds no entries of whole objects: the lookup goes on behind it.
    lookup.current = static_cast<CSeqDataframe*>(found);
}

const std::uint8_t* CSeqKeyframe::GetKeyframeData(_TCmdDestObj cdco, std::uint8_t followPurged,
                                                  EPlayDirection direction, std::uint8_t followMissing) const
{
    // Looks here first, then moves from keyframe to keyframe until a step leaves `current` null. A
    // null result means that no keyframe on the way held the object.
    __GetPurgedKeyframeData lookup{nullptr, cdco, direction, nullptr};
    _GetKeyframeData(lookup, followPurged, followMissing);
    while (lookup.current != nullptr) {
        _GetPurgedKeyframeData(lookup);
    }
    return lookup.result;
}

const std::uint8_t* CSeqKeyframe::GetKeyframeData(_TCmdDestObj cdco, std::uint8_t followPurged) const
{
    // With followMissing at 0, an object that this keyframe neither holds nor lists as purged
    // gives null at once, without a look at its neighbours.
    return GetKeyframeData(cdco, followPurged, PLAY_FORWARD, 0);
}

const std::uint8_t* CSeqKeyframe::GetPurgedKeyframeData(_TCmdDestObj cdco, EPlayDirection direction,
                                                        const CWalkIndex* index) const
{
    // Unlike GetKeyframeData, this leaves out the keyframe's own entries and begins with the
    // neighbour. An indexed answer is final, even if it is null; one that is not indexed falls
    // through to the walk below.
    if (index != nullptr) {
        const CWalkIndex::Stop stop = index->FindLookup(*this, cdco, direction);
        if (stop.indexed) {
            const auto* const holder = dynamic_cast<const CSeqKeyframe*>(stop.element);
            return holder != nullptr ? holder->FindEntry(cdco) : nullptr;
        }
    }
    __GetPurgedKeyframeData lookup{const_cast<CSeqKeyframe*>(this), cdco, direction, nullptr};
    while (lookup.current != nullptr) {
        _GetPurgedKeyframeData(lookup);
    }
    return lookup.result;
}

// --- purge

void CSeqKeyframe::_PreserveKeyframeData(__PreserveKeyframeData& walk)
{
    // Coming back to the origin means that no other keyframe on the way had data of its own for
    // the object. Result 0 says the entry is redundant in this direction, 1 that it must stay.
    if (this == walk.origin) {
        walk.current = nullptr;
        walk.result = 0;
        return;
    }
    const std::uint8_t* const mine = FindEntry(Entry::Cdco(walk.data));
    // A keyframe without an entry has no opinion, and that includes one that dropped the object in
    // a purge: the base class passes the walk on.
    if (mine == nullptr) {
        CSequenceObject::_PreserveKeyframeData(walk);
        return;
    }
    walk.current = nullptr;
    walk.result = SameData(mine, walk.data) ? 0 : 1;
    if (walk.result != 0 && sPrintKfr != 0) {
        const std::string origin = walk.origin->GetName();
        DebugPrint("%s preserved because of %s\n", origin.c_str(), GetName());
    }
}

// Reports exactly the objects on which _PreserveKeyframeData above would end a walk, apart from
// the origin, which the index handles itself. If that method's conditions change, this one must
// follow. An empty keyframe answers SOME with no objects and so stops nothing.
CSequenceObject::EWalkStop CSeqKeyframe::PreserveStop(std::vector<_TCmdDestObj>& cdcos) const
{
    const std::uint8_t* entry = m_pKeyframeDataBuffer;
    for (int index = 0; index < m_videoObjectCount; ++index, entry += Entry::Size(entry)) {
        cdcos.push_back(Entry::Cdco(entry));
    }
    return EWalkStop::SOME;
}

CSequenceObject::EWalkStop CSeqKeyframe::LookupStop(std::vector<_TCmdDestObj>& cdcos) const
{
    // The lookup ends at the first keyframe with an entry of the object, and goes past the others.
    return CSeqKeyframe::PreserveStop(cdcos);
}

// Forward has to come first. The reverse pass sets m_purged, after which a forward pass would
// return at once and its marks would be missing. Entries are mostly dropped in the second pass,
// when the second mark joins the first.
std::uint32_t CSeqKeyframe::PurgeKeyframeData()
{
    std::uint32_t freed = PurgeKeyframeData(GetPreviousObject(PLAY_FORWARD, 0), PLAY_FORWARD);
    freed += PurgeKeyframeData(GetPreviousObject(PLAY_REVERSE, 0), PLAY_REVERSE);
    return freed;
}

// The index is only read here; the caller has to refresh it for this keyframe before the next one
// is purged.
std::uint32_t CSeqKeyframe::PurgeKeyframeData(const CWalkIndex& index)
{
    std::uint32_t freed = PurgeKeyframeData(GetPreviousObject(PLAY_FORWARD, 0), PLAY_FORWARD, &index);
    freed += PurgeKeyframeData(GetPreviousObject(PLAY_REVERSE, 0), PLAY_REVERSE, &index);
    return freed;
}

std::uint32_t CSeqKeyframe::PurgeKeyframeData(CSequenceObject* previous, EPlayDirection direction,
                                              const CWalkIndex* listIndex)
{
    if (m_pKeyframeDataBuffer == nullptr) {
        return 0;
    }
    const auto traceBuffer = [this] {
        if (sPrintKfr != 0) {
            DebugPrint("%s: Purge buffer %x size %d count %d purged %d\n", GetName(),
                       static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_pKeyframeDataBuffer)),
                       m_dataBufferSize, m_videoObjectCount, m_purgedCdcos);
        }
    };
    traceBuffer();
    // Without a neighbour on this side there is nothing the data could be redundant against, so
    // the pass is skipped and, in reverse, m_purged stays unset.
    if (previous == nullptr || m_purged != 0) {
        return 0;
    }
    const std::uint32_t mark = MarkOf(direction);
    std::uint8_t* const buffer = m_pKeyframeDataBuffer;
    int read = 0;
    int write = 0;
    int dropped = 0;  // bytes of the entries dropped in this pass
    std::vector<_TCmdDestObj> items;
    const int entries = m_videoObjectCount;
    for (int index = 0; index < entries; ++index) {
        std::uint8_t* const entry = buffer + read;
        const int size = Entry::Size(entry);
        // The neighbour starts the walk with this keyframe as its origin; 0 means that the walk
        // met the same data, or nothing different, on its way.
        if (previous->PreserveKeyframeData(this, entry, direction, 0, listIndex) == 0) {
            Entry::SetSizeWord(entry, Entry::SizeWord(entry) | mark);
            if (sPrintKfr != 0) {
                DebugPrint("%s: cd %02x co %02x flags %x.\n", GetName(), entry[0], entry[1],
                           static_cast<unsigned>(Entry::Marks(entry)));
            }
        }
        read += size;
        // Both marks together mean that the object's state can be found elsewhere in either
        // direction. Only its cd/co is kept, as a note for Restore of what to fetch back.
        if (Entry::Marks(entry) == Entry::MarkBits) {
            items.push_back(Entry::Cdco(entry));
            dropped += size;
            continue;
        }
        if (write != read - size) {
            std::memmove(buffer + write, entry, static_cast<std::size_t>(size));
        }
        write += size;
    }
    const int newItems = static_cast<int>(items.size());
    // Each dropped entry leaves an item behind, so less is freed than dropped: entries of 20 and
    // 30 bytes with items of two bytes free 50 - 4 = 46. An entry's head alone is larger than an
    // item, so the gap has room for the new items.
    const int freed = dropped - Entry::PurgedItemSize * newItems;
    if (newItems > 0) {
        // The newest item first, then those of this pass before it, then the list of earlier passes.
        const int earlier = Entry::PurgedItemSize * m_purgedCdcos;
        std::memmove(buffer + write + Entry::PurgedItemSize * newItems, buffer + read,
                     static_cast<std::size_t>(earlier));
        std::uint8_t* item = buffer + write;
        for (auto it = items.rbegin(); it != items.rend(); ++it, item += Entry::PurgedItemSize) {
            item[0] = it->cd;
            item[1] = it->co;
        }
        m_videoObjectCount -= newItems;
        m_purgedCdcos += newItems;
        // What is kept, what is freed and the grown list must add up to the old size, or the
        // packing above went wrong.
        ASSERT_TEXT(write + freed + Entry::PurgedItemSize * m_purgedCdcos == m_dataBufferSize,
                    "pCurrDataBuffer+purged-cdcos+m_purgedCdcos * sizeof (TUInt16) == "
                    "m_pKeyframeDataBuffer+m_dataBufferSize");
        // This may move the buffer, so `buffer` and any entry pointer must not be used from here
        // on.
        ShrinkTo(m_dataBufferSize - freed);
    }
    if (sPrintKfr != 0) {
        DebugPrint("%s: %d bytes purged.\n", GetName(), freed);
    }
    traceBuffer();
    // The flag waits for the reverse pass, because set after the forward one it would shut the
    // second pass out.
    if (direction == PLAY_REVERSE) {
        m_purged = 1;
    }
    return static_cast<std::uint32_t>(freed);
}

// Purges the keyframes from `first` to the end of its list and returns the bytes freed. A non-null
// subject makes the work run in slices; without one it runs through in one go.
std::uint32_t CSequenceObject::PurgeKeyframeData(CSequenceObject* first, const void* subject)
{
    if (first == nullptr) {
        return 0;
    }
    // Each entry's walk would otherwise step back over every keyframe that dropped the object: on a long
    // track, time that grows with the square of its length. The map is made when the first keyframe that
    // has something to purge comes; those before it walk nowhere.
    std::optional<CWalkIndex> index;
    std::uint32_t freed = 0;
    // Between two slices nothing that changes the track runs, so the map and the place hold.
    std::optional<CFieldSlices> slices;
    if (subject != nullptr) {
        slices.emplace(kUnitsPerSlice, subject);
    }
    // Taking an element into the map, or freeing an entry of it, costs a small part of a unit.
    int taken = 0;
    // May only be called while `slices` is engaged, since it uses it unchecked. Eight calls make
    // one unit, so taking in 800 elements costs 100 units, a quarter of a slice.
    const auto stepEvery = [&slices, &taken] {
        if (++taken % kEntriesPerUnit == 0) {
            slices->Step();
        }
    };
    for (CSequenceObject* element = first; element != nullptr; element = element->GetNextObject(0)) {
        if (!element->IsInternalKeyframe()) {
            continue;
        }
        // A trackframe is internal too, but keeps no purge state.
        auto* const keyframe = dynamic_cast<CSeqKeyframe*>(element);
        if (keyframe == nullptr) {
            continue;
        }
        if (!index && !keyframe->IsPurged() && keyframe->GetKeyframeData() != nullptr) {
            if (slices) {
                index.emplace(first, stepEvery);
                // Building the map beforehand lets it pause between elements; left to the first
                // question, it would be made in one piece. A keyframe with 20 objects counts 1 +
                // 20 / 8 = 3 units.
                index->Build(CWalkIndex::PRESERVE,
                             [&slices](int objects) { slices->Step(1 + objects / kObjectsEnteredPerUnit); });
            } else {
                index.emplace(first);
            }
        }
        if (index) {
            const bool purged = keyframe->IsPurged();
            freed += keyframe->PurgeKeyframeData(*index);
            // The purge has just dropped entries. Without this, walks of later keyframes would
            // leap to this one for objects it no longer holds, instead of to the element that
            // really ends them.
            index->Refresh(*keyframe);
            if (slices) {
                // One that was purged already only hands the walk on, but a long track holds thousands.
                slices->Step(purged ? 1 : kUnitsPerKeyframe);
            }
        } else {
            // As long as there is no index, the keyframes met are purged already or have no data,
            // so this call finds nothing to drop.
            freed += keyframe->PurgeKeyframeData();
        }
    }
    // The map of a long track is as big as the track: it goes in slices as well.
    if (index && slices) {
        index->Release(stepEvery);
    }
    return freed;
}

std::uint32_t CSeqKeyframe::PurgeMarkedKeyframeData()
{
    // Unlike a purge, the list of purged objects does not grow: the data lives on in a combined keyframe.
    const int removed =
        DropEntries([](std::uint8_t* entry) { return Entry::Marks(entry) == Entry::MarkBits; });
    if (removed > 0) {
        ShrinkTo(m_dataBufferSize);
    }
    return static_cast<std::uint32_t>(removed);
}

// --- restore

std::uint32_t CSeqKeyframe::RestoreKeyframeData(std::uint8_t keepBuffer)
{
    return Restore(keepBuffer, nullptr);
}

std::uint32_t CSeqKeyframe::RestoreKeyframeData(std::uint8_t keepBuffer, const CWalkIndex& index)
{
    return Restore(keepBuffer, &index);
}

// Fetches the entries of purged objects back from earlier keyframes and returns by how many bytes
// the buffer grew: 0 if the keyframe was not purged, 0xFFFFFFFF if no memory was to be had, in
// which case the keyframe stays purged with its list intact. With keepBuffer set, the old buffer
// is neither changed nor freed and belongs to the caller.
std::uint32_t CSeqKeyframe::Restore(std::uint8_t keepBuffer, const CWalkIndex* listIndex)
{
    if (m_purged == 0) {
        if (sPrintKfr != 0) {
            DebugPrint("CSeqKeyframe::RestoreKeyframeData keyframe %s is not purged.\n", GetName());
        }
        return 0;
    }
    if (sPrintKfr != 0) {
        DebugPrint("Restore: buffer %x size %d count %d purged %d\n",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_pKeyframeDataBuffer)),
                   m_dataBufferSize, m_videoObjectCount, m_purgedCdcos);
    }
    // Marks describe redundancy against neighbours and must not outlive the purge. If the caller
    // keeps the old buffer, its marks have to survive, so they are cleared in the new block
    // instead.
    if (keepBuffer == 0) {
        ClearMarks();
    }
    struct Item
    {
        _TCmdDestObj cdco;
        const std::uint8_t* entry = nullptr;
    };
    std::vector<Item> items;
    const std::uint8_t* listed = PurgedList();
    for (int index = 0; index < m_purgedCdcos; ++index, listed += Entry::PurgedItemSize) {
        const _TCmdDestObj cdco{listed[0], listed[1]};
        items.push_back(
            {cdco, listIndex != nullptr ? GetPurgedKeyframeData(cdco, PLAY_FORWARD, listIndex) : nullptr});
    }
    if (listIndex == nullptr) {
        // The lookup of every object takes the same way back along the keyframes, whatever the object: one
        // walk finds them all, each in the first keyframe on that way that holds an entry of it. On a long
        // track that is one walk where there were as many as the keyframe dropped objects.
        std::unordered_map<std::uint16_t, const std::uint8_t*> holders;
        // The key packs both bytes into one number: cd 0x12 and co 0x34 give 0x1234. An object
        // listed twice gets one slot, which is why `missing` counts the map and not the list.
        for (const Item& item : items) {
            holders.emplace(static_cast<std::uint16_t>(item.cdco.cd << 8 | item.cdco.co), nullptr);
        }
        std::size_t missing = holders.size();
        for (CSeqDataframe* from = this; from != nullptr && missing > 0;) {
            CSequenceObject* const previous = from->GetPreviousObject(PLAY_FORWARD, 0);
            CSequenceObject* const found =
                previous == nullptr ? nullptr : previous->GetNextKeyframe(PLAY_REVERSE, 0, nullptr);
            if (found == nullptr) {
                break;
            }
            if (const auto* const keyframe = dynamic_cast<const CSeqKeyframe*>(found); keyframe != nullptr) {
                const std::uint8_t* entry = keyframe->m_pKeyframeDataBuffer;
                for (int index = 0; index < keyframe->m_videoObjectCount;
                     ++index, entry += Entry::Size(entry)) {
                    const _TCmdDestObj cdco = Entry::Cdco(entry);
                    const auto holder = holders.find(static_cast<std::uint16_t>(cdco.cd << 8 | cdco.co));
                    // The first hit is the nearest keyframe and therefore the state in force here;
                    // an older one further back must not overwrite it.
                    if (holder != holders.end() && holder->second == nullptr) {
                        holder->second = entry;
                        --missing;
                    }
                }
            }
            // A trackframe holds no entries of whole objects: the lookup goes on behind it.
            from = static_cast<CSeqDataframe*>(found);
        }
        for (Item& item : items) {
            item.entry = holders[static_cast<std::uint16_t>(item.cdco.cd << 8 | item.cdco.co)];
        }
    }
    int found = 0;
    int foundBytes = 0;
    for (const Item& item : items) {
        if (item.entry != nullptr) {
            ++found;
            foundBytes += Entry::Size(item.entry);
        }
    }
    // The new size gains the found entries and loses their items. From 100 bytes with two items of
    // two bytes, one of them found with an entry of 30, it becomes 100 + 30 - 2 = 128: old entries
    // up to 96, the restored one up to 126, the remaining item behind it.
    const int entriesSize = m_dataBufferSize - Entry::PurgedItemSize * m_purgedCdcos;
    const int missing = m_purgedCdcos - found;
    const int oldSize = m_dataBufferSize;
    const int newSize = oldSize + foundBytes - Entry::PurgedItemSize * found;
    // If nothing was found the buffer stays as it is, and only the flag and the count below are
    // settled.
    if (found > 0) {
        auto* const block = static_cast<std::uint8_t*>(CStaticNode::Alloc(static_cast<std::size_t>(newSize)));
        if (block == nullptr) {
            return 0xFFFFFFFF;
        }
        // Only the old entries are copied, not the list behind them, because the list is written
        // anew from the objects still missing.
        std::memcpy(block, m_pKeyframeDataBuffer, static_cast<std::size_t>(entriesSize));
        std::uint8_t* restore = block + entriesSize;
        // Two write positions run side by side: entries grow from the end of the old ones, missing
        // items fill the tail, and they meet exactly when the sizes were right.
        std::uint8_t* missingItem = block + newSize - Entry::PurgedItemSize * missing;
        for (const Item& item : items) {
            if (item.entry != nullptr) {
                const int size = Entry::Size(item.entry);
                std::memcpy(restore, item.entry, static_cast<std::size_t>(size));
                // The copied size word carries the marks of the keyframe it came from, which say
                // nothing about this one.
                Entry::SetSizeWord(restore, Entry::Length(restore));
                restore += size;
                ++m_videoObjectCount;
                continue;
            }
            missingItem[0] = item.cdco.cd;
            missingItem[1] = item.cdco.co;
            missingItem += Entry::PurgedItemSize;
        }
        if (keepBuffer == 0) {
            // Freed only now, after the entries have been copied out of it.
            CStaticNode::Free(m_pKeyframeDataBuffer);
        }
        m_pKeyframeDataBuffer = block;
        const int size = static_cast<int>(restore - block) + Entry::PurgedItemSize * missing;
        m_dataBufferSize = newSize;
        ASSERT_TEXT(m_dataBufferSize == size, "m_dataBufferSize == newsize");
        if (keepBuffer != 0) {
            ClearMarks();
        }
        ASSERT_TEXT(restore + missing * Entry::PurgedItemSize == m_pKeyframeDataBuffer + m_dataBufferSize,
                    "pRestore + purged * sizeof (TUInt16) == m_pKeyframeDataBuffer + m_dataBufferSize");
    }
    for (const Item& item : items) {
        if (item.entry == nullptr) {
            os::printf("cd %02x co %02x not restored.\n", item.cdco.cd, item.cdco.co);
            ASSERT_FAILED("FALSE");
        }
    }
    // Objects that could not be found stay listed, so the count still matches the buffer's tail.
    // With the flag cleared, the keyframe can be purged again.
    m_purgedCdcos = missing;
    m_purged = 0;
    return static_cast<std::uint32_t>(newSize - oldSize);
}

CSeqKeyframe& CSeqKeyframe::DistributeKeyframeData()
{
    // To be called before this keyframe's data changes. Neighbours may have dropped entries
    // because this one held the same state, so in both directions they take back their own copies
    // while that state can still be read.
    const std::uint8_t* entry = m_pKeyframeDataBuffer;
    const int entries = m_videoObjectCount;
    for (int index = 0; index < entries && entry != nullptr; ++index) {
        // The walks restore other keyframes only: this buffer stays where it is.
        CSequenceObject::DistributeKeyframeData(this, entry, PLAY_FORWARD, 0);
        CSequenceObject::DistributeKeyframeData(this, entry, PLAY_REVERSE, 0);
        entry += Entry::Size(entry);
    }
    // A neighbour may have marked an object against the keyframe beyond this one because this one had
    // dropped it; once this keyframe takes the object back and changes it, that mark would skip the
    // neighbour's own state in play. The walks read only the cd/co, which a purged item begins with too.
    const std::uint8_t* item = PurgedList();
    const int items = m_purgedCdcos;
    for (int index = 0; index < items && item != nullptr; ++index, item += Entry::PurgedItemSize) {
        CSequenceObject::DistributeKeyframeData(this, item, PLAY_FORWARD, 0);
        CSequenceObject::DistributeKeyframeData(this, item, PLAY_REVERSE, 0);
    }
    return *this;
}

void CSeqKeyframe::_DistributeKeyframeData(__DistributeKeyframeData& walk)
{
    const _TCmdDestObj cdco = Entry::Cdco(walk.data);
    if (sPrintKfr != 0) {
        DebugPrint("CSeqKeyframe::DistributeKeyframeData to %x from %x cdco %02x %02x.\n",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)),
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(walk.origin)), cdco.cd, cdco.co);
    }
    // Stopping at the origin also keeps walk.data valid: it points into the origin's buffer, which
    // a restore would replace.
    if (this == walk.origin) {
        walk.current = nullptr;
        return;
    }
    // A keyframe that still holds the object may have dropped others or carry marks from its
    // purge, so it is restored as a whole. If it is not purged, the call returns at once; either
    // way, it shields whatever lies beyond it.
    if (FindEntry(cdco) != nullptr) {
        RestoreKeyframeData(0);
        walk.current = nullptr;
        return;
    }
    // This keyframe had dropped the object, possibly relying on the origin's state, and gets its
    // own copy back before that state is gone.
    if (FindPurged(cdco) != nullptr) {
        if (sPrintKfr != 0) {
            DebugPrint("CSeqKeyframe::DistributeKeyframeData restore.\n");
        }
        RestoreKeyframeData(0);
        walk.current = nullptr;
        return;
    }
    if (sPrintKfr != 0) {
        DebugPrint("CSeqKeyframe::DistributeKeyframeData continue.\n");
    }
    CSequenceObject::_DistributeKeyframeData(walk);
}

void CSeqKeyframe::_RestoreNextKeyframe(__RestoreNextKeyframe& walk)
{
    // The first keyframe reached is restored and ends the walk, whether or not it was purged.
    RestoreKeyframeData(0);
    walk.current = nullptr;
}

// --- merging

CSeqKeyframe& CSeqKeyframe::Accumulate(CSeqKeyframe& source, std::uint8_t steal, std::uint8_t keepPurge)
{
    // Merges the source's entries into this keyframe. Unless the purge state is to be kept, both
    // are restored first, so that whole states are merged and not the remains of a purge.
    if (keepPurge == 0) {
        RestoreKeyframeData(0);
        source.RestoreKeyframeData(0);
    }
    if (sPrintKfr != 0) {
        DebugPrint("CSeqKeyframe::Accumulate: buf %p size %d cdcos %d to buf %p size %d cdcos %d.\n",
                   static_cast<void*>(source.m_pKeyframeDataBuffer), source.m_dataBufferSize,
                   source.m_videoObjectCount, static_cast<void*>(m_pKeyframeDataBuffer), m_dataBufferSize,
                   m_videoObjectCount);
    }
    if (source.m_pKeyframeDataBuffer == nullptr) {
        if (sPrintKfr != 0) {
            DebugPrint("CSeqKeyframe::Accumulate: nothing to accumulate.\n");
        }
        return *this;
    }
    // With nothing here to merge with, the source's block can change hands without a copy. The
    // source has to be emptied completely, as two owners of one block would free it twice.
    if (m_pKeyframeDataBuffer == nullptr && steal != 0) {
        m_pKeyframeDataBuffer = source.m_pKeyframeDataBuffer;
        m_dataBufferSize = source.m_dataBufferSize;
        m_videoObjectCount = source.m_videoObjectCount;
        // The buffer ends in the source's purged list, so its count and flag go with it.
        m_purgedCdcos = source.m_purgedCdcos;
        m_purged = source.m_purged;
        source.m_pKeyframeDataBuffer = nullptr;
        source.m_dataBufferSize = 0;
        source.m_videoObjectCount = 0;
        source.m_purgedCdcos = 0;
        source.m_purged = 0;
        if (sPrintKfr != 0) {
            DebugPrint("CSeqKeyframe::Accumulate: steal data buf %p size %d cdcos %d.\n",
                       static_cast<void*>(m_pKeyframeDataBuffer), m_dataBufferSize, m_videoObjectCount);
        }
        return *this;
    }
    int removed = 0;
    // When the purge state is kept, neither side has been restored and nothing is dropped: the
    // source's entries are simply added.
    if (keepPurge == 0) {
        // The source's data takes the place of this keyframe's for the objects that both hold.
        removed = DropEntries([&source](std::uint8_t* entry) {
            return source.GetKeyframeData(Entry::Cdco(entry), 1) != nullptr;
        });
    }
    const int kept = m_dataBufferSize;
    const int grown = kept + source.m_dataBufferSize;
    if (grown > kMaxKeyframeData) {
        // A record this large could not be read back from its memory file.
        SYSTEM_ERROR("keyframe of %d bytes refused, at most %d fit into a memory file.\n", grown,
                     kMaxKeyframeData);
        m_dataBufferSize = kept;
        return *this;
    }
    // DropEntries lowered the size but not the block, so `removed` bytes are spare at its end. If
    // 50 were dropped and the source brings 40, they fit where they are; only a larger source
    // needs a new block.
    if (source.m_dataBufferSize > removed) {
        auto* const block = static_cast<std::uint8_t*>(CStaticNode::Alloc(static_cast<std::size_t>(grown)));
        if (block == nullptr) {
            ASSERT_FAILED("FALSE");
            DebugPrint("CSeqKeyframe::Accumulate: Can't allocate %d bytes memory.\n", grown);
            m_dataBufferSize = kept;
            return *this;
        }
        if (kept > 0) {
            std::memcpy(block, m_pKeyframeDataBuffer, static_cast<std::size_t>(kept));
        }
        CStaticNode::Free(m_pKeyframeDataBuffer);
        m_pKeyframeDataBuffer = block;
    }
    if (source.m_dataBufferSize > 0) {
        // The source's buffer goes in between this keyframe's entries and its purged list. That
        // puts all entries in front and all purged items behind them, the order that FindEntry and
        // PurgedList rely on.
        const int entriesEnd = kept - Entry::PurgedItemSize * m_purgedCdcos;
        const bool keepList = m_purged != 0 && m_purgedCdcos > 0;
        if (keepList) {
            // The list must move out of the way before the source is written over its place. With
            // 90 bytes of entries, a list of 10 and a source of 50, it goes from 90 to 140 and the
            // total becomes 150.
            std::memmove(m_pKeyframeDataBuffer + entriesEnd + source.m_dataBufferSize,
                         m_pKeyframeDataBuffer + entriesEnd,
                         static_cast<std::size_t>(Entry::PurgedItemSize * m_purgedCdcos));
        } else {
            // The list of a keyframe that is not purged is given up: the source's data overwrites
            // it, so it must not be counted any more.
            m_purgedCdcos = 0;
        }
        std::memcpy(m_pKeyframeDataBuffer + entriesEnd, source.m_pKeyframeDataBuffer,
                    static_cast<std::size_t>(source.m_dataBufferSize));
        m_dataBufferSize = entriesEnd + source.m_dataBufferSize + Entry::PurgedItemSize * m_purgedCdcos;
        m_videoObjectCount += source.m_videoObjectCount;
        m_purgedCdcos += source.m_purgedCdcos;
    } else {
        m_dataBufferSize = kept;
    }
    if (sPrintKfr != 0) {
        DebugPrint("CSeqKeyframe::Accumulate: accumulated buf %p size %d cdcos %d.\n",
                   static_cast<void*>(m_pKeyframeDataBuffer), m_dataBufferSize, m_videoObjectCount);
    }
    return *this;
}

// Builds a combined keyframe from what `first` and `last` have in common: starts as a copy of the
// first, keeps the objects whose data is the same in both, then removes these from the two
// originals. An object that differs, or that one of them lacks, stays where it was.
CSeqKeyframe::CSeqKeyframe(CSeqKeyframe& first, CSeqKeyframe& last, std::uint8_t all) : CSeqKeyframe(first)
{
    if (m_pKeyframeDataBuffer == nullptr) {
        return;
    }
    std::uint8_t* const buffer = m_pKeyframeDataBuffer;
    int read = 0;
    int write = 0;
    int keptCount = 0;
    const int entries = m_videoObjectCount;
    for (int index = 0; index < entries; ++index) {
        std::uint8_t* const entry = buffer + read;
        const int size = Entry::Size(entry);
        read += size;
        bool keep = false;
        // Unless all are wanted, an object qualifies only if it is redundant in reverse alone at
        // the first keyframe and in forward alone at the last, so that each end still needs it on
        // its outer side.
        if (all != 0 || Entry::Marks(entry) == kReverseMark) {
            // The mark has been tested by now; in the combined keyframe it would be out of date.
            Entry::SetSizeWord(entry, Entry::Length(entry));
            auto* const atFirst = const_cast<std::uint8_t*>(first.GetKeyframeData(Entry::Cdco(entry), 0));
            auto* const atLast = const_cast<std::uint8_t*>(last.GetKeyframeData(Entry::Cdco(entry), 0));
            // Both pointers are checked before SameData reads a length through them. A lookup with
            // followPurged at 0 can return a purged item, whose following bytes are no size word.
            const bool lastFits = atLast != nullptr && atFirst != nullptr &&
                                  (all != 0 || Entry::Marks(atLast) == kForwardMark) &&
                                  // A purged item is no entry of its own.
                                  atLast < last.PurgedList() && atFirst < first.PurgedList();
            if (lastFits && SameData(atFirst, atLast)) {
                keep = true;
                // Setting both marks is the signal for PurgeMarkedKeyframeData below. The
                // originals are not packed inside the loop, since that would move their entries
                // during the lookups.
                Entry::SetSizeWord(atFirst, Entry::Length(atFirst) | Entry::MarkBits);
                Entry::SetSizeWord(atLast, Entry::Length(atLast) | Entry::MarkBits);
            }
        }
        if (!keep) {
            continue;
        }
        if (write != read - size) {
            std::memmove(buffer + write, entry, static_cast<std::size_t>(size));
        }
        write += size;
        ++keptCount;
    }
    // The copy's purged list is not kept; the buffer keeps its block.
    m_dataBufferSize = write;
    m_videoObjectCount = keptCount;
    m_purgedCdcos = 0;
    m_purged = 0;
    // Nothing was kept, so nothing was marked in the originals and they need no purge.
    if (m_dataBufferSize == 0) {
        FreeBuffer();
        return;
    }
    first.PurgeMarkedKeyframeData();
    last.PurgeMarkedKeyframeData();
}

CSeqDataframe& CSeqKeyframe::Copy(CSeqDataframe& source)
{
    // The neighbours must take back what they left to this keyframe before Empty throws its data
    // away.
    DistributeKeyframeData();
    Empty();
    auto* const keyframe = dynamic_cast<CSeqKeyframe*>(&source);
    if (!ASSERT(keyframe != nullptr)) {
        return *this;
    }
    // The copy should hold whole data while the source stays purged. So its state is saved, it is
    // restored into a second block, and the saved state is put back at the end.
    std::uint8_t* const savedBuffer = keyframe->m_pKeyframeDataBuffer;
    const int savedSize = keyframe->m_dataBufferSize;
    const int savedCount = keyframe->m_videoObjectCount;
    const int savedPurgedCdcos = keyframe->m_purgedCdcos;
    const std::uint8_t savedPurged = keyframe->m_purged;
    keyframe->RestoreKeyframeData(1);
    // A different address means that the restore made a new block and left the old one to this
    // method. The same address means nothing was fetched back, and the source still uses that
    // block.
    const bool changed = keyframe->m_pKeyframeDataBuffer != savedBuffer;
    if (keyframe->m_pKeyframeDataBuffer != nullptr && keyframe->m_dataBufferSize > 0) {
        if (!changed) {
            // The source keeps its block here, so this keyframe needs its own; the counts are
            // taken over only if the allocation succeeded. The marks belong to the source's place
            // in the list and are cleared in the copy.
            m_pKeyframeDataBuffer = CopyBlock(keyframe->m_pKeyframeDataBuffer, keyframe->m_dataBufferSize,
                                              "CSeqKeyframe::Copy: Can't allocate %d bytes memory.\n");
            if (m_pKeyframeDataBuffer != nullptr) {
                m_dataBufferSize = keyframe->m_dataBufferSize;
                m_videoObjectCount = keyframe->m_videoObjectCount;
                m_purgedCdcos = keyframe->m_purgedCdcos;
                ClearMarks();
            }
        } else {
            // The restored block was made just for this copy, so it is taken over as it is.
            // Clearing the source's pointer keeps the FreeBuffer call below from releasing it.
            m_pKeyframeDataBuffer = keyframe->m_pKeyframeDataBuffer;
            m_dataBufferSize = keyframe->m_dataBufferSize;
            m_videoObjectCount = keyframe->m_videoObjectCount;
            m_purgedCdcos = keyframe->m_purgedCdcos;
            keyframe->m_pKeyframeDataBuffer = nullptr;
            keyframe->m_dataBufferSize = 0;
        }
    }
    if (changed) {
        keyframe->FreeBuffer();
        keyframe->m_pKeyframeDataBuffer = savedBuffer;
        keyframe->m_dataBufferSize = savedSize;
        keyframe->m_videoObjectCount = savedCount;
        keyframe->m_purgedCdcos = savedPurgedCdcos;
    }
    // Put back in either case, because a restore clears the flag even when it found nothing to
    // fetch.
    keyframe->m_purged = savedPurged;
    return *this;
}

}  // namespace mixer
