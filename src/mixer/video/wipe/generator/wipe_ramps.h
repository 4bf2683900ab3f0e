// The ramps that every pattern is made of. Each is a signed 16-bit counter that starts at its Init value and
// grows by its Incr value, X with each pixel and Y with each line, passing zero at the picture's centre.
//
// Like all parts of a generator, these classes only hold register values until refreshHwImage writes them to
// a slot of a bank's node; a null node takes nothing. Their drivers hold the video-object lock.
#pragma once

#include "mixer/video/wipe/generator/wipe_solids.h"

namespace mixer {

class TLogWipe;

struct TWipeRaster
{
    // The lines of the other field lie half a step further down.
    int YInit(bool firstField) const { return firstField ? yInit : yInitOtherField; }

    int xInit = 0;
    int xIncr = 0;
    int yInit = 0;
    int yInitOtherField = 0;
    int yIncr = 0;
    int hDelay = 0;
};

inline constexpr TWipeRaster kRaster525{0x8008, 91, 0x8040, 0x80C5, 266, 1018};
inline constexpr TWipeRaster kRaster625{0x8008, 91, 0x80C0, 0x8130, 225, 1066};

constexpr const TWipeRaster& RasterOf(bool is625)
{
    return is625 ? kRaster625 : kRaster525;
}

// Whether there is a node and such a slot. A slot that does not exist is reported.
bool CanRefreshGenerator(int wipeId, const TLogWipe* node);
bool CanRefreshKeySlot(int wipeId, const TLogWipe* node);

// The ramps of one slot.
class CWipeBasis
{
public:
    void setGeometryParams(const TWipeRaster& raster, bool firstField);
    void setAbsolute(bool x, bool y);

    void refreshHwImage(int wipeId, TLogWipe* node) const;
    // Only the one register that alternates from field to field.
    void refreshHwImageField(int wipeId, TLogWipe* node, bool firstField) const;

private:
    TWipeRaster m_raster = kRaster525;
    bool m_firstField = true;
    bool m_absoluteX = false;
    bool m_absoluteY = false;
};

// One of the three stages of a slot that turn, scale and shift the ramps.
class CWipeRotate
{
public:
    enum class Stage
    {
        Pattern,
        Solid1,
        Solid2
    };

    explicit CWipeRotate(Stage stage) : m_stage(stage) {}

    void setRotateCoefs(const TWipeCoefficients& coefficients) { m_coefficients = coefficients; }
    void refreshHwImage(int wipeId, TLogWipe* node) const;

protected:
    Stage m_stage = Stage::Pattern;
    TWipeCoefficients m_coefficients = kIdentity;
};

// A keyer's box mask. All four boxes share one pair of ramps.
class CWipeBox
{
public:
    // From -1 to 1.
    struct Sides
    {
        float left = 0;
        float right = 0;
        float top = 0;
        float bottom = 0;
    };

    void setBoxMaskSides(const Sides& sides, bool is625, bool firstField);
    void refreshHwImage(int wipeId, TLogWipe* node) const;

private:
    TWipeRaster m_raster = kRaster525;
    bool m_firstField = true;
    int m_left = -256;
    int m_top = -256;
    int m_right = 256;
    int m_bottom = 256;
};

// The waves that ripple a slot's edges.
class CWipeModulation
{
public:
    struct Wave
    {
        bool lock = false;  // stands still
        float amplitude = 0;
        float frequency = 0;
        int waveform = 0;
    };

    // Each call moves the unlocked waves on, of all generators alike.
    void setModulation(const Wave& alongY, const Wave& alongX, bool is625, bool firstField);
    void refreshHwImage(int wipeId, TLogWipe* node) const;

    static void ResetPhases();

private:
    struct Axis
    {
        int init = 0;
        int incr = 0;
        int gain = 0;
        int waveform = 0;
    };

    static Axis MakeAxis(const Wave& wave, int init, int incr, int& phase);

    static inline int addxInit = 0;
    static inline int addyInit = 0;

    Axis m_x{kRaster525.xInit, kRaster525.xIncr};
    Axis m_y{kRaster525.yInit, kRaster525.yIncr};
};

}  // namespace mixer
