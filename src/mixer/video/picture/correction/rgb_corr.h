// Turns an RGB correction record into the register words of a bus's RGB stage. The bus's own correction wins
// as a whole over that of the input on the bus; with neither the stage is bypassed. The owners of the buses
// call it, under the video-object lock.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/hardware/registers/bank/log_correction.h"
#include "mixer/video/picture/correction/correction_buses.h"
#include "mixer/video/sources/correction_records.h"

namespace mixer {

class CRgbCorr : public CObject, public Singleton<CRgbCorr>
{
public:
    CRgbCorr();

    const char* GetName() const override { return "RGB_CORR"; }
    bool OnShowState() override;

    // Also brings `uncalibrate` of both records up to date. False for a bank, bus or record that is none.
    bool SetRgbColorCorrection(int bank, ERgbCorrBus bus, _TRgbCorr* record, _TVideoInputNumber source);
    static int CorrectionIsSet(_TRgbCorr* record)
    {
        return record != nullptr ? record->CorrectionIsSet() : 0;
    }

private:
    TLogRgbCorrection* BlockOf(int bank, int bus) const;

    std::array<TLogMeRgbCorrection*, kBankCount> m_ptLogRgbCorr{};
};

}  // namespace mixer
