/*
 * Builds a sequence element from the type code of a memory file. A constant table pairs each code
 * with a class name and a pointer to an instance of the Make template, and MakeSeqElement searches
 * that table and calls the pointer it finds. SeqElementKinds hands out the same table for reading,
 * so the list and the factory cannot disagree. A new kind of element needs an entry here before
 * MakeSeqElement can build it.
 */
#include "mixer/recall/sequences/elements/element_kinds.h"

#include "mixer/recall/sequences/keyframes/seq_extern_snapshot.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/keyframes/seq_trackframe.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/structure/seq_start_end_symbol.h"
#include "mixer/recall/sequences/transitions/seq_trans_s_linear.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/recall/sequences/triggers/seq_trigger_command.h"
#include "mixer/recall/sequences/triggers/seq_trigger_gpo.h"
#include "mixer/recall/sequences/triggers/seq_trigger_make_memo.h"
#include "mixer/recall/sequences/triggers/seq_trigger_pbus.h"
#include "mixer/recall/sequences/triggers/seq_trigger_tmc.h"
#include "mixer/recall/sequences/waits/seq_wait_gpi.h"
#include "mixer/recall/sequences/waits/seq_wait_master_track.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "mixer/recall/sequences/waits/seq_wait_time_of_day.h"
#include "mixer/recall/sequences/waits/seq_wait_timecode.h"
#include "mixer/recall/sequences/waits/seq_wait_user.h"

#include <array>

namespace mixer {
namespace {

// The extra constructor arguments are template parameters, so that every instance has the one
// signature that SeqElementKind::make can point to. Make<CSeqLoop, PLAY_REVERSE>, for example,
// calls new CSeqLoop(memo, PLAY_REVERSE), which is how one class serves two type codes. The
// arguments keep their exact type: std::uint8_t{0} arrives as a byte, not as an int.
template <class Element, auto... Arguments>
CSequenceObject* Make(CSeqMemoIfc* memo)
{
    // The table keeps no pointer to the new element: whoever called the factory has to link it
    // into a chain or delete it.
    return new Element(memo, Arguments...);
}

// The element that a memory file's type code builds; its Read takes the rest of the record.
constexpr std::array kKinds{
    SeqElementKind{SeqType::ExternSequence, "CSeqExternSequence", &Make<CSeqExternSequence>},
    SeqElementKind{SeqType::LoopBegin, "CSeqLoop", &Make<CSeqLoop, PLAY_FORWARD>},
    SeqElementKind{SeqType::LoopEnd, "CSeqLoop", &Make<CSeqLoop, PLAY_REVERSE>},
    SeqElementKind{SeqType::SequenceStart, "CSeqStartEndSymbol", &Make<CSeqStartEndSymbol, PLAY_FORWARD>},
    SeqElementKind{SeqType::SequenceEnd, "CSeqStartEndSymbol", &Make<CSeqStartEndSymbol, PLAY_REVERSE>},
    SeqElementKind{SeqType::WaitGpi, "CSeqWaitGpi", &Make<CSeqWaitGpi>},
    SeqElementKind{SeqType::WaitTime, "CSeqWaitTime", &Make<CSeqWaitTime>},
    SeqElementKind{SeqType::WaitTimeOfDay, "CSeqWaitTimeOfDay", &Make<CSeqWaitTimeOfDay>},
    SeqElementKind{SeqType::WaitUser, "CSeqWaitUser", &Make<CSeqWaitUser, -1>},
    SeqElementKind{SeqType::WaitMasterTrack, "CSeqWaitMasterTrack", &Make<CSeqWaitMasterTrack>},
    SeqElementKind{SeqType::TriggerGpo, "CSeqTriggerGPO", &Make<CSeqTriggerGPO, std::uint8_t{0}>},
    SeqElementKind{SeqType::Transition, "CSeqTransition", &Make<CSeqTransition>},
    SeqElementKind{SeqType::TransitionSLinear, "CSeqTranSLinear", &Make<CSeqTranSLinear>},
    SeqElementKind{SeqType::Keyframe, "CSeqKeyframe", &Make<CSeqKeyframe, std::uint8_t{0}>},
    SeqElementKind{SeqType::Trackframe, "CSeqTrackframe", &Make<CSeqTrackframe>},
    SeqElementKind{SeqType::ExternSnapshot, "CSeqExternSnapshot", &Make<CSeqExternSnapshot>},
    SeqElementKind{SeqType::TriggerTmc, "CSeqTriggerTMC", &Make<CSeqTriggerTMC>},
    SeqElementKind{SeqType::WaitTimecode, "CSeqWaitTimecode", &Make<CSeqWaitTimecode>},
    SeqElementKind{SeqType::TriggerMakeMemo, "CSeqTriggerMAKEMEMO",
                   &Make<CSeqTriggerMAKEMEMO, std::uint8_t{0}>},
    SeqElementKind{SeqType::TriggerPBus, "CSeqTriggerPBus", &Make<CSeqTriggerPBus>},
    SeqElementKind{SeqType::TriggerCommand, "CSeqTriggerCommand", &Make<CSeqTriggerCommand>},
};

}  // namespace

// The span looks at the static table itself, so it stays valid for the whole run of the program
// and costs no copy.
std::span<const SeqElementKind> SeqElementKinds()
{
    return kKinds;
}

// Searches from the front and takes the first match, so a second entry with the same type code
// would never be reached. The code is compared with the SeqType values of the table, not with the
// SeqObjKind numbers.
CSequenceObject* MakeSeqElement(std::uint8_t typeCode, CSeqMemoIfc* memo)
{
    for (const SeqElementKind& kind : kKinds) {
        if (kind.typeCode == typeCode) {
            return kind.make(memo);
        }
    }
    return nullptr;
}

}  // namespace mixer
