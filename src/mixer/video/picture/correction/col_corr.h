// Turns a proc-amp record into the gains and the offset of a bus's correction stage. The bus's own correction
// wins as a whole over that of the input on the bus; the status bytes of both records say which applies.
// The owners of the buses call it, under the video-object lock.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/hardware/registers/bank/log_correction.h"
#include "mixer/video/picture/correction/correction_buses.h"
#include "mixer/video/sources/correction_records.h"

namespace mixer {

class TLogBusCorr;

struct TPhysCorrData
{
    std::int16_t y = 0;
    std::int16_t cr = 0;
    std::int16_t cb = 0;
    std::int16_t setup = 0;
};

class CColCorr : public CObject, public Singleton<CColCorr>
{
public:
    static constexpr int kCorrectedAuxBuses = 10;

    CColCorr();

    const char* GetName() const override { return "COL_CORR"; }
    bool OnShowState() override;

    // `me` is the bank, or kAuxCorrectionCd. A bus without a stage is no failure; a null record is.
    bool SetColorCorrection(int me, EColCorrBus bus, _TColCorr* record, _TVideoInputNumber source);
    static bool CorrectionIsSet(_TColCorr* record) { return record != nullptr && record->CorrectionIsSet(); }

    // Unity gain is 512 on an aux bus and 1024 in a bank.
    TPhysCorrData CalculatePhysCorr(const _TColCorr& record) const;
    TPhysCorrData CalculatePhysCorrMe(const _TColCorr& record) const;

private:
    TPhysCorrData Calculate(const _TColCorr& record, int gainShift) const;
    const _TColCorr& ChooseRecord(_TColCorr& busRecord, _TVideoInputNumber source) const;
    void WriteBankStage(int me, EColCorrBus bus, TPhysCorrData data);
    void WriteAuxStage(EColCorrBus bus, TPhysCorrData data);

    std::array<TLogMEBusCorrection*, kBankCount> m_ptLogColCorrMe{};
    std::array<TLogBusCorr*, kCorrectedAuxBuses> m_ptLogColCorrAux{};
};

}  // namespace mixer
