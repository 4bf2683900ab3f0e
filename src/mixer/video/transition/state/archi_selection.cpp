#include "mixer/video/transition/state/archi_selection.h"

#include "mixer/video/transition/state/transi_core_param.h"

#include <bit>

namespace mixer {
namespace {

template <typename Visitor>
void ForEachKeyer(std::uint16_t keyers, Visitor visit)
{
    for (int comp = Comp::Key1; comp <= Comp::Key4; ++comp) {
        if ((keyers & Comp::Bit(comp)) != 0) {
            visit(comp);
        }
    }
}

}  // namespace

CArchiSelection::CArchiSelection(CTransiCoreParam& param, const CEffectNumber& numbers, std::uint16_t bits)
    : m_param(param), m_bits(bits)
{
    for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
        Add(Comp::OfKeyer(keyer), numbers.GetEffectNumber(keyer));
    }
}

void CArchiSelection::Add(int comp, std::uint8_t number)
{
    const std::uint16_t bit = Comp::Bit(comp);
    if (number == CEffectNumber::kNone) {
        m_ungrouped |= bit;
        return;
    }
    // There are as many groups as keyers, so one is always found.
    CSelect& group = *std::ranges::find_if(m_groups, [number](const CSelect& candidate) {
        return candidate.AchriNum == number || candidate.AchriNum == CEffectNumber::kNone;
    });
    group.AchriNum = number;
    const bool isVov = TransType::IsVov(m_param.GetType(comp));
    if ((m_bits & bit) != 0) {
        (isVov ? group.SelectAndVov : group.SelectButNotVov) |= bit;
    } else {
        (isVov ? group.NotSelectButVov : group.NotSelectAndNotVov) |= bit;
    }
}

bool CArchiSelection::HaveOneDirection(std::uint16_t keyers) const
{
    const int first = std::countr_zero(keyers);
    bool same = true;
    ForEachKeyer(keyers, [&](int comp) { same &= m_param.GetTranDir(comp) == m_param.GetTranDir(first); });
    return same;
}

void CArchiSelection::TransferKeyer(CSelect& group)
{
    m_dissolved |= group.All();
    group = {.AchriNum = group.AchriNum};
}

void CArchiSelection::GiveType(std::uint16_t keyers, std::uint8_t type)
{
    ForEachKeyer(keyers, [&](int comp) { m_param.SetType(type, comp); });
}

std::uint16_t CArchiSelection::SwitchToEffect()
{
    std::uint16_t bits = m_bits;
    bool allSwitched = true;
    for (CSelect& group : m_groups) {
        const bool concerned = (group.Selected() | group.NotSelectButVov) != 0;
        if (concerned && !HaveOneDirection(group.All())) {
            TransferKeyer(group);
        } else if (group.Selected() != 0) {
            bits |= group.All();
            allSwitched &= PutIntoEffect(group.SelectButNotVov | group.NotSelectAndNotVov);
        }
    }
    if (!allSwitched) {
        m_param.SetType(TransType::None, Comp::Master);
        m_param.SetFeedbackFlag(TransiKeyword::TransitionType);
    }
    GiveType(m_ungrouped | m_dissolved, m_param.GetType(Comp::BgndA));
    return bits;
}

// During transition preview a keyer that is on air cannot go into the effect, as that would show.
bool CArchiSelection::PutIntoEffect(std::uint16_t keyers)
{
    bool all = true;
    ForEachKeyer(keyers, [&](int comp) {
        if (m_param.GetTranPrev() != 0 && m_param.GetTranDir(comp) == TransDir::FadeOut) {
            m_param.SetType(m_param.GetType(Comp::BgndA), comp);
            all = false;
            return;
        }
        m_param.SetType(m_param.GetType(Comp::Master), comp);
        m_param.SetVovOn(Comp::KeyerOf(comp), 1, true);
        m_param.SetEventFlag(TransiEvent::VovComponent + comp);
    });
    return all;
}

std::uint16_t CArchiSelection::WidenToGroups() const
{
    std::uint16_t bits = m_bits;
    for (const CSelect& group : m_groups) {
        if (group.SelectAndVov != 0) {
            bits |= group.NotSelectButVov;
        }
    }
    return bits;
}

void CArchiSelection::Regroup()
{
    for (CSelect& group : m_groups) {
        const bool partlySelected =
            group.SelectAndVov != 0 && (group.NotSelectButVov | group.NotSelectAndNotVov) != 0;
        const bool partlyInEffect = group.NotSelectButVov != 0 && group.NotSelectButVov != group.All();
        if (partlySelected || partlyInEffect || !HaveOneDirection(group.Selected() | group.NotSelectButVov)) {
            TransferKeyer(group);
        } else if (group.SelectAndVov != 0) {
            GiveType(group.SelectButNotVov, TransType::Vov);
        }
    }
    GiveType(m_dissolved, m_param.GetType(Comp::BgndA));
}

}  // namespace mixer
