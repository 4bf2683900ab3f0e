// How an external DVE holds the aux buses that feed it, and passes on-air tally to them.
#include "mixer/devices/external_dve/ext_dve.h"

#include <algorithm>

#include "mixer/base/logging/error_box.h"
#include "mixer/video/buses/aux_crosspoint.h"
#include "mixer/video/sources/video_input.h"
#include "mixer/video/tally/tally_mf.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint32_t kDebugTally = 0x10;

// The kinds under which the aux buses know the sends.
constexpr std::uint8_t kVideoSend = 1;
constexpr std::uint8_t kKeySend = 2;
constexpr std::uint8_t kVideoFarSend = 10;
constexpr std::uint8_t kKeyFarSend = 11;

constexpr std::uint8_t kLastReturnInput = 96;

// Reports a number that has no aux bus and still returns the null pointer, so callers must test
// the result before using it.
CAuxCrosspoint* ExistingAuxBus(std::uint8_t number)
{
    auto* bus = FindAuxBus(number);
    ASSERT_TEXT(bus != nullptr, "FALSE");
    return bus;
}

}  // namespace

// Moves one send from the aux bus prevAux to the one m_env now names, so the new number must be in
// m_env before the call. With prevAux 3 and a new number 5, bus 3 is released and then bus 5
// claimed; with a new number 0, bus 3 is only released. When both are 0 nothing happens and the
// result is true.
bool CExtDve::AllocateAuxForDveBus(ExtDveKeyword send, std::uint8_t prevAux, bool withWarning)
{
    std::uint8_t kind = 0;
    std::uint8_t assignAux = 0;
    switch (send) {
    case ExtDveKeyword::AuxBusVideo1:
        kind = kVideoSend;
        assignAux = m_env->auxBusVideo1;
        break;
    case ExtDveKeyword::AuxBusKey1:
        kind = kKeySend;
        assignAux = m_env->auxBusKey1;
        break;
    case ExtDveKeyword::AuxBusVideo2:
        kind = kVideoFarSend;
        assignAux = m_env->auxBusVideo2;
        break;
    case ExtDveKeyword::AuxBusKey2:
        kind = kKeyFarSend;
        assignAux = m_env->auxBusKey2;
        break;
    default:
        // A keyword that names no send is refused here, before any aux bus has been touched.
        ASSERT_TEXT(false, "FALSE");
        return false;
    }
    ASSERT_TEXT(assignAux <= kAuxBusCount, "assignAux <= CO_CROSSP_AUX48_BUS");
    ASSERT_TEXT(prevAux <= kAuxBusCount, "prevAux <= CO_CROSSP_AUX48_BUS");
    // The aux bus reads the flag as "its own on-air state from outside is not passed on": set, the DVE's
    // return decides over the send's tally; clear, for "ExternOnly", the aux bus passes its outside tally.
    const bool tallyFlag = PassesTally();
    bool done = true;
    // The old bus is let go first and without a warning, as the claim below carries withWarning.
    // If the old bus does not exist the result becomes false, but the new bus is still claimed.
    if (assignAux != 0 && prevAux != 0) {
        if (CAuxCrosspoint* previous = ExistingAuxBus(prevAux)) {
            previous->AssignAuxBus(m_tCdCo, kind, false, false, tallyFlag);
        } else {
            done = false;
        }
    }
    if (assignAux != 0) {
        CAuxCrosspoint* bus = ExistingAuxBus(assignAux);
        // A return of 0 from AssignAuxBus counts as a refused claim, just like a bus that does not
        // exist.
        if (bus == nullptr || bus->AssignAuxBus(m_tCdCo, kind, true, withWarning, tallyFlag) == 0) {
            ASSERT_TEXT(false, "FALSE");
            done = false;
        }
    } else if (prevAux != 0) {
        // No new bus follows, so this release is the step that carries the caller's withWarning.
        if (CAuxCrosspoint* previous = ExistingAuxBus(prevAux)) {
            previous->AssignAuxBus(m_tCdCo, kind, false, withWarning, tallyFlag);
        } else {
            done = false;
        }
    }
    return done;
}

// The environment may have been put in place whole, and name other aux buses than the device holds.
void CExtDve::HoldNamedAuxBuses()
{
    const std::pair<std::uint8_t, std::uint8_t> sends[] = {{m_env->auxBusVideo1, kVideoSend},
                                                           {m_env->auxBusKey1, kKeySend},
                                                           {m_env->auxBusVideo2, kVideoFarSend},
                                                           {m_env->auxBusKey2, kKeyFarSend}};
    // A send without an aux bus is handed over too, with number 0, whereas NotifyTallyToAux()
    // skips it.
    for (const auto& [aux, kind] : sends) {
        CAuxCrosspoint::HoldOnly(m_tCdCo, kind, aux, PassesTally());
    }
}

// Turns a kind back into the send's number in m_env, the reverse of the mapping in
// AllocateAuxForDveBus(), and sets it to 0. It does not call the aux bus. The result is 1 when a
// send was cleared; another user or an unknown kind gives 0 and changes nothing.
int CExtDve::DeAssignAuxBus(_TCmdDestObj user, std::uint8_t kind)
{
    if (!ASSERT_TEXT(user == m_tCdCo, "FALSE")) {
        return 0;
    }
    ExtDveKeyword feedback{};
    switch (kind) {
    case kVideoSend:
        m_env->auxBusVideo1 = 0;
        feedback = ExtDveKeyword::AuxBusVideo1;
        break;
    case kKeySend:
        m_env->auxBusKey1 = 0;
        feedback = ExtDveKeyword::AuxBusKey1;
        break;
    case kVideoFarSend:
        m_env->auxBusVideo2 = 0;
        feedback = ExtDveKeyword::AuxBusVideo2;
        break;
    case kKeyFarSend:
        m_env->auxBusKey2 = 0;
        feedback = ExtDveKeyword::AuxBusKey2;
        break;
    default:
        ASSERT_TEXT(false, "FALSE");
        return 0;
    }
    // Comes after the number is set to 0, so that listeners to the announcement read the cleared
    // value.
    AnnounceEnvSettings(true);
    SetFeedbackBit(feedback);
    return 1;
}

// An aux bus keeps at most five further sources; it shows the main source alone for a longer list, so a
// DVE with six further sources gets only its main fill or key on the send.
void CExtDve::DriveSend(std::uint8_t aux, const _TVideoInputNumber& main,
                        const std::array<_TVideoInputNumber, TExtDveOperational::kMaxExt>& ext,
                        std::uint8_t count)
{
    if (aux == 0) {
        return;
    }
    CAuxCrosspoint* bus = ExistingAuxBus(aux);
    if (bus == nullptr) {
        return;
    }
    // Limits the count to the size of the array, since both the loop and the span below rely on
    // it.
    const std::size_t used = std::min<std::size_t>(count, ext.size());
    // The bus counts the main source as well, so two further sources match a count of 3. A count
    // of 0 wraps to a huge unsigned number and matches nothing, so the send is then set.
    bool same = bus->getVideoSourceNum() - 1U == used && bus->getVideoSource() == main;
    for (std::size_t i = 0; same && i < used; ++i) {
        // The bus numbers its further sources from 1, while ext starts at 0.
        same = bus->getVideoSourceExt(i + 1) == ext[i];
    }
    // A bus that already shows these sources gets no new crosspoint command.
    if (same) {
        return;
    }
    if (used > 0) {
        bus->SetExtAuxCrsp(main, std::span(ext).first(used));
    } else {
        bus->SetAuxCrsp(main);
    }
}

void CExtDve::DriveFill()
{
    DriveSend(m_env->auxBusVideo1, m_state->fill, m_state->extFill, m_state->extNum);
}

void CExtDve::DriveKey()
{
    // The key uses the same extNum as the fill, so both sends have equally many further sources.
    DriveSend(m_env->auxBusKey1, m_state->key, m_state->extKey, m_state->extNum);
}

// The far sends have no further sources, so comparing the main source is enough to decide whether
// the bus must be set.
void CExtDve::DriveFillFar()
{
    if (m_env->auxBusVideo2 == 0) {
        return;
    }
    if (CAuxCrosspoint* bus = ExistingAuxBus(m_env->auxBusVideo2);
        bus != nullptr && !(bus->getVideoSource() == m_state->fillFar)) {
        bus->SetAuxCrsp(m_state->fillFar);
    }
}

void CExtDve::DriveKeyFar()
{
    if (m_env->auxBusKey2 == 0) {
        return;
    }
    if (CAuxCrosspoint* bus = ExistingAuxBus(m_env->auxBusKey2);
        bus != nullptr && !(bus->getVideoSource() == m_state->keyFar)) {
        bus->SetAuxCrsp(m_state->keyFar);
    }
}

// Claims each held bus again with the present tally flag and without a warning; repeating the
// claim is how a changed flag reaches the buses.
void CExtDve::NotifyTallyToAux()
{
    const std::pair<std::uint8_t, std::uint8_t> sends[] = {{m_env->auxBusKey1, kKeySend},
                                                           {m_env->auxBusKey2, kKeyFarSend},
                                                           {m_env->auxBusVideo1, kVideoSend},
                                                           {m_env->auxBusVideo2, kVideoFarSend}};
    for (const auto& [aux, kind] : sends) {
        if (aux == 0) {
            continue;
        }
        if (Debugs(kDebugTally)) {
            os::printf("   - tell AuxBus%02x tally = %d\n", aux, PassesTally() ? 1 : 0);
        }
        if (CAuxCrosspoint* bus = ExistingAuxBus(aux)) {
            bus->AssignAuxBus(m_tCdCo, kind, true, false, PassesTally());
        }
    }
}

// Passes a colour to the two return inputs first and then to the sends, because a send is lit only
// if its own return, video or key, is on air.
void CExtDve::MakeTally(int colour, std::uint8_t /*keyword*/)
{
    if (Debugs(kDebugTally)) {
        os::printf("%s->MakeTally() called color=%x\n", GetName(), colour);
    }
    CTallyMf* tally = CTallyMf::GetInstance();
    // Without a tally object, or when SetTally() returns false, neither the returns nor the sends
    // hear of the colour.
    if (tally == nullptr || !tally->SetTally(m_tCdCo, 255)) {
        return;
    }
    if (Debugs(kDebugTally)) {
        os::printf("%s->MakeTally() calculates color=%x\n", GetName(), colour);
    }
    // Does two things: it tells the return input the colour, and it reports whether the number is
    // a usable input. Numbers 0 and 97 give false; a number from 1 to 96 gives true even if no
    // input object is found for it.
    const auto returnOnAir = [colour](std::uint8_t input) {
        if (input < 1 || input > kLastReturnInput) {
            return false;
        }
        if (CVideoInput* object = FindVideoInput(input)) {
            object->MakeTally(colour, 255);
        }
        return true;
    };
    // Both returns are evaluated up front, because each call also lights its input; moved into the
    // condition below, a call could be skipped or repeated.
    const bool videoOnAir = returnOnAir(m_env->videoInput);
    const bool keyOnAir = returnOnAir(m_env->keyInput);
    // Intern lets the return alone decide, Extern also asks the tally about the aux bus itself,
    // and any other mode lights no send.
    const auto sendOnAir = [&](std::uint8_t aux) {
        switch (m_env->tally) {
        case TExtDveEnvironment::Intern:
            return true;
        case TExtDveEnvironment::Extern:
            return tally->AuxBusIsOnAir(aux);
        default:
            return false;
        }
    };
    const struct
    {
        std::uint8_t aux;
        bool video;
        const char* trace;
    } sends[] = {{m_env->auxBusVideo1, true, "MakeTallyDVE::SetAuxVideoOnAir\n"},
                 {m_env->auxBusKey1, false, "MakeTallyDVE::SetAuxKeyOnAir\n"},
                 {m_env->auxBusVideo2, true, nullptr},
                 {m_env->auxBusKey2, false, nullptr}};
    for (const auto& send : sends) {
        if (send.trace != nullptr && Debugs(kDebugTally)) {
            os::printf("%s", send.trace);
        }
        // With Extern, key aux bus 7 on air and keyInput 0, bus 7 is still left out, because the
        // key return is not on air.
        if (send.aux == 0 || !sendOnAir(send.aux) || !(send.video ? videoOnAir : keyOnAir)) {
            continue;
        }
        if (CAuxCrosspoint* bus = FindAuxBus(send.aux)) {
            bus->MakeTally(colour, 0);
        }
    }
}

}  // namespace mixer
