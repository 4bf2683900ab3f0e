/*
 * Turns a stored output number into a trigger event for a general purpose output or input. The
 * number is kept as it was set, and RouteOf translates it only at the moment of firing, so the
 * name, the file, the command answer and the track all show the untranslated number. Fire then
 * looks up the routed object in the data base and gives it the message directly.
 */
#include "mixer/recall/sequences/triggers/seq_trigger_gpo.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/sequence_object_record.h"

#include <array>
#include <cstdio>

namespace mixer {
namespace {

constexpr std::uint8_t kOutputTrigger = 8;
constexpr std::uint8_t kInputTrigger = 4;

// Ranges of output numbers that lead elsewhere: first, last, the group, what to subtract, the keyword.
struct Remap
{
    std::uint8_t first;
    std::uint8_t last;
    std::uint8_t cd;
    std::uint8_t offset;
    std::uint8_t keyword;
};
// The ranges do not overlap, so their order does not matter. 0x41 to 0x60 become inputs 0x01 to
// 0x20, 0xA0 to 0xBF become outputs 0x41 to 0x60, and 0xE0 to 0xFF become outputs 0x61 to 0x80.
constexpr std::array kRemaps{
    Remap{0x41, 0x60, CSeqTriggerGPO::kInputsCd, 0x40, kInputTrigger},
    Remap{0xA0, 0xBF, CSeqTriggerGPO::kOutputsCd, 0x5F, kOutputTrigger},
    Remap{0xE0, 0xFF, CSeqTriggerGPO::kOutputsCd, 0x7F, kOutputTrigger},
};

}  // namespace

CSeqTriggerGPO::Route CSeqTriggerGPO::RouteOf(std::uint8_t output)
{
    // The result is not looked up again: 0xA0 gives output 0x41 and stays an output, although a
    // stored 0x41 leads to input 0x01. A number outside the ranges, such as 0x10, passes
    // unchanged.
    for (const Remap& remap : kRemaps) {
        if (output >= remap.first && output <= remap.last) {
            return {{remap.cd, static_cast<std::uint8_t>(output - remap.offset)}, remap.keyword};
        }
    }
    return {{kOutputsCd, output}, kOutputTrigger};
}

const char* CSeqTriggerGPO::GetName() const
{
    // The text stands in s_buffer, so the pointer is good only until the next name is written
    // there.
    std::snprintf(s_buffer, sizeof s_buffer, "SGPO%x", m_target.co);
    return s_buffer;
}

CSequenceObject& CSeqTriggerGPO::Read(CInputStream& stream, std::uint8_t withSize)
{
    return ReadElement(*this, stream, withSize);
}

std::uint32_t CSeqTriggerGPO::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

void CSeqTriggerGPO::Fire(CSeqMemoIfc& /*memo*/)
{
    const Route route = RouteOf(m_target.co);
    CVideoObject* const object = CDataBase::GetInstance()->GetVideoObject(route.destination, true);
    if (object == nullptr) {
        // Told as a failure of the element's run, whose part this is.
        CErrorBox::GetInstance()->SystemError(__FILE__, __LINE__, "Execute",
                                              "CSeqTriggerGPO::Execute cd:%02x co:%02x not found\n",
                                              m_target.cd, m_target.co);
        return;
    }
    if (m_debugLevel > 2 && (m_debugMask & 0x10) != 0) {
        DebugPrint("send gpo trigger to cd:%02x co:%02x\r\n", m_target.cd, m_target.co);
    }
    CVideoObjectMsg msg;
    msg.argumentClass = AC_EVENT;
    msg.keyword = route.keyword;
    // The message carries the routed address, the same one the object was found by.
    msg.tCdCo = route.destination;
    msg.bfd.actuate = true;
    msg.bfd.feedbackMulticast = true;
    msg.bfd.drive = true;
    object->ParseMessage(msg);
}

const CSequenceObject& CSeqTriggerGPO::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::TriggerGpo, std::uint16_t{m_target.co});
    return *this;
}

int CSeqTriggerGPO::ChangeParameters(TSequenceObject& record)
{
    // Only the low byte is kept, so 0x0141 becomes output 0x41.
    m_target.co = static_cast<std::uint8_t>(record.objectIdentity);
    return 0;
}

std::uint32_t CSeqTriggerGPO::TrackObjectParameter(int index) const
{
    return index == 0 ? m_target.co : kNoTrackObject;
}

CSequenceObject* CSeqTriggerGPO::TrackObjectModify(std::uint32_t id, std::uint32_t value)
{
    if (id == TrackObjectId(0)) {
        m_target.co = static_cast<std::uint8_t>(value);
    }
    return this;
}

CSequenceObject* CSeqTriggerGPO::TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t cut)
{
    // The copy takes the stored number, so it is routed afresh when it fires.
    return cut != 0 ? CutOut() : new CSeqTriggerGPO(m_pMemo, m_target.co);
}

}  // namespace mixer
