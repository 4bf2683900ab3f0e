// The master's keywords that name an effect: its attributes, its header and the positions of the levels,
// and the clipboard requests.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/video/transform/master/te_master.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace mixer {
namespace {

using Kw = TEMasterKeyword;

constexpr std::uint32_t kDebugMaster = 0x10;
// Inclusive limits: the two modes go to BIndex as the top of a Range, and the clipboard handler
// refuses an action or a bank only when it is greater than its limit, so action 16 and bank 4
// still pass while 17 and 5 are refused.
constexpr std::uint8_t kLastPlaybackMode = 2;
constexpr std::uint8_t kLastSavedVelquorMode = 2;
constexpr std::uint8_t kLastClipboardAction = 16;
constexpr std::uint8_t kLastClipboardBank = 4;
// Serves both as the limit given to WIndex and as the one mode that KwKeyframeCutCopyPaste does
// not run.
constexpr std::uint16_t kLastKeyframeMode = 128;

// The actions that the lock tests and the undo need by name. Another number up to the limit counts
// as changing neither effect and goes to effectCutCopyPasteSwap as it stands.
constexpr std::uint8_t kActionPaste = 4;
constexpr std::uint8_t kActionCopyDirect = 5;
constexpr std::uint8_t kActionMove = 6;
constexpr std::uint8_t kActionUndo = 16;
constexpr std::uint8_t kActionCut = 2;
constexpr std::uint8_t kActionSwap = 8;

// The effects that an action, or the undo of it, changes. A locked effect is changed by none: a cut or a move
// would empty it as a delete does, a swap would overwrite it as a paste does.
bool ClipboardChangesDest(std::uint8_t action)
{
    return action == kActionPaste || action == kActionCopyDirect || action == kActionMove ||
           action == kActionSwap;
}

// A move (6) and a swap (8) are true here and in ClipboardChangesDest, so both their effects must
// be unlocked. A cut (2) depends on its source alone, a paste (4) or a direct copy (5) on its
// destination alone.
bool ClipboardChangesSource(std::uint8_t action)
{
    return action == kActionCut || action == kActionMove || action == kActionSwap;
}

}  // namespace

// Sets an attribute of effect `effect` unless it is locked; a change is saved at once, or when the edit of
// the current effect ends.
template <typename Apply>
void CTEMaster::SetEffectAttribute(CVideoObjectMsg& msg, EffectSet set, std::uint8_t effect, Apply apply)
{
    // The lock is tested before apply runs, so the callbacks may write to the header without
    // testing it themselves.
    if (Header(effect).Lock != 0) {
        if (Debugs(kDebugMaster)) {
            DebugPrint("Effect %d locked\n", effect);
        }
        return;
    }
    // The callback returns whether the header really changed. A request that lands on the present
    // value ends here, with no feedback, no mark and no file write.
    if (!apply(Header(effect))) {
        return;
    }
    // Two marks are needed: one says that the keyword has something to answer, the other which
    // effect it is. AnswerEffectSet later walks the same set to find the effect.
    SetFeedbackBit(msg.keyword);
    MarkEffect(set, effect);
    // An effect other than the current one is saved even during an edit. The current one is saved
    // here only while EditMode is not 1: with effect 5 current and under edit, a change to 5 stays
    // in memory and a change to 6 is written at once.
    if (effect != mpOper->mEffectNumber) {
        saveToFileByEffectNum(effect, false);
    } else if (mEditingStateInfo.EditMode != 1) {
        saveToFileByEffectNum(effect, true);
    }
}

// The multicast answer of an attribute: one message for each effect that is due, in rising order.
template <typename Value>
void CTEMaster::AnswerEffectSet(const CVideoObjectMsg& msg, EffectSet set, Value value)
{
    // Returning before the loop leaves the due bits set, so the changes are still answered at a
    // later multicast.
    if (!msg.bfd.feedbackMulticast || m_pCommandSender == nullptr) {
        return;
    }
    EffectBits& due = mEffectFeedbackSets[static_cast<std::size_t>(set)];
    for (int effect = 0; effect < kTEUserEffects; ++effect) {
        if (!due.test(static_cast<std::size_t>(effect))) {
            continue;
        }
        // Clearing the bit as the message is built gives one message per effect, however many
        // changes came in since the last answer.
        due.reset(static_cast<std::size_t>(effect));
        m_pCommandSender->New(AC_ANSWER, m_tCdCo, msg.keyword, static_cast<std::uint8_t>(effect));
        // The callback must append its payload between New and DoSend. The effect number already
        // travels as the last argument of New, so the payload holds the value alone.
        value(Header(effect));
        m_pCommandSender->DoSend(Route::Panels);
    }
}

// The effect number that every attribute keyword starts with. A number beyond the user effects names none:
// the attribute of effect 99 is no stand-in for it.
bool CTEMaster::ReadEffect(ByteReader& reader, std::uint8_t& effect, EArgClass argClass)
{
    const std::uint8_t argument = reader.U8();
    return reader.Ok() && UserEffectArgument(argClass, argument, 0, effect);
}

// This handler does not go through SetEffectAttribute, which turns a locked effect away: an unlock
// request could then never take hold.
void CTEMaster::KwLock(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        std::uint8_t effect = 0;
        // ReadEffect vouches for the first byte only, so reader.Ok() is tested again after the
        // second. A message cut short after the effect number changes nothing.
        const bool named = ReadEffect(reader, effect, msg.argumentClass);
        const std::uint8_t argument = reader.U8();
        if (named && reader.Ok()) {
            CTEMasterRegHdr& header = Header(effect);
            // In edit mode the argument is not applied to any effect; the other branch just clears
            // a lock found on the current effect and reports it.
            if (mEditingStateInfo.EditMode != 1) {
                // Bool writes straight into the header, and no comparison follows: the save and
                // both marks happen even when the lock keeps its value.
                m_pActuate->Bool(header.Lock, argument, msg.argumentClass);
                saveToFileByEffectNum(effect, effect == mpOper->mEffectNumber);
                Mark(Kw::Lock);
                MarkEffect(kSetLock, effect);
            } else if (header.Lock != 0 && effect == mpOper->mEffectNumber) {
                // Only the effect under edit cannot be locked; another one keeps its lock through the edit.
                header.Lock = 0;
                SYSTEM_ERROR(" TEMaster KwLock Illegal state eff locked and in edit mode");
            }
        }
    }
    // Reached by set and by feedback messages alike; AnswerEffectSet itself returns when no
    // multicast is asked for.
    AnswerEffectSet(msg, kSetLock,
                    [this](const CTEMasterRegHdr& header) { m_pCommandSender->Append(header.Lock); });
}

void CTEMaster::KwUsePriorities(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        std::uint8_t effect = 0;
        const bool named = ReadEffect(reader, effect, msg.argumentClass);
        const std::uint8_t argument = reader.U8();
        if (named && reader.Ok()) {
            SetEffectAttribute(msg, kSetUsePriorities, effect, [&](CTEMasterRegHdr& header) {
                // The argument is applied to a copy, so that the old value is still there to
                // compare with. The result tells SetEffectAttribute whether to save and to mark
                // the effect.
                std::uint8_t value = header.UsePriorities;
                m_pActuate->Bool(value, argument, msg.argumentClass);
                const bool changed = value != header.UsePriorities;
                header.UsePriorities = value;
                return changed;
            });
        }
    }
    AnswerEffectSet(msg, kSetUsePriorities, [this](const CTEMasterRegHdr& header) {
        m_pCommandSender->Append(header.UsePriorities);
    });
}

void CTEMaster::KwPlaybackMode(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        std::uint8_t effect = 0;
        const bool named = ReadEffect(reader, effect, msg.argumentClass);
        const std::uint8_t argument = reader.U8();
        if (named && reader.Ok()) {
            SetEffectAttribute(msg, kSetPlaybackMode, effect, [&](CTEMasterRegHdr& header) {
                std::uint8_t value = header.PlaybackMode;
                // The range runs from 0 to 2 inclusive, and the copy starts from the present mode,
                // so the comparison below sees what the request really altered.
                m_pActuate->BIndex(value, argument, msg.argumentClass, Range{0, kLastPlaybackMode});
                const bool changed = value != header.PlaybackMode;
                header.PlaybackMode = value;
                return changed;
            });
        }
    }
    AnswerEffectSet(msg, kSetPlaybackMode,
                    [this](const CTEMasterRegHdr& header) { m_pCommandSender->Append(header.PlaybackMode); });
}

void CTEMaster::KwSavedVelquorMode(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        std::uint8_t effect = 0;
        const bool named = ReadEffect(reader, effect, msg.argumentClass);
        const std::uint8_t argument = reader.U8();
        // Unless EnableVelquor is 1 the request is read and dropped. The check and the answer
        // below still run, so the stored mode can be reported even then.
        if (named && reader.Ok() && EnableVelquor == 1) {
            SetEffectAttribute(msg, kSetSavedVelquorMode, effect, [&](CTEMasterRegHdr& header) {
                std::uint8_t value = header.SavedVelquorMode;
                m_pActuate->BIndex(value, argument, msg.argumentClass, Range{0, kLastSavedVelquorMode});
                const bool changed = value != header.SavedVelquorMode;
                header.SavedVelquorMode = value;
                return changed;
            });
        }
    }
    // The result does not depend on the stored mode or on EnableVelquor.
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    AnswerEffectSet(msg, kSetSavedVelquorMode, [this](const CTEMasterRegHdr& header) {
        m_pCommandSender->Append(header.SavedVelquorMode);
    });
}

void CTEMaster::KwEffectName(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        std::uint8_t effect = 0;
        const bool named = ReadEffect(reader, effect, msg.argumentClass);
        const std::uint8_t length = reader.U8();
        // The payload is the effect number, a length byte and that many characters, with no
        // terminator: the name Intro comes as 5 and five bytes. A length greater than the bytes
        // that follow must fail reader.Ok() before the span is used.
        const ByteSpan characters = reader.Bytes(length);
        if (named && reader.Ok()) {
            // The header keeps the name as a C string, as the effect files carry it.
            const std::string_view text(reinterpret_cast<const char*>(characters.data()), characters.size());
            SetEffectAttribute(msg, kSetEffectName, effect, [&](CTEMasterRegHdr& header) {
                // The name is built in a zeroed local array, so a failed conversion or a refused
                // name leaves the header untouched.
                std::array<char, CTEMasterRegHdr::kNameSize> name{};
                if (!m_pActuate->BNameCCString(name, text, msg.argumentClass)) {
                    return false;
                }
                // Forces a terminator whatever was converted, because the comparison below and the
                // answer treat the name as a C string.
                name.back() = '\0';
                // The reset name marks a slot empty: given to an effect, it would delete the effect's file
                // and, at the next recall, its keyframes.
                const bool resetName = name[0] == '-' && name[1] == '\0';
                // strncmp stops at the terminator, so bytes behind it do not count as a change.
                if (resetName || std::strncmp(name.data(), header.Name.data(), name.size()) == 0) {
                    return false;
                }
                header.Name = name;
                return true;
            });
        }
    }
    AnswerEffectSet(msg, kSetEffectName, [this](const CTEMasterRegHdr& header) {
        // The search stops one short of the array size, so the name is bounded even without a
        // terminator. The answer mirrors the request: a length byte, then the characters; an empty
        // name sends a 0 and no characters.
        const std::string_view name(header.Name.data(), strnlen(header.Name.data(), header.Name.size() - 1));
        m_pCommandSender->Append(static_cast<std::uint8_t>(name.size()));
        m_pCommandSender->Append(ByteSpan(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    });
}

// Read only: a set request changes nothing. The answer gives Enables as sixteen bits for each
// effect that is due.
void CTEMaster::KwGetEnableByEffNum(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    AnswerEffectSet(msg, kSetGetEnableByEffNum, [this](const CTEMasterRegHdr& header) {
        m_pCommandSender->Append(static_cast<std::uint16_t>(header.Enables));
    });
}

// Sends the bytes of the header as they lie in memory, so the layout of CTEMasterRegHdr is also
// the message format: moving or resizing a field changes what receivers read. The caller must have
// tested m_pCommandSender.
void CTEMaster::SendHeader(const CVideoObjectMsg& msg, const CTEMasterRegHdr& header)
{
    m_pCommandSender->New(AC_ANSWER, m_tCdCo, msg.keyword);
    m_pCommandSender->Append(BytesOf(header));
    m_pCommandSender->DoSend(msg.bfd.feedbackMulticast ? Route::Panels : Route::Sender);
}

void CTEMaster::KwGetEffectInfo(CVideoObjectMsg& msg)
{
    if (msg.bfd.check && msg.bfd.andInit) {
        msg.result = CHK_INIT_OK;
    }
    // AnyFeedback is the condition here, not feedbackMulticast alone as in AnswerEffectSet;
    // SendHeader then picks the route.
    if (!msg.AnyFeedback() || m_pCommandSender == nullptr) {
        return;
    }
    // The current header goes first and without a due test; the headers marked by the clipboard
    // handler or elsewhere follow in rising order.
    SendHeader(msg, *mpCurrentEffectInfo);
    EffectBits& due = mEffectFeedbackSets[kSetGetEffectInfo];
    for (int effect = 0; effect < kTEUserEffects; ++effect) {
        if (due.test(static_cast<std::size_t>(effect))) {
            due.reset(static_cast<std::size_t>(effect));
            SendHeader(msg, Header(effect));
        }
    }
}

void CTEMaster::KwEffectPositions(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && Debugs(kDebugMaster)) {
        DebugPrint(":actuate  NOT SUPPORTED on frame: Read only");
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (!msg.bfd.feedbackMulticast || m_pCommandSender == nullptr) {
        return;
    }
    // The positions are read afresh for each answer, and all levels are collected before the
    // message is begun.
    for (int level = 0; level < kTimelineLevelCount; ++level) {
        std::int16_t effect = CurrentRegNum();
        CTLTime time;
        CTLTime lineTime;
        Level(level)->readPosition(effect, time, lineTime);
        // The master level reports its line time, every other level the plain time from
        // readPosition.
        m_EffectPositions[static_cast<std::size_t>(level)] = level == TEMaster ? lineTime.get() : time.get();
    }
    m_pCommandSender->New(AC_ANSWER, m_tCdCo, msg.keyword);
    for (const double position : m_EffectPositions) {
        // Each level takes a zero byte and then its position as a double, in level order and
        // without a level number, so receivers depend on that order.
        m_pCommandSender->Append(std::uint8_t{0});
        m_pCommandSender->Append(Le<double>(position));
    }
    m_pCommandSender->DoSend(Route::Panels);
}

// ---- clipboards

void CTEMaster::KwEffectCutCopyPasteSwap(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        std::array<std::uint8_t, 5> arguments{};
        // The order is action, source bank, source effect, destination bank, destination effect.
        // All five are read before the one test of the reader, so a short message is refused
        // whole, an undo included.
        for (std::uint8_t& argument : arguments) {
            argument = reader.U8();
        }
        if (!reader.Ok()) {
            return;
        }
        // A number beyond its range would become another action or another effect: such a request is
        // refused whole.
        const auto [action, sourceBank, source, destBank, dest] = arguments;
        if (action > kLastClipboardAction || sourceBank > kLastClipboardBank || source >= kTEEffectSlots ||
            destBank > kLastClipboardBank || dest >= kTEEffectSlots) {
            if (Debugs(kDebugMaster)) {
                DebugPrint(" actuate: refused, action %d, effects %d and %d", action, source, dest);
            }
            return;
        }
        ClipboardRequest& request = mEffectClipboardRequest;
        const bool undo = action == kActionUndo;
        // An undo touches the effects of the stored request, not those in its own message, so the
        // locks are tested against the stored ones. After a move (6) from 3 to 7, an undo needs
        // both 3 and 7 unlocked. These values must be taken before the request is overwritten
        // below.
        const std::uint8_t changes = undo ? request.action : action;
        const std::uint8_t changedSource = undo ? request.sourceEffect : source;
        const std::uint8_t changedDest = undo ? request.destEffect : dest;
        if (ClipboardChangesDest(changes) && Header(changedDest).Lock != 0) {
            if (Debugs(kDebugMaster)) {
                DebugPrint(" actuate: Action blocked: paste target effect %d effect is locked.", changedDest);
            }
            return;
        }
        if (ClipboardChangesSource(changes) && Header(changedSource).Lock != 0) {
            if (Debugs(kDebugMaster)) {
                DebugPrint(" actuate: Action blocked: source effect %d effect is locked.", changedSource);
            }
            return;
        }
        if (action == kActionUndo) {
            // The action to be undone moves to previousAction first, because action itself becomes
            // the undo. The banks and effects stay as the undone request left them.
            request.previousAction = request.action;
            request.action = kActionUndo;
        } else {
            request = {action, sourceBank, source, destBank, dest, request.previousAction};
        }
        // Takes no arguments, so the request must be complete before this call.
        effectCutCopyPasteSwap();
        // The effects are read from the request because an undo names them there and not in its
        // message. Both are marked, even when the action changed just one.
        MarkEffect(kSetGetEffectInfo, request.sourceEffect);
        MarkEffect(kSetGetEffectInfo, request.destEffect);
        Mark(Kw::GetEffectInfo);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CTEMaster::KwKeyframeCutCopyPaste(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        // The payload is a 16-bit mode and two floats, the source time and the destination time.
        const std::uint16_t argument = reader.U16();
        const float sourceTime = reader.F32();
        const float destTime = reader.F32();
        if (!reader.Ok()) {
            return;
        }
        std::uint16_t mode = 0;
        m_pActuate->WIndex(mode, argument, msg.argumentClass, kLastKeyframeMode);
        // A time that is NaN or infinite would spoil later time arithmetic, so the request is not
        // run and the stored one stays as it was.
        if (mode != kLastKeyframeMode && std::isfinite(sourceTime) && std::isfinite(destTime)) {
            KeyframeClipboardRequest& request = mKeyframeClipboardRequest;
            // The old mode must be saved before it is replaced; keyframeCutCopyPaste takes no
            // arguments and works from this request.
            request.previousMode = request.mode;
            request.mode = mode;
            request.sourceTime = sourceTime;
            request.destTime = destTime;
            keyframeCutCopyPaste();
        }
        // Marked for any complete message, even when the mode or a time kept the clipboard from
        // running.
        Mark(Kw::GetEffectInfo);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

}  // namespace mixer
