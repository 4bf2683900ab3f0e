// The bridge to the bank's mixer. It scales the amount of the whole transition, decides the fade status of
// every component, and turns each change flag into the matching call of the bank control.
#pragma once

#include "mixer/video/bank/bank_values.h"
#include "mixer/video/bank/bridges/transi_core_com.h"
#include "mixer/video/transition/state/transi_components.h"

#include <optional>

namespace mixer {

class CMeCtrl;
class CMeCtrlInterface;
enum class EHwVersion;

class CMeCtrlCom final : public CTransiCoreCom
{
public:
    // Also connects the bank control to the registers of the bank that `cmdDest` names.
    void SetInterface(CMeCtrl* pcMeCtrl, _TCmdDestObj cmdDest, EHwVersion hw);

    void Actuate() override;
    void Drive() override;
    void DriveAll() override;

    bool IsDelayActive() const;
    EMeOutput GetVideoSendOut() const;
    EMeOutput GetKeySendOut() const;

    // During transition preview these go to the preview side.
    void SetComponentAmount(int comp, Amount amount);
    void SetComponentStatus(int comp, EComponentStatus status);

private:
    bool IsConnected() const;

    void FollowTransition();
    Amount WholeAmount() const;
    Amount LimitedWholeAmount() const;

    void SetFade();
    // Empty: the status stays.
    std::optional<EComponentStatus> FadeStatus(int comp) const;
    std::optional<EComponentStatus> KeyStatusViaBlack(int comp, bool selected, bool independent) const;

    void SetHardware();
    void ActOnFlag(int flag, int& fxCount);
    void ActOnControlFlag(int flag);
    void ActOnControlGroup(int flag);
    int CountFxComponents() const;
    void SendLoop(int& fxCount);
    void SendFxComponent(int comp, int& fxCount);
    void SendLoopDelay();
    void SendKeyMode(int comp);
    // The receiver of the selected effect device, or kNoEffect.
    int GetEffectIndex() const;

    CMeCtrlInterface* m_pcMeInterface = nullptr;
    Amount m_nLastTransition = 0;
};

}  // namespace mixer
