// The keywords of the system object: LAN identity, panel handshake, users and the frame as a whole.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>

namespace mixer {

inline constexpr _TCmdDestObj kSystemObject{Cd::System, 0x01};

enum class SystemKeyword : std::uint8_t
{
    Null = 0,
    ITry = 1,
    IAm = 2,
    IAmReady = 3,
    ConnectMF = 4,
    ConnectMFAck = 5,
    AttachCP = 6,
    AttachCPAck = 7,
    DialMF = 8,
    DialMFAck = 9,
    StorePanelApplication = 10,
    LoadPanelApplication = 11,
    Reinit = 12,
    TryLater = 13,
    Unused = 14,
    ByeBye = 15,
    LoginUser = 16,
    LoginGranted = 17,
    ListUser = 18,
    InstallUser = 19,
    InstallUserAck = 20,
    ChangePassword = 21,
    ChangePrivilege = 22,
    DeinstallUser = 23,
    SetDeviceName = 24,
    SetAmericanizedKey = 25,
    SetAmericanizedTMem = 26,
    NotificationConfirmed = 29,
    SetDate = 30,
    Reset = 31,
    PanelToNormalOperation = 47,
    EmergencyOperating = 48,
    HWOptions = 49,
    SWOptions = 50,
    DDPing = 51,
    PeriodicMessagesCtrl = 52,
    BoardSerialNumber = 53,
    ExternHWAccessEnable = 55,
};

}  // namespace mixer
