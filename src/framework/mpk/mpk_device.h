// What an MPK application derives: the object that stands for one device on the bus, and the callback through
// which its devices report. The supervisor owns a device object from its assignment on, and calls it with its
// tables locked, so a device must not assign or remove devices.
#pragma once

#include "framework/mpk/mpk_messages.h"

#include <string>

namespace rse {

class CMpkSupvis;

struct TMpkDeviceParam
{
    std::string detailedName;
    std::uint8_t pPrior = 0;  // bit 0 selects the send queue of the polls
    std::uint8_t uPrior = 0;  // only shown
    int pCycle = 0;           // ticks between polls
    int uCycle = 0;           // Update runs every uCycle + 1 ticks
};

class CMpkDevice
{
public:
    virtual ~CMpkDevice() = default;

    // From the device, in controller mode.
    virtual void ProcessDevMsg(const TMpkMessage& msg) = 0;

    // From the outside controller, in tributary mode.
    virtual void ProcessTribCmd(const TMpkCommand& command) = 0;

    // From the device's session.
    virtual void ProcessHostMsg(ByteSpan msg) = 0;

    // Periodically, while the device is connected in controller mode.
    virtual void Update() = 0;

    // When the device has connected, or asks to be initialised.
    virtual void InitDevice() = 0;

    virtual void ShowDeviceStatus() = 0;

protected:
    // The application fills this before the assignment; the supervisor fills the rest.
    TMpkDeviceParam deviceParam;

    std::uint8_t m_debugMode = 0;
    std::string m_typeName;
    int m_objId = -1;
    CMpkSupvis* m_supervisor = nullptr;

    friend class CMpkSupvis;
};

// The code of the connection notice, which has no data; its flag is 1 for connected and 0 for lost.
constexpr std::uint8_t kMpkConnectionNotice = 1;

class CCallback
{
public:
    virtual ~CCallback() = default;

    virtual void SessionMsg(int objId, std::uint8_t code, ByteSpan data, std::uint8_t flag) = 0;
    virtual void ShowStatus() = 0;
};

}  // namespace rse
