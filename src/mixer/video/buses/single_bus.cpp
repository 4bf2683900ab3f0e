/*
 * Takes a source selection from a message into the state and restores it from a memory. A set
 * first passes the hold-back test; then the actuation translates the number, the bank's timing
 * check accepts or refuses it, and Handle gets the caller's drive step. Settings announcements
 * feed the same command delay that holds selections back. RecallExtraFrom marks the bus as
 * recalled, and the idle phase clears the mark.
 */
#include "mixer/video/buses/single_bus.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/video/bank/me_timing.h"
#include "mixer/video/tally/tally_walk.h"

namespace mixer {

bool ConcernsObject(const CVideoObject& object, std::uint16_t application, _TCmdDestObj meant)
{
    // The application must match even when the announcement is meant for all objects; kAllObjects
    // only lifts the test of the address.
    return application == object.GetApplication() &&
           (meant == kAllObjects || meant == object.GetCmdDestObj());
}

void CSingleBus::InitBus(_TCmdDestObj cdCo)
{
    CVideoObject::Init(cdCo);
    Listen<&CSingleBus::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    Listen<&CSingleBus::EvMemoRecallListener>(SystemEvent::MemoryRecalled, this);
}

void CSingleBus::AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    ASSERT(operationPhase > OP_CHECK_DATA_CONSISTENCE);
    if (ConcernsObject(*this, application, meant)) {
        TakeAppSettings(*settings);
    }
}

void CSingleBus::TakeAppSettings(TAppSet& settings)
{
    m_commandDelay.SetFieldDominancePreset(settings.FieldDominance);
}

void CSingleBus::EvMemoRecallListener(RecallPhase phase)
{
    if (phase == RecallPhase::Idle) {
        m_recalled = false;
    }
}

void CSingleBus::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("Keyword not supported");
    CVideoObject::OnUnsupportedKeyword(msg);
}

void CSingleBus::MakeTally(int colour, std::uint8_t /*keyword*/)
{
    if (SetTally(m_tCdCo)) {
        MakeTallyOfSource(GetVideoSource(0), colour);
    }
}

bool CSingleBus::IsHeldBack(const CVideoObjectMsg& msg, std::size_t valueSize)
{
    // The length test comes first, so a short value reaches neither the command delay nor the
    // reader. Messages that are not sets pass straight through.
    return msg.IsSet() && (msg.data.size() < valueSize || !m_commandDelay.ExecuteNow(msg));
}

void CSingleBus::HandleBankSource(CVideoObjectMsg& msg, _TVideoInputNumber& source, int bus, Step drive)
{
    if (IsHeldBack(msg, sizeof(source))) {
        return;
    }
    const auto select = [&] {
        _TVideoInputNumber wanted = source;
        // The present source is replaced only if the timing check agrees; a refused selection
        // leaves it as it was.
        m_pActuate->InputNumber(wanted, msg.Reader().Read<_TVideoInputNumber>(), msg.argumentClass,
                                {.me = m_tCdCo.cd});
        if (CMeTiming::GetInstance()->DetermineMeTiming(m_tCdCo.cd, bus, wanted, true)) {
            source = wanted;
        }
    };
    Handle(msg, Source{source}, {.set = select, .drive = drive});
}

int CSingleBus::RecallExtraFrom(ByteSpan src, std::uint16_t options, _TCmdDestObj /*memory*/)
{
    const int used = RecallExtra(src, options);
    m_recalled = true;
    return used;
}

int CSingleBus::RecallBankBus(ByteSpan src, Block state, _TVideoInputNumber& source)
{
    // The recall overwrites the whole record, so the old source is kept for the case that the
    // memory names the bank's own output. The rest of the record stays recalled.
    const _TVideoInputNumber before = source;
    const int used = RecallBlock(src, state, 0);
    if (m_pActuate->SelfSourced(m_tCdCo.cd, source.input)) {
        source = before;
    }
    return used;
}

}  // namespace mixer
