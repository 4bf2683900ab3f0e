// What the product-family forms of the mode cores (Mlo in their names) have in common. On such a frame the
// board mixes the backgrounds and the keyers from the transition value alone, unless multi-mix is on.
#pragma once

#include "mixer/video/transition/modes/component_moves.h"

namespace mixer {

// These frames have no transition limit, and can stack their keyers in any order.
template <typename Core>
class TFamilyCore : public Core
{
public:
    bool KwLimit(CVideoObjectMsg&) override { return false; }
    bool KwLimitOn(CVideoObjectMsg&) override { return false; }
    bool KwSetLimit(CVideoObjectMsg&) override { return false; }
    bool CheckKeyPrioWithType(const KeyPriorities&) override { return true; }

protected:
    bool IsMultiMix() const { return this->m_param->GetMerloMultiMixMode() != 0; }
};

// Their ramps look after the on point of the whole transition, from which the board's mix value is measured.
template <typename AutoCore>
class TFamilyAutoCore : public TFamilyCore<AutoCore>
{
public:
    bool GetProcessAtEnd() const override { return this->m_processAtEnd; }
    void SetProcessAtEnd(bool atEnd) override { this->m_processAtEnd = atEnd; }

    bool KwStartAuto(CVideoObjectMsg& msg) override
    {
        CTransiCoreParam& param = *this->m_param;
        if (!this->IgnoresStart()) {
            const Amount amount =
                param.GetLimitFlag() ? param.GetCompAmount(Comp::Whole) : this->FadeInAmount(Comp::Whole);
            param.SetOnPoint(this->TransitionAsStart(), amount, Comp::Whole);
        }
        return AutoCore::KwStartAuto(msg);
    }

protected:
    void SetOnlyTransOn() override
    {
        this->TransformFaderToTempo();
        this->m_param->SetOnPoint(this->m_tempo, this->m_param->GetCompAmount(Comp::Whole), Comp::Whole);
    }

    void ResetNTB(int comp) override { Deselect(*this->m_param, comp); }
};

}  // namespace mixer
