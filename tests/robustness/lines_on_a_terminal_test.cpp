// Mutated bytes on the serial lines of the real frame, through the sample plug-in, which frames every message
// with a length byte: an editor's line and a VTR emulation's line. Real time; the frame must go on serving
// both lines and its panels, and stop cleanly.
//
//     FRAME_FUZZ_ROUNDS=10 FRAME_FUZZ_SEED=random robustness_tests --gtest_filter='*OnATerminal*'
#include "mixer/devices/editor/vsd_ctl.h"
#include "mixer/devices/vtr_emulation/vtr_emulation.h"
#include "mixer/video/buses/bus_keywords.h"
#include "support/frame_process.h"
#include "support/fuzz.h"
#include "support/mixer/host_panel.h"
#include "support/platform_test.h"
#include "support/terminal.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace mixer {
namespace {

using test::Bytes;
using test::Pack;
using test::Target;
using test::Terminal;

constexpr Target kMe2Program{Cd::ME2, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr int kRamRecorder1 = 22;  // the emulation's row of recorder channel 1

class LinesOnATerminal : public test::FrameOnTerminals
{
protected:
    LinesOnATerminal() : FrameOnTerminals(SAMPLE_PLUGIN) {}

    void SetUp() override { StartFrame(); }

    // A frame cut short leaves the plug-in waiting for the rest: zeros end it, and each further zero is an
    // empty frame.
    static void Resynchronise(const Terminal& line) { line.Write(Bytes(256, 0)); }

    // Mutated frames of the valid messages, and now and then raw bytes that break the framing.
    void Mutate(const Terminal& line, const std::vector<Bytes>& valid)
    {
        const Bytes message =
            fuzz.Mutate(valid[static_cast<std::size_t>(fuzz.Below(static_cast<int>(valid.size())))]);
        if (fuzz.OneIn(4)) {
            line.Write(message);
        } else {
            line.Send(Bytes(message.begin(), message.begin() + std::min<std::size_t>(message.size(), 255)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(fuzz.Below(15)));
    }

    test::Fuzz fuzz;
};

TEST_F(LinesOnATerminal, AnEditorsAndAVtrEmulationsLinesSurviveMutatedBytes)
{
    const auto editorLine = OpenTerminal(2);
    const auto emulationLine = OpenTerminal(3);
    Set({kVsdCtlCd, 2, VsdCtlKeyword::Enable}, 1);
    Set({kVsdCtlCd, 2, VsdCtlKeyword::MeMapping}, std::uint8_t{1}, std::uint8_t{2});
    Set({kVsdCtlCd, 2, VsdCtlKeyword::Type}, std::uint8_t{0}, std::uint8_t{1}, "jx48");
    Set({kVsdCtlCd, 2, VsdCtlKeyword::Port}, 2);
    ASSERT_TRUE(editorLine->Await({9, 6, 1, 0, 0, 0, 0, 0x80}, 20'000)) << frame->Shell("ShowRseSessions");
    Set({kVtrEmulationCd, 1, VtrEmuKeyword::Enable}, 1);
    Set({kVtrEmulationCd, 1, VtrEmuKeyword::Attach}, kRamRecorder1);
    Set({kVtrEmulationCd, 1, VtrEmuKeyword::Type}, std::uint8_t{0}, std::uint8_t{1}, "sample");
    Set({kVtrEmulationCd, 1, VtrEmuKeyword::Port}, 3);
    ASSERT_TRUE(emulationLine->Await({3}, 20'000)) << frame->Shell("ShowRseSessions");

    const std::vector<Bytes> editorMessages = {{8, 0x27, 1, 1, 1, 5, 0, 0, 0}, {8, 0x63, 1, 1, 1}};
    const std::vector<Bytes> emulationMessages = {{3, 1, 1}, {3, 1, 0}, {2, 0x11}, {3, 2, 0x21, 1}};
    for (int round = 0; round < test::Fuzz::Rounds(150); ++round) {
        Mutate(*editorLine, editorMessages);
        Mutate(*emulationLine, emulationMessages);
    }
    Resynchronise(*editorLine);
    Resynchronise(*emulationLine);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    editorLine->Take(1, 100);
    emulationLine->Take(1, 100);

    // Both lines still serve: the editor switches the bank it maps and hears it, the emulation plays.
    editorLine->Send({8, 0x27, 1, 1, 1, 7, 0, 0, 0});
    bool switched = false;
    for (int wait = 0; wait < 50 && !switched; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        panel->Send({test::ArgClass::Read, kMe2Program, {}});
        const auto answer = panel->Await(kMe2Program, 1'000);
        switched = answer && answer->value == Pack(_TVideoInputNumber{7});
    }
    EXPECT_TRUE(switched);
    editorLine->Send({8, 0x63, 1, 1, 1});
    EXPECT_TRUE(editorLine->Await({8, 0x87, 1, 1, 1, 7}));
    emulationLine->Send({3, 1, 1});
    EXPECT_TRUE(emulationLine->Await({3, 3}, 10'000)) << "the emulation tells the editor that it plays";

    // And the frame stops cleanly and starts again.
    EXPECT_NE(frame->Shell("CheckState").find("value = "), std::string::npos);
    EXPECT_EQ(frame->Stop(), 0) << frame->Output();
    frame.reset();
    StartFrame();
}

}  // namespace
}  // namespace mixer
