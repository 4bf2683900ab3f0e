// The frame's identity on the LAN. Before it talks to panels it asks all devices to introduce themselves
// (ITry), and leaves the LAN if one of the answers (IAm) carries its own Ethernet or IP address.
// Runs in the command task.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "mixer/system/lan/device_info.h"
#include "mixer/system/system_keywords.h"

namespace mixer {

class CITry : public CObject, public Singleton<CITry>
{
public:
    CITry();

    const char* GetName() const override { return "ITRY"; }
    bool OnShowState() override;

    // Finds out the identity and opens the message box. False when the panel port is not to be had.
    bool ITryStart();
    // Sends ITry, listens for a fifth of a second, and then either announces the frame or shuts the LAN down.
    void ExecuteITryPhase();

    // Another device's ITry, and the value of its IAm.
    void ITryRecvd() { SendIAm(); }
    void IAmRecvd(ByteSpan value);

    void SendITry() const;
    void SendIAm() const { Announce(SystemKeyword::IAm); }
    // Takes the name anew, so it also serves to announce a new one.
    void SendIAmReady();

    std::string GetMyName() const { return m_myPersonality.Name(); }
    std::size_t GetMyNameLen() const { return GetMyName().size(); }
    std::uint32_t GetMyIpAddr() const { return m_myPersonality.ipAddr; }

private:
    void DetermineEnetAddress();
    void DetermineTypeAndName();
    void Announce(SystemKeyword keyword) const;
    void Listen() const;
    void ReportConflict(const char* kind);

    TDEVICE_INFO m_myPersonality;
    std::uint32_t m_windowTicks = 0;
    bool m_conflict = false;
};

}  // namespace mixer
