/*
 * Drives one output contact from triggers, tally refreshes, recalls and settings, all of which end
 * in SetGPO. SetGPO records the level, changes the output's bit in the word shared by all outputs,
 * writes that word to the board and, for a pulse, schedules EndPulse. Init has to run first,
 * because it finds the scheduler, works out the bit and binds the stored records; until then the
 * object works on records of its own. The shape in the environment record decides whether a
 * trigger toggles the contact or pulses it, and the application record decides whether a tally bit
 * moves it.
 */
#include "mixer/devices/gpo/gpo.h"

#include <algorithm>

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/video_standard.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/video/tally/tally.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"

namespace mixer {
namespace {

constexpr std::uint8_t kTallyCd = 0x18;
constexpr std::uint8_t kTransitionCo = 0x08;
// Parameter 2 may be stored up to 512, but EventManager ignores 511 and above, so 510 is the last
// bit that can move a contact.
constexpr std::uint16_t kFollowsNothing = 511;
constexpr std::uint16_t kHighestTallyBit = 512;
// The board address of the outputs' level register and the range of the overall status, as the state print
// names them; nothing else uses them, since the platform writes the levels.
constexpr std::uint32_t theGPOAddress = 0xC0000104;
constexpr int kGpoStatusBits = 128;
constexpr std::uint16_t kHighestColour = 2;

constexpr std::uint8_t cdRange[] = {0, 1, 2, 3, kTallyCd};
constexpr std::uint8_t coRange[] = {0, kTransitionCo, 1, 2, 3, 4};
constexpr std::uint8_t eventRange[] = {CGPO::kNoEvent, CGPO::kTallyEvent};

// The highest value of a trigger event's parameter 1 (the tally colour) or 2 (the tally bit); events other
// than the tally event take no parameters.
std::uint16_t ControlEvent(std::uint8_t event, int parameter)
{
    if (event != CGPO::kTallyEvent) {
        return 0;
    }
    return parameter == 1 ? kHighestColour : kHighestTallyBit;
}

// Built once, at the first call. Reading and writing share it, so the file is saved under the same
// names that InitEnvironmentSettings looks for.
const TSettingList& EnvSettingList()
{
    static const auto list = TSettingList::Of<TEnvGpo>([](TSettingList& list, const TEnvGpo& env) {
        list.AddSetting("Shape", env.shape, Named{{"Pulse", TEnvGpo::Pulse}, {"Static", TEnvGpo::Static}});
        list.AddSetting("IdleState", env.idleState, Named{{"Open", 0}, {"Closed", 1}});
        list.AddSetting("PulseDuration", env.pulseDuration, Decimal{.defaultValue = 2, .maximum = 255});
        // A panel may attach any connector number, and the file keeps what it set.
        list.AddSetting("AttachedInput", env.attachedInput, Decimal{.maximum = UINT8_MAX});
    });
    return list;
}

}  // namespace

// The setting class also steers ParseMessage: a check of a keyword marked Environment or None is
// answered there and does not reach its handler.
constinit const KeywordTable<CGPO> CGPO::kwFuncGPO{
    {GpoKeyword::Null, Setting::None, &CGPO::KwNull},
    {GpoKeyword::Name, Setting::Application, &CGPO::KwName},
    {GpoKeyword::TriggerEvent, Setting::Application, &CGPO::KwTriggerEvent},
    {GpoKeyword::RepresentedState, Setting::Application, &CGPO::KwRepresentedState},
    {GpoKeyword::Trigger, Setting::Operational, &CGPO::KwTrigger},
    {GpoKeyword::Enable, Setting::Operational, &CGPO::KwEnable},
    {GpoKeyword::Status, Setting::Operational, &CGPO::KwStatus},
    {GpoKeyword::Shape, Setting::Environment, &CGPO::KwShape},
    {GpoKeyword::IdleState, Setting::Environment, &CGPO::KwIdleState},
    {GpoKeyword::PulseDuration, Setting::Environment, &CGPO::KwPulseDuration},
    {GpoKeyword::AttachedInput, Setting::Environment, &CGPO::KwAttachedInput},
};

// ptAppGPO starts on a record owned by the object, so handlers have something to work on before
// AttachApplication finds the real one. The class must declare m_unstoredApp ahead of ptAppGPO,
// since members are initialised in that order.
CGPO::CGPO() : m_unstoredApp(std::make_unique<TAppGpo>()), ptAppGPO(m_unstoredApp.get())
{
    SetDebug(kDefaultDebugMask);
    UseKeywords(kwFuncGPO);
}

// Both jobs call back into this object, so they are stopped before it goes. The scheduler is still
// null if Init never ran.
CGPO::~CGPO()
{
    if (m_pSched != nullptr) {
        m_pSched->StopBlink(m_pulseJob);
        m_pSched->StopBlink(m_startJob);
    }
}

// A failed binding is logged and reported in the result, but the rest still runs: the other
// binding, the listeners and the scheduler lookup.
bool CGPO::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    if (cdCo.co >= 1) {
        // Outputs count from 1: co 5 gives index 4 and bit 0x10. The remainder keeps the shift
        // below the 32 bits of the word. With co 0 the bit stays 0, and SetGPO then changes
        // nothing in the shared word.
        m_indexInTAppset = static_cast<std::int8_t>(cdCo.co - 1);
        m_bit = 1U << ((cdCo.co - 1) % kGpoCount);
    }
    bool allocated = true;
    if (!BindState(m_state, state, cdCo, "GPO")) {
        SYSTEM_ERROR("Operational state allocation error");
        allocated = false;
    }
    if (!BindState(m_env, CEnvironmentState::GetInstance(), cdCo, "GPO")) {
        SYSTEM_ERROR("Environ state allocation error");
        allocated = false;
    }
    Listen<&CGPO::EnvSettingsChanged>(SystemEvent::EnvSettingsAnnounced, this);
    Listen<&CGPO::VideoNormChanged>(SystemEvent::VideoStandardChanged, this);
    Listen<&CGPO::EventManager>(SystemEvent::TallyRefreshed, this);
    Listen<&CGPO::AppSettingsChanged>(SystemEvent::AllocationChanged, this);
    Listen<&CGPO::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    m_pSched = CTickScheduler::FindInstance();
    ASSERT_TEXT(m_pSched != nullptr, "m_pSched != NULL");
    return allocated;
}

void CGPO::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *m_env);
}

int CGPO::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *m_env) < 0 ? -1 : 1;
}

void CGPO::InitApplicationSettings()
{
    // The flag is set directly rather than through FollowTriggerEvent, so loading the settings
    // moves no contact.
    AttachApplication(FindAppSet(CDataBase::GetInstance()->GetApplication(m_tCdCo)));
    m_followsTally = ptAppGPO->event.kind == kTallyEvent;
}

// A load or a reset writes the application record in place, so whether the output followed a tally is kept
// here. An output whose tally event is taken away opens, whichever way it went.
void CGPO::FollowTriggerEvent()
{
    const bool follows = ptAppGPO->event.kind == kTallyEvent;
    if (m_followsTally && !follows) {
        SetGPO(0, 0, 0);
    }
    m_followsTally = follows;
}

// Without settings, or with an index past the end of the array, the output keeps the record it
// had, so ptAppGPO is not left null or out of range. A negative index, which a co above 128 gives
// through the signed byte, falls back to 0.
void CGPO::AttachApplication(TAppSet* settings)
{
    if (!ASSERT_TEXT(settings != nullptr, "ptAppSet != NULL")) {
        return;
    }
    if (!ASSERT(m_indexInTAppset >= 0)) {
        m_indexInTAppset = 0;
    }
    const auto index = static_cast<std::size_t>(m_indexInTAppset);
    if (index < settings->gpo.size()) {
        ptAppGPO = &settings->gpo[index];
    }
}

// Serves two events, a new allocation and changed settings. It acts only on those of its own
// application that are meant for all objects or for this one.
void CGPO::AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    if (settings == nullptr || application != GetApplication() ||
        (meant != kAllObjects && meant != m_tCdCo)) {
        return;
    }
    // Attaching comes first, since FollowTriggerEvent reads the event through ptAppGPO and would
    // otherwise judge the former application's record.
    AttachApplication(settings);
    CheckStateData(Setting::Application);
    FollowTriggerEvent();
    // GpoEnable is one flag for the whole application and overrides what the Enable keyword set on
    // this output; feedback is raised only on a real change.
    if (m_state->enabled != settings->GpoEnable) {
        m_state->enabled = settings->GpoEnable;
        SetFeedbackBit(GpoKeyword::Enable);
    }
}

// An unknown standard, or one without a field rate, leaves the former rate in place, so the
// divisor in SchedulePulseEnd does not become zero.
void CGPO::SetFieldRate(int standard)
{
    const VideoStandardData* data = GetVideoStandardData(static_cast<EVideoStandard>(standard));
    if (data != nullptr && data->fieldsPerSecond > 0) {
        m_fieldsPerSecond = data->fieldsPerSecond;
    }
}

// Takes nothing from the announcement itself; it only reads the current standard again.
void CGPO::EnvSettingsChanged()
{
    SetFieldRate(static_cast<int>(GetCurrentStandard()));
}

void CGPO::VideoNormChanged(int, int standard)
{
    SetFieldRate(standard);
}

void CGPO::AnnounceEnvSettings(bool save)
{
    Trigger(SystemEvent::EnvSettingsAnnounced, m_tCdCo, m_env, kAllObjects);
    if (save) {
        Trigger(SystemEvent::EnvironmentChanged);
    }
}

// Both shapes start at the idle level. Pulse 0 means that no end is scheduled.
void CGPO::DriveEnvirAndAppli()
{
    SetGPO(m_env->idleState, 0, 0);
    AnnounceEnvSettings(false);
}

// Any level other than 0 closes the contact. Every change of the board's contacts in this class
// passes through here, and the call is virtual so that CExtGPO can keep the level without touching
// the board.
void CGPO::SetGPO(int level, int pulse, int)
{
    StoreStatus(level);
    // The word belongs to all outputs. Without the lock, another output changing it between the
    // read and the write would lose its bit; writing to the board inside the lock also keeps the
    // board from receiving an older word last. With bit 0x10, closing turns 0x3 into 0x13.
    const int key = os::intLock();
    myGPOProxy = level != 0 ? myGPOProxy | m_bit : myGPOProxy & ~m_bit;
    os::sysGPOSet(myGPOProxy);
    os::intUnlock(key);
    SchedulePulseEnd(pulse);
}

void CGPO::SchedulePulseEnd(int pulse)
{
    // A pulse is of fixed length: one that starts while another is on ends with it, so a retrigger or a
    // tally refresh never holds the contact longer than the duration after the first start.
    if (pulse != 0 && m_pSched != nullptr && !m_pulseEnding) {
        // The duration counts fields. At a clock rate of 100 and 50 fields per second, 2 fields
        // make 100 * 2 / 50 = 4 ticks; at 60 fields, 200 / 60 is cut to 3. Multiplying first keeps
        // the division from losing more than a fraction of a tick.
        const int ticks = os::sysClkRateGet() * m_env->pulseDuration / std::max<int>(1, m_fieldsPerSecond);
        m_pSched->StopBlink(m_pulseJob);
        // Stays set until EndPulse clears it, and so blocks a second end while this one is
        // pending.
        m_pulseEnding = true;
        m_pSched->ScheduleAfter<&CGPO::EndPulse>(static_cast<std::uint32_t>(ticks), m_pulseJob, this);
    }
}

// A disabled output ignores the trigger entirely and sends no feedback either.
void CGPO::Fire()
{
    if (m_state->enabled == 0) {
        return;
    }
    if (m_env->shape == TEnvGpo::Static) {
        SetGPO(m_state->status == 0 ? 1 : 0, 0, 0);
    } else if (m_pSched != nullptr) {
        // The start is left to the scheduler with a delay of 0. Stopping the job first means that
        // two triggers before it runs leave one start pending, not two.
        m_pSched->StopBlink(m_startJob);
        m_pSched->ScheduleAfter<&CGPO::StartPulse>(0, m_startJob, this);
    }
    SetFeedbackBit(GpoKeyword::Trigger);
}

// A refresh of a tally object: the output shows the chosen bit.
void CGPO::EventManager(_TCmdDestObj tally, const _TTally* record)
{
    const UCdCoPlus& event = ptAppGPO->event;
    const std::uint16_t colour = event.value[0];
    const std::uint16_t bit = event.value[1];
    // These tests guard the two lookups below, where colour must be 0 to 2 and bit at most 510.
    // The enabled flag is not consulted here; it gates Fire only.
    if (record == nullptr || event.kind != kTallyEvent || tally != event.cdCo || bit == kFollowsNothing ||
        colour > kHighestColour || bit >= kFollowsNothing) {
        return;
    }
    const tTallyBitArray bits = record->tallyBits[colour];
    // A clear bit opens the contact whatever the idle state. With the bit set, a pulse output
    // starts a pulse at each refresh, but SchedulePulseEnd ignores those that arrive while one is
    // running.
    if (!bits[bit]) {
        SetGPO(0, 0, 0);
    } else if (m_env->shape == TEnvGpo::Static) {
        SetGPO(1, 0, 0);
    } else {
        StartPulse();
    }
}

void CGPO::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    ERROR_LOG("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
              msg.keyword);
}

void CGPO::ParseMessage(CVideoObjectMsg& msg)
{
    // Environment values take no part in a check, so they answer CHK_NONE. Keywords above the last
    // one go on to the base class.
    if (msg.bfd.check && msg.keyword <= GetLastKeyword()) {
        const Setting setting = kwFuncGPO.SettingOf(msg.keyword);
        if (setting != Setting::Application && setting != Setting::Operational) {
            msg.result = CHK_NONE;
            return;
        }
    }
    CVideoObject::ParseMessage(msg);
}

// The recalled bytes overwrite status and enabled alike. m_level lies outside the record, which is
// how DriveState still knows the level last set.
int CGPO::RecallExtra(ByteSpan src, std::uint16_t)
{
    return RecallBlock(src, WritableBytesOf(*m_state), kNoFill);
}

// A recall writes the level back with the rest of the record, and the contact goes with it. A pulse is no
// state to bring back: a pulse output stays on only while a pulse of its own runs. An output that follows a
// tally keeps the level it has until the next refresh of the tally sets it, so a recall that leaves the
// tally as it is never moves its contact.
void CGPO::DriveState()
{
    int level = m_state->status;
    if (m_followsTally) {
        level = m_level;
        public_TriggerTally = true;
    } else if (m_env->shape == TEnvGpo::Pulse) {
        level = m_pulseEnding ? m_level : m_env->idleState;
    }
    // Pulse 0 schedules nothing and cancels nothing, so a pulse that is on during a recall still
    // ends at its own time.
    SetGPO(level, 0, 0);
}

void CGPO::KwName(CVideoObjectMsg& msg)
{
    Handle(msg, Name{ptAppGPO->name, GetName()});
}

// Event, cd, co and the two parameters; the parameters mean something only for the tally event.
void CGPO::HandleEvent(CVideoObjectMsg& msg, UCdCoPlus& event, bool sideEffects)
{
    // Evaluated at each call and bound to the event by reference, so the limits follow the kind
    // just stored. The kind must therefore be handled before the two parameters.
    const auto limit = [&](int parameter) { return ControlEvent(event.kind, parameter); };
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t kind = reader.U8();
        const std::uint8_t cd = reader.U8();
        const std::uint8_t co = reader.U8();
        const std::uint16_t first = reader.U16();
        const std::uint16_t second = reader.U16();
        // All seven bytes are read before anything is stored: a short message changes nothing and
        // gets no answer.
        if (!reader.Ok()) {
            return;
        }
        m_pActuate->BEnum(event.kind, kind, msg.argumentClass, eventRange);
        m_pActuate->BEnum(event.cdCo.cd, cd, msg.argumentClass, cdRange);
        m_pActuate->BEnum(event.cdCo.co, co, msg.argumentClass, coRange);
        m_pActuate->WIndex(event.value[0], first, msg.argumentClass, limit(1));
        m_pActuate->WIndex(event.value[1], second, msg.argumentClass, limit(2));
        // Choosing the tally event makes the output static and enabled, so that its contact can
        // hold the level of the bit, and asks for a tally refresh. This happens at each such set,
        // even if the event was already the tally event.
        if (sideEffects && event.kind == kTallyEvent) {
            public_TriggerTally = true;
            m_env->shape = TEnvGpo::Static;
            m_state->enabled = 1;
            SetFeedbackBits({GpoKeyword::Enable, GpoKeyword::Shape});
            AnnounceEnvSettings(true);
        }
        if (sideEffects) {
            FollowTriggerEvent();
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        // Zero is not in eventRange. Replacing it first keeps an empty record from counting as a
        // wrong event.
        if (event.kind == 0) {
            event.kind = kNoEvent;
        }
        const bool init = msg.bfd.andInit;
        const int cd = m_pActuate->BEnumCheck(event.cdCo.cd, cdRange, init, 0);
        const int co = m_pActuate->BEnumCheck(event.cdCo.co, coRange, init, kTransitionCo);
        const int kind = m_pActuate->BEnumCheck(event.kind, eventRange, init, kNoEvent);
        m_pActuate->WIndexCheck(event.value[0], limit(1), init);
        const int second = m_pActuate->WIndexCheck(event.value[1], limit(2), init);
        // One bad field is not enough: a record with only cd out of range still answers CHK_OK.
        // The result of parameter 1 is not counted at all.
        const bool allCorrected = cd == CHK_NOK && co == CHK_NOK && kind == CHK_NOK && second == CHK_NOK;
        msg.result = allCorrected ? CHK_NOK : CHK_OK;
        // The check may have replaced the kind, so whether the output follows a tally is worked
        // out again.
        if (sideEffects) {
            FollowTriggerEvent();
        }
    }
    Answer(msg, event.kind, event.cdCo.cd, event.cdCo.co, event.value[0], event.value[1]);
}

void CGPO::KwTriggerEvent(CVideoObjectMsg& msg)
{
    HandleEvent(msg, ptAppGPO->event, true);
}

// Shares the layout and ranges of the trigger event but is only stored and answered; it moves no
// contact and changes neither shape nor enable.
void CGPO::KwRepresentedState(CVideoObjectMsg& msg)
{
    HandleEvent(msg, ptAppGPO->state, false);
}

void CGPO::KwTrigger(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    // Only an event fires the output, and only with both actuate and drive set; an absolute set
    // does nothing here.
    if (msg.bfd.actuate && msg.argumentClass == AC_EVENT && msg.bfd.drive) {
        Fire();
    }
    if (msg.bfd.feedbackMulticast) {
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, GpoKeyword::Trigger);
    }
}

void CGPO::KwEnable(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_state->enabled, true});
}

// Read-only: a set is not taken, and the level is just answered.
void CGPO::KwStatus(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    Answer(msg, m_state->status);
}

// The field must be the byte that the value refers to, since comparing it with its former content
// decides whether the change is announced for saving.
void CGPO::HandleEnvironment(CVideoObjectMsg& msg, const KeywordValue& value, std::uint8_t& field)
{
    const std::uint8_t before = field;
    Handle(msg, value, {.after = [&] {
               if (field != before) {
                   AnnounceEnvSettings(true);
               }
           }});
}

void CGPO::KwShape(CVideoObjectMsg& msg)
{
    const std::uint8_t before = m_env->shape;
    HandleEnvironment(msg, Flag{m_env->shape}, m_env->shape);
    // Turning static into pulse takes the contact to its idle level, as no pulse is running to
    // bring it back. Turning pulse into static leaves the level alone.
    if (msg.bfd.drive && m_env->shape != before && m_env->shape == TEnvGpo::Pulse) {
        SetGPO(m_env->idleState, 0, 0);
    }
}

void CGPO::KwIdleState(CVideoObjectMsg& msg)
{
    HandleEnvironment(msg, Flag{m_env->idleState}, m_env->idleState);
    // Driven even if the value is unchanged. A static output keeps its level, since the idle state
    // matters to it only at start.
    if (msg.bfd.drive && m_env->shape == TEnvGpo::Pulse) {
        SetGPO(m_env->idleState, 0, 0);
    }
}

// The limit 255 and the 2 repeat the maximum and default in EnvSettingList; keep the two in step.
void CGPO::KwPulseDuration(CVideoObjectMsg& msg)
{
    HandleEnvironment(msg, Index{m_env->pulseDuration, 255, 2}, m_env->pulseDuration);
}

void CGPO::KwAttachedInput(CVideoObjectMsg& msg)
{
    const std::uint8_t before = m_env->attachedInput;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        // A message without its byte leaves the input as it was, though feedback is still marked
        // below.
        if (const std::uint8_t input = reader.U8(); reader.Ok()) {
            m_pActuate->BNCInput(m_env->attachedInput, input, msg.argumentClass, true);
        }
        if (m_env->attachedInput != before) {
            AnnounceEnvSettings(true);
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->BNCInputCheck(m_env->attachedInput, msg.bfd.andInit, true);
    }
    Answer(msg, m_env->attachedInput);
}

bool CGPO::OnShowState()
{
    os::printf("State of CGPO instance %s\n", GetName());
    os::printf("FieldsPerSecond=%d\n", m_fieldsPerSecond);
    os::printf(" status=%d  enabled=%d  s[0]=0x%-2.2x  s[1]=0x%2.2x\n", m_state->status, m_state->enabled,
               m_state->s[0], m_state->s[1]);
    const UCdCoPlus& event = ptAppGPO->event;
    const UCdCoPlus& state = ptAppGPO->state;
    // The first byte of the name is its length, passed as the precision, so the text needs no
    // terminator.
    os::printf(" Name = %.*s\n", ptAppGPO->name[0], ptAppGPO->name.data() + 1);
    os::printf(" TriggerEvent = 0x%-2.2x 0x%-2.2x 0x%-2.2x 0x%-4.4x 0x%-4.4x, \n RepresentedState = 0x%-2.2x "
               "0x%-2.2x 0x%-2.2x 0x%-4.4x 0x%-4.4x\n",
               event.kind, event.cdCo.cd, event.cdCo.co, event.value[0].Get(), event.value[1].Get(),
               state.kind, state.cdCo.cd, state.cdCo.co, state.value[0].Get(), state.value[1].Get());
    os::printf(" shape=%d idleState=%d pulseDuration=%d attachedInput=%d\n", m_env->shape, m_env->idleState,
               m_env->pulseDuration, m_env->attachedInput);
    // The address is a board address, printed and never followed.
    os::printf("address of GPO HW%p. Overall status 1..%d: ",
               reinterpret_cast<const void*>(static_cast<std::uintptr_t>(theGPOAddress)), kGpoStatusBits);
    // Lowest bit first, so the leftmost digit is GPO1: a word of 0x5 prints as 101 followed by
    // zeros.
    for (int output = 0; output < kGpoCount; ++output) {
        os::printf("%u", (myGPOProxy >> output) & 1U);
    }
    os::printf(". My Bit is %#x\n", m_bit);
    os::printf("--------------------------------\n");
    return true;
}

// Keeps the level and its pulse, and leaves the board alone.
void CExtGPO::SetGPO(int level, int pulse, int)
{
    // Pulse ends arrive here too, because EndPulse calls the virtual SetGPO. The shared word is
    // not changed, so Levels() does not show this output's level while Status() does.
    StoreStatus(level);
    SchedulePulseEnd(pulse);
}

}  // namespace mixer
