// The keywords of the key mode, the two sources and their coupling, the stores and the key preview.
#include "mixer/video/keyer/object/key_base.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/source_rules.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/x_video_object_msg.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/video/bank/me_timing.h"
#include "mixer/video/buses/schedule_delay.h"
#include "mixer/video/keyer/keywords/key_values.h"
#include "mixer/video/keyer/object/key_trace.h"

namespace mixer {
namespace {

using Kw = KeyKeyword;
using enum EKeyMemoRecallType;

// The values of the key-mode keyword that ask for a linear key; their low nibble is the mode.
constexpr std::uint8_t kLinearLuminance = 0x12;
constexpr std::uint8_t kLinearAdditive = 0x13;
constexpr std::uint8_t kModeNibble = 0x0F;

constexpr std::uint8_t kSecondKeyPreview = 2;

}  // namespace

void CKeyBase::ApplyKeyMode(const CVideoObjectMsg& msg)
{
    const EKeyMode before = m_state->keyMode;
    std::uint8_t value = msg.data.front();
    if (value == kLinearAdditive && !IsAmericanizedKey()) {
        value = kLinearLuminance;
    }
    const bool linear = value == kLinearLuminance || value == kLinearAdditive;
    if (!IsStepClass(msg.argumentClass)) {  // a step needs its sign
        value &= kModeNibble;
    }
    m_pActuate->BEnum(m_state->keyMode, value, msg.argumentClass, m_pKeyModeRange);

    if (m_state->keyMode == MODE_ADDITIVE) {
        m_state->keyModeDisplay = linear ? EKeyModes::LinearAdditive : EKeyModes::Additive;
    } else if (m_state->keyMode == MODE_LUMINANCE && linear) {
        SetCGorCDtoLinearLumKey();
    }
    if (IsAmericanizedKey()) {
        DetermineCoupled(CouplingReason::Recheck);
    }
    DetermineKeyMode(before);
}

// A mode that the keyer does not offer is corrected without counting against the rest of the state.
void CKeyBase::KwKeyMode(CVideoObjectMsg& msg)
{
    if (LacksValue(msg)) {
        return;
    }
    const auto afterCheck = [&] {
        msg.result = CHK_NONE;
        if (msg.bfd.checkStored) {
            return;
        }
        if (IsAmericanizedKey()) {
            DetermineCoupled(CouplingReason::Recheck);
        } else if (m_state->keyModeDisplay == EKeyModes::LinearAdditive) {
            m_state->keyModeDisplay = EKeyModes::Additive;
        } else if (m_state->keyModeDisplay == EKeyModes::LinearAdditiveModified) {
            m_state->keyModeDisplay = EKeyModes::AdditiveModified;
        }
        DetermineKeyMode();
    };
    const auto drive = [this] {
        if (IsAmericanizedKey()) {
            DriveSourcesAndKeyMode();
        } else {
            DriveKeyMode(false);
        }
    };
    if (msg.bfd.feedbackMulticast) {
        KEY_TRACE(kTraceValues, "FEEDB: AC=0x%04x | CDCO=0x%04x | kw=0x%04x par=0x%04x\n\n", AC_ANSWER,
                  m_tCdCo.Word(), msg.keyword, m_state->keyMode);
    }
    Handle(msg, Choice{m_state->keyMode, m_pKeyModeRange, MODE_LUMINANCE},
           {.set = [&] { ApplyKeyMode(msg); }, .afterCheck = afterCheck, .drive = drive});
}

// Every decision makes this feedback due, so the panels are told of changes only.
void CKeyBase::KwKeyModeDisplay(CVideoObjectMsg& msg)
{
    const bool multicast = msg.bfd.feedbackMulticast;
    if (multicast && !IsExternalFeedback()) {
        const EKeyModes sent = std::exchange(m_lastKeyModeDisplaySent, m_state->keyModeDisplay);
        msg.bfd.feedbackMulticast = sent != m_state->keyModeDisplay;
    }
    Handle(msg, Choice{m_state->keyModeDisplay, m_pKeyModeDisplayRange, EKeyModes::Luminance},
           {.settable = false, .afterCheck = [&] { msg.result = CHK_NONE; }});
    msg.bfd.feedbackMulticast = multicast;
}

SourceOptions CKeyBase::BusOptions() const
{
    return {.me = m_tCdCo.cd, .extended = false};
}

// False when the message is too short, or has been held and will come again.
bool CKeyBase::SourceIsDue(const CVideoObjectMsg& msg, SourceDelays& delays)
{
    ByteReader reader = msg.Reader();
    const auto source = reader.Read<_TVideoInputNumber>();
    if (!reader.Ok()) {
        return false;
    }

    const bool comesAgain =
        delays.preRoll->IsDelayedExecution() || (delays.dominance && delays.dominance->IsDelayedExecution());
    std::uint8_t preRoll = 0;
    if (IsSetClass(msg.argumentClass) && !comesAgain && !delays.schedule->IsTriggerExecution()) {
        const bool fill = &delays == &m_fillDelays;
        // Only a source that the selection will take is pre-rolled: the value itself may name nothing at all.
        _TVideoInputNumber taken = fill ? m_state->fillSource : m_state->keySource;
        m_pActuate->InputNumber(taken, source, msg.argumentClass, BusOptions());
        if (taken == source) {
            preRoll = SearchForExecutionDelay(taken, taken, delays.schedule.get(), fill, !fill);
        }
        delays.schedule->Trigger();
    }
    return delays.preRoll->ExecuteNow(msg, preRoll) &&
           (!delays.dominance || delays.dominance->ExecuteNow(msg));
}

bool CKeyBase::CanBeTimed(int busSlot, _TVideoInputNumber source) const
{
    CMeTiming* pcMeTiming = CMeTiming::GetInstance();
    return ASSERT_TEXT(pcMeTiming != nullptr, "pcMeTiming != NULL") &&
           pcMeTiming->DetermineMeTiming(m_tCdCo.cd, busSlot, source, true);
}

bool CKeyBase::PassesSourceCheck(_TVideoInputNumber source) const
{
    // A bus takes no extended source; asked about a plain one that no list holds, the check would complain.
    if (source.IsExtended() || GetInputListIndex(source, true, false) < 0) {
        return false;
    }
    _TVideoInputNumber checked = source;
    return m_pActuate->InputNumberCheck(checked, false, BusOptions()) == CHK_OK && checked == source;
}

// Applies the message to `source`. False when the bank cannot take the result in time.
bool CKeyBase::ResolveSource(const CVideoObjectMsg& msg, int busSlot, _TVideoInputNumber& source)
{
    return Source{source, BusOptions()}.Apply(msg, m_tCdCo) && CanBeTimed(busSlot, source);
}

// All that follows the selection itself.
void CKeyBase::FinishSourceKeyword(CVideoObjectMsg& msg, _TVideoInputNumber& source, Step drive)
{
    Handle(msg, Source{source, BusOptions()},
           {.settable = false,
            .after = [this] { DetermineKeyMode(); },
            .alsoAfter = AlsoAfter::LiveCheck,
            .drive = drive});
}

void CKeyBase::DriveSourcesAndKeyMode()
{
    DriveFillSource();
    DriveKeySource();
    DriveKeyMode(false);
}

// In the three keywords below, a key memory that is recalled reports and drives the whole keyer itself.
void CKeyBase::KwFillSource(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        if (!SourceIsDue(msg, m_fillDelays)) {
            return;
        }
        if (m_state->keyMemoryOn == 0 && IsAmericanizedKey() && m_state->coupledMode == COUPLED_MODE_SPLIT) {
            CXVideoObjectMsg(kActuateAndDrive)
                .SendByteToObject(m_tCdCo, Kw::CoupledMode, AC_ABSOLUTE, COUPLED_MODE_BUS);
        }
        if (auto source = m_state->fillSource; ResolveSource(msg, FillBusSlot(KeyerIndex()), source)) {
            ManageKeyMemory(Save);
            m_state->fillSource = source;
            DetermineCoupled(CouplingReason::FillChanged);
            SetFeedbackBit(Kw::FillSource);
            if (ManageKeyMemory(Recall)) {
                return;
            }
            DetermineKeyMode();
        }
    }
    FinishSourceKeyword(msg, m_state->fillSource, [this] { DriveSourcesAndKeyMode(); });
}

void CKeyBase::KwKeySource(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        if (!SourceIsDue(msg, m_keyDelays)) {
            return;
        }
        if (auto source = m_state->keySource; ResolveSource(msg, KeyBusSlot(KeyerIndex()), source)) {
            const bool memoryFollowsKey = !IsAmericanizedKey();
            if (memoryFollowsKey) {
                ManageKeyMemory(Save);
            }
            m_state->keySource = source;
            DetermineCoupled(CouplingReason::KeyChanged);
            SetFeedbackBit(Kw::KeySource);
            if (memoryFollowsKey && ManageKeyMemory(Recall)) {
                return;
            }
            DetermineKeyMode();
        }
    }
    // A new key source can end a self key, and with it the additive mix.
    FinishSourceKeyword(msg, m_state->keySource, [this] { DriveSourcesAndKeyMode(); });
}

void CKeyBase::KwCoupledMode(CVideoObjectMsg& msg)
{
    if (LacksValue(msg)) {
        return;
    }
    const Index value{m_state->coupledMode, COUPLED_MODE_BUS, COUPLED_MODE_BUS};
    if (msg.IsSet()) {
        const bool memoryFollowsKey = !IsAmericanizedKey();
        if (memoryFollowsKey) {
            ManageKeyMemory(Save);
        }
        value.Apply(msg, m_tCdCo);
        DetermineCoupled(CouplingReason::ModeChanged);
        if (memoryFollowsKey && ManageKeyMemory(Recall)) {
            return;
        }
        DetermineKeyMode();
    }
    Handle(msg, value, {.settable = false, .drive = [this] { DriveSourcesAndKeyMode(); }});
}

void CKeyBase::KwKeyMemorySave(CVideoObjectMsg& msg)
{
    HandleCommand(msg, [&] {
        if (msg.bfd.drive && ManageKeyMemory(Save, true)) {
            m_pCommandSender->Send(Route::Multicast, AC_ANSWER, m_tCdCo, Kw::KeyMemorySave, std::uint32_t{0});
        }
    });
}

void CKeyBase::KwKeyMemoryOn(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_state->keyMemoryOn}, {.after = [this] { ManageKeyMemory(Recall); }});
}

// The bank's transition decides on the preview; the state changes when it announces its choice.
void CKeyBase::RequestKeyPreview(const CVideoObjectMsg& msg)
{
    std::uint8_t wanted = m_state->keyPreview;
    Index{wanted, kSecondKeyPreview}.Wrapping().Apply(msg, m_tCdCo);
    const std::uint8_t concerned = wanted != 0 ? wanted : m_state->keyPreview;
    RequestPreview(concerned == kSecondKeyPreview ? KeyPreviewKind::SecondKey : KeyPreviewKind::Key,
                   wanted != 0, "KwKeyPreview");
}

void CKeyBase::KwKeyPreview(CVideoObjectMsg& msg)
{
    if (!LacksValue(msg)) {
        Handle(msg, Index{m_state->keyPreview, kSecondKeyPreview},
               {.set = [&] { RequestKeyPreview(msg); }, .drive = [this] { DrivePreview(); }});
    }
}

// On this frame the four keywords below work the fill store and the key store.
void CKeyBase::KwColorCancel1(CVideoObjectMsg& msg)
{
    if (IsMerloMf()) {
        Handle(msg, Flag{m_state->colorCancel1}, [this] { DriveFillSource(); });
    } else {
        Handle(msg, Flag{m_state->colorCancel1, true}, [this] { DriveColorCancel(); });
    }
}

void CKeyBase::KwColorCancel2(CVideoObjectMsg& msg)
{
    if (IsMerloMf()) {
        Handle(msg, Flag{m_state->colorCancel2}, [this] { DriveKeySource(); });
    } else {
        Handle(msg, Flag{m_state->colorCancel2, true}, [this] { DriveColorCancel(); });
    }
}

void CKeyBase::KwDynColorCancel(CVideoObjectMsg& msg)
{
    if (!IsMerloMf()) {
        Handle(msg, Flag{m_state->dynColorCancel}, [this] { DriveDynamicColorCancel(); });
        return;
    }
    Handle(msg, Index{m_state->frameStoreReadoutMode, StoreReadout::Field2}.Wrapping(), [this] {
        DriveKeySource();
        DriveFillSource();
    });
}

void CKeyBase::ToggleBothStores()
{
    const bool bothOn = m_state->colorCancel1 != 0 && m_state->colorCancel2 != 0;
    m_state->colorCancel1 = !bothOn;
    m_state->colorCancel2 = !bothOn;
    SetFeedbackBits({Kw::ColorCancel1, Kw::ColorCancel2});
}

void CKeyBase::KwNoiseReductionOn(CVideoObjectMsg& msg)
{
    if (!IsMerloMf()) {
        Handle(msg, Flag{m_state->noiseReductionOn, true}, [this] { DriveNoiseReduction(); });
        return;
    }
    const auto drive = [this] {
        DriveFillSource();
        DriveKeySource();
    };
    HandleCommand(
        msg, [this] { ToggleBothStores(); }, drive);
}

}  // namespace mixer
