/*
 * Watches the frame's contact inputs and turns their level changes into commands that the frame
 * sends to itself. Each field tick gives one shared semaphore; the task that waits on it compares
 * every input's level with the last recorded one and triggers where a change counts. Trigger()
 * builds the command from the stored bytes or from a table chosen by the function, adapts it to
 * the level and sends it to the loopback address. The recorded level is both the memory for
 * finding changes and the level written into commands, so it must be updated before a trigger.
 * Keyword handlers change the settings this path reads, and Init() must have run for all inputs
 * before the task looks them up.
 */
#include "mixer/devices/gpi/gpi.h"

#include <algorithm>
#include <utility>

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/gpi/gpi_functions.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/net/inet.h"

namespace mixer {
namespace {

// From this debug level on, the contacts are no longer read and SimulateGpi() supplies the level.
constexpr std::uint32_t kSimulationLevel = 10;
constexpr std::uint8_t kTallyCd = 0x18;

// The bytes of a tally command that carry the level.
constexpr std::size_t kFirstTallyByte = 13;
// Bytes 13 to 20 are overwritten, so a command buffer must hold at least 21 bytes.
constexpr std::size_t kTallyByteCount = 8;

constexpr std::size_t kHeaderCd = 1;
constexpr std::size_t kHeaderCo = 2;
constexpr std::size_t kHeaderKeyword = 3;
// Header byte, cd, co and keyword fill bytes 0 to 3, so this length is also the index of the first
// value byte.
constexpr std::size_t kShortestCommand = 4;

constexpr std::uint8_t kEdges[] = {TEnvGpi::Rising, TEnvGpi::Falling, TEnvGpi::Either};

// Built once on first use and shared by reading and saving, so that the names written to the
// section are the ones looked for when it is read.
const TSettingList& EnvSettingList()
{
    static const auto list = TSettingList::Of<TEnvGpi>([](TSettingList& list, const TEnvGpi& env) {
        list.AddSetting(
            "Edge", env.edge,
            Named{{"Rising", TEnvGpi::Rising}, {"Falling", TEnvGpi::Falling}, {"Either", TEnvGpi::Either}});
    });
    return list;
}

// The whole length of a stored command, from its header byte; 0 for none.
std::size_t CommandLength(std::span<const std::uint8_t> command)
{
    // The first byte is read without a test for an empty span, so callers must pass at least one
    // byte.
    return command[0] == 0 ? 0 : GpiCommandLength(command[0]);
}

}  // namespace

constinit const KeywordTable<CGPI> CGPI::kwFuncGPI{
    {GpiKeyword::Null, Setting::None, &CGPI::KwNull},
    {GpiKeyword::Enable, Setting::Operational, &CGPI::KwEnable},
    {GpiKeyword::Name, Setting::Application, &CGPI::KwName},
    {GpiKeyword::Function, Setting::Application, &CGPI::KwFunction},
    {GpiKeyword::Trigger, Setting::Operational, &CGPI::KwTrigger},
    {GpiKeyword::Edge, Setting::Environment, &CGPI::KwEdge},
    {GpiKeyword::Command, Setting::Application, &CGPI::KwCommand},
};

// Until AttachApplication() runs, m_app points at the object's own settings, so it can be used
// from the start. m_unstoredApp must stay declared before m_app, whose initial value is taken from
// it.
CGPI::CGPI() : m_unstoredApp(std::make_unique<TAppGpi>()), m_app(m_unstoredApp.get())
{
    SetDebug(kDefaultDebugMask);
    UseKeywords(kwFuncGPI);
}

// The first input to go takes the semaphore with it; the next start makes a new one.
CGPI::~CGPI()
{
    if (semBTriggerGPI != nullptr) {
        // The exchange sets the shared pointer to null before the semaphore is deleted, so the
        // destructors of the other inputs do not delete it again.
        os::semDelete(std::exchange(semBTriggerGPI, nullptr));
    }
}

Setting CGPI::KeywordType(int keyword) const
{
    if (!ASSERT_TEXT(keyword >= 0 && keyword <= GetLastKeyword(), "keyword <= LAST_KW_GPI")) {
        return Setting::None;
    }
    return CVideoObject::KeywordType(keyword);
}

bool CGPI::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    // Input 3 gets index 2 and bit mask 4. A number outside the range leaves both members as they
    // were.
    if (cdCo.co >= 1 && cdCo.co <= kGpiCount) {
        m_indexInTAppset = static_cast<std::uint8_t>(cdCo.co - 1);
        m_bitPosGPI = static_cast<std::uint8_t>(1U << m_indexInTAppset);
    }
    m_commBuff.fill(0);
    const bool stateBound = BindState(m_state, state, cdCo, "GPI");
    const bool envBound = BindState(m_env, CEnvironmentState::GetInstance(), cdCo, "GPI");
    // A failed binding is reported but does not end the setup; it shows in the result at the end.
    if (!stateBound) {
        SYSTEM_ERROR("State allocation error");
    }
    if (!envBound) {
        SYSTEM_ERROR("Environ state allocation error");
    }
    Listen<&CGPI::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    Listen<&CGPI::ProcTicked>(SystemEvent::FieldTick, this);
    m_pCommSender = std::make_unique<CCommandSender>();
    m_pCommSender->Clear();

    // Every input gives the one semaphore; the task waits on it.
    if (semBTriggerGPI == nullptr) {
        // Created empty, so the task blocks until the first tick. Being binary, it merges ticks
        // that arrive while the task is still busy.
        semBTriggerGPI = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_EMPTY);
    }
    if (semBTriggerGPI == nullptr) {
        SYSTEM_ERROR("semaphore creation error");
        ERROR_LOG("\nsemaphore creation error in CD=0x%x CO=0x%x\n", cdCo.cd, cdCo.co);
        return false;
    }
    return stateBound && envBound;
}

void CGPI::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *m_env);
}

int CGPI::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *m_env) < 0 ? -1 : 1;
}

void CGPI::InitApplicationSettings()
{
    AttachApplication(FindAppSet(CDataBase::GetInstance()->GetApplication(m_tCdCo)));
}

// Points m_app into the given settings without copying them, so they must live as long as this
// input uses them. A null pointer leaves the present settings in use.
void CGPI::AttachApplication(TAppSet* settings)
{
    if (!ASSERT_TEXT(settings != nullptr, "ptAppSet != NULL")) {
        return;
    }
    if (!ASSERT_TEXT(m_indexInTAppset < settings->gpi.size(),
                     "m_indexInTAppset < (sizeof (ptAppSet->gpi) / sizeof ((ptAppSet->gpi) [0]))")) {
        // An index outside the array falls back to the first entry, so that the access below stays
        // within bounds.
        m_indexInTAppset = 0;
    }
    m_app = &settings->gpi[m_indexInTAppset];
    // The new settings may name another function, and m_static is only a cached result of it.
    UpdateStaticFlag();
}

void CGPI::AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    const bool concerned = (meant == kAllObjects || meant == m_tCdCo) && application == GetApplication();
    if (!concerned || settings == nullptr) {
        return;
    }
    AttachApplication(settings);
    if (AddressesTally()) {
        // An active contact then differs from the recorded level and counts as a rising edge at
        // the next check. Unknown would not do, since CheckGpi() finds no edge after it.
        m_recordedState = Inactive;
    }
    CheckStateData(Setting::Application);
    if (m_state->enable != settings->GpiEnable) {
        m_state->enable = settings->GpiEnable;
        SetFeedbackBit(GpiKeyword::Enable);
    }
}

// The mixer:: prefix is needed here, because the member Trigger() hides the event function of the
// same name.
void CGPI::AnnounceEnvSettings(bool save)
{
    mixer::Trigger(SystemEvent::EnvSettingsAnnounced, m_tCdCo, m_env, kAllObjects);
    if (save) {
        mixer::Trigger(SystemEvent::EnvironmentChanged);
    }
}

// Only wakes the task and leaves the work to it. The test for null covers ticks that arrive before
// Init() has created the semaphore or after a destructor has removed it.
void CGPI::ProcTicked()
{
    if (semBTriggerGPI != nullptr) {
        os::semGive(semBTriggerGPI);
    }
}

void CGPI::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    ERROR_LOG("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
              msg.keyword);
}

// Only the application and operational values have a check of their own.
void CGPI::ParseMessage(CVideoObjectMsg& msg)
{
    // A check of Null or Edge is answered here with CHK_NONE and does not reach its handler;
    // numbers past the last keyword go on to the base class.
    if (msg.bfd.check && msg.keyword <= GetLastKeyword()) {
        const Setting setting = kwFuncGPI.SettingOf(msg.keyword);
        if (setting != Setting::Application && setting != Setting::Operational) {
            msg.result = CHK_NONE;
            return;
        }
    }
    CVideoObject::ParseMessage(msg);
}

void CGPI::GPITask()
{
    PassStartBarrier();
    // The pointers are looked up once and then used on every pass, so the inputs must not be
    // destroyed while the loop runs. A single missing input ends the task for all of them.
    std::array<CGPI*, kGpiCount> inputs{};
    for (std::uint8_t co = 1; co <= kGpiCount; ++co) {
        inputs[co - 1] = FindObject<CGPI>({kGpiCd, co});
        if (!ASSERT_TEXT(inputs[co - 1] != nullptr, "pGPIs[i] != NULL")) {
            SYSTEM_ERROR("unknown GPI-object");
            return;
        }
    }
    // The semaphore goes with the inputs; then the task has nothing left to serve.
    while (semBTriggerGPI != nullptr && os::semTake(semBTriggerGPI, os::WAIT_FOREVER) == os::OK) {
        // Every input is checked on each pass, whichever one gave the semaphore; an extra pass
        // finds the levels unchanged.
        for (CGPI* const input : inputs) {
            input->CheckGpi();
        }
    }
}

int CGPI::SimulateGpi(EGpiState state)
{
    // Below this level CheckGpi() would overwrite the simulated state with the real contact on its
    // next pass, so the call is refused with -1.
    if (GetDebugLevel() < kSimulationLevel) {
        os::printf("\n%s only works with debuglevel >= 10\n", "int CGPI::SimulateGpi (CGPI::EGpiState)");
        return -1;
    }
    os::printf("\nGPI%#x new state = %d\n", m_tCdCo.co, state);
    // Only the current level is set; a command follows when the next CheckGpi() sees the change.
    m_currentState = state;
    return 0;
}

void CGPI::CheckGpi()
{
    if (GetDebugLevel() < kSimulationLevel) {
        m_currentState = (os::sysGPIGet() & m_bitPosGPI) != 0 ? Active : Inactive;
    }
    bool due = false;
    // Once in normal operation, a tally command is sent without waiting for an edge and whatever
    // the enable flag says, so that the tally learns the present level. The flag is set only when
    // that happens, so a tally command stored later still gets its first trigger.
    if (operationPhase == OP_NORMAL && AddressesTally() && !m_startTriggerDone) {
        due = true;
        m_startTriggerDone = true;
    }
    if (m_currentState != m_recordedState) {
        // A static function follows the level: every change counts, one from Unknown included, and
        // neither the edge setting nor the enable flag is asked.
        if (m_static) {
            due = true;
            if (Traces()) {
                DebugPrint("\n%s: detected change for static gpi=%#x = %#x\n", GetName(), m_tCdCo.co,
                           m_currentState);
            }
        } else if (m_recordedState != Unknown) {
            // After Unknown there is no earlier level to compare with, so the first reading is
            // only recorded and this block is skipped.
            bool edge = false;
            switch (m_env->edge) {
            case TEnvGpi::Rising:
                edge = m_currentState == Active;
                break;
            case TEnvGpi::Falling:
                edge = m_currentState == Inactive;
                break;
            case TEnvGpi::Either:
                edge = true;
                break;
            default:
                ASSERT_TEXT(false, "FALSE");
                break;
            }
            if (edge && Traces()) {
                DebugPrint("\n%s: detected change for gpi=%#x = %#x\n", GetName(), m_tCdCo.co,
                           m_currentState);
            }
            // Keeps a start trigger that is already due. A disabled input ignores the edge but
            // still records the level below, so enabling it later does not fire on an old change.
            due = due || (edge && m_state->enable != 0);
        }
        // Must come before Trigger(), which writes the recorded level, not the current one, into
        // the command.
        m_recordedState = m_currentState;
    }
    if (due) {
        Trigger();
    }
}

bool CGPI::AddressesTally() const
{
    return m_app->command[0] != 0 && m_app->command[kHeaderCd] == kTallyCd;
}

// The tally hears the input as inactive once; the level is kept, so that an edge-triggered command or
// function that follows waits for the input's next change instead of taking this one for an edge.
void CGPI::ClearTallyCommand()
{
    // Callers must run this while the old command is still stored, because Trigger() builds the
    // message from it. If the level was Active, bytes 13 to 20 go out as 0x00 instead of 0xFF, and
    // Active is put back afterwards.
    const EGpiState level = m_recordedState;
    m_recordedState = Inactive;
    Trigger();
    m_recordedState = level;
}

// Must run after every change of the function or of m_app; otherwise CheckGpi() would go on
// treating the input by the old rule.
void CGPI::UpdateStaticFlag()
{
    const std::uint16_t function = m_app->function;
    m_static = function == GpiFunction::Standard || function == GpiFunction::AppSetting;
}

bool CGPI::BelongsToMyApplication(std::span<const std::uint8_t> command) const
{
    const _TCmdDestObj target{command[kHeaderCd], command[kHeaderCo]};
    const CDataBase& dataBase = *CDataBase::GetInstance();

    // A bank memory, say, that this frame does not have.
    if (!dataBase.GetEntry(target)) {
        // An unknown target is refused before its application is asked for.
        return false;
    }
    const std::uint16_t targetApplication = dataBase.GetApplication(target);
    if (Traces()) {
        DebugPrint("\nCGPI::Trigger: GPI%d (app=%#x) cmd to CD=%#x CO=%#x (app=%#x)\n", m_tCdCo.co,
                   GetApplication(), target.cd, target.co, targetApplication);
    }
    // A target in the shared application is refused even when this input belongs to that
    // application too.
    return targetApplication == GetApplication() && targetApplication != kSharedApplication;
}

void CGPI::Trigger()
{
    // Held to the end of the method. SendToLoopback() takes the lock again meanwhile, so it has to
    // allow nesting.
    const VideoLock lock;
    // The event and the feedback go out before the command is looked at, so they report a trigger
    // even when no command follows.
    mixer::Trigger(SystemEvent::GpiTriggered, m_tCdCo, 0, 0);
    SetFeedbackBit(GpiKeyword::Trigger);

    const std::uint16_t function = m_app->function;
    std::array<std::uint8_t, kCommandLength> command{};
    if (function == GpiFunction::StoredCommand) {
        command = m_app->command;
    } else if (const auto table = GpiTableCommand(function, static_cast<std::uint8_t>(GetApplication()))) {
        std::ranges::copy(*table, command.begin());
    } else if (Traces()) {
        DebugPrint("\nCGPI::Trigger: cmdOk=%s\n", "FALSE");
    }

    const std::size_t length = CommandLength(command);
    // Also catches the case without a command, where the buffer is still all zero and the length
    // is 0.
    if (length < kShortestCommand) {
        return;
    }
    if (length > kCommandLength) {
        ERROR_LOG("\nCGPI::Trigger: GPI%d command length = %d\n", m_tCdCo.co, static_cast<int>(length));
        return;
    }
    // The level and the application number are written into this working copy, so the stored
    // command keeps its own bytes.
    m_commBuff = command;
    const std::span<std::uint8_t> copy(m_commBuff.data(), length);
    bool send = false;
    if (function == GpiFunction::StoredCommand) {
        if (copy[kHeaderCd] == kTallyCd) {
            // Without a known level there is nothing to tell the tally, so no command is sent.
            if (m_recordedState == Unknown) {
                return;
            }
            const std::uint8_t level = m_recordedState == Active ? 0xFF : 0x00;
            std::fill_n(m_commBuff.begin() + kFirstTallyByte, kTallyByteCount, level);
        }
        send = BelongsToMyApplication(copy);
    } else {
        send = ModifyCommand(copy, function);
    }
    if (send) {
        SendToLoopback(copy);
    }
}

// Fills in what a table command cannot know beforehand, the level or the application number, and
// returns whether it may be sent. The three named functions skip the application check; all others
// must pass it.
bool CGPI::ModifyCommand(std::span<std::uint8_t> command, std::uint16_t function) const
{
    // Unknown counts as active here, whereas a tally command is not sent at all in that state.
    const bool active = m_recordedState != Inactive;
    const auto application = static_cast<std::uint8_t>(GetApplication());
    std::uint8_t& value = command[kShortestCommand];
    switch (function) {
    case GpiFunction::Standard:
        value = active ? kGpiStandard525 : kGpiStandard625;
        return true;
    case GpiFunction::AppSetting:
        command[kHeaderCo] = application;
        value = active ? 1 : 0;
        return true;
    case GpiFunction::DefaultMemory:
        command[kHeaderCo] = application;
        return true;
    default:
        return BelongsToMyApplication(command);
    }
}

void CGPI::SendToLoopback(std::span<const std::uint8_t> command)
{
    if (!ASSERT_TEXT(command.size() >= kShortestCommand, "cmdLength >= 4")) {
        return;
    }
    // The class sits in the upper bits of the header byte. The sender gets the parts separately,
    // not the finished bytes.
    const auto argClass = static_cast<EArgClass>(command[0] >> kGpiClassShift);
    const _TCmdDestObj target{command[kHeaderCd], command[kHeaderCo]};
    m_pCommSender->Clear();
    m_pCommSender->New(argClass, target, command[kHeaderKeyword], command.subspan(kShortestCommand));
    const VideoLock lock;
    m_pCommSender->DoSendTo(htonl(INADDR_LOOPBACK));
}

bool CGPI::OnShowState()
{
    os::printf("\n%s: enable %d, edge %d, function %#x, state %d, recorded %d, static %d", GetName(),
               m_state->enable, m_env->edge, m_app->function.Get(), m_currentState, m_recordedState,
               m_static);
    os::printf("\n command:");
    for (std::size_t i = 0; i < CommandLength(m_app->command); ++i) {
        os::printf(" %02x", m_app->command[i]);
    }
    os::printf("\n");
    return true;
}

void CGPI::KwNull(CVideoObjectMsg& msg)
{
    CVideoObject::KwNull(msg, BytesOf(*m_state));
}

void CGPI::KwEnable(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_state->enable});
}

void CGPI::KwName(CVideoObjectMsg& msg)
{
    Handle(msg, Name{m_app->name, GetName()});
}

void CGPI::KwFunction(CVideoObjectMsg& msg)
{
    // Decided before Handle(), whose follow-up step empties the command; afterwards
    // AddressesTally() could no longer tell.
    const bool tallyCleared = msg.IsSet() && AddressesTally();
    if (tallyCleared) {
        ClearTallyCommand();
    }
    const auto clearCommand = [this] { m_app->command.fill(0); };
    Handle(msg, WordChoice{m_app->function, class_funcRange, GpiFunction::StoredCommand},
           {.after = clearCommand, .alsoMarks = {GpiKeyword::Command}});
    UpdateStaticFlag();
    // The tally has been told that the input is inactive; a function that follows the level takes up
    // the level the contact has now, where an edge-triggered one waits for the next change.
    if (tallyCleared && m_static) {
        // For a contact that is Active, the level restored by ClearTallyCommand() would equal the
        // current one and the new function would not fire. Inactive makes the next check see a
        // change.
        m_recordedState = Inactive;
    }
}

void CGPI::KwTrigger(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    // Only an event with both actuate and drive set fires the input; reading or setting the
    // keyword does not.
    if (msg.bfd.actuate && msg.bfd.drive && msg.argumentClass == AC_EVENT) {
        Trigger();
    }
    if (msg.bfd.feedbackMulticast) {
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, GpiKeyword::Trigger);
    }
}

void CGPI::KwEdge(CVideoObjectMsg& msg)
{
    const std::uint8_t before = m_env->edge;
    Handle(msg, Choice{m_env->edge, kEdges, TEnvGpi::Rising}, {.after = [&] {
               // Compared with the value from before, so that setting the same edge again neither
               // announces nor saves anything.
               if (m_env->edge != before) {
                   AnnounceEnvSettings(true);
               }
           }});
}

// The carried message is the value: a header byte, cd, co, keyword and the value, as on the wire.
void CGPI::ActuateCommand(ByteSpan carried)
{
    if (carried.empty()) {
        m_app->command.fill(0);
    } else if ((carried[0] & kGpiLengthMask) == kGpiLongLength) {
        // The command stays as it was; the log tells the engineer why the panel's one was not taken.
        ASSERT_TEXT(false, "FALSE");
    } else if (const std::size_t length = GpiCommandLength(carried[0]);
               length <= kCommandLength && length <= carried.size()) {
        // Emptied first, so that nothing of a longer command remains: when 6 bytes replace 12,
        // bytes 6 to 11 become 0. A message that is cut or longer than the store does not get here
        // and changes nothing.
        m_app->command.fill(0);
        std::copy_n(carried.begin(), length, m_app->command.begin());
    }
}

void CGPI::KwCommand(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        // The old tally target is told inactive before its command is overwritten; otherwise it
        // could stay lit with no input left to clear it.
        if (AddressesTally()) {
            ClearTallyCommand();
        }
        ActuateCommand(msg.data);
        if (AddressesTally()) {
            // If the contact is active now, the next check sees a change and the new tally target
            // hears of it.
            m_recordedState = Inactive;
        }
        m_app->function = GpiFunction::StoredCommand;
        UpdateStaticFlag();
        MarkFeedback(msg, {GpiKeyword::Command, GpiKeyword::Function});
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
        if (msg.bfd.andInit) {
            m_app->command.fill(0);
            msg.result = CHK_INIT_OK;
        } else if ((m_app->command[0] & kGpiLengthMask) == kGpiLongLength) {
            // A stored long-form header is wiped and reported with CHK_NOK, in line with
            // ActuateCommand(), which does not accept that form.
            m_app->command.fill(0);
            msg.result = CHK_NOK;
        }
    }
    // At least one byte is sent, so an empty command is answered as a single 0.
    Answer(msg, ByteSpan(m_app->command).first(std::max<std::size_t>(1, CommandLength(m_app->command))));
    if (msg.bfd.drive && AddressesTally()) {
        // A tally needs both changes: with Rising alone, 0xFF would go out when the contact closes
        // but no 0x00 when it opens. The input is enabled as well, because edges of a disabled
        // input are ignored.
        m_env->edge = TEnvGpi::Either;
        m_state->enable = 1;
        SetFeedbackBits({GpiKeyword::Enable, GpiKeyword::Edge});
        AnnounceEnvSettings(true);
    }
}

}  // namespace mixer
