// Places one key in the mixer: its stage on each path, whether that stage is bypassed, what feeds it and how
// opaque it is. It also shows the key on preview, and hides a key that comes in through the effect device
// until the device's first picture has arrived.
#pragma once

#include "mixer/core/scheduling/tick_scheduler.h"
#include "mixer/video/bank/control/me_ctrl_base_driver.h"

namespace mixer {

class CMeCtrlKey final : public CMeCtrlBaseDriver
{
public:
    explicit CMeCtrlKey(int keyIndex) : m_nKeyIndex(keyIndex) {}
    ~CMeCtrlKey() override;
    CMeCtrlKey(const CMeCtrlKey&) = delete;
    CMeCtrlKey& operator=(const CMeCtrlKey&) = delete;

    void Drive() override;

private:
    TMeCtrlState::TKey& Key() const { return m_state->key[m_nKeyIndex]; }
    bool IsFading() const { return Key().status == COMP_FADE_OUT || Key().status == COMP_FADE_IN; }
    bool IsMidFade() const { return Key().amount != VC_AMOUNT_MIN && Key().amount != VC_AMOUNT_MAX; }
    // The preview that asks for this key by its number.
    KeyPreview OwnPreviewMode() const;
    bool IsPermanentKeyPreviewOn() const;
    bool IsKeyPreviewOn() const { return OwnPreviewMode() != KeyPreview::None || IsPermanentKeyPreviewOn(); }

    EComponentStatus ShownStatus() const;
    void DrvFader();
    void DrvBypass(EComponentStatus status);
    void DrvPriority();
    void DrvPreviewChannels();
    void DrvOpacity();
    void DrvAdditive();
    void DrvMisc();

    void SetVovBlanked();
    void CallbackSetVovBlankedOff();

    int m_nKeyIndex = 0;
    JobId m_unblankJob;
};

}  // namespace mixer
