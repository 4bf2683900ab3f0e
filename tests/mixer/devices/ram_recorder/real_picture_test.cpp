// The `frame` program on real sockets and real time: a still of the RAM recorder fetched from and put back
// into its picture device with a TFTP client of the host.
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "support/frame_process.h"
#include "support/mixer/host_panel.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace mixer {
namespace {

using namespace test;

constexpr const char* kFramePort = "16969";
constexpr const char* kOnAir = "DMA block transfer enabled.";
// How long the boards may take to come up, in seconds of the frame's own.
constexpr int kBoardsSeconds = 60;
constexpr std::size_t kStillEntry = 42;
constexpr std::size_t kStreamHeaders = 512;

constexpr Target kRecordStill{kRamRecCd, kRamRecFirstChannelCo, RamRecChannelKeyword::RecordStill};
constexpr Target kStillInfos{kRamRecCd, kRamRecCommonCo, RamRecCommonKeyword::StillInfos};
constexpr Target kReadStill{kRamRecCd, kRamRecCommonCo, RamRecCommonKeyword::PixTransferReadStill};
constexpr Target kWriteStill{kRamRecCd, kRamRecCommonCo, RamRecCommonKeyword::PixTransferWriteStill};

class RealFramePictureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = std::make_unique<FrameProcess>(m_folder.Path() + "/root", m_frameAddress,
                                                 std::vector<std::string>{"--tftp-port", kFramePort});
        ASSERT_TRUE(m_frame->WaitUntilReady()) << m_frame->Output();
        ASSERT_TRUE(m_panel.Connect()) << m_frame->Output();
        // The boards, and with them the recorder, come up some seconds after the start.
        ASSERT_TRUE(m_frame->Output().find(kOnAir) != std::string::npos ||
                    m_frame->Within(kBoardsSeconds,
                                    [this] { return m_frame->WaitFor(kOnAir, FrameProcess::kGlanceMs); }))
            << m_frame->Output();
    }

    // Whether a still slot of the first twenty holds `name` within so many seconds of the frame's own.
    bool AwaitStill(std::size_t slot, const std::string& name, int seconds = 10)
    {
        return m_frame->Within(seconds, [&] {
            const std::optional<Message> list = m_panel.Read(kStillInfos);
            const std::size_t at = slot * kStillEntry;
            if (list && list->value.size() >= at + kStillEntry) {
                const char* text = reinterpret_cast<const char*>(&list->value[at + 2]);
                if (std::string(text, ::strnlen(text, kRamRecNameSize)) == name) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return false;
        });
    }

    std::string Url() const { return "tftp://" + m_frameAddress + ":" + kFramePort + "/pix/ramrec"; }

    TemporaryFolder m_folder;
    std::string m_frameAddress = FrameProcess::UniqueAddress(0);
    HostPanel m_panel{FrameProcess::UniqueAddress(1), m_frameAddress};
    std::unique_ptr<FrameProcess> m_frame;
};

TEST_F(RealFramePictureTest, AStillFetchedWithCurlIsAPixStreamAndLoadsWhenPutBack)
{
    // The recorder takes commands once it has read its catalogue, a moment after the boards.
    bool recorded = false;
    for (int attempt = 0; attempt < 10 && !recorded; ++attempt) {
        m_panel.Send({ArgClass::Absolute, kRecordStill, Pack(U16(5))});
        recorded = AwaitStill(5, "ramStill5", 1);
    }
    ASSERT_TRUE(recorded) << m_frame->Output();
    m_panel.Send({ArgClass::Absolute, kReadStill, Pack(U16(5), 1)});
    m_panel.Read(kReadStill);

    const std::string fetched = m_folder.Path() + "/still.pix";
    ASSERT_EQ(Curl({"--output", fetched, Url()}), 0) << m_frame->Output();
    const std::string file = HostFile(fetched);
    ASSERT_GT(file.size(), kStreamHeaders);
    EXPECT_EQ(file.substr(0, 50),
              std::string("device:JX48\r\nPIXSTREAM_MF\r\nBIN_PIX\r\nVersion 1.0\r\n\0", 50));
    EXPECT_EQ(file.substr(50, 4), std::string(4, '\xFF'));
    EXPECT_THAT(file.substr(54, 40), testing::StartsWith("creator=QSD\r\nnumframes=1\r\ndate="));
    EXPECT_EQ(file.find('\0', 54), kStreamHeaders - 1) << "the headers end at byte 512";

    std::array<char, kRamRecNameSize> name{'B', 'a', 'c', 'k'};
    m_panel.Send({ArgClass::Absolute, kWriteStill, Pack(name, U16(7))});
    m_panel.Read(kWriteStill);
    ASSERT_EQ(Curl({"--upload-file", fetched, Url()}), 0) << m_frame->Output();
    EXPECT_TRUE(AwaitStill(0, "Back")) << "the first free slot holds it";
    EXPECT_EQ(m_frame->Stop(), 0);
}

}  // namespace
}  // namespace mixer
