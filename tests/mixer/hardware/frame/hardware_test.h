// The running frame, with its hardware object at hand.
#pragma once

#include "mixer/hardware/boards/video_board_base.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "platform/sim/video_frame.h"
#include "support/mixer/frame_test.h"

namespace test {

class HardwareTest : public FrameTest
{
protected:
    using FrameTest::FrameTest;

    // A register of the bank boards that is refreshed, but that no driver writes.
    static constexpr std::uint32_t kSpareRegister = 0x8E02;
    static constexpr int kFieldsPerCheck = 5 * 60;  // at the faster of the two field rates

    static mixer::CMainframeHardware& Hardware() { return *mixer::CMainframeHardware::FindInstance(); }
    static mixer::CVideoBoardBase& Board(int slot)
    {
        return *Hardware().GetBoardFromBackplaneAddr(mixer::SlotOffset(slot));
    }

    static void PutSpare(int slot, std::uint16_t value)
    {
        Hardware().PutData(mixer::SlotOffset(slot) + kSpareRegister, &value, sizeof value, mixer::eOutmap0);
    }
};

class UnbootedHardwareTest : public HardwareTest
{
protected:
    UnbootedHardwareTest() : HardwareTest(Stage::PlatformOnly) {}
};

}  // namespace test
