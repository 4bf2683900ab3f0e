/*
 * Answers the keywords through which other panels and the command task read and change this
 * panel's settings. Most handlers normalise the message, apply a set, then a check, then send the
 * answers, so an answer already carries the corrected value. Changes go straight into the bound
 * state records; where they affect the display, UpdateLamps compares the lamps with what was last
 * sent. Changing a delegation also moves its feedback subscription, which depends on the order of
 * the steps in SetDelegation.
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

void CAuxCp::KwPort(CVideoObjectMsg& msg)
{
    // kSessionKeywords carries the port limit and the answer rules, and the type keyword uses the
    // same set.
    HandlePort(msg, ptEnvAuxCp->port, kSessionKeywords);
}

void CAuxCp::KwType(CVideoObjectMsg& msg)
{
    HandleType(msg, ptEnvAuxCp->type, kSessionKeywords);
}

void CAuxCp::KwMpkAddr(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t index = reader.U8();
        const std::uint32_t address = reader.U32();
        // An address equal to the one in force is neither saved nor sent to the panel again. The
        // sender still gets the answer below, in all cases with the current address.
        if (reader.Ok() && index == 0 && msg.argumentClass == AC_ABSOLUTE && address != ptEnvAuxCp->mpkAddr) {
            ptEnvAuxCp->mpkAddr = address;
            AnnounceEnvSettings(true);
            SendConfiguration();
            MarkFeedback(msg);
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    // The leading zero repeats the index that a set has to carry, so both directions have the same
    // layout.
    Answer(msg, std::uint8_t{0}, ptEnvAuxCp->mpkAddr);
}

// A refused key or function changes nothing; the sender still hears the entries in force.
void CAuxCp::SetDelegation(const CVideoObjectMsg& msg)
{
    TAppAuxCp& app = *ptAppAuxCp;
    TOpAuxCp& op = *ptOpAuxCp;
    TEnvAuxCp& env = *ptEnvAuxCp;
    ByteReader reader = msg.Reader();
    const std::uint8_t d = reader.U8();
    // A braced list is evaluated from left to right, so the four reads follow the order of the
    // bytes in the message. Ok is asked once after them and covers the delegation number too.
    TAuxCpDelegation wanted{.function = reader.U8(), .q1 = reader.U8(), .q2 = reader.U8(), .q3 = reader.U8()};
    if (!reader.Ok() || d > kLastDelegation || wanted.function >= Function::Refused) {
        return;
    }
    TAuxCpDelegation& entry = app.delegation[d];
    // A copy, since entry is a reference about to be overwritten and the release below needs the
    // old target.
    const TAuxCpDelegation old = entry;
    // Once a page key gets another function, its page might have no key left to leave it, so the
    // panel returns to page 0. Turning Page2 into Crosspoint while page 2 is shown is such a case.
    if ((old.function == Function::Page1 && wanted.function != Function::Page1) ||
        (old.function == Function::Page2 && wanted.function != Function::Page2)) {
        op.page = 0;
    }
    entry = wanted;
    // A panel with two delegation keys that both switch pages has no key left to choose a target,
    // so a third, logical delegation is added and made active. With Page1 and Page2 on keys 0 and
    // 1 the count becomes 3 and index 2 is active; setting key 1 to Crosspoint then brings the
    // count back to 2 and makes index 1 active. IsPageFunction reads the stored table, so the
    // entry must be written before this.
    if (m_physicalDelegations == 2) {
        if (env.delegationKeys == 3 && (!IsPageFunction(0) || !IsPageFunction(1))) {
            env.delegationKeys = 2;
            op.activeDelegation = d;
            SetFeedbackBit(AuxCpKeyword::NoOfKeys);
        } else if (env.delegationKeys == 2 && IsPageFunction(0) && IsPageFunction(1)) {
            env.delegationKeys = 3;
            op.activeDelegation = 2;
            SetFeedbackBit(AuxCpKeyword::NoOfKeys);
        }
    }
    MoveOffPageKeys();
    if (m_pRequest != nullptr) {
        // The new entry is already in the table here, and has to be: ReleaseFeedbackOf asks the
        // table whether anyone still hears the old target, and the old entry would answer for
        // itself. A null interface means no session has subscribed yet.
        ReleaseFeedbackOf(old);
        RequestFeedbackOf(wanted);
        UpdateLamps(false);
    }
    MarkFeedback(msg);
}

void CAuxCp::KwDelegationFunct(CVideoObjectMsg& msg)
{
    if (!NormalisePanelMessage(msg)) {
        return;
    }
    TAppAuxCp& app = *ptAppAuxCp;
    TOpAuxCp& op = *ptOpAuxCp;
    if (msg.IsSet()) {
        SetDelegation(msg);
    }
    if (msg.bfd.check) {
        msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_OK;
        bool anyPage = false;
        for (TAuxCpDelegation& entry : app.delegation) {
            // A plain check clears functions above Refused, and an initialising one clears them
            // all. The target bytes stay, but without a function they have no effect.
            if (msg.bfd.andInit || entry.function > Function::Refused) {
                entry.function = Function::None;
            }
            anyPage = anyPage || entry.function == Function::Page1 || entry.function == Function::Page2;
        }
        // With no page key left nothing on the panel could leave another page.
        if (msg.bfd.andInit || !anyPage) {
            op.page = 0;
        }
    }
    // The table goes out as ten messages, one per delegation, each starting with its index.
    if (msg.AnyFeedback()) {
        for (std::uint8_t d = 0; d < kAuxCpDelegations; ++d) {
            const TAuxCpDelegation& entry = app.delegation[d];
            SendAnswer(msg, AC_ANSWER, msg.keyword,
                       {BytesOf(d), BytesOf(entry.function), BytesOf(entry.q1), BytesOf(entry.q2),
                        BytesOf(entry.q3)});
        }
    }
}

void CAuxCp::KwAssign(CVideoObjectMsg& msg)
{
    if (!NormalisePanelMessage(msg)) {
        return;
    }
    TAppAuxCp& app = *ptAppAuxCp;
    // A read of one key is answered as a set is, to all panels, and changes nothing.
    if (msg.bfd.actuate && msg.argumentClass != AC_ANSWER) {
        ByteReader reader = msg.Reader();
        const std::uint8_t key = reader.U8();
        const bool read = msg.argumentClass == AC_READ;
        // A read need carry no more than the key number. Taking a source byte from it regardless
        // would make Ok fail.
        const std::uint8_t source = read ? std::uint8_t{0} : reader.U8();
        if (reader.Ok() && key <= kLastKey) {
            // kNoSource is a mark and not an input number, so it is stored directly and bypasses
            // the range handling of InputNumber.
            if (!read && source == TAppAuxCp::kNoSource) {
                app.key[key] = source;
            } else if (!read) {
                m_pActuate->InputNumber(app.key[key], source, msg.argumentClass, {.wrap = Wrap::No});
            }
            UpdateLamps(false);
            m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, key, app.key[key]);
        }
        // The panels have just heard the one key concerned, so the pending feedback of the whole
        // table is dropped.
        m_feedbackBits.Reset(msg.keyword);
    }
    if (msg.bfd.check) {
        if (msg.bfd.andInit) {
            app.key = defaultAssignment;
            msg.result = CHK_INIT_OK;
        } else {
            for (std::size_t key = 0; key < kAuxCpKeys; ++key) {
                std::uint8_t& source = app.key[key];
                if (source == TAppAuxCp::kNoSource) {
                    continue;
                }
                // The value is kept because the check takes source by reference and may alter it.
                const std::uint8_t before = source;
                if (m_pActuate->InputNumberCheck(source, false, {.ignoreFF = true}) != CHK_OK) {
                    // A key that fails the check keeps its value if that is its default, and
                    // otherwise loses its source. If the default were 5, a failing key that held
                    // 70 becomes kNoSource, while one that held 5 stays at 5.
                    source = defaultAssignment[key];
                    if (source != before) {
                        source = TAppAuxCp::kNoSource;
                    }
                }
            }
            msg.result = CHK_OK;
        }
    }
    // If both bits are set, the table goes to the sender alone.
    if (msg.bfd.feedbackUnicast || msg.bfd.feedbackMulticast) {
        m_pCommandSender->SendArray(msg.bfd.feedbackUnicast ? Route::Sender : Route::Panels, AC_ANSWER,
                                    m_tCdCo, msg.keyword, app.key);
    }
}

// The keywords that only act: they have no check, and a read does nothing.
bool CAuxCp::BeginCommand(CVideoObjectMsg& msg)
{
    if (!NormalisePanelMessage(msg)) {
        return false;
    }
    // The result is written before the return, because the callers leave at once on false and
    // would not answer the check themselves.
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    return msg.IsSet();
}

void CAuxCp::KwResetAssign(CVideoObjectMsg& msg)
{
    if (!BeginCommand(msg)) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t mode = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    constexpr std::uint8_t kDefaults = 0;
    constexpr std::uint8_t kNothing = 255;
    // Mode 0 restores the defaults and 255 takes the source from each key. Modes 2 and 3 just show
    // a dialog, and other values change nothing. Lamps and feedback follow in each case.
    if (mode == kDefaults) {
        ptAppAuxCp->key = defaultAssignment;
    } else if (mode == kNothing) {
        ptAppAuxCp->key.fill(TAppAuxCp::kNoSource);
    } else if (mode == 2 || mode == 3) {
        CWarningDialog dialog;
        dialog.New(0, "USER INFO", "", "Sorry - not supported in E-Box");
        dialog.Execute(0);
    }
    UpdateLamps(false);
    SetFeedbackBit(AuxCpKeyword::Assign);
}

// The lamps aren't refreshed here since they don't depend on the flag: while it is off, input keys
// do nothing, but the lamps go on following the feedback and the delegation keys still work.
void CAuxCp::KwEnable(CVideoObjectMsg& msg)
{
    if (!NormalisePanelMessage(msg)) {
        return;
    }
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        // The byte itself, in any class: a step is no toggle. Stored as a flag, which its check keeps.
        if (const std::uint8_t enable = reader.U8(); reader.Ok()) {
            ptOpAuxCp->enable = enable != 0 ? 1 : 0;
        }
    }
    // A panel's read has lost its unicast answer above: the panels' feedback answers it, as it does a set.
    if (msg.bfd.actuate && msg.argumentClass != AC_ANSWER) {
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->BoolCheck(ptOpAuxCp->enable, msg.bfd.andInit, 0);
    }
    Answer(msg, ptOpAuxCp->enable);
}

// Before the panel has reported, the panels see what a panel could have at most, or nothing without a type.
void CAuxCp::KwNoOfKeys(CVideoObjectMsg& msg)
{
    if (!NormalisePanelMessage(msg)) {
        return;
    }
    // A read is turned into a request for a unicast answer, which the block below serves with the
    // stored counts. A set has no branch here, as the counts come from the panel.
    if (msg.bfd.actuate && msg.argumentClass == AC_READ) {
        msg.bfd.feedbackUnicast = true;
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    TEnvAuxCp& env = *ptEnvAuxCp;
    if (msg.bfd.feedbackUnicast) {
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, env.inputKeys,
                               env.delegationKeys, env.inputKeyOffset);
    }
    if (msg.bfd.feedbackMulticast) {
        // The assumed counts are written into the record itself and stay there until
        // PanelConfiguration replaces them. A usable type gives 100, 6 and 100, while no type or
        // an unknown protocol gives zeros.
        if (!SessionIsReady(0)) {
            const std::string_view type = TextOf(env.type);
            const bool noType = IsNone(type) || !VerifyProtocolName(type);
            constexpr std::uint8_t kMostKeys = 100;
            constexpr std::uint8_t kMostDelegations = 6;
            env.inputKeys = noType ? 0 : kMostKeys;
            env.delegationKeys = noType ? 0 : kMostDelegations;
            env.inputKeyOffset = noType ? 0 : kMostKeys;
        }
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, env.inputKeys,
                               env.delegationKeys, env.inputKeyOffset);
    }
}

void CAuxCp::KwSetLamp(CVideoObjectMsg& msg)
{
    if (!BeginCommand(msg)) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint16_t selector = reader.U16();
    const std::uint8_t value = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    constexpr std::uint16_t kEveryLamp = 0xFFFF;
    const std::uint8_t low = selector & 0xFF;
    const std::uint8_t high = selector >> 8;
    // Tested first because its high byte, 0xFF, fits neither group below. The high byte picks the
    // group and the low byte the lamp: 0x0011 is key lamp 17 and 0x0105 is delegation lamp 5, both
    // counted from 0.
    if (selector == kEveryLamp) {
        m_keyLamps.fill(value);
        m_delegationLamps.fill(value);
    } else if (high == 0 && low <= kLastKey) {
        m_keyLamps[low] = value;
    } else if (high == 1 && low <= kLastDelegation) {
        m_delegationLamps[low] = value;
    }
    // UpdateLamps recomputes the lamps before it sends, so a value set here lasts just where that
    // computation leaves the lamp alone. The lamp of a delegation key without a function keeps it,
    // for instance, as long as the active delegation has a function; key lamps under an active
    // Crosspoint are computed anew.
    UpdateLamps(false);
    MarkFeedback(msg);
}

// Presses nothing: it answers the sender with the stored lamp value of the chosen key, using the
// selector layout of KwSetLamp. A selector outside both groups gets no answer.
void CAuxCp::KwButton(CVideoObjectMsg& msg)
{
    if (!NormalisePanelMessage(msg)) {
        return;
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (!msg.bfd.actuate || msg.argumentClass == AC_ANSWER) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint16_t selector = reader.U16();
    if (!reader.Ok()) {
        return;
    }
    const std::uint8_t low = selector & 0xFF;
    const std::uint8_t high = selector >> 8;
    if (high == 0 && low <= kLastKey) {
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, m_keyLamps[low]);
    } else if (high == 1 && low <= kLastDelegation) {
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, m_delegationLamps[low]);
    }
}

}  // namespace mixer
