// Ends the wait that a memory's play stands in from the field's own work, in the gap between two slices of a
// request: what a wait that ends by itself does there.
#pragma once

#include "mixer/core/events/event_manager.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "support/mixer/frame_test.h"

#include <array>
#include <cstdint>

namespace test {

using mixer::CFieldSlices;
using mixer::CMemo;
using mixer::CSeqMemoIfc;
using mixer::CVideoObjectMsg;
using mixer::MemoKeyword;
using mixer::SystemEvent;

// Once armed, it acts in the first field between two slices of a request that leaves the memory's play to go
// on there. Play then takes out the stop that it put behind the first keyframe.
class ContinueInAGap
{
public:
    // The memory and where it is, which its messages name.
    ContinueInAGap(CMemo& memo, std::uint8_t cd, std::uint8_t co) : m_memo(memo), m_cd(cd), m_co(co)
    {
        test::FrameTest::Locked(
            [this] { mixer::Listen<&ContinueInAGap::OnField>(SystemEvent::FieldTick, this); });
    }
    ~ContinueInAGap()
    {
        test::FrameTest::Locked(
            [this] { mixer::StopListening<&ContinueInAGap::OnField>(SystemEvent::FieldTick, this); });
    }
    ContinueInAGap(const ContinueInAGap&) = delete;
    ContinueInAGap& operator=(const ContinueInAGap&) = delete;

    void Arm() { m_armed = true; }
    void Disarm() { m_armed = false; }
    bool Armed() const { return m_armed; }

private:
    void OnField()
    {
        if (!m_armed || !CFieldSlices::Busy() || CFieldSlices::WorksOn(static_cast<CSeqMemoIfc*>(&m_memo))) {
            return;
        }
        m_armed = false;
        const std::array<std::uint8_t, 1> value{mixer::WAIT_CONTINUE};
        CVideoObjectMsg msg;
        msg.argumentClass = mixer::AC_ABSOLUTE;
        msg.keyword = static_cast<std::uint8_t>(MemoKeyword::Pause);
        msg.tCdCo = {m_cd, m_co};
        msg.bfd.actuate = true;
        msg.data = value;
        m_memo.ParseMessage(msg);
    }

    CMemo& m_memo;
    std::uint8_t m_cd = 0;
    std::uint8_t m_co = 0;
    bool m_armed = false;
};

}  // namespace test
