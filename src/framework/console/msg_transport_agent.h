// The base of an agent that carries messages between the message system and something outside it.
#pragma once

namespace rse {

class MsgTransportAgent
{
public:
    virtual ~MsgTransportAgent() = default;
};

}  // namespace rse
