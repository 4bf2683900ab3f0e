/*
 * Keeps the selected source of one aux bus and carries it between the panels, the rest of the
 * switcher and the router session. A selection enters through KwSetRouter, is limited and stored
 * in the state record, and goes from there into the answer, the crosspoint event and the session's
 * SendMessage. DriveState sends the stored source again without a new selection. Init looks the
 * session up once, so the session object has to exist before the buses are initialised.
 */
#include "mixer/devices/ext_aux_bus/ext_aux_bus_com.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"

namespace mixer {

constinit const KeywordTable<CExtAuxBusCom> CExtAuxBusCom::kwFuncAuxBusCom{
    {ExtAuxBusComKeyword::Null, Setting::None, &CExtAuxBusCom::KwNull},
    {ExtAuxBusComKeyword::SetRouter, Setting::None, &CExtAuxBusCom::KwSetRouter},
    {ExtAuxBusComKeyword::Last},
};

CExtAuxBusCom::CExtAuxBusCom()
{
    UseKeywords(kwFuncAuxBusCom);
}

bool CExtAuxBusCom::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    // A failed bind ends Init before the session lookup and the listener, so m_pRseInterface stays
    // null and the bus sends nothing to the router.
    if (!BindState(m_state, state, cdCo, "VidInp")) {
        SYSTEM_ERROR("State allocation error for module CExtAuxBus\n");
        return false;
    }
    m_pRseInterface = FindObject<CExtAuxBus>(kExtAuxBusSession);
    ASSERT_TEXT(m_pRseInterface != nullptr, "m_pRseInterface != NULL");
    Listen<&CExtAuxBusCom::EvMemoRecallListener>(SystemEvent::MemoryRecalled, this);
    return true;
}

void CExtAuxBusCom::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    ERROR_LOG("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
              msg.keyword);
}

bool CExtAuxBusCom::CheckStateDataConsistence(bool)
{
    m_state->cleared.fill(0);
    return true;
}

bool CExtAuxBusCom::SetActiveInput(std::uint8_t source)
{
    m_state->activeSource = std::min(source, kHighestSource);
    return true;
}

std::uint8_t CExtAuxBusCom::GetActiveInput() const
{
    // Limited on reading as well, because a recall writes the record directly and passes by
    // SetActiveInput: a stored 200 reads as 95.
    return std::min(m_state->activeSource, kHighestSource);
}

void CExtAuxBusCom::SetFeedbackListManually(Keyword keyword)
{
    // A keyword number beyond the table's last one is ignored, so no feedback bit is set for it.
    if (keyword.number <= GetLastKeyword()) {
        SetFeedbackBit(keyword);
    }
}

_TVideoInputNumber CExtAuxBusCom::GetVideoSource(std::uint8_t) const
{
    return _TVideoInputNumber{.input = GetActiveInput()};
}

void CExtAuxBusCom::TriggerCrosspointEvent(std::uint8_t) const
{
    Trigger(SystemEvent::AuxCrosspointChanged, m_tCdCo.cd, m_tCdCo.co, GetActiveInput());
}

void CExtAuxBusCom::DriveState()
{
    if (ASSERT_TEXT(m_pRseInterface != nullptr, "m_pRseInterface != NULL")) {
        m_pRseInterface->SendMessage(m_tCdCo.co, GetActiveInput());
    }
}

// The router reports what it switched; until then, with no-feedback set, the panels keep the old source.
void CExtAuxBusCom::KwSetRouter(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        if (const std::uint8_t source = reader.U8(); reader.Ok()) {
            SetActiveInput(source);
        }
        if (m_noFeedback != 1) {
            MarkFeedback(msg);
        }
    }
    if (msg.bfd.check) {
        // Storing the source through its own limit corrects the record itself, where
        // GetActiveInput corrects only the value it returns.
        SetActiveInput(m_state->activeSource);
        msg.result = CHK_OK;
    }
    Answer(msg, GetActiveInput());
    if (msg.bfd.drive) {
        TriggerCrosspointEvent(0);
        // The crosspoint event has gone out by now, so listeners follow the selection even when
        // the router is disabled or there is no session.
        if (m_routerEnabled == 1 && m_pRseInterface != nullptr) {
            m_pRseInterface->SendMessage(m_tCdCo.co, GetActiveInput());
        }
    }
}

int CExtAuxBusCom::SaveExtra(Block dst)
{
    if (!ASSERT(dst.size() >= sizeof(TExtAuxBusCom))) {
        return 0;
    }
    return SaveBlock(dst, BytesOf(*m_state));
}

int CExtAuxBusCom::RecallExtra(ByteSpan src, std::uint16_t)
{
    return RecallBlock(src, WritableBytesOf(*m_state), kNoFill);
}

int CExtAuxBusCom::RecallExtraFrom(ByteSpan src, std::uint16_t options, _TCmdDestObj)
{
    m_recalled = true;
    return RecallExtra(src, options);
}

void CExtAuxBusCom::EvMemoRecallListener(RecallPhase phase)
{
    // The mark has to last through the whole recall, so it is dropped only when the recall phase
    // returns to Idle.
    if (phase == RecallPhase::Idle) {
        m_recalled = false;
    }
}

bool CExtAuxBusCom::OnShowState()
{
    os::printf("active Button %x\n", GetActiveInput());
    return true;
}

}  // namespace mixer
