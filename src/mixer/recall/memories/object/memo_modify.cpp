#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"

namespace mixer {
namespace {

constexpr std::uint16_t kTimeUnchanged = 0xFFFF;
constexpr std::uint8_t kTypeUnchanged = 0xFF;
constexpr std::uint8_t kWorkingTimeline = 255;

std::uint32_t TimeArgument(std::uint16_t time)
{
    return time == kTimeUnchanged ? static_cast<std::uint32_t>(-1) : time;
}

}  // namespace

void CMemo::ApplyModifyAll(CAdvancedTimeline& timeline, std::uint8_t mode, std::uint16_t startIndex,
                           std::uint16_t stopIndex)
{
    timeline.ModifyAllKeyframes(this, mode, m_pModifyAllKeyframes[MODIFY_START].get(),
                                m_pModifyAllKeyframes[MODIFY_FINISH].get(),
                                TimeArgument(m_modifyTransitionTime), TimeArgument(m_modifyHoldTime),
                                startIndex, stopIndex, m_modifyTransitionType);
}

// The captured change goes to the working timeline in edit mode, or straight into a stored register when the
// memory stands still.
int CMemo::ModifyAllKeyframes(std::uint8_t index, std::uint8_t mode, std::uint16_t startIndex,
                              std::uint16_t stopIndex)
{
    const std::uint8_t operation = m_ptMemo->operationMode;
    if (operation == OP_MODE_EDIT && index == kWorkingTimeline) {
        if (m_pMemoSequencer == nullptr || m_pMemoSequencer->GetCurrentTimeline() == nullptr) {
            return -1;
        }
        // As before an element edit, the timeline as it stands goes to the undo register, so that an undo
        // edit takes back this change alone.
        WriteRegister(*m_pMemoSequencer->GetCurrentTimeline(), kUndoEditRegister, 0);
        ApplyModifyAll(*m_pMemoSequencer->GetCurrentTimeline(), mode, startIndex, stopIndex);
        return 0;
    }
    const TRegisterListEntry* entry = isUserRegister(index) ? RegisterListEntry(index) : nullptr;
    const bool stored =
        entry != nullptr && (entry->type == REG_TYPE_SNAPSHOT || entry->type == REG_TYPE_SEQUENCE ||
                             entry->type == REG_TYPE_TIMELINE);
    if (operation != OP_MODE_STOP || !stored) {
        return -1;
    }
    if (FileProtected(index) != 0) {
        return -1;
    }
    // The register is read and written for itself: it keeps its own effect duration, and the memory's own
    // register keeps its duration and the scale of its play.
    CAdvancedTimeline timeline(this, 0, nullptr, kAnyId, nullptr);
    if (ReadNestedRegister(timeline, index) != 0) {
        return -1;
    }
    ApplyModifyAll(timeline, mode, startIndex, stopIndex);
    WriteOwnRegister(timeline, index, 0);
    return 0;
}

bool CMemo::KwModifyAllKeyframesActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_EVENT) {
        return true;
    }
    if (m_ptMemo->operationMode != OP_MODE_EDIT) {
        RequestEdit();
    }
    if (m_ptMemo->operationMode != OP_MODE_STOP && m_ptMemo->operationMode != OP_MODE_EDIT) {
        return true;
    }
    ByteReader reader = msg.Reader();
    std::array<std::uint8_t, 3> required{};
    constexpr std::array<const char*, 3> kRequired{"index", "stage", "mode"};
    for (std::size_t field = 0; field < required.size(); ++field) {
        required[field] = reader.U8();
        if (!reader.Ok()) {
            SYSTEM_ERROR("can't parse TByte %s in ParseModifyAllKeyframesMsg.\n", kRequired[field]);
            SYSTEM_ERROR("memo - parse msg modify all keyframes error\n");
            return false;
        }
    }
    const std::uint8_t index = required[0];
    std::uint8_t stage = required[1];
    const std::uint8_t mode = required[2];
    // The optional fields: once one is missing, the rest keep their defaults.
    const auto optional8 = [&reader](std::uint8_t def) {
        if (reader.Remaining() < 1) {
            return def;
        }
        return reader.U8();
    };
    const auto optional16 = [&reader](std::uint16_t def) {
        if (reader.Remaining() < 2) {
            return def;
        }
        return reader.U16();
    };
    _TCmdDestObj selector{};
    selector.cd = optional8(255);
    selector.co = optional8(255);
    const std::uint16_t transitionTime = optional16(kTimeUnchanged);
    const std::uint16_t holdTime = optional16(kTimeUnchanged);
    const std::uint16_t startIndex = optional16(0);
    const std::uint16_t stopIndex = optional16(0xFFFF);
    const std::uint8_t transitionType = optional8(kTypeUnchanged);

    const bool durationsOnly = mode == MODIFY_DURATIONS_ONLY;
    if (stage == MODIFY_FINISH_ACTUAL) {
        CSequence* track = PlayerTrack();
        if (!durationsOnly &&
            (track == nullptr || track->GetActualKeyframe(m_pModifyAllKeyframes[MODIFY_START].get()) < 0)) {
            SYSTEM_ERROR("memo - store modify all keyframes error\n");
            return false;
        }
        m_modifyTransitionTime = kTimeUnchanged;
        m_modifyHoldTime = kTimeUnchanged;
        m_modifyTransitionType = kTypeUnchanged;
        m_modifyAllKeyframesStage = MODIFY_FINISH;
        stage = MODIFY_FINISH;
    }
    if (stage > m_modifyAllKeyframesStage && !durationsOnly) {
        return true;
    }
    const bool capture = stage == MODIFY_START || stage == MODIFY_FINISH;
    if (capture && !durationsOnly) {
        if (CMemoStateBuffer::GetInstance(1)->Store(PlayerClient(), PlayerTrack(), selector.cd, selector.co,
                                                    m_defineMemoID, m_pModifyAllKeyframes[stage].get(), 1,
                                                    kNoRegister) <= 0) {
            SYSTEM_ERROR("memo - store modify all keyframes error\n");
            return false;
        }
    }
    if (stage == MODIFY_START || durationsOnly) {
        m_modifyTransitionTime = transitionTime;
        m_modifyHoldTime = holdTime;
        m_modifyTransitionType = transitionType;
    } else if (stage == MODIFY_FINISH) {
        if (transitionTime != kTimeUnchanged) {
            m_modifyTransitionTime = transitionTime;
        }
        if (holdTime != kTimeUnchanged) {
            m_modifyHoldTime = holdTime;
        }
        if (transitionType != kTypeUnchanged) {
            m_modifyTransitionType = transitionType;
        }
    }
    if (stage == MODIFY_FINISH || stage == MODIFY_REPEAT || durationsOnly) {
        // The save for the undo, the change and the elements to the panels count into one run of slices.
        const CFieldSlices slices(kUnitsPerSlice, SlicesSubject());
        ModifyAllKeyframes(index, mode, startIndex, stopIndex);
        SendElements(startIndex, stopIndex);
    }
    if (capture && !durationsOnly) {
        m_modifyAllKeyframesStage = stage + 1U;
    }
    return true;
}

// Each element of the range as the panels know it, after a change.
void CMemo::SendElements(std::uint16_t startIndex, std::uint16_t stopIndex)
{
    const CSequence* track = PlayerTrack();
    if (track == nullptr || m_pCommandSender == nullptr) {
        return;
    }
    SendElementRange(*track, startIndex, stopIndex, Route::Panels);
}

// The run is walked along the list: a lookup by index for each element would step over every element
// before it again. A long run goes in slices between fields; the messages keep their order, since nothing
// that answers the panels runs in between, and the track stays as it is.
void CMemo::SendElementRange(const CSequence& track, std::uint32_t first, std::uint32_t last, Route route)
{
    if (first > last) {
        return;
    }
    CFieldSlices slices(kUnitsPerSlice, SlicesSubject());
    const CSequenceObject* element = track.GetObject(static_cast<int>(first));
    for (std::uint32_t index = first; element != nullptr; element = element->GetNextObject(0)) {
        slices.Step(kUnitsPerAnswer);
        SendElement(*element, index, route);
        if (index == last) {
            return;
        }
        ++index;
    }
}

void CMemo::SendElement(const CSequenceObject& element, std::uint32_t index, Route route)
{
    m_pCommandSender->New(AC_ANSWER, m_tCdCo, MemoKeyword::SequenceObject, static_cast<std::uint16_t>(index),
                          std::uint8_t{0});
    element.AppendTo(*m_pCommandSender);
    m_pCommandSender->DoSend(route);
}

}  // namespace mixer
