/*
 * Keeps the state of a picture store and answers for it, while the calls to hardware go through
 * m_driver. Keyword handlers change the record, mark feedback, answer the panels and then drive.
 * Freeze and grab requests do not set flags directly: ApplyFreezeRule looks up the present flags
 * and the request in a table, which gives the new flags and perhaps a new read-out mode. Source
 * changes are announced as aux crosspoint changes, and the store listens to the same event from
 * other buses. Init must run first, because the handlers dereference the driver it creates.
 */
#include "mixer/video/buses/mp_video_store.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/system.h"
#include "mixer/video/tally/tally_walk.h"
#include "platform/board/reset.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

// The first three values are indices into freezeOn and are also what outputMode and grab store, so
// their order must match the flags.
enum Channel : std::uint8_t
{
    Frame,
    Field1,
    Field2,
    Keep = 0xFF  // as a read-out: the mode stays
};
// The values accepted for the output mode and for a grab, and the order in which the freeze flags
// are answered.
constexpr std::array kChannels{Frame, Field1, Field2};

// The store's two places in the tally.
constexpr std::uint8_t kTallyOutput = 0;
constexpr std::uint8_t kTallyInput = 1;

}  // namespace

// What a request does to the frozen channels; one without a rule does nothing.
struct CMpVideoStore::FreezeRule
{
    // The flags stand in the order frame, field 1, field 2. A row applies only if before, channel
    // and freeze all match. No row leaves the frame frozen together with a field, so a new row
    // must keep to that as well.
    _TVideoStore::FreezeFlags before;
    Channel channel;
    bool freeze;
    _TVideoStore::FreezeFlags after;
    Channel readout;
};

// clang-format off
constinit const std::array<CMpVideoStore::FreezeRule, 10> CMpVideoStore::FreezeTab{{
    {{0, 0, 0}, Frame,  true,  {1, 0, 0}, Keep},
    {{0, 0, 0}, Field1, true,  {0, 1, 0}, Field1},
    {{0, 0, 0}, Field2, true,  {0, 0, 1}, Field2},
    {{1, 0, 0}, Frame,  false, {0, 0, 0}, Keep},
    {{0, 1, 0}, Field1, false, {0, 0, 0}, Keep},
    {{0, 1, 0}, Field2, true,  {0, 1, 1}, Keep},
    {{0, 0, 1}, Field1, true,  {0, 1, 1}, Keep},
    {{0, 0, 1}, Field2, false, {0, 0, 0}, Keep},
    {{0, 1, 1}, Field1, false, {0, 0, 1}, Field2},
    {{0, 1, 1}, Field2, false, {0, 1, 0}, Field1},
}};

// A grab always asks for a freeze, and unlike a freeze request it can replace a frozen frame by
// fields: from {1, 0, 0}, grabbing field 1 gives {0, 1, 1}, whereas FreezeTab has no row for
// freezing a field there. Grabbing the frame while it is frozen needs no row, since the flags
// would not change.
constinit const std::array<CMpVideoStore::FreezeRule, 14> CMpVideoStore::GrabTab{{
    {{0, 0, 0}, Frame,  true, {1, 0, 0}, Keep},
    {{0, 0, 0}, Field1, true, {0, 1, 0}, Field1},
    {{0, 0, 0}, Field2, true, {0, 0, 1}, Field2},
    {{1, 0, 0}, Field1, true, {0, 1, 1}, Field1},
    {{1, 0, 0}, Field2, true, {0, 1, 1}, Field2},
    {{0, 1, 0}, Frame,  true, {1, 0, 0}, Keep},
    {{0, 1, 0}, Field1, true, {0, 1, 0}, Field1},
    {{0, 1, 0}, Field2, true, {0, 1, 1}, Keep},
    {{0, 0, 1}, Frame,  true, {1, 0, 0}, Keep},
    {{0, 0, 1}, Field1, true, {0, 1, 1}, Keep},
    {{0, 0, 1}, Field2, true, {0, 0, 1}, Field2},
    {{0, 1, 1}, Frame,  true, {1, 0, 0}, Keep},
    {{0, 1, 1}, Field1, true, {0, 1, 1}, Field1},
    {{0, 1, 1}, Field2, true, {0, 1, 1}, Field2},
}};
// clang-format on

constinit const KeywordTable<CMpVideoStore> CMpVideoStore::kwFuncVideoStore{
    {VideoStoreKeyword::Null, Setting::Operational, &CMpVideoStore::KwNull},
    {VideoStoreKeyword::Source, Setting::Operational, &CMpVideoStore::KwSource},
    {VideoStoreKeyword::OutputMode, Setting::Operational, &CMpVideoStore::KwOutputMode},
    {VideoStoreKeyword::Freeze, Setting::Operational, &CMpVideoStore::KwFreeze},
    {VideoStoreKeyword::Grab, Setting::Operational, &CMpVideoStore::KwGrab},
    {VideoStoreKeyword::PositionOn, Setting::Operational, &CMpVideoStore::KwPositionOn},
    {VideoStoreKeyword::PositionH, Setting::Operational, &CMpVideoStore::KwPositionH},
    {VideoStoreKeyword::PositionCenter, Setting::Operational, &CMpVideoStore::KwPositionCenter},
    {VideoStoreKeyword::SetExtAux, Setting::Operational, &CMpVideoStore::KwSetExtAux},
};

CMpVideoStore::CMpVideoStore()
{
    UseKeywords(kwFuncVideoStore);
}

bool CMpVideoStore::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    InitBus(cdCo);
    const bool stored = BindState(m_pState, state, cdCo, "VideoStore");
    // The driver is created before the listeners are registered, because the crosspoint listener
    // dereferences it.
    m_driver.emplace(cdCo);
    // The state outlives a power failure; a frozen picture does not.
    if ((os::sysResetIdent() & os::kResetPowerOn) != 0) {
        m_pState->freezeOn = {};
    }
    Listen<&CMpVideoStore::EvAuxCrosspointChangedListener>(SystemEvent::AuxCrosspointChanged, this);
    Listen<&CMpVideoStore::SysOptionsChanged>(SystemEvent::SysOptionsChanged, this);
    return stored;
}

bool CMpVideoStore::CheckStateDataConsistence(bool andInit)
{
    // A plain check leaves the driver alone; it is initialised only when the caller asks for that
    // too.
    if (andInit) {
        m_driver->DriveInit();
    }
    return true;
}

void CMpVideoStore::SysOptionsChanged()
{
    // The option is taken over only once the start has passed the consistency check. Until then
    // the member keeps its value, which is true at first, so a stored source is not discarded
    // early.
    if (ASSERT_TEXT(operationPhase > OP_CHECK_DATA_CONSISTENCE, "FALSE")) {
        m_optVideoStoreAvailable = CSystem::GetInstance()->GetSOVecIdx(SysOption::VID_STORE) != 0;
    }
}

void CMpVideoStore::BlackUnlessAvailable()
{
    if (!m_optVideoStoreAvailable) {
        // Only the source is reset to a default input number; freeze flags, modes and position
        // stay as they are.
        m_pState->source = {};
    }
}

void CMpVideoStore::KwSource(CVideoObjectMsg& msg)
{
    // A message that is held back ends here, without being checked, answered or driven.
    if (IsHeldBack(msg, sizeof(_TVideoInputNumber))) {
        return;
    }
    const auto selected = [this] {
        // Without the option, whatever source was chosen is replaced again, so the record does not
        // keep a selection that the store cannot show.
        BlackUnlessAvailable();
        public_TriggerTally = true;
    };
    Handle(msg, Source{m_pState->source}, {.after = selected, .drive = [this] { DriveSource(); }});
}

// The store takes the form in which an aux bus is given its source list, with a list of at most one.
void CMpVideoStore::KwSetExtAux(CVideoObjectMsg& msg)
{
    constexpr std::uint8_t kListLength = 1;
    // The expected payload is the length byte followed by one input number.
    if (IsHeldBack(msg, sizeof(kListLength) + sizeof(_TVideoInputNumber))) {
        return;
    }
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        std::uint8_t length = 0;
        // The length is limited to 0 to 1. If BIndex returns 0, the message ends here: the source
        // stays, and neither an answer nor a drive follows.
        if (m_pActuate->BIndex(length, reader.U8(), msg.argumentClass, {0, kListLength}) == 0) {
            return;
        }
        m_pActuate->InputNumber(m_pState->source, reader.Read<_TVideoInputNumber>(), msg.argumentClass);
        public_TriggerTally = true;
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->InputNumberCheck(m_pState->source, msg.bfd.andInit);
    }
    Answer(msg, kListLength, m_pState->source);
    if (msg.bfd.drive) {
        DriveSource();
    }
}

void CMpVideoStore::KwOutputMode(CVideoObjectMsg& msg)
{
    Handle(msg, Choice{m_pState->outputMode, kChannels},
           {.after = [] { public_TriggerTally = true; }, .drive = [this] { m_driver->Drive(); }});
}

void CMpVideoStore::KwFreeze(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t channel = reader.U8();
        const std::uint8_t value = reader.U8();
        // The payload is a channel and a value; if either is absent, the message ends before
        // anything is changed.
        if (!reader.Ok()) {
            return;
        }
        // The index is kept within the three channels whatever was sent: a channel of 7 is stored
        // as 2.
        m_pState->freezeIndex = std::min<std::uint8_t>(channel, Field2);
        // A channel past the last is refused by the array rule; as no rule names it, the flags stay.
        auto wanted = m_pState->freezeOn;
        // BoolArray works on a copy and serves only to find out which value is wanted. The real
        // flags change through the table, because freezing one channel may depend on the others.
        const std::uint8_t freeze = m_pActuate->BoolArray(wanted, channel, value, msg.argumentClass);
        ApplyFreezeRule(msg, FreezeTab, channel, freeze != 0);
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->BoolArrayCheck(m_pState->freezeOn, msg.bfd.andInit);
    }
    AnswerFreezeReadout(msg);
    if (msg.bfd.drive) {
        m_driver->Drive();
    }
}

void CMpVideoStore::KwGrab(CVideoObjectMsg& msg)
{
    const Choice grab{m_pState->grab, kChannels};
    if (msg.IsSet()) {
        // Apply writes the channel into m_pState->grab, which the rule lookup below then reads. A
        // refused value ends the message before the flags are touched.
        if (!grab.Apply(msg, m_tCdCo)) {
            return;
        }
        ApplyFreezeRule(msg, GrabTab, m_pState->grab, true);
    }
    if (msg.bfd.check) {
        msg.result = grab.Check(msg.bfd.andInit);
    }
    AnswerFreezeReadout(msg);
    // A drive without a set, such as one that only repeats the state, must not take a new picture,
    // so the grab is driven only for a request.
    if (msg.bfd.drive && msg.IsSet()) {
        m_driver->DriveGrab();
    }
}

void CMpVideoStore::ApplyFreezeRule(const CVideoObjectMsg& msg, std::span<const FreezeRule> rules,
                                    std::uint8_t channel, bool freeze)
{
    // The flags are compared as a whole, so at most one row fits. With {0, 1, 0}, freezing field 2
    // finds the row that leads to {0, 1, 1}.
    const auto rule = std::ranges::find_if(rules, [&](const FreezeRule& row) {
        return row.before == m_pState->freezeOn && row.channel == channel && row.freeze == freeze;
    });
    if (rule != rules.end()) {
        m_pState->freezeOn = rule->after;
        // The read-out moves only away from the frame; a field that is already selected stays.
        // Freezing field 1 from {0, 0, 0} in frame mode gives {0, 1, 0} and mode 1, and thawing it
        // again leaves mode 1, as that row says Keep.
        if (rule->readout != Keep && m_pState->outputMode == Frame) {
            m_pState->outputMode = rule->readout;
        }
    }
    CVideoObjectMsg toPanels;
    // One request can change several flags and the mode, so a fresh message with just the
    // multicast bit carries all of them to the panels. This also happens when no rule matched,
    // which shows the panels that the flags stayed.
    toPanels.bfd.feedbackMulticast = true;
    AnswerFreezeReadout(toPanels);
    public_TriggerTally = true;
    MarkFeedback(msg);
}

void CMpVideoStore::AnswerFreezeReadout(const CVideoObjectMsg& msg)
{
    // Four answers go out: one for each channel with its flag, then the output mode.
    for (const Channel channel : kChannels) {
        AnswerAs(msg, VideoStoreKeyword::Freeze, channel, m_pState->freezeOn[channel]);
    }
    AnswerAs(msg, VideoStoreKeyword::OutputMode, m_pState->outputMode);
}

void CMpVideoStore::KwPositionOn(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_pState->positionOn}, [this] { m_driver->Drive(); });
}

void CMpVideoStore::KwPositionH(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_pState->position, kBipolar}, [this] { m_driver->Drive(); });
}

void CMpVideoStore::KwPositionCenter(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        m_pState->position = 0;
        // The value that changed belongs to PositionH, so the feedback is marked under that
        // keyword instead of this one.
        MarkFeedback(msg, {VideoStoreKeyword::PositionH});
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->AnalogCheck(m_pState->position, kBipolar, msg.bfd.andInit);
    }
    Answer(msg, m_pState->position);
    if (msg.bfd.drive) {
        m_driver->Drive();
    }
}

void CMpVideoStore::DriveState()
{
    m_driver->Drive();
    DriveSource();
}

void CMpVideoStore::DriveSource()
{
    m_driver->DriveSource();
    TriggerCrosspointEvent(0);
    // A recalled state may bring another source: the tally follows it.
    public_TriggerTally = true;
}

void CMpVideoStore::TriggerCrosspointEvent(std::uint8_t /*bus*/) const
{
    // The store announces itself under its own cd and co in the event used by the aux buses, which
    // is how its listener can tell other objects from itself.
    Trigger(SystemEvent::AuxCrosspointChanged, m_tCdCo.cd, m_tCdCo.co, m_pState->source);
}

void CMpVideoStore::EvAuxCrosspointChangedListener(std::uint8_t cd, std::uint8_t co,
                                                   _TVideoInputNumber source)
{
    // Relevant are the aux buses and the other objects of the store's own cd. Panels get feedback
    // on the source only if the driver reports that the other bus's change affected it.
    const bool sharesLinks = cd == kAuxBusCd || (cd == m_tCdCo.cd && co != m_tCdCo.co);
    if (sharesLinks && m_driver->ExtendedInputChanged(m_pState->source, source)) {
        SetFeedbackBit(VideoStoreKeyword::Source);
    }
}

void CMpVideoStore::MakeTally(int colour, std::uint8_t /*keyword*/)
{
    // The order matters, as the first false ends the chain. The output is marked even when frozen,
    // but a frozen picture no longer shows the live source, so neither the input nor that source
    // is marked then.
    if (SetTally(m_tCdCo, kTallyOutput) && !m_driver->IsFrozen() && SetTally(m_tCdCo, kTallyInput)) {
        MakeTallyOfSource(m_pState->source, colour);
    }
}

int CMpVideoStore::SaveExtra(Block dst)
{
    // A block too small for the whole record gets nothing, and 0 is returned; a partial record is
    // never written.
    return dst.size() >= sizeof(*m_pState) ? SaveBlock(dst, BytesOf(*m_pState)) : 0;
}

int CMpVideoStore::RecallExtra(ByteSpan src, std::uint16_t /*options*/)
{
    const int used = RecallBlock(src, WritableBytesOf(*m_pState), 0);
    // The recalled source may come from a time when the option was present, so it is checked again
    // after the copy. The returned size still counts the bytes read.
    BlackUnlessAvailable();
    return used;
}

int CMpVideoStore::RecallPartOfObject(EPartOfVideoObject /*part*/, std::uint8_t /*index*/, ByteSpan /*src*/)
{
    // Part, index and bytes are ignored: the present state is driven again and 0 reported as used.
    m_driver->Drive();
    return 0;
}

int CMpVideoStore::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    interpolator->BeginRegister(m_pState);
    // Of the whole record only the position is a continuous value, so nothing else is registered.
    interpolator->RegisterAnalog(m_pState->position, VideoStoreKeyword::PositionH);
    return interpolator->EndRegister();
}

bool CMpVideoStore::OnShowState()
{
    constexpr char kRule[] = "-----------------------------\n";
    os::printf("CMpVideoStore : OnShowState()\n%sState :\n", kRule);
    os::printf("  freezeIndex=%d\n", m_pState->freezeIndex);
    for (const std::uint8_t frozen : m_pState->freezeOn) {
        os::printf("  freezeOn[i]=%d\n", frozen);
    }
    os::printf("  outputMode=%d\n", m_pState->outputMode);
    os::printf("  grab=%d\n", m_pState->grab);
    os::printf("  positionOn=%s\n", m_pState->positionOn != 0 ? "true" : "false");
    os::printf("  position=%d\n", m_pState->position.Get());
    os::printf("  source.input=%d\n", m_pState->source.input);
    os::printf("  m_optVideoStoreAvailable=%d\n", m_optVideoStoreAvailable);
    m_driver->OnShowState();
    os::print(kRule);
    return true;
}

}  // namespace mixer
