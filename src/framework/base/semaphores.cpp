#include "framework/base/semaphores.h"

namespace rse {

namespace {

int Options(Queueing queueing)
{
    return queueing == Queueing::Fifo ? os::SEM_Q_FIFO : os::SEM_Q_PRIORITY;
}

}  // namespace

RetVal GiveSemaphore(os::SEM_ID semaphore)
{
    os::semGive(semaphore);
    return kOk;
}

Semaphore::~Semaphore()
{
    os::semDelete(m_id);
}

RetVal Semaphore::Give()
{
    return GiveSemaphore(m_id);
}

bool Semaphore::TryTake(int ticks)
{
    return os::semTake(m_id, ticks) == os::OK;
}

BinSemaphore::BinSemaphore(Queueing queueing, State state)
    : Semaphore(os::semBCreate(Options(queueing), state == State::Full ? os::SEM_FULL : os::SEM_EMPTY))
{
}

RetVal BinSemaphore::Take(std::uint32_t ticks)
{
    TryTake(ticks == 0 ? os::WAIT_FOREVER : static_cast<int>(ticks));
    m_taken = true;
    return kOk;
}

CountingSemaphore::CountingSemaphore(Queueing queueing, int count)
    : Semaphore(os::semCCreate(Options(queueing), count))
{
}

RetVal CountingSemaphore::Take()
{
    TryTake(os::WAIT_FOREVER);
    return kOk;
}

RetVal CountingSemaphore::Take(std::uint32_t ticks)
{
    return TryTake(static_cast<int>(ticks)) ? kOk : kFailed;
}

RetVal CountingSemaphore::Init()
{
    while (TryTake(os::NO_WAIT)) {
    }
    return kOk;
}

}  // namespace rse
