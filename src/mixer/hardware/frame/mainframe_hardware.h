// The hardware of this frame: a main board and four bank slots, their FPGAs, and the frame's SNMP identity.
// The application object creates it and calls Init before anything else. A shutdown calls StopPeriodicTasks
// first and DeleteInstance last; that also ends the protocol server, the DMA manager and the SNMP model.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/hardware/frame/mainframe_hardware_merlo.h"

namespace mixer {

class CSnmpDevice;
class CSnmpFansOverall;
class CSnmpTemperatureOverall;

class CMainframeHardware : public CMainframeHardwareMerlo, public Singleton<CMainframeHardware>
{
public:
    CMainframeHardware();
    ~CMainframeHardware() override;

    bool OnShowState() override;

    void Init() override;
    void PostInit() override;
    void CreateLogInOutMap() override;
    void DeleteLogInOutMap() override;

    // Writes the defaults of the serial links between the FPGAs, which loading them has cleared.
    void UpdateHotlink();
    void LVDSSetCtrl(std::uint8_t value);

    // Also switches to DMA once every board that the options name processes video.
    void CheckHardware() override;

    bool IsBackplaneAddrParallel(std::uint32_t address) const override;
    int GetBoardIndexFromBackplaneAddr(std::uint32_t address) const override;

    // Between a register's address and its place in an image; null and 0 where there is none.
    std::uint8_t* GetMapFromPhysAddress(std::uint32_t address, EMapIdx idx) const;
    std::uint32_t GetPhysAddressFromMap(const std::uint8_t* location) const;

    void SNMPRegisterComponents() override;
    void SNMPWatch() override;
    void SNMPCheckNotifications() override;

private:
    void CreateI2C();
    void CreateVideoBoards();
    int ProbeMainBoardType();
    void CreateLcaDirectory();
    void AddLcaDevices(CVideoBoardBase& board, const char* baseName, int count);
    void SelectCheckedBoards();
    void SNMPDescribeDevice();

    bool m_initialized = false;
    int m_numVideoBoards = 0;  // that the options name; 0 until they are known
    CSnmpDevice* m_snmpDevice = nullptr;
    CSnmpFansOverall* m_snmpFans = nullptr;
    CSnmpTemperatureOverall* m_snmpTemperature = nullptr;
};

}  // namespace mixer
