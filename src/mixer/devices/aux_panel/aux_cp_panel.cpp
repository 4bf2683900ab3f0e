/*
 * Turns key presses into commands for the delegated targets, and the targets' feedback into lamps.
 * A press in InputKeys sends a command but lights nothing itself; the target's feedback comes back
 * through SendMessage into a mirror array, from which UpdateLamps computes and sends the lamps.
 * DelegationKeys changes the page or the active delegation, which decides both where presses go
 * and which mirror the lamps show. The last part keeps the feedback subscriptions in step with the
 * delegation table, which the mirrors rely on to stay current.
 */
#include "mixer/devices/aux_panel/aux_cp.h"
#include "mixer/devices/aux_panel/aux_cp_protocol.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"

namespace mixer {

using namespace aux_cp;

// The index isn't checked here, so callers must keep it below kAuxCpDelegations.
bool CAuxCp::IsPageFunction(std::size_t delegation) const
{
    const std::uint8_t function = ptAppAuxCp->delegation[delegation].function;
    return function == Function::Page1 || function == Function::Page2;
}

// The active delegation never rests on a page key.
void CAuxCp::MoveOffPageKeys()
{
    if (!IsPageFunction(ptOpAuxCp->activeDelegation)) {
        return;
    }
    // Takes the first delegation in use that isn't a page key. If they all are, the active one
    // stays where it is.
    for (std::uint8_t d = 0; d < ptEnvAuxCp->delegationKeys && d < kAuxCpDelegations; ++d) {
        if (!IsPageFunction(d)) {
            ptOpAuxCp->activeDelegation = d;
            return;
        }
    }
}

// A report cut short changes nothing: read as zeros it would take the delegation keys away.
void CAuxCp::PanelConfiguration(ByteSpan counts)
{
    ByteReader reader(counts);
    const std::uint8_t keys = reader.U8();
    const std::uint8_t delegations = reader.U8();
    const std::uint8_t offset = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    // The report's bytes can reach 255, while these numbers later serve as loop limits and offsets
    // into arrays of 100 and 10 entries, so they are cut to those sizes.
    m_physicalKeys = std::min<std::uint8_t>(keys, kAuxCpKeys);
    m_physicalDelegations = std::min<std::uint8_t>(delegations, kAuxCpDelegations);
    m_keyOffset = std::min<std::uint8_t>(offset, kAuxCpKeys);
    TEnvAuxCp& env = *ptEnvAuxCp;
    TOpAuxCp& op = *ptOpAuxCp;
    env.inputKeyOffset = m_physicalKeys;
    // There are three pages, 0 to 2, so a panel offers up to three times its keys: 32 keys give
    // 96, and 40 would give 120 and are cut to 100.
    env.inputKeys = static_cast<std::uint8_t>(std::min<int>(3 * m_physicalKeys, kAuxCpKeys));
    env.delegationKeys = m_physicalDelegations;
    bool anyPage = false;
    // Just the keys the panel really has count here. A page function on a delegation beyond them
    // can't be pressed, so it doesn't keep a page alive.
    for (std::size_t d = 0; d < m_physicalDelegations; ++d) {
        anyPage = anyPage || IsPageFunction(d);
    }
    if (!anyPage) {
        op.page = 0;
    }
    // Two page keys leave none to choose a target, so a third, logical delegation is counted in,
    // as SetDelegation does when a function changes.
    if (m_physicalDelegations == 2 && IsPageFunction(0) && IsPageFunction(1)) {
        env.delegationKeys = 3;
    }
    // The count must be final before this test. With two page keys and a count of 3, an active
    // delegation of 5 becomes 0 here, and MoveOffPageKeys then moves it to 2 if that one is no
    // page key.
    if (op.activeDelegation >= env.delegationKeys) {
        op.activeDelegation = 0;
    }
    MoveOffPageKeys();
    if (op.page > kHighestPage) {
        op.page = 0;
    }
    SetFeedbackBit(AuxCpKeyword::NoOfKeys);
    UpdateLamps(false);
}

// Works on physical key states, one byte per key, and acts on newly reported presses through the
// active delegation. Extra bytes beyond 100 are ignored.
void CAuxCp::InputKeys(ByteSpan states)
{
    const std::size_t count = std::min(states.size(), kAuxCpKeys);
    const TAuxCpDelegation& entry = ptAppAuxCp->delegation[ptOpAuxCp->activeDelegation % kAuxCpDelegations];
    const _TCmdDestObj target{entry.q1, entry.q2};
    // With the panel disabled no key acts, but the states are still stored at the end, so the
    // first report after enabling is compared with the latest one and not with an old one.
    for (std::size_t i = 0; i < count && ptOpAuxCp->enable != 0; ++i) {
        if (!Pressed(states[i], m_previousKeys[i])) {
            continue;
        }
        // The page shifts the physical key to its logical number. With an offset of 32, key 5 on
        // page 2 is logical key 69; key 40 on that page would be 104, lies beyond the table and is
        // dropped.
        const std::size_t logical = i + std::size_t{ptOpAuxCp->page} * m_keyOffset;
        if (logical > kLastKey) {
            continue;
        }
        const auto key = static_cast<std::uint8_t>(logical);
        switch (entry.function) {
        case Function::Crosspoint:
            // As a whole source number, which every bus takes; the frame's buses refuse a single byte.
            if (ptAppAuxCp->key[key] != TAppAuxCp::kNoSource) {
                m_pcCmdSend->Send(Route::Local, AC_ABSOLUTE, target, entry.q3,
                                  _TVideoInputNumber{.input = ptAppAuxCp->key[key]});
            }
            break;
        case Function::ExternalSource:
            // External sources count from 1, so the first key sends 1. ComputeKeyLamps takes that
            // 1 off again when it reads the feedback.
            m_pcCmdSend->Send(Route::Local, AC_ABSOLUTE, target, 1, static_cast<std::int32_t>(key + 1));
            break;
        case Function::MemoryRegister:
            // The register number is the key counted from 0, sent after a zero byte; the mirror in
            // SendMessage likewise takes the register from the end of the feedback.
            m_pcCmdSend->Send(Route::Local, AC_ABSOLUTE, target, 1, std::uint8_t{0}, key);
            m_keyLamps.fill(0);
            break;
        default:
            break;
        }
    }
    // A report shorter than the panel leaves the remembered state of the remaining keys alone.
    std::copy_n(states.begin(), count, m_previousKeys.begin());
    UpdateLamps(false);
}

void CAuxCp::DelegationKeys(ByteSpan states)
{
    // Three limits apply: the bytes received, the size of the arrays and the delegations in use.
    // The first two prevent reads outside the arrays, and the third ignores keys the panel isn't
    // counted as having.
    const std::size_t count =
        std::min({states.size(), kAuxCpDelegations, std::size_t{ptEnvAuxCp->delegationKeys}});
    TOpAuxCp& op = *ptOpAuxCp;
    for (std::size_t d = 0; d < count; ++d) {
        if (!Pressed(states[d], m_previousDelegations[d])) {
            continue;
        }
        switch (ptAppAuxCp->delegation[d].function) {
        case Function::None:
            break;
        case Function::Page1:
            // A page key toggles: pressed on its own page it goes back to page 0, from any other
            // page it goes to its own. The active delegation doesn't move, so the input keys keep
            // their target across pages.
            op.page = op.page == 1 ? 0 : 1;
            break;
        case Function::Page2:
            op.page = op.page == 2 ? 0 : 2;
            break;
        case Function::MemoryRegister:
            op.activeDelegation = static_cast<std::uint8_t>(d);
            m_keyLamps.fill(0);
            break;
        default:
            op.activeDelegation = static_cast<std::uint8_t>(d);
            break;
        }
    }
    std::copy_n(states.begin(), std::min(states.size(), kAuxCpDelegations), m_previousDelegations.begin());
    UpdateLamps(false);
}

// Looks up what the target last reported, or nothing if no mirror covers it. The ranges here must
// match those in SendMessage, which fills the same arrays.
std::optional<std::uint8_t> CAuxCp::CurrentSourceOf(const TAuxCpDelegation& entry) const
{
    const std::uint8_t q1 = entry.q1;
    const std::uint8_t q2 = entry.q2;
    const bool channel = q2 >= kFirstChannelCo && q2 <= kLastChannelCo;
    if (q1 == kAuxCd) {
        // Objects count from 1 and the array from 0, so co 3 is read from index 2; a co of 0 or
        // beyond the array yields nothing.
        return q2 >= 1 && q2 <= m_auxCrosspoints.size() ? std::optional(m_auxCrosspoints[q2 - 1])
                                                        : std::nullopt;
    }
    if (q1 == kStoreCd) {
        return q2 >= 1 && q2 <= m_stores.size() ? std::optional(m_stores[q2 - 1]) : std::nullopt;
    }
    if (q1 == kDvxCd && channel) {
        return entry.q3 == 1 ? m_dvxForeground[q2 - kFirstChannelCo] : m_dvxBackground[q2 - kFirstChannelCo];
    }
    if (q1 == kRamRecCd && channel) {
        return m_ramRecCrosspoints[q2 - kFirstChannelCo];
    }
    // The position of the matching row is the column in m_busCrosspoints. SendMessage works out
    // the same column by arithmetic, so reordering the table without changing that code would make
    // the lamps show another bus.
    const auto row = std::ranges::find_if(commandToBusAssignment, [&](const BusRow& bus) {
        return (bus.cd == kAnyBank || bus.cd == q1) && bus.co == q2 && bus.keyword == entry.q3;
    });
    // A row for kAnyBank matches whatever cd the entry names, so the bank has to be checked as
    // well before it indexes the array.
    if (row == commandToBusAssignment.end() || q1 > kLastBankCd) {
        return std::nullopt;
    }
    return m_busCrosspoints[q1][static_cast<std::size_t>(row - commandToBusAssignment.begin())];
}

// Works on logical keys and knows nothing of pages; UpdateLamps cuts out the part the panel shows.
void CAuxCp::ComputeKeyLamps()
{
    const TAuxCpDelegation& entry = ptAppAuxCp->delegation[ptOpAuxCp->activeDelegation % kAuxCpDelegations];
    switch (entry.function) {
    case Function::None:
        m_keyLamps.fill(0);
        // UpdateLamps never writes the lamp of a delegation without a function, so this is where
        // such lamps go dark.
        m_delegationLamps.fill(0);
        break;
    case Function::Page1:
    case Function::Page2:
    case Function::Refused:
        m_keyLamps.fill(0);
        break;
    case Function::Crosspoint: {
        m_keyLamps.fill(0);
        // A key without a source never lights, though a bank output on the target reads as the same 0xFF.
        if (const auto source = CurrentSourceOf(entry)) {
            for (std::size_t key = 0; key < kAuxCpKeys; ++key) {
                const std::uint8_t assigned = ptAppAuxCp->key[key];
                m_keyLamps[key] = assigned != TAppAuxCp::kNoSource && assigned == *source ? 1 : 0;
            }
        }
        break;
    }
    case Function::ExternalSource:
        // For a target on another device there is no mirror of the external source, so the key
        // lamps stay as they are.
        if (entry.q1 != kAuxCd) {
            break;
        }
        m_keyLamps.fill(0);
        if (entry.q2 >= kFirstExtAuxCo && entry.q2 <= kLastExtAuxCo) {
            // A reported source of 8 lights key index 7. A reported 0 gives -1 and so leaves all
            // lamps dark.
            const int key = m_extAuxCrosspoints[entry.q2 - kFirstExtAuxCo] - 1;
            if (key >= 0 && key <= kLastKey) {
                m_keyLamps[static_cast<std::size_t>(key)] = 1;
            }
        }
        break;
    case Function::MemoryRegister: {
        m_keyLamps.fill(0);
        // The default memory has a slot of its own, since its cd isn't a bank number; the banks
        // use their cd as the slot.
        const std::uint8_t slot = entry.q1 == kDefaultMemoryCd ? kDefaultMemorySlot : entry.q1;
        if (slot < m_timeMemos.size() && m_timeMemos[slot] != kNoRegister && m_timeMemos[slot] <= kLastKey) {
            m_keyLamps[m_timeMemos[slot]] = 1;
        }
        break;
    }
    default:
        break;
    }
}

// Computes the lamps, then sends each group that differs from the copy last sent, or both when
// forced. The copies are set along with the sending, so repeated calls without a change send
// nothing.
void CAuxCp::UpdateLamps(bool force)
{
    ComputeKeyLamps();
    const TOpAuxCp& op = *ptOpAuxCp;
    for (std::size_t d = 0; d < kAuxCpDelegations; ++d) {
        switch (ptAppAuxCp->delegation[d].function) {
        // Left alone, so a value from KwSetLamp can remain on a key that has no function.
        case Function::None:
            break;
        case Function::Page1:
            m_delegationLamps[d] = op.page == 1 ? 1 : 0;
            break;
        case Function::Page2:
            m_delegationLamps[d] = op.page == 2 ? 1 : 0;
            break;
        case Function::Crosspoint:
        case Function::ExternalSource:
        case Function::MemoryRegister:
            m_delegationLamps[d] = d == op.activeDelegation ? 1 : 0;
            break;
        default:
            m_delegationLamps[d] = 0;
            break;
        }
    }

    // A changed number of keys also triggers sending, since a panel that reports another size
    // needs its lamps again.
    if (force || m_delegationLamps != m_sentDelegationLamps ||
        m_physicalDelegations != m_sentPhysicalDelegations) {
        m_sentDelegationLamps = m_delegationLamps;
        m_sentPhysicalDelegations = m_physicalDelegations;
        std::vector<std::uint8_t> message{kKeys, kDelegationKeys};
        message.insert(message.end(), m_delegationLamps.begin(), m_delegationLamps.end());
        SessionMsg(0, message);
        // The key lamps follow, whatever they show.
        m_sentKeyLamps[0] = static_cast<std::uint8_t>(~m_keyLamps[0]);
    }
    if (force || m_keyLamps != m_sentKeyLamps || m_physicalKeys != m_sentPhysicalKeys) {
        m_sentKeyLamps = m_keyLamps;
        m_sentPhysicalKeys = m_physicalKeys;
        // Starts at the first logical key of the page. With an offset of 32 on page 2 that is key
        // 64, so 36 lamps are copied and the rest is padded with zeros to the fixed 102 bytes. An
        // offset of 100 on page 1 leaves no lamps, and nothing is sent.
        const int first = m_keyOffset * op.page;
        const int count = static_cast<int>(kAuxCpKeys) - first;
        if (count >= 1) {
            std::vector<std::uint8_t> message{kKeys, kInputKeys};
            message.insert(message.end(), m_keyLamps.begin() + first, m_keyLamps.end());
            message.resize(2 + kAuxCpKeys, 0);
            SessionMsg(0, message);
        }
    }
}

// Feedback of a target; a source goes into its mirror, and the lamps follow.
void CAuxCp::SendMessage(ByteSpan message)
{
    ByteReader reader(message);
    reader.Skip(1);
    const std::uint8_t cd = reader.U8();
    const std::uint8_t co = reader.U8();
    const std::uint8_t keyword = reader.U8();
    const std::uint8_t value = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    // Taken after parsing, which touches local data alone, and held to the end because the mirrors
    // and lamps are shared with the command task.
    const VideoLock lock;
    const bool channel = co >= kFirstChannelCo && co <= kLastChannelCo;
    const bool memory = (cd <= kLastBankCd && co == kMemoryCo) || cd == kDefaultMemoryCd;
    bool changed = true;
    // Memories are tested first, because a bank's memory shares its cd with the bank's buses and
    // would otherwise end in the bus branch.
    if (memory) {
        if ((keyword == 1 || keyword == 2) && value == 0) {
            // The register is the last byte of the message. At least five bytes have been read by
            // now, so there is one.
            m_timeMemos[cd == kDefaultMemoryCd ? kDefaultMemorySlot : cd] = message.back();
        }
    } else if (cd == kAuxCd && co >= 1 && co <= m_auxCrosspoints.size()) {
        m_auxCrosspoints[co - 1] = value;
    } else if (cd == kAuxCd && co >= kFirstExtAuxCo && co <= kLastExtAuxCo) {
        m_extAuxCrosspoints[co - kFirstExtAuxCo] = value;
    } else if (cd == kRamRecCd && channel) {
        m_ramRecCrosspoints[co - kFirstChannelCo] = value;
    } else if (cd == kDvxCd && channel && (keyword == 1 || keyword == 10)) {
        (keyword == 1 ? m_dvxForeground : m_dvxBackground)[co - kFirstChannelCo] = value;
    } else if (cd == kStoreCd && co >= 1 && co <= m_stores.size()) {
        m_stores[co - 1] = value;
    } else if (cd <= kLastBankCd) {
        int bus = -1;
        if (co == 0x01 && (keyword == 1 || keyword == 2)) {
            bus = keyword - 1;
        } else if (co >= 0x20 && co <= 0x23 && (keyword == 2 || keyword == 3)) {
            // Keyword 3 comes before keyword 2 in each pair: co 0x20 gives bus 2 for keyword 3 and
            // bus 3 for keyword 2, and co 0x23 gives 8 and 9. Buses 0 and 1 lie before these pairs
            // and 10 to 12 after them, which fills the 13 columns.
            bus = 2 * (co - 0x20) + 5 - keyword;
        } else if (co == 0x60 || co == 0x61) {
            bus = 10 + co - 0x60;
        } else if (co == 0x03) {
            bus = 12;
        }
        if (bus < 0) {
            if (Traces()) {
                DebugPrint("CAuxCp::SendMessage: cannot update (%02x, %02x, %02x)\n", cd, co, keyword);
            }
            // No mirror has changed, so the lamps need no update.
            return;
        }
        m_busCrosspoints[cd][static_cast<std::size_t>(bus)] = value;
    } else {
        changed = false;
    }
    if (changed) {
        UpdateLamps(false);
    }
}

bool CAuxCp::NeedsFeedback(const TAuxCpDelegation& entry)
{
    return entry.function != Function::None && entry.function != Function::Page1 &&
           entry.function != Function::Page2;
}

// A memory reports its register under keywords 1 and 2, but a delegation names just keyword 1.
// Entries that pass this test therefore get a second subscription, for keyword 2.
bool CAuxCp::IsMemory(const TAuxCpDelegation& entry)
{
    return ((entry.q1 <= kLastBankCd && entry.q2 == kMemoryCo) || entry.q1 == kDefaultMemoryCd) &&
           entry.q3 == 1;
}

void CAuxCp::RequestFeedbackOf(const TAuxCpDelegation& entry)
{
    if (m_pRequest == nullptr || !NeedsFeedback(entry)) {
        return;
    }
    const _TCmdDestObj target{entry.q1, entry.q2};
    if (IsMemory(entry)) {
        m_pRequest->RequestFeedback(target, 2, this);
    }
    m_pRequest->RequestFeedback(target, entry.q3, this);
}

// Searches the table in force, so an entry being replaced must be overwritten before this is
// asked. Keyword 2 also counts as heard if a memory entry for the same target implies it.
bool CAuxCp::Hears(_TCmdDestObj target, std::uint8_t keyword) const
{
    return std::ranges::any_of(ptAppAuxCp->delegation, [&](const TAuxCpDelegation& entry) {
        return NeedsFeedback(entry) && _TCmdDestObj{entry.q1, entry.q2} == target &&
               (entry.q3 == keyword || (keyword == 2 && IsMemory(entry)));
    });
}

void CAuxCp::ReleaseFeedbackOf(const TAuxCpDelegation& entry)
{
    if (m_pRequest == nullptr || !NeedsFeedback(entry)) {
        return;
    }
    const _TCmdDestObj target{entry.q1, entry.q2};
    // Keywords 2 and the entry's own are judged separately, as another delegation may still need
    // one of them. If two delegations point at the same bus and one is changed, the subscription
    // stays for the other.
    if (IsMemory(entry) && !Hears(target, 2)) {
        m_pRequest->ReleaseFeedback(target, 2, this);
    }
    if (!Hears(target, entry.q3)) {
        m_pRequest->ReleaseFeedback(target, entry.q3, this);
    }
}

void CAuxCp::RequestAllDelegatedFeedbacks()
{
    // The interface is fetched on first use and kept. If the factory returns null, the requests
    // below do nothing, and the next session start tries again.
    if (m_pRequest == nullptr) {
        m_pRequest = CExtFeedbackFactory::GetClassObject(EExtFeedbackClass::Normal);
        if (m_pRequest == nullptr && Traces()) {
            DebugPrint("CAuxCp::SessionInitCallback: getting ExtRequestIfc failed\n");
        }
    }
    for (const TAuxCpDelegation& entry : ptAppAuxCp->delegation) {
        RequestFeedbackOf(entry);
    }
}

void CAuxCp::ReleaseAllDelegatedFeedbacks(bool forget)
{
    if (m_pRequest == nullptr) {
        return;
    }
    // With forget set, the pointer is dropped as well, so a further call, such as the destructor's
    // after a session stop, returns at once. Without it the interface stays ready for new
    // requests.
    m_pRequest->ReleaseAllFeedbacks(this, forget);
    if (forget) {
        m_pRequest = nullptr;
    }
}

}  // namespace mixer
