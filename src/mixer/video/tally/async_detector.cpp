/*
 * Keeps one state byte per bus and keyer and spreads the changes. Each field tick lets the driver
 * update the table; a change or a pending request then raises an event and marks the keyword for
 * feedback, which KwAsyncInfo answers with the whole table. Crosspoint events feed the block
 * counters, which make the driver skip a bus for a few polls. Init must create the driver before
 * the tick is listened to, as the poll dereferences it.
 */
#include "mixer/video/tally/async_detector.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/video/buses/bus_keywords.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr int CD_HALF_ME = 4;
constexpr int NumMEBusses = TAsyncState::kBusesPerBank;
constexpr std::uint8_t kBlockedPolls = 3;
constexpr int kLongestSyncDelay = 254;

std::string BusName(int entry)
{
    constexpr std::array kBanks{"PP", "ME1", "ME2", "ME3", "MEh"};
    constexpr std::array kBankBuses{"BgdA", "BgdB",  "Key1", "Fill1", "Key2", "Fill2",
                                    "Key3", "Fill3", "Key4", "Fill4", "Spc1", "Spc2"};
    constexpr std::array kStores{"VideoStore", "MontProc1", "MontProc2"};
    constexpr std::array kKeyers{"Key1", "Key2", "Key3", "Key4", "ExtKey1", "ExtKey2", "ExtKey3"};

    if (entry < TAsyncState::kFirstAuxEntry) {
        // Entries run bank by bank, twelve buses at a time: entry 27 is bank 2, bus 3, and prints
        // as "ME2-Fill1".
        const int bank = entry / NumMEBusses;
        const int bus = entry % NumMEBusses;
        // The half bank has no special buses, so their entries are shown in brackets.
        const bool missing = bank == CD_HALF_ME && bus >= BankBus::Special1;
        return os::format(missing ? "(%s-%s)" : "%s-%s", kBanks[bank], kBankBuses[bus]);
    }
    if (entry < TAsyncState::kFirstKeyEntry) {
        // Past the aux buses come the three stores. With 48 aux buses, entry 60 prints as
        // "AUX-Aux1" and entry 108 as "AUX-VideoStore".
        const int aux = entry - TAsyncState::kFirstAuxEntry;
        return aux < kAuxBusCount ? os::format("AUX-Aux%d", aux + 1)
                                  : os::format("AUX-%s", kStores[aux - kAuxBusCount]);
    }
    // Seven keyers follow one another for each bank: entry 122 is 11 places in, so bank 1 and
    // keyer 4, "ME1-OnAirExtKey1".
    const std::size_t key = entry - TAsyncState::kFirstKeyEntry;
    return os::format("%s-OnAir%s", kBanks[key / kKeyers.size()], kKeyers[key % kKeyers.size()]);
}

void PrintBusState(int entry, std::uint8_t state)
{
    os::printf("  %-15.15s %s", BusName(entry).c_str(),
               (state & TAsyncState::kMaskBus) != 0 ? "(MaskBus) " : "");
    // The mask flag is no fault, so a bus that has it and nothing else is still listed as OK.
    if ((state & TAsyncState::kFaults) == 0) {
        os::printf("OK\n");
        return;
    }
    os::printf("m_BusState=%02x async=%s input=%s\n", state,
               (state & TAsyncState::kAsynchronous) != 0 ? "YES" : "NO",
               (state & TAsyncState::kNoInput) != 0 ? "NO" : "YES");
}

void SetSyncDelay(int polls)
{
    if (CAsyncDetector* detector = CAsyncDetector::GetInstance()) {
        detector->SetSyncDelay(polls);
    }
}
SHELL_COMMAND(SetSyncDelay, "polls  how long a signal must be good before its fault is cleared, 1 to 254");

}  // namespace

constinit const KeywordTable<CAsyncDetector> CAsyncDetector::kwFuncAsyncDetector{
    {AsyncKeyword::Null, Setting::Operational},
    {AsyncKeyword::AsyncInfo, Setting::Operational, &CAsyncDetector::KwAsyncInfo},
};

CAsyncDetector::CAsyncDetector()
{
    ASSERT(pcTheInstance == NULL);
    pcTheInstance = this;
    UseKeywords(kwFuncAsyncDetector);
}

CAsyncDetector::~CAsyncDetector()
{
    pcTheInstance = nullptr;
    // The switch is static and outlives the object, so it is put back for a later instance to
    // start with announcements on.
    s_enableAsync = true;
}

bool CAsyncDetector::Init(_TCmdDestObj cdCo, CVideoState* /*state*/)
{
    CVideoObject::Init(cdCo);
    m_driver.emplace(cdCo, m_state);
    Listen<&CAsyncDetector::EVPeriodicPolling>(SystemEvent::FieldTick, this);
    Listen<&CAsyncDetector::EVChangeCrosspoint>(SystemEvent::BankCrosspointChanged, this);
    Listen<&CAsyncDetector::EVChangeAUXCrosspoint>(SystemEvent::AuxCrosspointChanged, this);
    // A panel that has come to normal operation hears every state again.
    Listen<&CAsyncDetector::TriggerFeedback>(SystemEvent::PanelInNormalOperation, this);
    return true;
}

void CAsyncDetector::EVPeriodicPolling()
{
    const bool changed = m_driver->ReadAsyncInfoFromHardware();
    // The poll above runs even while announcements are off, which keeps the table and its counters
    // current. A pending request waits until they are on again; a change found meanwhile remains
    // in the table but leaves no request behind.
    if ((changed || m_feedbackPending) && s_enableAsync) {
        m_feedbackPending = false;
        Trigger(SystemEvent::AsyncStatusChanged);
        SetFeedbackBit(AsyncKeyword::AsyncInfo);
    }
}

void CAsyncDetector::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("Keyword not supported");
    CVideoObject::OnUnsupportedKeyword(msg);
}

// Panels take the states as a set, and so does the frame an answer.
void CAsyncDetector::KwAsyncInfo(CVideoObjectMsg& msg)
{
    constexpr std::uint8_t kCount = TAsyncState::kEntries;
    if (msg.bfd.actuate && (msg.argumentClass == AC_ABSOLUTE || msg.argumentClass == AC_ANSWER)) {
        ByteReader reader = msg.Reader();
        // The count is capped at the 146 entries of the table so that the copy cannot run past its
        // end. A smaller count leaves the later entries as they were.
        const std::uint8_t count = std::min(reader.U8(), kCount);
        std::ranges::copy(reader.Bytes(count), m_state.m_BusState.begin());
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    if (msg.AnyFeedback()) {
        // The answer has the layout that the set above takes: the count, then the states.
        SendAnswer(msg, AC_ABSOLUTE, msg.keyword, {BytesOf(kCount), m_state.m_BusState});
    }
}

std::uint8_t CAsyncDetector::GetBusState(int entry) const
{
    return entry >= 0 && entry < TAsyncState::kEntries ? m_state.m_BusState[entry] : 0;
}

void CAsyncDetector::BlockAsyncEvalME(std::uint8_t me, int bus)
{
    // A negative bus is tested outside the assertions and so is ignored without a report. The
    // highest pair, bank 4 and bus 11, gives entry 59, just below the first aux entry.
    if (ASSERT(me <= CD_HALF_ME) && ASSERT(bus < NumMEBusses) && bus >= 0) {
        // The driver takes one off at each poll, so three polls are skipped and the fourth is
        // judged. A further switch in that time starts the count again.
        m_state.blockCounter[me * NumMEBusses + bus] = kBlockedPolls;
    }
}

void CAsyncDetector::BlockAsyncEvalAUX(int index)
{
    // The index counts from 0: aux bus 1 arrives as 0 and lands on entry 60.
    const int entry = TAsyncState::kFirstAuxEntry + index;
    if (entry >= 0 && entry < TAsyncState::kEntries) {
        m_state.blockCounter[entry] = kBlockedPolls;
    }
}

void CAsyncDetector::SetMaskBusActive(std::uint8_t cd, bool on)
{
    if (ASSERT(cd <= CD_HALF_ME)) {
        std::uint8_t& state = m_state.m_BusState[cd * NumMEBusses + BankBus::Mask];
        // The fault bits are left alone here, just as the driver's filter leaves the mask bit
        // alone when it changes the faults.
        state = on ? state | TAsyncState::kMaskBus : state & ~TAsyncState::kMaskBus;
    }
}

void CAsyncDetector::SetExtDSKSource(std::uint8_t dsk, std::uint8_t key, std::uint8_t fill,
                                     std::uint8_t background)
{
    if (dsk < m_state.extDskSources.size()) {
        m_state.extDskSources[dsk] = {key, fill, background};
    }
}

void CAsyncDetector::SetSyncDelay(int polls)
{
    // Zero is refused because the driver decrements the counter before testing it, and an 8-bit 0
    // would wrap to 255 polls. Counters already running keep their old value until they are next
    // reloaded.
    if (polls >= 1 && polls <= kLongestSyncDelay) {
        m_state.syncDelay = static_cast<std::uint8_t>(polls);
    }
}

bool CAsyncDetector::OnShowState()
{
    os::printf("CAsyncDetector\n");
    os::printf("Sync delay   : %d\n", m_state.syncDelay);
    os::printf("Async busses :\n");
    for (int entry = 0; entry < TAsyncState::kEntries; ++entry) {
        if (const std::uint8_t state = m_state.m_BusState[entry]; state != 0) {
            PrintBusState(entry, state);
        }
    }
    return true;
}

}  // namespace mixer
