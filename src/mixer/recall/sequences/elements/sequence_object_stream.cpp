/*
 * Turns a stored element record into a list element and frames new records for writing. Build
 * finds the type code, has the matching element made and hands it the stream through the virtual
 * Read; the base Read handles only the parameter record of old files and passes it on through
 * ChangeParameters. The file version decides the layout at each step, so Build, SkipElementSize
 * and Read must agree on which of them consumes the size field. For writing, the header is
 * produced from a trial run of the element's own Write.
 */
#include "mixer/base/logging/debug_output.h"
#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/output_stream_null.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/sequence_object_record.h"

#include <array>
#include <cstring>

namespace mixer {
namespace {

// Version 1.0 holds a short form of the parameter record.
constexpr int kOldRecordV0Size = 12;
// Versions 1.1 and 1.2 hold its bytes 3 to 35.
constexpr int kOldRecordSkipped = 3;
// Version 1.2 follows the record with four texts that nothing uses.
constexpr int kOldRecordTexts = 4;
constexpr int kOldRecordTextSize = 128;

// Bytes 4 and 5 are not taken over, and fields not assigned here keep what the record's
// constructor gave them. The two times are stored low byte first: 0x2C 0x01 gives 0x012C, which is
// 300.
TSequenceObject DecodeOldRecordV0(const std::uint8_t* bytes)
{
    TSequenceObject record;
    record.holdTime = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    record.duration = static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
    record.loopCount = bytes[6];
    record.objectIdentity = bytes[7];
    record.tension = bytes[8];
    record.bias = bytes[9];
    record.continuity = bytes[10];
    record.weight = bytes[11];
    return record;
}

}  // namespace

// The position is the old kind code, so the order is part of the file format: an entry put in the
// middle would change the meaning of every later kind. Kinds 0, 9 and 11 have no type code.
const std::uint8_t CSequenceObject::m_seqObjTypeTab[24]{
    0,
    SeqType::SequenceStart,
    SeqType::SequenceEnd,
    SeqType::Keyframe,
    SeqType::ExternSnapshot,
    SeqType::ExternSequence,
    SeqType::LoopBegin,
    SeqType::LoopEnd,
    SeqType::Transition,
    0,
    SeqType::TransitionSLinear,
    0,
    SeqType::TriggerGpo,
    SeqType::WaitGpi,
    SeqType::WaitUser,
    SeqType::WaitTime,
    SeqType::WaitTimeOfDay,
    SeqType::WaitMasterTrack,
    SeqType::Trackframe,
    SeqType::TriggerTmc,
    SeqType::WaitTimecode,
    SeqType::TriggerMakeMemo,
    SeqType::TriggerPBus,
    SeqType::TriggerCommand,
};

std::uint8_t CSequenceObject::TypeFromOldKind(std::uint32_t kind)
{
    // The bound is tested before the table is indexed, since the kind comes straight from the
    // file. Kind 10 gives TransitionSLinear (13); kind 24 gives 0.
    return kind < std::size(m_seqObjTypeTab) ? m_seqObjTypeTab[kind] : 0;
}

COutputStream& CSequenceObject::DevNull()
{
    static COutputStreamNull s_devNull;
    return s_devNull;
}

std::uint32_t WriteElementHeader(const CSequenceObject& element, COutputStream& stream)
{
    // The size stands in front of the body, so the body is first written to the null stream just
    // to learn its length, without its header. Write must therefore give the same length on both
    // runs.
    const std::uint32_t bodySize = element.Write(CSequenceObject::DevNull(), 0);
    const int code = stream.Write(element.TypeCode());
    const int size = stream.Write(static_cast<std::uint16_t>(bodySize));
    // A negative result of a stream write counts as no bytes, so it cannot reduce the sum or wrap
    // it to a huge unsigned value.
    return static_cast<std::uint32_t>(std::max(code, 0) + std::max(size, 0));
}

void SkipElementSize(CInputStream& stream, std::uint8_t withSize)
{
    // In older files the size stands before the kind, and Build has already consumed it; reading
    // it here too would eat into the parameter record.
    if (withSize != 0 && stream.FileVersionIndex() >= kFirstElementFieldsVersion) {
        std::uint16_t size = 0;
        stream.Read(size);
    }
}

CSequenceObject* CSequenceObject::Build(CSeqMemoIfc* memo, CInputStream& stream)
{
    const int version = stream.FileVersionIndex();
    std::uint8_t code = 0;
    if (version >= kFirstElementFieldsVersion) {
        stream.Read(code);
    } else {
        std::uint16_t size = 0;
        stream.Read(size);
        std::uint32_t oldKind = 0;
        // The kind takes two bytes in version index 0 and one byte in the other old versions.
        if (version == 0) {
            std::uint16_t wide = 0;
            stream.Read(wide);
            oldKind = wide;
        } else {
            std::uint8_t narrow = 0;
            stream.Read(narrow);
            oldKind = narrow;
        }
        code = TypeFromOldKind(oldKind);
    }
    if (sPrintRd != 0) {
        DebugPrint("CSequenceObject::Build: type:%d\n", code);
    }
    // The stream is tested first, so that no element is made from a code that was not properly
    // read.
    CSequenceObject* const element = stream.Good() ? MakeSeqElement(code, memo) : nullptr;
    if (sPrintRd != 0) {
        DebugPrint("CSequenceObject::Build: rc:%p\n", static_cast<void*>(element));
    }
    if (element != nullptr) {
        // The element is returned even if its own Read spoils the stream, so a caller must test
        // the stream as well as the pointer.
        element->Read(stream, 1);
        return element;
    }
    if (stream.Good() && code != SeqType::EndOfList) {
        // An unknown element: the reader of the list must stop here.
        stream.Read(static_cast<std::uint8_t*>(nullptr), -1);
    }
    return nullptr;
}

CSequenceObject& CSequenceObject::Read(CInputStream& stream, std::uint8_t /*withSize*/)
{
    const int version = stream.FileVersionIndex();
    if (version < 0 || version >= kFirstElementFieldsVersion) {
        return *this;
    }
    TSequenceObject record;
    if (version == 0) {
        std::array<std::uint8_t, kOldRecordV0Size> bytes{};
        stream.Read(bytes.data(), static_cast<int>(bytes.size()));
        record = DecodeOldRecordV0(bytes.data());
    } else {
        // The file holds the record's image from its fourth byte on.
        auto* const image = reinterpret_cast<std::uint8_t*>(&record);
        // The bytes land directly in the structure, so its layout is tied to the old files; the
        // first three bytes keep their constructed values.
        stream.Read(image + kOldRecordSkipped, static_cast<int>(sizeof record) - kOldRecordSkipped);
    }
    if (sPrintRd != 0) {
        DebugPrint("CSequenceObject::Read: fileVersion:1.%d htm:%d trdur:%d loopcnt:%d objid:%d\n", version,
                   static_cast<int>(record.holdTime.Get()), static_cast<int>(record.duration.Get()),
                   record.loopCount, record.objectIdentity.Get());
    }
    // After a failed read the element keeps its present parameters instead of taking a partly
    // filled record.
    if (!stream.Good()) {
        return *this;
    }
    ChangeParameters(record);
    if (version == 2) {
        // The texts must be consumed although they are dropped, or the next element would be read
        // from the middle of them.
        for (int text = 0; text < kOldRecordTexts; ++text) {
            std::array<char, kOldRecordTextSize + 1> ignored{};
            stream.Read(ignored.data(), static_cast<int>(ignored.size()));
        }
    }
    return *this;
}

std::uint32_t CSequenceObject::Write(COutputStream&, std::uint8_t) const
{
    return 0;
}

}  // namespace mixer
