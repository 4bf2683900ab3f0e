// The dispatcher of the slave's side. Emergencies go out once, when they arise or a master asks; nothing here
// repeats them.
#pragma once

#include "installer/dispatcher_base.h"

namespace installer {

class CSlaveDispatcher : public CDispatcherBase
{
public:
    bool SetupNetwork(std::uint16_t sendPort, std::uint16_t recvPort, std::uint16_t defaultPort) override;

private:
    static bool StartEmergencyTask();
};

}  // namespace installer
