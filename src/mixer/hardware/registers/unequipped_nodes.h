// The nodes of things that other frames of the family have and this one has not: effects processor, DVx
// channels, video stores and input signatures. Their objects find them, write to them and print them, and no
// board is touched.
#pragma once

#include "mixer/hardware/registers/main_board/log_ram_rec_channel.h"

namespace mixer {

class TLogDVxChannel : public TLogInOutMap
{
public:
    void SetToDefault() override { SetSrc(kWhiteInput); }
    void PrintState(FILE* file) override;

    void SetSrc(EVideoInputNumber source);

    std::unique_ptr<TLogCrosspoint> src;
};

class TLogFxProc : public TLogInOutMap
{
public:
    static constexpr int kGlobalChannel = 4;

    void PrintState(FILE* file) override;

    std::array<TLogDVxChannel, kGlobalChannel + 1> dvxChannel;
    std::array<TLogRamRecChannel, kRamRecorderChannels> ramRecChannel;

private:
    std::vector<Child> Children() override;
};

class TLogVideoStore : public TLogInOutMap
{
public:
    void SetToDefault() override { SetSrc(kBlackInput); }
    void PrintState(FILE* file) override { PrintCrosspoint(file, m_pSrc.get(), "src:"); }

    void SetSrc(EVideoInputNumber source)
    {
        SetOutput(source == kBlackInput ? kWhiteInput : source, m_pSrc.get());
    }

private:
    std::unique_ptr<TLogCrosspoint> m_pSrc;
};

class TLogSignature : public TLogInOutMap
{
public:
    TLogSignature() { ParkRegisters(); }

    std::array<std::uint16_t*, 38> aux{};

private:
    RegisterTable Registers() override;
};

}  // namespace mixer
