/*
 * Loads FPGA images through the parallel, multicast, chained and serial devices into simulated
 * register banks, and checks the bytes that arrive, the done state and the errors reported. A load
 * is an open, a run of writes and a close, done by hand, by CopyFrom, or through the file system
 * and TFTP once a device is in a directory. The board is shared state: it knows whether a device
 * is open, and it reloads devices that are not configured. Success has to be read from IsDone,
 * because a full byte count only says that the bytes were written.
 */
#include "mixer/base/logging/debug_output.h"
#include "mixer/hardware/boards/lca/chained_lca_device.h"
#include "mixer/hardware/boards/lca/parallel_lca_device.h"
#include "mixer/hardware/boards/lca/serial_lca_device.h"
#include "mixer/hardware/boards/video_board_base.h"
#include "mixer/hardware/firmware/device_directory.h"
#include "platform/io/io.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "platform/sim/firmware.h"
#include "platform/sim/video_frame.h"
#include "support/platform_test.h"
#include "support/tftp_peer.h"

#include <gmock/gmock.h>

namespace {

using namespace mixer;
using os::sim::Bank;
using testing::HasSubstr;

// Bank(0) of the simulation shows the registers from this address on, so offset 0x700 there is
// kBank0 + 0x700 for a device.
constexpr std::uint32_t kBank0 = 0xA0810000;
constexpr std::uint32_t kBank1 = 0xA0820000;
// The 4 is 1 << 2, the select bit of the FPGA that the fixture reaches as Fpga(2).
constexpr TLcaRegisters kFpga2{kBank0, 4, 4, 4, 0x80};

class LcaDeviceTest : public test::PlatformTest
{
protected:
    static os::sim::Fpga& Fpga() { return Bank(0).Fpga(2); }

    const std::string m_image = os::sim::FpgaImagePath(7200, 1);
    // The length comes from a freshly made image and not from the file, so it checks what CopyFrom
    // reports independently.
    const int m_size = static_cast<int>(os::sim::MakeFpgaImage(7200, 1).size());
    // The devices in the tests are given this board's address; as a fixture member it outlives
    // those locals.
    CVideoBoardBase m_board{{"Board"}};
};

TEST_F(LcaDeviceTest, ALoadEndsWithStartUpClocksAndDelaysOnlyTheFirstBytes)
{
    CParallelLcaDevice device("lca", kFpga2, {.fastLoadOffset = 100, .writeDelay = 5}, &m_board);
    EXPECT_EQ(device.CopyFrom(m_image.c_str()), m_size);
    // Only the first 100 bytes wait 5 microseconds each, which gives 4 + 500 = 504. The image is
    // longer than 1000 bytes, so a delay on every byte would pass 5000.
    EXPECT_NEAR(os::sysUSecAfterTick(), 4 + 100 * 5, 3);
    EXPECT_EQ(Fpga().Stream(), os::sim::MakeFpgaImage(7200, 1));
    EXPECT_EQ(Fpga().StartUpClocks(), 4);
    EXPECT_EQ(Bank(0).Read16(TLcaRegisters::kGroupSelect), 0);
    EXPECT_TRUE(device.IsDone());
    EXPECT_FALSE(m_board.IsAnyLCAOpen());
    // The neighbour on the same bank must stay unconfigured, which shows that the load reached the
    // selected FPGA alone.
    EXPECT_FALSE(Bank(0).Fpga(1).Done());
}

TEST_F(LcaDeviceTest, FailedOpensAndDamagedImagesLeaveTheDeviceFree)
{
    CParallelLcaDevice device("lca", kFpga2, {}, &m_board);
    EXPECT_EQ(device.Open(O_RDWR), -1);

    std::string damaged = ReadFile(m_image);
    damaged[1000] ^= 1;
    WriteFile("/flash/damaged", damaged);
    // One flipped bit does not stop the copy: all bytes are written and counted, and only IsDone
    // tells that the FPGA refused them.
    EXPECT_EQ(device.CopyFrom("/flash/damaged"), m_size);
    EXPECT_FALSE(device.IsDone());

    Fpga().SetDead(true);
    const std::uint32_t start = os::tickGet();
    EXPECT_EQ(device.CopyFrom(m_image.c_str()), -1);
    // A dead FPGA costs a bounded wait of 5 ticks before the load gives up.
    EXPECT_EQ(os::tickGet() - start, 5U);
    EXPECT_FALSE(m_board.IsAnyLCAOpen());
    bool takenElsewhere = true;
    // A second task asks, so that a semaphore still held by this one would show. The flag starts
    // as true and is read right after the spawn, so the task must run to its end before this one
    // goes on.
    os::taskSpawn("tOther", 10, 0, 0, [&] { takenElsewhere = device.IsSemTaken(); });
    EXPECT_FALSE(takenElsewhere);
}

TEST_F(LcaDeviceTest, ABoardReloadsThreeTimesAndThenReportsTheDevice)
{
    CParallelLcaDevice device("lca", kFpga2, {}, &m_board);
    device.SetFunctionGroupName("Keyers", "Chroma key");
    device.SetSourceFileName(m_image.c_str());
    // The FPGA has no configuration yet, so the first check loads it from the source file; the
    // second finds it done and leaves it alone.
    EXPECT_EQ(m_board.LCACheckAlive(), EDeviceCheckAlive::Reloaded);
    EXPECT_EQ(m_board.LCACheckAlive(), EDeviceCheckAlive::Alive);

    Fpga().SetDead(true);
    EXPECT_THAT(Capture([&] {
                    for (int pass = 0; pass < 3; ++pass) {
                        EXPECT_EQ(m_board.LCACheckAlive(), EDeviceCheckAlive::Failed);
                    }
                }),
                testing::EndsWith("LCA new load retry count : 0\nSorry, but I give up right now ...\n"));
    // The FPGA is still dead here. Once the three retries are spent the check no longer reports a
    // failure, and the lost feature shows up in CheckErrorState instead.
    EXPECT_EQ(m_board.LCACheckAlive(), EDeviceCheckAlive::Alive);

    char text[200] = {};
    _TDiagErrorCount count;
    std::FILE* stream = fmemopen(text, sizeof text, "w");
    m_board.CheckErrorState(stream, 0, count);
    // The stream is buffered, so the text is complete only after the close.
    std::fclose(stream);
    EXPECT_EQ(count, (_TDiagErrorCount{1, 1}));
    EXPECT_THAT(text, HasSubstr("Feature not available :\r\n   Keyers (Chroma key)"));
}

TEST_F(LcaDeviceTest, AMulticastLoadNeedsEveryBoard)
{
    CParallelMulticastLcaDevice one("one", kFpga2, {}, {{{kBank0, &m_board}}});
    EXPECT_EQ(one.CopyFrom(m_image.c_str()), m_size);
    EXPECT_TRUE(one.IsDone());

    // A single link that covers the whole image makes the chained device take the same bytes as
    // the parallel one.
    const TLcaChainLink link{TLcaRegisters::kData, static_cast<std::uint32_t>(m_size)};
    const CLcaBoardGroup::Members both{{{kBank0, &m_board}, {kBank1, &m_board}}};
    CParallelMulticastLcaDevice parallel("two", kFpga2, {}, both);
    CParallelChainedMulticastLcaDevice chained("two", kFpga2, {&link, 1}, both);
    // The FPGA at kBank0 was done a moment ago, so it is the member at kBank1 that makes the
    // answer false.
    EXPECT_FALSE(parallel.IsDone());
    EXPECT_EQ(parallel.CopyFrom(m_image.c_str()), -1);
    EXPECT_EQ(chained.CopyFrom(m_image.c_str()), -1);
}

TEST_F(LcaDeviceTest, AChainGivesEachFpgaItsShare)
{
    const TLcaChainLink links[] = {{0x700, 10}, {0x702, 20}};
    CParallelChainedLcaDevice device("chain", kFpga2, &m_board, links);
    // Bytes 0 to 9 belong to 0x700 and bytes 10 to 29 to 0x702. The differing last byte shows
    // where the stream ended: 0x700 is left at 0xFF once its share is through, while 0x702 still
    // holds the 'c'.
    const std::string stream = std::string(10, 'a') + std::string(19, 'b') + 'c';
    ASSERT_EQ(device.Open(O_WRONLY), 0);
    EXPECT_EQ(device.Write(stream.data(), 30), 30);
    EXPECT_EQ(Bank(0).Read8(0x700), 0xFF);
    EXPECT_EQ(Bank(0).Read8(0x702), 'c');

    Fpga().SetDead(true);
    EXPECT_THAT(Capture([&] { EXPECT_EQ(device.Write("more", 4), 0); }), HasSubstr("CRC error in LCA #1"));
    EXPECT_EQ(Bank(0).Read8(0x702), 0xFF);
    EXPECT_EQ(device.Close(), 0);
    // The refused write adds nothing, so the size stays at the 30 bytes of the first one.
    EXPECT_EQ(device.GetSize(), 30);
}

// The size is that of the last load until the next one writes; the plain device takes any open.
TEST_F(LcaDeviceTest, TheSizeOfALoadOutlastsTheNextOpen)
{
    CParallelLcaDevice device("lca", kFpga2, {}, &m_board);
    ASSERT_EQ(device.CopyFrom(m_image.c_str()), m_size);
    ASSERT_EQ(device.Open(O_RDONLY), 0);
    EXPECT_EQ(device.GetSize(), m_size);
    EXPECT_EQ(device.Close(), 0);
    ASSERT_EQ(device.Open(O_WRONLY), 0);
    EXPECT_EQ(device.GetSize(), m_size);
    EXPECT_EQ(device.Write("ab", 2), 2);
    // The count starts afresh with the first write after an open, so it is 2 and not m_size + 2.
    EXPECT_EQ(device.GetSize(), 2);
    device.Close();

    CLcaDevice plain("plain");
    EXPECT_EQ(plain.Open(O_RDWR), 0);
    EXPECT_EQ(plain.Write("ab", 2), 2);
    // The plain device accepts the bytes but keeps no count of them.
    EXPECT_EQ(plain.GetSize(), 0);
    EXPECT_EQ(plain.Close(), 0);
}

// An FPGA has nothing to give back: a fetch of its file, by the file server or a copy, is empty and ends at
// once, and leaves the configuration running.
TEST_F(LcaDeviceTest, ReadingAnFpgaGivesAnEmptyFileAndLeavesItLoaded)
{
    CDeviceDirectory directory("LCADIR", "/lca", 2);
    // The directory takes ownership; the returned pointer is good for as long as the directory
    // lives.
    auto* device = directory.AddDevice(
        "fpga", std::make_unique<CParallelLcaDevice>("lca", kFpga2, TLcaTiming{}, &m_board));
    directory.AddDevice("plain", std::make_unique<CLcaDevice>("plain"));
    ASSERT_EQ(device->CopyFrom(m_image.c_str()), m_size);

    test::TftpPeer peer;
    const std::uint32_t start = os::tickGet();
    EXPECT_EQ(peer.Get("/lca/fpga"), "");
    // The path is found without its leading slash as well.
    EXPECT_EQ(peer.Get("lca/plain"), "");
    EXPECT_LT(os::tickGet() - start, 50U);
    EXPECT_EQ(os::copy("/lca/fpga", "/flash/copy"), os::OK);
    EXPECT_EQ(ReadFile("/flash/copy"), "");
    {
        // The descriptor keeps the device open for this block only. Get then returns no value at
        // all, unlike the empty string of a fetch that worked, and the end of the block frees the
        // device for the IsBusy check below.
        const os::UniqueFd open(os::open("/lca/fpga", O_RDONLY));
        EXPECT_FALSE(peer.Get("/lca/fpga").has_value());
        EXPECT_EQ(peer.errorText, "Device or resource busy");
    }

    EXPECT_EQ(Fpga().Stream(), os::sim::MakeFpgaImage(7200, 1));
    EXPECT_TRUE(device->IsDone());
    EXPECT_FALSE(device->IsBusy());
    EXPECT_FALSE(m_board.IsAnyLCAOpen());
}

// The hardware says whether it took a configuration only by being done afterwards, so a put that leaves it
// undone is refused, with the reason, and the next whole image loads.
TEST_F(LcaDeviceTest, APutThatLeavesTheFpgaUnconfiguredIsRefused)
{
    CDeviceDirectory directory("LCADIR", "/lca", 1);
    auto* device = directory.AddDevice(
        "fpga", std::make_unique<CParallelLcaDevice>("lca", kFpga2, TLcaTiming{}, &m_board));
    const std::string image = ReadFile(m_image);
    std::string damaged = image;
    damaged[1000] ^= 1;

    test::TftpPeer peer;
    // Nothing, half an image and a whole image with one wrong bit. Their sizes differ, so the
    // trace tells which one failed.
    for (const std::string& contents : {std::string(), image.substr(0, image.size() / 2), damaged}) {
        SCOPED_TRACE(contents.size());
        EXPECT_FALSE(peer.Put("/lca/fpga", contents));
        EXPECT_EQ(peer.errorText, "EOF detected before DONE");
        EXPECT_FALSE(device->IsDone());
        EXPECT_FALSE(device->IsBusy());
    }
    EXPECT_TRUE(peer.Put("/lca/fpga", image)) << peer.errorText;
    EXPECT_TRUE(device->IsDone());
    // The stream holds this one image only, so the bytes of the refused puts did not carry over
    // into the new load.
    EXPECT_EQ(Fpga().Stream(), os::sim::MakeFpgaImage(7200, 1));
    EXPECT_FALSE(m_board.IsAnyLCAOpen());

    WriteFile("/flash/empty", "");
    // The FPGA was done just before this copy, yet the copy fails: an earlier configuration does
    // not pass for the success of an empty load.
    EXPECT_EQ(os::copy("/flash/empty", "/lca/fpga"), os::ERROR);
    EXPECT_EQ(os::copy(m_image.c_str(), "/lca/fpga"), os::OK);
}

// A chain names the bytes of a write from level 5 on and lists them from level 10; a serial device traces
// none of its writes.
TEST_F(LcaDeviceTest, WritesAreTracedByKind)
{
    DebugInit();
    const TLcaChainLink links[] = {{0x700, 10}};
    CParallelChainedLcaDevice chain("chain", kFpga2, &m_board, links);
    chain.SetDebug(0x10);
    chain.SetDebugLevel(5);
    ASSERT_EQ(chain.Open(O_WRONLY), 0);
    EXPECT_EQ(
        Capture([&] { chain.Write("ab", 2); }),
        "CParallelChainedLcaDevice::Write() : 2 bytes data : CParallelChainedLcaDevice::Write() : 2 bytes\n");
    // Level 5 left the list after "data :" empty; level 10 fills it in hex, so 'c' appears as 63.
    chain.SetDebugLevel(10);
    EXPECT_EQ(Capture([&] { chain.Write("c", 1); }), "CParallelChainedLcaDevice::Write() : 1 bytes data : 63 "
                                                     "\nCParallelChainedLcaDevice::Write() : 1 bytes\n");
    // Tracing goes off before the close, which runs outside Capture.
    chain.SetDebugLevel(0);
    chain.Close();

    CParallelLcaDevice parallel("lca", kFpga2, {}, &m_board);
    parallel.SetDebug(0x10);
    parallel.SetDebugLevel(5);
    ASSERT_EQ(parallel.Open(O_WRONLY), 0);
    EXPECT_EQ(Capture([&] { parallel.Write("ab", 2); }), "CLcaDeviceFile::Write() : 2 bytes\n");
    parallel.SetDebugLevel(0);
    parallel.Close();

    CSerialLcaDevice serial("serial", {.program = {kBank0 + TLcaRegisters::kReset, 0x80},
                                       .dataAddress = kBank0 + 0x704,
                                       .init = {kBank0 + TLcaRegisters::kInit, 4},
                                       .done = {kBank0 + 0x706, 1}});
    serial.SetDebug(0x10);
    serial.SetDebugLevel(10);
    // The serial device is given plain addresses and no group select, so the test selects the FPGA
    // itself before Open uses the reset and init registers.
    os::busWrite16(kBank0 + TLcaRegisters::kGroupSelect, 4);
    ASSERT_EQ(serial.Open(O_WRONLY), 0);
    EXPECT_EQ(Capture([&] { EXPECT_EQ(serial.Write("ab", 2), 2); }), "");
}

TEST_F(LcaDeviceTest, ASerialLoadShiftsTheLowestBitFirstAndStopsAtDone)
{
    constexpr std::uint32_t kDone = 0x700;
    // The FPGA's data port serves as a recorder of the bits.
    os::busWrite16(kBank0 + TLcaRegisters::kGroupSelect, 4);
    CSerialLcaDevice device("serial", {.program = {kBank0 + TLcaRegisters::kReset, 0x80},
                                       .dataAddress = kBank0 + TLcaRegisters::kData,
                                       .init = {kBank0 + TLcaRegisters::kInit, 4},
                                       .done = {kBank0 + kDone, 1}});
    ASSERT_EQ(device.Open(O_WRONLY), 0);
    // 0x05 is 00000101 in binary; lowest bit first it goes out as 1, 0, 1 and five zeros, one bus
    // write for each bit.
    EXPECT_EQ(device.Write("\x05", 1), 1);
    EXPECT_THAT(Fpga().Stream(), testing::ElementsAre(1, 0, 1, 0, 0, 0, 0, 0));

    // Done is up before the write begins, yet one byte still goes out before the device stops,
    // which leaves 2 of the 3.
    Bank(0).Set16(kDone, 1);
    EXPECT_THAT(Capture([&] { EXPECT_EQ(device.Write("\0\0\0", 3), 1); }),
                HasSubstr("Done before EOF : count=2"));
    // The data bytes are zeros, so the ones beyond the two from 0x05 are 8 extra clocks sent after
    // done.
    EXPECT_EQ(std::ranges::count(Fpga().Stream(), 1), 2 + 8);
    EXPECT_EQ(device.Write("x", 1), 0);
    // One byte from each of the first two writes makes 2; the write after done took none.
    EXPECT_THAT(Capture([&] { device.Close(); }), HasSubstr("done before EOF 2 bytes written"));
}

}  // namespace
