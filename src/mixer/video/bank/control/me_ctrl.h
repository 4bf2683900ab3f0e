// The hardware side of one bank: its control interface, its shadow state and the driver of its mixer. Each
// transition owns one, and a table of all four serves the shell. Used under the video-object lock.
#pragma once

#include "mixer/core/objects/object.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/video/bank/control/dispatcher.h"

#include <memory>

namespace mixer {

class CMeCtrlDriver;
class CVideoObject;
class TLogTransi;
class TLogWipe;

class CMeCtrl : public CObject
{
public:
    CMeCtrl();
    ~CMeCtrl() override;
    CMeCtrl(const CMeCtrl&) = delete;
    CMeCtrl& operator=(const CMeCtrl&) = delete;

    // Without a transition node there is no driver, and a drive changes no register.
    void Init(std::uint8_t cd, TLogTransi* pHw, TLogWipe* wipe);
    void SetTransiInterface(CTransiInterface* transition) { m_transiInterface = transition; }

    CMeCtrlInterface* GetInterface() { return &m_dispatcher; }
    TMeCtrlState* GetState() { return &m_state; }
    CMeCtrlDriver* GetDriver() const { return m_driver.get(); }
    TLogTransi* GetHardware() const { return m_hardware; }
    std::uint8_t GetCd() const { return m_myCd; }
    CTransiInterface* GetTransiInterface() const { return m_transiInterface; }
    bool IsSelected() const { return this == Find(s_nMeCtrlSelect); }
    static int GetDriveMode() { return s_nDriveMode; }

    const char* GetName() const override;
    bool OnShowState() override;

    // Null for a number that is no bank, and before the bank's control is initialised.
    static CMeCtrl* Find(int me);

    // The bank timing sets this while no order of the banks is possible.
    static void SetTrsBitOn(bool on);
    static void DriveCommon() { TMeCtrlState::common.change.Clear(); }

    // This mixer has no use for what the tally and the effect devices report.
    static void UpdateFXIndicatorStates(const _TVideoInputNumber&, const CVideoObject*) {}
    static void SetMeOnAir(int /*bank*/, std::uint16_t /*application*/, bool /*onAir*/) {}
    static void DriveDveFeed(const _TVideoInputNumber&, std::uint8_t) {}
    static bool IsMeBusTransparent(int /*bank*/, int /*bus*/) { return false; }

    // Shell commands; a negative first argument asks for help.
    static int MeCtrlHelp();
    static int MeCtrlReinit();
    static int MeCtrlSelect(int no);
    static CMeCtrlInterface* MeCtrlIfc(int value);
    static int MeCtrlTrace(int level);
    static int MeCtrlSetAsync(int me, int no, int val);
    static int MeCtrlSetDelayTime(int time);
    static int MeCtrlSetDriveMode(int mode);
    static int MeCtrlStoreState(int me);
    static int MeCtrlSetWipeBorderSource(int me, std::uint8_t wipe, std::uint8_t src);
    static int MeCtrlSetBlackPresetVia(int me, std::uint8_t via);

private:
    void InitState();
    void InitHw(TLogTransi* pHw, TLogWipe* wipe);
    void InitBasicConections();

    static inline std::array<CMeCtrl*, kBankCount> s_pMeCtrl{};
    static inline int s_nMeCtrlSelect = 0;
    static inline int s_nDriveMode = 0;

    std::uint8_t m_myCd = 0;
    CDispatcher m_dispatcher;
    TMeCtrlState m_state;
    TLogTransi* m_hardware = nullptr;
    std::unique_ptr<CMeCtrlDriver> m_driver;
    CTransiInterface* m_transiInterface = nullptr;
};

}  // namespace mixer
