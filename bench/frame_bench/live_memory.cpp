#include "live_memory.h"

#include "measures.h"

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"

#include <unistd.h>

namespace mixer {
namespace {

using test::ArgClass;
using test::Target;

constexpr _TCmdDestObj kMe1Memo{Cd::ME1, kMemoCo};
constexpr Target kStore{kMe1Memo, MemoKeyword::StoreSnapshot};
constexpr Target kSelect{kMe1Memo, MemoKeyword::Select};
constexpr Target kOperation{kMe1Memo, MemoKeyword::Operation};
constexpr Target kElement{kMe1Memo, MemoKeyword::SequenceObject};
constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, 1};
constexpr _TCmdDestObj kDefineMemo{0xFE, 0xFF};
constexpr std::uint8_t kPaste = 7;
constexpr std::uint8_t kClipboard = 0;
constexpr std::uint16_t kTransitionFrames = 10;

}  // namespace

void LiveMemoryBench::SetUp()
{
    LiveFrameTest::SetUp();
    RealLocked([this] {
        // The bank trees that the registers refer to come with the memory state buffer.
        CMemoStateBuffer::GetInstance(1);
        m_memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
    });
    ASSERT_NE(m_memo, nullptr);
    m_socket = bench::PanelSocket(bench::kPanelAddress);
}

void LiveMemoryBench::TearDown()
{
    if (m_socket >= 0) {
        close(m_socket);
    }
    m_looks.clear();
    LiveFrameTest::TearDown();
}

void LiveMemoryBench::RealLocked(const std::function<void()>& action)
{
    const VideoLock lock;
    action();
}

void LiveMemoryBench::SendAndWait(const test::Message& message, int fields) const
{
    bench::SendMessage(m_socket, message);
    os::taskDelay(fields);
    while (CFieldSlices::Busy()) {
        os::taskDelay(1);
    }
}

void LiveMemoryBench::CaptureLooks(int count)
{
    for (int look = 0; look < count; ++look) {
        SendAndWait({ArgClass::Absolute, kProgram, test::Pack(5 + look)}, 3);
        RealLocked([this] {
            m_looks.push_back(std::make_unique<CSeqKeyframe>(m_memo, std::uint16_t{1}, std::uint32_t{0}));
            m_memo->Store(kDefineMemo, m_looks.back().get(), 1);
        });
    }
}

void LiveMemoryBench::WriteTrack(std::uint8_t reg, int pairs)
{
    ASSERT_FALSE(m_looks.empty());
    SendAndWait({ArgClass::Event, kStore, test::Pack(int{reg}, 0xFE, 0xFF)}, 5);
    SendAndWait({ArgClass::Absolute, kSelect, test::Pack(int{CMemo::MEMO_PRESET}, int{reg})}, 3);
    SendAndWait({ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_EDIT})}, 5);
    std::uint16_t elements = 0;
    RealLocked([&] {
        ASSERT_EQ(m_memo->State().operationMode, OP_MODE_EDIT);
        CMemoClipboard* const clipboard = m_memo->Clipboard(kClipboard);
        clipboard->Purge();
        for (int pair = 0; pair < pairs; ++pair) {
            clipboard->Cut(new CSeqTransition(m_memo, kTransitionFrames), 2 * pair);
            clipboard->Cut(new CSeqKeyframe(*m_looks[static_cast<std::size_t>(pair) % m_looks.size()]),
                           2 * pair + 1);
        }
        elements = m_memo->State().numSeqObjects.Get();
    });
    SendAndWait(
        {ArgClass::Event, kElement, test::Pack(static_cast<std::uint16_t>(elements - 1), kPaste, kClipboard)},
        10);
    SendAndWait({ArgClass::Absolute, kOperation, test::Pack(int{OP_MODE_STOP})}, 10);
}

bool LiveMemoryBench::AwaitMoving(const CSequence& played)
{
    std::int32_t before = played.CursorTimeFields();
    bool moved = false;
    for (int field = 0; field < 5 * os::sysClkRateGet(); ++field) {
        os::taskDelay(1);
        const std::int32_t now = played.CursorTimeFields();
        // Two fields in turn in which it moved: the run is under way.
        if (now != before && moved) {
            return true;
        }
        moved = now != before;
        before = now;
    }
    return false;
}

LiveMemoryBench::Stillness LiveMemoryBench::WhilePlaying(const CSequence& played,
                                                         const test::Message& request, int seconds,
                                                         const std::function<bool()>& done) const
{
    Stillness stillness;
    const unsigned slicesDone = CFieldSlices::Done();
    stillness.ticks = Lateness([&] {
        bench::SendMessage(m_socket, request);
        std::int32_t before = played.CursorTimeFields();
        for (int field = 0; field < seconds * os::sysClkRateGet() && !stillness.over; ++field) {
            os::taskDelay(1);
            const bool free = os::semOwner(semMVideoObject) == 0;
            const std::int32_t now = played.CursorTimeFields();
            stillness.over = CFieldSlices::Done() != slicesDone && !CFieldSlices::Busy() && done();
            if (free) {
                ++stillness.fields;
                stillness.stood += now == before ? 1 : 0;
            }
            before = now;
        }
        os::taskDelay(2);
    });
    return stillness;
}

void LiveMemoryBench::ReportStillness(const std::string& row, const Stillness& stillness)
{
    EXPECT_TRUE(stillness.over) << row;
    bench::ReportLateness(row, stillness.ticks);
    bench::Report(row + ", fields in which the playing register stood still (of " +
                      std::to_string(stillness.fields) + " looked at with the lock free)",
                  std::to_string(stillness.stood), "0", stillness.stood == 0 && stillness.over);
}

}  // namespace mixer
