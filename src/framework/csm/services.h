// What the framework's services and applications say to each other: the message types, the codes that go
// with each, and the names under which the services can be found.
#pragma once

#include <cstdint>

namespace rse {

enum CsmMsgType : std::uint32_t
{
    CSM_MSG_TYPE_BINARY_DATA = 0,
    CSM_MSG_TYPE_ASCII_DATA = 1,
    CSM_MSG_TYPE_NCS_DATA = 4,  // keyword messages
    CSM_MSG_TYPE_CFG_MGR_SERVICE = 0x40,
    CSM_MSG_TYPE_MRM_SERVICE = 0x41,
    CSM_MSG_TYPE_PORT_SERVICE = 0x42,  // the port end points take it for the next
    CSM_MSG_TYPE_SERIAL_MTA_SERVICE = 0x43,
    CSM_MSG_TYPE_HOST_MTA_SERVICE = 0x44,
    CSM_MSG_TYPE_RSE_APP_SERVICE = 0x80,
};

// The code of plain data.
constexpr std::uint32_t kDataCode = 0;

namespace CfgMgrCode {
enum : std::uint32_t
{
    ConfigList = 1,         // the request, and on its way back to the host agent the reply
    SetupConfig = 2,        // session number, configuration name, port count, port numbers
    CreateSessionRply = 3,  // session number, result
};
}

namespace SerialMtaCode {
enum : std::uint32_t
{
    AddSubscriber = 1,
    RemoveSubscriber = 2,
    Parity = 32,
    Baudrate = 33,
    Databits = 34,
    Stopbits = 35,
    AttachDriver = 43,  // the driver's name; an empty name detaches
    Trep = 44,
};
}

namespace HostMtaCode {
enum : std::uint32_t
{
    ProtocolsRply = 1,
    OpenSession = 2,      // session number, HostSessionProtocol
    CloseSession = 3,     // also the reply to a terminate
    SetupConfigRply = 6,  // session number, result
    ActivateRply = 0x42,
    DeactivateRply = 0x43,
};
}

namespace AppCode {
enum : std::uint32_t
{
    CreateSession = 1,  // session number, configuration name, port count, port end point names
    ActivateSession = 2,
    DeactivateSession = 3,
    TerminateSession = 4,
};
}

// Chosen by the application; decides the type of the host messages that carry the session's data.
enum class HostSessionProtocol : std::uint8_t
{
    None = 0,
    Ascii = 1,
    Keyword = 2,
    Mpk = 3,
    Other = 4
};

constexpr const char* kCfgMgrCepName = "/srv/cfgmgr";
constexpr const char* kHostMtaCepName = "/mta/net/host/jx48";

// Port n is at index n - 1. This frame has six ports, and end points for seven.
constexpr const char* SmpteCepNames[] = {
    "/mta/serial/smpte/port1",  "/mta/serial/smpte/port2",  "/mta/serial/smpte/port3",
    "/mta/serial/smpte/port4",  "/mta/serial/smpte/port5",  "/mta/serial/smpte/port6",
    "/mta/serial/smpte/port7",  "/mta/serial/smpte/port8",  "/mta/serial/smpte/port9",
    "/mta/serial/smpte/port10", "/mta/serial/smpte/port11", "/mta/serial/smpte/port12",
    "/mta/serial/smpte/port13", "/mta/serial/smpte/port14", "/mta/serial/smpte/port15",
};
constexpr std::uint32_t kSerialPorts = 6;

}  // namespace rse
