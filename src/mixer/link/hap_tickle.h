// Builds the application's administrative host messages. The link calls it to acknowledge the framework's
// tickles and to answer its request for service. It can also send tickles and the clock from a task of its
// own, which this frame does not need: both modules read the same tick counter.
#pragma once

#include <cstdint>

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "platform/kernel/task.h"
#include "wire/host_message.h"

namespace mixer {

class CHAPconv;

class CHAPTickle : public CObject, public Singleton<CHAPTickle>
{
public:
    CHAPTickle() = default;
    ~CHAPTickle() override;

    void InitHAPTickle();

    // The results are those of the link's sending operations.
    int SendAck(std::uint32_t id);
    int SendAliveResponse(ByteSpan params);
    int SendGeneral(wire::HapCode code);
    int SendSystemClock() { return SendGeneral(wire::HapCode::SetSystemClock); }

    // Sends on every eleventh call, and gives 0 on the others.
    int SendTickle();

    // Answers a request for service. The link is ready afterwards, even if the answer could not be sent.
    int GetRseAlive(ByteSpan requestParams);

    bool TimebaseTickle();
    bool TimebaseClock();

    void StartTickle();

    const char* GetName() const override { return "HAPTickle"; }

private:
    static CHAPconv& Link();

    int SendAnswer(wire::HapCode code, std::uint32_t id, ByteSpan params, const char* busyText);
    void RunTickleTask();

    int m_tickleDivider = 0;
    int m_clockDivider = 0;
    os::TASK_ID m_task = os::ERROR;
};

}  // namespace mixer
