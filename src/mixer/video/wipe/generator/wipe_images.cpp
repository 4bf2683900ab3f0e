/*
 * Puts together the parts of each generator kind and writes them to that kind's slots of a bank's
 * node. The setters only change parts held in memory, and nothing reaches the node until
 * refreshHwImage runs.
 */
#include "mixer/video/wipe/generator/wipe_images.h"

namespace mixer {

void CPatternWipe::RefreshPattern(int wipeId) const
{
    shape.refreshHwImage(wipeId, m_pLogWipe);
    modulation.refreshHwImage(wipeId, m_pLogWipe);
}

CComplexWipe::CComplexWipe(int number, TLogWipe* node)
    : CPatternWipe(number == 0 ? WIPE_ID_COMPLEX_1A : WIPE_ID_COMPLEX_2A, node),
      m_wipeIdB(number == 0 ? WIPE_ID_COMPLEX_2B : WIPE_ID_COMPLEX_1B)
{
}

// Both slots get the same shape and modulation: wipe 0 fills slots 0 and 3, wipe 1 slots 2 and 1.
// The mix register is written once, for the A slot.
void CComplexWipe::refreshHwImage() const
{
    RefreshPattern(m_wipeId);
    patternMix.refreshHwImage(m_wipeId, m_pLogWipe);
    RefreshPattern(m_wipeIdB);
}

void CKeyerWipe::refreshHwImage() const
{
    RefreshPattern(m_wipeId);
    box.refreshHwImage(m_wipeId, m_pLogWipe);
    for (const CWipeWash* unit : {&m_fillWash, &m_forceMask, &m_inhibitMask, &m_borderWash}) {
        unit->refreshHwImage(m_wipeId, m_pLogWipe);
    }
}

void CKeyerWipe::setInhibitMask(TWashParams params)
{
    params.direction = !params.direction;
    m_inhibitMask.setWashParams(params);
}

void CTransitionWipe::refreshHwImage() const
{
    // The order of the list decides the slots, one after the other from the first key generator.
    int wipeId = kFirstKeyGenerator;
    for (const CWipeWash* unit : {&firstEdge, &secondEdge, &wash}) {
        unit->refreshHwImage(wipeId++, m_pLogWipe);
    }
}

void CTransitionWipe::setTransitionSource(eWipeInputSourceType source)
{
    firstEdge.setSource(source);
    secondEdge.setSource(source);
}

}  // namespace mixer
