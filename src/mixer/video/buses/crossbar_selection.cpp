// The way of a program or preset selection: pre-roll, hold, dominant field, validation.
#include "mixer/video/buses/crossbar.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/messaging/x_video_object_msg.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/system/system.h"
#include "mixer/video/bank/me_timing.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/sources/video_input.h"
#include "mixer/video/transition/object/transi.h"

namespace mixer {
namespace {

constexpr std::uint8_t kKey3Co = BankCo::Key1 + 2;
constexpr std::uint8_t kKey4Co = BankCo::Key1 + 3;

// The background buses cannot show the output of a single bank object.
_TVideoInputNumber WithoutExtension(_TVideoInputNumber source)
{
    return source.IsExtended() ? _TVideoInputNumber{kWhiteInput} : source;
}

// Nothing for a source without an input object.
std::optional<EVideoInputNumber> RealInputOf(_TVideoInputNumber source)
{
    const CVideoInput* input = FindVideoInput(source.input);
    if (input == nullptr) {
        return std::nullopt;
    }
    return input->IsVirtualInput() ? input->GetRealInput() : source.input;
}

// The bank that the old rack types give up to extend the downstream keyers of the program/preset bank.
std::uint8_t DskExtensionBank(int rackType)
{
    constexpr std::array kByRackType{Cd::ME3, Cd::ME1, Cd::ME3, Cd::ME1};
    // Types 0 and 2 give ME3, types 1 and 3 give ME1. The range test guards the index against
    // other numbers.
    return rackType >= 0 && rackType < static_cast<int>(kByRackType.size()) ? kByRackType[rackType] : kNoBank;
}

}  // namespace

// The length tells the forms apart. With the 4-byte source number, 1 byte is a short source, 2
// bytes a short source with the button state, 4 bytes a full source and 5 bytes a full source with
// the button state. Only bit 0 of the button byte counts.
std::optional<CCrossbar::Request> CCrossbar::ReadRequest(const CVideoObjectMsg& msg)
{
    if (msg.data.empty()) {
        return std::nullopt;
    }
    ByteReader reader = msg.Reader();
    Request request;
    const bool longForm = reader.Remaining() >= sizeof(_TVideoInputNumber);
    request.source = longForm ? reader.Read<_TVideoInputNumber>() : _TVideoInputNumber{reader.U8()};
    if (reader.Remaining() == 1) {
        request.hold = (reader.U8() & 1) != 0;
    }
    return request;
}

void CCrossbar::HandleSource(CVideoObjectMsg& msg, Side side)
{
    if (msg.IsSet()) {
        const std::optional<Request> request = ReadRequest(msg);
        // A selection that is not due leaves before the check, the answer and the drive, so none
        // of them acts on a source that has not been switched yet.
        if (!request || !IsDue(msg, side, *request)) {
            return;
        }
        Switch(msg, side, request->source);
    }
    if (msg.bfd.check) {
        CheckSource(msg, side);
    }
    Answer(msg, m_state->source[side]);
    if (msg.bfd.drive) {
        DriveBus(side);
    }
}

// False for a selection that has to wait, and for the release of a held button, which selects nothing.
bool CCrossbar::IsDue(CVideoObjectMsg& msg, Side side, const Request& request)
{
    Bus& bus = m_buses[side];
    // True only for an explicit release: a request without a button byte has an empty optional,
    // which does not equal false.
    if (request.hold == false) {
        bus.hold = false;
        return false;
    }
    // Pre-roll comes before the field delay, so that the dominant field is awaited only once the
    // source is ready. Preset selections need no pre-roll.
    if (side == kProgram && !PreRollIsOver(msg, request)) {
        return false;
    }
    // A release has already returned above, so a value here means the button is down. A delayed
    // run must not set the hold again, since the button may have been released meanwhile.
    if (request.hold && !bus.fieldDelay.IsDelayedExecution()) {
        bus.hold = true;
    }
    return bus.fieldDelay.ExecuteNow(msg);
}

bool CCrossbar::PreRollIsOver(CVideoObjectMsg& msg, const Request& request)
{
    // Tells a message that has its pre-roll behind it, coming back from either delay or from the
    // trigger list, from a new one. Without this test the returning message would start another
    // pre-roll.
    const bool preRolled = m_preRollDelay.IsDelayedExecution() ||
                           m_buses[kProgram].fieldDelay.IsDelayedExecution() ||
                           m_preRollList.IsTriggerExecution();
    std::uint8_t delay = 0;
    if (m_preRollEnabled && !preRolled) {
        // A selection that will be refused asks for no delay and goes on to Switch, which leaves
        // the bus as it is.
        if (const auto source = NewProgramSource(msg, request.source)) {
            delay = SearchForExecutionDelay(*source, &m_preRollList);
            m_preRollList.Trigger();
        }
    }
    // The button may be up again by the time of the switch, and then nothing would release the hold.
    if (delay != 0 && request.hold) {
        // Cuts off the button byte, so 5 bytes become 4 and 2 become 1, and ReadRequest finds no
        // button state when the message returns.
        msg.data = msg.data.first(msg.data.size() - 1);
    }
    return m_preRollDelay.ExecuteNow(msg, delay);
}

std::uint8_t CCrossbar::SearchForExecutionDelay(_TVideoInputNumber source, CScheduleDelay* list)
{
    // Returns before the caller's list is touched.
    if (!m_preRollEnabled) {
        return 0;
    }
    list->InsertSource(source);
    if (Traces(1)) {
        DebugPrint("\n%s: pre-roll for source %08x: ", GetName(), source.Packed());
        list->Show();
    }
    return list->GetDelay();
}

SourceOptions CCrossbar::OptionsFor(const CVideoObjectMsg& msg, Side side) const
{
    // Each bus of each bank has its own substitution table. Trial, switch and check all take their
    // options from here, so they agree on the substitute.
    const SubstitutionBus table = side == kProgram ? SubstitutionBus::Program : SubstitutionBus::Preset;
    return {.me = m_tCdCo.cd, .substitute = msg.bfd.substitute, .table = {m_tCdCo.cd, table}};
}

_TVideoInputNumber CCrossbar::SourceAfter(const CVideoObjectMsg& msg, Side side,
                                          _TVideoInputNumber value) const
{
    // The actuator works on a copy, so a selection can be computed without changing the bus.
    // NewProgramSource relies on this.
    _TVideoInputNumber source = m_state->source[side];
    return m_pActuate->InputNumber(source, value, msg.argumentClass, OptionsFor(msg, side));
}

// What the message will put on air; nothing if it will be refused.
std::optional<_TVideoInputNumber> CCrossbar::NewProgramSource(const CVideoObjectMsg& msg,
                                                              _TVideoInputNumber value) const
{
    const _TVideoInputNumber source = SourceAfter(msg, kProgram, value);
    if (msg.bfd.substitute) {
        // The value needs the same substitution as the source, or a substituted source would
        // differ from it below and look refused.
        m_pActuate->SubstituteSource(value, OptionsFor(msg, kProgram).table);
    }
    // The actuator refuses by keeping the present source, but that one may also be selected again.
    const bool selected = IsSetClass(msg.argumentClass) ? source == value : source != GetPgmSource();
    if (!selected || !Accepts(kProgram, source)) {
        return std::nullopt;
    }
    return WithoutExtension(source);
}

void CCrossbar::Switch(const CVideoObjectMsg& msg, Side side, _TVideoInputNumber value)
{
    // A refused source leaves the bus unchanged, but the steps below still run and the feedback
    // bit is still set.
    const _TVideoInputNumber source = SourceAfter(msg, side, value);
    if (Accepts(side, source)) {
        ActuateInput(side, source);
    }
    CheckOptionPpDskExtension();
    if (side == kProgram) {
        // Both calls read the program source from the state, so they must follow ActuateInput and
        // the extension check, which may replace it.
        ProcCrosspointChanged();
        FollowWithKey3();
    } else if (!m_layeredOn && m_tCdCo.cd != Cd::PP) {
        m_driver->DriveKey4FillSource({m_tCdCo.cd, kKey4Co}, value.input);
    }
    SetFeedbackBit(msg.keyword);
}

void CCrossbar::CheckSource(CVideoObjectMsg& msg, Side side)
{
    CheckOptionPpDskExtension();
    msg.result = m_pActuate->InputNumberCheck(m_state->source[side], msg.bfd.andInit, OptionsFor(msg, side));
    if (msg.bfd.checkStored) {
        return;
    }
    // Runs the stored source through ActuateInput again, which turns an extended source into white
    // and renews realInput. A check of stored data stops before this and leaves the running bus
    // alone.
    ActuateInput(side, m_state->source[side]);
    if (side == kProgram) {
        ProcCrosspointChanged();
    } else if (!m_layeredOn && msg.bfd.andInit) {
        m_driver->DriveKey4FillSource({m_tCdCo.cd, kKey4Co}, GetPstSource().input);
    }
}

// Whether the banks can still be put in an order with that source on the bus.
bool CCrossbar::Accepts(Side side, _TVideoInputNumber source) const
{
    // Judges the source in the form ActuateInput would store, so an extended one is tested as
    // white. A source without an input object is refused before the bank timing is asked.
    const std::optional<EVideoInputNumber> real = RealInputOf(WithoutExtension(source));
    return real && CMeTiming::GetInstance()->DetermineMeTiming(m_tCdCo.cd, side, {*real}, true);
}

void CCrossbar::ActuateInput(Side side, _TVideoInputNumber source)
{
    // The selected source and the real input behind it change together or not at all. The bank
    // timing is not tested here; a caller that needs that calls Accepts first.
    source = WithoutExtension(source);
    if (const std::optional<EVideoInputNumber> real = RealInputOf(source)) {
        m_state->source[side] = source;
        m_buses[side].realInput = *real;
    }
}

void CCrossbar::CheckOptionPpDskExtension()
{
    // The bank given up for the extension has both buses tied to fixed inputs. This runs after a
    // selection, a check or a recall has set a source, and so overrides it. With rack type 0 it
    // acts on the crossbar of ME3 only.
    if (!CSystem::GetInstance()->GetSysOptionPpDskExtension() ||
        m_tCdCo.cd != DskExtensionBank(CSysConfig::GetInstance()->GetMfRackType())) {
        return;
    }
    ActuateInput(kProgram, {IN_PROGRAM_PP});
    ActuateInput(kPreset, {IN_PREVIEW_PP});
}

void CCrossbar::ProcCrosspointChanged()
{
    if (ASSERT_TEXT(m_transi != nullptr, "m_pcTransi != NULL")) {
        m_transi->ProcCrosspointChanged(m_tCdCo.cd, kProgram, static_cast<int>(GetPgmSource().Packed()));
    }
}

void CCrossbar::FollowWithKey3()
{
    const _TCmdDestObj key3{m_tCdCo.cd, kKey3Co};
    // The key object is looked up only if key 3 has to follow, so in the other modes its absence
    // raises no assertion.
    if (m_layeredOn || m_nonLayeredKey3 || !ASSERT(FindObject<CVideoObject>(key3) != nullptr)) {
        return;
    }
    CXVideoObjectMsg(kActuateAndDrive)
        .SendInputToObject(key3, KeyKeyword::FillSource, AC_ABSOLUTE, GetPgmSource());
}

bool CCrossbar::IsCoupledModeValid(std::uint8_t mode, std::uint8_t /*bank*/)
{
    switch (mode) {
    case HALF_ME_DOWNSTREAM:
    case HALF_ME_PARALLEL:
    case HALF_ME_MOVES_ONLY:
        // The preset source is tried on the program bus as well, because a transition brings it
        // there. One acceptable source is enough.
        return Accepts(kProgram, GetPgmSource()) || Accepts(kProgram, GetPstSource());
    case HALF_ME_UPSTREAM:
        return Accepts(kProgram, {IN_PROGRAM_HALF_BANK}) || Accepts(kPreset, {IN_PREVIEW_HALF_BANK});
    default:
        return false;
    }
}

}  // namespace mixer
