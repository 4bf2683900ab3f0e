// Host messages for the agent to build in while its one work message is busy. Only its task uses the pool.
#pragma once

#include "framework/host/hap_msg.h"

#include <memory>
#include <utility>

namespace rse {

class HostMsg : public HapMsg
{
public:
    bool Acquire() { return !std::exchange(m_inUse, true); }
    void Release() { m_inUse = false; }

private:
    bool m_inUse = false;
};

struct ReturnMsgToPool
{
    void operator()(HostMsg* msg) const { msg->Release(); }
};
using HostMsgPtr = std::unique_ptr<HostMsg, ReturnMsgToPool>;

class HostMsgPool
{
public:
    static constexpr std::size_t kSize = 200;

    // Null when all are in use.
    HostMsgPtr GetNewHostMsg()
    {
        for (HostMsg& msg : m_messages) {
            if (msg.Acquire()) {
                return HostMsgPtr(&msg);
            }
        }
        return nullptr;
    }

private:
    std::array<HostMsg, kSize> m_messages;
};

}  // namespace rse
