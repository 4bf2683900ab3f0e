// The devices of a big show whose work grows with what the operator built: the DVx store with an effect that
// takes every frame of its channels' frame memory, in bytes that hardly pack, and a quarter of that; every
// file request of the store runs on it.

#include "big_show.h"
#include "live.h"
#include "measures.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "mixer/devices/dvx/dvx_effect_file.h"
#include "mixer/devices/dvx/dvx_frame.h"
#include "mixer/devices/dvx/dvx_frame_store.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/io.h"
#include "platform/kernel/task.h"

#include <cstring>
#include <random>
#include <unistd.h>

namespace mixer {
namespace {

using DVxKw = DVxCommonKeyword;

// File names are appended directly, so the slash at the end is needed.
const std::string kDVxFolder = "/appdisk/app0/dvx/";
constexpr std::uint8_t kLarge = 7;

test::Target AtStore(DVxKw keyword)
{
    return {kDVxCd, kDVxCommonCo, keyword};
}

// The pointer is not checked, so the store object must exist; the uses below reach it inside
// Locked.
CDVxCommon& Store()
{
    return *FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo});
}

// An effect file of `frames` frames on each of the five lines, as a save of a full frame memory writes it.
std::string DVxEffectFile(std::uint32_t frames)
{
    // The length is given because the text ends in a zero byte that belongs to the header: 49
    // characters and the zero make 50. Built from the pointer alone, the view would stop before
    // it.
    constexpr std::string_view kTextHeader{"device:JX48\r\nDVXEFFECT_MF\r\nBIN_DVX\r\nVersion 1.0\r\n\0", 50};
    std::string file(kTextHeader);
    // Copies the record's bytes as they lie in memory, so the layout of each struct is the layout
    // in the file.
    const auto append = [&file](const auto& record) {
        file.append(reinterpret_cast<const char*>(&record), sizeof(record));
    };
    // Counts what follows this word: the effect header, the line headers and all frames, but
    // neither the text header nor the word itself. It must change together with the appends below.
    append(Le<std::uint32_t>{static_cast<std::uint32_t>(
        sizeof(_TDVxFileEffectHeader) +
        kDVxChannels * (sizeof(_TDVxFileLineHeader) + frames * sizeof(_TDVxFrame)))});
    _TDVxFileEffectHeader effect{};
    std::memcpy(effect.effectName.data(), "Large", 5);
    append(effect);
    // The headers of all lines come first and the frames of all lines after them.
    for (std::uint8_t c = 0; c < kDVxChannels; ++c) {
        _TDVxFileLineHeader line{};
        // Line c gets bit c: 1, 2, 4 and so on. The lines from kDVxArchChannels on get no group.
        line.archGroup = c < kDVxArchChannels ? static_cast<std::uint8_t>(1U << c) : 0;
        line.archInput = 2;
        line.archOutput = 1;
        line.numFrames = frames;
        append(line);
    }
    // The fixed seed gives the same bytes at every call, so each run works on the same file and a
    // second call can serve as the reference for its size.
    std::mt19937 random(7);
    const std::size_t frameBytes = std::size_t{kDVxChannels} * frames * sizeof(_TDVxFrame);
    // Appends whole words of four bytes, so the frame data must be a multiple of four long for the
    // file to match its length word.
    for (std::size_t i = 0; i < frameBytes; i += sizeof(std::uint32_t)) {
        const std::uint32_t word = random();
        file.append(reinterpret_cast<const char*>(&word), sizeof(word));
    }
    return file;
}

// Both conditions are read under one hold of the lock, so they describe the same moment.
bool StoreIdle()
{
    bool idle = false;
    test::FrameTest::Locked([&idle] { idle = Store().TasksIdle() && Store().FileWorkIdle(); });
    return idle;
}

// The measures are picked by their index, here and in the live bench, so a new entry in the middle
// shifts the numbers in both. The live bench also cuts off the first five characters, "DVx: ".
const std::vector<std::string> kDVxMeasures{
    "DVx: reload of every effect",
    "DVx: new name of the effect (its file's header rewritten)",
    "DVx: copy of the effect",
    "DVx: move of the copy",
    "DVx: swap of the effect and the copy",
    "DVx: delete of the copy",
    "DVx: load of the effect for an edit",
    "DVx: save of the work buffer",
    "DVx: directory list",
};

// The requests form a chain and their order matters: the effect in slot 7 is copied to 8, the copy
// moves to 9, 7 and 9 are swapped, and 9 is deleted. The edit then loads slot 7 into the work
// buffer, which the save writes to slot 10.
void MeasureDVx(test::FrameTest& test, test::TestPanel& panel, std::uint32_t frames, bench::Costs& costs)
{
    // Files left by the run before, such as the one saved to slot 10, would otherwise add to the
    // reload.
    for (const std::string& name : os::listDirectory(kDVxFolder.c_str())) {
        os::remove((kDVxFolder + name).c_str());
    }
    test::PlatformTest::WriteGzipped(kDVxFolder + os::format("effct%03u.dvx", kLarge), DVxEffectFile(frames));
    const auto measure = [&](std::size_t index, const std::function<void()>& request) {
        costs.Measure(kDVxMeasures[index], static_cast<int>(frames), [&] {
            // The two fields before the wait let the request reach the store; a poll made at once
            // could find it idle because it had not begun. The wait lies inside the timed part, so
            // the work that the store's tasks do later counts too.
            request();
            test::PlatformTest::RunFields(2);
            EXPECT_TRUE(test::PlatformTest::RunUntil(StoreIdle, 3000));
            test::PlatformTest::RunFields(2);
        });
    };
    measure(0, [&] { panel.Event(AtStore(DVxKw::ReloadAllDVxEffects), std::uint8_t{1}); });
    // The requests that follow need slot 7 to be filled, which the reload does from the file
    // written above.
    test::FrameTest::Locked([] { ASSERT_TRUE(Store().Effect(kLarge).HasFile()); });
    measure(1, [&] { panel.Set(AtStore(DVxKw::DVxEffectIdent), kLarge, std::uint8_t{7}, "Renamed"); });
    measure(2, [&] { panel.Set(AtStore(DVxKw::CopyDVxEffect), kLarge, std::uint8_t{8}); });
    measure(3, [&] { panel.Set(AtStore(DVxKw::MoveDVxEffect), std::uint8_t{8}, std::uint8_t{9}); });
    measure(4, [&] { panel.Set(AtStore(DVxKw::SwapDVxEffects), kLarge, std::uint8_t{9}); });
    measure(5, [&] { panel.Set(AtStore(DVxKw::DeleteDVxEffect), std::uint8_t{9}); });
    // Slot 7 now holds the copy that came back by way of 8 and 9. Only the size is compared, since
    // the new name changed bytes in the header.
    EXPECT_EQ(test::PlatformTest::ReadGzipped(kDVxFolder + os::format("effct%03u.dvx", kLarge)).size(),
              DVxEffectFile(frames).size());
    measure(6, [&] { panel.Set(AtStore(DVxKw::LoadEditDVxEffect), kLarge); });
    measure(7, [&] { panel.Set(AtStore(DVxKw::SaveDVxEffect), std::uint8_t{10}); });
    measure(8, [&] {
        panel.Event(AtStore(DVxKw::InitDirectoryList), std::uint8_t{1});
        // The list gets a run of fields that grows with the number of effect slots, besides the
        // wait for an idle store.
        test::PlatformTest::RunFields(kDVxEffects + 10);
    });
    EXPECT_TRUE(test.TakeErrors().empty());
}

}  // namespace

TEST_F(BigShowBench, DVxRequests)
{
    constexpr int kLargeFrames = static_cast<int>(kDVxFramesPerChannel);
    constexpr int kSmallFrames = kLargeFrames / 4;
    bench::Costs costs;
    // The run number is not needed: each call empties the folder and writes its own file.
    bench::AtEachSize(kSmallFrames, kLargeFrames, [&](int, int frames) {
        MeasureDVx(*this, *panel, static_cast<std::uint32_t>(frames), costs);
    });
    costs.Report("", kDVxMeasures, "frames on each line", kSmallFrames, kLargeFrames);
}

namespace {

// The same requests on the real clock, on the effect that takes all the frame memory, each sent as a panel
// sends it; the measure is how late the field ticks come while the store serves it.
class BigShowDVxLiveBench : public bench::LiveFrameTest
{
};

// One pass at the full size. Here the lateness of the ticks is judged, not the growth, so there is
// no smaller size to compare with.
TEST_F(BigShowDVxLiveBench, DVxRequestsLeaveEveryFieldItsTime)
{
    const int socket = bench::PanelSocket(bench::kPanelAddress);
    for (const std::string& name : os::listDirectory(kDVxFolder.c_str())) {
        os::remove((kDVxFolder + name).c_str());
    }
    WriteGzipped(kDVxFolder + os::format("effct%03u.dvx", kLarge), DVxEffectFile(kDVxFramesPerChannel));
    const auto request = [&](std::size_t index, test::ArgClass argClass, DVxKw keyword,
                             const test::Bytes& value, int fields = 2) {
        bench::ReportLateness("DVx on the real clock: " + kDVxMeasures[index].substr(5), Lateness([&] {
                                  bench::SendMessage(socket, {argClass, AtStore(keyword), value});
                                  // Gives the message time to arrive over the socket before the
                                  // first poll for idle.
                                  os::taskDelay(2);
                                  for (int waited = 0; !StoreIdle() && waited < 3000; ++waited) {
                                      // Sleeping between polls leaves the processor to the store's
                                      // tasks and keeps StoreIdle from taking the lock without
                                      // pause.
                                      os::taskDelay(1);
                                  }
                                  os::taskDelay(fields);
                              }));
    };
    using test::ArgClass;
    using test::Pack;
    // The same chain of slots as in MeasureDVx, so these requests must keep their order as well.
    request(0, ArgClass::Event, DVxKw::ReloadAllDVxEffects, Pack(std::uint8_t{1}));
    test::FrameTest::Locked([] { ASSERT_TRUE(Store().Effect(kLarge).HasFile()); });
    request(1, ArgClass::Absolute, DVxKw::DVxEffectIdent, Pack(kLarge, std::uint8_t{7}, "Renamed"));
    request(2, ArgClass::Absolute, DVxKw::CopyDVxEffect, Pack(kLarge, std::uint8_t{8}));
    request(3, ArgClass::Absolute, DVxKw::MoveDVxEffect, Pack(std::uint8_t{8}, std::uint8_t{9}));
    request(4, ArgClass::Absolute, DVxKw::SwapDVxEffects, Pack(kLarge, std::uint8_t{9}));
    request(5, ArgClass::Absolute, DVxKw::DeleteDVxEffect, Pack(std::uint8_t{9}));
    EXPECT_EQ(ReadGzipped(kDVxFolder + os::format("effct%03u.dvx", kLarge)).size(),
              DVxEffectFile(kDVxFramesPerChannel).size());
    request(6, ArgClass::Absolute, DVxKw::LoadEditDVxEffect, Pack(kLarge));
    request(7, ArgClass::Absolute, DVxKw::SaveDVxEffect, Pack(std::uint8_t{10}));
    request(8, ArgClass::Event, DVxKw::InitDirectoryList, Pack(std::uint8_t{1}), kDVxEffects + 10);
    close(socket);
    // One row for the whole test: the count is read after the last request, and a single skipped
    // tick in any of them misses the target.
    bench::Report("DVx on the real clock: field ticks skipped and refreshes failed", std::to_string(skipped),
                  "0", skipped == 0);
}

}  // namespace

}  // namespace mixer
