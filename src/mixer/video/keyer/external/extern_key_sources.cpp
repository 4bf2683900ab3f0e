// How an external keyer gets its key and fill, and what it puts on air.
#include "mixer/video/keyer/external/extern_key.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/video/buses/aux_crosspoint.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/sources/video_input.h"
#include "mixer/video/tally/async_detector.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/tally/tally_walk.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// The keyer's own outputs in the tally, beside the keyer as a whole.
constexpr std::uint8_t kTallyFill = 1;
constexpr std::uint8_t kTallyKey = 2;

// The PP bank has a tally output for each external keyer, which tells whether it is keyed on.
constexpr std::uint8_t kFirstExternKeyOutput = 4;

constexpr _TCmdDestObj TransitionOf(int bank)
{
    return {static_cast<std::uint8_t>(bank), BankCo::Transi};
}

// The assertion does not replace a null test: a missing bus still comes back as null, and callers
// have to allow for it.
CAuxCrosspoint* ExistingAuxBus(std::uint8_t number)
{
    auto* bus = FindAuxBus(number);
    ASSERT_TEXT(bus != nullptr, "FALSE");
    return bus;
}

}  // namespace

void CExternKey::ReportSourcesToAsyncDetector()
{
    if (CAsyncDetector* detector = CAsyncDetector::GetInstance()) {
        // The detector counts the external keyers from 0, so co 0x25 is passed as 1.
        detector->SetExtDSKSource(m_tCdCo.co - kFirstExternKeyCo, m_env->auxBusKey, m_env->auxBusFill,
                                  m_env->BgdSrc);
    }
}

// Gives the previous bus back and takes the new one; 0 on either side means there is nothing to do
// there. True only if both parts succeeded.
bool CExternKey::AllocateAuxForExtKeyBus(std::uint8_t assignAux, ExternKeyKeyword served,
                                         std::uint8_t prevAux, bool withWarning)
{
    // Reads the bus numbers from m_env, so the caller must have stored the new one already.
    ReportSourcesToAsyncDetector();
    ASSERT(assignAux <= m_maxNumAuxBusses);
    ASSERT(prevAux <= m_maxNumAuxBusses);
    const auto assign = [&](std::uint8_t number, bool take, bool warn) {
        CAuxCrosspoint* bus = ExistingAuxBus(number);
        return bus != nullptr && bus->AssignAuxBus(m_tCdCo, Keyword(served), take, warn) != 0;
    };
    // The warning belongs to the bus being taken. Going from 5 to 7 frees 5 without one, while
    // going from 5 to 0 asks for it here.
    const bool givenBack = prevAux == 0 || assign(prevAux, false, withWarning && assignAux == 0);
    // A statement of its own, so the new bus is requested even if giving back the old one failed.
    const bool taken = assignAux == 0 || assign(assignAux, true, withWarning);
    return givenBack && taken;
}

// Clears the setting of a bus that this keyer loses. The keyword is the source keyword that was
// handed to AssignAuxBus, whereas the feedback goes to the matching aux bus keyword. Returns 0 if
// user or keyword does not fit, otherwise 1.
int CExternKey::DeAssignAuxBus(_TCmdDestObj user, std::uint8_t keyword)
{
    const bool isKey = keyword == Keyword(ExternKeyKeyword::KeySource);
    if (!ASSERT_TEXT(user == m_tCdCo && (isKey || keyword == Keyword(ExternKeyKeyword::FillSource)),
                     "FALSE")) {
        return 0;
    }
    (isKey ? m_env->auxBusKey : m_env->auxBusFill) = 0;
    // Follows the clearing, because the report is read from m_env.
    ReportSourcesToAsyncDetector();
    AnnounceEnvSettings(true);
    SetFeedbackBit(isKey ? ExternKeyKeyword::AuxBusKey : ExternKeyKeyword::AuxBusFill);
    return 1;
}

void CExternKey::DriveKeyAndFillSource()
{
    // A number of 0 is passed over. The source stays in m_state and is driven once HandleAuxBus
    // has allocated a bus.
    for (const auto& [number, source] :
         {std::pair{m_env->auxBusKey, m_state->KeySrc}, {m_env->auxBusFill, m_state->FillSrc}}) {
        if (CAuxCrosspoint* bus = number != 0 ? ExistingAuxBus(number) : nullptr) {
            bus->SetAuxCrsp(source);
        }
    }
}

void CExternKey::DetermineCoupled(CouplingCause cause)
{
    switch (m_state->Coupled) {
    case _TExternKey::COUPLED_MODE_SPLIT:
        break;
    case _TExternKey::COUPLED_MODE_TABLE:
        EvaluateCoupled();
        break;
    case _TExternKey::COUPLED_MODE_BUS:
        // A check copies only when the two differ, so a consistent state causes no feedback.
        if (cause != CouplingCause::Check || m_state->KeySrc.Packed() != m_state->FillSrc.Packed()) {
            m_state->KeySrc = m_state->FillSrc;
            SetFeedbackBit(ExternKeyKeyword::KeySource);
        }
        break;
    default:
        if (cause != CouplingCause::Check) {
            break;
        }
        m_state->Coupled = _TExternKey::COUPLED_MODE_BUS;
        // Up to the OP_CHECK_OBJECTS phase the correction is made without a message.
        if (operationPhase > OP_CHECK_OBJECTS) {
            SYSTEM_ERROR("Unknown coupled mode detected, set to default! \n");
        }
    }
}

// Looks up the key source that belongs to the fill's input. An extended fill or an input that is
// not found leaves KeySrc as it was.
void CExternKey::EvaluateCoupled()
{
    if (m_state->FillSrc.IsExtended()) {
        return;
    }
    const CVideoInput* fill = FindVideoInput(m_state->FillSrc.input);
    if (fill == nullptr) {
        SYSTEM_ERROR("Input Object for Coupled Key not found \n");
        return;
    }
    m_state->KeySrc = {fill->GetCoupledKey()};
    SetFeedbackBit(ExternKeyKeyword::KeySource);
}

// An aux bus of number 0 stands for none.
void CExternKey::PassTally(_TCmdDestObj object, std::uint8_t keyword, int colour)
{
    if (object.cd == kAuxBusCd && object.co == 0) {
        return;
    }
    if (Debugs(kDebugKeyer)) {
        os::printf("extKey-%s calls MakeTally cd=%02x co=%02x kw=%02x color=%02x\n", "MakeTally", object.cd,
                   object.co, keyword, colour);
    }
    // Passes the tally one step upstream, where the feeder's own MakeTally carries it on. If no
    // object is found, it ends here.
    if (auto* feeder = FindObject<CVideoObject>(object)) {
        feeder->MakeTally(colour, keyword);
    }
}

void CExternKey::TallyBackground(int colour)
{
    using Env = _TExternKeyEnv;
    const std::uint8_t background = m_env->BgdSrc;
    if (background == 0) {
        return;
    }
    // The ranges are tested in rising order, so each test needs only its upper bound.
    if (background <= m_maxNumAuxBusses) {
        PassTally({kAuxBusCd, background}, kTallyWholeObject, colour);
    } else if (background < Env::ProgramME1) {
        ASSERT_FAILED("FALSE");
        ERROR_LOG("bus=%i\n", background);
    } else if (background <= Env::ProgramME3) {
        // Relies on the ME banks having consecutive Cd values: 81 gives ME1 + 1.
        PassTally(TransitionOf(Cd::ME1 + background - Env::ProgramME1), BankOutput::Program, colour);
    } else if (background <= Env::CleanPP) {
        PassTally(TransitionOf(Cd::PP),
                  background == Env::CleanPP ? BankOutput::CleanFeed : BankOutput::Program, colour);
    } else if (background <= Env::ExternKey3) {
        // A background of 86 gives 0x24 + 86 - 85 = 0x25, the second external keyer.
        const auto co = static_cast<std::uint8_t>(kFirstExternKeyCo + background - Env::ExternKey1);
        PassTally({Cd::PP, co}, kTallyWholeObject, colour);
    } else {
        SYSTEM_ERROR("illegal BGD source");
    }
}

void CExternKey::MakeTally(int colour, std::uint8_t keyword)
{
    if (m_env->TallyExt != 0) {
        if (Debugs(kDebugKeyer)) {
            os::printf("extKey-%s EXT\n", __func__);
        }
        // With external tally only the keyer's own three entries are marked, and nothing is passed
        // to buses or background.
        if (keyword == kTallyWholeObject && SetTally(m_tCdCo)) {
            SetTally(m_tCdCo, kTallyFill);
            SetTally(m_tCdCo, kTallyKey);
        }
        return;
    }
    // Only a completed fade counts as black; at any smaller amount the background is still passed
    // on.
    const bool black = m_ftbFader.amount == INT16_MAX;
    if (Debugs(kDebugKeyer)) {
        os::printf("extKey-%s INT: FTB=%i, BgdSrc=%i, AuxBusKey=%i, AuxBusFill=%i\n", __func__, black,
                   m_env->BgdSrc, m_env->auxBusKey, m_env->auxBusFill);
    }
    // SetTally stands before the black test, so the keyer is marked even in black and only its
    // feeders are left out.
    if (keyword == kTallyWholeObject && SetTally(m_tCdCo) && !black) {
        TallyBackground(colour);
        if (m_env->auxBusKey != 0 || m_env->auxBusFill != 0) {
            // For co 0x25 this is output 4 + 1 = 5 of the PP bank.
            PassTally(TransitionOf(Cd::PP), kFirstExternKeyOutput + m_tCdCo.co - kFirstExternKeyCo, colour);
        }
    } else if (keyword == kTallyFill && m_state->FillMatOn == 0 && SetTally(m_tCdCo, keyword)) {
        if (Debugs(kDebugKeyer)) {
            os::printf("extKey-%s fill is OnAir\n", __func__);
        }
        // Not reached while the fill matte is on, as the bus then adds nothing to the picture.
        PassTally({kAuxBusCd, m_env->auxBusFill}, kTallyWholeObject, colour);
    } else if (keyword == kTallyKey && ASSERT_TEXT(m_state->KeyMode <= _TExternKey::AdditiveKey, "FALSE") &&
               SetTally(m_tCdCo, keyword)) {
        if (Debugs(kDebugKeyer)) {
            os::printf("extKey-%s source is OnAir\n", __func__);
        }
        PassTally({kAuxBusCd, m_env->auxBusKey}, kTallyWholeObject, colour);
    }
}

}  // namespace mixer
