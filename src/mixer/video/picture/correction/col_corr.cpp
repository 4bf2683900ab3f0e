/*
 * Works out a luma gain, two chroma gains and an offset from a correction record and writes them
 * to the hardware stage of a bank bus or an aux bus. The constructor looks the stages up once and
 * keeps the pointers. SetColorCorrection checks the target, lets ChooseRecord decide between the
 * bus's record and its input's, converts the choice with the gain scale of the target and hands
 * the result to the matching writer. Besides the registers, a call can change the status byte in
 * the bus record.
 */
#include "mixer/video/picture/correction/col_corr.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/main_board/log_aux.h"
#include "mixer/hardware/registers/node_addresses.h"
#include "mixer/video/sources/video_input.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// From the 12 bits of a setting to the 11 of a bank's gains and the 10 of an aux bus's.
constexpr int kBankGainShift = 1;
constexpr int kAuxGainShift = 2;

// The values of a bus record's corrUncalibrate.
constexpr std::uint8_t kInputCorrects = 2;
constexpr std::uint8_t kBusCorrects = 3;

enum TraceLevel
{
    kTraceStatus = 1,
    kTraceChoice = 2,
    kTraceValues = 9
};

}  // namespace

CColCorr::CColCorr()
{
    SetDebugLevel(kTraceValues + 1);
    const CLogInOutMap& map = *CLogInOutMap::GetInstance();
    for (std::uint8_t bank = 0; bank < kBankCount; ++bank) {
        m_ptLogColCorrMe[bank] = map.GetNode<TLogMEBusCorrection>({bank, kBusCorrectionCo});
    }
    // Aux buses count from 1 and the array from 0, hence number - 1 below. A bus whose node is not
    // found keeps the null of the array's initialiser, which WriteAuxStage and OnShowState test
    // for.
    for (std::uint8_t number = 1; number <= kCorrectedAuxBuses; ++number) {
        TLogAux* aux = map.GetNode<TLogAux>({node_address::kAuxBuses, number});
        if (ASSERT_TEXT(aux != nullptr, "m_ptLogColCorrAux[i]")) {
            m_ptLogColCorrAux[number - 1] = &aux->corr;
        }
    }
}

TPhysCorrData CColCorr::CalculatePhysCorr(const _TColCorr& record) const
{
    return Calculate(record, kAuxGainShift);
}

TPhysCorrData CColCorr::CalculatePhysCorrMe(const _TColCorr& record) const
{
    return Calculate(record, kBankGainShift);
}

// The balance lowers one chroma gain and leaves the other where the saturation puts it.
TPhysCorrData CColCorr::Calculate(const _TColCorr& record, int gainShift) const
{
    const int balance = record.corrBalance;
    // Shifts the signed setting to a range that starts at 0, so the lowest saturation gives no
    // chroma. Colour off has the same effect without touching the stored saturation, and luma goes
    // on as before.
    const int saturation = record.corrColOff != 0 ? 0 : record.corrSaturation - kBipolar.min;
    // Below 0 the balance scales cb, down to nothing at kBipolar.min; above 0 it scales cr, down
    // to nothing at kBipolar.max. At 0 both keep the full saturation. The product comes before the
    // division, because in integers the quotient alone would be cut to 0 or 1.
    const int cb = balance < 0 ? saturation * (balance - kBipolar.min) / kBipolar.max : saturation;
    const int cr = balance < 0 ? saturation : saturation * (kBipolar.max - balance) / kBipolar.max;

    // A contrast of 0 lies 2048 steps above the minimum, which gives 2048 >> 1 = 1024 in a bank
    // and 2048 >> 2 = 512 on an aux bus. Setup is halved for both and keeps its sign: a brightness
    // of -100 gives -50.
    const TPhysCorrData data{.y =
                                 static_cast<std::int16_t>((record.corrContrast - kBipolar.min) >> gainShift),
                             .cr = static_cast<std::int16_t>(cr >> gainShift),
                             .cb = static_cast<std::int16_t>(cb >> gainShift),
                             .setup = static_cast<std::int16_t>(record.corrBrightness >> 1)};
    if (Traces(kTraceValues)) {
        os::printf("\nSTATE: bright=%04x, contr=%04x, satur=%04x, bal  =%04x\n", record.corrBrightness.Get(),
                   record.corrContrast.Get(), record.corrSaturation.Get(), balance);
        os::printf("PHYSC: setup= %04x, y= %04x, cb= %04x, cr= %04x\n", data.setup, data.y, data.cb, data.cr);
    }
    return data;
}

// With no correction anywhere this is the bus's own record, which is then neutral.
const _TColCorr& CColCorr::ChooseRecord(_TColCorr& busRecord, _TVideoInputNumber source) const
{
    CVideoInput* input = FindVideoInput(source.input);
    _TColCorr* inputRecord = input != nullptr ? input->GetInpCorrPtr() : nullptr;
    const _TColCorr* chosen = &busRecord;
    // The bus is asked first, so its correction hides the input's completely. An input that exists
    // but offers no record is reported, and the bus record stays chosen, so the caller still has
    // something to calculate from.
    if (busRecord.CorrectionIsSet()) {
        busRecord.corrUncalibrate = kBusCorrects;
    } else if (input != nullptr && inputRecord == nullptr) {
        SYSTEM_ERROR("No input correction values available for input.");
    } else if (CorrectionIsSet(inputRecord)) {
        busRecord.corrUncalibrate = kInputCorrects;
        chosen = inputRecord;
    }

    if (Traces(kTraceStatus)) {
        os::printf("%s::BusUnc=%02x", GetName(), busRecord.corrUncalibrate);
        os::printf(" InpUnc=%02x\n", inputRecord != nullptr ? inputRecord->corrUncalibrate : 0);
    }
    if (Traces(kTraceChoice) && busRecord.corrUncalibrate != 0) {
        os::printf(chosen == &busRecord ? "\nBUS-CORR\n" : "\nINP-CORR\n");
    }
    return *chosen;
}

bool CColCorr::SetColorCorrection(int me, EColCorrBus bus, _TColCorr* record, _TVideoInputNumber source)
{
    // The aux numbers 1 to 10 are the bus values 0x41 to 0x4A.
    const bool isAux =
        me == kAuxCorrectionCd && bus >= AuxCorrBus(1) && bus <= AuxCorrBus(kCorrectedAuxBuses);
    // Ending at Spec leaves out Spec2 and All. Such a bus returns true below, before the record is
    // looked at, so a null record is not reported for it.
    const bool isBank = me >= 0 && me < kBankCount && bus <= EColCorrBus::Spec;
    if (!isAux && !isBank) {
        return true;
    }
    if (record == nullptr) {
        SYSTEM_ERROR("illegal NULL-pointer for bus correction");
        return false;
    }
    const _TColCorr& chosen = ChooseRecord(*record, source);
    if (isAux) {
        WriteAuxStage(bus, CalculatePhysCorr(chosen));
    } else {
        WriteBankStage(me, bus, CalculatePhysCorrMe(chosen));
    }
    return true;
}

void CColCorr::WriteBankStage(int me, EColCorrBus bus, TPhysCorrData data)
{
    if (m_ptLogColCorrMe[me] == nullptr) {
        return;
    }
    // SetColorCorrection lets no bus above Spec through to here. The casts keep the bit pattern,
    // so a setup of -50 is written as 0xFFCE.
    const TLogBusCorrection& stage = *m_ptLogColCorrMe[me]->ForBus(IndexOfBus(bus));
    *stage.LumaOutOffset = static_cast<std::uint16_t>(data.setup);
    *stage.LumaOutGain = static_cast<std::uint16_t>(data.y);
    *stage.ChromaOutGainCr = static_cast<std::uint16_t>(data.cr);
    *stage.ChromaOutGainCb = static_cast<std::uint16_t>(data.cb);
}

void CColCorr::WriteAuxStage(EColCorrBus bus, TPhysCorrData data)
{
    // Aux bus 1 is 0x41 and gets index 0; aux bus 10 is 0x4A and gets index 9.
    const int index = IndexOfBus(bus) - IndexOfBus(AuxCorrBus(1));
    if (Traces(kTraceValues)) {
        os::printf("\nphysCorr bus %d index %d: %d %d %d %d\n", IndexOfBus(bus), index, data.setup, data.y,
                   data.cr, data.cb);
    }
    if (const TLogBusCorr* stage = m_ptLogColCorrAux[index]) {
        *stage->setup = data.setup;
        *stage->y = data.y;
        *stage->cr = data.cr;
        *stage->cb = data.cb;
    }
}

// Prints what the aux registers hold now, not what the records ask for. The stages of the banks
// are not listed.
bool CColCorr::OnShowState()
{
    os::printf("\n---- CColCorr :: OnShowState ------------(this=%p)---\n", static_cast<void*>(this));
    os::printf("              setup   y       cr      cb\n");
    for (int index = 0; index < kCorrectedAuxBuses; ++index) {
        if (const TLogBusCorr* stage = m_ptLogColCorrAux[index]) {
            os::printf("AUX%02d       : %06x  %06x  %06x  %06x\n", index + 1, *stage->setup, *stage->y,
                       *stage->cr, *stage->cb);
        }
    }
    return true;
}

}  // namespace mixer
