// The automatic key set-up: measures the colour under a keyer's cursor and proposes chroma-key settings. Each
// run has a task of its own, which only reads registers and takes the video-object lock for the callback.
// A bank has one run at a time. Start and Break are called under that lock.
#pragma once

#include "mixer/core/objects/object.h"
#include "mixer/video/keyer/alignment/auto_key_result.h"
#include "mixer/video/keyer/key_state.h"
#include "platform/kernel/task.h"

#include <functional>
#include <memory>

namespace mixer {

class TLogAKA;

// The colour picker's statistics.
struct PickedColor
{
    int y = 0;
    int cb = 0;
    int cr = 0;
    int cbMin = 0;
    int cbMax = 0;
    int crMin = 0;
    int crMax = 0;
};

// The settings that key this colour out. An additive key also has its luminance suppressed.
TAutoKeyReturnType CalculateAkaResults(const PickedColor& color, bool additive);

class CAutoKey : public CObject
{
public:
    using Callback = std::function<void(EKeyAutomatics, EKeyModes, TAutoKeyReturnType)>;

    struct Request
    {
        _TCmdDestObj keyer;
        Callback callback;  // called once, at the end
        bool modeFlag = false;
        EKeyAutomatics type = AA_OFF;
        EKeyModes keyMode{};
    };

    // Empty when no run was started. It expires when the run has ended.
    static std::weak_ptr<CAutoKey> StartAutoKey(Request request);
    // Ends the bank's run, if any, without a callback.
    static void DeleteAutokey(std::uint8_t cd);

    explicit CAutoKey(Request request);
    ~CAutoKey() override;

    const char* GetName() const override { return "AUTOKEY"; }
    bool OnShowState() override { return true; }

    // Counts only while the run still waits for the picker.
    void Break();
    std::uint8_t GetCdMe() const { return m_request.keyer.cd; }

private:
    bool SpawnAutomatic();
    void AutomaticTask();
    TAutoKeyReturnType Measure();
    TAutoKeyReturnType EndWith(EAutoKeyEnd status, const char* name) const;
    void Trace(const char* text, std::uint32_t aboveLevel = 0) const;

    static inline std::array<std::shared_ptr<CAutoKey>, kBankCount> m_pTheInstance;

    Request m_request;
    os::TASK_ID m_task = 0;
    bool m_break = false;
};

}  // namespace mixer
