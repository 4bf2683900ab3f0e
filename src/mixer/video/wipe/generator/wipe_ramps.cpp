/*
 * Turns rasters, rotations, box sides and modulation waves into integers and writes them to the
 * registers of a bank's node. The set methods compute and keep the values; the refresh methods
 * check slot and node first and then store the low 16 bits of each value. The phases of the
 * modulation are not kept per object: all generators share one pair, which every setModulation
 * call updates.
 */
#include "mixer/video/wipe/generator/wipe_ramps.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/registers/bank/log_wipe.h"

namespace mixer {
namespace {

// Full scale stays within a signed 16-bit register: a side at -1 becomes -8191, and one at 0.5 is
// cut from 4095.5 to 4095.
constexpr double kBoxSideScale = 8191;
constexpr float kFullModulationGain =
    32767;  // the product is worked in single precision, as the board's own code does
constexpr int kPhaseStep = 218;
constexpr int kLastPhase = 0xFFFF;

TLogWipe::Rotation& RegistersOf(CWipeRotate::Stage stage, TLogWipe& node)
{
    if (stage == CWipeRotate::Stage::Pattern) {
        return node.wipeRotation;
    }
    return stage == CWipeRotate::Stage::Solid1 ? node.solid1 : node.solid2;
}

}  // namespace

bool CanRefreshGenerator(int wipeId, const TLogWipe* node)
{
    // The slot is tested first, so a bad one is reported even when the node is null. The key-slot
    // check below starts with the node and reports nothing if that is null.
    return ASSERT_TEXT(wipeId >= 0 && wipeId < kWipeGenerators, "wipeId>=0 && wipeId<8") && node != nullptr;
}

bool CanRefreshKeySlot(int wipeId, const TLogWipe* node)
{
    return node != nullptr && ASSERT_TEXT(wipeId >= kFirstKeyGenerator && wipeId < kWipeGenerators,
                                          "nKeyerTimeSliceIndex >= 0 && nKeyerTimeSliceIndex <4");
}

void CWipeBasis::setGeometryParams(const TWipeRaster& raster, bool firstField)
{
    m_raster = raster;
    m_firstField = firstField;
}

void CWipeBasis::setAbsolute(bool x, bool y)
{
    m_absoluteX = x;
    m_absoluteY = y;
}

// The horizontal delay has no slot index, so the basis written last sets it for the whole node.
void CWipeBasis::refreshHwImage(int wipeId, TLogWipe* node) const
{
    if (!CanRefreshGenerator(wipeId, node)) {
        return;
    }
    *node->rwXInit[wipeId] = RegisterWord(m_raster.xInit);
    *node->rwXIncr[wipeId] = RegisterWord(m_raster.xIncr);
    *node->rwYInit[wipeId] = RegisterWord(m_raster.YInit(m_firstField));
    *node->rwYIncr[wipeId] = RegisterWord(m_raster.yIncr);
    *node->rwHDelay = RegisterWord(m_raster.hDelay);
    node->rwAbsolute->SetBitX(wipeId, m_absoluteX);
    node->rwAbsolute->SetBitY(wipeId, m_absoluteY);
}

void CWipeBasis::refreshHwImageField(int wipeId, TLogWipe* node, bool firstField) const
{
    // m_firstField stays as it is, so a later full refresh goes back to the field that
    // setGeometryParams was given.
    if (CanRefreshGenerator(wipeId, node)) {
        *node->rwYInit[wipeId] = RegisterWord(m_raster.YInit(firstField));
    }
}

void CWipeRotate::refreshHwImage(int wipeId, TLogWipe* node) const
{
    if (!CanRefreshGenerator(wipeId, node)) {
        return;
    }
    TLogWipe::Rotation& registers = RegistersOf(m_stage, *node);
    *registers.rotCoeffA[wipeId] = RegisterWord(m_coefficients.a);
    *registers.rotCoeffB[wipeId] = RegisterWord(m_coefficients.b);
    *registers.xOffsetC[wipeId] = RegisterWord(m_coefficients.c);
    *registers.rotCoeffD[wipeId] = RegisterWord(m_coefficients.d);
    *registers.rotCoeffE[wipeId] = RegisterWord(m_coefficients.e);
    *registers.yOffsetF[wipeId] = RegisterWord(m_coefficients.f);
}

void CWipeBox::setBoxMaskSides(const Sides& sides, bool is625, bool firstField)
{
    m_raster = RasterOf(is625);
    m_firstField = firstField;
    m_left = Truncate(sides.left * kBoxSideScale);
    m_right = Truncate(sides.right * kBoxSideScale);
    m_top = Truncate(sides.top * kBoxSideScale);
    m_bottom = Truncate(sides.bottom * kBoxSideScale);
}

void CWipeBox::refreshHwImage(int wipeId, TLogWipe* node) const
{
    if (!CanRefreshKeySlot(wipeId, node)) {
        return;
    }
    // The sides are indexed by keyer, from 0. The ramps have no index, so the box refreshed last
    // sets them for all.
    const int slot = wipeId - kFirstKeyGenerator;
    *node->rwBoxXInit = RegisterWord(m_raster.xInit);
    *node->rwBoxXIncr = RegisterWord(m_raster.xIncr);
    *node->rwBoxYInit = RegisterWord(m_raster.YInit(m_firstField));
    *node->rwBoxYIncr = RegisterWord(m_raster.yIncr);
    *node->rwBoxLeftSide[slot] = RegisterWord(m_left);
    *node->rwBoxTopSide[slot] = RegisterWord(m_top);
    *node->rwBoxRightSide[slot] = RegisterWord(m_right);
    *node->rwBoxBottomSide[slot] = RegisterWord(m_bottom);
}

CWipeModulation::Axis CWipeModulation::MakeAxis(const Wave& wave, int init, int incr, int& phase)
{
    // The phase grows by 218 a call. At 65400 it still passes the test and becomes 65618, and the
    // next call starts again from 0. A locked wave also puts the shared phase back to 0.
    phase = !wave.lock && phase <= kLastPhase ? phase + kPhaseStep : 0;
    // The increment is cut to 16 bits here already, so that setModulation halves the value that
    // the register will hold.
    return {.init = init + phase,
            .incr = static_cast<std::int16_t>(Truncate(wave.frequency * static_cast<float>(incr))),
            .gain = Truncate(wave.amplitude * kFullModulationGain),
            .waveform = wave.waveform};
}

void CWipeModulation::setModulation(const Wave& alongY, const Wave& alongX, bool is625, bool firstField)
{
    const TWipeRaster& raster = RasterOf(is625);
    m_x = MakeAxis(alongX, raster.xInit, raster.xIncr, addxInit);
    m_y = MakeAxis(alongY, raster.yInit, raster.yIncr, addyInit);
    // The other field starts half a line step later, in step with the raster. At 525 lines and
    // frequency 1, unlocked phase aside, 0x8040 + 266 / 2 gives 0x80C5, the raster's own start for
    // that field.
    if (!firstField) {
        m_y.init += m_y.incr / 2;
    }
}

void CWipeModulation::refreshHwImage(int wipeId, TLogWipe* node) const
{
    if (!CanRefreshGenerator(wipeId, node)) {
        return;
    }
    *node->rwModXInit[wipeId] = RegisterWord(m_x.init);
    *node->rwModXIncr[wipeId] = RegisterWord(m_x.incr);
    *node->rwModXGain[wipeId] = RegisterWord(m_x.gain);
    *node->rwModYInit[wipeId] = RegisterWord(m_y.init);
    *node->rwModYIncr[wipeId] = RegisterWord(m_y.incr);
    *node->rwModYGain[wipeId] = RegisterWord(m_y.gain);
    node->rwModXWaveSel->SetBits(wipeId, m_x.waveform);
    node->rwModYWaveSel->SetBits(wipeId, m_y.waveform);
}

void CWipeModulation::ResetPhases()
{
    addxInit = 0;
    addyInit = 0;
}

}  // namespace mixer
