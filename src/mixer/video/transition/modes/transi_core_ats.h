// The cores for a bank that has one mix value for all its components, at rest and in an automatic transition.
// The selection is locked while anything is under way. No analysis that the client asks makes them current.
#pragma once

#include "mixer/video/transition/modes/transi_core_auto.h"
#include "mixer/video/transition/modes/transi_core_standard.h"

namespace mixer {

template <typename Core>
class TAtsCore : public Core
{
public:
    bool KwNextTransitionBits(CVideoObjectMsg& msg) override
    {
        return this->AllowToSetNextBits() && Core::KwNextTransitionBits(msg);
    }

    bool KwCut(CVideoObjectMsg& msg) override
    {
        this->m_param->SetTranDir(TransDir::FadeOut, Comp::Whole);
        return Core::KwCut(msg);
    }

    ETransiCoreMode AnalyseAutoMode(CVideoObjectMsg&) override { return ETransiCoreMode::AtsAuto; }
};

class CTransiCoreAts : public TAtsCore<CTransiCoreStandard>
{
public:
    ETransiCoreMode AnalyseAtsMode(CVideoObjectMsg&) override { return ETransiCoreMode::Standard; }
};

class CTransiCoreAtsAuto : public TAtsCore<CTransiCoreAuto>
{
public:
    ETransiCoreMode AnalyseAtsMode(CVideoObjectMsg&) override { return ETransiCoreMode::Auto; }
};

}  // namespace mixer
