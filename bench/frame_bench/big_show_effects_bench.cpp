// The transform effects of a big show: an effect of channel 1 on ME1 with many keyframes, each a picture size
// of its own, and every request that a panel can ask of such an effect, measured at two sizes. The largest
// is as many keyframes as the effect's file can hold: a longer effect could not be saved.

#include "big_show.h"
#include "big_show_effect.h"
#include "live.h"
#include "live_tftp.h"
#include "measures.h"

#include "mixer/core/objects/data_base.h"
#include "platform/kernel/task.h"
#include "support/tftp_peer.h"

#include <array>
#include <cstdio>
#include <optional>

#include <unistd.h>

namespace mixer {
namespace {

using Kw = TEMasterKeyword;

using bench_effect::kEffect;
using bench_effect::Keyframes;
using bench_effect::Master;

// The spare effect slot of ME1. It has to be empty before the copy and again before the put of the
// file, so that its keyframe count shows what that one request brought.
constexpr std::uint8_t kCopy = 7;
// The distance between two keyframes in the units of the edit cursor's time. The first keyframe
// stands at 0, so the last of 100 stands at 99 * 300 = 29700.
constexpr float kSecond = 300.0F;

// Both tests pick these names by position, 0 to 12, and the report takes the whole list. A name
// put in or moved needs the same change in the indexes of both tests.
const std::vector<std::string> kMeasures{
    "insert of a keyframe after the last",
    "insert of a keyframe before the first (every later one moves)",
    "delete of the first keyframe (the later ones close the gap)",
    "modify of every keyframe",
    "change of the effect's duration",
    "copy of a keyframe to the keyframe clipboard",
    "paste of the keyframe clipboard after the last keyframe",
    "save of the effect and the write of its file",
    "recall of the effect",
    "a field of play of the effect",
    "copy of the effect into another",
    "delete of the copy",
    "put of the effect's file into another effect (the file's load)",
};

// The path under which the frame's file server offers the file of an effect of ME1's master.
std::string EffectFile(int effect)
{
    // The number is padded to three digits: effect 5 gives /TE_EFF1/eff005.qte.
    std::array<char, 64> path{};
    std::snprintf(path.data(), path.size(), "/TE_EFF1/eff%03d.qte", effect);
    return path.data();
}

// Runs the requests in an order where each leaves the state that the next one needs. The counts
// checked in between prove that a request really did its work, so that a cost is not taken from
// one that the frame ignored. Starting from 100 keyframes, the effect goes to 101, swings between
// 102 and 101 in the rounds, and ends at 102 after the paste.
void MeasureEffect(test::FrameTest& test, test::TestPanel& panel, int keyframes, bench::Costs& costs)
{
    bench_effect::MakeEffect(panel, keyframes, kCopy);
    ASSERT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes));
    const auto measure = [&](std::size_t index, const std::function<void()>& request) {
        costs.Measure(kMeasures[index], keyframes, request);
    };
    const float last = kSecond * static_cast<float>(keyframes - 1);
    // Moves the edit cursor outside the measures; the two fields let the move take effect before
    // the request that depends on it.
    const auto cursor = [&](float time) {
        panel.Set(Master(Kw::EditCursorTime), time);
        test::PlatformTest::RunFields(2);
    };
    // The cost covers both the sending and the three fields after it, so work that the frame does
    // in the fields following the request counts too.
    const auto ask = [&](std::size_t index, const test::Message& message) {
        measure(index, [&] {
            panel.SendRun({message});
            test::PlatformTest::RunFields(3);
        });
    };
    const auto set = [](Kw keyword, const test::Bytes& value) {
        return test::Message{test::ArgClass::Absolute, Master(keyword), value};
    };

    cursor(last);
    ask(0, set(Kw::InsertAfter, {}));
    EXPECT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes + 1));
    // The shifts of every later keyframe take a millisecond or so, where a busy host shows: each is measured
    // a few times over.
    for (int round = 0; round < 3; ++round) {
        cursor(0);
        ask(1, set(Kw::InsertBefore, {}));
        EXPECT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes + 2));
        cursor(0);
        // Takes out the keyframe just inserted before the first, so every round starts from the
        // same count and its samples can be compared.
        ask(2, set(Kw::DeleteKeyframe, test::Pack(std::uint8_t{kTLKFDeleteRipple})));
        EXPECT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes + 1));
    }
    cursor(0);
    panel.Set(bench_effect::kSourceView, std::uint8_t{1}, 0.5F);
    ask(3, set(Kw::Modify, test::Pack(std::uint8_t{kTLKFModifyAllRelative})));
    // The duration is doubled and then put back, which gives measure 4 two samples and leaves the
    // effect at its earlier length for the steps that follow.
    const float duration = panel.Read<float>(Master(Kw::EffectDuration));
    ask(4, set(Kw::EffectDuration, test::Pack(duration * 2)));
    EXPECT_EQ(panel.Read<float>(Master(Kw::EffectDuration)), duration * 2);
    ask(4, set(Kw::EffectDuration, test::Pack(duration)));
    ask(5,
        set(Kw::KeyframeCutCopyPaste, test::Pack(test::U16(CKeyframeCutCopyPasteInfo::kCopy), 0.0F, 0.0F)));
    // The paste goes after the time given in its message, so the end is read afresh once the
    // duration has been changed twice.
    const float end = panel.Read<float>(Master(Kw::EffectDuration));
    ask(6, set(Kw::KeyframeCutCopyPaste,
               test::Pack(test::U16(CKeyframeCutCopyPasteInfo::kPasteAfter), 0.0F, end)));
    EXPECT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes + 2));
    // The save is asked for by leaving edit mode, and the 20 fields give the file time to be
    // written. The later get of the file relies on this.
    measure(7, [&] {
        panel.Set(Master(Kw::EditMode), std::uint8_t{0});
        test::PlatformTest::RunFields(20);
    });
    measure(8, [&] {
        panel.Set(Master(Kw::RecallRegister), kEffect);
        test::PlatformTest::RunFields(3);
    });
    // Play starts from the first keyframe, and five fields pass before the measure, so the start
    // itself stays out of the cost of playing.
    cursor(0);
    panel.Set(Master(Kw::Run), std::uint8_t{0});
    test::PlatformTest::RunFields(5);
    measure(9, [&] { test::PlatformTest::RunFields(50); });
    panel.Set(Master(Kw::Stop), std::uint8_t{0});
    test::PlatformTest::RunFields(3);
    measure(10, [&] { bench_effect::CopyEffect(panel, kEffect, kCopy); });
    // Two more than were built: the insert after the last and the paste stay, while each insert
    // before the first was deleted again.
    EXPECT_EQ(Keyframes(kCopy), static_cast<std::size_t>(keyframes + 2));
    measure(11, [&] {
        panel.Set(Master(Kw::DeleteEffect), kCopy);
        test::PlatformTest::RunFields(20);
    });
    EXPECT_EQ(Keyframes(kCopy), 0u);
    // A file that a panel or a host puts into an effect is loaded into it when the put ends.
    test::TftpPeer client;
    // The file is fetched outside the measure, which is to hold only the put and the load. The
    // check after it leaves this function before an empty result could be dereferenced.
    const std::optional<std::string> file = client.Get(EffectFile(kEffect));
    ASSERT_TRUE(file.has_value());
    measure(12, [&] {
        EXPECT_TRUE(client.Put(EffectFile(kCopy), *file)) << client.errorText;
        test::PlatformTest::RunFields(3);
    });
    EXPECT_EQ(Keyframes(kCopy), Keyframes(kEffect));
    // Empties the spare slot again, so the next size starts without the copy, and then checks that
    // the frame logged no error during the whole run.
    panel.Set(Master(Kw::DeleteEffect), kCopy);
    test::PlatformTest::RunFields(20);
    EXPECT_TRUE(test.TakeErrors().empty());
}

}  // namespace

TEST_F(BigShowBench, EffectRequests)
{
    // Two keyframes are enough here: LargestEffect needs only a standing effect from which to read
    // the size of one keyframe.
    bench_effect::MakeEffect(*panel, 2, kCopy);
    const int largest = bench_effect::LargestEffect();
    ASSERT_GT(largest, 100);
    // Room for the keyframes that the measures add.
    const int large = static_cast<int>(bench::Setting("FRAME_BENCH_LARGE_EFFECT", largest - 4));
    // By default a quarter of the large size. If the file holds 500 keyframes, the sizes are 496
    // and 124, and the larger run peaks at 498.
    const int small = static_cast<int>(bench::Setting("FRAME_BENCH_SMALL_EFFECT", large / 4));
    bench::Costs costs;
    bench::AtEachSize(small, large,
                      [&](int, int keyframes) { MeasureEffect(*this, *panel, keyframes, costs); });
    costs.Report("effect: ", kMeasures, "keyframes", small, large);
}

namespace {

// The same requests on the real clock, on an effect of the larger size, each sent as a panel sends it; the
// measure is how late the field ticks come while the frame serves it.
class BigShowEffectLiveBench : public bench::LiveFrameTest
{
protected:
    static void ReportLate(const std::string& measure, const bench::Ticks& ticks)
    {
        bench::ReportLateness("effect on the real clock: " + measure, ticks);
    }
};

TEST_F(BigShowEffectLiveBench, EffectRequestsLeaveEveryFieldItsTime)
{
    const int socket = bench::PanelSocket(bench::kPanelAddress);
    // Returns after real fields have gone by, as nothing here steps the frame's clock; the wait
    // has to be long enough for the request to be served.
    const auto send = [socket](const test::Message& message, int fields) {
        bench::SendMessage(socket, message);
        os::taskDelay(fields);
    };
    // Sends the same steps as MakeEffect, but over the socket and with real waits.
    const auto make = [&](int keyframes) {
        for (const bench_effect::Step& step : bench_effect::EffectSteps(keyframes, kCopy)) {
            for (const test::Message& message : step.messages) {
                bench::SendMessage(socket, message);
            }
            os::taskDelay(step.fields);
        }
    };
    const auto set = [](Kw keyword, const test::Bytes& value) {
        return test::Message{test::ArgClass::Absolute, Master(keyword), value};
    };
    make(2);
    const int largest = bench_effect::LargestEffect();
    ASSERT_GT(largest, 100);
    // The same setting and default as in the test above, so both report on an effect of the same
    // size.
    const int keyframes = static_cast<int>(bench::Setting("FRAME_BENCH_LARGE_EFFECT", largest - 4));
    make(keyframes);
    ASSERT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes));
    const auto cursor = [&](float time) { send(set(Kw::EditCursorTime, test::Pack(time)), 2); };
    // The wait lies inside the measured call, so the ticks are watched while the frame serves the
    // request and not just while the message is sent.
    const auto request = [&](std::size_t index, const test::Message& message, int fields) {
        ReportLate(kMeasures[index], Lateness([&] { send(message, fields); }));
    };
    cursor(kSecond * static_cast<float>(keyframes - 1));
    request(0, set(Kw::InsertAfter, {}), 5);
    cursor(0);
    request(1, set(Kw::InsertBefore, {}), 5);
    cursor(0);
    request(2, set(Kw::DeleteKeyframe, test::Pack(std::uint8_t{kTLKFDeleteRipple})), 5);
    EXPECT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes + 1));
    cursor(0);
    send({test::ArgClass::Absolute, bench_effect::kSourceView, test::Pack(std::uint8_t{1}, 0.5F)}, 2);
    request(3, set(Kw::Modify, test::Pack(std::uint8_t{kTLKFModifyAllRelative})), 5);
    float duration = 0;
    // This test only sends on its socket, so it takes the duration from the master's editing
    // state, under the lock.
    test::FrameTest::Locked(
        [&] { duration = CTEMaster::Find(Cd::ME1)->GetEditingState().mCurrentEffectDuration; });
    request(4, set(Kw::EffectDuration, test::Pack(duration * 2)), 5);
    request(4, set(Kw::EffectDuration, test::Pack(duration)), 5);
    // Read again after the two changes, because the paste below needs the time at which the effect
    // now ends.
    test::FrameTest::Locked(
        [&] { duration = CTEMaster::Find(Cd::ME1)->GetEditingState().mCurrentEffectDuration; });
    request(
        5, set(Kw::KeyframeCutCopyPaste, test::Pack(test::U16(CKeyframeCutCopyPasteInfo::kCopy), 0.0F, 0.0F)),
        5);
    request(6,
            set(Kw::KeyframeCutCopyPaste,
                test::Pack(test::U16(CKeyframeCutCopyPasteInfo::kPasteAfter), 0.0F, duration)),
            5);
    EXPECT_EQ(Keyframes(kEffect), static_cast<std::size_t>(keyframes + 2));
    request(7, set(Kw::EditMode, test::Pack(std::uint8_t{0})), 20);
    request(8, set(Kw::RecallRegister, test::Pack(kEffect)), 5);
    cursor(0);
    send(set(Kw::Run, test::Pack(std::uint8_t{0})), 5);
    // Nothing is sent here: the lateness is that of 50 fields of play alone.
    ReportLate(kMeasures[9], Lateness([] { os::taskDelay(50); }));
    send(set(Kw::Stop, test::Pack(std::uint8_t{0})), 3);
    // The same message as CopyOfEffect builds, with its operation code 5 first, and the same 20
    // fields of wait.
    request(10,
            set(Kw::EffectCutCopyPasteSwap, test::Pack(std::uint8_t{5}, Cd::ME1, kEffect, Cd::ME1, kCopy)),
            20);
    EXPECT_EQ(Keyframes(kCopy), static_cast<std::size_t>(keyframes + 2));
    request(11, set(Kw::DeleteEffect, test::Pack(kCopy)), 20);
    EXPECT_EQ(Keyframes(kCopy), 0U);
    // A station of the host puts the effect's file into the empty slot, datagram by datagram.
    bench::LiveTftpClient station(bench::kServerAddress, bench::kFrameAddress, m_config.tftpPort);
    const std::optional<std::string> file = station.Get(EffectFile(kEffect));
    ASSERT_TRUE(file.has_value()) << station.errorText;
    // Declared outside the measured call, so the result can be checked once the ticks have been
    // reported.
    bool put = false;
    ReportLate(kMeasures[12], Lateness([&] {
                   put = station.Put(EffectFile(kCopy), *file);
                   os::taskDelay(3);
               }));
    EXPECT_TRUE(put) << station.errorText;
    EXPECT_EQ(Keyframes(kCopy), Keyframes(kEffect));
    send(set(Kw::DeleteEffect, test::Pack(kCopy)), 20);
    EXPECT_EQ(Keyframes(kCopy), 0U);
    close(socket);
    // Covers the whole test and not one request: a single skipped tick or failed refresh misses
    // the target of 0.
    bench::Report("effect on the real clock: field ticks skipped and refreshes failed",
                  std::to_string(skipped), "0", skipped == 0);
}

}  // namespace

}  // namespace mixer
