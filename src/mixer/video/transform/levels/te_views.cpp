// The source and target views of a transform level (keywords 2 and 3), the defaults by mode (keyword 16),
// the bank's format, and the work before and after each field's calculation.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/video/bank/me_misc.h"
#include "mixer/video/transform/levels/te_common_vid_obj.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

namespace mixer {
namespace {

using Kw = TECommonKeyword;

std::uint8_t KwNumber(Kw keyword)
{
    return static_cast<std::uint8_t>(keyword);
}

// The calculation's frame has z the other way round.
CVectorF3 Flip(const LeVectorF3& v)
{
    return {v[0].Get(), v[1].Get(), -v[2].Get()};
}

CVectorF3 Flip(const CVectorF3& v)
{
    return {v[0], v[1], -v[2]};
}

// The view vectors are worked out from the geometry after every field, and a small size or float rounding can
// take them past the limits that their keywords and the check of the next start hold them to; that check
// would then reset the geometry. They are stored within those limits, and a component that is no number keeps
// its value.
void StoreView(LeVectorF3& stored, const CVectorF3& value)
{
    for (int i = 0; i < 3; ++i) {
        if (!std::isnan(value[i])) {
            // An infinite component ends up at the limit, as clamp orders it like any other
            // number.
            stored[static_cast<std::size_t>(i)] = std::clamp(value[i], kFMin, kFMax);
        }
    }
}

bool AllFinite(std::span<const Le<float>> values)
{
    return std::ranges::all_of(values, [](const Le<float>& value) { return std::isfinite(value.Get()); });
}

// What the trace says a mode has reset.
const char* AppliedLine(int mode)
{
    static constexpr const char* kLines[] = {
        "       applied  to vIZSetDefaultMode_Geom\n",
        "       applied  to vIZSetDefaultMode_Geom\n",
        "       applied  to vIZSetDefaultMode_LocateSource\n",
        "       applied  to vIZSetDefaultMode_LocateAxisSource\n",
        "       applied  to vIZSetDefaultMode_RotateSource\n",
        "       applied  to vIZSetDefaultMode_SpinSource\n",
        "       applied  to vIZSetDefaultMode_LocateTarget\n",
        "       applied  to vIZSetDefaultMode_LocateAxisTarget\n",
        "       applied  to vIZSetDefaultMode_RotateSource\n",
        "       applied  to vIZSetDefaultMode_SpinTarget\n",
        nullptr,
        nullptr,
        "       applied  to vIZSetDefaultMode_Perspective\n",
        "       applied  to vIZSetDefaultMode_PostLocate\n",
    };
    // The mode is the index into the table, so a value outside it, like a null entry, yields no
    // trace line.
    return mode >= 0 && mode < static_cast<int>(std::size(kLines)) ? kLines[mode] : nullptr;
}

}  // namespace

// Takes one entry of the source view, chosen by the first payload byte. The entry writes the view,
// and the flags tell convertSourceTargetLocateToWBLocate what to carry over into the working
// geometry before the next calculation.
void CTECommonVidObj::actuate3DSourceParams(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t i = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    if (Traces(2)) {
        DebugPrint(" paramIndex = %d ", i);
    }
    if (i >= 1 && i <= 10) {
        m_sourceParams[i]->actuate(msg);
        // Entry 1, the size, raises the flag as well, so the working locate is worked out again
        // from the source locate. Entries 8 to 10, the spins, raise none, because the calculation
        // reads them straight from the state.
        mLocateSourceChanged = mLocateSourceChanged || i <= 4;
        mLocateAxisSourceChanged = mLocateAxisSourceChanged || (i >= 5 && i <= 7);
    } else if (i >= 11 && i <= 13) {
        // From the source side the rotation moves only by increments. Another argument class
        // changes nothing, but it still reaches the end and has the views sent again.
        if (msg.argumentClass == AC_INCREMENT) {
            mRotateParam->actuateSource(msg);
        }
    } else {
        if (Traces(9)) {
            DebugPrint("\nERROR: CTECommonVidObj::actuate3DSourceParams with unsupported index=%d", i);
        }
        return;
    }
    // writeValsToTransInfo picks this up, and both views go out after that field's calculation.
    mViewChanged = true;
}

// Target counterpart of the source handler. Entry 0 writes nothing and just has the views sent
// again.
void CTECommonVidObj::actuate3DTargetParams(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t i = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    if (Traces(2)) {
        DebugPrint(" paramIndex = %d ", i);
    }
    // The number comes from the message, so it is checked before it indexes the list.
    if (i >= kTargetEntries) {
        os::printf("\nERROR: CTECommonVidObj::actuate3DTargetParams with unsupported index=%d", i);
        return;
    }
    // An absolute angle writes the Euler form and leaves the quaternion to convertEulersToQuat. An
    // increment goes to the rotate parameter instead and does not raise the Euler flag.
    if (i >= 10 && i <= 12) {
        if (msg.argumentClass == AC_ABSOLUTE) {
            m_targetParams[i]->actuate(msg);
            mRotateEulerIsChanged = true;
        } else if (msg.argumentClass == AC_INCREMENT) {
            mRotateParam->actuate(msg);
        }
    } else if (i != 0) {
        m_targetParams[i]->actuate(msg);
        // Entries 1 to 3 are the locate and 4 to 6 the axis. The others need no conversion and so
        // raise no flag.
        mLocateTargetChanged = mLocateTargetChanged || i <= 3;
        mLocateAxisTargetChanged = mLocateAxisTargetChanged || (i >= 4 && i <= 6);
    }
    mViewChanged = true;
}

// Each check writes its verdict into the message, so a fault is held aside here; otherwise a good
// entry later in the list would hide it. With several faults the last one is reported.
void CTECommonVidObj::check3DSourceParams(CVideoObjectMsg& msg)
{
    m_sourceParams[1]->check(msg);
    int verdict = msg.result;
    for (int i = 2; i <= 11; ++i) {
        m_sourceParams[static_cast<std::size_t>(i)]->check(msg);
        if (msg.result == CHK_NOK || msg.result == CHK_INIT_NOK) {
            verdict = msg.result;
        }
    }
    // One bad entry resets size, locate and axis together, since the source view is derived from
    // all of them.
    if (verdict == CHK_NOK || verdict == CHK_INIT_NOK) {
        mSizeLocateParam->setDefault();
        mLocateAxisParam->setDefault();
        mViewChanged = true;
    }
    msg.result = verdict;
}

// Checks the target view and then the working geometry itself. As with the source entries, a fault
// outlives later good results.
void CTECommonVidObj::check3DTargetParams(CVideoObjectMsg& msg)
{
    const auto bad = [&msg] { return msg.result == CHK_NOK || msg.result == CHK_INIT_NOK; };
    m_targetParams[1]->check(msg);
    int verdict = msg.result;
    bool resetGeometry = bad();
    for (const int i : {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 16}) {
        m_targetParams[static_cast<std::size_t>(i)]->check(msg);
        if (bad()) {
            verdict = msg.result;
            // Only a fault in the locate or axis entries resets the whole geometry. One in the
            // spins, the rotation, the perspective or the post locate changes just the verdict
            // here.
            resetGeometry = resetGeometry || i <= 6;
        }
    }
    // The working geometry is in neither list, yet a snapshot, a recalled record or the state of the last run
    // brings it all the same. A size, locate or axis that is no number takes the picture off the screen while
    // the views keep showing the last good one, and a rotation that is no number stays so through every step.
    // Only such values count: a wide locate or a rotation a rounding off its unit length is the picture's
    // own.
    CTEBasicData& basic = m_pStateData->mBasic;
    // The same fault has two codes, one for a check that also initialises and one for a plain
    // check.
    const int fault = msg.bfd.andInit ? CHK_INIT_NOK : CHK_NOK;
    if (!AllFinite(basic.SizeLocate()) || !AllFinite(std::span(basic.mLocateAxis))) {
        verdict = fault;
        resetGeometry = true;
    }
    // A bad rotation alone resets only the rotation, so a good size, locate and axis survive it.
    if (!AllFinite(std::span(basic.mRotate))) {
        verdict = fault;
        mRotateParam->setDefault();
        mViewChanged = true;
    }
    msg.result = verdict;
    // Done once at the end, however many entries failed. The rotation goes too, which the source
    // check does not do.
    if (resetGeometry) {
        mSizeLocateParam->setDefault();
        mLocateAxisParam->setDefault();
        mRotateParam->setDefault();
        mViewChanged = true;
    }
}

// Fills the block in the order of the source entries: slot 0 is the size, then three each for
// locate, axis and spin. Entry n of the actuate handler is slot n - 1.
void CTECommonVidObj::writeSourceViewPayload()
{
    const CTEBasicDataPlusUserView& view = *m_pStateData;
    m3DSourceParamsBlock[0] = view.mBasic.mSize;
    for (int i = 0; i < 3; ++i) {
        m3DSourceParamsBlock[1 + i] = view.mLocateSource[i];
        m3DSourceParamsBlock[4 + i] = view.mLocateAxisSource[i];
        m3DSourceParamsBlock[7 + i] = view.mBasic.mSpinSource[i];
    }
}

// The order of these pointers is the layout of the target block. Writing and reading both go
// through it, so a change here shifts both alike, and with them the meaning of the payload.
std::array<LeVectorF3*, 6> CTECommonVidObj::TargetViewVectors() const
{
    CTEBasicDataPlusUserView& view = *m_pStateData;
    return {&view.mLocateTarget, &view.mLocateAxisTarget,   &view.mBasic.mSpinTarget,
            &view.mRotateTarget, &view.mBasic.mPerspective, &view.mBasic.mPostLocate};
}

void CTECommonVidObj::writeTargetViewPayload()
{
    const std::array<LeVectorF3*, 6> vectors = TargetViewVectors();
    for (std::size_t v = 0; v < vectors.size(); ++v) {
        for (std::size_t i = 0; i < 3; ++i) {
            // Slot 3 * v + i: the perspective is vector 4, so its z lands in slot 14, which is
            // entry 15 of the actuate handler.
            m3DTargetParamsBlock[3 * v + i] = (*vectors[v])[i];
        }
    }
}

// Inverse of writeSourceViewPayload. It fills the view but raises no changed flag, so by itself it
// does not move the working locate.
void CTECommonVidObj::readSourceViewPayload()
{
    CTEBasicDataPlusUserView& view = *m_pStateData;
    view.mBasic.mSize = m3DSourceParamsBlock[0];
    for (int i = 0; i < 3; ++i) {
        view.mLocateSource[i] = m3DSourceParamsBlock[1 + i];
        view.mLocateAxisSource[i] = m3DSourceParamsBlock[4 + i];
        view.mBasic.mSpinSource[i] = m3DSourceParamsBlock[7 + i];
    }
}

// Inverse of writeTargetViewPayload, through the same pointers. Here too no changed flag is
// raised.
void CTECommonVidObj::readTargetViewPayload()
{
    const std::array<LeVectorF3*, 6> vectors = TargetViewVectors();
    for (std::size_t v = 0; v < vectors.size(); ++v) {
        for (std::size_t i = 0; i < 3; ++i) {
            (*vectors[v])[i] = m3DTargetParamsBlock[3 * v + i];
        }
    }
}

void CTECommonVidObj::feedback3DSourceParams(CVideoObjectMsg& msg)
{
    // The block is filled from the state just before sending, so an answer carries the present
    // values and not those of the last feedback.
    writeSourceViewPayload();
    // Unicast answers only the one who asked; otherwise the panels get it. Index 0 in the message
    // goes with the whole block instead of a single entry.
    const Route route = msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels;
    if (m_pCommandSender != nullptr) {
        m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, Kw::Source3D, std::uint8_t{0},
                               m3DSourceParamsBlock);
    }
    if (Traces(1)) {
        DebugPrint(": feedback, k3DSourceParamsUpdateAll");
    }
}

void CTECommonVidObj::feedback3DTargetParams(CVideoObjectMsg& msg)
{
    // Refreshed first, for the same reason as the source block.
    writeTargetViewPayload();
    const Route route = msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels;
    if (m_pCommandSender != nullptr) {
        m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, Kw::Target3D, std::uint8_t{0},
                               m3DTargetParamsBlock);
    }
    if (Traces(1)) {
        DebugPrint(": feedback, k3DTargetParamsUpdateAll");
    }
}

// Hands the level's state to the calculation; updateSourceTargetParameters is its counterpart
// afterwards. The order matters: pending view changes must reach the working locate before it is
// copied below.
void CTECommonVidObj::writeValsToTransInfo()
{
    convertSourceTargetLocateToWBLocate();
    // The request moves into a second flag, because the views are only right after the
    // calculation. A change that arrives in between raises mViewChanged again and is served by the
    // next field.
    mViewFeedbackDue = mViewChanged;
    mViewChanged = false;
    mRecallFeedbackDue = mDirtyFromRecall;
    mDirtyFromRecall = false;

    const CTEBasicData& basic = m_pStateData->mBasic;
    const float size = basic.mSize;
    // One size serves the three axes.
    mTransInfo.mSize = {size, size, size};
    // Locate and axis change frame here; perspective, post locate and spins go across as they are.
    mTransInfo.mLocate = Flip(basic.mLocate);
    mTransInfo.mLocateAxis = Flip(basic.mLocateAxis);
    mTransInfo.mPerspective = ToVector(basic.mPerspective);
    mTransInfo.mPostLocate = ToVector(basic.mPostLocate);
    mTransInfo.mSpinSource = ToVector(basic.mSpinSource);
    mTransInfo.mSpinTarget = ToVector(basic.mSpinTarget);

    // Must come before the quaternion is read, or an angle just set would arrive a field late.
    convertEulersToQuat();
    const CVectorQuat rotate = ToQuat(basic.mRotate);
    bool differs = false;
    for (int i = 0; i < 4; ++i) {
        // Not a number counts as different.
        differs = differs || !(rotate[i] == mTransInfo.mRotate[i]);
    }
    // The flag is only raised here, never lowered, so an unchanged quaternion does not cancel a
    // change still waiting.
    if (differs) {
        mTransInfo.mRotateChanged = true;
        mTransInfo.mRotate = rotate;
    }
}

// Derives both views from the working geometry and the matrices of the calculation, then releases
// the feedback held back by writeValsToTransInfo.
void CTECommonVidObj::updateSourceTargetParameters()
{
    CTEBasicDataPlusUserView& view = *m_pStateData;
    const CTEBasicData& basic = view.mBasic;
    const CMatrixF3x3& a = mRefData.mSpinRotateMatrix;
    const CMatrixF3x3& l = mRefData.mSpinRotateSizeMatrix;
    const CMatrixF3x3& lInverse = mRefData.mSpinRotateSizeInverse;
    // Kept in a member because the conversion of an axis source and calcTranslationDueToAxisChange
    // use it later.
    mSpinRotateInverse.inverse(a);

    const CVectorF3 axis = Flip(basic.mLocateAxis);
    const CVectorF3 locate = Flip(basic.mLocate);
    const CVectorF3 turnedAxis = a * axis;
    // Where the picture's origin ends up once it has turned about the axis. With a half turn about
    // z, locate 0 and axis x = 1, the turned axis is -1 and the target is 0 + 1 + 1 = 2.
    const CVectorF3 target = Flip(locate + axis - turnedAxis);
    StoreView(view.mLocateTarget, target);
    // At a singular matrix, as with size zero, there is no way back to the source side. The source
    // locate and axis then keep their last values while the target view goes on.
    if (!lInverse.determinantWasZero()) {
        StoreView(view.mLocateSource, Flip(lInverse * Flip(target)));
    }
    // Both terms are in the panel's frame already, so no flip is needed.
    StoreView(view.mLocateAxisTarget, ToVector(basic.mLocateAxis) + ToVector(basic.mLocate));
    if (!lInverse.determinantWasZero()) {
        StoreView(view.mLocateAxisSource, Flip(lInverse * turnedAxis));
    }
    (void)l;
    // Before the feedback bits, so that the target view goes out with angles that match the
    // matrix.
    updateEulers();

    if (mViewFeedbackDue) {
        mViewFeedbackDue = false;
        setFeedbackBit(KwNumber(Kw::Target3D));
        setFeedbackBit(KwNumber(Kw::Source3D));
    }
    // After a recall the snapshot bit alone stays set. This has to come after the view bits above,
    // which the reset drops along with the rest.
    if (mRecallFeedbackDue) {
        mRecallFeedbackDue = false;
        ResetAllFeedbackBits();
        setFeedbackBit(KwNumber(Kw::Snapshot));
    }
}

// Resets the part of the geometry that the mode names. Source and target modes share a case for
// locate, axis and rotation, because both views derive from one working value; only the spins are
// kept separately for each side.
void CTECommonVidObj::setDefaults(eTESetDefaultMode mode)
{
    if (Traces(2)) {
        DebugPrint(" CTECommonVidObj::setDefaults, mode = 0x%x \n", static_cast<unsigned>(mode));
    }
    // A spin takes three neighbouring entries, from 8 in the source list and from 7 in the target
    // list.
    const auto spins = [](const std::vector<CKWParam*>& list, int first) {
        for (int i = first; i < first + 3; ++i) {
            list[static_cast<std::size_t>(i)]->setDefault();
        }
    };
    switch (mode) {
    case vIZSetDefaultMode_Geom:
    case vIZSetDefaultMode_All:
        mSizeLocateParam->setDefault();
        mLocateAxisParam->setDefault();
        spins(m_sourceParams, 8);
        spins(m_targetParams, 7);
        m_targetParams[13]->setDefault();
        m_targetParams[16]->setDefault();
        mRotateParam->setDefault();
        // Walks the keyword numbers, so the path keywords from LocatePath to PostPath must stay
        // consecutive, each with a parameter behind it.
        for (std::uint8_t path = KwNumber(Kw::LocatePath); path <= KwNumber(Kw::PostPath); ++path) {
            ParamOf(path).setDefault();
        }
        break;
    case vIZSetDefaultMode_LocateSource:
    case vIZSetDefaultMode_LocateTarget:
        // The size goes back with the locate, since one parameter holds both.
        mSizeLocateParam->setDefault();
        break;
    case vIZSetDefaultMode_LocateAxisSource:
    case vIZSetDefaultMode_LocateAxisTarget:
        mLocateAxisParam->setDefault();
        break;
    case vIZSetDefaultMode_RotateSource:
    case vIZSetDefaultMode_RotateTarget:
        mRotateParam->setDefault();
        break;
    case vIZSetDefaultMode_SpinSource:
        spins(m_sourceParams, 8);
        break;
    case vIZSetDefaultMode_SpinTarget:
        spins(m_targetParams, 7);
        break;
    case vIZSetDefaultMode_Perspective:
        m_targetParams[13]->setDefault();
        break;
    case vIZSetDefaultMode_PostLocate:
        m_targetParams[16]->setDefault();
        break;
    default:
        break;
    }
    if (const char* line = AppliedLine(mode); line != nullptr && Traces(2)) {
        DebugPrint("%s", line);
    }
    // Also reached for an unknown mode: nothing is reset, but the views are sent again.
    mViewChanged = true;
}

// Follows the bank's picture format. It acts only when the format really changes, so a perspective
// set by the user survives other settings changes.
void CTECommonVidObj::MeSettingsChanged()
{
    CMeMisc* misc = CDataBase::GetInstance()->GetEntryVideoObject({m_tCdCo.cd, kMeMiscCo}).TryAs<CMeMisc>();
    if (misc == nullptr) {
        SYSTEM_ERROR("MeMisc not found");
        return;
    }
    const bool format16To9 = misc->IsFormat16To9();
    float z = 0.0F;
    // The remembered aspect state decides. Coming from any state but 16x9, a 16:9 setting takes
    // this branch once, and the next call with the same setting returns below.
    if (format16To9 && m_aspectState != kVideoAspect16x9) {
        m_aspectState = kVideoAspect16x9;
        z = vIZAspect16x9PerspectiveZDefault;
    } else if (!format16To9 && m_aspectState == kVideoAspect16x9) {
        m_aspectState = kVideoAspect4x3;
        z = vIZAspect4x3PerspectiveZDefault;
    } else {
        return;
    }
    // The current value and the default change together; with only the first, a later reset would
    // bring back the z of the other format.
    m_pStateData->mBasic.mPerspective[2] = z;
    SetPerspectiveDefault(z);
}

}  // namespace mixer
