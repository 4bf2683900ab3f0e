// The fixture of the memory object's tests: the first bank's memory, its record and its keyword checks.
#pragma once

#include "mixer/core/events/event_manager.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/keyframes/seq_extern_snapshot.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "platform/io/directory.h"
#include "platform/sim/video_frame.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace mixer::test_memo_object {

using test::ArgClass;
using test::Bytes;
using test::I16;
using test::Target;
using ::testing::ElementsAre;

// Names the command targets of one memory object and gives tests a fixture that looks that memory
// up. The targets all share the address in kMe1Memo, and SetUp fetches the memory by the same
// address, so a command sent to a target and a look at the record concern the same object.
constexpr _TCmdDestObj kMe1Memo{1, kMemoCo};
constexpr Target kSelect{kMe1Memo, MemoKeyword::Select};
constexpr Target kOperation{kMe1Memo, MemoKeyword::Operation};
constexpr Target kDefineMemo{kMe1Memo, MemoKeyword::DefineMemo};
constexpr Target kWholeDefineMemo{kMe1Memo, MemoKeyword::WholeDefineMemo};
constexpr Target kTBar{kMe1Memo, MemoKeyword::TBar};
constexpr Target kDeviceTBar{kMe1Memo, MemoKeyword::DeviceTBar};
constexpr Target kPause{kMe1Memo, MemoKeyword::Pause};
constexpr Target kAutoTime{kMe1Memo, MemoKeyword::AutoTime};
constexpr Target kTension{kMe1Memo, MemoKeyword::Tension};
constexpr Target kNull{kMe1Memo, MemoKeyword::Null};
// Takes its keyword from VtrKeyword, so it cannot be passed to Check, which accepts a MemoKeyword.
constexpr Target kVtrState{kMe1Memo, VtrKeyword::VtrState};
constexpr Target kDir{kMe1Memo, MemoKeyword::Dir};

class MemoTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
        // A fatal failure here ends only this function, so a derived SetUp has to test
        // HasFatalFailure before it uses the memory.
        ASSERT_NE(memo, nullptr);
    }

    // The record, as start-up and the player write it.
    TMemo& Record() { return const_cast<TMemo&>(memo->State()); }

    int Check(MemoKeyword keyword, bool init = false)
    {
        return CheckKeyword(*memo, static_cast<std::uint8_t>(keyword), init);
    }

    // The drive of the registers left with `room` bytes for what is written next; a quota of -1 lifts it.
    static void LeaveRoom(std::int64_t room)
    {
        constexpr std::int64_t kLarge = std::int64_t{1} << 40;
        // The quota is raised first so that an earlier, tighter one does not distort the free
        // space read below.
        ASSERT_EQ(os::driveQuotaSet(kRegisterDrive, kLarge), os::OK);
        os::DriveSpace space;
        ASSERT_EQ(os::driveSpace(kRegisterDrive, space), os::OK);
        // kLarge less the free bytes is what the drive already holds: with 3000 bytes used and a
        // room of 100, the quota becomes 3100.
        ASSERT_EQ(os::driveQuotaSet(kRegisterDrive, kLarge - space.freeBytes + room), os::OK);
    }
    static constexpr const char* kRegisterDrive = "/flash3";

    // Null until SetUp has run; Record and Check dereference it without a test. The fixture does
    // not delete it.
    CMemo* memo = nullptr;
};

}  // namespace mixer::test_memo_object
