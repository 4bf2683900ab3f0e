// The modifiers that shape a pattern: rotation, position, multiplication, aspect, modulation and matrix.
#include "mixer/video/wipe/object/wipe_base.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/video/wipe/drivers/wipe_driver.h"

namespace mixer {
namespace {

// Turns the modifier keywords into changes of the record and calls to the wipe driver. Each
// handler wraps its field in a value object that knows the range and hands it to Handle. Modifiers
// that affect the geometry or the edge also have the transition size worked out again in the after
// step, before anything is driven; the others only drive. Position needs more care, as its two
// switches depend on each other and on the pattern, and each coordinate has a coupled value beside
// it that must follow each change.
constexpr EWipeRotationMode kRotationModes[] = {WIPE_ROTATION_ANGLE, WIPE_ROTATION_CONTINUOUS,
                                                WIPE_ROTATION_COUPLED, WIPE_ROTATION_OFF};

// Two keywords share this word, and neither may take the other's value for damage.
constexpr Range kStoredSplitOffset{kBipolar.min, kUnipolar.max};

// Both limits are the last valid value and not a count: shapes run from 0 to 3, directions from 0
// to 2.
constexpr int kLastModulationShape = 3;
constexpr int kLastModulationDirection = 2;

// The values are read straight from the message byte, so their order is part of the protocol.
enum class Centre : std::uint8_t
{
    Both,
    Horizontal,
    Vertical
};

// The horizontal shape is checked together with the vertical one, as the one word that they once were.
class HorizontalShape final : public KeywordValue
{
public:
    explicit HorizontalShape(_TWipe& wipe) : m_wipe(wipe), m_shape(wipe.modulationShape, kLastModulationShape)
    {
    }

    bool Apply(const CVideoObjectMsg& msg, _TCmdDestObj owner) const override
    {
        return m_shape.Apply(msg, owner);
    }
    void Answer(const CVideoObjectMsg& msg, CMessageTarget& owner) const override
    {
        m_shape.Answer(msg, owner);
    }

    int Check(bool init) const override
    {
        // The vertical shape goes into the high byte: horizontal 2 and vertical 1 give 0x0102, or
        // 258. A vertical byte of 0x80 or more makes the word negative, which the unipolar range
        // rejects.
        auto word = static_cast<std::int16_t>(m_wipe.modulationShape | m_wipe.modulationShapeV << 8);
        const int result = Analog{word, kUnipolar}.Check(init);
        // Both bytes are written back because the check may have replaced the word. A word set to
        // 0 clears both shapes, not just the horizontal one.
        m_wipe.modulationShape = static_cast<std::uint8_t>(word);
        m_wipe.modulationShapeV = static_cast<std::uint8_t>(word >> 8);
        return result;
    }

private:
    _TWipe& m_wipe;
    // Bound to the same byte that Check writes, so a later answer gives the value after the check.
    Index m_shape;
};

}  // namespace

void CWipeBase::KwRotationOn(CVideoObjectMsg& msg)
{
    // The switch can be set only while the pattern allows rotation. The drive step doesn't depend
    // on that.
    Handle(msg, Flag{m_ptWipe->rotationOn},
           {.settable = Allows(WipeModifier::Rotation), .drive = [this] { m_pcWipeDrv->DriveRotationOn(); }});
}

void CWipeBase::KwRotationMode(CVideoObjectMsg& msg)
{
    // The mode has no driver call of its own; it takes effect through the rotation angle.
    Handle(msg, Choice{m_ptWipe->rotationMode, kRotationModes},
           [this] { m_pcWipeDrv->DriveRotationAngle(); });
}

void CWipeBase::KwRotationCouple(CVideoObjectMsg& msg)
{
    Handle(
        msg, Analog{m_ptWipe->rotationCouple, kBipolar},
        {.alsoMarks = {WipeKeyword::RotationAngle}, .drive = [this] { m_pcWipeDrv->DriveRotationAngle(); }});
}

void CWipeBase::KwRotationAngle(CVideoObjectMsg& msg)
{
    // An angle is circular: past one end of the range it goes on from the other instead of
    // stopping there.
    Handle(msg, Analog{m_ptWipe->rotationAngle, kBipolar}.Wrapping(),
           [this] { m_pcWipeDrv->DriveRotationAngle(); });
}

void CWipeBase::KwRotationSpeed(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->rotationSpeed, kBipolar}, [this] { m_pcWipeDrv->DriveRotationSpeed(); });
}

void CWipeBase::HandlePositionSwitch(CVideoObjectMsg& msg, std::uint8_t& on)
{
    const auto after = [&] {
        // The set is accepted first and then taken back if the pattern allows no position, so the
        // record can't keep a switch that is on without effect. The size is worked out after that,
        // from the final state.
        if (!Allows(WipeModifier::Position)) {
            on = 0;
        }
        ActuateTransitionSize(ClipChange::Geometry);
    };
    Handle(msg, Flag{on}, {.after = after, .drive = [this] { m_pcWipeDrv->DrivePosition(); }});
}

void CWipeBase::KwPositionOn(CVideoObjectMsg& msg)
{
    HandlePositionSwitch(msg, m_ptWipe->positionOn);
}

void CWipeBase::KwExtPositionOn(CVideoObjectMsg& msg)
{
    HandlePositionSwitch(msg, m_ptWipe->extPositionOn);
}

// A panel's two keys never leave the extended position on alone. They are answered under the plain keywords.
void CWipeBase::HandlePanelPositionSwitch(CVideoObjectMsg& msg, std::uint8_t& on, Step keepConsistent)
{
    if (msg.IsSet()) {
        if (!Flag{on}.Apply(msg, m_tCdCo)) {
            return;
        }
        // Must come before keepConsistent. If the pattern allows no position, the extended key is
        // back at 0 by then and doesn't switch the plain position on.
        if (!Allows(WipeModifier::Position)) {
            on = 0;
        }
        keepConsistent();
        ActuateTransitionSize(ClipChange::Geometry);
        // Both switches are marked whichever key was pressed, since keepConsistent may have
        // changed the other one.
        MarkFeedback(msg, {WipeKeyword::PositionOn, WipeKeyword::ExtPositionOn});
    }
    if (msg.bfd.drive) {
        m_pcWipeDrv->DrivePosition();
    }
}

void CWipeBase::KwCpPositionOn(CVideoObjectMsg& msg)
{
    // Switching the position off takes the extended position with it; switching it on leaves the
    // extended one as it was.
    HandlePanelPositionSwitch(msg, m_ptWipe->positionOn, [this] {
        if (m_ptWipe->positionOn == 0) {
            m_ptWipe->extPositionOn = 0;
        }
    });
}

void CWipeBase::KwCpExtPositionOn(CVideoObjectMsg& msg)
{
    // Switching the extended position on brings the plain one on; switching it off leaves the
    // plain one alone.
    HandlePanelPositionSwitch(msg, m_ptWipe->extPositionOn, [this] {
        if (m_ptWipe->extPositionOn == 1) {
            m_ptWipe->positionOn = 1;
        }
    });
}

void CWipeBase::KwPositionCouple(CVideoObjectMsg& msg)
{
    // The coupled positions depend on this flag, so they are worked out again before the position
    // is driven.
    Handle(msg, Flag{m_ptWipe->positionCouple},
           {.after = [this] { CouplePositions(); }, .drive = [this] { m_pcWipeDrv->DrivePosition(); }});
}

// With the extended position on, a pattern that leaves the picture comes in again on the other side.
void CWipeBase::HandlePosition(CVideoObjectMsg& msg, Le<std::int16_t>& position, int& coupled, Step drive)
{
    Handle(msg, Analog{position, kBipolar}.Wrapping(m_ptWipe->extPositionOn == 1),
           {.settable = m_ptWipe->positionOn != 0,
            .after = [&] { coupled = CoupledPosition(position); },
            .drive = drive});
}

void CWipeBase::KwPositionH(CVideoObjectMsg& msg)
{
    HandlePosition(msg, m_ptWipe->positionH, m_couplePosH, [this] { m_pcWipeDrv->DrivePositionH(); });
}

void CWipeBase::KwPositionV(CVideoObjectMsg& msg)
{
    HandlePosition(msg, m_ptWipe->positionV, m_couplePosV, [this] { m_pcWipeDrv->DrivePositionV(); });
}

void CWipeBase::KwPositionCenter(CVideoObjectMsg& msg)
{
    // An empty value changes nothing, but the drive below still runs if it was asked for.
    if (msg.IsSet() && !msg.data.empty()) {
        // An unknown byte counts as Vertical: 9 becomes 2. Without the bound it would match
        // neither exception below and centre both axes.
        const Centre centre = std::min(msg.Reader().Read<Centre>(), Centre::Vertical);
        // Each axis is skipped only for the opposite choice, so Both passes both tests. The
        // coupled value is cleared along with its position, as this path does not go through
        // HandlePosition.
        if (centre != Centre::Vertical) {
            m_ptWipe->positionH = 0;
            m_couplePosH = 0;
        }
        if (centre != Centre::Horizontal) {
            m_ptWipe->positionV = 0;
            m_couplePosV = 0;
        }
        MarkFeedback(msg, {WipeKeyword::PositionH, WipeKeyword::PositionV});
    }
    if (msg.bfd.drive) {
        m_pcWipeDrv->DrivePosition();
    }
}

void CWipeBase::HandleMultiplication(CVideoObjectMsg& msg, const KeywordValue& value, Step drive)
{
    const auto after = [this] {
        // The driver settles its multiplication before the transition size is worked out, as a
        // change of geometry bears on that size.
        m_pcWipeDrv->DetermineOMulti();
        ActuateTransitionSize(ClipChange::Geometry);
    };
    const auto driveWithSize = [&] {
        // The multiplication is sent before the size that goes with it.
        drive();
        m_pcWipeDrv->DriveSize();
    };
    Handle(msg, value, {.after = after, .drive = driveWithSize});
}

void CWipeBase::KwMultiOn(CVideoObjectMsg& msg)
{
    HandleMultiplication(msg, Flag{m_ptWipe->multiOn}, [this] { DriveMultiplication(); });
}

void CWipeBase::KwOMulti(CVideoObjectMsg& msg)
{
    // Works on splitOffset, the same word as KwSplitOffset, but accepts only the unipolar range
    // for a set. A stored -1, which KwSplitOffset may have left, still passes the check because
    // that uses the wider range.
    HandleMultiplication(msg, Analog{m_ptWipe->splitOffset, kUnipolar}.CheckedAs(kStoredSplitOffset),
                         [this] { m_pcWipeDrv->DriveOMulti(); });
}

void CWipeBase::KwHMulti(CVideoObjectMsg& msg)
{
    // This amount and the two below it have no after step, so the transition size stays as it is;
    // only the switch and OMulti go through HandleMultiplication.
    Handle(msg, Analog{m_ptWipe->hMulti, kUnipolar}, [this] { m_pcWipeDrv->DriveMultiH(); });
}

void CWipeBase::KwVMulti(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->vMulti, kUnipolar}, [this] { m_pcWipeDrv->DriveMultiV(); });
}

void CWipeBase::KwXMulti(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->xMulti, kUnipolar}, [this] { m_pcWipeDrv->DetermineAndDriveMultiX(true); });
}

void CWipeBase::KwSplitOn(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_ptWipe->splitOn},
           {.after = [this] { ActuateTransitionSize(ClipChange::Refresh); },
            .drive = [this] { m_pcWipeDrv->DriveOMulti(); }});
}

void CWipeBase::KwSplitOffset(CVideoObjectMsg& msg)
{
    // Drives the same call as KwOMulti, but neither works out the transition size again nor drives
    // the size.
    Handle(msg, Analog{m_ptWipe->splitOffset, kBipolar}.CheckedAs(kStoredSplitOffset),
           [this] { m_pcWipeDrv->DriveOMulti(); });
}

void CWipeBase::KwAspectOn(CVideoObjectMsg& msg)
{
    // The switch governs both stretches and the ratio, so all of them are sent again. The ratio
    // has no call of its own and goes out with the rotation angle.
    Handle(msg, Flag{m_ptWipe->aspectOn}, [this] {
        m_pcWipeDrv->DriveStretchH();
        m_pcWipeDrv->DriveStretchV();
        m_pcWipeDrv->DriveRotationAngle();
    });
}

// The ratio goes into the same coefficients as the angle.
void CWipeBase::KwRatio(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->ratio, kBipolar}, [this] { m_pcWipeDrv->DriveRotationAngle(); });
}

void CWipeBase::KwStretchH(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->stretchH, kUnipolar}, [this] { m_pcWipeDrv->DriveStretchH(); });
}

void CWipeBase::KwStretchV(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->stretchV, kUnipolar}, [this] { m_pcWipeDrv->DriveStretchV(); });
}

// The modulation switches and amplitudes, horizontal and vertical, share this path. It runs
// through HandleEdge, so a set has the transition size worked out again before amplitude and size
// are driven.
void CWipeBase::HandleModulationDepth(CVideoObjectMsg& msg, const KeywordValue& value)
{
    HandleEdge(msg, value, [this] {
        m_pcWipeDrv->DriveModulationAmplitudeAndDirection();
        m_pcWipeDrv->DriveSize();
    });
}

void CWipeBase::KwModulationOn(CVideoObjectMsg& msg)
{
    HandleModulationDepth(msg, Flag{m_ptWipe->modulationOn});
}

void CWipeBase::KwModulationAmplitude(CVideoObjectMsg& msg)
{
    HandleModulationDepth(msg, Analog{m_ptWipe->modulationAmplitude, kUnipolar});
}

void CWipeBase::KwModulationLock(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_ptWipe->modulationLock}, [this] { m_pcWipeDrv->DriveModulationLock(); });
}

void CWipeBase::KwModulationFrequency(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->modulationFrequency, kUnipolar},
           [this] { m_pcWipeDrv->DriveModulationFrequency(); });
}

void CWipeBase::KwModulationShape(CVideoObjectMsg& msg)
{
    // The horizontal shape needs its own value class for the joint check; for setting and
    // answering it behaves like the plain Index of the vertical shape.
    Handle(msg, HorizontalShape{*m_ptWipe}, [this] { m_pcWipeDrv->DriveModulationShape(); });
}

void CWipeBase::KwModulationShift(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->modulationShift, kBipolar}.Wrapping(),
           [this] { m_pcWipeDrv->DriveModulationShift(); });
}

void CWipeBase::KwModulationSpeed(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->modulationSpeed, kBipolar}, [this] { m_pcWipeDrv->DriveModulationSpeed(); });
}

void CWipeBase::KwModulationOnV(CVideoObjectMsg& msg)
{
    HandleModulationDepth(msg, Flag{m_ptWipe->modulationOnV});
}

void CWipeBase::KwModulationAmplitudeV(CVideoObjectMsg& msg)
{
    HandleModulationDepth(msg, Analog{m_ptWipe->modulationAmplitudeV, kUnipolar});
}

void CWipeBase::KwModulationLockV(CVideoObjectMsg& msg)
{
    // Horizontal and vertical lock end in the same driver call, and so do the two frequencies,
    // shapes, shifts and speeds.
    Handle(msg, Flag{m_ptWipe->modulationLockV}, [this] { m_pcWipeDrv->DriveModulationLock(); });
}

void CWipeBase::KwModulationFrequencyV(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->modulationFrequencyV, kUnipolar},
           [this] { m_pcWipeDrv->DriveModulationFrequency(); });
}

void CWipeBase::KwModulationShapeV(CVideoObjectMsg& msg)
{
    Handle(msg, Index{m_ptWipe->modulationShapeV, kLastModulationShape},
           [this] { m_pcWipeDrv->DriveModulationShape(); });
}

void CWipeBase::KwModulationShiftV(CVideoObjectMsg& msg)
{
    // Wraps like the horizontal shift, since a phase past the end of its range starts again at the
    // other end.
    Handle(msg, Analog{m_ptWipe->modulationShiftV, kBipolar}.Wrapping(),
           [this] { m_pcWipeDrv->DriveModulationShift(); });
}

void CWipeBase::KwModulationSpeedV(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->modulationSpeedV, kBipolar},
           [this] { m_pcWipeDrv->DriveModulationSpeed(); });
}

void CWipeBase::KwModulationDirection(CVideoObjectMsg& msg)
{
    // Uses the same driver call as the modulation depth, but the direction leaves the transition
    // size alone, so it goes straight to Handle.
    Handle(msg, Index{m_ptWipe->modulationDirection, kLastModulationDirection},
           [this] { m_pcWipeDrv->DriveModulationAmplitudeAndDirection(); });
}

void CWipeBase::KwMatrixModifOn(CVideoObjectMsg& msg)
{
    // The four matrix keywords change only the record and the matrix settings of the driver, with
    // no step for the transition size.
    Handle(msg, Flag{m_ptWipe->matrixModifOn}, [this] { m_pcWipeDrv->DriveMatrixModifOn(); });
}

void CWipeBase::KwMatrixHMulti(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->matrixHMulti, kUnipolar}, [this] { m_pcWipeDrv->DriveMatrixHMulti(); });
}

void CWipeBase::KwMatrixVMulti(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->matrixVMulti, kUnipolar}, [this] { m_pcWipeDrv->DriveMatrixVMulti(); });
}

void CWipeBase::KwMatrixBlockSize(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->matrixBlockSize, kUnipolar},
           [this] { m_pcWipeDrv->DriveMatrixBlockSize(); });
}

}  // namespace mixer
