/*
 * Keeps and plays a slice of one object's state: the bytes that start at m_offset inside the state
 * image of the object m_cdco. Play and storage lean on the dataframe base, to which this code adds
 * the object and the offset. An edit cannot judge a slice alone, so ChangeData and Modify lay it
 * into a full image, let the object correct that image, and copy back the slice's own range. The
 * slice's length is m_dataBufferSize, which has to stay in step with the buffer, since the edits
 * use it as their bound.
 */
#include "mixer/recall/sequences/keyframes/seq_trackframe.h"

#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/state_records/memo_state_cdco.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace mixer {
namespace {

namespace Entry = KeyframeEntry;

constexpr SeqRecallSwitches kView{1, 1, 1, 1, 1, 0, 1, 1};
// With this mode Modify leaves the slice's bytes alone and only passes the call on to the base.
constexpr std::uint8_t kModeTimesOnly = 5;

}  // namespace

CSeqTrackframe::CSeqTrackframe(CSeqMemoIfc* memo) : CSeqDataframe(memo)
{
    TraceCall("CSeqTrackframe::CSeqTrackframe (CMemo *)");
}

// Gives the place of the slice but no bytes; Assign allocates the block when it finds none.
CSeqTrackframe::CSeqTrackframe(CSeqMemoIfc* memo, std::uint16_t number, std::uint32_t holdTime,
                               const _TCmdDestObj& cdco, std::uint32_t offset)
    : CSeqDataframe(memo, number, holdTime), m_cdco(cdco), m_offset(offset)
{
    TraceCall(
        "CSeqTrackframe::CSeqTrackframe (CMemo *, short unsigned int, unsigned int, const TCmdDestObj &, "
        "unsigned int)");
}

CSeqTrackframe::CSeqTrackframe(CSeqMemoIfc* memo, std::uint16_t number, std::uint32_t holdTime,
                               const _TCmdDestObj& cdco, std::uint32_t offset, const std::uint8_t* slice,
                               std::uint16_t length)
    : CSeqDataframe(memo, number, holdTime, slice, length), m_cdco(cdco), m_offset(offset)
{
    TraceCall(
        "CSeqTrackframe::CSeqTrackframe (CMemo *, short unsigned int, unsigned int, const TCmdDestObj &, "
        "unsigned int, const TByte *, short unsigned int)");
}

const char* CSeqTrackframe::GetName() const
{
    // The text lives in s_buffer, so the next name formatted there overwrites it; copy the result
    // to keep it.
    std::snprintf(s_buffer, sizeof s_buffer, "STRKFRM%i", m_keyframeNumber);
    return s_buffer;
}

CSequenceObject& CSeqTrackframe::Read(CInputStream& stream, std::uint8_t withSize)
{
    // Records of a version index below 3 are left to the base, and this method then sets neither
    // the object nor the offset.
    if (stream.FileVersionIndex() < 3) {
        return CSequenceObject::Read(stream, withSize);
    }
    ReadDataframe(stream, withSize);
    // The order must stay that of Write: dataframe part, cd, co, offset.
    stream.Read(m_cdco.cd);
    stream.Read(m_cdco.co);
    stream.Read(m_offset);
    return *this;
}

std::uint32_t CSeqTrackframe::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    int count = 0;
    // The type code goes first and only with a header. Read has no step for it, so the caller that
    // picks the element's type must have consumed it.
    if (withHeader != 0) {
        count += stream.Write(TypeCode());
    }
    count += static_cast<int>(WriteDataframe(stream, withHeader));
    count += stream.Write(m_cdco.cd);
    count += stream.Write(m_cdco.co);
    count += stream.Write(m_offset);
    return static_cast<std::uint32_t>(count);
}

void CSeqTrackframe::_PreserveKeyframeData(__PreserveKeyframeData& walk)
{
    // The match is by object alone, not by byte range: a slice of a few bytes still protects the
    // object's whole entry. Entries of other objects, and a walk without data, go on through the
    // base.
    if (walk.data == nullptr || Entry::Cdco(walk.data) != m_cdco) {
        CSequenceObject::_PreserveKeyframeData(walk);
        return;
    }
    // Ends the walk here, with the answer that the entry must be kept.
    walk.current = nullptr;
    walk.result = 1;
}

CSequenceObject::EWalkStop CSeqTrackframe::PreserveStop(std::vector<_TCmdDestObj>& cdcos) const
{
    // Has to name the same object that _PreserveKeyframeData stops at, so that a lookup through an
    // index agrees with the walk.
    cdcos.push_back(m_cdco);
    return EWalkStop::SOME;
}

int CSeqTrackframe::PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction)
{
    TraceCall("int CSeqTrackframe::PrepareExecute (CMemo *, EPlayDirection)");
    PrepareRecall(memo, direction);
    return 0;
}

int CSeqTrackframe::Execute(CSeqMemoIfc* memo, std::uint32_t, std::uint32_t elapsed, EPlayDirection direction)
{
    TraceCall("int CSeqTrackframe::Execute (CMemo *, unsigned int, unsigned int, EPlayDirection)");
    return ExecuteRecall(memo, elapsed, direction);
}

int CSeqTrackframe::View(CSeqMemoIfc* memo)
{
    TraceCall("int CSeqTrackframe::View (CMemo *)");
    if (memo != nullptr) {
        memo->Recall(kDefineMemoObjects, this, 0, kView);
    }
    return 0;
}

const CSequenceObject& CSeqTrackframe::AppendTo(CCommandSender& sender) const
{
    // The message carries neither object nor offset; TrackObjectDetails gives those.
    sender.Append(SeqObjKind::Trackframe, m_holdTime, m_keyframeNumber);
    return *this;
}

int CSeqTrackframe::TrackObjectDetails(std::uint8_t* buffer) const
{
    const int length = m_pKeyframeDataBuffer != nullptr ? m_dataBufferSize : 0;
    // A null buffer only asks for the size. The layout is cd, co, four bytes of offset in host
    // byte order, then the slice, so a slice of 10 bytes needs 16.
    if (buffer != nullptr) {
        buffer[0] = m_cdco.cd;
        buffer[1] = m_cdco.co;
        std::memcpy(buffer + 2, &m_offset, 4);
        if (length > 0) {
            std::memcpy(buffer + 6, m_pKeyframeDataBuffer, static_cast<std::size_t>(length));
        }
    }
    return 6 + length;
}

// Cuts or copies the part of the hold time that leaves out `start` at the front and `rest` at the
// back. The two together must not exceed the hold time, because the subtractions are unsigned.
CSequenceObject* CSeqTrackframe::TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut)
{
    if (start > 0) {
        // The state belongs to the start of the hold time, so a part that begins later is a plain
        // wait. With a hold of 100, start 20 and rest 30 the piece is a wait of 50, and a cut
        // leaves this trackframe holding 50.
        auto* const piece = new CSeqWaitTime(m_pMemo, m_holdTime - start - rest);
        if (cut != 0) {
            m_holdTime = start + rest;
        }
        return piece;
    }
    if (cut != 0) {
        if (rest > 0) {
            // The wait must go in while this element still has its place in the list. With a hold
            // of 100 and rest 30, a wait of 30 stays behind and the trackframe leaves with 70.
            Append(new CSeqWaitTime(m_pMemo, rest), 0);
            m_holdTime -= rest;
        }
        CSequenceObject::Remove();
        return this;
    }
    auto* const copy = new CSeqTrackframe(*this);
    copy->m_holdTime -= rest;
    return copy;
}

CSeqDataframe& CSeqTrackframe::Assign(std::uint8_t* buffer, std::uint16_t size, std::uint16_t, std::uint8_t)
{
    // Only the first call sets the length. Later a shorter block overwrites just the front (4
    // bytes into a slice of 8 leave the last 4 as they were), and a longer one is ignored.
    if (m_pKeyframeDataBuffer == nullptr) {
        m_pKeyframeDataBuffer =
            CopyBlock(nullptr, size, "CSeqTrackframe::Assign: Can't allocate %d bytes memory.\n");
        m_dataBufferSize = m_pKeyframeDataBuffer != nullptr ? size : 0;
    }
    if (m_pKeyframeDataBuffer != nullptr && buffer != nullptr && m_dataBufferSize >= size) {
        std::memcpy(m_pKeyframeDataBuffer, buffer, size);
    }
    return *this;
}

CSeqDataframe& CSeqTrackframe::Copy(CSeqDataframe& source)
{
    // Takes over bytes only; this trackframe keeps its own object, offset and times.
    return Assign(source.GetKeyframeData(), static_cast<std::uint16_t>(source.GetKeyframeDataSize()), 0, 1);
}

CSeqDataframe* CSeqTrackframe::CopyKeyframe() const
{
    return new CSeqTrackframe(*this);
}

CSeqDataframe& CSeqTrackframe::ChangeData(int count, std::uint8_t* data)
{
    // Only data of exactly the slice's length is taken; anything else changes nothing. A nonzero
    // match also implies a buffer, as the length is 0 without one.
    if (count != 0 && data != nullptr && count == m_dataBufferSize) {
        std::memcpy(m_pKeyframeDataBuffer, data, static_cast<std::size_t>(count));
        // The editor's bytes may hold any value. The object checks the slice inside its present state, as a
        // recall of the slice lays it over that state, and only the slice's own bytes come back.
        const CMemoStateBuffer* const buffer = CMemoStateBuffer::GetInstance(0);
        const CMemoStateCdco* const record = buffer != nullptr ? buffer->DefineMemo(m_cdco) : nullptr;
        // The sum is formed in 64 bits because in 32 an offset of 0xFFFFFFFC plus 8 would wrap to
        // 4 and seem to fit.
        if (record != nullptr && record->m_pState != nullptr &&
            std::int64_t{m_offset} + count <= std::int64_t{record->StateLength()}) {
            // A copy, so that corrections made by the check do not reach the live state.
            std::vector<std::uint8_t> whole(record->m_pState, record->m_pState + record->StateLength());
            std::memcpy(whole.data() + m_offset, m_pKeyframeDataBuffer, static_cast<std::size_t>(count));
            CheckRecordedState(m_cdco, whole.data(), static_cast<std::uint32_t>(whole.size()));
            std::memcpy(m_pKeyframeDataBuffer, whole.data() + m_offset, static_cast<std::size_t>(count));
        }
    }
    return *this;
}

CSeqDataframe& CSeqTrackframe::Modify(std::uint8_t mode, const CSeqKeyframe* from, const CSeqKeyframe* to,
                                      std::uint32_t transitionTime, std::uint32_t holdTime,
                                      std::uint8_t transitionType)
{
    if (mode != kModeTimesOnly && m_pKeyframeDataBuffer != nullptr && from != nullptr && to != nullptr) {
        // The lookup follows purged objects into earlier keyframes, so an entry dropped as a
        // duplicate still counts.
        const std::uint8_t* const before = from->GetKeyframeData(m_cdco, 1);
        const std::uint8_t* const after = before != nullptr ? to->GetKeyframeData(m_cdco, 1) : nullptr;
        // The slice must lie inside both entries: the editor's tree may describe a longer state.
        const std::int64_t end = std::int64_t{m_offset} + m_dataBufferSize;
        // Equal size words mean equal lengths, so testing the first entry against the end covers
        // both. A slice of 4 bytes at offset 12 needs a length of at least 16.
        const bool fits = after != nullptr && Entry::Length(before) >= end &&
                          Entry::SizeWord(before) == Entry::SizeWord(after);
        // If the edit left these bytes equal in both keyframes, there is no change to carry into
        // the slice.
        if (fits && std::memcmp(before + Entry::HeadSize + m_offset, after + Entry::HeadSize + m_offset,
                                static_cast<std::size_t>(m_dataBufferSize)) != 0) {
            // The track edits a whole state image; only the slice's own bytes come back, so a track longer
            // than the slice cannot reach beyond it.
            const CMemoStateBuffer* const buffer = CMemoStateBuffer::GetInstance(0);
            const CMemoStateCdco* const record = buffer != nullptr ? buffer->DefineMemo(m_cdco) : nullptr;
            if (record != nullptr) {
                const std::uint8_t* const image = before + Entry::HeadSize;
                std::vector<std::uint8_t> whole(image, image + Entry::Length(before));
                // Around the slice the image holds the state before the edit; the slice's own
                // bytes replace that range, as they are what the change applies to.
                std::memcpy(whole.data() + m_offset, m_pKeyframeDataBuffer,
                            static_cast<std::size_t>(m_dataBufferSize));
                record->Modify(whole.data(), m_offset, mode, image, after + Entry::HeadSize,
                               static_cast<std::uint32_t>(whole.size()));
                // The change may carry the slice's value out of its range, as in a keyframe; the object
                // sets it right within the whole image.
                CheckRecordedState(m_cdco, whole.data(), static_cast<std::uint32_t>(whole.size()));
                std::memcpy(m_pKeyframeDataBuffer, whole.data() + m_offset,
                            static_cast<std::size_t>(m_dataBufferSize));
            }
        }
    }
    // Runs in every case, also when the slice was left alone, so the times and the transition type
    // still reach the base.
    return CSeqDataframe::Modify(mode, from, to, transitionTime, holdTime, transitionType);
}

}  // namespace mixer
