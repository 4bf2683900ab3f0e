// The sequence record of memory files, and the older layouts that it still reads.

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/system/system.h"

#include <array>
#include <memory>

namespace mixer {

namespace {

// About half a millisecond of writing, or of reading.
constexpr int kElementsWrittenPerSlice = 800;
constexpr int kElementsReadPerSlice = 800;

}  // namespace
namespace {

// In front of the elements: the state that the first and last keyframes share follows.
constexpr std::uint8_t kCombinedMarker = 0xF0;
constexpr std::size_t kPathBufferSize = 256;

CSeqKeyframe* AsKeyframe(CSequenceObject* element)
{
    return dynamic_cast<CSeqKeyframe*>(element);
}

}  // namespace

int CSequence::Read(CInputStream& stream)
{
    return Read(m_pMemo, stream);
}

void CSequence::SpreadCombined(CSeqKeyframe& combined)
{
    CSeqKeyframe* const first = AsKeyframe(GetKeyframe(0));
    CSeqKeyframe* const last = AsKeyframe(GetKeyframe(-1));
    if (first == nullptr || last == nullptr || first == last) {
        return;
    }
    // Each keyframe gets the shared entries back with the mark that it had.
    combined.SetPurgeMask(kReverseMark);
    first->Accumulate(combined, 0, 1);
    combined.SetPurgeMask(kForwardMark);
    last->Accumulate(combined, 0, 1);
}

void CSequence::InsertDefaultTransition(CSeqMemoIfc* memo)
{
    CSequenceObject* const keyframe = GetKeyframe(0);
    if (keyframe == nullptr) {
        return;
    }
    CSequenceObject* const first = GetFirstTransition();
    for (CSequenceObject* at = keyframe; at != nullptr; at = at->GetPreviousObject(0)) {
        if (at == first) {
            return;
        }
    }
    keyframe->Insert(new CSeqTransition(memo), 0);
    if (m_pFirstObject == keyframe) {
        m_pFirstObject = keyframe->GetPreviousObject(0);
    }
    ++m_numObjects;
}

// Earlier builds put an element inserted before the start symbol in ahead of it, and stored such lists. The
// start goes first again, with the elements that stood ahead of it behind it in their order, as such an
// insert now leaves them: the register keeps what the operator put in, where the list would be emptied.
void CSequence::BringStartToFront()
{
    CSequenceObject* start = m_pFirstObject;
    while (start != nullptr && !start->IsSequenceStart(PLAY_FORWARD)) {
        start = start->GetNextObject(0);
    }
    if (start == nullptr || start == m_pFirstObject) {
        return;
    }
    if (start == m_pLastObject) {
        m_pLastObject = start->GetPreviousObject(0);
    }
    start->CSequenceObject::Remove();
    m_pFirstObject->Insert(start, 0);
    m_pFirstObject = start;
}

void CSequence::ReadElements(CSeqMemoIfc* memo, CInputStream& stream, int /*version*/)
{
    // A long track is read in slices between fields; meanwhile the memory that it is read for does not play,
    // and nothing else that reads it runs.
    CFieldSlices slices(kElementsReadPerSlice, memo);
    while (stream.Good()) {
        slices.Step();
        CSequenceObject* const element = CSequenceObject::Build(memo, stream);
        if (sPrintRd != 0) {
            DebugPrint("CSequence::Read: pSequenceObject:%p\n", static_cast<void*>(element));
        }
        if (element == nullptr) {
            return;
        }
        Append(element);
        if (element->IsLoopEnd(PLAY_FORWARD) && !static_cast<CSeqLoop*>(element)->IsConnected()) {
            if (sPrintRd != 0) {
                DebugPrint("CSequence::Read: is loop end but not connected -> delete the object.\n");
            }
            m_pLastObject = element->GetPreviousObject(0);
            if (m_pFirstObject == element) {
                m_pFirstObject = nullptr;
                m_pCursorObject = nullptr;
            }
            element->CSequenceObject::Remove();
            delete element;
            --m_numObjects;
        }
    }
}

int CSequence::Read(CSeqMemoIfc* memo, CInputStream& stream)
{
    const int type = stream.FileType();
    const int version = stream.FileVersionIndex();
    if (type == SeqFileType::Snapshot) {
        Init(memo);
        const bool americanized = CSystem::GetInstance()->IsAmericanizedTMem();
        auto* const keyframe = new CSeqKeyframe(memo, std::uint8_t{1});
        CSequenceObject* const end = m_pLastObject;
        end->Insert(new CSeqTransition(memo), 0);
        end->Insert(keyframe, 0);
        m_numObjects += 2;
        if (americanized) {
            end->Insert(new CSeqTransition(memo), 0);
            ++m_numObjects;
        }
        m_pCursorObject = m_pFirstObject;
        UpdateKeyframeNumbers();
        // The memory shows the count of the shape, as the inserts of an edit would have told it.
        NumSeqObjects();
        keyframe->Read(stream);
        return 0;
    }
    Delete();
    if (stream.Good()) {
        CMemoObject::Read(stream);
    }
    auto combined = std::make_unique<CSeqKeyframe>(memo, std::uint8_t{0});
    std::uint8_t marker = 0;
    if (stream.Good()) {
        if (version < 3) {
            std::uint16_t count = 0;
            stream.Read(count);
            if (sPrintRd != 0) {
                DebugPrint("CSequence::Read: seqObjCount:%d\n", count);
            }
        } else {
            stream.Read(m_tlid);
            stream.Read(m_synchronize);
            std::array<char, kPathBufferSize> path{};
            stream.Read(path.data(), static_cast<int>(path.size()));
            if (path[0] == '\0' || !IsValidPathName(path.data())) {
                SYSTEM_ERROR("in CSequence::Read: invalid pathname changed to /JX48.\n");
                SetPathName(kDefaultPath, nullptr);
            } else {
                SetPathName(path.data(), nullptr);
            }
            if (sPrintRd != 0) {
                DebugPrint("CSequence::Read: fileVersion:1.3 m_tlid:%x m_synchronize:%x pathName:%p\n",
                           static_cast<unsigned>(m_tlid), m_synchronize, static_cast<void*>(m_pathName));
            }
            stream.Read(marker);
            if (marker == kCombinedMarker) {
                combined->Read(stream, 0);
            } else if (stream.Good()) {
                stream.Putback(1);
            }
        }
        ReadElements(memo, stream, version);
    }
    if (marker == kCombinedMarker && !stream.Bad()) {
        SpreadCombined(*combined);
    }
    combined.reset();
    if (!stream.Bad()) {
        BringStartToFront();
    }
    CountWalks(memo, 2);
    const bool framed = m_pFirstObject != nullptr && m_pFirstObject->IsSequenceStart(PLAY_FORWARD) &&
                        m_pLastObject->IsSequenceEnd(PLAY_FORWARD);
    const bool accepted =
        !stream.Bad() && m_pFirstObject != nullptr && (type == SeqFileType::Timeline || framed);
    if (!accepted) {
        if (sPrintRd != 0) {
            DebugPrint("CSequence::Read: Init.\n");
        }
        Init(memo);
        return 0;
    }
    m_pTrackCursorObject = m_pFirstObject;
    m_trackCursorObjectStart = 0;
    m_trackCursorTime = 0;
    m_trackPosition = 0;
    m_followPending = 0;
    ForgetFollowWay();
    m_pTrackPrevObject = nullptr;
    InsertDefaultTransition(memo);
    NumSeqObjects();
    UpdateTotalTime(nullptr);
    CountWalks(memo, 1);
    SetCursor(1);
    UpdateKeyframeNumbers();
    return 0;
}

int CSequence::Write(COutputStream& stream) const
{
    if (IsSnapshot()) {
        if (CSeqKeyframe* const keyframe = AsKeyframe(GetKeyframe(0)); keyframe != nullptr) {
            return keyframe->Write(stream);
        }
    }
    return WriteRecord(stream);
}

int CSequence::WriteRecord(COutputStream& stream) const
{
    if (sPrintWrt != 0) {
        DebugPrint("CSequence::Write: start.\n");
    }
    int count = CMemoObject::Write(stream);
    count += stream.Write(m_tlid);
    count += stream.Write(m_synchronize);
    if (m_pathName == nullptr || m_pathName[0] == '\0' || !IsValidPathName(m_pathName)) {
        // Reported once: the sequence keeps the path it was written with.
        SYSTEM_ERROR("in CSequence::Write: invalid pathname changed to /JX48.\n");
        const_cast<CSequence*>(this)->StorePath(kDefaultPath);
    }
    count += stream.Write(m_pathName);
    CSeqKeyframe* const first = AsKeyframe(GetKeyframe(0));
    CSeqKeyframe* const last = AsKeyframe(GetKeyframe(-1));
    // What the first and the last keyframe share goes once, in a combined keyframe, and is given back to
    // them at the end, also where the task is deleted between two slices and unwound from there: the track
    // stays as it was.
    struct Combined
    {
        const CSequence& track;
        std::unique_ptr<CSeqKeyframe> keyframe;
        ~Combined()
        {
            if (keyframe != nullptr) {
                const_cast<CSequence&>(track).SpreadCombined(*keyframe);
            }
        }
    } combined{*this, nullptr};
    if (first != nullptr && last != nullptr && first != last && first->GetVideoObjectCount() > 1 &&
        last->GetVideoObjectCount() > 1) {
        combined.keyframe = std::make_unique<CSeqKeyframe>(*first, *last, std::uint8_t{0});
        count += stream.Write(kCombinedMarker);
        count += static_cast<int>(combined.keyframe->Write(stream, 0));
    }
    // A long track is written in slices between fields; meanwhile nothing that reads it runs.
    CFieldSlices slices(kElementsWrittenPerSlice, m_pMemo);
    for (const CSequenceObject* at = m_pFirstObject; at != nullptr; at = at->GetNextObject(0)) {
        slices.Step();
        // Stored, the stop of one run would stop every run.
        if (at == m_pFirstKeyframeStop) {
            continue;
        }
        // A loop marker whose partner an edit took away plays as nothing. Stored, it would take the partner
        // of another loop when the list is read and its loops are paired again.
        if (const auto* loop = dynamic_cast<const CSeqLoop*>(at);
            loop != nullptr && loop->Partner() == nullptr) {
            continue;
        }
        if (sPrintWrt != 0) {
            DebugPrint("CSequence::Write: write object.\n");
        }
        count += static_cast<int>(at->Write(stream, 1));
    }
    count += stream.Write(SeqType::EndOfList);
    if (sPrintWrt != 0) {
        DebugPrint("CSequence::Write: end.\n");
    }
    return count;
}

}  // namespace mixer
