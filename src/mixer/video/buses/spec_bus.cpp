/*
 * Runs a special bus from its state record: a selection or DriveState leads to DriveSpecSource,
 * which switches the hardware, announces the crosspoint and applies both corrections for the
 * source. The two buses share this code and differ by their address, which picks the bus number
 * and the correction bus. Init must come before any drive, since it creates the driver and finds
 * the correction objects. Later changes of an input's correction arrive by event and reapply only
 * the corrections.
 */
#include "mixer/video/buses/spec_bus.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/picture/correction/bus_correction.h"
#include "mixer/video/picture/correction/rgb_bus_correction.h"
#include "platform/io/console.h"

namespace mixer {

constinit const KeywordTable<CSpecBus> CSpecBus::kwFuncSpecBus{
    {SpecBusKeyword::Null, Setting::Operational, &CSpecBus::KwNull},
    {SpecBusKeyword::Input, Setting::Operational, &CSpecBus::KwInput},
    {SpecBusKeyword::Spare, Setting::Operational},
};

CSpecBus::CSpecBus()
{
    UseKeywords(kwFuncSpecBus);
}

bool CSpecBus::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    InitBus(cdCo);
    const bool stored = BindState(m_state, state, cdCo, "SpecBus");
    // The driver keeps a reference to this source, so the record must be bound first; a driver
    // created earlier would go on reading m_unstored.
    m_driver.emplace(cdCo, m_state->source);
    m_pcBusCorrection = FindObject<CBusCorrection>({cdCo.cd, kBusCorrectionCo});
    ASSERT_TEXT(m_pcBusCorrection != nullptr, "m_pcBusCorrection != NULL");
    // A bank may run without RGB correction.
    m_pcRgbBusCorrection = FindObject<CRgbBusCorrection>({cdCo.cd, kRgbBusCorrectionCo});
    Listen<&CSpecBus::UpdateInputCorrection>(SystemEvent::InputCorrectionChanged, this);
    return stored;
}

bool CSpecBus::CheckStateDataConsistence(bool /*correct*/)
{
    if (!ASSERT_TEXT(m_pcBusCorrection != nullptr, "m_pcBusCorrection != NULL")) {
        return false;
    }
    // A missing correction entry for this bus counts as inconsistent, just like a missing
    // correction object.
    return m_pcBusCorrection->GiveBusCorrectionPtr(CorrectionBus()) != nullptr;
}

int CSpecBus::BusInBank() const
{
    return IsFirst() ? BankBus::Special1 : BankBus::Special2;
}

void CSpecBus::KwInput(CVideoObjectMsg& msg)
{
    HandleBankSource(msg, m_state->source, BusInBank(), [this] { DriveSpecSource(); });
}

int CSpecBus::RecallExtra(ByteSpan src, std::uint16_t /*options*/)
{
    return RecallBankBus(src, WritableBytesOf(*m_state), m_state->source);
}

void CSpecBus::TriggerCrosspointEvent(std::uint8_t /*bus*/) const
{
    // The event carries the bus's number within the bank. The argument is ignored, which is why
    // DriveSpecSource can pass 0.
    Trigger(SystemEvent::BankCrosspointChanged, m_tCdCo.cd, BusInBank(), m_state->source);
}

void CSpecBus::DriveSpecSource()
{
    // An extended source is neither switched nor announced here and gets no correction; the tally
    // request follows in either case.
    if (!m_state->source.IsExtended()) {
        m_driver->DriveSpecSource();
        TriggerCrosspointEvent(0);
        DriveColCorrection();
        DriveRgbBusCorrection();
    }
    public_TriggerTally = true;
}

void CSpecBus::DriveColCorrection()
{
    if (m_pcBusCorrection != nullptr &&
        !m_pcBusCorrection->ApplyCorrection(CorrectionBus(), m_state->source)) {
        SYSTEM_ERROR("unable to drive SpecBus color correction\n");
    }
}

void CSpecBus::DriveRgbBusCorrection()
{
    if (m_pcRgbBusCorrection != nullptr &&
        !m_pcRgbBusCorrection->ApplyCorrection(CorrectionBus(), m_state->source)) {
        SYSTEM_ERROR("unable to drive PGM RGB color correction\n");
    }
}

void CSpecBus::UpdateInputCorrection(std::uint8_t cd, std::uint8_t co, CorrectionChange change)
{
    // Only a change of the input now on this bus matters. With input 5 selected, an announcement
    // for co 6 ends here, while one for co 5 that includes both kinds drives both corrections.
    if (cd != Cd::Input || co != m_state->source.input) {
        return;
    }
    if (Includes(change, CorrectionChange::ProcAmp)) {
        DriveColCorrection();
    }
    if (Includes(change, CorrectionChange::Rgb)) {
        DriveRgbBusCorrection();
    }
}

bool CSpecBus::OnShowState()
{
    os::printf("\n------- SpecBus%x STATE -------\n", m_tCdCo.cd);
    os::printf("SOURCE = %08x\n", m_state->source.Packed());
    return true;
}

}  // namespace mixer
