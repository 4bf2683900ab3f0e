// How a bank's transition reaches its mixer. The bridges hand over every result through the setters and
// finish with a drive; only that writes registers. A value out of range is reported and changes nothing,
// while a component that an operation has no use for is ignored. Called under the video-object lock.
#pragma once

#include "mixer/video/bank/bank_values.h"
#include "mixer/video/transition/state/transi_components.h"

#include <array>

namespace mixer {

class CTransiInterface;
struct TMeCtrlState;

class CMeCtrlInterface
{
public:
    // For each key, the keyer stage of the mixer that it occupies.
    using KeyAssign = std::array<std::uint8_t, KEY_COUNT>;

    static constexpr std::int16_t eMaxAchitectureNo = 32;

    static EMeOutput GetVideoSendOutput() { return ME_OUT_UTIL_C; }
    static EMeOutput GetKeySendOutput() { return ME_OUT_KEY; }

    virtual void Drive() = 0;
    // Also forgets what had changed.
    virtual void DriveAll(bool recalled) = 0;
    virtual void SetArchitecture(std::int16_t nArchitecture) = 0;

    virtual void SetKeyAssign(const KeyAssign& keyAssign) = 0;
    virtual void SetKeyAssignPvw(const KeyAssign& keyAssign) = 0;
    virtual void SetKeyMode(std::uint8_t component, std::uint8_t mode, std::uint8_t isAdd,
                            std::uint8_t flags) = 0;
    virtual void SetSyntheticKey(std::uint8_t keyer, std::uint8_t fill, std::uint8_t key) = 0;

    virtual void SetComponentAmount(std::uint8_t component, Amount amount) = 0;
    virtual void SetComponentAmountPvw(std::uint8_t component, Amount amount) = 0;
    virtual void SetComponentStatus(std::uint8_t component, EComponentStatus status) = 0;
    virtual void SetComponentStatusPvw(std::uint8_t component, EComponentStatus status) = 0;
    virtual void SetTransitionType(std::uint8_t component, std::uint8_t type) = 0;
    virtual void SetTransitionPvwOn(std::uint8_t pvwOn) = 0;
    virtual void SetFadeToBlack(Amount amount) = 0;
    virtual void SetBlackPresetPhase(std::uint8_t phase) = 0;
    virtual void SetBlackPresetVia(std::uint8_t via) = 0;

    virtual void SetComponentFxSend(std::uint8_t component, std::uint8_t fxSend, std::uint8_t delay) = 0;
    virtual void SetComponentFxReturn(std::uint8_t component, std::uint8_t fxReturn) = 0;
    // Switching on takes effect after the loop delay.
    virtual void SetComponentVov(std::uint8_t component, std::uint8_t vovOn) = 0;
    virtual void SetLoopOn(std::uint8_t loopOn) = 0;
    virtual void SetLoopOn(std::uint8_t loopOn, std::uint8_t loopDelay) = 0;
    virtual void SetFxSendOn(std::uint8_t fxSendOn) = 0;
    virtual void SetLoopDelayTime(std::uint16_t ticks) = 0;
    virtual bool IsDelayActive() const = 0;

    virtual void SetWipeBorderOn(std::uint8_t wipeIndex, std::uint8_t borderOn) = 0;
    virtual void SetWipeBorderSource(std::uint8_t wipeIndex, std::uint8_t source) = 0;
    virtual void SetWipeBorderPolarityNegativ(std::uint8_t wipeIndex, std::uint8_t polarityNegativ) = 0;
    virtual void SetWipeDirection(std::uint8_t wipeIndex, std::uint8_t direction) = 0;

    virtual void SetPreviewMode(std::uint8_t pvwMode) = 0;
    // One bit for each key.
    virtual void SetPermKeyPreview(std::uint8_t permKeyPvw) = 0;
    virtual void SetCleanFeed(std::uint8_t layer) = 0;
    virtual void ConfigOutput(std::uint8_t output, std::uint8_t content, std::uint8_t option) = 0;
    // Three bits for each bank of the frame.
    virtual void SetVIntervalBlack(std::uint32_t bits) = 0;
    virtual void SetReplaceAsyncOn(std::uint8_t on) = 0;
    virtual void OnAsyncChanged() = 0;

    // Only other mixers of the family have these.
    virtual void SetComponentDelayVov(std::uint8_t /*component*/, std::uint8_t /*delay*/) {}
    virtual void SetMiscFxSend(std::uint8_t /*fxSend*/) {}
    virtual void SetCleanFeed(std::uint8_t /*feed*/, std::uint8_t /*layer*/) {}
    virtual void SetConnector(std::uint8_t /*connector*/) {}
    virtual void SetLookAhead(std::uint8_t /*mode*/) {}

    virtual TMeCtrlState* GetState() const = 0;
    virtual bool RecallState(const TMeCtrlState* state) = 0;
    virtual void SetTransiInterface(CTransiInterface* transition) = 0;

protected:
    ~CMeCtrlInterface() = default;
};

}  // namespace mixer
