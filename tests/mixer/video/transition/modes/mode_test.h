// One bank of the running frame, with input 3 on program and input 5 on preset, as an operator and the board
// see it.
#pragma once

#include "mixer/core/objects/data_base.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/transition/object/transi.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"

namespace test {

class ModeTest : public FrameTest
{
protected:
    using Kw = mixer::TransiKeyword;
    using Channel = mixer::BFD_MIXER_FillChannel_0C::Background;

    static constexpr int kFull = mixer::VC_AMOUNT_MAX;
    static constexpr int kFullLevel = 1024;
    static constexpr int kFirstSource = 3;
    static constexpr int kSecondSource = 5;
    static constexpr std::uint8_t kBank = mixer::Cd::ME1;

    // The mixer's two paths: what is on program now, and what the transition leads to.
    enum Path
    {
        kFrom = 0,
        kTo = 1
    };

    void SetUp() override
    {
        FrameTest::SetUp();
        panel->Set(Target{kBank, mixer::BankCo::Crossbar, mixer::CrossbarKeyword::Program}, kFirstSource);
        panel->Set(Target{kBank, mixer::BankCo::Crossbar, mixer::CrossbarKeyword::Preset}, kSecondSource);
        Settle();
    }

    // Until a command's work has reached the board and the panel.
    static void Settle() { RunFields(3); }

    static Target To(Kw keyword) { return {kBank, mixer::BankCo::Transi, keyword}; }
    static mixer::CTransi& Transi()
    {
        return *mixer::FindObject<mixer::CTransi>({kBank, mixer::BankCo::Transi});
    }
    static mixer::CTransiCoreParam& Param() { return *Transi().GetTransiCoreParam(); }

    // ---- The operator

    void Select(std::initializer_list<int> components)
    {
        int bits = 0;
        for (const int comp : components) {
            bits |= mixer::Comp::Bit(comp);
        }
        panel->Set(To(Kw::NextTransBits), U16(bits));
    }

    void SetAutoTime(int frames, int comp = 0) { panel->Set(To(Kw::AutoTime), comp, U16(frames)); }
    void Auto(int comp = 0) { panel->Event(To(Kw::StartAuto), comp); }

    void Cut(int comp = 0)
    {
        panel->Event(To(Kw::Cut), comp);
        Settle();
    }

    void MoveFader(std::initializer_list<int> positions)
    {
        for (const int position : positions) {
            panel->Set(To(Kw::Fader), I16(position));
            Settle();
        }
    }

    template <typename... Values>
    void Set(Kw keyword, const Values&... values)
    {
        panel->Set(To(keyword), values...);
        Settle();
    }

    // ---- What the panels were last told

    template <typename T = int>
    T Told(Kw keyword)
    {
        const std::vector<Message> heard = panel->Heard(To(keyword));
        EXPECT_FALSE(heard.empty()) << "no feedback of " << To(keyword);
        return heard.empty() ? T{} : heard.back().As<T>();
    }

    // Of an array keyword; -1 if never.
    int Told(Kw keyword, int index)
    {
        int value = -1;
        for (const Message& message : panel->Heard(To(keyword))) {
            if (message.value.size() > 1 && message.value[0] == index) {
                value = message.value[1] | (message.value.size() > 2 ? message.value[2] << 8 : 0);
            }
        }
        return value;
    }

    // ---- The board

    static mixer::TLogME& Bank() { return Map().logME[kBank]; }

    static bool HasSwapped()
    {
        const std::uint16_t program = OnBoard(Bank().logCrossbar.programSrc);
        EXPECT_THAT(program, testing::AnyOf(CrossbarCode(kFirstSource), CrossbarCode(kSecondSource)));
        return program == CrossbarCode(kSecondSource);
    }

    // The share of path kTo in the mix, 0 to kFullLevel.
    static int MixLevel()
    {
        const auto* control = Bank().logWipe.wash[mixer::TLogWipe::kTrans].control[1];
        return mixer::BFD_WIPE_WashControl{OnBoard(control)}.value;
    }

    static int Background(Path path)
    {
        return mixer::BFD_MIXER_FillChannel_0C{OnBoard(Bank().logTransi.timeslice[path].ctrl_0C)}
            .backgroundChannel;
    }

    static bool HasKey(Path path, int keyer = 0)
    {
        return !mixer::BFD_MIXER_Control_02{OnBoard(Bank().logTransi.timeslice[path].ctrl_02)}.GetMixerBypass(
            keyer);
    }

    static int KeyOpacity(int keyer = 0) { return OnBoard(Bank().logTransi.timeslice[keyer].rwCutOpacity); }

    // Otherwise program shows path kFrom alone, and the mix goes to the preview output.
    static bool ProgramShowsMix()
    {
        constexpr unsigned kMix = 2;
        return mixer::BFD_MIXER_Control_12{OnBoard(Bank().logTransi.timeslice[0].ctrl_12)}.outputSelect.Get(
                   0) == kMix;
    }
};

// The same on a frame outside the product family, where every component has an amount of its own.
class PlainFrameModeTest : public ModeTest
{
protected:
    void SetUp() override
    {
        constexpr int kPlainSdFrame = 0x40;
        ModeTest::SetUp();
        Locked([] {
            mixer::CSysConfig::GetInstance()->AssumeMainframeType(kPlainSdFrame);
            Transi().DriveState();
        });
    }

    static int AmountOf(int comp) { return Param().GetCompAmount(comp); }
};

}  // namespace test
