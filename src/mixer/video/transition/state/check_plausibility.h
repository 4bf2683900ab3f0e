// Keeps a bank's next-transition selection and the types of its components consistent with each other. All it
// knows is in the parameter block that owns it. Used under the video-object lock.
//
// The cores also ask it about wipe generators and effect devices that components would have to share. On this
// hardware nothing is shared, so those questions have fixed answers.
#pragma once

#include "mixer/video/transition/state/transi_components.h"

namespace mixer {

class CTransiCoreParam;

class CCheckPlausibility
{
public:
    void Init(CTransiCoreParam* param) { m_param = param; }

    // Gives the selected components the selected type. `adjust`: the operator has asked, so the selection may
    // widen to whole effect groups; `regroup`: the groups may have changed. Never refuses.
    bool CheckNextTransitionBits(std::uint16_t& bits, bool adjust, bool regroup);
    bool CheckMultiMixNextTransitionBits(std::uint16_t& bits, bool adjust, bool regroup);
    bool CheckMerloNextTransitionBits(std::uint16_t& bits, bool adjust, bool regroup);
    // Keyers that one effect moves together must have the same type and direction. Gives the new bits.
    std::uint16_t SetAndCheckVovTypeStatus(std::uint16_t bits, bool isVov, bool adjust, bool regroup);

    // The number of components of that type.
    int GetNum(int type) const;
    bool IsWipeUsed() const;
    bool IsVovVisible() const;
    void List() const;

    // The components that would have to follow each other because they share a resource: none.
    bool GetComp(int /*type*/, int& /*comp*/, int& /*cursor*/) const { return false; }
    bool GetFirstComp(int /*type*/, int& comp) const
    {
        comp = Comp::BgndA;
        return true;
    }

    // Calls `visit` with each of them.
    template <typename Visitor>
    void ForEachComp(int type, Visitor visit) const
    {
        for (int comp = 0, cursor = 0; GetComp(type, comp, cursor); ++cursor) {
            visit(comp);
        }
    }

    void InitTypes() {}
    void ClearTypes() {}
    bool IsDveUsed() const { return false; }
    int GetDveNum() const { return 0; }
    bool VerifyDveActiveKey() const { return false; }
    bool ManipulateBgnd() { return false; }
    bool SubstituteIt(int /*comp*/, int /*other*/) { return false; }
    bool GetIt(int /*comp*/, int /*other*/) { return false; }
    void Release(int /*comp*/, int /*other*/) {}
    bool CheckTypeResourceWipe(int /*comp*/, int /*first*/, int /*second*/) { return false; }
    bool CheckTypeResourceDevice(int /*comp*/, int /*first*/, int /*second*/) { return false; }

private:
    void GiveMasterType(int comp);
    void GiveKeyerMasterType(int comp);
    void GiveMixType(int first, int last);
    void FinishTypes(std::uint16_t& bits, bool regroup);
    void MixSelectedInMultiMix(std::uint16_t bits);

    CTransiCoreParam* m_param = nullptr;
};

}  // namespace mixer
