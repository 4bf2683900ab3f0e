/*
 * Repeats an operator's command on the banks coupled to the one it was given to. DoMeCouple
 * filters the message and marks a copy as coupled; DoMeCoupleForModule then walks the followers,
 * and theirs in turn, and hands the copy to the matching object of each bank. Records, application
 * numbers and enables are shared tables with one entry for each bank, filled by the setters.
 * CheckMeCoupleTo examines a leader already written to a record and takes back or cuts a link that
 * cannot stand.
 */
#include "mixer/video/bank/me_couple_base.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/core/actuation/source_rules.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <vector>

namespace mixer {
namespace {

constexpr std::uint8_t kLastSubstitutionTable = 15;

// Selection and move are kept apart because Follows asks the transition enable for a selection
// only; a cut, an auto or a fader move reaches the follower without it.
enum class Followed
{
    No,
    Background,
    KeySource,
    TransitionSelection,
    TransitionMove
};

std::uint8_t MECTEST = 0;
SHELL_VARIABLE(MECTEST, "not 0: print the transition commands that reach the bank coupling");

Followed OfTransitionKeyword(std::uint8_t keyword)
{
    switch (static_cast<TransiKeyword>(keyword)) {
    case TransiKeyword::NextTransBits:
    case TransiKeyword::TransitionType:
    case TransiKeyword::TransMethod:
    case TransiKeyword::TransPVW:
    case TransiKeyword::Loop:
        return Followed::TransitionSelection;
    case TransiKeyword::StartAuto:
    case TransiKeyword::Cut:
    case TransiKeyword::Fader:
        return Followed::TransitionMove;
    default:
        return Followed::No;
    }
}

Followed KindOf(const CVideoObjectMsg& msg)
{
    const std::uint8_t co = msg.tCdCo.co;
    if (co == BankCo::Transi) {
        return OfTransitionKeyword(msg.keyword);
    }
    if (co == BankCo::Crossbar && (msg.Is(CrossbarKeyword::Program) || msg.Is(CrossbarKeyword::Preset))) {
        return Followed::Background;
    }
    if (Comp::IsKeyer(Comp::OfKeyerCo(co)) &&
        (msg.Is(KeyKeyword::FillSource) || msg.Is(KeyKeyword::KeySource))) {
        return Followed::KeySource;
    }
    return Followed::No;
}

bool IsOperatorCommand(const CVideoObjectMsg& msg)
{
    const EArgClass argClass = msg.argumentClass;
    return msg.bfd.actuate && (argClass == AC_ABSOLUTE || argClass == AC_INCREMENT || argClass == AC_EVENT);
}

// The value of a step is a distance, which no table may translate.
bool CarriesSource(const CVideoObjectMsg& msg)
{
    return msg.tCdCo.co != BankCo::Transi && !msg.data.empty() && !IsStepClass(msg.argumentClass);
}

bool HasHalfBank()
{
    const CSysConfig* config = CSysConfig::FindInstance();
    return config != nullptr && config->GetSysOptionHalfME();
}

void TraceTransitionCommand(const CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t first = reader.U8();
    const std::uint8_t second = reader.U8();
    os::printf("\nkbb %02x %02x %02x", msg.keyword, first, second);
}

void ShowMeCoupleCommand()
{
    const VideoLock lock;
    CMeCoupleBase::ShowMeCouple();
}
SHELL_COMMAND_AS("ShowMeCouple", &ShowMeCoupleCommand, "print which bank follows which");

}  // namespace

bool CMeCoupleBase::SetCoupleData(std::uint8_t bank, TMeCouple* record)
{
    if (bank > CD_HALF_ME) {
        return false;
    }
    // Only the pointer is kept, so the record must outlive its entry here. Null takes the bank out
    // of coupling.
    m_pMeCouple[bank] = record;
    return true;
}

void CMeCoupleBase::SetMeCoupleAppNo(std::uint8_t bank, std::uint8_t application)
{
    if (bank <= CD_HALF_ME) {
        m_appNo[bank] = application;
    }
}

void CMeCoupleBase::SetMeCoupleKeyEnable(std::uint8_t bank, bool on)
{
    if (bank <= CD_HALF_ME) {
        m_meCoupleKeyEnable[bank] = on;
    }
}

void CMeCoupleBase::SetMeCoupleTransEnable(std::uint8_t bank, bool on)
{
    if (bank <= CD_HALF_ME) {
        m_meCoupleTransEnable[bank] = on;
    }
}

void CMeCoupleBase::ForgetCoupleData(std::uint8_t bank)
{
    SetCoupleData(bank, nullptr);
    SetMeCoupleAppNo(bank, 0);
    SetMeCoupleKeyEnable(bank, false);
    SetMeCoupleTransEnable(bank, false);
}

int CMeCoupleBase::DoMeCouple(CVideoObjectMsg& msg)
{
    const std::uint8_t bank = msg.tCdCo.cd;
    if (!m_optMeCoupleAvailable || bank > CD_HALF_ME || (bank == CD_HALF_ME && !HasHalfBank()) ||
        m_pMeCouple[bank] == nullptr) {
        return 0;
    }
    // A follower has a substitution table of its own for this.
    msg.bfd.substitute = false;
    // A copy that comes back here through a follower's object carries the coupled flag and stops,
    // as the walk that sent it also serves the next followers.
    if (!IsOperatorCommand(msg) || msg.bfd.coupled) {
        return 0;
    }
    if (MECTEST != 0 && msg.tCdCo.co == BankCo::Transi) {
        TraceTransitionCommand(msg);
    }
    if (KindOf(msg) == Followed::No) {
        return 0;
    }
    CVideoObjectMsg copy = msg;
    copy.bfd.coupled = true;
    PerBank<bool> coupleDone{};
    // The origin counts as served, so a chain that leads back to it cannot send it its own
    // command.
    coupleDone[bank] = true;
    DoMeCoupleForModule(copy, coupleDone);
    // Reports that the command was of a kind to be followed, even if no bank followed it.
    return 1;
}

// Hands the message of one bank to the banks that follow it, and what each of them got on to its followers. A
// source is thus translated by every table along the chain.
void CMeCoupleBase::DoMeCoupleForModule(const CVideoObjectMsg& msg, PerBank<bool>& coupleDone)
{
    // The marks are shared by the whole recursion, so a bank is served at most once and the walk
    // ends even if the leaders form a ring. For that, a bank is marked before its own followers
    // are visited.
    for (std::uint8_t bank = 0; bank <= CD_HALF_ME; ++bank) {
        if (coupleDone[bank] || !Follows(bank, msg)) {
            continue;
        }
        coupleDone[bank] = true;

        CVideoObjectMsg copy = msg;
        copy.tCdCo.cd = bank;
        std::vector<std::uint8_t> value;
        if (CarriesSource(msg)) {
            value.assign(msg.data.begin(), msg.data.end());
            // Only the first byte is the source; the rest goes on unchanged. If this bank's table
            // turns 5 into 9, the tables of its followers are asked for 9, not 5.
            value.front() = SubstSource(bank, msg);
            copy.data = value;
        }
        DriveCoupleModule(copy);
        DoMeCoupleForModule(copy, coupleDone);
    }
}

bool CMeCoupleBase::Follows(std::uint8_t bank, const CVideoObjectMsg& msg)
{
    const std::uint8_t leader = msg.tCdCo.cd;
    const TMeCouple* record = m_pMeCouple[bank];
    // Leader and follower need the same application number: a bank with 1 ignores a leader with 0.
    if (record == nullptr || record->meCoupleTo != leader || m_appNo[bank] != m_appNo[leader]) {
        return false;
    }
    switch (KindOf(msg)) {
    case Followed::KeySource:
        return m_meCoupleKeyEnable[bank];
    case Followed::TransitionSelection:
        return m_meCoupleTransEnable[bank];
    default:
        return true;
    }
}

// By value, because a handler may change the flags of its message.
void CMeCoupleBase::DriveCoupleModule(CVideoObjectMsg msg)
{
    // A bank without such an object is passed over, yet DoMeCoupleForModule still serves its
    // followers.
    if (auto* object = FindObject<CVideoObject>(msg.tCdCo)) {
        object->ParseMessage(msg);
    }
}

// Program and preset take their table number from one field of the record, key sources from the
// other. Number 0, a number above 15, a missing table or a source the table does not translate all
// leave the source as it was. The record is used unchecked, because Follows has already refused a
// bank without one.
std::uint8_t CMeCoupleBase::SubstSource(std::uint8_t bank, const CVideoObjectMsg& msg)
{
    const TMeCouple& record = *m_pMeCouple[bank];
    const _TVideoInputNumber source{msg.data.front()};
    const std::uint8_t number =
        msg.tCdCo.co == BankCo::Crossbar ? record.meCoupleSubstPgmPst : record.meCoupleSubstKey;
    if (number == 0 || number > kLastSubstitutionTable) {
        return source.input;
    }
    auto* table = FindObject<CSourceSubstitutionIfc>({Cd::Substitution, number});
    _TVideoInputNumber substitute;
    return table != nullptr && table->Substitute(source, substitute) ? substitute.input : source.input;
}

// Walks up the leaders from a bank whose record already holds the new one, and returns false if
// that choice cannot stand. Example: A follows B, and B is now set to follow A. The walk goes B,
// A, B, finds the loop, gives B its previous leader back and returns false.
bool CMeCoupleBase::CheckMeCoupleTo(std::uint8_t bank, std::uint8_t previous) const
{
    if (bank > CD_HALF_ME) {
        return false;
    }
    std::uint8_t current = bank;
    // A bad link of the bank in question goes back to its previous leader and fails the check; one
    // further up the chain is cut, and the check still passes.
    const auto dropLink = [&] {
        m_pMeCouple[current]->meCoupleTo = current == bank ? previous : kNoBank;
        return current != bank;
    };
    // The limit on steps ends the walk when it enters a loop that does not include the starting
    // bank.
    for (std::size_t step = 0; step < m_pMeCouple.size(); ++step) {
        if (m_pMeCouple[current] == nullptr) {
            os::printf(": illegal ME%02x ptr", current);
            return current != bank;
        }
        const std::uint8_t leader = m_pMeCouple[current]->meCoupleTo;
        if (leader == kNoBank) {
            return true;
        }
        if (leader > CD_HALF_ME) {
            os::printf(": illegal couple entry in ME%02x : %02x", current, leader);
            return dropLink();
        }
        if (leader == current) {
            os::printf(": selfcoupled ME%02x ", current);
            ShowMeCouple();
            return dropLink();
        }
        // This link is cut outright, not set back to the previous leader, and the check still
        // passes.
        if (CollidesWithHalfBank(current, leader)) {
            m_pMeCouple[current]->meCoupleTo = kNoBank;
            return true;
        }
        current = leader;
        if (current == bank) {
            os::printf(": LOOP detected");
            return dropLink();
        }
    }
    return true;
}

// Of the half bank and its partner, the one that is driven by the other cannot be coupled as well.
bool CMeCoupleBase::CollidesWithHalfBank(std::uint8_t follower, std::uint8_t leader) const
{
    if (!HasHalfBank() || GetHalfMeCoupledTo() == kNoBank) {
        return false;
    }
    const auto involves = [&](std::uint8_t bank) { return follower == bank || leader == bank; };
    // Upstream it is the partner that may not be coupled, so a link between the half bank and some
    // third bank remains allowed there.
    switch (GetHalfMeCoupleMode()) {
    case HALF_ME_DOWNSTREAM:
    case HALF_ME_PARALLEL:
        return involves(CD_HALF_ME);
    case HALF_ME_UPSTREAM:
        return involves(GetHalfMeCoupledTo());
    default:
        return false;
    }
}

void CMeCoupleBase::ShowMeCouple()
{
    os::printf("\n\n%s ", "ShowMeCouple");
    for (int bank = 0; bank <= CD_HALF_ME; ++bank) {
        const TMeCouple* record = m_pMeCouple[bank];
        if (record == nullptr) {
            os::printf(" unknown");
            continue;
        }
        os::printf("\np=%p, me%d=%3i substPgm=%2i substKey=%2i appNo=%02i, KEYSRC=%02i TRANS=%02i",
                   static_cast<const void*>(record), bank, record->meCoupleTo, record->meCoupleSubstPgmPst,
                   record->meCoupleSubstKey, m_appNo[bank], m_meCoupleKeyEnable[bank],
                   m_meCoupleTransEnable[bank]);
    }
    os::printf("\n");
}

}  // namespace mixer
