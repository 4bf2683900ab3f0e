/*
 * Hands the type selected on the master on to the components named in the next-transition bits,
 * and keeps keyers of one effect group together. The multi-mix mode picks one of two paths; both
 * send an effect type, or no type, to SetAndCheckVovTypeStatus, which builds a CArchiSelection for
 * that one call and may answer with other bits. Mix and wipe types go directly into the parameter
 * block, after a check that an amount rests at 0 or 32767. All bank state lives in that block, so
 * Init must have run before anything else is called.
 */
#include "mixer/video/transition/state/check_plausibility.h"

#include "mixer/video/transition/state/archi_selection.h"
#include "mixer/video/transition/state/transi_core_param.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>

namespace mixer {
namespace {

int globalTraceSet = 0;

void SetTypeCheckTrace(int on)
{
    globalTraceSet = on;
}
SHELL_COMMAND(SetTypeCheckTrace, "on  trace every check of a next-transition selection");

bool Has(std::uint16_t bits, int comp)
{
    return (bits & Comp::Bit(comp)) != 0;
}

}  // namespace

int CCheckPlausibility::GetNum(int type) const
{
    // The master's entry is counted too, so a type that is merely selected counts as in use. Types
    // from Count on give 0 without a search.
    return type < TransType::Count
               ? static_cast<int>(std::ranges::count(m_param->GetStatePointer()->type, type))
               : 0;
}

bool CCheckPlausibility::IsWipeUsed() const
{
    const auto& types = m_param->GetStatePointer()->type;
    // Begins behind the master, whose type is a selection and not a wipe in use.
    return std::any_of(types.begin() + Comp::BgndA, types.end(), TransType::IsWipe);
}

bool CCheckPlausibility::IsVovVisible() const
{
    for (int comp = Comp::Key1; comp <= Comp::Key4; ++comp) {
        // FadeOut is the direction of a key that is on air at rest, so a keyer about to leave
        // through an effect counts as visible.
        if (TransType::IsVov(m_param->GetType(comp)) && m_param->GetTranDir(comp) == TransDir::FadeOut) {
            return true;
        }
    }
    return false;
}

void CCheckPlausibility::List() const
{
    os::printf("Undefined: Add: Mix: Wipe1: Wipe2: ");
}

bool CCheckPlausibility::CheckNextTransitionBits(std::uint16_t& bits, bool adjust, bool regroup)
{
    const bool accepted = m_param->GetMerloMultiMixMode() != 0
                              ? CheckMultiMixNextTransitionBits(bits, adjust, regroup)
                              : CheckMerloNextTransitionBits(bits, adjust, regroup);
    if (globalTraceSet != 0) {
        List();
    }
    return accepted;
}

// In multi-mix mode every component has an amount of its own, so each takes the type when it is at rest.
bool CCheckPlausibility::CheckMultiMixNextTransitionBits(std::uint16_t& bits, bool adjust, bool regroup)
{
    const int master = m_param->GetType(Comp::Master);
    if (master == TransType::None || TransType::IsVov(master)) {
        // No type at all takes this way too, but with isVov false: the selection can then be
        // widened or regrouped, never switched to the effect.
        bits = SetAndCheckVovTypeStatus(bits, master != TransType::None, adjust, regroup);
    } else if (master == TransType::Mix) {
        MixSelectedInMultiMix(bits);
    } else if (master == TransType::Wipe1 && AtEdgeUnipolar12(m_param->GetCompAmount(Comp::BgndA))) {
        // Background A speaks for the bank here: once it rests, the selected keyers follow without
        // a look at their own amounts.
        GiveMasterType(Comp::BgndA);
        GiveMasterType(Comp::BgndB);
        for (int comp = Comp::Key1; comp <= Comp::Key4; ++comp) {
            if (Has(bits, comp)) {
                GiveKeyerMasterType(comp);
            }
        }
        FinishTypes(bits, regroup);
    } else if (master == TransType::Wipe2) {
        // Wipe 2 leaves the backgrounds alone and judges each selected keyer by its own amount;
        // one that stands at 12000 keeps its type.
        for (int comp = Comp::Key1; comp <= Comp::Key4; ++comp) {
            if (Has(bits, comp) && AtEdgeUnipolar12(m_param->GetCompAmount(comp))) {
                GiveKeyerMasterType(comp);
            }
        }
    }
    return true;
}

void CCheckPlausibility::MixSelectedInMultiMix(std::uint16_t bits)
{
    const bool atRest = AtEdgeUnipolar12(m_param->GetCompAmount(Comp::BgndA));
    const bool withBackgrounds = atRest && Has(bits, Comp::BgndA);
    if (withBackgrounds) {
        GiveMasterType(Comp::BgndA);
        GiveMasterType(Comp::BgndB);
    }
    if (atRest) {
        // Needs only background A at rest, not its bit: everything from the fade to black to the
        // whole transition then mixes.
        GiveMixType(Comp::FadeToBlack, Comp::Whole);
    }
    for (int comp = Comp::Key1; comp <= Comp::Key4; ++comp) {
        if (Has(bits, comp) && AtEdgeUnipolar12(m_param->GetCompAmount(comp))) {
            GiveKeyerMasterType(comp);
        } else if (!Has(bits, comp) && withBackgrounds) {
            // An unselected keyer follows the backgrounds whatever its own amount.
            GiveMasterType(comp);
        }
    }
}

// Otherwise the bank has one mixer for all its components, and the type changes only between transitions.
bool CCheckPlausibility::CheckMerloNextTransitionBits(std::uint16_t& bits, bool adjust, bool regroup)
{
    const int master = m_param->GetType(Comp::Master);
    if (master == TransType::None || TransType::IsVov(master)) {
        bits = SetAndCheckVovTypeStatus(bits, master != TransType::None, adjust, regroup);
        return true;
    }
    // Add ends here as well as a transition under way; types and bits stay as they are.
    if ((master != TransType::Mix && !TransType::IsWipe(master)) ||
        !AtEdgeUnipolar12(m_param->GetTransition())) {
        return true;
    }
    GiveMasterType(Comp::BgndA);
    GiveMasterType(Comp::BgndB);
    for (int comp = Comp::Key1; comp <= Comp::Key4; ++comp) {
        // Only an unselected keyer in an effect is spared. With key 1 selected, key 2 on mix and
        // key 3 on Vov, keys 1 and 2 take the master's type and key 3 keeps its own.
        if (Has(bits, comp) || !TransType::IsVov(m_param->GetType(comp))) {
            GiveKeyerMasterType(comp);
        }
    }
    FinishTypes(bits, regroup);
    return true;
}

void CCheckPlausibility::GiveMasterType(int comp)
{
    m_param->SetType(m_param->GetType(Comp::Master), comp);
}

// A keyer that leaves its effect may break up its group.
void CCheckPlausibility::GiveKeyerMasterType(int comp)
{
    if (TransType::IsVov(m_param->GetType(comp))) {
        // Comes before the type is overwritten, while the keyer still has its effect. These
        // arguments lead straight to Regroup, and the answer, the same single bit, is not needed.
        SetAndCheckVovTypeStatus(Comp::Bit(comp), false, false, true);
    }
    GiveMasterType(comp);
}

void CCheckPlausibility::GiveMixType(int first, int last)
{
    for (int comp = first; comp <= last; ++comp) {
        m_param->SetType(TransType::Mix, comp);
    }
}

void CCheckPlausibility::FinishTypes(std::uint16_t& bits, bool regroup)
{
    GiveMasterType(Comp::Whole);
    GiveMixType(Comp::FadeToBlack, Comp::Misc2);
    if (regroup) {
        // With isVov false and regroup true the bits come back unchanged; the call is made for the
        // groups alone.
        bits = SetAndCheckVovTypeStatus(bits, false, false, regroup);
    }
}

std::uint16_t CCheckPlausibility::SetAndCheckVovTypeStatus(std::uint16_t bits, bool isVov, bool adjust,
                                                           bool regroup)
{
    CArchiSelection selection(*m_param, m_param->GetResourceHandler()->GetEffectGroups(), bits);
    // Switching needs the bank's transition at an end. At 12000 even the operator's request only
    // widens the selection or regroups.
    if (isVov && adjust && AtEdgeUnipolar12(m_param->GetTransition())) {
        return selection.SwitchToEffect();
    }
    if (!regroup) {
        return selection.WidenToGroups();
    }
    selection.Regroup();
    return bits;
}

}  // namespace mixer
