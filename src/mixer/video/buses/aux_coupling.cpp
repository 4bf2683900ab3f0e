// An aux bus that follows another bus.
#include "mixer/video/buses/aux_crosspoint.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/system/environment/environment_records.h"
#include "mixer/video/buses/crsbar_com_spec.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr std::array<std::uint8_t, 3> kCoupleModes{0, 1, 2};

// An aux bus, an effects channel and a store all select their source with this keyword.
constexpr std::uint8_t kSourceKeyword = Keyword(AuxKeyword::SetAux);

// The start drives every bus with the state that it kept; a bus that announces its kept source then has not
// changed, and a coupled bus keeps the source that it kept itself.
bool StartDrivesKeptState()
{
    // The phases are compared by order, so everything up to and including the driving of the video
    // objects counts as the start. The second test covers such a drive at a later time.
    return operationPhase <= OP_DRIVE_VIDEO_OBJECTS || KeptStateDrive::Active();
}

bool IsSameBus(TAuxCoupled first, TAuxCoupled second)
{
    // The substitution table is left out, since it affects only how a source is translated and not
    // which bus is followed.
    return first.cdCo == second.cdCo && first.kw == second.kw;
}

bool IsValidCoupling(TAuxCoupled coupling)
{
    return coupling.substTable <= kLastSubstitutionTable &&
           CrsbarComSpec::IsTarget(coupling.cdCo, coupling.kw);
}

// Each byte of a step moves its own field through the values that the fields before it allow.
TAuxCoupled Stepped(TAuxCoupled coupling, TAuxCoupled step, EArgClass argClass)
{
    CActuate& actuate = *CActuate::GetInstance();
    const auto move = [&](std::uint8_t& field, std::uint8_t distance, ByteSpan range) {
        // An empty range offers no value to move to, so the field stays as it is.
        if (!range.empty()) {
            actuate.BEnum(field, distance, argClass, range);
        }
    };
    // The order matters: the co range depends on the cd just moved, and the keyword range on both.
    // The result is validated as a whole by ParseCoupledToMsg.
    move(coupling.cdCo.cd, step.cdCo.cd, CrsbarComSpec::cdRangeCoupled());
    move(coupling.cdCo.co, step.cdCo.co, CrsbarComSpec::coRangeCoupled(coupling.cdCo.cd));
    move(coupling.kw, step.kw, CrsbarComSpec::kwRangeCoupled(coupling.cdCo));
    actuate.BIndex(coupling.substTable, step.substTable, argClass, {0, kLastSubstitutionTable});
    return coupling;
}

}  // namespace

bool CAuxCrosspoint::IsCoupled() const
{
    // A default record means that the bus follows nothing. All bytes are compared, so a record
    // that differs only in its substitution table already counts as coupled.
    return !std::ranges::equal(BytesOf(ptAuxCrspApp->coupled), BytesOf(TAuxCoupled{}));
}

// A loaded application can hold a loop that no keyword would have allowed, so the walk has a limit.
bool CAuxCrosspoint::CoupledTo(TAuxCoupled bus) const
{
    const CAuxCrosspoint* link = this;
    // A chain without a loop cannot have more links than there are aux buses, so the limit cuts
    // off no valid chain.
    for (int length = 0; length < kAuxBusCount && link != nullptr && link->IsCoupled(); ++length) {
        const TAuxCoupled followed = link->ptAuxCrspApp->coupled;
        if (IsSameBus(followed, bus)) {
            return true;
        }
        // Only another aux bus can lead further. If AUX 3 follows AUX 2 and that one follows a
        // bank's bus, the walk from AUX 3 looks at AUX 2, then at the bank's bus, and ends there.
        link = followed.cdCo.cd == kAuxBusCd ? FindAuxBus(followed.cdCo.co) : nullptr;
    }
    return false;
}

void CAuxCrosspoint::KwCoupledTo(CVideoObjectMsg& msg)
{
    // A refused setting ends here, with neither a check nor an answer.
    if (msg.IsSet() && !ApplyCoupling(msg)) {
        return;
    }
    if (msg.bfd.check) {
        msg.result = CheckCoupling(msg.bfd.andInit);
    }
    Answer(msg, ptAuxCrspApp->coupled);
}

void CAuxCrosspoint::KwCoupleMode(CVideoObjectMsg& msg)
{
    Handle(msg, Choice{ptAuxCrspApp->CoupleMode, kCoupleModes});
}

// The coupling that the message leads to, if that is a valid one.
std::optional<TAuxCoupled> CAuxCrosspoint::ParseCoupledToMsg(const CVideoObjectMsg& msg, TAuxCoupled current)
{
    constexpr std::array kFields{"cd", "co", "kw", "substTable"};
    if (msg.data.size() < kFields.size()) {
        // The message length is the index of the first missing field: with 2 bytes, cd and co are
        // there and kw is named.
        SYSTEM_ERROR("can't parse TByte %s.", kFields[msg.data.size()]);
        return std::nullopt;
    }
    const auto value = msg.Reader().Read<TAuxCoupled>();
    // A set message carries the new coupling itself; for other argument classes the same four
    // bytes are distances from the current one.
    const TAuxCoupled target =
        IsSetClass(msg.argumentClass) ? value : Stepped(current, value, msg.argumentClass);
    return IsValidCoupling(target) ? std::optional(target) : std::nullopt;
}

// The bus takes the source of the other one at that one's next switch, not now.
bool CAuxCrosspoint::ApplyCoupling(const CVideoObjectMsg& msg)
{
    const std::optional<TAuxCoupled> target = ParseCoupledToMsg(msg, ptAuxCrspApp->coupled);
    // Only cd and co are compared, so a bus cannot follow itself whatever the keyword says. The
    // number logged below tells the two cases apart: -1 for no valid coupling, 0 for the bus
    // itself.
    if (!target || target->cdCo == m_tCdCo) {
        SYSTEM_ERROR("CAuxCrosspoint::KwCoupledTo - parse msg error\n");
        ERROR_LOG("parser error no.: %i in parse CAuxCrosspoint::KwCoupledTo message...\n", target ? 0 : -1);
        return false;
    }
    // While a bus is assigned, the coupling cannot be changed; the operator gets a warning and the
    // stored value stays.
    if (m_AssignedBus) {
        WarnOfDelegation();
        return false;
    }
    // Has to come before the new coupling is stored, because the walk reads the couplings that are
    // in force.
    if (RefuseLoop(*target)) {
        return false;
    }
    ptAuxCrspApp->coupled = *target;
    if (Traces()) {
        DebugPrint(
            "CAuxCrosspoint::KwCoupledTo: couple AUX CD:%2x CO:%2x to Bus: CD:%2x CO:%2x KW:%2x S-TAB:%2x\n",
            m_tCdCo.cd, m_tCdCo.co, target->cdCo.cd, target->cdCo.co, target->kw, target->substTable);
    }
    MarkFeedback(msg);
    return true;
}

bool CAuxCrosspoint::RefuseLoop(TAuxCoupled target) const
{
    const CAuxCrosspoint* other = target.cdCo.cd == kAuxBusCd ? FindAuxBus(target.cdCo.co) : nullptr;
    // Asks whether the target already follows this bus, directly or through others. If AUX 2
    // follows AUX 1, a request to couple AUX 1 to AUX 2 is refused. A target that is no aux bus
    // ends the chain and cannot close a loop.
    if (other == nullptr || !other->CoupledTo({m_tCdCo, kSourceKeyword})) {
        return false;
    }
    SYSTEM_ERROR("CAuxCrosspoint::KwCoupledTo - Cannot couple the aux buses to a loop.\n");
    ERROR_LOG("Cannot couple the aux buses to a loop.\n");
    Warn(os::format("You cannot couple AUXBUS %i to AUXBUS %i, because this would build a loop!", m_tCdCo.co,
                    target.cdCo.co));
    return true;
}

int CAuxCrosspoint::CheckCoupling(bool init)
{
    // A valid coupling is left untouched. An initialising check clears it in any case, and an
    // invalid one is cleared and reported as not in order.
    if (!init && IsValidCoupling(ptAuxCrspApp->coupled)) {
        return CHK_OK;
    }
    ptAuxCrspApp->coupled = {};
    return init ? CHK_INIT_OK : CHK_NOK;
}

void CAuxCrosspoint::EvMeCrosspointChangedListener(std::uint8_t cd, std::uint8_t bus,
                                                   _TVideoInputNumber source)
{
    const TAuxCoupled coupled = ptAuxCrspApp->coupled;
    // The test for a coupling is needed besides the one for cd, since the cd of an empty record
    // could match that of the event.
    if (SourceLocked || coupled.cdCo.cd != cd || !IsCoupled() || StartDrivesKeptState()) {
        return;
    }
    // The event numbers a bank's buses in its own way, so the stored co and keyword are translated
    // before they are compared.
    const bool forMe = CrsbarComSpec::BankBusOf(coupled.cdCo.co, coupled.kw) == bus;
    if (Traces()) {
        DebugPrint("CAuxXPt::MeXPtListener: CD:%2x CO:%2x EVT: cd:%2x meBus:%2x input:%8x %sfor me.\n",
                   m_tCdCo.cd, m_tCdCo.co, cd, bus, source.Packed(), forMe ? "" : "not ");
    }
    // A recalled bus keeps what the memory gave it, also when the end of the recall has a bank announce its
    // program once more for the buses that were not recalled.
    if (!forMe || (m_recallPhase != RecallPhase::Idle && m_recalled)) {
        return;
    }
    if (m_recallPhase == RecallPhase::Running) {
        // Each further change overwrites the last, so only the final source is followed once the
        // recall is done.
        m_deferredBankChange = {cd, bus, source};
    } else {
        Follow(source);
    }
}

void CAuxCrosspoint::EvAuxCrosspointChangedListener(std::uint8_t cd, std::uint8_t co,
                                                    _TVideoInputNumber source)
{
    const _TCmdDestObj changed{cd, co};
    if (SourceLocked || !CrsbarComSpec::IsAuxType(cd) || changed == m_tCdCo || !CheckOptionAuxOk()) {
        return;
    }
    // Stands before the test of the coupling, because a bus can show a link's picture without
    // being coupled to the bus that changed.
    FollowExtendedSource(changed, source);
    // The event carries no keyword, so the changed bus is completed with the one that selects an
    // aux source.
    if (!IsSameBus(ptAuxCrspApp->coupled, {changed, kSourceKeyword}) || StartDrivesKeptState()) {
        return;
    }

    const auto trace = [&](const char* fate) {
        if (Traces()) {
            DebugPrint("CAuxXPt::AuxXPtListener: CD:%2x CO:%2x EVT:cd:%2x co:%2x inp:%8x %s (rcl).\n",
                       m_tCdCo.cd, m_tCdCo.co, cd, co, source.Packed(), fate);
        }
    };
    // A bus that was recalled itself keeps its source, one that was not waits while the recall is
    // running, and outside of that it follows at once.
    if (m_recallPhase != RecallPhase::Idle && m_recalled) {
        trace("ignored");
    } else if (m_recallPhase == RecallPhase::Running) {
        m_deferredAuxChange = {cd, co, source};
        trace("stored");
    } else {
        Follow(source);
    }
}

// A bus that takes its picture from a bank's link shows whatever another bus has put on that link.
void CAuxCrosspoint::FollowExtendedSource(_TCmdDestObj changed, _TVideoInputNumber source)
{
    if (!m_driver->ExtendedInputChanged(MainSource(), source)) {
        return;
    }
    // One stream is assumed unless the other bus is found and carries more than one.
    ptAuxCrsp->extNum = 1;
    const CAuxCrosspoint* other = changed.cd == kAuxBusCd ? FindAuxBus(changed.co) : nullptr;
    if (other != nullptr && other->Sources().size() > 1) {
        LoadStreams(other->Sources(), true);
        // The number copied is m_streamCount as it stands after LoadStreams, not the length of the
        // other bus's list, and extNum below must agree with it.
        std::copy_n(other->Sources().begin(), m_streamCount, ptAuxCrsp->source.begin());
        ptAuxCrsp->extNum = static_cast<std::uint8_t>(m_streamCount);
    }
    SetFeedbackBit(AuxKeyword::SetExtAux);
    if (!m_banksHaveFxLinks) {
        DveBusActuate();
    }
}

void CAuxCrosspoint::Follow(_TVideoInputNumber source)
{
    // Changes the source in place before it is set. The result is not needed, as without a table
    // the source goes on as it came.
    SubstituteSource(source);
    SetAuxCrsp(source);
    DriveColCorrection();
}

bool CAuxCrosspoint::SubstituteSource(_TVideoInputNumber& source) const
{
    // The parameter is input and output at once, so the old value is kept for the lookup and for
    // the trace.
    const _TVideoInputNumber original = source;
    auto* table = FindObject<CSourceSubstitutionIfc>({Cd::Substitution, ptAuxCrspApp->coupled.substTable});
    if (table == nullptr || !table->Substitute(original, source)) {
        return false;
    }
    if (Traces()) {
        DebugPrint("CAuxCrosspoint :: EvAuxCrosspointChangedListener: substitution of source:\n"
                   "input:%02x cd:%02x co:%02x kw:%02x\n",
                   original.input, original.tCdCo.cd, original.tCdCo.co, original.keyword);
        DebugPrint("to input:%02x cd:%02x co:%02x kw:%02x\n", source.input, source.tCdCo.cd, source.tCdCo.co,
                   source.keyword);
    }
    return true;
}

void CAuxCrosspoint::EvMemoRecallListener(RecallPhase phase)
{
    // Must be set before catching up: the listeners called from there would otherwise still see a
    // running recall and store the change again.
    m_recallPhase = phase;
    if (Traces()) {
        DebugPrint("CAuxXPt::RclListener: CD:%2x CO:%2x rcl:%d srcl:%d auxch:%d xbarch:%d\n", m_tCdCo.cd,
                   m_tCdCo.co, static_cast<int>(phase), m_recalled, m_deferredAuxChange.has_value(),
                   m_deferredBankChange.has_value());
    }
    if (phase == RecallPhase::Idle) {
        // The end of the recall clears the mark and both stored changes, so that nothing of it
        // acts on the next one.
        m_recalled = false;
        m_deferredAuxChange.reset();
        m_deferredBankChange.reset();
    } else if (phase == RecallPhase::Done && !SourceLocked && !m_recalled && IsCoupled()) {
        // Only a coupled bus that was not recalled itself gets here.
        CatchUpAfterRecall();
    }
}

void CAuxCrosspoint::CatchUpAfterRecall()
{
    const TAuxCoupled coupled = ptAuxCrspApp->coupled;
    auto* followed = FindObject<CVideoObject>(coupled.cdCo);
    const bool recalled = followed != nullptr && followed->Recalled(coupled.kw);
    if (Traces()) {
        DebugPrint("CAuxXPt::RclListener: CD:%2x CO:%2x: VO:CD:%2x CO:%2x ptr:%p recld:%d\n", m_tCdCo.cd,
                   m_tCdCo.co, coupled.cdCo.cd, coupled.cdCo.co, static_cast<void*>(followed), recalled);
    }

    // A stored change goes through its listener again, so the tests for lock and coupling apply to
    // it once more. The stored aux change comes first, and the bank's is looked at only without
    // one.
    if (const auto change = m_deferredAuxChange) {
        // For an aux bus the member bus holds the co, as the listener stored it.
        EvAuxCrosspointChangedListener(change->cd, change->bus, change->source);
    } else if (const auto bankChange = m_deferredBankChange) {
        // A crossbar is driven by the recall even when its bus was held, and that is no switch.
        const bool held = followed != nullptr && coupled.cdCo.co == BankCo::Crossbar && !recalled;
        if (!held) {
            EvMeCrosspointChangedListener(bankChange->cd, bankChange->bus, bankChange->source);
        }
    } else if (const CBusMaster* owner = recalled ? followed->GetBusMaster() : nullptr) {
        // The followed bus was recalled but no change was stored, so its owner is asked to
        // announce the source. The phase is no longer Running, so a matching event is not put off
        // again.
        owner->TriggerCrosspointEvent(coupled.kw);
    }
}

}  // namespace mixer
