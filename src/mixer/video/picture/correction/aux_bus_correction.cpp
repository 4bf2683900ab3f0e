/*
 * Takes the proc-amp keywords of one aux bus and keeps the values in a record bound to the state
 * area. A keyword changes, checks or answers the record and then asks the aux crosspoint to drive;
 * the crosspoint's drive comes back through ApplyCorrection with the source, and CColCorr
 * calculates from the record. Init must run before that, because it finds the crosspoint and binds
 * the record. Without the aux correction option a check makes the values neutral again, so a
 * correction does not last.
 */
#include "mixer/video/picture/correction/aux_bus_correction.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/buses/aux_crosspoint.h"
#include "mixer/video/picture/correction/col_corr.h"
#include "mixer/video/picture/correction/proc_amp.h"
#include "platform/io/console.h"

namespace mixer {

constinit const KeywordTable<CAuxBusCorrection> CAuxBusCorrection::kwFuncAuxBusCorr{
    {CorrKeyword::Null, Setting::Operational, &CAuxBusCorrection::KwNull},
    {CorrKeyword::Brightness, Setting::Operational, &CAuxBusCorrection::KwCorrBrightness},
    {CorrKeyword::Contrast, Setting::Operational, &CAuxBusCorrection::KwCorrContrast},
    {CorrKeyword::Saturation, Setting::Operational, &CAuxBusCorrection::KwCorrSaturation},
    {CorrKeyword::Balance, Setting::Operational, &CAuxBusCorrection::KwCorrBalance},
    {CorrKeyword::ColOff, Setting::Operational, &CAuxBusCorrection::KwCorrColOff},
    {CorrKeyword::Reset, Setting::Operational, &CAuxBusCorrection::KwCorrReset},
    {CorrKeyword::Uncalibrate, Setting::Operational, &CAuxBusCorrection::KwCorrUncalibrate},
};

// The option is read once, here, so a later change of the system option does not reach this
// object.
CAuxBusCorrection::CAuxBusCorrection()
    : m_auxBusCorrOption(CSysConfig::GetInstance()->GetSOVecIdx(SysOption::AUX_BUS_CORR) != 0)
{
    UseKeywords(kwFuncAuxBusCorr);
}

bool CAuxBusCorrection::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    // The base goes first, because GetVideoObjectPtr looks up the crosspoint by m_tCdCo. The
    // result is that of the binding alone; a missing crosspoint raises the assertion but does not
    // make Init fail.
    CVideoObject::Init(cdCo);
    GetVideoObjectPtr();
    return BindState(m_ptAuxBusCorr, state, cdCo, "AuxBusCorrection");
}

void CAuxBusCorrection::GetVideoObjectPtr()
{
    m_pcAuxCrsp = FindAuxBus(m_tCdCo.co);
    ASSERT_TEXT(m_pcAuxCrsp != nullptr, "m_pcAuxCrsp != NULL");
}

_TColCorr* CAuxBusCorrection::GiveBusCorrectionPtr()
{
    return ASSERT_TEXT(m_ptAuxBusCorr != &m_standIn, "FALSE") ? m_ptAuxBusCorr : nullptr;
}

bool CAuxBusCorrection::ApplyCorrection(_TVideoInputNumber source)
{
    // Marked before the calculation, so the status is reported even when SetColorCorrection
    // refuses.
    GenerateUncalFeedback();
    return CColCorr::GetInstance()->SetColorCorrection(m_tCdCo.cd, AuxCorrBus(m_tCdCo.co), m_ptAuxBusCorr,
                                                       source);
}

void CAuxBusCorrection::DriveBusCorrection()
{
    if (m_pcAuxCrsp != nullptr) {
        m_pcAuxCrsp->DriveColCorrection();
    }
}

void CAuxBusCorrection::DriveState()
{
    ASSERT(operationPhase > OP_CHECK_DATA_CONSISTENCE);
    DriveBusCorrection();
}

void CAuxBusCorrection::HandleValue(CVideoObjectMsg& msg, const KeywordValue& value)
{
    // For a plain check without the option, Check(true) resets the value and the result becomes
    // CHK_OK, so a stored correction is dropped without counting as an error. A check with andInit
    // keeps its own result.
    const auto dropWithoutOption = [&] {
        if (!m_auxBusCorrOption && !msg.bfd.andInit) {
            value.Check(true);
            msg.result = CHK_OK;
        }
    };
    Handle(msg, value,
           {.after =
                [&] {
                    // A new value can change the calibration status as well, so both keywords are
                    // marked.
                    SetFeedbackBits({msg.keyword, CorrKeyword::Uncalibrate});
                },
            .afterCheck = dropWithoutOption,
            .drive = [this] { DriveBusCorrection(); }});
}

void CAuxBusCorrection::HandleLevel(CVideoObjectMsg& msg, Le<std::int16_t>& level)
{
    HandleValue(msg, Analog{level, kBipolar}.Unmarked());
}

void CAuxBusCorrection::KwCorrColOff(CVideoObjectMsg& msg)
{
    HandleValue(msg, Flag{m_ptAuxBusCorr->corrColOff});
}

void CAuxBusCorrection::KwCorrReset(CVideoObjectMsg& msg)
{
    const auto reset = [this] {
        m_ptAuxBusCorr->Reset();
        MarkProcAmpFeedback(*this);
    };
    HandleCommand(msg, reset, [this] { DriveBusCorrection(); });
}

void CAuxBusCorrection::KwCorrUncalibrate(CVideoObjectMsg& msg)
{
    // No message value is written here; the status is checked and answered. Without the option the
    // check runs as an init even when andInit is off, so old bits do not outlive the values that
    // HandleValue drops.
    std::uint8_t& status = m_ptAuxBusCorr->corrUncalibrate;
    if (msg.bfd.check) {
        msg.result = CheckCorrectionBits(status, kUncalibrateBits, msg.bfd.andInit || !m_auxBusCorrOption);
    }
    Answer(msg, status);
}

int CAuxBusCorrection::SaveExtra(Block dst)
{
    // A block too small for the whole record gets nothing and the result is 0, so half a record is
    // never saved.
    return dst.size() < sizeof(_TColCorr) ? 0 : SaveBlock(dst, BytesOf(*m_ptAuxBusCorr));
}

int CAuxBusCorrection::RecallExtra(ByteSpan src, std::uint16_t)
{
    return RecallBlock(src, WritableBytesOf(*m_ptAuxBusCorr), kNoFill);
}

int CAuxBusCorrection::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    interpolator->BeginRegister(m_ptAuxBusCorr);
    RegisterProcAmp(*interpolator, *m_ptAuxBusCorr);
    return interpolator->EndRegister();
}

bool CAuxBusCorrection::OnShowState()
{
    const _TColCorr& record = *m_ptAuxBusCorr;
    os::printf("\n\n-----CAuxBusCorrection AUX %d (this = %p)--------------------------------\n", m_tCdCo.co,
               static_cast<void*>(this));
    os::printf("brightness:  %04x\n", record.corrBrightness.Get());
    os::printf("contrast:    %04x\n", record.corrContrast.Get());
    os::printf("saturation:  %04x\n", record.corrSaturation.Get());
    os::printf("balance:     %04x\n", record.corrBalance.Get());
    os::printf("off:         %04x\n", record.corrColOff);
    os::printf("uncalibrate: %04x\n", record.corrUncalibrate);
    return true;
}

}  // namespace mixer
