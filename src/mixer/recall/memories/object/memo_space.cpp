// The space figures of a memory's disk, as the panels see them.
#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "platform/io/directory.h"

#include <algorithm>
#include <limits>

namespace mixer {
namespace {

// A figure beyond what the message carries is the largest it can carry.
std::uint32_t Figure(std::int64_t bytes)
{
    constexpr std::int64_t kMost = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(bytes, 0, kMost));
}

}  // namespace

int CMemo::Space(std::uint32_t& total, std::uint32_t& used) const
{
    os::DriveSpace space;
    if (os::driveSpace(m_diskName.data(), space) != os::OK) {
        total = 0;
        used = 0;
        return -1;
    }
    total = Figure(space.totalBytes);
    used = Figure(space.totalBytes - space.freeBytes);
    return 0;
}

void CMemo::SendSpaceUpdate(const CVideoObjectMsg& to)
{
    std::uint32_t total = 0;
    std::uint32_t used = 0;
    Space(total, used);
    m_ptMemo->totalBytes = total;
    m_ptMemo->usedBytes = used;
    SendAnswer(to, AC_ANSWER, MemoKeyword::Space,
               {BytesOf(m_ptMemo->totalBytes), BytesOf(m_ptMemo->usedBytes)});
}

void CMemo::SendSpaceUpdate()
{
    for (CMemo* memo : s_catalogue) {
        memo->SendSpaceUpdate(PanelsMessage());
    }
}

bool CMemo::KwSpaceActuate(CVideoObjectMsg& msg)
{
    if (msg.bfd.actuate) {
        SendSpaceUpdate();
    }
    return true;
}

void CMemo::KwSpaceCheck(CVideoObjectMsg& msg)
{
    if (!msg.bfd.check) {
        return;
    }
    std::uint32_t total = 0;
    std::uint32_t used = 0;
    Space(total, used);
    m_ptMemo->totalBytes = total;
    m_ptMemo->usedBytes = used;
    msg.result = CHK_INIT_OK;
}

// Whoever asks, the figures go to every panel.
void CMemo::KwSpaceFeedback(CVideoObjectMsg& msg)
{
    if (msg.AnyFeedback()) {
        SendAnswer(PanelsMessage(), AC_ANSWER, MemoKeyword::Space,
                   {BytesOf(m_ptMemo->totalBytes), BytesOf(m_ptMemo->usedBytes)});
    }
}

}  // namespace mixer
