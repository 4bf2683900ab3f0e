/*
 * Keeps one record of source, clip and gain for a bank, and lets it act only while the bank's
 * transition leaves the bus free. Messages pass the gate in ParseMessage, change the record
 * through the keyword handlers and are then driven. LayeredOnChanged keeps the two modes on which
 * the gate depends; when they change, DriveActivation informs the async detector and, if the bus
 * has become active, recalls and drives the whole record. Tally and DriveState pass the same gate.
 */
#include "mixer/video/buses/mask_bus.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/tally/async_detector.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr int kDefaultClip = 2048;
constexpr int kDefaultGain = 0;

}  // namespace

constinit const KeywordTable<CMaskBus> CMaskBus::kwFuncMaskBus{
    {MaskBusKeyword::Null, Setting::Operational, &CMaskBus::KwNull},
    {MaskBusKeyword::Input, Setting::Operational, &CMaskBus::KwInput},
    {MaskBusKeyword::Clip, Setting::Operational, &CMaskBus::KwClip},
    {MaskBusKeyword::Gain, Setting::Operational, &CMaskBus::KwGain},
};

CMaskBus::CMaskBus()
{
    UseKeywords(kwFuncMaskBus);
}

bool CMaskBus::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    InitBus(cdCo);
    // The driver must exist before the listener is registered, since an announcement can lead to
    // DriveActivation, which dereferences it.
    m_driver.emplace(cdCo);
    Listen<&CMaskBus::LayeredOnChanged>(cdCo.cd, BankEvent::LayeredOnChanged, this);
    return BindState(m_state, state, cdCo, "MaskBus");
}

void CMaskBus::ParseMessage(CVideoObjectMsg& msg)
{
    const bool onlyChecks = msg.bfd.check && !msg.bfd.drive;
    // Besides pure checks, an inactive bus also passes on keywords above its own last one, which
    // are left to the base class. A check that also asks for a drive is not a pure check and is
    // dropped.
    if (IsMaskBus() || onlyChecks || msg.keyword > GetLastKeyword()) {
        CSingleBus::ParseMessage(msg);
    } else {
        m_commandDelay.DropIfDelayed();
    }
}

void CMaskBus::KwInput(CVideoObjectMsg& msg)
{
    HandleBankSource(msg, m_state->source, BankBus::Mask, [this] { DriveMaskSource(); });
    if (msg.IsSet() && Traces()) {
        DebugPrint("MaskSource = %04x\n", m_state->source.Packed());
    }
}

void CMaskBus::KwClip(CVideoObjectMsg& msg)
{
    HandleLevel(msg, m_state->clip, kDefaultClip, "MaskCLIP");
}

void CMaskBus::KwGain(CVideoObjectMsg& msg)
{
    HandleLevel(msg, m_state->gain, kDefaultGain, "MaskGAIN");
}

void CMaskBus::HandleLevel(CVideoObjectMsg& msg, Le<std::int16_t>& level, int def, const char* label)
{
    if (Handle(msg, Analog{level, kUnipolar, def}, [this] { DriveClipGain(); }) && Traces()) {
        DebugPrint("%s   = %04x\n", label, level.Get());
    }
}

void CMaskBus::LayeredOnChanged(bool drive, bool layered, bool isNlKey3)
{
    // The comparison has to come before the members are overwritten. The bus starts inactive with
    // isNlKey3 true; an announcement of false, false with drive set is a change, and
    // DriveActivation then finds the bus active.
    const bool changed = layered != m_layered || isNlKey3 != m_isNlKey3;
    m_layered = layered;
    m_isNlKey3 = isNlKey3;
    if (changed && drive) {
        DriveActivation();
    }
}

void CMaskBus::DriveActivation()
{
    if (CAsyncDetector* async = CAsyncDetector::GetInstance(); ASSERT(async != NULL)) {
        // The detector is told in both directions, so this stands outside the test for an active
        // bus.
        async->SetMaskBusActive(m_tCdCo.cd, IsMaskBus());
    }
    if (IsMaskBus()) {
        m_driver->DriveActivateMaskBus();
        // Panels have had no answers from the inactive bus; a recall of its own state tells them all of it.
        const _TMaskBus own = *m_state;
        // The recall writes into *m_state, so it reads from a copy; otherwise source and
        // destination would be the same bytes.
        RecallExtra(BytesOf(own), 0);
        DriveState();
    }
    public_TriggerTally = true;
}

void CMaskBus::DriveState()
{
    if (IsMaskBus()) {
        DriveMaskSource();
        DriveClipGain();
    }
}

void CMaskBus::DriveMaskSource()
{
    // An extended source is neither driven nor announced as a crosspoint change, but the tally is
    // still worked out anew.
    if (!m_state->source.IsExtended()) {
        m_driver->DriveMaskSource();
        TriggerCrosspointEvent(0);
    }
    public_TriggerTally = true;
}

void CMaskBus::DriveClipGain()
{
    m_driver->DriveClipGain();
    m_driver->DriveOpcodeAndTriggerDSP();
}

void CMaskBus::TriggerCrosspointEvent(std::uint8_t /*bus*/) const
{
    Trigger(SystemEvent::BankCrosspointChanged, m_tCdCo.cd, BankBus::Mask, m_state->source);
}

void CMaskBus::MakeTally(int colour, std::uint8_t keyword)
{
    if (Traces()) {
        DebugPrint("%s->%s%s\n", GetName(), __func__, IsMaskBus() ? "" : " / disabled");
    }
    // An inactive bus does not pass tally on, so its stored source gets none through it.
    if (IsMaskBus()) {
        CSingleBus::MakeTally(colour, keyword);
    }
}

int CMaskBus::RecallExtra(ByteSpan src, std::uint16_t /*options*/)
{
    return RecallBankBus(src, WritableBytesOf(*m_state), m_state->source);
}

int CMaskBus::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    // Clip and gain are the values registered for interpolation; the source is left out.
    interpolator->BeginRegister(m_state);
    interpolator->RegisterAnalog(m_state->clip, MaskBusKeyword::Clip);
    interpolator->RegisterAnalog(m_state->gain, MaskBusKeyword::Gain);
    return interpolator->EndRegister();
}

bool CMaskBus::OnShowState()
{
    os::printf("\n------- MaskBus%x STATE -------\n", m_tCdCo.cd);
    os::printf("CLIP = %04x | GAIN = %04x | SOURCE = %08x\n", m_state->clip.Get(), m_state->gain.Get(),
               m_state->source.Packed());
    os::printf("layered = %i| isNlKey3 = %i | isMaskBus = %i\n", m_layered, m_isNlKey3, IsMaskBus());
    return true;
}

}  // namespace mixer
