/*
 * Keeps an outside device in step by polling. The task runs a pass, the pass compares what the
 * watched crossbar, transition and keys hold with copies of what was last sent, and each kind of
 * difference becomes one bit in a change mask. The mask is gathered under VideoLock and turned
 * into messages once the lock is released, from copies held in the object. Cuts and autos can also
 * come in as events, which take the place of the comparison for one pass. The start of a session
 * resets the sent copies. The crossbar and the transition take part only after UpdateVideoPointer
 * has found them.
 */
#include "mixer/devices/mirror/ext_quiver.h"

#include <algorithm>
#include <string>
#include <vector>

#include "mixer/base/counted_name.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/buses/crossbar.h"
#include "mixer/video/keyer/key_state.h"
#include "mixer/video/transition/object/transi.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

constexpr int kTaskPriority = 160;
constexpr int kTaskStack = 4000;
// A second holds fifty steps of 20 ms, so the clock rate divided by this gives the ticks in one
// step: 1000 ticks a second give 20.
constexpr int kTicksPerSecondTo20ms = 50;

// Clock ticks in 20 ms, set by Init.
int tickTout20ms = 1;
// Counted in 20 ms steps, so the task looks at the start-up phase about every 100 ms.
constexpr int kStartWaits = 5;
constexpr std::uint8_t kSpawnPhase = 35;

constexpr std::uint8_t kMessageCode = 0x0B;
constexpr std::uint8_t kIgnoredName = 0x03;
constexpr std::size_t kLongestIgnored = 12;
constexpr std::uint16_t kLowBits = 0x000F;

// The next-transition flags of components 1 to 4: the backgrounds and the first two keys.
constexpr std::size_t kBackgroundA = 0;
constexpr std::size_t kBackgroundB = 1;
constexpr std::size_t kKey1 = 2;
constexpr std::size_t kKey2 = 3;
// Only this many leading entries of nextTransition are compared; a change in a later entry sends
// nothing.
constexpr std::size_t kWatchedComponents = 4;

// The key state byte: key 1 in the high four bits, key 2 in the low.
constexpr std::uint8_t kKey1On = 0x80;
constexpr std::uint8_t kKey1Off = 0x20;
constexpr std::uint8_t kKey1MovingOn = 0x40;
constexpr std::uint8_t kKey1MovingOff = 0xC0;
constexpr std::uint8_t kKey2On = 0x08;
constexpr std::uint8_t kKey2Off = 0x02;
constexpr std::uint8_t kKey2MovingOn = 0x04;
constexpr std::uint8_t kKey2MovingOff = 0x0C;
constexpr std::uint8_t kHighBits = 0xF0;
constexpr std::uint8_t kLowNibble = 0x0F;

// The list is built on the first call and then shared by reading and saving, so both sides use the
// same names, defaults and limits.
const TSettingList& EnvSettingList()
{
    static const auto list =
        TSettingList::Of<TEnvExtQuiver>([](TSettingList& list, const TEnvExtQuiver& env) {
            const Hex byte{.maximum = 0xFF};
            list.AddSetting("Type", env.type, Text{"None"});
            list.AddSetting("Port", env.port, Decimal{.maximum = 15});
            list.AddSetting("Crossbar_CD", env.crossbar.cd, byte);
            list.AddSetting("Crossbar_CO", env.crossbar.co, byte);
            list.AddSetting("Transition_CD", env.transition.cd, byte);
            list.AddSetting("Transition_CO", env.transition.co, byte);
            list.AddSetting("Key1_CD", env.key1.cd, byte);
            list.AddSetting("Key1_CO", env.key1.co, byte);
            list.AddSetting("Key2_CD", env.key2.cd, byte);
            list.AddSetting("Key2_CO", env.key2.co, byte);
        });
    return list;
}

// Sets the low four bits, so 0x1234 becomes 0x123F. Two values that differ only in those bits come
// out equal, and such a small movement of a key setting causes no message. The cast keeps the bit
// pattern of a negative value.
std::uint16_t Marked(std::int16_t value)
{
    return static_cast<std::uint16_t>(value) | kLowBits;
}

}  // namespace

constinit const KeywordTable<CExtQuiver> CExtQuiver::kwFuncQuiver{
    {QuiverKeyword::Null, Setting::None, &CExtQuiver::KwSessionNull},
    {QuiverKeyword::Port, Setting::Environment, &CExtQuiver::KwPort},
    {QuiverKeyword::Type, Setting::Environment, &CExtQuiver::KwType},
    {QuiverKeyword::Spare3, Setting::Environment, &CExtQuiver::KwSessionNull},
    {QuiverKeyword::Spare5, Setting::Environment, &CExtQuiver::KwSessionNull},
    {QuiverKeyword::Last},
};

// The task starts before Init has run. It stays in its phase loop until start-up has got far
// enough, and until Init binds the record m_ptEnvExtQuiver points at m_unstoredEnv, so the pointer
// is never null. If the spawn fails the object lives on without mirroring, and m_task keeps
// os::ERROR so that the destructor deletes nothing.
CExtQuiver::CExtQuiver()
{
    UseKeywords(kwFuncQuiver);
    m_task = SpawnTask("tQuiver", kTaskPriority, 0, kTaskStack, [this] { QuiverTask(this); });
    if (m_task == os::ERROR) {
        os::printf("\n can not spawn QuiverTask");
    }
}

// The task reads the object in every pass, so it goes first.
CExtQuiver::~CExtQuiver()
{
    if (m_task != os::ERROR) {
        os::taskDelete(std::exchange(m_task, os::ERROR));
    }
}

bool CExtQuiver::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    // The binding comes before InitSessionPointer, which is handed the address of the port inside
    // the record. A failed binding does not cut the set-up short; it only shows in the result.
    const bool bound = BindState(m_ptEnvExtQuiver, CEnvironmentState::GetInstance(), cdCo, "ExtQuiver");
    InitSession();
    InitSessionPointer(0, {.folder = "/quiver/",
                           .type = m_ptEnvExtQuiver->type,
                           .ports = {&m_ptEnvExtQuiver->port, 1},
                           .typeKeyword = QuiverKeyword::Type,
                           .portKeyword = QuiverKeyword::Port});
    Listen<&CExtQuiver::CallCrossbarChanged>(SystemEvent::AutoTransitionStarted, this);
    m_crossbarEvent = NoEvent;
    m_cutState = Normal;
    // A clock slower than 50 ticks a second would divide to 0 and make the start-up wait no wait
    // at all, so the result is held at 1 or more. A rate of 60 also gives 1.
    tickTout20ms = std::max(1, os::sysClkRateGet() / kTicksPerSecondTo20ms);
    return bound;
}

void CExtQuiver::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *m_ptEnvExtQuiver);
    TakeStoredType(m_ptEnvExtQuiver->type, kSessionKeywords);
    // The record now holds the addresses from the settings, so the pointers can be looked up; done
    // before the read, they would belong to the old addresses.
    UpdateVideoPointer();
}

int CExtQuiver::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *m_ptEnvExtQuiver) < 0 ? -1 : 1;
}

// Changes the watched addresses while running. The copies of what was sent stay as they are, so
// the next pass reports just where the new objects differ from what the device last heard. The
// keys need no lookup here because KeyRecord finds their records anew for each comparison.
void CExtQuiver::Watch(_TCmdDestObj crossbar, _TCmdDestObj transition, _TCmdDestObj key1, _TCmdDestObj key2)
{
    m_ptEnvExtQuiver->crossbar = crossbar;
    m_ptEnvExtQuiver->transition = transition;
    m_ptEnvExtQuiver->key1 = key1;
    m_ptEnvExtQuiver->key2 = key2;
    UpdateVideoPointer();
}

void CExtQuiver::UpdateVideoPointer()
{
    // A pointer left null switches off its own comparison only: without a crossbar the transition
    // and the keys are still mirrored.
    m_transi = FindObject<CTransi>(m_ptEnvExtQuiver->transition);
    m_crossbar = FindObject<CCrossbar>(m_ptEnvExtQuiver->crossbar);
}

// The settings name any object; only a record that can hold a key's state is read as one.
const _TKey* CExtQuiver::KeyRecord(_TCmdDestObj key) const
{
    CVideoState* const state = CVideoState::GetInstance();
    unsigned size = 0;
    const void* const record = state != nullptr ? state->GetDataPointer(key, &size) : nullptr;
    // The size test guards the cast: a shorter record would be read past its end. A null result
    // for either key makes CallKeySetting skip both.
    return record != nullptr && size >= sizeof(_TKey) ? static_cast<const _TKey*>(record) : nullptr;
}

// What the device sends changes nothing here; a message is only looked at for the trace. With 0x03
// in front, 13 bytes are traced as too long and 12 are not.
void CExtQuiver::SessionMsgCallback(std::uint8_t typeId, const HapContent& message)
{
    const ByteSpan data = message.data;
    if (typeId == 0 && !data.empty() && data[0] == kIgnoredName && data.size() > kLongestIgnored &&
        Traces()) {
        DebugPrint("\nMessage too long\n");
    }
}

// A session that starts, first or again, reaches a device that has been told nothing: what was sent before
// goes back to what a new object holds, so the next passes send the whole state. An auto that started while
// no session was ready is none the device heard of, and its end went by unseen.
void CExtQuiver::SessionInitCallback(std::uint8_t typeId)
{
    if (typeId != 0) {
        return;
    }
    // A pass compares against these same copies under the lock, so the reset cannot fall in the
    // middle of a comparison.
    const VideoLock lock;
    m_crossbarEvent = NoEvent;
    m_cutState = Normal;
    m_sentProgram = {};
    m_sentPreset = {};
    m_sentTransiStatus = {};
    m_key1Pending = false;
    m_key2Pending = false;
    for (tKeyer& key : m_keys) {
        key.sent = {};
        key.sentFillSource = 0;
    }
}

// Every bank's transition starts its autos through this event; only the watched bank's is this device's.
void CExtQuiver::CallCrossbarChanged(int kind, _TCmdDestObj transition)
{
    // Only cd is compared, since it names the bank; the co of the transition plays no part.
    if (m_ptEnvExtQuiver == nullptr || transition.cd != m_ptEnvExtQuiver->crossbar.cd) {
        return;
    }
    // There is one slot and no queue: a second event before the next pass replaces the first, and
    // NoEvent withdraws one that is waiting. Other values are dropped because the switch in Pass
    // would take them for no event yet never clear them.
    if (kind >= NoEvent && kind <= AutoEvent) {
        m_crossbarEvent = kind;
    }
}

void CExtQuiver::QuiverTask(CExtQuiver* self)
{
    // Holds the task off the object until the start-up has reached kSpawnPhase; the session is not
    // asked about before that.
    while (operationPhase < kSpawnPhase) {
        os::taskDelay(kStartWaits * tickTout20ms);
    }
    for (;;) {
        // The delay stands outside the readiness test, so the task gives up the processor in each
        // round even while no session is ready.
        os::taskDelay(1);
        if (self->SessionIsReady(0)) {
            self->Pass();
        }
    }
}

void CExtQuiver::Pass()
{
    TStatusChanged changes = 0;
    {
        // The lock covers the reading of the watched objects and ends with this block, so that a
        // slow send does not hold up the others that need it.
        const VideoLock lock;
        switch (m_crossbarEvent) {
        case CutEvent:
            m_cutState = Normal;
            changes = CallCrossbarCut(Cut);
            m_crossbarEvent = NoEvent;
            break;
        case AutoEvent:
            // The sources of this moment are recorded as sent. AutoRunning then tells
            // CallCrossbarSetting that the next exchange of program and preset is the end of this
            // auto and not a new cut.
            changes = CallCrossbarCut(AutoStarted);
            m_crossbarEvent = NoEvent;
            m_cutState = AutoRunning;
            break;
        default:
            // The single bar makes all three run, where a logical or would stop at the first
            // change. Their order does not matter, as each works on its own copies. In a pass with
            // an event none of them runs, and their differences wait for the next pass.
            changes = CallCrossbarSetting() | CallTransitionSetting() | CallKeySetting();
            break;
        }
    }
    SendChangesToRse(changes);
}

CExtQuiver::TStatusChanged CExtQuiver::CallCrossbarCut(Change kind)
{
    if (m_crossbar == nullptr) {
        return 0;
    }
    // Taking the sources over as sent does two things: the message carries them, and the next
    // comparison does not report the same change again as a cut or a new source.
    m_sentProgram = m_crossbar->GetPgmSource();
    m_sentPreset = m_crossbar->GetPstSource();
    return kind;
}

CExtQuiver::TStatusChanged CExtQuiver::CallCrossbarSetting()
{
    if (m_crossbar == nullptr) {
        return 0;
    }
    const std::uint8_t program = m_crossbar->GetPgmSource().input;
    const std::uint8_t preset = m_crossbar->GetPstSource().input;
    TStatusChanged changes = 0;
    // With no background in the next transition, both copies follow the program and the crossbar's
    // preset is ignored. With 3 and 5 sent and program 3, only PresetChanged is set and 3 and 3 go
    // out. The flag comes from the last BuildTransiStateCommand, so it acts from the pass after
    // that one.
    if (m_noBackground == 1) {
        if (program != m_sentPreset.input) {
            changes |= PresetChanged;
            m_sentPreset.input = program;
        }
        if (program != m_sentProgram.input) {
            changes |= ProgramChanged;
            m_sentProgram.input = program;
        }
        return changes;
    }
    // One matching side is enough: with program 3 and preset 5 sent, both 5/3 and 5/7 count as an
    // exchange. The last two tests keep equal sources out. After a session start both copies are
    // 0, and program 0 with preset 4 would otherwise pass for a cut instead of a new preset.
    const bool exchanged = (preset == m_sentProgram.input || program == m_sentPreset.input) &&
                           program != preset && m_sentProgram.input != m_sentPreset.input;
    if (exchanged) {
        if (m_cutState != AutoRunning) {
            changes |= Cut;
        } else {
            // The exchange that ends an auto sends no message of its own. The copies are still
            // updated below, so the two later comparisons stay quiet as well.
            m_cutState = Normal;
        }
        m_sentProgram.input = program;
        m_sentPreset.input = preset;
    }
    if (preset != m_sentPreset.input) {
        changes |= PresetChanged;
        m_sentPreset.input = preset;
    }
    if (program != m_sentProgram.input) {
        changes |= ProgramChanged;
        m_sentProgram.input = program;
    }
    return changes;
}

CExtQuiver::TStatusChanged CExtQuiver::CallTransitionSetting()
{
    if (m_transi == nullptr) {
        return 0;
    }
    // The fresh status is kept in the object because BuildTransiStateCommand reads it after the
    // lock is gone. A component state that changes alone does not set the bit; only the flags are
    // compared.
    m_transi->GetUmdStatusData(&m_transiStatus);
    const auto now = std::span(m_transiStatus.nextTransition).first(kWatchedComponents);
    const auto sent = std::span(m_sentTransiStatus.nextTransition).first(kWatchedComponents);
    return std::ranges::equal(now, sent) ? 0 : NextTransitionKeys;
}

CExtQuiver::TStatusChanged CExtQuiver::CallKeySetting()
{
    const std::array<const _TKey*, 2> records{KeyRecord(m_ptEnvExtQuiver->key1),
                                              KeyRecord(m_ptEnvExtQuiver->key2)};
    if (records[0] == nullptr || records[1] == nullptr) {
        return 0;
    }
    TStatusChanged changes = 0;
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        const _TKey& key = *records[k];
        tKeyer& status = m_keys[k];
        const _TMatte& colour = key.fillColGen.tMatte[0];
        status.fillSource = key.fillSource.input;
        status.now = {.type = static_cast<std::uint8_t>(key.coupledMode),
                      .invert = key.keyInvert,
                      .matte = key.fillMatte,
                      .clip = Marked(key.clip[1]),
                      .gain = Marked(key.gain[1]),
                      .hue = Marked(colour.hue),
                      .chroma = Marked(colour.chroma),
                      .luminance = Marked(colour.lum)};
        // The fill source is compared by itself because it is not a member of Sent. The sent
        // values are left alone here and taken over in SendChangesToRse.
        if (status.fillSource != status.sentFillSource || status.now != status.sent) {
            changes |= k == 0 ? Key1Settings : Key2Settings;
        }
    }
    return changes;
}

// Builds one byte for two keys from the copied status. A key whose flag did not change leaves its
// four bits 0, unless s_force asks for both. Key 1 joining at rest alone gives 0x80; with key 2
// leaving while it moves, the byte is 0x8C. A result of false means nothing is to be sent, as when
// only a background flag changed, but m_noBackground is up to date all the same.
bool CExtQuiver::BuildTransiStateCommand(std::uint8_t& state)
{
    const std::uint8_t f1 = m_transiStatus.nextTransition[kKey1];
    const std::uint8_t f2 = m_transiStatus.nextTransition[kKey2];
    const std::uint8_t s1 = m_transiStatus.componentState[kKey1];
    const std::uint8_t s2 = m_transiStatus.componentState[kKey2];
    const std::uint8_t g1 = m_sentTransiStatus.nextTransition[kKey1];
    const std::uint8_t g2 = m_sentTransiStatus.nextTransition[kKey2];
    m_noBackground =
        m_transiStatus.nextTransition[kBackgroundA] == 0 && m_transiStatus.nextTransition[kBackgroundB] == 0
            ? 1
            : 0;

    bool changed = false;
    state = 0;
    if (f1 != g1 || s_force) {
        if (s1 == 0) {
            state = f1 != 0 ? kKey1On : kKey1Off;
        } else {
            state = f1 != 0 ? kKey1MovingOn : kKey1MovingOff;
            m_key1Pending = m_key1Pending || f1 == 0;
        }
        changed = true;
    }
    if (f2 != g2 || s_force) {
        if (s2 == 0) {
            state |= f2 != 0 ? kKey2On : kKey2Off;
        } else {
            state |= f2 != 0 ? kKey2MovingOn : kKey2MovingOff;
            m_key2Pending = m_key2Pending || f2 == 0;
        }
        changed = true;
    }

    // A key that was still moving when it left is reported as off, even when it comes back before it has
    // stopped: the device then hears its "moving off" closed before the new state.
    if (m_key2Pending && (state & kLowNibble) != kKey2MovingOff) {
        state = static_cast<std::uint8_t>((state & kHighBits) | kKey2Off);
        m_key2Pending = false;
        s_force = true;
        return changed;
    }
    if (m_key1Pending && (state & kHighBits) != kKey1MovingOff) {
        state = static_cast<std::uint8_t>((state & kLowNibble) | kKey1Off);
        m_key1Pending = false;
        s_force = true;
        return changed;
    }
    m_sentTransiStatus = m_transiStatus;
    s_force = false;
    return changed;
}

// A message is the code 0x0B, the kind with its low byte first, then the data. A cut to program 5
// and preset 3 goes out as 0B 08 00 05 03.
void CExtQuiver::SendKind(Change kind, std::initializer_list<std::uint8_t> data)
{
    const auto code = static_cast<std::uint16_t>(kind);
    std::vector<std::uint8_t> message{kMessageCode, static_cast<std::uint8_t>(code & 0xFF),
                                      static_cast<std::uint8_t>(code >> 8)};
    message.insert(message.end(), data.begin(), data.end());
    SessionMsg(0, message);
}

void CExtQuiver::SendChangesToRse(TStatusChanged changes)
{
    // Shifts one bit from 0x0001 up to 0x0100, which fixes the order of the messages. The cast is
    // needed because the shift works in int.
    for (std::uint16_t bit = ProgramChanged; bit <= Key2Settings;
         bit = static_cast<std::uint16_t>(bit << 1)) {
        if ((changes & bit) == 0) {
            continue;
        }
        const auto kind = static_cast<Change>(bit);
        if (kind == NextTransitionKeys) {
            std::uint8_t state = 0;
            if (BuildTransiStateCommand(state)) {
                SendKind(kind, {state});
            }
        } else if (kind == Key1Settings || kind == Key2Settings) {
            tKeyer& key = m_keys[kind == Key1Settings ? 0 : 1];
            // Taken over as sent whatever becomes of the message, so the same values go out again
            // only after another change or a new session.
            key.sent = key.now;
            key.sentFillSource = key.fillSource;
            std::vector<std::uint8_t> bytes{key.fillSource, key.now.type, key.now.invert, key.now.matte};
            for (const std::uint16_t value :
                 {key.now.clip, key.now.gain, key.now.hue, key.now.chroma, key.now.luminance}) {
                // Low byte first: 0x123F is sent as 3F 12. With the three leading bytes and the
                // four single ones, a key message has 17 bytes.
                bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>(value >> 8));
            }
            std::vector<std::uint8_t> message{kMessageCode, static_cast<std::uint8_t>(bit & 0xFF),
                                              static_cast<std::uint8_t>(bit >> 8)};
            message.insert(message.end(), bytes.begin(), bytes.end());
            SessionMsg(0, message);
        } else {
            // The messages for program, preset, cut and auto each carry both inputs, whichever of
            // them changed.
            SendKind(kind, {m_sentProgram.input, m_sentPreset.input});
        }
    }
}

void CExtQuiver::KwPort(CVideoObjectMsg& msg)
{
    HandlePort(msg, m_ptEnvExtQuiver->port, kSessionKeywords);
}

void CExtQuiver::KwType(CVideoObjectMsg& msg)
{
    HandleType(msg, m_ptEnvExtQuiver->type, kSessionKeywords);
}

// Shows the copies from the last comparison and does not ask the watched objects again. With no
// session ready they can be older than what the objects hold now.
bool CExtQuiver::OnShowState()
{
    const TEnvExtQuiver& env = *m_ptEnvExtQuiver;
    os::printf("\n----------------- ExtQuiver state ----------------------");
    ShowSessionSettings(env.type, env.port);
    os::printf("\n crossbar %02x/%02x%s, transition %02x/%02x%s, keys %02x/%02x and %02x/%02x",
               env.crossbar.cd, env.crossbar.co, m_crossbar != nullptr ? "" : " (none)", env.transition.cd,
               env.transition.co, m_transi != nullptr ? "" : " (none)", env.key1.cd, env.key1.co, env.key2.cd,
               env.key2.co);
    os::printf("\n sent program %d, preset %d, cut state %d", m_sentProgram.input, m_sentPreset.input,
               m_cutState);
    os::printf("\n next transition %d %d %d %d, states %d %d %d %d", m_transiStatus.nextTransition[0],
               m_transiStatus.nextTransition[1], m_transiStatus.nextTransition[2],
               m_transiStatus.nextTransition[3], m_transiStatus.componentState[0],
               m_transiStatus.componentState[1], m_transiStatus.componentState[2],
               m_transiStatus.componentState[3]);
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        const tKeyer& key = m_keys[k];
        os::printf("\n key %d: fill %d type %d invert %d matte %d clip %04x gain %04x colour %04x %04x %04x",
                   static_cast<int>(k + 1), key.fillSource, key.now.type, key.now.invert, key.now.matte,
                   key.now.clip, key.now.gain, key.now.hue, key.now.chroma, key.now.luminance);
    }
    os::printf("\n");
    return true;
}

}  // namespace mixer
