// The register images of a bank's wipe generators: the parts that each kind is made of, and the slots that
// they go to. The drivers set the parts and then refresh the image.
#pragma once

#include "mixer/video/wipe/generator/wipe_shape.h"
#include "mixer/video/wipe/generator/wipe_wash.h"

namespace mixer {

// What the generators of patterns have in common.
class CPatternWipe
{
public:
    virtual ~CPatternWipe() = default;

    virtual void refreshHwImage() const = 0;
    void refreshHwImageField(bool firstField) const
    {
        shape.refreshHwImageField(m_wipeId, m_pLogWipe, firstField);
    }

    CWipeShape shape;
    CWipeModulation modulation;

protected:
    CPatternWipe(int wipeId, TLogWipe* node) : m_wipeId(wipeId), m_pLogWipe(node) {}

    void RefreshPattern(int wipeId) const;

    int m_wipeId = 0;
    TLogWipe* m_pLogWipe = nullptr;
};

// One of the bank's two wipes. Its pattern is half A of its own output and half B of the other's, which is
// how either can combine both.
class CComplexWipe final : public CPatternWipe
{
public:
    CComplexWipe(int number, TLogWipe* node);

    void refreshHwImage() const override;

    CWipePatternMix patternMix;

private:
    int m_wipeIdB = 0;
};

// A keyer's generator. The keyer's wipe object drives the pattern, and the keyer all the rest.
class CKeyerWipe final : public CPatternWipe
{
public:
    CKeyerWipe(int keyer, TLogWipe* node) : CPatternWipe(kFirstKeyGenerator + keyer, node) {}

    void refreshHwImage() const override;

    void setFillWash(const TWashParams& params) { m_fillWash.setWashParams(params); }
    void setBorderWash(const TWashParams& params) { m_borderWash.setWashParams(params); }
    void setForceMask(const TWashParams& params) { m_forceMask.setWashParams(params); }
    // It takes away where the force mask adds, so it runs against the direction given.
    void setInhibitMask(TWashParams params);

    CWipeBox box;

private:
    CWipeWash m_fillWash{TLogWipe::kFillWash};
    CWipeWash m_forceMask{TLogWipe::kForce};
    CWipeWash m_inhibitMask{TLogWipe::kInhibit};
    CWipeWash m_borderWash{TLogWipe::kBorderWash};
};

// The clip-and-gain units of a bank's transition.
class CTransitionWipe
{
public:
    explicit CTransitionWipe(TLogWipe* node) : m_pLogWipe(node) {}

    void refreshHwImage() const;

    void setTransitionSource(eWipeInputSourceType source);
    void setTransitionWashSource(eWipeInputSourceType source) { wash.setSource(source); }

    // In a mix the first two carry the levels of the outgoing and the incoming picture.
    CWipeWash firstEdge{TLogWipe::kTrans};
    CWipeWash secondEdge{TLogWipe::kTrans};
    CWipeWash wash{TLogWipe::kTrans};

private:
    TLogWipe* m_pLogWipe = nullptr;
};

}  // namespace mixer
