/*
 * Keeps a display controller on one serial port supplied with texts, LED bytes and blink masks.
 * Events and keywords store what they are told and give a binary semaphore; Cycle, run by the
 * task, takes it, polls transitions, tallies, DVEs and timecodes, and decides whether texts, LEDs
 * or both must be worked out again. UpdateDisplays and UpdateLeds compare each result with the
 * last one and pass the indexes of the changed displays to SendList, which splits them into
 * messages. When the session comes up, SessionInitCallback sends the configuration first and then
 * every display, changed or not.
 */
#include "mixer/devices/umd/umd.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mixer/base/counted_name.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/external_dve/ext_dve.h"
#include "mixer/hardware/options/sys_options.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/system.h"
#include "mixer/transport/vtr_ifc.h"
#include "mixer/transport/vtr_keywords.h"
#include "mixer/video/tally/tally.h"
#include "mixer/video/transition/object/transi.h"
#include "mixer/video/transition/state/transi_components.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

constexpr int kTaskPriority = 160;
constexpr int kTaskStack = 8000;
// A divisor, not a time: one second holds 25 periods of 40 ms, so the clock rate divided by it
// gives the ticks of one period.
constexpr int kTicksPerSecondTo40ms = 25;
constexpr int kStartWaits = 5;
constexpr std::uint8_t kSpawnPhase = 35;
// Transitions, external keyers and timecodes are polled in every third cycle, about every 120 ms;
// tallies and DVE buses in every cycle.
constexpr int kSlowEvery = 3;
// The counter runs from 0 to 1000 before it passes this limit, so a periodic refresh comes every
// 1001 cycles, about 40 seconds.
constexpr int kPeriodicCycles = 999;

// Clock ticks in 40 ms, the same for every display object; set by Init.
int tickTout40ms = 1;

// First byte of a message: configuration and data go out, status comes in.
constexpr std::uint8_t kConfiguration = 2;
constexpr std::uint8_t kData = 3;
constexpr std::uint8_t kStatus = 6;
// Second byte of a data message; in SendList it also selects the array from which the entries are
// filled.
constexpr std::uint8_t kTexts = 0;
constexpr std::uint8_t kLeds = 1;
constexpr std::uint8_t kBlinks = 2;
constexpr std::uint8_t kAddressCount = 0x20;
constexpr std::uint8_t kAddressKind = 3;
constexpr std::uint8_t kBlinkMark = 0xB8;
constexpr std::size_t kLongestMessage = 190;

constexpr std::uint8_t kFirstRefusedAddress = 0xC0;
constexpr std::uint8_t kLastRefusedAddress = 0xFE;
constexpr std::size_t kTextLength = 8;
// Bytes of one entry of each list: the display, then its text and a 0, its LED byte, or its mask and a mark.
constexpr std::size_t kTextEntry = 10;
constexpr std::size_t kLedEntry = 2;
constexpr std::size_t kBlinkEntry = 3;
constexpr std::size_t kBanksWithTransition = 4;
constexpr std::uint8_t kTransiCo = 0x08;
constexpr std::uint8_t kVtrCd = 0x1D;
constexpr _TCmdDestObj kTallyObject{0x18, 0x00};

// The type of the session is fixed.
// The Type setting of the session: a length byte, then the name.
constexpr std::array<char, 6> umdTypeName{5, 'u', 'm', 'd', '3', 'a'};

// Built once, on the first call, and shared by reading and writing, so both use the same names and
// ranges. Names count from 1 and indexes from 0: "Addr1" is address[0] and "Display96Assign" is
// assignment[95]. A renamed entry no longer matches the name in files already written.
const TSettingList& EnvSettingList()
{
    static const auto list = TSettingList::Of<TEnvUmd>([](TSettingList& list, const TEnvUmd& env) {
        list.AddSetting("Port", env.port, Decimal{.maximum = 15});
        for (std::size_t i = 0; i < env.address.size(); ++i) {
            list.AddSetting(os::format("Addr%d", static_cast<int>(i + 1)), env.address[i],
                            Hex{.maximum = 0xFF});
        }
        for (std::size_t i = 0; i < kUmdDisplays; ++i) {
            list.AddSetting(os::format("Display%dAssign", static_cast<int>(i + 1)), env.assignment[i],
                            Hex{.maximum = 0xFFFF});
        }
        for (std::size_t i = 0; i < kUmdDisplays; ++i) {
            list.AddSetting(os::format("Display%dConst", static_cast<int>(i + 1)), env.constString[i],
                            Text{""});
        }
        list.AddSetting("OnAirEnable", env.onAirEnable, Named{{"No", 0}, {"Yes", 1}});
        list.AddSetting("TallyMode", env.tallyMode, Decimal{.maximum = TEnvUmd::NoSecond});
        list.AddSetting("PeriodicUpdate", env.periodicUpdate, Decimal{.maximum = 1});
    });
    return list;
}

// 0xFF lies just above the range and passes, because it marks an unused entry.
bool Refused(std::uint8_t address)
{
    return address >= kFirstRefusedAddress && address <= kLastRefusedAddress;
}

// Bits count from the lowest of each byte: n = 10 is bit 2 of byte 1. The 64 bytes hold bits 0 to
// 511, and a larger n reads as off instead of reaching past the array.
bool Bit(const std::array<std::uint8_t, 64>& bits, std::uint16_t n)
{
    return n < bits.size() * 8 && ((bits[n / 8] >> (n % 8)) & 1) != 0;
}

}  // namespace

// ResetAssign has no setting of its own: it rewrites the values that belong to Assign, and is
// therefore entered with Setting::None.
constinit const KeywordTable<CUmd> CUmd::kwFuncUmd{
    {UmdKeyword::Null, Setting::None, &CUmd::KwNull},
    {UmdKeyword::Port, Setting::Environment, &CUmd::KwPort},
    {UmdKeyword::Addr, Setting::Environment, &CUmd::KwAddr},
    {UmdKeyword::Assign, Setting::Environment, &CUmd::KwAssign},
    {UmdKeyword::ResetAssign, Setting::None, &CUmd::KwResetAssign},
    {UmdKeyword::String, Setting::Environment, &CUmd::KwString},
    {UmdKeyword::EnableTally, Setting::Environment, &CUmd::KwEnableTally},
    {UmdKeyword::TallyMode, Setting::Environment, &CUmd::KwTallyMode},
    {UmdKeyword::PeriodicUpdate, Setting::Environment, &CUmd::KwPeriodicUpdate},
};

CUmd::CUmd()
{
    SetDebug(kDefaultDebugMask);
    UseKeywords(kwFuncUmd);
}

// The task goes first because its cycle takes the semaphore; deleted the other way round, it could
// take one that no longer exists.
CUmd::~CUmd()
{
    if (m_taskId != os::ERROR) {
        os::taskDelete(std::exchange(m_taskId, os::ERROR));
    }
    if (m_updateSem != nullptr) {
        os::semDelete(std::exchange(m_updateSem, nullptr));
    }
}

bool CUmd::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    // Created empty, so the first cycle finds no request unless one has really been made. It
    // exists before the task and the listeners that use it.
    m_updateSem = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_EMPTY);
    // The task is spawned before the record is bound and the other objects are looked up. The wait
    // for the operation phase in StartUmdTask is what holds back its first Cycle.
    m_taskId = SpawnTask("tUmd", kTaskPriority, 0, kTaskStack, [this] { StartUmdTask(this); });
    if (m_taskId == os::ERROR) {
        os::printf("\n can not spawn UmdTask");
    }
    // Until here ptEnvUmd points at m_unstoredEnv. InitSessionPointer below takes the address of
    // the port through this pointer, so the binding has to come first.
    BindState(ptEnvUmd, CEnvironmentState::GetInstance(), cdCo, "Umd");
    InitSession();
    InitSessionPointer(0, {.folder = "/umd/",
                           .type = umdTypeName,
                           .ports = {&ptEnvUmd->port, 1},
                           .typeKeyword = UmdKeyword::Null,
                           .portKeyword = UmdKeyword::Port,
                           .portCharacteristic = kPortRs485});
    Listen<&CUmd::AuxCrspChanged>(SystemEvent::AuxCrosspointChanged, this);
    Listen<&CUmd::InputNameChanged>(SystemEvent::InputNameChanged, this);
    // A load or a reset of an application writes the idents of its inputs in place, without a name event.
    Listen<&CUmd::InputNameChanged>(SystemEvent::AppSettingsChanged, this);
    Listen<&CUmd::InputNameChanged>(SystemEvent::AllocationChanged, this);
    Listen<&CUmd::MeCrspChanged>(SystemEvent::BankCrosspointChanged, this);
    Listen<&CUmd::EnvSetChanged>(SystemEvent::EnvSettingsAnnounced, this);
    // A pointer that is not found here or below stays null after its assertion, and Cycle tests
    // each one before using it.
    for (std::size_t bank = 0; bank < kBanksWithTransition; ++bank) {
        m_transiPt[bank] = FindObject<CTransi>({static_cast<std::uint8_t>(bank), kTransiCo});
        ASSERT_TEXT(m_transiPt[bank] != nullptr, "m_transiPt[i] != NULL");
    }
    for (std::size_t dve = 0; dve < m_extDvePt.size(); ++dve) {
        // DVEs, like the VTR controls below, are addressed from 1 but stored from 0.
        m_extDvePt[dve] = FindObject<CExtDve>({kExtDveCd, static_cast<std::uint8_t>(dve + 1)});
    }
    ASSERT_TEXT(m_extDvePt[0] != nullptr, "m_extDve1Pt!= NULL");
    ASSERT_TEXT(m_extDvePt[1] != nullptr, "m_extDve2Pt!= NULL");
    // The timecode displays show the VTR controls' current time.
    for (std::size_t device = 0; device < m_vtrctlPt.size(); ++device) {
        if (auto* object = FindObject<CVideoObject>({kVtrCd, static_cast<std::uint8_t>(device + 1)})) {
            m_vtrctlPt[device] = object->GetVtrInterface();
        }
        ASSERT_TEXT(m_vtrctlPt[device] != nullptr, "m_vtrctlPt[i] != NULL");
    }
    m_tallyPt = FindObject<CTally>(kTallyObject);
    ASSERT_TEXT(m_tallyPt != nullptr, "m_tallyPt != NULL");
    // At 100 ticks per second this gives 4, at 60 it gives 2 (33 ms). A rate below 25 would give
    // 0, and a delay of 0 ticks would leave the task's loop without a real wait, hence the minimum
    // of 1.
    tickTout40ms = std::max(1, os::sysClkRateGet() / kTicksPerSecondTo40ms);
    ReadKey4Present();
    // The options may change while the frame runs, and with them the numbers of the external keyers.
    Listen<&CUmd::SysOptionsChanged>(SystemEvent::SysOptionsChanged, this);
    return true;
}

// Either option is enough to make the fourth keyer present. Without a system object the last known
// value stays.
void CUmd::ReadKey4Present()
{
    if (const CSystem* system = CSystem::GetInstance()) {
        m_key4Present =
            system->GetSOVecIdx(SysOption::KEY4_FB) != 0 || system->GetSOVecIdx(SysOption::HD_KEY4) != 0;
    }
}

void CUmd::SysOptionsChanged()
{
    ReadKey4Present();
    RequestUpdate();
}

void CUmd::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *ptEnvUmd);
    // The values have just come from the file, so they are announced without asking for a save.
    AnnounceEnvSettings(false);
}

int CUmd::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *ptEnvUmd) < 0 ? -1 : 1;
}

// The argument has no influence, and the result is true whatever the range check found.
bool CUmd::CheckStateDataConsistence(bool)
{
    CheckStateDataRange(Setting::Environment);
    return true;
}

// Callers only leave a mark; the work and the sending happen in the task's next cycle. The
// semaphore is binary, so a burst of events between two cycles costs one update. The test for null
// covers calls made before Init has created it.
void CUmd::RequestUpdate()
{
    if (m_updateSem != nullptr) {
        os::semGive(m_updateSem);
    }
}

void CUmd::AuxCrspChanged(std::uint8_t cd, std::uint8_t co, _TVideoInputNumber source)
{
    constexpr std::uint8_t kAuxCd = 0x10;
    // Aux buses count from 1: co 1 goes to entry 0 and co 48 to entry 47. Without the lower bound,
    // co 0 would index before the array.
    if (cd == kAuxCd && co >= 1 && co <= m_auxCrosspoint.size()) {
        m_auxCrosspoint[co - 1] = source;
        RequestUpdate();
    }
}

void CUmd::InputNameChanged()
{
    RequestUpdate();
}

void CUmd::MeCrspChanged(std::uint8_t bank, std::uint8_t bus, _TVideoInputNumber source)
{
    // Banks 0 to 4 and buses 0 to 11 are kept; a crosspoint outside them is dropped without an
    // update.
    if (bank < m_busCrosspoint.size() && bus < m_busCrosspoint[bank].size()) {
        m_busCrosspoint[bank][bus] = source;
        RequestUpdate();
    }
}

// A DVE's settings choose its sends' aux buses; an input's choose which of its idents it goes by.
void CUmd::EnvSetChanged(_TCmdDestObj announcer)
{
    if (announcer.cd == kExtDveCd || announcer.cd == Cd::Input) {
        RequestUpdate();
    }
}

// Runs until the destructor deletes the task. It looks at the phase every five periods, about 200
// ms; afterwards the delay comes on top of the time a cycle takes, so 40 ms is the shortest
// spacing, not an exact one.
void CUmd::StartUmdTask(CUmd* self)
{
    while (operationPhase < kSpawnPhase) {
        os::taskDelay(kStartWaits * tickTout40ms);
    }
    for (;;) {
        os::taskDelay(tickTout40ms);
        self->Cycle();
    }
}

// The reads of other objects happen under the lock; the sends after it.
void CUmd::Cycle()
{
    // Taken without waiting, since the polling below must go on when nobody asks. The request is
    // cleared before any state is read, so one that arrives during this cycle is kept for the
    // next. It counts for texts and LEDs alike, because a new assignment changes both.
    const bool requested = m_updateSem != nullptr && os::semTake(m_updateSem, os::NO_WAIT) == os::OK;
    bool displays = requested;
    bool leds = requested;
    {
        const VideoLock lock;
        if (++m_cycles % kSlowEvery == 0) {
            for (std::size_t bank = 0; bank < kBanksWithTransition; ++bank) {
                // The old record is kept for a byte-by-byte comparison. The fetch stands outside
                // the || expression, so the stored status is renewed even when an update is
                // already due.
                const _TUmdTransiStatus before = m_transiStatus[bank];
                if (m_transiPt[bank] != nullptr) {
                    m_transiPt[bank]->GetUmdStatusData(&m_transiStatus[bank]);
                }
                displays = displays || std::memcmp(&before, &m_transiStatus[bank], sizeof before) != 0;
            }
            // The external keyers of the "DSK:" display; the record stops short of the third.
            if (m_transiPt[0] != nullptr) {
                for (std::size_t dsk = 0; dsk < m_dskState.size(); ++dsk) {
                    const std::uint8_t state =
                        m_transiPt[0]->GetUmdComponentState(Comp::ExtKey1 + static_cast<int>(dsk));
                    displays = displays || state != m_dskState[dsk];
                    m_dskState[dsk] = state;
                }
            }
            for (std::size_t device = 0; device < m_vtrctlPt.size(); ++device) {
                BcdTime timecode{};
                // A failed read keeps the last timecode on the display, and an unchanged one
                // causes no redraw.
                if (m_vtrctlPt[device] != nullptr &&
                    m_vtrctlPt[device]->GetTimecode(timecode, VtrTime::Current, true) &&
                    timecode != m_timecode[device]) {
                    m_timecode[device] = timecode;
                    displays = true;
                }
            }
        }
        if (m_tallyPt != nullptr) {
            // Copies are compared because the getters overwrite the members. A change of any of
            // the 512 bits starts UpdateLeds, which then sends just the displays whose byte
            // differs.
            const auto red = m_redTally;
            const auto yellow = m_yellowTally;
            m_tallyPt->GetRedTally(m_redTally);
            m_tallyPt->GetYellowTally(m_yellowTally);
            leds = leds || red != m_redTally || yellow != m_yellowTally;
        }
        // Key, then video, of each DVE; a move of a send alone redraws nothing.
        for (std::size_t dve = 0; dve < m_extDvePt.size(); ++dve) {
            if (m_extDvePt[dve] != nullptr) {
                m_dveAuxBus[2 * dve] = m_extDvePt[dve]->GetKey1AuxBus();
                m_dveAuxBus[2 * dve + 1] = m_extDvePt[dve]->GetVideo1AuxBus();
            }
        }
        // The counter moves only while the setting is on, and keeps its value while it is off. The
        // refresh recomputes everything but is not forced, so unchanged displays are still not
        // sent.
        if (ptEnvUmd->periodicUpdate != 0) {
            if (m_periodicCycles > kPeriodicCycles) {
                m_periodicCycles = 0;
                displays = true;
                leds = true;
            } else {
                ++m_periodicCycles;
            }
        }
    }
    // The lock's scope has ended here. UpdateDisplays takes it again for composing the texts and
    // gives it up before sending.
    if (leds) {
        UpdateLeds(false);
    }
    if (displays) {
        UpdateDisplays(false);
    }
}

// The message is 36 bytes long: four of header, then all 32 addresses by position. Unused ones go
// along as 0xFF, so an address keeps its place in the list.
void CUmd::ConfigToRSE()
{
    std::vector<std::uint8_t> message{kConfiguration, ptEnvUmd->port, kAddressCount, kAddressKind};
    message.insert(message.end(), ptEnvUmd->address.begin(), ptEnvUmd->address.end());
    SessionMsg(0, message);
}

void CUmd::SessionInitCallback(std::uint8_t typeId)
{
    if (typeId != 0) {
        return;
    }
    // The configuration goes ahead of the data so that the controller has its port and addresses
    // before the first text. The updates are forced because the stored state says nothing about
    // what a newly started session has received.
    ConfigToRSE();
    UpdateDisplays(true);
    UpdateLeds(true);
}

void CUmd::SessionMsgCallback(std::uint8_t typeId, const HapContent& message)
{
    const ByteSpan data = message.data;
    if (typeId == 0 && !data.empty() && data[0] == kStatus) {
        // The status bytes follow the kind byte in display order. Bytes beyond the 96th are
        // ignored, and a shorter message leaves the remaining displays at their earlier status.
        const ByteSpan status = data.subspan(1);
        std::copy_n(status.begin(), std::min(status.size(), m_displayStatus.size()), m_displayStatus.begin());
    }
}

void CUmd::DisplayDataToRSE(const std::vector<std::uint8_t>& displays)
{
    SendList(kTexts, displays, kTextEntry);
}

void CUmd::LedDataToRSE(const std::vector<std::uint8_t>& displays)
{
    SendList(kLeds, displays, kLedEntry);
}

void CUmd::BlinkDataToRSE(const std::vector<std::uint8_t>& displays)
{
    SendList(kBlinks, displays, kBlinkEntry);
}

// Each message takes entries while it stays within 190 bytes.
void CUmd::SendList(std::uint8_t kind, const std::vector<std::uint8_t>& displays, std::size_t entrySize)
{
    constexpr std::size_t kHeader = 3;
    // With three header bytes, a message holds 187 / 10 = 18 texts, 187 / 2 = 93 LED bytes or 187
    // / 3 = 62 masks. A full refresh of 96 displays therefore takes 6, 2 and 2 messages. The count
    // always fits its single byte.
    const std::size_t perMessage = (kLongestMessage - kHeader) / entrySize;
    for (std::size_t first = 0; first < displays.size(); first += perMessage) {
        const std::size_t count = std::min(perMessage, displays.size() - first);
        std::vector<std::uint8_t> message{kData, kind, static_cast<std::uint8_t>(count)};
        for (std::size_t i = first; i < first + count; ++i) {
            const std::uint8_t display = displays[i];
            message.push_back(display);
            if (kind == kTexts) {
                const std::string_view shown = DisplayText(display);
                // A text is padded with blanks to eight characters, so a shorter one overwrites
                // all of its predecessor and every entry keeps the fixed size on which the message
                // length is based.
                for (std::size_t c = 0; c < kTextLength; ++c) {
                    message.push_back(static_cast<std::uint8_t>(c < shown.size() ? shown[c] : ' '));
                }
                message.push_back(0);
            } else if (kind == kLeds) {
                message.push_back(m_ledStatus[display]);
            } else {
                message.push_back(m_blinkStatus[display]);
                message.push_back(kBlinkMark);
            }
        }
        SessionMsg(0, message);
    }
}

void CUmd::UpdateLeds(bool force)
{
    // Nothing is computed without a session, so the stored bytes do not run ahead of what was
    // sent.
    if (!SessionIsReady(0)) {
        return;
    }
    std::vector<std::uint8_t> changed;
    for (std::size_t display = 0; display < kUmdDisplays; ++display) {
        // UpdateLed stands first because it also stores the new byte; with force in front, the ||
        // would skip it and old values would be sent.
        if (UpdateLed(display) || force) {
            changed.push_back(static_cast<std::uint8_t>(display));
        }
    }
    if (!changed.empty()) {
        LedDataToRSE(changed);
    }
}

bool CUmd::UpdateLed(std::size_t display)
{
    const std::uint8_t before = m_ledStatus[display];
    const std::uint16_t code = ptEnvUmd->assignment[display];
    // A display with no assignment goes dark, and is reported as changed only if it was lit.
    if (code == kUmdNothing) {
        m_ledStatus[display] = 0;
        return before != 0;
    }
    const UmdAssignment* row = FindUmdAssignment(code);
    // A code without a row in the table leaves the LED byte as it was.
    if (row == nullptr) {
        return false;
    }
    std::uint8_t led = 0;
    if (row->tallyBit != kUmdNoTally && ptEnvUmd->onAirEnable != 0) {
        led = Bit(m_redTally, row->tallyBit) ? 1 : 0;
        if (ptEnvUmd->tallyMode == TEnvUmd::RedTwice) {
            led |= led << 1;
        } else if (ptEnvUmd->tallyMode != TEnvUmd::NoSecond) {
            led |= Bit(m_yellowTally, row->tallyBit) ? 2 : 0;
        }
    }
    m_ledStatus[display] = led;
    return led != before;
}

void CUmd::UpdateDisplays(bool force)
{
    if (!SessionIsReady(0)) {
        return;
    }
    std::vector<std::uint8_t> texts;
    std::vector<std::uint8_t> blinks;
    {
        // Texts are composed under the lock because they draw on other objects; only indexes are
        // collected here, and the lists are sent after the lock is released.
        const VideoLock lock;
        for (std::size_t display = 0; display < kUmdDisplays; ++display) {
            // The mask is remembered first because UpdateDisplay may change it. Text and mask are
            // compared separately: a keyer can start or stop blinking while the characters stay
            // the same, and then only the mask is sent.
            const std::uint8_t blink = m_blinkStatus[display];
            if (UpdateDisplay(display) || force) {
                texts.push_back(static_cast<std::uint8_t>(display));
            }
            // A forced refresh is for a controller that knows nothing yet: it hears every mask as well.
            if (m_blinkStatus[display] != blink || force) {
                blinks.push_back(static_cast<std::uint8_t>(display));
            }
        }
    }
    if (!texts.empty()) {
        DisplayDataToRSE(texts);
    }
    if (!blinks.empty()) {
        BlinkDataToRSE(blinks);
    }
}

// The view points into m_displayText and ends before the first 0, so it holds only until that text
// is next written. An index of 96 or more throws, as at() does.
std::string_view CUmd::DisplayText(std::size_t display) const
{
    const std::array<char, 9>& text = m_displayText.at(display);
    return {text.data(), static_cast<std::size_t>(std::ranges::find(text, '\0') - text.begin())};
}

bool CUmd::OnShowState()
{
    os::printf("\n----------------- Umd state ----------------------");
    os::printf("\n port %d, on air %d, tally mode %d, periodic update %d", ptEnvUmd->port,
               ptEnvUmd->onAirEnable, ptEnvUmd->tallyMode, ptEnvUmd->periodicUpdate);
    os::printf("\n addresses:");
    for (const std::uint8_t address : ptEnvUmd->address) {
        os::printf(" %02x", address);
    }
    for (std::size_t display = 0; display < kUmdDisplays; ++display) {
        // Get() hands the variadic call a plain number instead of a class object, and the
        // std::string copies supply the terminator that a string_view does not guarantee.
        os::printf("\n display %2d: assign %04x const '%s' text '%s' led %d blink %02x status %02x",
                   static_cast<int>(display + 1), ptEnvUmd->assignment[display].Get(),
                   std::string(TextOf(ptEnvUmd->constString[display])).c_str(),
                   std::string(DisplayText(display)).c_str(), m_ledStatus[display], m_blinkStatus[display],
                   m_displayStatus[display]);
    }
    os::printf("\n");
    return true;
}

void CUmd::KwPort(CVideoObjectMsg& msg)
{
    HandlePort(msg, ptEnvUmd->port, kSessionKeywords);
}

// An address from 0xC0 to 0xFE is none that a controller takes: a set of one is refused, and a stored one
// becomes unused before it reaches the controller.
void CUmd::KwAddr(CVideoObjectMsg& msg)
{
    std::array<std::uint8_t, 32>& addresses = ptEnvUmd->address;
    if (msg.bfd.actuate && msg.argumentClass == AC_ABSOLUTE) {
        ByteReader reader = msg.Reader();
        const std::uint8_t index = reader.U8();
        const std::uint8_t value = reader.U8();
        if (!reader.Ok() || Refused(value)) {
            return;
        }
        // No two entries may share an address, except the unused mark. If entry 0 holds 0x10,
        // setting entry 3 to 0x10 changes nothing, but feedback is still marked so that the panels
        // see the address really stored.
        const bool taken =
            value != TEnvUmd::kUnused && std::ranges::find(addresses, value) != addresses.end();
        if (index < addresses.size() && !taken && addresses[index] != value) {
            addresses[index] = value;
            AnnounceEnvSettings(true);
            // The controller gets the whole list again at once, without waiting for the task,
            // since the cycle never sends the configuration.
            ConfigToRSE();
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_OK;
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            if (msg.bfd.andInit || Refused(addresses[i])) {
                msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_NOK;
                addresses[i] = TEnvUmd::kUnused;
                continue;
            }
            // Of equal addresses the first keeps its value and the later ones become unused: 0x10,
            // 0x20, 0x10 turns into 0x10, 0x20, 0xFF. Unused entries are not compared with each
            // other.
            for (std::size_t j = i + 1; j < addresses.size() && addresses[i] != TEnvUmd::kUnused; ++j) {
                if (addresses[j] == addresses[i]) {
                    addresses[j] = TEnvUmd::kUnused;
                }
            }
        }
    }
    Answer(msg, addresses);
}

void CUmd::AnswerAssignments(CVideoObjectMsg& msg)
{
    Answer(msg, ptEnvUmd->assignment);
}

void CUmd::KwAssign(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t display = reader.U8();
        constexpr unsigned kShortForm = 5;
        // A message of five bytes carries the code in one byte; any other length is read as a
        // 16-bit code.
        const std::uint16_t code = msg.GetByteCount() == kShortForm ? reader.U8() : reader.U16();
        // Apart from codes whose low byte is 0xFF, a code needs a row in the assignment table,
        // because UpdateLed finds the tally bit through that row.
        if (reader.Ok() && display < kUmdDisplays &&
            ((code & 0xFF) == 0xFF || FindUmdAssignment(code) != nullptr)) {
            ptEnvUmd->assignment[display] = code;
            RequestUpdate();
        }
        // Marked after a refused set too, so that the sender's view returns to the stored
        // assignment.
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_OK;
        for (Le<std::uint16_t>& code : ptEnvUmd->assignment) {
            // Stored codes that the table does not know become "nothing"; with andInit every
            // display does.
            if (msg.bfd.andInit || (code != kUmdNothing && FindUmdAssignment(code) == nullptr)) {
                code = kUmdNothing;
            }
        }
    }
    AnswerAssignments(msg);
}

void CUmd::KwResetAssign(CVideoObjectMsg& msg)
{
    if (msg.bfd.actuate && (msg.argumentClass == AC_ABSOLUTE || msg.argumentClass == AC_EVENT)) {
        ByteReader reader = msg.Reader();
        // Only mode 0 resets. Display index 0 then shows input 1, index 1 input 2, and so on up to
        // input 96.
        if (const std::uint8_t mode = reader.U8(); reader.Ok() && mode == 0) {
            for (std::size_t display = 0; display < kUmdDisplays; ++display) {
                ptEnvUmd->assignment[display] = UmdInputCode(display + 1);
            }
            // The assignments are settings of the environment: its file takes them, as it takes one.
            AnnounceEnvSettings(true);
        }
        // The bit of Assign is set, not that of this keyword, because the assignments are what has
        // changed.
        SetFeedbackBit(UmdKeyword::Assign);
        RequestUpdate();
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    AnswerAssignments(msg);
}

void CUmd::KwString(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t display = reader.U8();
    // The message may also be a check or a feedback request without arguments; Ok() then keeps an
    // unread display number from being used.
    if (msg.bfd.actuate && reader.Ok() && display < kUmdDisplays) {
        UmdText& text = ptEnvUmd->constString[display];
        if (msg.argumentClass == AC_ABSOLUTE) {
            const std::string_view characters = reader.CountedText();
            if (reader.Ok()) {
                // Cleared first so that a shorter text leaves no remains: after "CAMERA", a plain
                // overwrite with "VTR" would keep "ERA" in the record behind the new length.
                // Anything past eight characters is cut off.
                text.fill('\0');
                SetText(text, characters.substr(0, kTextLength));
                // The panels get just the display that changed, and the keyword's feedback bit is
                // then cleared.
                m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, display, text);
                RequestUpdate();
            }
            m_feedbackBits.Reset(msg.keyword);
        } else if (msg.argumentClass == AC_READ) {
            m_pCommandSender->Send(Route::Sender, AC_ABSOLUTE, m_tCdCo, msg.keyword, display, text);
            m_feedbackBits.Reset(msg.keyword);
        }
    }
    if (msg.bfd.check) {
        msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_OK;
        for (UmdText& text : ptEnvUmd->constString) {
            if (msg.bfd.andInit) {
                text[0] = 0;
            } else if (static_cast<std::uint8_t>(text[0]) > kTextLength) {
                text.fill('\0');
                msg.result = CHK_NOK;
            }
        }
    }
    if (msg.AnyFeedback()) {
        // Each display goes in a message of its own, 96 in all, to the asking sender or to all
        // panels.
        const Route route = msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels;
        for (std::uint8_t i = 0; i < kUmdDisplays; ++i) {
            m_pCommandSender->Send(route, AC_ABSOLUTE, m_tCdCo, msg.keyword, i, ptEnvUmd->constString[i]);
        }
    }
}

// These three take only what their checks accept; the file's ranges would reset anything else.
void CUmd::KwEnableTally(CVideoObjectMsg& msg)
{
    // Switching tallies off needs no clearing here: the next cycle computes 0 for every assigned
    // display with a tally bit and sends those that were lit.
    Handle(msg, Flag{ptEnvUmd->onAirEnable}, {.after = [this] { RequestUpdate(); }});
}

// Both are chosen, never stepped: only a set of the value itself stores it.
void CUmd::KwTallyMode(CVideoObjectMsg& msg)
{
    // The bound is the last value of the enumeration. A further mode needs a new bound here and in
    // the "TallyMode" entry of the settings list.
    Handle(msg, Index{ptEnvUmd->tallyMode, TEnvUmd::NoSecond},
           {.settable = IsSetClass(msg.argumentClass), .after = [this] { RequestUpdate(); }});
}

void CUmd::KwPeriodicUpdate(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{ptEnvUmd->periodicUpdate},
           {.settable = IsSetClass(msg.argumentClass), .after = [this] { RequestUpdate(); }});
}

}  // namespace mixer
