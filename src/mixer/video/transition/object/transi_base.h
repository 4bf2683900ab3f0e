// The video-object side of a bank's transition: its address, its event managers and its stored record.
#pragma once

#include "mixer/core/objects/video_object.h"
#include "mixer/video/transition/state/transi_state.h"

namespace mixer {

class CEventManager;

class CTransiBase : public CVideoObject
{
public:
    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool OnShowState() override;
    virtual void OnShowParameter() {}

    _TTransi* GetVideoState() const { return m_ptTransi; }
    Amount GetFaderValue() const { return m_faderValue; }
    std::uint8_t GetFaderDirection() const { return m_faderDirection; }

protected:
    // The parts of the state print that the transition object uses too.
    void ShowHeading(const char* className, const char* pointerName) const;
    void ShowSelection() const;
    static void ShowComponents(const char* title, FunctionRef<int(int)> valueOf);
    void ShowPreviewDirections() const;
    static void ShowPriorities(const char* title, const KeyPriorities& list);
    void ShowMethods() const;
    void ShowLoop() const;

    template <typename T>
    static void ShowComponents(const char* title, const PerComponent<T>& values)
    {
        ShowComponents(title, [&](int comp) -> int { return values[comp]; });
    }

    // While a stored block is being checked, this points at a copy; the parameter block's pointer never does.
    _TTransi* m_ptTransi = nullptr;
    CEventManager* m_pcEventManager = nullptr;
    CEventManager* m_pGlobalEventManager = nullptr;
    Amount m_faderValue = 0;
    std::uint8_t m_faderDirection = 1;
};

}  // namespace mixer
