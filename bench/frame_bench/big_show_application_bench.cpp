// The application of a big show: a store of it to the server and a load of it back, with a quarter of the
// effect slots and the memory registers of ME1 in use and with every one of them, each effect as long as its
// file allows. These are what an application carries most of: each effect's file and each register travel
// in the bank's archives, and a load replaces all of them.

#include "big_show.h"
#include "big_show_effect.h"
#include "live.h"
#include "live_tftp.h"
#include "measures.h"

#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/settings/app_settings.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_registers.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/video/transform/master/te_master_records.h"
#include "platform/kernel/task.h"
#include "platform/net/inet.h"
#include "support/tftp_peer.h"

#include <functional>
#include <map>
#include <memory>
#include <unistd.h>

namespace mixer {
namespace {

using bench_effect::kEffect;
using bench_effect::Keyframes;

constexpr test::Target kStore{kAppControl, AppControlKeyword::StoreApplication};
constexpr test::Target kLoad{kAppControl, AppControlKeyword::LoadApplication};
constexpr test::Target kStored{kAppControl, AppControlKeyword::StoreAppliReady};
constexpr test::Target kLoaded{kAppControl, AppControlKeyword::LoadAppliReady};
constexpr int kReportFields = 20000;

// The text of the closing report, which is empty after a success.
std::string Outcome(test::TestPanel& panel, test::Target report)
{
    const auto message = panel.Await(report, kReportFields);
    if (!message) {
        return "no report";
    }
    ByteReader reader(message->value);
    reader.Skip(sizeof(std::uint32_t) + 1);
    return std::string(reader.CountedText());
}

// How a measure sends a panel's message and lets `fields` fields pass.
using Send = std::function<void(const test::Message& message, int fields)>;

// Effect slots 1 to `effects`, each a copy of effect 5; the slots above stay empty.
void FillEffects(const Send& send, int effects)
{
    for (int slot = 1; slot <= effects; ++slot) {
        const auto effect = static_cast<std::uint8_t>(slot);
        if (effect != kEffect && Keyframes(effect) != Keyframes(kEffect)) {
            send(bench_effect::CopyOfEffect(kEffect, effect), bench_effect::kCopyFields);
        }
    }
}

constexpr _TCmdDestObj kMe1Memo{Cd::ME1, kMemoCo};

int RegisterType(int reg)
{
    int type = -1;
    test::FrameTest::Locked([&] {
        type = CMemo::GetMemo(kMe1Memo.cd, kMemoCo)->GetRegisterType(static_cast<std::uint8_t>(reg));
    });
    return type;
}

// The first `registers` registers of ME1's memory, each a snapshot of the bank.
void FillRegisters(const Send& send, int registers)
{
    for (int reg = 0; reg < registers; ++reg) {
        if (RegisterType(reg) != REG_TYPE_SNAPSHOT) {
            send({test::ArgClass::Event,
                  {kMe1Memo, MemoKeyword::StoreSnapshot},
                  test::Pack(static_cast<std::uint8_t>(reg), 0xFE, 0xFF)},
                 2);
        }
    }
}

// The registers that go with `effects` effects: all of them with all effect slots.
int RegistersFor(int effects)
{
    return effects * MEMO_USER_REGISTERS / (kTEUserEffects - 2);
}

// The effects above `effects` and the registers above those that go with them are emptied, as a run at a
// larger size left them filled.
void EmptyAbove(const Send& send, int effects)
{
    for (int slot = effects + 1; slot < kTEUserEffects - 1; ++slot) {
        const auto effect = static_cast<std::uint8_t>(slot);
        if (Keyframes(effect) != 0) {
            send({test::ArgClass::Absolute, bench_effect::Master(TEMasterKeyword::DeleteEffect),
                  test::Pack(effect)},
                 1);
        }
    }
    for (int reg = RegistersFor(effects); reg < MEMO_USER_REGISTERS; ++reg) {
        if (RegisterType(reg) != REG_TYPE_EMPTY) {
            send({test::ArgClass::Event,
                  {kMe1Memo, MemoKeyword::Delete},
                  test::Pack(static_cast<std::uint8_t>(reg))},
                 2);
        }
    }
    test::PlatformTest::RunFields(20);
}

// What a store and a load of an application must leave with `effects` effects in use.
void ExpectTheApplicationBack(int effects, std::size_t keyframes)
{
    EXPECT_EQ(Keyframes(1), keyframes);
    EXPECT_EQ(Keyframes(static_cast<std::uint8_t>(effects)), keyframes);
    EXPECT_EQ(Keyframes(static_cast<std::uint8_t>(effects + 1)), 0U);
    EXPECT_EQ(RegisterType(RegistersFor(effects) - 1), REG_TYPE_SNAPSHOT);
}

const std::vector<std::string> kMeasures{
    "store of the application",
    "load of the application",
};

void MeasureApplication(test::FrameTest& test, test::TestPanel& panel, test::TftpPeer& server, int effects,
                        bench::Costs& costs)
{
    const Send send = [&panel](const test::Message& message, int fields) {
        panel.SendRun({message});
        test::PlatformTest::RunFields(fields);
    };
    EmptyAbove(send, effects);
    FillEffects(send, effects);
    const int registers = RegistersFor(effects);
    FillRegisters(send, registers);
    ASSERT_EQ(RegisterType(registers - 1), REG_TYPE_SNAPSHOT);
    if (registers < MEMO_USER_REGISTERS) {
        ASSERT_EQ(RegisterType(registers), REG_TYPE_EMPTY);
    }
    const std::size_t keyframes = Keyframes(kEffect);
    ASSERT_EQ(Keyframes(static_cast<std::uint8_t>(effects)), keyframes);
    ASSERT_EQ(Keyframes(static_cast<std::uint8_t>(effects + 1)), 0U);
    // The server holds only what this store puts on it, as it did for the first.
    server.files.clear();
    costs.Measure(kMeasures[0], effects, [&] {
        panel.Forget();
        panel.Set(kStore, panel.Address(), 0);
        EXPECT_EQ(Outcome(panel, kStored), "");
        test::PlatformTest::RunFields(2);
    });
    // A server in the field takes either separator; this one is told about the other.
    for (const auto& [name, contents] : std::map(server.files)) {
        if (const std::size_t slash = name.find('/'); slash != std::string::npos) {
            server.files[std::string(name).replace(slash, 1, "\\")] = contents;
        }
    }
    costs.Measure(kMeasures[1], effects, [&] {
        panel.Forget();
        panel.Set(kLoad, panel.Address(), os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
        EXPECT_EQ(Outcome(panel, kLoaded), "");
        test::PlatformTest::RunFields(2);
    });
    ExpectTheApplicationBack(effects, keyframes);
    EXPECT_TRUE(test.TakeErrors().empty());
}

}  // namespace

TEST_F(BigShowBench, ApplicationRequests)
{
    test::TftpPeer server;
    panel->Connect();
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::StorageLocation}, os::inet_addr("127.0.0.1"),
               "show");
    // Otherwise a load over the running application only asks whether it should.
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    constexpr std::uint8_t kSpare = kTEUserEffects - 1;
    bench_effect::MakeEffect(*panel, 2, kSpare);
    const int keyframes =
        static_cast<int>(bench::Setting("FRAME_BENCH_APPLICATION_KEYFRAMES", bench_effect::LargestEffect()));
    bench_effect::MakeEffect(*panel, keyframes, kSpare);
    const int large = static_cast<int>(bench::Setting("FRAME_BENCH_LARGE_APPLICATION", kTEUserEffects - 2));
    const int small = large / 4;
    bench::Costs costs;
    bench::AtEachSize(small, large,
                      [&](int, int effects) { MeasureApplication(*this, *panel, server, effects, costs); });
    costs.Report("application: ", kMeasures, "effects and registers", small, large);
}

namespace {

constexpr test::Target kMe1Operation{kMe1Memo, MemoKeyword::Operation};

CMemo* Me1Memo()
{
    CMemo* memo = nullptr;
    test::FrameTest::Locked([&memo] { memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co); });
    return memo;
}

// Lets fields pass until no request works in slices any more.
void AwaitSlices()
{
    test::PlatformTest::RunUntil([] { return !CFieldSlices::Busy(); }, 5000);
}

// Register `reg` of ME1's memory gets a bank track of about `elements` elements: keyframes of a few states
// of the bank in turn, each behind its transition, pasted into the register's edit.
void FillLongTrack(const Send& send, std::uint8_t reg, int elements)
{
    constexpr int kStates = 4;
    constexpr std::uint16_t kTransitionFrames = 10;
    constexpr std::uint8_t kPaste = 7;
    CMemo* const memo = Me1Memo();
    ASSERT_NE(memo, nullptr);
    const auto absolute = [](test::Target target, const test::Bytes& value) {
        return test::Message{test::ArgClass::Absolute, target, value};
    };
    const auto event = [](test::Target target, const test::Bytes& value) {
        return test::Message{test::ArgClass::Event, target, value};
    };
    std::vector<std::unique_ptr<CSeqKeyframe>> states;
    for (int state = 0; state < kStates; ++state) {
        send(absolute({Cd::ME1, BankCo::Crossbar, 1}, test::Pack(5 + state)), 2);
        test::FrameTest::Locked([&] {
            auto keyframe = std::make_unique<CSeqKeyframe>(memo, std::uint16_t{1}, std::uint32_t{0});
            memo->Store({0xFE, 0xFF}, keyframe.get(), 1);
            states.push_back(std::move(keyframe));
        });
    }
    // The store gives up the long track that a run before loaded, in slices: the edit waits for it, and the
    // paste for the edit's start.
    send(event({kMe1Memo, MemoKeyword::StoreSnapshot}, test::Pack(reg, 0xFE, 0xFF)), 2);
    AwaitSlices();
    send(absolute({kMe1Memo, MemoKeyword::Select}, test::Pack(CMemo::MEMO_PRESET, reg)), 0);
    send(absolute(kMe1Operation, test::Pack(OP_MODE_EDIT)), 2);
    AwaitSlices();
    std::uint8_t mode = OP_MODE_STOP;
    test::FrameTest::Locked([&] { mode = memo->State().operationMode; });
    ASSERT_EQ(mode, OP_MODE_EDIT);
    const int pairs = elements / 2;
    std::uint16_t count = 0;
    test::FrameTest::Locked([&] {
        CMemoClipboard* const clipboard = memo->Clipboard(0);
        clipboard->Purge();
        for (int pair = 0; pair < pairs; ++pair) {
            clipboard->Cut(new CSeqTransition(memo, kTransitionFrames), 2 * pair);
            clipboard->Cut(new CSeqKeyframe(*states[static_cast<std::size_t>(pair % kStates)]), 2 * pair + 1);
        }
        count = memo->State().numSeqObjects.Get();
    });
    send(event({kMe1Memo, MemoKeyword::SequenceObject},
               test::Pack(static_cast<std::uint16_t>(count - 1), kPaste, std::uint8_t{0})),
         2);
    AwaitSlices();
    test::FrameTest::Locked([&] { count = memo->State().numSeqObjects.Get(); });
    EXPECT_GE(count, 2 * pairs);
    send(absolute(kMe1Operation, test::Pack(OP_MODE_STOP)), 5);
    AwaitSlices();
    ASSERT_EQ(RegisterType(reg), REG_TYPE_SEQUENCE);
}

constexpr std::uint8_t kLongTrackRegister = 5;
const std::string kLongTrackLoad =
    "load of the application with a register of a long track, checked and corrected";

}  // namespace

// An application whose memory register holds a long track: its load reads the register's file and checks
// every element of it, as a load that checks and corrects does.
TEST_F(BigShowBench, ApplicationWithALongTrack)
{
    test::TftpPeer server;
    panel->Connect();
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::StorageLocation}, os::inet_addr("127.0.0.1"),
               "show");
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    const int small = static_cast<int>(bench::Setting("FRAME_BENCH_SMALL_TRACK", 1000));
    const int large = static_cast<int>(bench::Setting("FRAME_BENCH_LARGE_TRACK", 10000));
    const Send send = [this](const test::Message& message, int fields) {
        panel->SendRun({message});
        RunFields(fields);
    };
    bench::Costs costs;
    bench::AtEachSize(small, large, [&](int, int elements) {
        FillLongTrack(send, kLongTrackRegister, elements);
        if (HasFatalFailure()) {
            return;
        }
        server.files.clear();
        panel->Forget();
        panel->Set(kStore, panel->Address(), 0);
        ASSERT_EQ(Outcome(*panel, kStored), "");
        test::PlatformTest::RunFields(2);
        for (const auto& [name, contents] : std::map(server.files)) {
            if (const std::size_t slash = name.find('/'); slash != std::string::npos) {
                server.files[std::string(name).replace(slash, 1, "\\")] = contents;
            }
        }
        costs.Measure(kLongTrackLoad, elements, [&] {
            panel->Forget();
            panel->Set(kLoad, panel->Address(), os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
            EXPECT_EQ(Outcome(*panel, kLoaded), "");
            test::PlatformTest::RunFields(2);
        });
        EXPECT_EQ(RegisterType(kLongTrackRegister), REG_TYPE_SEQUENCE);
        EXPECT_TRUE(TakeErrors().empty());
    });
    costs.Report("application: ", {kLongTrackLoad}, "elements", small, large);
}

namespace {

// The same store and load on the real clock, at the larger size, each asked for as a panel asks and served by
// a file server of the host; the measure is how late the field ticks come while the loader works.
class BigShowApplicationLiveBench : public bench::LiveFrameTest
{
protected:
    static constexpr std::uint16_t kServerPort = 16971;

    BigShowApplicationLiveBench() { m_config.tftpPeerPort = kServerPort; }

    void SetUp() override
    {
        LiveFrameTest::SetUp();
        m_socket = bench::PanelSocket(bench::kPanelAddress);
        m_listener = std::make_unique<bench::Listener>(m_socket);
        Send({test::ArgClass::Absolute,
              {kDefaultAppSettings, AppSettingsKeyword::StorageLocation},
              test::Pack(os::inet_addr(bench::kServerAddress), "show")},
             2);
        // Otherwise a load over the running application only asks whether it should.
        Send({test::ArgClass::Absolute, {kWarningTarget, WarningKeyword::WarningDialogOn}, test::Pack(1)}, 2);
    }

    void TearDown() override
    {
        if (m_listener) {
            m_listener->Stop();
        }
        close(m_socket);
        LiveFrameTest::TearDown();
    }

    void Send(const test::Message& message, int fields) const
    {
        bench::SendMessage(m_socket, message);
        os::taskDelay(fields);
    }

    ::mixer::Send Sender() const
    {
        return [this](const test::Message& message, int fields) { Send(message, fields); };
    }

    // The text of the closing report, which is empty after a success.
    std::string Outcome(test::Target report) const
    {
        for (int field = 0; field < kReportFields; ++field) {
            if (const std::optional<test::Message> message = m_listener->Take(report)) {
                ByteReader reader(message->value);
                reader.Skip(sizeof(std::uint32_t) + 1);
                return std::string(reader.CountedText());
            }
            os::taskDelay(1);
        }
        return "no report";
    }

    static test::Message StoreRequest()
    {
        return {test::ArgClass::Absolute, kStore, test::Pack(os::inet_addr(bench::kPanelAddress), 0)};
    }

    static test::Message LoadRequest()
    {
        return {test::ArgClass::Absolute, kLoad,
                test::Pack(os::inet_addr(bench::kPanelAddress), os::inet_addr(bench::kServerAddress),
                           "DEFAULT", "show", 3)};
    }

    // Sends the request and waits for its report, with the lateness of the ticks meanwhile as its rows.
    void Request(const std::string& measure, const test::Message& message, test::Target report)
    {
        m_listener->Take(report);
        std::string text;
        bench::ReportLateness("application on the real clock: " + measure, Lateness([&] {
                                  Send(message, 0);
                                  text = Outcome(report);
                                  os::taskDelay(2);
                              }));
        EXPECT_EQ(text, "") << measure;
    }

    bench::LiveTftpServer m_server{bench::kServerAddress, kServerPort};
    int m_socket = -1;
    std::unique_ptr<bench::Listener> m_listener;
};

TEST_F(BigShowApplicationLiveBench, ApplicationRequestsLeaveEveryFieldItsTime)
{
    constexpr std::uint8_t kSpare = kTEUserEffects - 1;
    const auto make = [this](int keyframes) {
        for (const bench_effect::Step& step : bench_effect::EffectSteps(keyframes, kSpare)) {
            for (const test::Message& message : step.messages) {
                Send(message, 0);
            }
            os::taskDelay(step.fields);
        }
    };
    make(2);
    const int keyframes =
        static_cast<int>(bench::Setting("FRAME_BENCH_APPLICATION_KEYFRAMES", bench_effect::LargestEffect()));
    make(keyframes);
    ASSERT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes));
    const int effects = static_cast<int>(bench::Setting("FRAME_BENCH_LARGE_APPLICATION", kTEUserEffects - 2));
    FillEffects(Sender(), effects);
    FillRegisters(Sender(), RegistersFor(effects));
    ASSERT_EQ(Keyframes(static_cast<std::uint8_t>(effects)), static_cast<std::size_t>(keyframes));
    ASSERT_EQ(RegisterType(RegistersFor(effects) - 1), REG_TYPE_SNAPSHOT);

    Request(kMeasures[0], StoreRequest(), kStored);
    Request(kMeasures[1], LoadRequest(), kLoaded);
    ExpectTheApplicationBack(effects, static_cast<std::size_t>(keyframes));
    for (const char* file : {"show/devices.ini", "show/mf1/appli.ini", "show/mf1/state.bin"}) {
        EXPECT_TRUE(m_server.Files().contains(file)) << file;
    }
    bench::Report("application on the real clock: field ticks skipped and refreshes failed",
                  std::to_string(skipped), "0", skipped == 0);
}

// The load of an application whose register holds a track of the larger length, stored to the host's server
// just before.
TEST_F(BigShowApplicationLiveBench, ALoadWithALongTrackLeavesEveryFieldItsTime)
{
    const int elements = static_cast<int>(bench::Setting("FRAME_BENCH_LARGE_TRACK", 10000));
    FillLongTrack(Sender(), kLongTrackRegister, elements);
    m_listener->Take(kStored);
    Send(StoreRequest(), 0);
    ASSERT_EQ(Outcome(kStored), "");
    os::taskDelay(2);
    const std::size_t stored = m_server.Completed();
    Request(kLongTrackLoad + " (" + std::to_string(elements) + " elements)", LoadRequest(), kLoaded);
    EXPECT_GT(m_server.Completed(), stored) << "the load read the application from the server";
    EXPECT_EQ(RegisterType(kLongTrackRegister), REG_TYPE_SEQUENCE);
    bench::Report(
        "application on the real clock: field ticks skipped and refreshes failed (with a long track)",
        std::to_string(skipped), "0", skipped == 0);
}

}  // namespace

}  // namespace mixer
