// The pattern of one generator slot: its ramps, their rotation as a whole, the two solids and the special
// shapes. SetShapeParams runs each field of a transition, and allocates nothing.
#pragma once

#include "mixer/video/wipe/generator/wipe_ramps.h"

namespace mixer {

struct TWipeShapeParams
{
    eWipeSolid shape = 0;
    float positionX = 0;  // -2 to 2; the picture's edges are at 1
    float positionY = 0;
    float aspect = 0;    // -1 to 1
    float rotation = 0;  // in turns
    int multiH = 1;
    int multiV = 1;
    // Only the clocks and the sliding matrix use these three, each from 0 to 1.
    float amount = 0;
    float borderWidth = 0;
    float softness = 0;
    bool is625 = false;
    bool format16To9 = false;
    bool firstField = false;
};

class CWipeSolid : public CWipeRotate
{
public:
    using CWipeRotate::CWipeRotate;

    void setShapeControls(const TWipeControls& controls) { m_controls = controls; }
    const TWipeControls& Controls() const { return m_controls; }
    void refreshHwImage(int wipeId, TLogWipe* node) const;

private:
    TWipeControls m_controls;
};

struct CWipeSolidDuo
{
    void refreshHwImage(int wipeId, TLogWipe* node) const;

    CWipeSolid solid1{CWipeRotate::Stage::Solid1};
    CWipeSolid solid2{CWipeRotate::Stage::Solid2};
    unsigned outputCombination = 0;
};

class CWipeShape : public CWipeBasis
{
public:
    void SetShapeParams(const TWipeShapeParams& params);
    // `offset` from -1 to 1.
    void setSplit(bool on, float offset);
    void refreshHwImage(int wipeId, TLogWipe* node) const;

private:
    void SetSolids(const TWipeSolidDescriptor& descriptor, const TWipeShapeParams& params);

    CWipeRotate m_rotation{CWipeRotate::Stage::Pattern};
    CWipeSolidDuo m_solids;
    bool m_splitEnable = false;
    int m_splitOffset = 0;
    std::uint8_t m_matrixPattern = 0;
};

// How a complex wipe blends the other wipe's pattern into its own.
class CWipePatternMix
{
public:
    enum class eMixPatternType
    {
        Mix = 0,
        NamMinus = 1,
        NamPlus = 2
    };

    // `amount` from -1 to 1.
    void setPatternMix(eMixPatternType type, float amount);
    void refreshHwImage(int wipeId, TLogWipe* node) const;

private:
    eMixPatternType m_type = eMixPatternType::Mix;
    int m_coefficient = 0;
};

// The slots of the complex wipes. Those of the keyers follow.
enum EComplexWipeId : int
{
    WIPE_ID_COMPLEX_1A = 0,
    WIPE_ID_COMPLEX_1B = 1,
    WIPE_ID_COMPLEX_2A = 2,
    WIPE_ID_COMPLEX_2B = 3,
};

}  // namespace mixer
