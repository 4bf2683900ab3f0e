// How an aux bus gets its sources, and how they reach the crosspoint.
#include "mixer/video/buses/aux_crosspoint.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/video/buses/crosspoint_changed.h"
#include "mixer/video/buses/led_diagnosis.h"
#include "mixer/video/transition/client/transi_ifcs.h"

#include <algorithm>

namespace mixer {
namespace {

// Selects what an aux bus shows and takes it to the hardware. The list in ptAuxCrsp has the main
// source first, with extNum entries in use; m_streams holds the matching streams while a bank's
// effects output is on the bus. Messages and direct calls change the list first, then DriveSetAux
// goes through DriveCrosspoint, which either hands streams to the bank or drives a plain source. A
// permanent input blocks selections through SourceLocked, and m_driving turns away direct calls
// that come back while the bus is being driven.
constexpr _TVideoInputNumber kNone = TAuxCrspEnvironment::kNoPermanentInput;

bool IsAvailable(_TVideoInputNumber source)
{
    return CSysConfig::GetInstance()->VideoInputAvailable(source);
}

// The check may change the number it is given, so it works on a copy; a number that it would
// replace counts as unfit.
bool CanBePermanent(_TVideoInputNumber source)
{
    _TVideoInputNumber checked = source;
    return CActuate::GetInstance()->InputNumberCheck(checked, false) == CHK_OK && checked == source;
}

// The transition of a bank, as far as it takes effects streams.
CDveTransiIfc* FindStreamBank(std::uint8_t cd)
{
    auto* transi = cd < kBankCount ? FindObject<CVideoObject>({cd, BankCo::Transi}) : nullptr;
    return transi != nullptr ? static_cast<CDveTransiIfc*>(transi->GetInterface(CDveTransiIfc::kInterfaceId))
                             : nullptr;
}

}  // namespace

// Writes through this view land in the state. A stored extNum beyond the array is cut to the
// array's size here.
std::span<_TVideoInputNumber> CAuxCrosspoint::Sources() const
{
    return std::span(ptAuxCrsp->source)
        .first(std::min<std::size_t>(ptAuxCrsp->extNum, ptAuxCrsp->source.size()));
}

_TVideoInputNumber CAuxCrosspoint::getVideoSourceExt(std::size_t index) const
{
    return index < ptAuxCrsp->source.size() ? ptAuxCrsp->source[index] : _TVideoInputNumber{};
}

// A refusal also drops a delayed command, so asking has an effect of its own.
bool CAuxCrosspoint::RefusesSelection()
{
    const bool refuses = SourceLocked || (IsCoupled() && ptAuxCrspApp->CoupleMode == kFollowOnly);
    if (refuses) {
        m_commandDelay.DropIfDelayed();
    }
    return refuses;
}

void CAuxCrosspoint::KwSetAux(CVideoObjectMsg& msg)
{
    // Only a set can be refused; a check, an answer or a drive goes on even when the bus is
    // locked.
    if ((msg.IsSet() && RefusesSelection()) || IsHeldBack(msg, sizeof(_TVideoInputNumber))) {
        return;
    }
    const auto selected = [this] {
        ptAuxCrsp->extNum = 1;
        DveBusActuate();
    };
    const auto drive = [this] {
        DriveSetAux(Streams::Release);
        DriveColCorrection();
    };
    Handle(msg, Source{MainSource()},
           {.settable = !msg.IsSet() || CheckOptionAuxOk(), .after = selected, .drive = drive});
}

// The order matters: the check can change extNum and the sources, and both the answer and the
// drive use them afterwards. The answer carries just the entries in use.
void CAuxCrosspoint::KwSetExtAux(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && !ApplySourceList(msg)) {
        return;
    }
    if (msg.bfd.check) {
        msg.result = CheckSourceList(msg.bfd.andInit);
    }
    Answer(msg, getVideoSourceNum(), BytesOf(ptAuxCrsp->source).first(Sources().size_bytes()));
    if (msg.bfd.drive) {
        DriveSetAux(Streams::Use);
        DriveColCorrection();
    }
}

std::optional<CAuxCrosspoint::SourceList> CAuxCrosspoint::ReadSourceList(const CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    SourceList list{.count = reader.U8()};
    // Tested before the loop, so that the count cannot take it past the array.
    if (list.count == 0 || list.count > list.source.size()) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < list.count; ++index) {
        list.source[index] = reader.Read<_TVideoInputNumber>();
    }
    // A count of 3 with bytes for only two sources ends here without a list.
    return reader.Ok() ? std::optional(list) : std::nullopt;
}

// False ends the handler.
bool CAuxCrosspoint::ApplySourceList(const CVideoObjectMsg& msg)
{
    std::optional<SourceList> list = ReadSourceList(msg);
    if (RefusesSelection() || !list || !m_commandDelay.ExecuteNow(msg)) {
        return false;
    }
    if (!CheckInputStream(*list)) {
        // There is no such bank: the first source goes through as a plain SetAux, which does its
        // own answering and driving, so this handler stops.
        CVideoObjectMsg single(msg);
        single.keyword = Keyword(AuxKeyword::SetAux);
        single.command = {};
        single.data = BytesOf(list->source.front());
        ParseMessage(single);
        return false;
    }
    // The bank can send none of the streams; the stored list stays as it is.
    if (list->count == 0) {
        return false;
    }
    ptAuxCrsp->extNum = static_cast<std::uint8_t>(list->count);
    if (CheckOptionAuxOk()) {
        for (std::size_t index = 0; index < list->count; ++index) {
            m_pActuate->InputNumber(ptAuxCrsp->source[index], list->source[index], msg.argumentClass);
        }
        if (!m_banksHaveFxLinks) {
            DveBusActuate();
        }
    }
    MarkFeedback(msg);
    return true;
}

int CAuxCrosspoint::CheckSourceList(bool init)
{
    // With a count of 0 the loop below would leave even the main source unchecked.
    if (ptAuxCrsp->extNum == 0 || ptAuxCrsp->extNum > kMaxStreams) {
        ptAuxCrsp->extNum = 1;
    }
    int result = CHK_OK;
    for (_TVideoInputNumber& source : Sources()) {
        result = m_pActuate->InputNumberCheck(source, init);
    }
    return result;
}

// Reduces a list that begins with a bank's object to what that bank can send. False when there is no such
// bank.
bool CAuxCrosspoint::CheckInputStream(SourceList& list)
{
    if (!list.source.front().IsExtended()) {
        return true;
    }
    CDveTransiIfc* bank = FindStreamBank(list.source.front().tCdCo.cd);
    if (bank == nullptr) {
        m_streamCount = 0;
        return false;
    }
    // Loaded as not valid, so that just the streams which the bank accepts pass the filter below.
    LoadStreams(std::span(list.source).first(list.count), false);
    bank->CheckFxStream(StreamsInUse());

    // Closes the gaps in both lists: of three streams with the middle one invalid, the third moves
    // to index 1 and the count becomes 2. Writing never overtakes reading, and m_streamCount keeps
    // its old value until the loop is done.
    list.count = 0;
    for (const CFxStream stream : StreamsInUse()) {
        if (stream.GetValid()) {
            list.source[list.count] = stream.GetInput();
            m_streams[list.count++] = stream;
        }
    }
    m_streamCount = list.count;
    return true;
}

// `valid` is true for a list that the bus takes over as it stands and false for one that a bank
// must still judge. Sources beyond the size of m_streams are left out.
void CAuxCrosspoint::LoadStreams(std::span<const _TVideoInputNumber> sources, bool valid)
{
    m_streamCount = std::min(sources.size(), m_streams.size());
    for (std::size_t index = 0; index < m_streamCount; ++index) {
        CFxStream& stream = m_streams[index];
        stream.Clear();
        stream.SetInput(sources[index]);
        stream.SetAction(true);
        stream.SetValid(valid);
    }
}

void CAuxCrosspoint::KwPermanentInput(CVideoObjectMsg& msg)
{
    if (IsHeldBack(msg, sizeof(_TVideoInputNumber)) || (msg.IsSet() && !ApplyPermanentInput(msg))) {
        return;
    }
    _TVideoInputNumber& permanent = ptAuxCrspEnv->permanentInput;
    // A check with init removes the permanent input; a plain check accepts that there is none.
    if (msg.bfd.check && msg.bfd.andInit) {
        permanent = kNone;
        msg.result = CHK_INIT_OK;
    } else if (msg.bfd.check) {
        msg.result = permanent == kNone ? CHK_OK : m_pActuate->InputNumberCheck(permanent, false);
    }
    Answer(msg, permanent);
    if (msg.bfd.drive) {
        DriveSetAux(Streams::Release);
    }
}

// False when nothing has changed.
bool CAuxCrosspoint::ApplyPermanentInput(const CVideoObjectMsg& msg)
{
    _TVideoInputNumber& permanent = ptAuxCrspEnv->permanentInput;
    const _TVideoInputNumber before = permanent;
    if (msg.argumentClass == AC_ABSOLUTE) {
        const auto wanted = msg.Reader().Read<_TVideoInputNumber>();
        // An unfit number is stored as none, which ends the lock once it is enforced.
        permanent = CanBePermanent(wanted) ? wanted : kNone;
    }
    if (CheckOptionAuxOk()) {
        if (permanent == before) {
            return false;
        }
        EnforcePermanentInput();
        AnnounceEnvSettings(true);
    }
    MarkFeedback(msg, {AuxKeyword::PermanentInput, AuxKeyword::SetAux});
    return true;
}

// Sets the lock from the permanent input. A fit one becomes the only source, and the bus's user is
// told; otherwise the entry is cleared and the bus keeps its present source, now free to be
// changed.
void CAuxCrosspoint::EnforcePermanentInput()
{
    SourceLocked = CanBePermanent(ptAuxCrspEnv->permanentInput);
    if (!SourceLocked) {
        ptAuxCrspEnv->permanentInput = kNone;
        return;
    }
    // A plain source that is already on the bus keeps its bytes, so that a start leaves a stored state as it
    // was.
    if (!(MainSource() == ptAuxCrspEnv->permanentInput)) {
        MainSource() = ptAuxCrspEnv->permanentInput;
    }
    ptAuxCrsp->extNum = 1;
    DveBusActuate();
}

// False when the frame has neither that source nor the present one, which leaves black.
bool CAuxCrosspoint::TakeMainSource(_TVideoInputNumber source)
{
    // Worked out before MainSource() is overwritten, since the present source counts as a
    // fallback.
    const bool available = IsAvailable(source) || IsAvailable(MainSource());
    _TVideoInputNumber taken = source;
    m_pActuate->CheckVideoInputOptions(taken, MainSource());
    MainSource() = taken;
    return available;
}

void CAuxCrosspoint::SetAuxCrsp(_TVideoInputNumber source)
{
    // DriveSetAux raises its triggers while m_driving is set; a listener that selects a source
    // from there is ignored instead of starting a second drive inside the first.
    if (SourceLocked || m_driving) {
        return;
    }
    TakeMainSource(source);
    ptAuxCrsp->extNum = 1;
    LoadStreams(Sources(), true);
    // With no streams, Streams::Use drives the main source as a plain one.
    if (!source.IsExtended()) {
        m_streamCount = 0;
    }
    DriveSetAux(Streams::Use);
    SetFeedbackBit(AuxKeyword::SetAux);
}

void CAuxCrosspoint::SetExtAuxCrsp(_TVideoInputNumber source, std::span<const _TVideoInputNumber> further)
{
    if (SourceLocked || m_driving) {
        return;
    }
    if (!TakeMainSource(source)) {
        SYSTEM_ERROR("invalid input detected on AUX bus\n");
    }
    ptAuxCrsp->extNum = 1;
    // The main source and the further ones must fit in kMaxStreams together; a longer list is
    // dropped whole. An unavailable source leaves an empty entry, so the ones after it keep their
    // places.
    if (further.size() < kMaxStreams) {
        for (const _TVideoInputNumber next : further) {
            ptAuxCrsp->source[ptAuxCrsp->extNum++] = IsAvailable(next) ? next : _TVideoInputNumber{};
        }
    }
    LoadStreams(Sources(), true);
    DriveSetAux(Streams::Use);
    SetFeedbackBit(AuxKeyword::SetExtAux);
}

void CAuxCrosspoint::DriveState()
{
    // An environment put in place whole is driven without a state check, and may bring or end the lock.
    if (CheckOptionAuxOk()) {
        EnforcePermanentInput();
    }
    if (!MainSource().IsExtended()) {
        DriveSetAux(Streams::Release);
    } else if (FindStreamBank(MainSource().tCdCo.cd) != nullptr) {
        // The streams are rebuilt from the stored list. For an extended source whose bank is not
        // found, nothing is driven.
        LoadStreams(Sources(), true);
        DriveSetAux(Streams::Use);
    }
}

void CAuxCrosspoint::DriveSetAux(Streams streams)
{
    m_driving = true;
    DriveCrosspoint(streams);
    if (ptAuxCrsp->extNum <= kMaxStreams) {
        for (const _TVideoInputNumber source : Sources()) {
            CCrosspointChanged::GetInstance()->VideoCrosspointChanged(m_tCdCo, eVideoCpChangedBusExt::None,
                                                                      source);
        }
    }
    public_TriggerTally = true;
    ThrowTrigger();
    m_driving = false;
    ToggleDiagnosisLed(DiagnosisLed::Aux);
}

void CAuxCrosspoint::DriveCrosspoint(Streams streams)
{
    // Only a bank's output is a bank's stream: the cd of a plain source names no bank. A bus whose main
    // source is a plain one, while its streams are still a bank's, hands those back to the bank and shows its
    // source.
    const bool streaming =
        m_banksHaveFxLinks && m_streamCount != 0 && m_streams.front().GetInput().IsExtended();
    CDveTransiIfc* bank = streaming ? FindStreamBank(m_streams.front().GetInputCd()) : nullptr;
    if (bank != nullptr && streams == Streams::Use && MainSource().IsExtended()) {
        // The bank gets the streams first, then the bus is switched to the output that the first
        // stream names.
        bank->SetFxStream(StreamsInUse(), m_AssignedBus.keyw);
        m_driver->DriveSetAux(m_streams.front().GetMeOutInputNumber());
        return;
    }
    // Has to come before the count goes to 0, because the release walks the streams in use.
    if (bank != nullptr) {
        ReleaseStreams(*bank);
    }
    m_streamCount = 0;
    m_driver->DriveSetAux();
}

// Ends the action of the streams, but passes that on to the bank only if at least one of them
// carries the program or preset keyword.
void CAuxCrosspoint::ReleaseStreams(CDveTransiIfc& bank)
{
    bool bankSendsOne = false;
    for (CFxStream& stream : StreamsInUse()) {
        stream.SetAction(false);
        bankSendsOne |= stream.GetInputKw() == TALLY_PROGRAM_KW || stream.GetInputKw() == TALLY_PRESET_KW;
    }
    if (bankSendsOne) {
        bank.SetFxStream(StreamsInUse(), m_AssignedBus.keyw);
    }
}

void CAuxCrosspoint::ThrowTrigger() const
{
    Trigger(SystemEvent::AuxCrosspointChanged, m_tCdCo.cd, m_tCdCo.co, getVideoSource());
}

}  // namespace mixer
