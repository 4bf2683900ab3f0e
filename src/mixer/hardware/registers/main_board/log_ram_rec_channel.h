// One channel of the RAM recorder: the crosspoint of its input and its place in the recorder's windows. The
// windows are too large for a dummy word, so their pointers are null until they are bound.
#pragma once

#include "mixer/hardware/registers/log_crosspoint.h"
#include "mixer/hardware/registers/main_board/ram_recorder_windows.h"

namespace mixer {

class TLogRamRecChannel : public TLogInOutMap
{
public:
    void InitPointers(const CLogInOutMap& map, int channel);
    void SetToDefault() override { SetSrc(kWhiteInput); }

    // Shows where each register lies; channel 0 also dumps the clip tables.
    void PrintState(FILE* file) override;

    void SetSrc(EVideoInputNumber source);

    std::unique_ptr<TLogCrosspoint> src;
    TLogRamRecOutQSD* rrOut = nullptr;
    TLogRamRecInQSD* rrIn = nullptr;
    TLogRamRecOutQSD::Channel* chOut = nullptr;
    TLogRamRecInQSD::Channel* chIn = nullptr;
    TLogRamRecMetaQSD* rrMeta = nullptr;

private:
    void PrintWords(FILE* file, const void* first, std::initializer_list<const char*> labels) const;
    void PrintClipTables(FILE* file, const char* window, const TRamRecClipTables* tables) const;

    int m_channel = 0;
};

}  // namespace mixer
