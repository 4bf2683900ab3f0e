// The keyword table, and the keywords of a wipe's edge, size, direction and texture.
#include "mixer/video/wipe/object/wipe_base.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/video/wipe/drivers/wipe_driver.h"

namespace mixer {
namespace {

// Maps the wipe keywords to their handlers and handles those for edge, size, direction and
// texture. Most handlers wrap one field of the record behind m_ptWipe in a Flag or Analog, which
// brings the range, and pass it to Handle with the steps that belong to it. The after step brings
// the transition size up to date through ActuateTransitionSize; the drive step passes the result
// on to m_pcWipeDrv. The bits in msg.bfd choose the phases, so the same handler serves a set, a
// check, feedback and a drive, and several of them may come in one message.
constexpr int kDefaultBorderWidth = 128;
constexpr int kDefaultSize = 2048;

// The frames of the other families clip a running transition in the wipe's own driver.
bool DriverClipsTransition(int mainframeType)
{
    // Only the high half of the low byte counts: 0x73 gives family 0x70 and false, 0x21 gives
    // family 0x20 and true. Types below 0x10 fall into family 0 and are left out too.
    const int family = mainframeType & 0xF0;
    return family != 0 && family != 0x70 && family != 0x80;
}

}  // namespace

// A keyword is handled here only if it has an entry in this table, so a new enumerator needs a
// line here besides its handler. The function has to stay usable at compile time, because the
// table it fills is constinit.
constexpr KeywordTable<CWipeBase> CWipeBase::MakeKeywordTable()
{
    KeywordTable<CWipeBase> table{};
    // This helper enters a keyword as Setting::Operational. The four entries that call table.Add
    // directly are commands that enter with Setting::None, so don't fold them into the helper.
    const auto add = [&table](WipeKeyword keyword, KeywordTable<CWipeBase>::Handler handler) {
        table.Add({keyword, Setting::Operational, handler});
    };
    add(WipeKeyword::Null, &CWipeBase::KwNull);
    add(WipeKeyword::PatternNo, &CWipeBase::KwPatternNo);
    add(WipeKeyword::PatternNoCombine, &CWipeBase::KwPatternNoCombine);
    add(WipeKeyword::PatternNoUser, &CWipeBase::KwPatternNoUser);
    add(WipeKeyword::ModifiersAvailable, &CWipeBase::KwModifiersAvailable);
    table.Add({WipeKeyword::ResetModifiers, Setting::None, &CWipeBase::KwResetModifiers});
    add(WipeKeyword::SoftnessOn, &CWipeBase::KwSoftnessOn);
    add(WipeKeyword::Softness, &CWipeBase::KwSoftness);
    add(WipeKeyword::SoftnessSymetry, &CWipeBase::KwSoftnessSymetry);
    add(WipeKeyword::BorderOn, &CWipeBase::KwBorderOn);
    add(WipeKeyword::BorderWidth, &CWipeBase::KwBorderWidth);
    add(WipeKeyword::BorderOpacity, &CWipeBase::KwBorderOpacity);
    add(WipeKeyword::RotationOn, &CWipeBase::KwRotationOn);
    add(WipeKeyword::RotationMode, &CWipeBase::KwRotationMode);
    add(WipeKeyword::RotationCouple, &CWipeBase::KwRotationCouple);
    add(WipeKeyword::RotationAngle, &CWipeBase::KwRotationAngle);
    add(WipeKeyword::RotationSpeed, &CWipeBase::KwRotationSpeed);
    add(WipeKeyword::PositionOn, &CWipeBase::KwPositionOn);
    add(WipeKeyword::ExtPositionOn, &CWipeBase::KwExtPositionOn);
    add(WipeKeyword::PositionCouple, &CWipeBase::KwPositionCouple);
    add(WipeKeyword::PositionH, &CWipeBase::KwPositionH);
    add(WipeKeyword::PositionV, &CWipeBase::KwPositionV);
    add(WipeKeyword::PositionCenter, &CWipeBase::KwPositionCenter);
    add(WipeKeyword::Size, &CWipeBase::KwSize);
    table.Add({WipeKeyword::PatterNoBasic, Setting::None, &CWipeBase::KwPatterNoBasic});
    add(WipeKeyword::PatternMemoryOn, &CWipeBase::KwPatternMemoryOn);
    add(WipeKeyword::CpPositionOn, &CWipeBase::KwCpPositionOn);
    add(WipeKeyword::CpExtPositionOn, &CWipeBase::KwCpExtPositionOn);
    add(WipeKeyword::VideoInBorderOn, &CWipeBase::KwVideoInBorderOn);
    add(WipeKeyword::MultiOn, &CWipeBase::KwMultiOn);
    add(WipeKeyword::OMulti, &CWipeBase::KwOMulti);
    add(WipeKeyword::HMulti, &CWipeBase::KwHMulti);
    add(WipeKeyword::VMulti, &CWipeBase::KwVMulti);
    add(WipeKeyword::XMulti, &CWipeBase::KwXMulti);
    add(WipeKeyword::AspectOn, &CWipeBase::KwAspectOn);
    add(WipeKeyword::Ratio, &CWipeBase::KwRatio);
    add(WipeKeyword::StretchH, &CWipeBase::KwStretchH);
    add(WipeKeyword::StretchV, &CWipeBase::KwStretchV);
    add(WipeKeyword::ModulationFrequency, &CWipeBase::KwModulationFrequency);
    add(WipeKeyword::ModulationOn, &CWipeBase::KwModulationOn);
    add(WipeKeyword::ModulationLock, &CWipeBase::KwModulationLock);
    add(WipeKeyword::ModulationShape, &CWipeBase::KwModulationShape);
    add(WipeKeyword::ModulationShift, &CWipeBase::KwModulationShift);
    add(WipeKeyword::ModulationSpeed, &CWipeBase::KwModulationSpeed);
    add(WipeKeyword::ModulationAmplitude, &CWipeBase::KwModulationAmplitude);
    add(WipeKeyword::ModulationDirection, &CWipeBase::KwModulationDirection);
    add(WipeKeyword::MatrixModifOn, &CWipeBase::KwMatrixModifOn);
    add(WipeKeyword::MatrixHMulti, &CWipeBase::KwMatrixHMulti);
    add(WipeKeyword::MatrixVMulti, &CWipeBase::KwMatrixVMulti);
    add(WipeKeyword::MatrixBlockSize, &CWipeBase::KwMatrixBlockSize);
    add(WipeKeyword::NormalReverse, &CWipeBase::KwNormalReverse);
    add(WipeKeyword::Reverse, &CWipeBase::KwReverse);
    add(WipeKeyword::DirectionWipe, &CWipeBase::KwDirectionWipe);
    add(WipeKeyword::TextureOn, &CWipeBase::KwTextureOn);
    table.Add({WipeKeyword::TextureGrab, Setting::None, &CWipeBase::KwTextureGrab});
    add(WipeKeyword::UserWipeName, &CWipeBase::KwUserWipeName);
    add(WipeKeyword::StoreUserWipe, &CWipeBase::KwStoreUserWipe);
    add(WipeKeyword::DeleteUserWipe, &CWipeBase::KwDeleteUserWipe);
    table.Add({WipeKeyword::UndoRecall, Setting::None, &CWipeBase::KwUndoRecall});
    add(WipeKeyword::Combine, &CWipeBase::KwCombine);
    add(WipeKeyword::CombineMode, &CWipeBase::KwCombineMode);
    add(WipeKeyword::CombineOn, &CWipeBase::KwCombineOn);
    add(WipeKeyword::FileSize, &CWipeBase::KwFileSize);
    add(WipeKeyword::Format16To9, &CWipeBase::KwFormat16To9);
    add(WipeKeyword::ModulationOnV, &CWipeBase::KwModulationOnV);
    add(WipeKeyword::ModulationLockV, &CWipeBase::KwModulationLockV);
    add(WipeKeyword::ModulationFrequencyV, &CWipeBase::KwModulationFrequencyV);
    add(WipeKeyword::ModulationAmplitudeV, &CWipeBase::KwModulationAmplitudeV);
    add(WipeKeyword::ModulationShapeV, &CWipeBase::KwModulationShapeV);
    add(WipeKeyword::ModulationShiftV, &CWipeBase::KwModulationShiftV);
    add(WipeKeyword::ModulationSpeedV, &CWipeBase::KwModulationSpeedV);
    add(WipeKeyword::DrvActualClip, &CWipeBase::KwDrvActualClip);
    add(WipeKeyword::DrvBendClip, &CWipeBase::KwDrvBendClip);
    add(WipeKeyword::DrvBendSize, &CWipeBase::KwDrvBendSize);
    add(WipeKeyword::SplitOn, &CWipeBase::KwSplitOn);
    add(WipeKeyword::SplitOffset, &CWipeBase::KwSplitOffset);
    add(WipeKeyword::InitPatternList, &CWipeBase::KwInitPatternList);
    // Only the first colour keyword is passed on. The enumerators of that block run from 112 to
    // 125 without a gap, and their handlers are not named here.
    AddColorKeywords(table, WipeKeyword::ColBorderLimit);
    return table;
}

// constinit makes the compiler refuse any initialisation at run time, so the table is complete
// before the constructor of any static object runs.
constinit const KeywordTable<CWipeBase> CWipeBase::kwFuncWipeBase = MakeKeywordTable();

// Works on the whole record as a block of bytes, where the other handlers take one field. The
// general handler of CVideoObject comes first and the wipe's own steps follow.
void CWipeBase::KwNull(CVideoObjectMsg& msg)
{
    CVideoObject::KwNull(msg, BytesOf(*m_ptWipe));
    if (msg.IsSet()) {
        TakeStateImage(msg, WritableBytesOf(*m_ptWipe));
        // The image can bring new positions and a new couple flag without passing through their
        // keywords, so the coupled positions derived from them must be worked out again here.
        CouplePositions();
    }
    // This does not hang on the set above: a message with only the drive bit sends the present
    // state to the hardware.
    if (msg.bfd.drive) {
        DriveState();
    }
}

// Panels still send these two.
void CWipeBase::KwPatterNoBasic(CVideoObjectMsg& msg)
{
    // The step is empty, so the keyword is taken without any change to the record.
    HandleCommand(msg, {});
}

void CWipeBase::KwUndoRecall(CVideoObjectMsg& msg)
{
    HandleCommand(msg, {});
}

// The common path of the settings that change the look of the edge. A set has the transition size
// worked out again with ClipChange::Edge, and the caller supplies only the drive step. The
// modulation depth keywords use it as well.
void CWipeBase::HandleEdge(CVideoObjectMsg& msg, const KeywordValue& value, Step drive)
{
    Handle(msg, value, {.after = [this] { ActuateTransitionSize(ClipChange::Edge); }, .drive = drive});
}

void CWipeBase::KwSoftnessOn(CVideoObjectMsg& msg)
{
    HandleEdge(msg, Flag{m_ptWipe->softnessOn}, [this] { DriveSizeAndSoftness(); });
}

void CWipeBase::KwSoftness(CVideoObjectMsg& msg)
{
    HandleEdge(msg, Analog{m_ptWipe->softness, kUnipolar}, [this] { DriveSizeAndSoftness(); });
}

void CWipeBase::KwSoftnessSymetry(CVideoObjectMsg& msg)
{
    // The symmetry drives the softness alone, while the switch and the amount above drive the size
    // along with it.
    HandleEdge(msg, Analog{m_ptWipe->softnessSymetry, kBipolar}, [this] { m_pcWipeDrv->DriveSoftness(); });
}

void CWipeBase::KwBorderOn(CVideoObjectMsg& msg)
{
    HandleEdge(msg, Flag{m_ptWipe->borderOn}, [this] {
        // The announcement is part of the drive step, so it goes out with each drive, even if the
        // flag kept its value. KwBorderWidth, in contrast, announces from its after step and only
        // on a change of sign.
        Announce(BankEvent::WipeBorderOn, m_ptWipe->borderOn);
        DriveSizeAndSoftness();
    });
}

// The sign says on which side of the edge the border lies, which is all that the bank needs to know.
void CWipeBase::KwBorderWidth(CVideoObjectMsg& msg)
{
    // Must be read before Handle runs, since Handle writes the new width over the old one. Zero
    // counts as not negative: going from 100 to 20 or to 0 announces nothing, going from 100 to
    // -50 or from -50 to 0 does.
    const bool wasNegative = m_ptWipe->borderWidth < 0;
    const auto after = [&] {
        if ((m_ptWipe->borderWidth < 0) != wasNegative) {
            Announce(BankEvent::WipeBorderWidth, m_ptWipe->borderWidth);
        }
        ActuateTransitionSize(ClipChange::Edge);
    };
    const auto drive = [&] {
        // With a value from a memory the transition size is worked out in the drive step as well.
        // It has to come before DriveSizeAndSoftness, which would otherwise send a size that
        // belongs to the former width.
        if (msg.bfd.fromMemo) {
            ActuateTransitionSize(ClipChange::Edge);
        }
        DriveSizeAndSoftness();
        m_pcWipeDrv->SubDriveSpecialWash();
        public_TriggerTally = true;
    };
    Handle(msg, Analog{m_ptWipe->borderWidth, kBipolar, kDefaultBorderWidth},
           {.after = after, .drive = drive});
}

void CWipeBase::KwBorderOpacity(CVideoObjectMsg& msg)
{
    // The default is the top of the range, so a border that falls back to it has full opacity.
    Handle(msg, Analog{m_ptWipe->borderOpacity, kUnipolar, kUnipolar.max}, [this] {
        m_pcWipeDrv->DriveBorderOpacity();
        public_TriggerTally = true;
    });
}

void CWipeBase::KwVideoInBorderOn(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_ptWipe->videoInBorderOn}, [this] { m_pcWipeDrv->DriveVideoInBorderOn(); });
}

// Its check also covers the sizes that have no keyword of their own.
void CWipeBase::KwSize(CVideoObjectMsg& msg)
{
    // The clear-state pass of the start-up runs this before the actuator is known to the objects.
    const auto checkOtherSizes = [&] {
        const bool init = msg.bfd.andInit;
        // tranSize belongs to m_transiSize and not to the record behind m_ptWipe, so a check with
        // checkStored set passes it by. The three checks below run in both cases.
        if (!msg.bfd.checkStored) {
            Analog{m_transiSize.tranSize, kUnipolar}.Check(init);
        }
        CheckLimit(init);
        CheckBendPoint(init);
        CheckDelta(init);
    };
    Handle(msg, Analog{m_ptWipe->size, kUnipolar, kDefaultSize},
           {.afterCheck = checkOtherSizes, .drive = [this] { DriveSizeAndSoftness(); }});
}

// Has no value of its own and reacts only to a drive. With no transition running it sends size and
// softness; during one it sends the actual clip, but only for the families that
// DriverClipsTransition accepts. For type 0x73 a drive in mid-transition therefore does nothing.
void CWipeBase::KwDrvActualClip(CVideoObjectMsg& msg)
{
    if (!msg.bfd.drive) {
        return;
    }
    if (!m_transiActive) {
        DriveSizeAndSoftness();
    } else if (DriverClipsTransition(m_mainframeType)) {
        m_pcWipeDrv->DriveActualClip(m_transiActive);
    }
}

void CWipeBase::KwDrvBendClip(CVideoObjectMsg& msg)
{
    if (msg.bfd.drive) {
        // The refresh comes first, so that DriveSize sends the figures just worked out.
        ActuateTransitionSize(ClipChange::Refresh);
        m_pcWipeDrv->DriveSize();
    }
}

void CWipeBase::KwDrvBendSize(CVideoObjectMsg& msg)
{
    KwDrvBendClip(msg);
}

void CWipeBase::KwNormalReverse(CVideoObjectMsg& msg)
{
    const auto after = [this] {
        // With the flag off, the direction in force falls back to the one that was set: reverse 1
        // and directionWipe 0 give directionWipe 1. With the flag on, directionWipe stays as it is
        // for the moment.
        if (m_ptWipe->normalReverse == 0) {
            m_ptWipe->directionWipe = m_ptWipe->reverse;
        }
    };
    const auto drive = [this] {
        DriveWipeDirection();
        m_pcWipeDrv->DriveSize();
    };
    // Reverse is marked too because KwReverse answers with directionWipe, which the after step may
    // just have changed.
    Handle(msg, Flag{m_ptWipe->normalReverse},
           {.after = after, .alsoMarks = {WipeKeyword::Reverse}, .drive = drive});
}

// The key's lamp shows the direction in force, which is not always the one that was set.
void CWipeBase::KwReverse(CVideoObjectMsg& msg)
{
    // The phases are written out instead of left to Handle, because the field that is set and
    // checked is not the field that is answered.
    const Flag reverse{m_ptWipe->reverse};
    if (msg.IsSet()) {
        // A refused value ends the handler at once, so the direction, the transition size and the
        // feedback stay untouched, and a drive in the same message is dropped too.
        if (!reverse.Apply(msg, m_tCdCo)) {
            return;
        }
        // A set takes effect at once, whether normalReverse is on or off.
        m_ptWipe->directionWipe = m_ptWipe->reverse;
        ActuateTransitionSize(ClipChange::Restart);
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = reverse.Check(msg.bfd.andInit);
    }
    Answer(msg, m_ptWipe->directionWipe);
    if (msg.bfd.drive) {
        DriveWipeDirection();
        m_pcWipeDrv->DriveSize();
    }
}

void CWipeBase::KwDirectionWipe(CVideoObjectMsg& msg)
{
    // Not settable: the value follows from KwNormalReverse and KwReverse, and a panel can only
    // read it.
    Handle(msg, Flag{m_ptWipe->directionWipe}, {.settable = false});
}

void CWipeBase::KwFormat16To9(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_ptWipe->format16To9}, {.settable = false});
}

void CWipeBase::KwTextureOn(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_ptWipe->textureOn}, [this] { DriveTextureOn(); });
}

void CWipeBase::KwTextureGrab(CVideoObjectMsg& msg)
{
    // The grab is passed as the second step and the first is left empty, unlike the commands on
    // the stored wipes, which do their work in the first.
    HandleCommand(msg, {}, [this] { TextureGrab(); });
}

}  // namespace mixer
