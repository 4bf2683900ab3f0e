// The RAM recorder of a big show: its catalogue with every clip number and every still slot in use, and
// with a quarter of them, and the requests whose work follows the catalogue: the lists that the panels read,
// the edits of one entry, and the catalogue's file that a station reads and writes.

#include "big_show.h"
#include "live.h"
#include "live_tftp.h"
#include "measures.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "platform/kernel/task.h"
#include "support/tftp_peer.h"

#include <unistd.h>

namespace mixer {
namespace {

using CommonKw = RamRecCommonKeyword;

constexpr const char* kCatalogueFile = "rr_meta.bin";
constexpr std::uint16_t kClipFrames = 250;

test::Target Common(CommonKw keyword)
{
    return {kRamRecCd, kRamRecCommonCo, keyword};
}

_TRamRecCommonMeta& Catalogue()
{
    return *FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo})->GetMetaData();
}

// The first `clips` clip numbers and as many still slots in the same share, each named, dated and with a
// remark, as a show that recorded that much leaves them.
void FillCatalogue(int clips)
{
    const int stills = clips * static_cast<int>(kRamRecStillSlots) / static_cast<int>(kRamRecLastClip);
    test::FrameTest::Locked([&] {
        _TRamRecCommonMeta& meta = Catalogue();
        for (std::uint32_t clip = kRamRecFirstClip; clip <= kRamRecLastClip; ++clip) {
            meta.clips[clip].Clear();
            meta.clipLength[clip] = 0;
        }
        for (int clip = 0; clip < clips; ++clip) {
            const auto number = static_cast<std::size_t>(kRamRecFirstClip) + static_cast<std::size_t>(clip);
            meta.clips[number].SetName("Clip " + std::to_string(number));
            meta.clips[number].SetRemark("recorded for the big show");
            meta.clips[number].StampNow();
            meta.clipLength[number] = kClipFrames;
        }
        for (int slot = 0; slot < stills; ++slot) {
            TRamRecStillRecord& still = meta.stills[static_cast<std::size_t>(slot)];
            still.SetName("Still " + std::to_string(slot));
            still.SetRemark("grabbed for the big show");
            still.StampNow();
        }
        meta.MarkChanged();
    });
}

const std::vector<std::string> kMeasures{
    "list of every clip",
    "list of every still",
    "info of the last clip",
    "rename of a clip",
    "remark of a clip",
    "delete of a clip",
    "read of the catalogue's file",
    "write of the catalogue's file",
    "a field of the store's feedback",
};

void MeasureRecorder(test::FrameTest& test, test::TestPanel& panel, int clips, bench::Costs& costs)
{
    FillCatalogue(clips);
    test::PlatformTest::RunFields(5);
    const auto measure = [&](std::size_t index, const std::function<void()>& request) {
        costs.Measure(kMeasures[index], clips, [&] {
            request();
            test::PlatformTest::RunFields(2);
        });
    };
    const auto last = static_cast<std::uint16_t>(kRamRecFirstClip + clips - 1);
    measure(0, [&] { EXPECT_EQ(panel.ReadAll(Common(CommonKw::ClipInfos)).size(), 13U); });
    measure(1, [&] { EXPECT_EQ(panel.ReadAll(Common(CommonKw::StillInfos)).size(), 5U); });
    measure(2, [&] {
        panel.Set(Common(CommonKw::ClipInfo), test::U16(last));
        EXPECT_FALSE(panel.Read<test::Bytes>(Common(CommonKw::ClipInfo)).empty());
    });
    measure(3, [&] { panel.Set(Common(CommonKw::RenameClip), test::U16(last), "Renamed"); });
    test::FrameTest::Locked([&] { EXPECT_EQ(Catalogue().clips[last].Name(), "Renamed"); });
    measure(4, [&] { panel.Set(Common(CommonKw::SetRemarkClip), test::U16(last), "Kept for the end"); });
    measure(5, [&] { panel.Set(Common(CommonKw::ClipDelete), test::U16(last)); });
    test::TftpPeer station;
    std::string file;
    measure(6, [&] {
        const std::optional<std::string> read = station.Get(kCatalogueFile);
        ASSERT_TRUE(read.has_value());
        file = *read;
    });
    measure(7, [&] { EXPECT_TRUE(station.Put(kCatalogueFile, file)); });
    measure(8, [] { test::PlatformTest::RunFields(50); });
    EXPECT_TRUE(test.TakeErrors().empty());
}

}  // namespace

TEST_F(BigShowBench, RecorderRequests)
{
    constexpr int kLarge = static_cast<int>(kRamRecLastClip - kRamRecFirstClip + 1);
    constexpr int kSmall = kLarge / 4;
    bench::Costs costs;
    bench::AtEachSize(kSmall, kLarge, [&](int, int clips) { MeasureRecorder(*this, *panel, clips, costs); });
    costs.Report("recorder: ", kMeasures, "clips", kSmall, kLarge);
}

namespace {

// The requests of a panel on the real clock, with every clip and still in the catalogue, each sent as a panel
// sends it, and the catalogue's file read and written by a station of the host; the measure is how late the
// field ticks come while the recorder serves it.
class BigShowRecorderLiveBench : public bench::LiveFrameTest
{
};

TEST_F(BigShowRecorderLiveBench, RecorderRequestsLeaveEveryFieldItsTime)
{
    constexpr int kClips = static_cast<int>(kRamRecLastClip - kRamRecFirstClip + 1);
    const int socket = bench::PanelSocket(bench::kPanelAddress);
    FillCatalogue(kClips);
    os::taskDelay(5);
    const auto request = [&](std::size_t index, const std::vector<test::Message>& messages) {
        bench::ReportLateness("recorder on the real clock: " + kMeasures[index], Lateness([&] {
                                  for (const test::Message& message : messages) {
                                      bench::SendMessage(socket, message);
                                  }
                                  os::taskDelay(5);
                              }));
    };
    using test::ArgClass;
    const auto last = static_cast<std::uint16_t>(kRamRecFirstClip + kClips - 1);
    request(0, {{ArgClass::Read, Common(CommonKw::ClipInfos), {}}});
    request(1, {{ArgClass::Read, Common(CommonKw::StillInfos), {}}});
    request(2, {{ArgClass::Absolute, Common(CommonKw::ClipInfo), test::Pack(test::U16(last))},
                {ArgClass::Read, Common(CommonKw::ClipInfo), {}}});
    request(3, {{ArgClass::Absolute, Common(CommonKw::RenameClip), test::Pack(test::U16(last), "Renamed")}});
    test::FrameTest::Locked([&] { EXPECT_EQ(Catalogue().clips[last].Name(), "Renamed"); });
    request(4, {{ArgClass::Absolute, Common(CommonKw::SetRemarkClip),
                 test::Pack(test::U16(last), "Kept for the end")}});
    request(5, {{ArgClass::Absolute, Common(CommonKw::ClipDelete), test::Pack(test::U16(last))}});
    bench::LiveTftpClient station(bench::kServerAddress, bench::kFrameAddress, m_config.tftpPort);
    std::optional<std::string> file;
    bench::ReportLateness("recorder on the real clock: " + kMeasures[6], Lateness([&] {
                              file = station.Get(kCatalogueFile);
                              os::taskDelay(2);
                          }));
    ASSERT_TRUE(file.has_value()) << station.errorText;
    // A change after the read, which the write of the file read takes back.
    const auto before = static_cast<std::size_t>(last - 1);
    test::FrameTest::Locked([&] {
        Catalogue().clips[before].SetName("Changed");
        Catalogue().MarkChanged();
    });
    bool written = false;
    bench::ReportLateness("recorder on the real clock: " + kMeasures[7], Lateness([&] {
                              written = station.Put(kCatalogueFile, *file);
                              os::taskDelay(2);
                          }));
    EXPECT_TRUE(written) << station.errorText;
    test::FrameTest::Locked([&] {
        EXPECT_EQ(Catalogue().clips[before].Name(), "Clip " + std::to_string(before))
            << "the catalogue as the file gave it back";
    });
    bench::ReportLateness("recorder on the real clock: " + kMeasures[8], Lateness([] { os::taskDelay(50); }));
    close(socket);
    bench::Report("recorder on the real clock: field ticks skipped and refreshes failed",
                  std::to_string(skipped), "0", skipped == 0);
}

}  // namespace

}  // namespace mixer
