// An aux bus in the hands of an outside keyer or effects device, and the warnings that the operator gets.
#include "mixer/video/buses/aux_crosspoint.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/messaging/x_video_object_msg.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/video/tally/tally_mf.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// Hands an aux bus to one outside user, an object plus one of its keywords, and takes it back
// again. AssignAuxBus is the way in; a new holder goes through Delegate, which ends a coupling,
// tells the previous holder and raises the warnings. The holder is kept in m_AssignedBus, which
// has to change before the warnings run, because they read the new holder's name from it. HoldOnly
// builds on this to move a user from bus to bus, and DveBusActuate tells the holder which source
// the bus has.
constexpr std::uint8_t kWarningDialogType = 1;

// "EXT_DSK1(Fill)"; empty when there is no such object.
std::string NameOfUser(_TCmdDestObj object, std::uint8_t keyword)
{
    // An empty name makes the warnings fall back to hexadecimal addresses.
    const auto* user = FindObject<CVideoObject>(object);
    return user != nullptr ? os::format("%s(%s)", user->GetName(), user->GetKeywordName(keyword)) : "";
}

}  // namespace

// A release counts only when user and keyword match the present holder; otherwise the delegation
// stays. Feedback and tally are refreshed in either case, and after the change, so that they
// reflect the new holder. The result is 0 only for an empty user.
int CAuxCrosspoint::AssignAuxBus(_TCmdDestObj user, std::uint8_t keyword, bool assign, bool warn,
                                 bool dontPassTally)
{
    const bool known = ASSERT_TEXT(user != _TCmdDestObj{}, "FALSE");
    if (known && assign) {
        Delegate({user, keyword, dontPassTally}, warn);
    } else if (known && m_AssignedBus.IsHeldBy(user, keyword)) {
        m_AssignedBus = {};
    }
    SetFeedbackBit(AuxKeyword::AuxBusRange);
    CTallyMf::GetInstance()->DisableAuxBusTallyFromExtern(m_tCdCo.co, m_AssignedBus.dontPassTally);
    return known ? 1 : 0;
}

// Makes `number` the one bus that this user holds with this keyword; 0 leaves it none. If it holds
// bus 3 and `number` is 5, bus 3 is released and bus 5 assigned, both without a warning. A bus
// that it already holds is assigned again only when dontPassTally differs.
void CAuxCrosspoint::HoldOnly(_TCmdDestObj user, std::uint8_t keyword, int number, bool dontPassTally)
{
    for (int other = 1; other <= kAuxBusCount; ++other) {
        CAuxCrosspoint* bus = other != number ? FindAuxBus(other) : nullptr;
        if (bus != nullptr && bus->m_AssignedBus.IsHeldBy(user, keyword)) {
            bus->AssignAuxBus(user, keyword, false, false, dontPassTally);
        }
    }
    CAuxCrosspoint* bus = number != 0 ? FindAuxBus(number) : nullptr;
    if (bus != nullptr &&
        (!bus->m_AssignedBus.IsHeldBy(user, keyword) || bus->m_AssignedBus.dontPassTally != dontPassTally)) {
        bus->AssignAuxBus(user, keyword, true, false, dontPassTally);
    }
}

void CAuxCrosspoint::Delegate(const Delegation& delegation, bool warn)
{
    // Exchanged first: should the previous holder react to DeAssignAuxBus with a release of its
    // own, that no longer matches and the new delegation stands.
    const Delegation previous = std::exchange(m_AssignedBus, delegation);
    if (IsCoupled()) {
        // The warning names the followed bus, so it has to come before `coupled` is cleared.
        if (warn) {
            WarnOfUncoupling();
        }
        ptAuxCrspApp->coupled = {};
        SetFeedbackBit(AuxKeyword::CoupledTo);
    }
    // A bus that was free, or that keeps its holder and only changes its tally flag, has nobody to
    // inform.
    if (!previous || previous.IsHeldBy(delegation.object, delegation.keyw)) {
        return;
    }
    if (auto* previousUser = FindObject<CVideoObject>(previous.object)) {
        previousUser->DeAssignAuxBus(previous.object, previous.keyw);
    }
    if (warn) {
        WarnOfTakeover(previous);
    }
}

// The user only takes note: driving would make it select this bus again.
void CAuxCrosspoint::DveBusActuate()
{
    if (m_AssignedBus) {
        CXVideoObjectMsg message({.actuate = true});
        message.SendInputToObject(m_AssignedBus.object, m_AssignedBus.keyw, AC_ABSOLUTE, MainSource());
    }
}

// Panels expect this one answer in the class of a set.
void CAuxCrosspoint::KwAuxBusRange(CVideoObjectMsg& msg)
{
    SendAnswer(msg, AC_ABSOLUTE, msg.keyword, {BytesOf(m_AssignedBus.object), BytesOf(m_AssignedBus.keyw)});
}

void CAuxCrosspoint::WarnOfUncoupling() const
{
    const TAuxCoupled coupled = ptAuxCrspApp->coupled;
    const auto* followed = FindObject<CVideoObject>(coupled.cdCo);
    std::string user = NameOfUser(m_AssignedBus.object, m_AssignedBus.keyw);
    std::string bus;
    if (followed != nullptr && !user.empty()) {
        bus = os::format("%s(%i)", followed->GetName(), coupled.kw);
    } else {
        // One missing name turns both into numbers: a followed bus with cd 0x10, co 5 and keyword
        // 1 reads "10 05 01".
        bus = os::format("%02x %02x %02x", coupled.cdCo.cd, coupled.cdCo.co, coupled.kw);
        user = os::format("%04x(%02x)", m_AssignedBus.object.Word(), m_AssignedBus.keyw);
    }
    Warn(os::format("The AUXBUS %i was coupled to %s. Now AUXBUS %i has uncoupled and delegated to %s!",
                    m_tCdCo.co, bus.c_str(), m_tCdCo.co, user.c_str()));
}

void CAuxCrosspoint::WarnOfTakeover(const Delegation& previous) const
{
    std::string from = NameOfUser(previous.object, previous.keyw);
    std::string to = NameOfUser(m_AssignedBus.object, m_AssignedBus.keyw);
    if (from.empty() || to.empty()) {
        from = os::format("%04x", previous.object.Word());
        to = os::format("%04x", m_AssignedBus.object.Word());
    }
    Warn(os::format("The delegation of AUXBUS %i has changed from %s to %s!", m_tCdCo.co, from.c_str(),
                    to.c_str()));
}

void CAuxCrosspoint::WarnOfDelegation() const
{
    std::string user = NameOfUser(m_AssignedBus.object, m_AssignedBus.keyw);
    if (user.empty()) {
        user = os::format("%04x", m_AssignedBus.object.Word());
    }
    Warn(os::format("You cannot couple AUXBUS %i to another bus, because it's already delegated to %s!",
                    m_tCdCo.co, user.c_str()));
}

void CAuxCrosspoint::Warn(const std::string& text) const
{
    CWarningDialog dialog;
    dialog.New(kWarningDialogType, "WARNING!", os::format("AUXBUS %i", m_tCdCo.co), text);
    dialog.Execute();
}

}  // namespace mixer
