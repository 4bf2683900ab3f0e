// An effects processor's source, and how two processors work as a pair.
#include "mixer/video/picture/effects/mp_mont_proc.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/x_video_object_msg.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/registers/board_addresses.h"
#include "mixer/video/bank/control/me_ctrl.h"
#include "mixer/video/buses/bus_keywords.h"

#include <optional>

namespace mixer {
namespace {

constexpr std::uint8_t kKeyOutput = 2;
constexpr std::uint8_t kExtAuxOn = 1;

// The key signal that goes with an output of a bank. A background covers the whole picture.
std::optional<_TVideoInputNumber> KeyOf(_TVideoInputNumber source)
{
    // The crossbar pairs with white, a full key. A keyer output, from Key1 up to but not including
    // Key1 + kKeyersPerBank, keeps its address and only has its keyword changed to 2. Any other co
    // is logged and has no key.
    const int co = source.tCdCo.co;
    if (co == BankCo::Crossbar) {
        return _TVideoInputNumber{kWhiteInput};
    }
    if (co >= BankCo::Key1 && co < BankCo::Key1 + kKeyersPerBank) {
        source.keyword = kKeyOutput;
        return source;
    }
    ERROR_LOG("illegal co=%#x", co);
    return std::nullopt;
}

}  // namespace

void CMpMontProc::TriggerCrosspointEvent(std::uint8_t) const
{
    Trigger(SystemEvent::AuxCrosspointChanged, m_tCdCo.cd, m_tCdCo.co, m_pState->source);
}

void CMpMontProc::DriveSource()
{
    m_pcMontProcDrv->DriveSource();
    TriggerCrosspointEvent(0);
    public_TriggerTally = true;
}

// False when the value is too short.
bool CMpMontProc::TakeSource(const CVideoObjectMsg& msg, ByteSpan value)
{
    // The value is read completely before anything changes, so a short one leaves source, tally
    // and pairing as they were.
    ByteReader reader(value);
    const auto wanted = reader.Read<_TVideoInputNumber>();
    if (!reader.Ok()) {
        return false;
    }
    // This has to come before the indicator and pairing steps, which read the new source from the
    // state.
    m_pActuate->InputNumber(m_pState->source, wanted, msg.argumentClass);
    public_TriggerTally = true;
    CMeCtrl::UpdateFXIndicatorStates(m_pState->source, this);
    PairSecondProcessor();
    MarkFeedback(msg);
    return true;
}

// Passes the key of the first processor's extended source on to the second. Only kMontProc1 sends,
// so the second one, which takes the message through this same path, does not send again. A source
// without a key leaves the second as it is.
void CMpMontProc::PairSecondProcessor()
{
    if (!m_pState->source.IsExtended()) {
        return;
    }
    const std::optional<_TVideoInputNumber> key = KeyOf(m_pState->source);
    if (key && m_tCdCo == kMontProc1) {
        CXVideoObjectMsg(kActuateAndDrive).SendInputToObject(kMontProc2, Kw::Source, AC_ABSOLUTE, *key);
    }
}

void CMpMontProc::KwSource(CVideoObjectMsg& msg)
{
    // A set stops here when the command delay does not let it run now or its value is too short.
    // Otherwise TakeSource has already stored the source, hence settable = false below.
    if (msg.IsSet() && !(m_commandDelay.ExecuteNow(msg) && TakeSource(msg, msg.data))) {
        return;
    }
    Handle(msg, Source{m_pState->source}, {.settable = false, .drive = [this] { DriveSource(); }});
}

// The source with a switch before it, as an aux bus has it. Switching off means nothing here.
void CMpMontProc::KwSetExtAux(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        // The value is a switch byte followed by an input number. With 1 in front, subspan skips
        // that byte and TakeSource reads the rest; with 0 the source stays unchanged.
        std::uint8_t on = 0;
        if (!m_commandDelay.ExecuteNow(msg) || !Index{on, kExtAuxOn}.Apply(msg, m_tCdCo) || on == 0 ||
            !TakeSource(msg, msg.data.subspan(sizeof on))) {
            return;
        }
    }
    if (msg.bfd.check) {
        msg.result = Source{m_pState->source}.Check(msg.bfd.andInit);
    }
    Answer(msg, kExtAuxOn, m_pState->source);
    if (msg.bfd.drive) {
        DriveSource();
    }
}

// Another bus that switches a link which this one shares has changed this one's source too.
void CMpMontProc::EvAuxCrosspointChangedListener(std::uint8_t cd, std::uint8_t co, _TVideoInputNumber source)
{
    // Events from aux buses and from this processor's own cd count, except the one it raised
    // itself through TriggerCrosspointEvent.
    if ((cd != kAuxBusCd && cd != m_tCdCo.cd) || m_tCdCo == _TCmdDestObj{cd, co}) {
        return;
    }
    if (m_pcMontProcDrv->ExtendedInputChanged(m_pState->source, source)) {
        SetFeedbackBit(Kw::Source);
    }
}

void CMpMontProc::ForOtherProcessors(FunctionRef<void(CMpMontProc&)> action) const
{
    for (CMpMontProc* processor : pcTheInstanceArray) {
        if (processor != nullptr && processor != this) {
            action(*processor);
        }
    }
}

// Runs on each of the other processors and writes their state directly, so they do not tell the
// sender back. Coupling copies the sender's position; uncoupling leaves it alone. KwCoupled does
// the driving.
void CMpMontProc::SetCoupled(std::uint8_t coupled, const CMpMontProc& from)
{
    m_pState->coupled = coupled;
    SetFeedbackBit(Kw::Coupled);
    if (coupled != 0) {
        m_pState->positionOn = from.m_pState->positionOn;
        m_pState->positionH = from.m_pState->positionH;
        m_pState->positionV = from.m_pState->positionV;
        SetFeedbackBits({Kw::PositionOn, Kw::PositionH, Kw::PositionV});
    }
}

void CMpMontProc::KwCoupled(CVideoObjectMsg& msg)
{
    const auto tellOthers = [this] {
        ForOtherProcessors([this](CMpMontProc& other) { other.SetCoupled(m_pState->coupled, *this); });
    };
    const auto driveOthers = [this] {
        if (m_pState->coupled != 0) {
            ForOtherProcessors([](CMpMontProc& other) { other.m_pcMontProcDrv->Drive(); });
        }
    };
    Handle(msg, Flag{m_pState->coupled}, {.after = tellOthers, .drive = driveOthers});
}

}  // namespace mixer
