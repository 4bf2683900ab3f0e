#include "mixer/recall/sequences/keyframes/seq_keyframe.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "platform/io/console.h"

#include <cstdio>
#include <cstring>

namespace mixer {
namespace {

namespace Entry = KeyframeEntry;

// Before the keyframe body, a snapshot register holds fields that nothing reads.
constexpr std::uint16_t kSnapshotFixedFirst = 1;

// How the keyframe takes part in a recall: prepared when play reaches it, then recalled and driven.
constexpr SeqRecallSwitches kView{1, 1, 1, 1, 1, 0, 1, 1};

}  // namespace

CSeqKeyframe::CSeqKeyframe(CSeqMemoIfc* memo, std::uint8_t names) : CSeqDataframe(memo), CMemoObject(names) {}

CSeqKeyframe::CSeqKeyframe(CSeqMemoIfc* memo, std::uint16_t number, std::uint32_t holdTime)
    : CSeqDataframe(memo, number, holdTime), CMemoObject(0)
{
}

CSeqKeyframe::CSeqKeyframe(CSeqMemoIfc* memo, std::uint16_t number, std::uint32_t holdTime,
                           const std::uint8_t* data, std::uint16_t size, int count, int purgedCdcos,
                           std::uint8_t purged)
    : CSeqDataframe(memo, number, holdTime, data, size), CMemoObject(0), m_videoObjectCount(count),
      m_purgedCdcos(purgedCdcos), m_purged(purged)
{
    if (!KeyframeLayoutHolds(m_pKeyframeDataBuffer, m_dataBufferSize, m_videoObjectCount, m_purgedCdcos)) {
        ASSERT_FAILED("keyframe entries do not fill the buffer");
        Empty();
    }
    if (sPrintKfr != 0) {
        DebugPrint("\nCSeqKeyframe::CSeqKeyframe #%d %s\n", m_keyframeNumber,
                   m_purged != 0 ? "purged" : "not purged");
        TraceEntries(nullptr);
    }
}

CSeqKeyframe::CSeqKeyframe(const CSeqKeyframe& other)
    : CSeqDataframe(other), CMemoObject(0), m_videoObjectCount(other.m_videoObjectCount),
      m_purgedCdcos(other.m_purgedCdcos), m_purged(other.m_purged)
{
    if (m_pKeyframeDataBuffer == nullptr) {
        m_videoObjectCount = 0;
        m_purgedCdcos = 0;
        m_purged = 0;
    }
}

const char* CSeqKeyframe::GetName() const
{
    std::snprintf(s_buffer, sizeof s_buffer, "SKEYFRM%i", m_keyframeNumber);
    return s_buffer;
}

void CSeqKeyframe::TraceEntries(const char* title) const
{
    if (title != nullptr) {
        DebugPrint(title, m_keyframeNumber);
    }
    const std::uint8_t* entry = m_pKeyframeDataBuffer;
    for (int index = 0; index < m_videoObjectCount; ++index) {
        DebugPrint(" cd %02x co %02x size %8x\n", entry[0], entry[1],
                   static_cast<unsigned>(Entry::SizeWord(entry)));
        entry += Entry::Size(entry);
    }
}

CSeqDataframe* CSeqKeyframe::CopyKeyframe() const
{
    return new CSeqKeyframe(*this);
}

// --- records

bool CSeqKeyframe::AcceptLayout(CInputStream& stream)
{
    if (KeyframeLayoutHolds(m_pKeyframeDataBuffer, m_dataBufferSize, m_videoObjectCount, m_purgedCdcos)) {
        return true;
    }
    // Entries that run past the buffer, or a purged list that does not end it, would be read and written
    // beyond the block by every later operation.
    stream.Read(static_cast<std::uint8_t*>(nullptr), -1);
    Empty();
    return false;
}

CSequenceObject& CSeqKeyframe::Read(CInputStream& stream, std::uint8_t withSize)
{
    if (stream.FileVersionIndex() < 3) {
        ReadOldLayout(stream);
        return *this;
    }
    ReadDataframe(stream, withSize);
    stream.Read(m_videoObjectCount);
    stream.Read(m_purgedCdcos);
    stream.Read(m_purged);
    if (sPrintRd != 0) {
        unsigned checksum = static_cast<unsigned>(m_videoObjectCount);
        for (int index = 0; index < m_dataBufferSize; ++index) {
            checksum += m_pKeyframeDataBuffer[index];
        }
        DebugPrint("CSeqKeyframe::Read: buffersize:%d cdcos:%d checksum:%d\n", m_dataBufferSize,
                   m_videoObjectCount, static_cast<int>(checksum));
    }
    if (!stream.Good()) {
        // A short record keeps nothing of what it began.
        Empty();
        return *this;
    }
    AcceptLayout(stream);
    return *this;
}

void CSeqKeyframe::TraceAssign(const std::uint8_t* block, int size, int count)
{
    if (sPrintRd != 0) {
        DebugPrint("CSeqKeyframe::Read: assign pObjectList:%p dataBufferSize:%d videoObjectCount:%d\n",
                   static_cast<const void*>(block), size, count);
    }
}

void CSeqKeyframe::ReadOldLayout(CInputStream& stream)
{
    const int version = stream.FileVersionIndex();
    CSequenceObject::Read(stream, 0);
    std::uint16_t count = 0;
    stream.Read(count);
    if (sPrintRd != 0) {
        DebugPrint("CSeqKeyframe::Read: fileVersion:1.%d videoObjectCount:%d\n", version, count);
    }
    Empty();
    if (!stream.Good()) {
        return;
    }
    if (version == 2) {
        std::int32_t size = 0;
        stream.Read(size);
        if (sPrintRd != 0) {
            DebugPrint("CSeqKeyframe::Read: fileVersion:1.%d dataBufferSize:%d\n", version,
                       static_cast<int>(size));
        }
        if (!stream.Good() || size <= 0 || size > kMaxKeyframeData) {
            stream.Read(static_cast<std::uint8_t*>(nullptr), -1);
            return;
        }
        auto* const block = static_cast<std::uint8_t*>(CStaticNode::Alloc(static_cast<std::size_t>(size)));
        if (block == nullptr) {
            stream.Read(static_cast<std::uint8_t*>(nullptr), size);
            return;
        }
        stream.Read(block, size);
        if (stream.Bad() || !KeyframeLayoutHolds(block, size, count, 0)) {
            CStaticNode::Free(block);
            stream.Read(static_cast<std::uint8_t*>(nullptr), -1);
            return;
        }
        TraceAssign(block, size, count);
        Assign(block, static_cast<std::uint16_t>(size), count, 1);
        return;
    }
    // Versions 1.0 and 1.1: the entries follow with nothing in front that gives their total. Measure them,
    // put them back and read them again.
    std::int64_t total = 0;
    int seen = 0;
    for (; seen < count && stream.Good(); ++seen) {
        std::uint8_t head[Entry::HeadSize] = {};
        stream.Read(head, Entry::HeadSize);
        const std::uint32_t length = Entry::Length(head);
        total += Entry::HeadSize + length;
        if (total > kMaxKeyframeData) {
            break;
        }
        stream.Read(static_cast<std::uint8_t*>(nullptr), static_cast<int>(length));
    }
    if (seen < count || stream.Bad() || total > kMaxKeyframeData) {
        stream.Read(static_cast<std::uint8_t*>(nullptr), -1);
        return;
    }
    if (total == 0) {
        return;
    }
    if (stream.Putback(static_cast<int>(total)) != total) {
        stream.Read(static_cast<std::uint8_t*>(nullptr), -1);
        return;
    }
    auto* const block = static_cast<std::uint8_t*>(CStaticNode::Alloc(static_cast<std::size_t>(total)));
    if (block == nullptr) {
        stream.Read(static_cast<std::uint8_t*>(nullptr), static_cast<int>(total));
        return;
    }
    stream.Read(block, static_cast<int>(total));
    if (stream.Bad() || !KeyframeLayoutHolds(block, total, count, 0)) {
        CStaticNode::Free(block);
        stream.Read(static_cast<std::uint8_t*>(nullptr), -1);
        return;
    }
    TraceAssign(block, static_cast<int>(total), count);
    Assign(block, static_cast<std::uint16_t>(total), count, 1);
}

std::uint32_t CSeqKeyframe::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    int count = 0;
    if (withHeader != 0) {
        count += stream.Write(TypeCode());
    }
    count += static_cast<int>(WriteDataframe(stream, withHeader));
    count += stream.Write(m_videoObjectCount);
    count += stream.Write(m_purgedCdcos);
    count += stream.Write(m_purged);
    return static_cast<std::uint32_t>(count);
}

int CSeqKeyframe::Write(COutputStream& stream) const
{
    CMemoObject::Write(stream);
    int count = stream.Write(kSnapshotFixedFirst);
    count += stream.Write(std::uint16_t{0});
    count += stream.Write(std::uint8_t{0});
    return count + static_cast<int>(Write(stream, 0));
}

int CSeqKeyframe::Read(CInputStream& stream)
{
    CMemoObject::Read(stream);
    std::uint16_t first = 0;
    stream.Read(first);
    std::uint16_t second = 0;
    stream.Read(second);
    if (stream.FileVersionIndex() == 0) {
        std::uint16_t third = 0;
        stream.Read(third);
    } else {
        std::uint8_t third = 0;
        stream.Read(third);
    }
    // The keyframe's own record, also for an extern snapshot, whose element record holds only its register.
    CSeqKeyframe::Read(stream, 0);
    return 0;
}

void CSeqKeyframe::Delete()
{
    Clear();
    Empty();
}

void CSeqKeyframe::Init()
{
    Delete();
}

// --- buffer ownership

CSeqDataframe& CSeqKeyframe::Assign(std::uint8_t* buffer, std::uint16_t size, std::uint16_t count,
                                    std::uint8_t reset)
{
    if (size > kMaxKeyframeData) {
        // A capture this large could be written but never read back from its memory file.
        SYSTEM_ERROR("keyframe of %d bytes refused, at most %d fit into a memory file.\n", size,
                     kMaxKeyframeData);
        CStaticNode::Free(buffer);
        return *this;
    }
    const int purgedCdcos = reset != 0 ? 0 : m_purgedCdcos;
    if (!KeyframeLayoutHolds(buffer, buffer != nullptr ? size : 0, count, purgedCdcos)) {
        ASSERT_FAILED("keyframe entries do not fill the buffer");
        CStaticNode::Free(buffer);
        return *this;
    }
    FreeBuffer();
    m_pKeyframeDataBuffer = buffer;
    m_dataBufferSize = buffer != nullptr ? size : 0;
    m_videoObjectCount = count;
    m_purgedCdcos = purgedCdcos;
    if (reset != 0) {
        m_purged = 0;
    }
    if (sPrintKfr != 0) {
        TraceEntries("\nCSeqKeyframe::CSeqKeyframe #%d\n");
    }
    return *this;
}

CSeqDataframe& CSeqKeyframe::Clear()
{
    DistributeKeyframeData();
    RestoreKeyframeData(0);
    return *this;
}

CSequenceObject* CSeqKeyframe::Remove()
{
    DistributeKeyframeData();
    RestoreKeyframeData(0);
    return CSequenceObject::Remove();
}

// --- play

int CSeqKeyframe::PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction)
{
    TraceCall("int CSeqKeyframe::PrepareExecute (CMemo *, EPlayDirection)");
    if (sPrintRcl != 0) {
        DebugPrint("CSeqKeyframe::PrepareExecute state is %d.\n", m_state);
    }
    if (m_state == STOPPED) {
        if (sNoPurge != 0) {
            RestoreKeyframeData(0);
        }
        if (sPrintKfr != 0) {
            TraceEntries("\nCSeqKeyframe::PrepareExecute #%d\n");
        }
    }
    PrepareRecall(memo, direction);
    return 0;
}

int CSeqKeyframe::Execute(CSeqMemoIfc* memo, std::uint32_t /*tick*/, std::uint32_t elapsed,
                          EPlayDirection direction)
{
    TraceCall("int CSeqKeyframe::Execute (CMemo *, unsigned int, unsigned int, EPlayDirection)");
    if (ExecuteRecall(memo, elapsed, direction) == 0) {
        return 0;
    }
    if (memo != nullptr) {
        memo->RecallKfDone(m_keyframeNumber);
    }
    return 1;
}

int CSeqKeyframe::View(CSeqMemoIfc* memo)
{
    TraceCall("int CSeqKeyframe::View (CMemo *)");
    std::uint8_t* const savedBuffer = m_pKeyframeDataBuffer;
    const int savedSize = m_dataBufferSize;
    const int savedCount = m_videoObjectCount;
    const int savedPurgedCdcos = m_purgedCdcos;
    const std::uint8_t savedPurged = m_purged;
    RestoreKeyframeData(1);
    if (memo != nullptr) {
        memo->AutoRecallInit();
        memo->Recall(kDefineMemoObjects, this, 0, kView);
        memo->InitDefineMemoFromTree();
    }
    if (m_pKeyframeDataBuffer != savedBuffer) {
        FreeBuffer();
        m_pKeyframeDataBuffer = savedBuffer;
        m_dataBufferSize = savedSize;
        m_videoObjectCount = savedCount;
        m_purgedCdcos = savedPurgedCdcos;
    }
    m_purged = savedPurged;
    return 0;
}

// --- description

const CSequenceObject& CSeqKeyframe::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::Keyframe, m_holdTime, m_keyframeNumber);
    return *this;
}

const CSequenceObject& CSeqKeyframe::Printf() const
{
    os::printf(" %s %p ptr %p size %d\n", GetName(), static_cast<const void*>(this),
               static_cast<const void*>(m_pKeyframeDataBuffer), m_dataBufferSize);
    return *this;
}

int CSeqKeyframe::TrackObjectDetails(std::uint8_t* buffer) const
{
    const int size = m_pKeyframeDataBuffer != nullptr ? m_dataBufferSize : 0;
    if (buffer == nullptr) {
        return 9 + size;
    }
    std::memcpy(buffer, &m_videoObjectCount, 4);
    std::memcpy(buffer + 4, &m_purgedCdcos, 4);
    buffer[8] = m_purged;
    if (size > 0) {
        std::memcpy(buffer + 9, m_pKeyframeDataBuffer, static_cast<std::size_t>(size));
    }
    return 9 + size;
}

}  // namespace mixer
