#include "mixer/link/hap_tickle.h"

#include <algorithm>
#include <array>

#include "mixer/base/le.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/link/hap_conv.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

using wire::HapCode;

constexpr int kTaskPriority = 250;
constexpr int kTaskStackSize = 10000;
constexpr int kTaskPeriodTicks = 100;
constexpr int kTickleDividerLimit = 10;
constexpr int kClockDividerLimit = 50;
constexpr int kAnswerTimeoutTicks = 10;
constexpr int kHighestClockRate = 120;
constexpr std::uint32_t kDebugTask = 0x10;

struct AliveReply
{
    std::array<char, wire::kHapFrameworkIdentity.size()> requester{};
    std::uint8_t separator = 0;
    std::array<char, wire::kHapHostIdentity.size()> host{};
    std::uint8_t frameworkMayCollect = 0;
};
static_assert(sizeof(AliveReply) == wire::kHapServiceReplySize);

struct TickParams
{
    wire::HapClockForm form = wire::HapClockForm::Ticks;
    Le<std::uint32_t> ticks;
    std::uint8_t clockRate = 0;  // only a tickle carries it
};

bool Divide(int& divider, int limit)
{
    divider = divider < limit ? divider + 1 : 0;
    return divider == 0;
}

}  // namespace

CHAPTickle::~CHAPTickle()
{
    if (m_task != os::ERROR) {
        os::taskDelete(m_task);
    }
}

CHAPconv& CHAPTickle::Link()
{
    return *CHAPconv::GetInstance();
}

void CHAPTickle::InitHAPTickle()
{
    m_tickleDivider = 0;
}

int CHAPTickle::SendAck(std::uint32_t id)
{
    return SendAnswer(HapCode::Ack, id, {}, "CHAPTickle::SendAck => Don't get semaphore\n\r");
}

int CHAPTickle::SendAliveResponse(ByteSpan params)
{
    return SendAnswer(HapCode::RequestServiceReply, Link().m_counter, params,
                      "CHAPTickle::SendAliveResponse => Don't get semaphore\n\r");
}

int CHAPTickle::SendAnswer(HapCode code, std::uint32_t id, ByteSpan params, const char* busyText)
{
    const os::SemGuard lock(Link().msgHAPSem, kAnswerTimeoutTicks);
    if (!lock.Taken()) {
        os::print(busyText);
        return CHAPconv::kRefused;
    }
    return Link().SendMessageNow(
        CHAPconv::BuildHAP(wire::HapType::Admin, code, CHAPconv::kLinkSession, id, params));
}

int CHAPTickle::GetRseAlive(ByteSpan requestParams)
{
    InitHAPTickle();
    AliveReply reply;
    const std::size_t nameLength = std::min(requestParams.size(), reply.requester.size());
    std::ranges::copy(ByteReader(requestParams).Text(nameLength), reply.requester.begin());
    std::ranges::copy(wire::kHapHostIdentity, reply.host.begin());
    SendAliveResponse(BytesOf(reply));
    Link().m_ready = true;
    return CHAPconv::kSent;
}

// The route has no owner, so the framework's acknowledge is consumed.
int CHAPTickle::SendGeneral(HapCode code)
{
    const int rate = os::sysClkRateGet();
    const TickParams params{
        .ticks = os::tickGet(),
        .clockRate = static_cast<std::uint8_t>(rate >= 0 && rate <= kHighestClockRate ? rate : '-')};
    const std::size_t size = code == HapCode::HostTickle ? sizeof params : offsetof(TickParams, clockRate);

    const os::SemGuard lock(Link().msgHAPSem, CHAPconv::kSendTimeoutTicks);
    if (!lock.Taken()) {
        os::printf("CHAPTickle::SendGeneral => Don't get semaphore\n\r");
        return CHAPconv::kRefused;
    }
    return Link().SendRequest(wire::HapType::Admin, {.code = code}, CHAPconv::kLinkSession,
                              BytesOf(params).first(size));
}

int CHAPTickle::SendTickle()
{
    return TimebaseTickle() ? SendGeneral(HapCode::HostTickle) : 0;
}

bool CHAPTickle::TimebaseTickle()
{
    return Divide(m_tickleDivider, kTickleDividerLimit);
}

bool CHAPTickle::TimebaseClock()
{
    return Divide(m_clockDivider, kClockDividerLimit);
}

void CHAPTickle::StartTickle()
{
    if (m_task != os::ERROR) {
        if (Debugs(kDebugTask)) {
            DebugPrint("\n\rHAPTickle::StartTickle => Is already running\n\r");
        }
        return;
    }
    m_task = SpawnTask("RseTickle", kTaskPriority, 0, kTaskStackSize, [this] { RunTickleTask(); });
    if (m_task == os::ERROR && Debugs(kDebugTask)) {
        DebugPrint("\n\rHAPTickle::StartTickle => taskspawn failed\n\r");
    }
}

void CHAPTickle::RunTickleTask()
{
    InitHAPTickle();
    SendSystemClock();
    for (;;) {
        SendTickle();
        os::taskDelay(kTaskPeriodTicks);
    }
}

}  // namespace mixer
