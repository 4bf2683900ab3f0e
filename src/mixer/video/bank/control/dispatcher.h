// A bank's control interface. It checks what the bridges hand over, enters it into the shadow state, and on a
// drive lets the mixer driver turn that state into register values. Runs under the video-object lock.
#pragma once

#include "mixer/core/scheduling/tick_scheduler.h"
#include "mixer/video/bank/control/me_ctrl_interface.h"
#include "mixer/video/bank/control/me_ctrl_state.h"

namespace mixer {

class CMeCtrl;

// The setters only record: they enter values in the shadow state and mark what changed, and the
// registers follow on a drive. A caller can therefore make several settings and end with one
// Drive, as the shell commands do under a single lock. Connect must come before any use that reads
// the state, because the pointer starts out null.
class CDispatcher final : public CMeCtrlInterface
{
public:
    CDispatcher() = default;
    ~CDispatcher();
    // A copy would point to the same shadow state and hold the same job ids, so two objects would
    // act for one bank.
    CDispatcher(const CDispatcher&) = delete;
    CDispatcher& operator=(const CDispatcher&) = delete;

    void ConnectMeCtrl(CMeCtrl* pMeCtrl);
    void Connect(TMeCtrlState* pState);

    void Drive() override;
    void DriveAll(bool recalled) override;
    void SetArchitecture(std::int16_t nArchitecture) override;

    void SetKeyAssign(const KeyAssign& keyAssign) override;
    void SetKeyAssignPvw(const KeyAssign& keyAssign) override;
    void SetKeyMode(std::uint8_t component, std::uint8_t mode, std::uint8_t isAdd,
                    std::uint8_t flags) override;
    void SetSyntheticKey(std::uint8_t keyer, std::uint8_t fill, std::uint8_t key) override;

    void SetComponentAmount(std::uint8_t component, Amount amount) override;
    void SetComponentAmountPvw(std::uint8_t component, Amount amount) override;
    void SetComponentStatus(std::uint8_t component, EComponentStatus status) override;
    void SetComponentStatusPvw(std::uint8_t component, EComponentStatus status) override;
    void SetTransitionType(std::uint8_t component, std::uint8_t type) override;
    void SetTransitionPvwOn(std::uint8_t pvwOn) override;
    void SetFadeToBlack(Amount amount) override;
    void SetBlackPresetPhase(std::uint8_t phase) override;
    void SetBlackPresetVia(std::uint8_t via) override;

    void SetComponentFxSend(std::uint8_t component, std::uint8_t fxSend, std::uint8_t delay) override;
    void SetComponentFxReturn(std::uint8_t component, std::uint8_t fxReturn) override;
    void SetComponentVov(std::uint8_t component, std::uint8_t vovOn) override;
    void SetLoopOn(std::uint8_t loopOn) override;
    void SetLoopOn(std::uint8_t loopOn, std::uint8_t loopDelay) override;
    void SetFxSendOn(std::uint8_t fxSendOn) override;
    void SetLoopDelayTime(std::uint16_t ticks) override;
    // Reads through the state pointer without a check, so it may be called only after Connect.
    bool IsDelayActive() const override { return m_pState->temp.delayActive; }

    void SetWipeBorderOn(std::uint8_t wipeIndex, std::uint8_t borderOn) override;
    void SetWipeBorderSource(std::uint8_t wipeIndex, std::uint8_t source) override;
    void SetWipeBorderPolarityNegativ(std::uint8_t wipeIndex, std::uint8_t polarityNegativ) override;
    void SetWipeDirection(std::uint8_t wipeIndex, std::uint8_t direction) override;

    void SetPreviewMode(std::uint8_t pvwMode) override;
    void SetPermKeyPreview(std::uint8_t permKeyPvw) override;
    using CMeCtrlInterface::SetCleanFeed;
    // The using declaration above is needed because an override hides the base overloads of the
    // same name. Without it, callers holding a CDispatcher could reach only this one-argument
    // form.
    void SetCleanFeed(std::uint8_t layer) override;
    void ConfigOutput(std::uint8_t output, std::uint8_t content, std::uint8_t option) override;
    void SetVIntervalBlack(std::uint32_t bits) override;
    void SetReplaceAsyncOn(std::uint8_t on) override;
    void OnAsyncChanged() override;

    // Null until Connect has run. CMeCtrl::Find relies on that to treat a bank that is constructed
    // but not initialised as absent.
    TMeCtrlState* GetState() const override { return m_pState; }
    bool RecallState(const TMeCtrlState* state) override;
    void SetTransiInterface(CTransiInterface* transition) override;

private:
    void DriveMixer();
    void MarkSetting() { m_pState->group.Set(GroupChange::Setting); }
    void MarkSetting(MainChange change);
    // The pointer to member selects which byte of a key receives the assignment, so one routine
    // can serve several such fields, and the change flag is passed to match.
    void StoreKeyAssign(const KeyAssign& keyAssign, std::uint8_t TMeCtrlState::TKey::*side,
                        LayerChange change);
    void StoreFadeToBlack(Amount amount);
    TMeCtrlState::TWipe& MarkWipe(std::uint8_t wipeIndex, WipeChange change);
    void SetComponentVovNow(std::uint8_t component, bool on);
    void CallbackSetComponentVov(std::uint8_t component);

    // Not owned. It points to the m_state of the CMeCtrl that also contains this dispatcher. That
    // member is declared after the dispatcher and so is destroyed first: when ~CDispatcher runs,
    // the state is already gone.
    TMeCtrlState* m_pState = nullptr;
    CMeCtrl* m_pMeCtrl = nullptr;
    // Has one slot for each key, so the index runs from 0 to KEY_COUNT - 1.
    std::array<JobId, KEY_COUNT> m_vovJobs;
};

}  // namespace mixer
