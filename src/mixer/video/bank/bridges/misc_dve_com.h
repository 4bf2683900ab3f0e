// The bridge to the effect devices that take part in a transition: the bank's transform engine, external
// DVEs, DVx channels, the effects processor and the RAM recorder. A device that the frame lacks is passed
// over. It also keeps the bank's options in step with the selected device.
#pragma once

#include "mixer/core/messaging/command_sender.h"
#include "mixer/video/bank/bridges/transi_core_com.h"
#include "mixer/video/transition/state/transi_components.h"

namespace mixer {

class CEffectReceiver;
class CMeMisc;
class CTransiDveIfc;

class CMiscDveCom final : public CTransiCoreCom
{
public:
    void SetInterface(CMeMisc* pcMeMisc);
    void Actuate() override;

    // The receiver of the device that the effect loop runs through.
    int GetEffectIndex() const;

    // Tell a device which components feed it: the selected one, or the one with that receiver.
    void InformExternalObject();
    void InformExternalObjectDve(int receiver);
    void InformExternalObjectDvx(int receiver);

private:
    void SetParameter();
    void ActOnDeviceEvent(int event);
    void SendComponentAmount(int comp);
    Amount TransformEngineAmount(int comp) const;
    void SendMiscAmount(int set, bool selectedDeviceMoved);
    void SendToGroup(unsigned channel, Amount amount);
    void SendToRamRecorder(int function, Amount amount);
    void SendToObject(int receiver, Amount amount);
    CEffectReceiver* Receiver(int receiver) const;
    CTransiDveIfc* Device(int receiver) const;

    CMeMisc* m_pcMeInterface = nullptr;
    _TCmdDestObj m_tCmdDest;
    CCommandSender m_cCommandSender;
};

}  // namespace mixer
