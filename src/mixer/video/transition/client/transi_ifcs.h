// How other objects reach a bank's transition without knowing its classes: they ask the transition object's
// GetInterface for one of these by its kInterfaceId. Called under the video-object lock.
#pragma once

#include "mixer/video/bank/bank_values.h"
#include "mixer/video/transition/resources/transi_dve_ifc.h"

namespace mixer {

class CVideoObjectMsg;

// For aux buses and DVx channels that take sources out of the bank.
class CDveTransiIfc
{
public:
    static constexpr int kInterfaceId = 0x1ED377;

    virtual ~CDveTransiIfc() = default;

    // Marks the streams that the bank can send as valid.
    virtual bool CheckFxStream(FxStreams streams) = 0;
    // An empty list is ignored unless it comes from the DVx channel that the bank has selected.
    virtual bool CheckFxStream(FxStreams streams, std::uint8_t receiverCo) = 0;
    // Sends those with an action, and tells the first stream on which bank output they leave.
    virtual bool SetFxStream(FxStreams streams, std::uint8_t mode) = 0;
    virtual void SetFxStream(FxStreams streams) = 0;
    virtual void CheckAndSetFxStream(FxStreams streams) = 0;
    virtual bool GetMeOutputKey() const = 0;
    virtual bool GetMeOutputVideo() const = 0;
    virtual void NewEffectLoaded() = 0;
};

// For the bank's transform engine.
class CVovTransiIfc
{
public:
    static constexpr int kInterfaceId = 0x2F090F;

    virtual ~CVovTransiIfc() = default;

    virtual void newVOVEffectLoaded() = 0;
    virtual void SetChannelPriority(const CChannelList* list) = 0;
    virtual void TallyStatus(const CTallyStatus* status) = 0;
};

// For the bank that a half bank is coupled to.
class CHalfMeCoupleIfc
{
public:
    static constexpr int kInterfaceId = 0x5BDC75;

    virtual ~CHalfMeCoupleIfc() = default;

    virtual void Cut(CVideoObjectMsg& msg) = 0;
    virtual void Fader(CVideoObjectMsg& msg) = 0;
    virtual void StartAuto(CVideoObjectMsg& msg) = 0;
    virtual void TransPvw(CVideoObjectMsg& msg) = 0;
    virtual void TransMethod(CVideoObjectMsg& msg) = 0;
    virtual void TransitionType(CVideoObjectMsg& msg) = 0;
    virtual void TransitionType(std::uint8_t masterType, std::uint8_t backgroundType) = 0;
    virtual bool CheckPvwPossible() = 0;
    virtual void SetCoupledPreview(EPvwMode mode, bool on) = 0;
    virtual bool IsSetMethodPossible(std::uint8_t method) = 0;
    virtual bool IsBgndNTB() = 0;
    virtual void SetBgndNTB(bool on) = 0;
};

}  // namespace mixer
