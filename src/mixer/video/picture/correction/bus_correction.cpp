#include "mixer/video/picture/correction/bus_correction.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/picture/correction/col_corr.h"
#include "mixer/video/picture/correction/proc_amp.h"
#include "platform/io/console.h"

namespace mixer {

constinit const KeywordTable<CBusCorrection> CBusCorrection::kwFuncCrsbar{
    {CorrKeyword::Null, Setting::Operational, &CBusCorrection::KwNull},
    {CorrKeyword::Brightness, Setting::Operational, &CBusCorrection::KwCorrBrightness},
    {CorrKeyword::Contrast, Setting::Operational, &CBusCorrection::KwCorrContrast},
    {CorrKeyword::Saturation, Setting::Operational, &CBusCorrection::KwCorrSaturation},
    {CorrKeyword::Balance, Setting::Operational, &CBusCorrection::KwCorrBalance},
    {CorrKeyword::ColOff, Setting::Operational, &CBusCorrection::KwCorrColOff},
    {CorrKeyword::Reset, Setting::Operational, &CBusCorrection::KwCorrReset},
    {CorrKeyword::Uncalibrate, Setting::Operational, &CBusCorrection::KwCorrUncalibrate},
};

CBusCorrection::CBusCorrection() : CBankCorrection(Stage::ProcAmp)
{
    UseKeywords(kwFuncCrsbar);
}

bool CBusCorrection::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    // The base goes first, because GetVideoObjectPtr finds the owners by m_tCdCo. The result tells
    // whether the array was bound, not whether all owners were found.
    CVideoObject::Init(cdCo);
    GetVideoObjectPtr();
    return BindState(m_ptBusCorr, state, cdCo, "BusCorrection");
}

_TColCorr* CBusCorrection::GiveBusCorrectionPtr(EColCorrBus bus)
{
    // The index is tested before the array is touched, so All or an unknown number gives null and
    // not an element past the end.
    if (!ASSERT_TEXT(m_ptBusCorr != &m_standIn, "FALSE") || IndexOfBus(bus) >= kCorrectedBuses) {
        return nullptr;
    }
    return &(*m_ptBusCorr)[IndexOfBus(bus)];
}

bool CBusCorrection::ApplyCorrection(EColCorrBus bus, _TVideoInputNumber source)
{
    // Marked before the calculation, so a refusal is reported too.
    GenerateUncalFeedback();
    return CColCorr::GetInstance()->SetColorCorrection(m_tCdCo.cd, bus, GiveBusCorrectionPtr(bus), source);
}

void CBusCorrection::SwapProgramPreset()
{
    // Whole records change places, so the calibration status moves along with the levels. The
    // hardware keeps the old correction until the owner drives PGM and PST again.
    std::swap((*m_ptBusCorr)[IndexOfBus(EColCorrBus::PGM)], (*m_ptBusCorr)[IndexOfBus(EColCorrBus::PST)]);
    MarkProcAmpFeedback(*this);
}

void CBusCorrection::HandleLevel(CVideoObjectMsg& msg, Le<std::int16_t> _TColCorr::*level)
{
    State& buses = *m_ptBusCorr;
    // The member pointer lets four keywords share this handler. The value is built anew for each
    // bus, and HandleBuses passes no index outside the array.
    const auto valueOf = [&](int bus) { return Analog{buses[bus].*level, kBipolar}.Unmarked(); };
    // The lambdas are temporaries that end with this call, so HandleBuses may use the steps but
    // must not keep them.
    HandleBuses(msg, {.set = [&](int bus, const auto& value) { return valueOf(bus).Apply(value, m_tCdCo); },
                      .marks = {msg.keyword, CorrKeyword::Uncalibrate},
                      .check = [&](int bus) { return valueOf(bus).Check(msg.bfd.andInit); },
                      .answer = [&](int bus) { return BytesOf(buses[bus].*level); }});
}

void CBusCorrection::KwCorrColOff(CVideoObjectMsg& msg)
{
    State& buses = *m_ptBusCorr;
    const auto valueOf = [&](int bus) { return Flag{buses[bus].corrColOff}; };
    HandleBuses(msg, {.set = [&](int bus, const auto& value) { return valueOf(bus).Apply(value, m_tCdCo); },
                      .marks = {CorrKeyword::ColOff, CorrKeyword::Uncalibrate},
                      .check = [&](int bus) { return valueOf(bus).Check(msg.bfd.andInit); },
                      .answer = [&](int bus) { return BytesOf(buses[bus].corrColOff); }});
}

void CBusCorrection::KwCorrReset(CVideoObjectMsg& msg)
{
    const auto reset = [this](int bus) { (*m_ptBusCorr)[bus].Reset(); };
    // The marks are not kept per bus, so they are set once after the resets, whether one record or
    // all eight changed.
    HandleReset(msg, reset, [this](EColCorrBus) { MarkProcAmpFeedback(*this); });
}

void CBusCorrection::KwCorrUncalibrate(CVideoObjectMsg& msg)
{
    State& buses = *m_ptBusCorr;
    const auto check = [&](int bus) {
        return CheckCorrectionBits(buses[bus].corrUncalibrate, kUncalibrateBits, msg.bfd.andInit);
    };
    // With no `set`, a set message leaves the status as it is. `drives` is off because checking or
    // reading a status gives the owners nothing new to drive.
    HandleBuses(msg, {.check = check,
                      .answer = [&](int bus) { return BytesOf(buses[bus].corrUncalibrate); },
                      .drives = false});
}

int CBusCorrection::SaveExtra(Block dst)
{
    // Either all eight records fit or nothing is saved and the result is 0.
    return dst.size() < sizeof(State) ? 0 : SaveBlock(dst, BytesOf(*m_ptBusCorr));
}

int CBusCorrection::RecallExtra(ByteSpan src, std::uint16_t)
{
    return RecallBlock(src, WritableBytesOf(*m_ptBusCorr), kNoFill);
}

int CBusCorrection::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    interpolator->BeginRegister(m_ptBusCorr);
    // All eight records are registered between one begin and one end, so they form a single
    // registration in the order of the array.
    for (const _TColCorr& record : *m_ptBusCorr) {
        RegisterProcAmp(*interpolator, record);
    }
    return interpolator->EndRegister();
}

bool CBusCorrection::OnShowState()
{
    const auto printRow = [this](const char* label, auto field) {
        os::printf("%-9s", label);
        for (const _TColCorr& record : *m_ptBusCorr) {
            // Each column is seven characters wide to match the heading: a 16-bit field takes four
            // digits and three blanks, a byte two digits and five blanks. The cast keeps a
            // negative level at four digits, so -1 prints as ffff.
            const int digits = 2 * sizeof(record.*field);
            os::printf("%0*x%*s", digits, static_cast<std::uint16_t>(record.*field), 7 - digits, "");
        }
        os::printf("\n");
    };
    os::printf("\n\n-----CBusCorrection    this = %p--------------------------------\n",
               static_cast<void*>(this));
    os::printf("******** PGM    PST    FILL1  FILL2  FILL3  FILL4 Spec  Spec2\n");
    printRow("bright", &_TColCorr::corrBrightness);
    printRow("contrast", &_TColCorr::corrContrast);
    printRow("satur", &_TColCorr::corrSaturation);
    printRow("balance", &_TColCorr::corrBalance);
    printRow("off", &_TColCorr::corrColOff);
    printRow("uncal", &_TColCorr::corrUncalibrate);
    return true;
}

}  // namespace mixer
