// A bank's keyers, sorted by the effect group that the transform engine has put them in. The keyers of a
// group can only move together and in one direction; a group that cannot is dissolved, and its keyers go back
// to the type of the background. The plausibility check makes one of these for a single operation.
#pragma once

#include "mixer/video/transition/resources/transi_dve_ifc.h"
#include "mixer/video/transition/state/transi_components.h"

namespace mixer {

class CTransiCoreParam;

class CArchiSelection
{
public:
    CArchiSelection(CTransiCoreParam& param, const CEffectNumber& numbers, std::uint16_t bits);

    // The operator has chosen the effect as the type. Gives the selection, widened to whole groups.
    std::uint16_t SwitchToEffect();
    // A selected keyer that is in its effect brings the others of its group that are.
    std::uint16_t WidenToGroups() const;
    // The groups may have changed.
    void Regroup();

private:
    // Each list is a set of keyers in the form of next-transition bits.
    struct CSelect
    {
        std::uint8_t AchriNum = CEffectNumber::kNone;
        std::uint16_t SelectAndVov = 0;
        std::uint16_t SelectButNotVov = 0;
        std::uint16_t NotSelectButVov = 0;
        std::uint16_t NotSelectAndNotVov = 0;

        std::uint16_t Selected() const { return SelectAndVov | SelectButNotVov; }
        std::uint16_t All() const { return Selected() | NotSelectButVov | NotSelectAndNotVov; }
    };

    void Add(int comp, std::uint8_t number);
    bool HaveOneDirection(std::uint16_t keyers) const;
    void TransferKeyer(CSelect& group);
    bool PutIntoEffect(std::uint16_t keyers);
    void GiveType(std::uint16_t keyers, std::uint8_t type);

    CTransiCoreParam& m_param;
    std::uint16_t m_bits = 0;
    std::array<CSelect, KEY_COUNT> m_groups{};
    std::uint16_t m_ungrouped = 0;
    std::uint16_t m_dissolved = 0;
};

}  // namespace mixer
