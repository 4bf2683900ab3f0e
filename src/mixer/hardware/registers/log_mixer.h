// The root of the register map. It holds a node for every register block of the frame.
#pragma once

#include "mixer/hardware/registers/bank/log_me.h"
#include "mixer/hardware/registers/main_board/log_async.h"
#include "mixer/hardware/registers/main_board/log_aux.h"
#include "mixer/hardware/registers/main_board/log_fpga_control.h"
#include "mixer/hardware/registers/main_board/log_genlock.h"
#include "mixer/hardware/registers/main_board/log_hotlink.h"
#include "mixer/hardware/registers/main_board/log_main_crsbar_init.h"
#include "mixer/hardware/registers/main_board/log_matte.h"
#include "mixer/hardware/registers/main_board/log_ram_rec_channel.h"
#include "mixer/hardware/registers/main_board/log_video_change.h"
#include "mixer/hardware/registers/unequipped_nodes.h"

namespace mixer {

class TLogMixer : public TLogInOutMap
{
public:
    void InitPointers(const CLogInOutMap& map);

    // Leaves out what this frame has no hardware for.
    void PrintState(FILE* file) override;

    // The node of a video object, or null.
    TLogInOutMap* Find(_TCmdDestObj object);

    TLogMainCrsbarInit logCrsbarInit;
    std::array<TLogME, kMappedBanks> logME;
    std::array<TLogAux, kMappedAuxBuses> logAux;
    TLogFxProc logFxProc;
    std::array<TLogMatte, 3> logBgd;
    TLogAsync logAsync;
    TLogSignature logSignature;
    TLogVideoChange logVideoChange;
    TLogGenlock logGenlock;
    TLogHotlink logHotlink;
    TLogFpgaControl logFpgaControl;
    std::array<TLogVideoStore, 6> logVStore;
    std::array<TLogRamRecChannel, kRamRecorderChannels> logRRecCh;

private:
    std::vector<Child> Children() override;
};

}  // namespace mixer
