// The RAM recorder of a big show: its catalogue with every clip number and every still slot in use, and
// with a quarter of them, and the requests whose work follows the catalogue: the lists that the panels read,
// the edits of one entry, and the catalogue's file that a station reads and writes.

#include "big_show.h"
#include "measures.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "support/tftp_peer.h"

#include <map>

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
    test::PlatformTest::RunFields(5);
}

using Costs = std::map<std::string, std::map<int, bench::LockCost>>;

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

void MeasureRecorder(test::FrameTest& test, test::TestPanel& panel, int clips, Costs& costs)
{
    FillCatalogue(clips);
    const auto measure = [&](std::size_t index, const std::function<void()>& request) {
        costs[kMeasures[index]][clips] = bench::Timed([&] {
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
    Costs costs;
    MeasureRecorder(*this, *panel, kSmall, costs);
    MeasureRecorder(*this, *panel, kLarge, costs);
    for (const std::string& name : kMeasures) {
        bench::ReportGrowth("recorder: " + name, "clips", kSmall, costs[name][kSmall], kLarge,
                            costs[name][kLarge]);
    }
}

}  // namespace mixer
