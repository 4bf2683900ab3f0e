// Mutated bytes on two serial lines, through the sample plug-in, which frames every message with a length
// byte: an editor's line and a VTR emulation's line. Once on the real frame in real time, which must go on
// serving both lines and its panels and stop cleanly; once in the test frame on the virtual clock, where a
// seed repeats its run field for field, and which ends with the state check, a restart and a clean error log.
//
//     FRAME_FUZZ_ROUNDS=10 FRAME_FUZZ_SEED=random robustness_tests --gtest_filter='*OnATerminal*:*OnVirtual*'
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/editor/vsd_ctl.h"
#include "mixer/devices/vtr_emulation/vtr_emulation.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/buses/bus_keywords.h"
#include "support/frame_process.h"
#include "support/fuzz.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/host_panel.h"
#include "support/platform_test.h"
#include "support/terminal.h"
#include "unknown_keywords.h"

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
constexpr int kEditorPort = 2;
constexpr int kEmulationPort = 3;

// What the mutations start from: the editor sets its bank 1 (bank 2 in its map) to input 5 and asks for it;
// the emulation's editor plays and stops, and two messages begin as the emulation's own do.
const std::vector<Bytes> kEditorMessages = {{8, 0x27, 1, 1, 1, 5, 0, 0, 0}, {8, 0x63, 1, 1, 1}};
const std::vector<Bytes> kEmulationMessages = {{3, 1, 1}, {3, 1, 0}, {2, 0x11}, {3, 2, 0x21, 1}};

// The editor's set of its bank 1 to input 7, its question, and the answer that names input 7.
const Bytes kSetSeven{8, 0x27, 1, 1, 1, 7, 0, 0, 0};
const Bytes kAskForTheBank{8, 0x63, 1, 1, 1};
const Bytes kBankIsSeven{8, 0x87, 1, 1, 1, 7};

// A frame cut short leaves the plug-in waiting for the rest: zeros end it, and each further zero is an empty
// frame.
const Bytes kResynchronise(256, 0);

// A mutated frame of one of the valid messages, or now and then raw bytes that break the framing.
struct Mutation
{
    Bytes bytes;
    bool framed = true;
};

Mutation Mutate(test::Fuzz& fuzz, const std::vector<Bytes>& valid)
{
    Bytes message = fuzz.Mutate(valid[static_cast<std::size_t>(fuzz.Below(static_cast<int>(valid.size())))]);
    if (fuzz.OneIn(4)) {
        return {message, false};
    }
    message.resize(std::min<std::size_t>(message.size(), 255));
    return {message, true};
}

// The editor on its port, with bank 2 as its bank 1, and the emulation's session on its port for recorder
// channel 1, set through `set` as a panel would.
template <class Set>
void OpenTheEditor(const Set& set)
{
    set(Target{kVsdCtlCd, 2, VsdCtlKeyword::Enable}, 1);
    set(Target{kVsdCtlCd, 2, VsdCtlKeyword::MeMapping}, std::uint8_t{1}, std::uint8_t{2});
    set(Target{kVsdCtlCd, 2, VsdCtlKeyword::Type}, std::uint8_t{0}, std::uint8_t{1}, "jx48");
    set(Target{kVsdCtlCd, 2, VsdCtlKeyword::Port}, kEditorPort);
}

template <class Set>
void OpenTheEmulation(const Set& set)
{
    set(Target{kVtrEmulationCd, 1, VtrEmuKeyword::Enable}, 1);
    set(Target{kVtrEmulationCd, 1, VtrEmuKeyword::Attach}, kRamRecorder1);
    set(Target{kVtrEmulationCd, 1, VtrEmuKeyword::Type}, std::uint8_t{0}, std::uint8_t{1}, "sample");
    set(Target{kVtrEmulationCd, 1, VtrEmuKeyword::Port}, kEmulationPort);
}

class LinesOnATerminal : public test::FrameOnTerminals
{
protected:
    LinesOnATerminal() : FrameOnTerminals(SAMPLE_PLUGIN) {}

    void SetUp() override { StartFrame(); }

    // What the frame answers is read as it comes, so that the line never fills up.
    void Mutate(Terminal& line, const std::vector<Bytes>& valid)
    {
        const Mutation mutation = mixer::Mutate(fuzz, valid);
        mutation.framed ? line.Send(mutation.bytes) : line.Write(mutation.bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(fuzz.Below(15)));
        line.Frames();
    }

    // What the panel sets waits for the frame's answer.
    auto Setter()
    {
        return [this](Target target, const auto&... values) { Set(target, values...); };
    }

    // A session's first message, on the frame's own time: sessions start once the framework counts as
    // ready, two of its tickles after its start.
    bool AwaitStart(Terminal& line, const Bytes& prefix)
    {
        constexpr int kSessionStartSeconds = 20;
        return frame->Within(kSessionStartSeconds,
                             [&] { return line.Await(prefix, test::FrameProcess::kGlanceMs).has_value(); });
    }

    test::Fuzz fuzz;
};

TEST_F(LinesOnATerminal, AnEditorsAndAVtrEmulationsLinesSurviveMutatedBytes)
{
    const auto editorLine = OpenTerminal(kEditorPort);
    const auto emulationLine = OpenTerminal(kEmulationPort);
    OpenTheEditor(Setter());
    ASSERT_TRUE(AwaitStart(*editorLine, {9, 6, 1, 0, 0, 0, 0, 0x80})) << frame->Shell("ShowRseSessions");
    OpenTheEmulation(Setter());
    ASSERT_TRUE(AwaitStart(*emulationLine, {3})) << frame->Shell("ShowRseSessions");

    for (int round = 0; round < test::Fuzz::Rounds(150); ++round) {
        Mutate(*editorLine, kEditorMessages);
        Mutate(*emulationLine, kEmulationMessages);
    }
    editorLine->Write(kResynchronise);
    emulationLine->Write(kResynchronise);
    // Half a second of the frame's own to take the last bytes and answer them.
    ASSERT_TRUE(frame->AwaitFields(25));
    editorLine->Frames();
    emulationLine->Frames();

    // The editor's commands may have moved either session or changed its settings: set up as before, each
    // session starts again, and both lines still serve. The editor switches the bank it maps and hears it,
    // the emulation plays.
    OpenTheEditor(Setter());
    ASSERT_TRUE(AwaitStart(*editorLine, {9, 6, 1, 0, 0, 0, 0, 0x80})) << frame->Shell("ShowRseSessions");
    OpenTheEmulation(Setter());
    ASSERT_TRUE(AwaitStart(*emulationLine, {3, 2, 0x21, 1})) << frame->Shell("ShowRseSessions");
    editorLine->Send(kSetSeven);
    constexpr int kAnswerSeconds = 5;
    const bool switched = frame->Within(kAnswerSeconds, [&] {
        panel->Send({test::ArgClass::Read, kMe2Program, {}});
        const auto answer = panel->Await(kMe2Program, test::FrameProcess::kGlanceMs);
        if (answer && answer->value == Pack(_TVideoInputNumber{7})) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(test::FrameProcess::kGlanceMs));
        return false;
    });
    EXPECT_TRUE(switched);
    editorLine->Send(kAskForTheBank);
    EXPECT_TRUE(editorLine->Await(kBankIsSeven));
    emulationLine->Send({3, 1, 1});
    EXPECT_TRUE(emulationLine->Await({3, 3})) << "the emulation tells the editor that it plays";

    // And the frame stops cleanly and starts again.
    EXPECT_NE(frame->Shell("CheckState").find("value = "), std::string::npos);
    EXPECT_EQ(frame->Stop(), 0) << frame->Output();
    frame.reset();
    StartFrame();
}

// The same lines in the test frame, on terminals of the virtual clock.
class LinesOnVirtualTerminals : public test::FrameTest
{
protected:
    LinesOnVirtualTerminals()
    {
        m_config.terminalPorts = 1U << (kEditorPort - 1) | 1U << (kEmulationPort - 1);
    }

    // Each line's bytes are taken whole before the next come, some fields apart. What the frame answers is
    // read as it comes, as an editor would: a line that nobody reads fills up and loses bytes, and what is
    // heard after that no longer starts on a frame.
    void Mutate(test::VirtualTerminal& line, const std::vector<Bytes>& valid)
    {
        const Mutation mutation = mixer::Mutate(fuzz, valid);
        ASSERT_TRUE(mutation.framed ? line.Tell(mutation.bytes) : line.Put(mutation.bytes));
        RunFields(1 + static_cast<int>(mutation.bytes.size()) / kBytesAField + fuzz.Below(3));
        line.Frames();
    }

    auto Setter()
    {
        return [this](Target target, const auto&... values) { panel->Set(target, values...); };
    }

    static bool SessionsAreReady()
    {
        bool ready = false;
        Locked([&] {
            ready = FindObject<CVsdCtl>({kVsdCtlCd, 2})->SessionIsReady(0) &&
                    FindObject<CVtrEmulation>({kVtrEmulationCd, 1})->SessionIsReady(0);
        });
        return ready;
    }

    static constexpr int kBytesAField = 64;
    test::Fuzz fuzz;
};

TEST_F(LinesOnVirtualTerminals, AnEditorsAndAVtrEmulationsLinesSurviveMutatedBytes)
{
    // A mutated command of the editor reaches whatever object it names, with values that the object's parser
    // may refuse ("in ParseTrackRequestMsg ()." of the edit-list editor).
    AllowUnknownKeywords(*this);
    for (const char* report : {"ReportMissing()", "parse msg error", "parser error", "Msg ()."}) {
        AllowError(report);
    }
    ASSERT_NO_FATAL_FAILURE(test::StartFrameworkWithPlugin(SAMPLE_PLUGIN));
    test::VirtualTerminal editorLine(Root(), kEditorPort);
    test::VirtualTerminal emulationLine(Root(), kEmulationPort);
    ASSERT_TRUE(editorLine.Open() && emulationLine.Open());
    OpenTheEditor(Setter());
    ASSERT_FALSE(editorLine.Hear({9, 6, 1, 0, 0, 0, 0, 0x80}, 1000).empty()) << "the editor's session";
    OpenTheEmulation(Setter());
    ASSERT_FALSE(emulationLine.Hear({3, 2, 0x21, 1}, 1000).empty()) << "the emulation's session";

    for (int round = 0; round < test::Fuzz::Rounds(150); ++round) {
        ASSERT_NO_FATAL_FAILURE(Mutate(editorLine, kEditorMessages));
        ASSERT_NO_FATAL_FAILURE(Mutate(emulationLine, kEmulationMessages));
    }
    ASSERT_TRUE(editorLine.Put(kResynchronise));
    ASSERT_TRUE(emulationLine.Put(kResynchronise));
    RunFields(10);

    // The editor's commands may have moved either session or changed its settings: set up as before, both
    // lines still serve. The editor switches the bank it maps and hears it, the emulation plays and says so.
    OpenTheEditor(Setter());
    OpenTheEmulation(Setter());
    ASSERT_TRUE(RunUntil(SessionsAreReady, 1000));
    RunFields(10);
    editorLine.Frames();
    emulationLine.Frames();
    ASSERT_TRUE(editorLine.Tell(kSetSeven));
    RunFields(4);
    EXPECT_EQ(panel->Read(kMe2Program), 7);
    ASSERT_TRUE(editorLine.Tell(kAskForTheBank));
    EXPECT_FALSE(editorLine.Hear(kBankIsSeven).empty());
    ASSERT_TRUE(emulationLine.Tell({3, 1, 0}));  // from a standing tape, whatever the mutations left
    RunFields(6);
    ASSERT_TRUE(emulationLine.Tell({3, 1, 1}));
    EXPECT_FALSE(emulationLine.Hear({3, 3, 4, 1U << 1}).empty())
        << "the emulation tells the editor that it plays";

    EXPECT_EQ(ShellValue("CheckState"), CVideoState::GetInstance()->GetObjectCount());
    Restart();
    EXPECT_EQ(panel->Read(kMe2Program), 7) << "what the editor set is kept";
}

}  // namespace
}  // namespace mixer
