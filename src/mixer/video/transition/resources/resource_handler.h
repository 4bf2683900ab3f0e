// A bank's view of its options and of the effect devices, for the transition and its bridges. Used under the
// video-object lock. Without the bank's options object every setting reads as 0.
#pragma once

#include "mixer/video/bank/bank_values.h"
#include "mixer/video/transition/resources/effect_receiver.h"

namespace mixer {

class CMeMisc;
class CResourceDve;

class CResourceHandler
{
public:
    bool Init(_TCmdDestObj cmdDest);
    void Clear() { m_pCResourceDve = nullptr; }

    _TCmdDestObj GetCdCo() const { return m_cmdDest; }
    CMeMisc* GetMeMiscSource() const;

    // Null for a number that names no device.
    CEffectReceiver* GetEffectReceiver(int receiver) const;
    // Its video side; the interface is null also for a device that is not there.
    CEffectParameter* GetVideoParameter(int receiver) const;
    CTransiDveIfc* GetDveInterface(int receiver) const;
    // Of the selected device; without one no keyer belongs to a group.
    CEffectNumber GetEffectGroups() const;
    // Looks every device up again.
    void SetEffectParameter();

    std::uint8_t GetDveResource() const;
    bool SetDveResource(std::uint8_t receiver);
    bool IsSelected() const;
    std::uint8_t GetDveFxLoop() const;
    bool SetDveFxLoop(std::uint8_t receiver);
    bool IsFxLooped() const;
    // Whether the frame's options give the bank the wipe generator with that co.
    bool GetResourceWipe(std::uint8_t co) const;

    std::uint8_t GetFxSend() const;
    bool IsAutoAuxPreview() const;
    std::uint8_t GetAuxPreviewBus() const;
    std::uint8_t GetDefaultPreview() const;
    std::uint32_t GetVIntervalBlack() const;
    std::uint8_t GetPgmConnector() const;
    std::uint8_t GetOutputConfig(EMeOutput output) const;
    std::uint8_t GetReplaceAsync() const;
    std::uint8_t GetPermKeyPreviewKeyers() const;
    std::uint8_t GetLookAhead() const;
    std::uint8_t GetAutoTransitionAbort() const;
    std::uint8_t GetFieldDominace() const;
    // 0 the re-entry feed, 1 the second clean feed.
    std::uint8_t GetCleanFeed(int feed) const;

private:
    CResourceDve* m_pCResourceDve = nullptr;
    _TCmdDestObj m_cmdDest;
};

}  // namespace mixer
