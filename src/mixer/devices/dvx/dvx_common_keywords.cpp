// The store's keywords: selection for play and edit, saving, naming, the file operations, the architecture
// of the work buffer, and the effect information that the panels list.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "platform/io/console.h"

#include <optional>
#include <string>
#include <string_view>

namespace mixer {
namespace {

using Kw = DVxCommonKeyword;

// Turns the messages sent to the store into changes of its records, requests to its tasks and
// answers to the panels. ParseMessage first decides whether a message may pass while tasks run;
// the keyword table then leads it to its handler, which reads the argument, changes the records
// when the drive bit is set, and answers. Slow file work is handed on to tasks. Effect information
// goes out by a shared list of marks, m_feedbackEffects: handlers mark effects there, and
// KwGetDVxEffectInfo sends one marked effect per multicast pass.
constexpr std::uint8_t kLastEffect = kDVxEffects - 1;
// One past the eight entries: an index of 8 gets through the clamp but names no entry, so
// KwOutputCrossbar then stores nothing.
constexpr std::uint8_t kLastCrossbarIndex = 8;
// Serves both as the upper limit of the list kind and as the kind that lists the effects without a
// file.
constexpr std::uint8_t kLastListKind = 2;
constexpr std::uint8_t kListAll = 0;
constexpr std::uint8_t kListWithFile = 1;
constexpr std::array<std::uint8_t, 5> kCharGenSizes{0, 1, 2, 3, 4};
// The first value, 8, is also what the entries start with, and it stands in when an index names no
// entry.
constexpr std::array<std::uint8_t, 9> kCrossbarValues{8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr std::array<std::uint8_t, 3> kPlaybackModes{0, 1, 2};
// One byte of the name field is kept for the closing zero.
constexpr std::size_t kMaxName = kDVxEffectNameBytes - 1;

// Lets KwArchitecture build its answer for four keywords with one loop. Any keyword other than
// group, input and output falls to the global architecture, so it must be called with an
// architecture keyword.
std::uint8_t WorkBufferArchitecture(const CDVxEffect& effect, std::uint8_t keyword, std::uint8_t channel)
{
    switch (static_cast<Kw>(keyword)) {
    case Kw::ArchitectureGroup:
        return effect.GetArchitectureGroup(channel);
    case Kw::ArchitectureInput:
        return effect.GetArchitectureInput(channel);
    case Kw::ArchitectureOutput:
        return effect.GetArchitectureOutput(channel);
    default:
        return effect.GetArchitectureGlobal(channel);
    }
}

// True when one asker is to get the answer. The handlers then leave out the effect information
// that they would otherwise send round to the panels.
bool WantsUnicast(const CVideoObjectMsg& msg)
{
    return msg.bfd.feedbackUnicast;
}

}  // namespace

// A handler is reached through its row here. constinit makes the build fail if the table would
// need work at run time, so it is complete before any static constructor runs.
constinit const KeywordTable<CDVxCommon> CDVxCommon::kwFuncDVxCommon{
    {Kw::Null, Setting::None, &CDVxCommon::KwNull},
    {Kw::LoadPlayDVxEffect, Setting::Operational, &CDVxCommon::KwLoadPlayDVxEffect},
    {Kw::LoadEditDVxEffect, Setting::Operational, &CDVxCommon::KwLoadEditDVxEffect},
    {Kw::SaveDVxEffect, Setting::None, &CDVxCommon::KwSaveDVxEffect},
    {Kw::DVxEffectIdent, Setting::None, &CDVxCommon::KwDVxEffectIdent},
    {Kw::ReloadWorkBuffer, Setting::None, &CDVxCommon::KwReloadWorkBuffer},
    {Kw::SaveWorkBuffer, Setting::None, &CDVxCommon::KwSaveWorkBuffer},
    {Kw::DeleteDVxEffect, Setting::None, &CDVxCommon::KwDeleteDVxEffect},
    {Kw::CopyDVxEffect, Setting::None, &CDVxCommon::KwCopyDVxEffect},
    {Kw::MoveDVxEffect, Setting::None, &CDVxCommon::KwMoveDVxEffect},
    {Kw::SwapDVxEffects, Setting::None, &CDVxCommon::KwSwapDVxEffects},
    {Kw::EditCharGenSize, Setting::Operational, &CDVxCommon::KwEditCharGenSize},
    {Kw::EditSlaveMask, Setting::Operational, &CDVxCommon::KwEditSlaveMask},
    {Kw::OutputCrossbar, Setting::Operational, &CDVxCommon::KwOutputCrossbar},
    {Kw::ArchitectureGroup, Setting::None, &CDVxCommon::KwArchitectureGroup},
    {Kw::ArchitectureInput, Setting::None, &CDVxCommon::KwArchitectureInput},
    {Kw::ArchitectureOutput, Setting::None, &CDVxCommon::KwArchitectureOutput},
    {Kw::ArchitectureGlobal, Setting::None, &CDVxCommon::KwArchitectureGlobal},
    {Kw::InitDirectoryList, Setting::None, &CDVxCommon::KwInitDirectoryList},
    {Kw::GetDVxEffectInfo, Setting::None, &CDVxCommon::KwGetDVxEffectInfo},
    {Kw::GetCurrentEffectNo, Setting::None, &CDVxCommon::KwGetCurrentEffectNo},
    {Kw::GetCurrentState, Setting::None, &CDVxCommon::KwGetCurrentState},
    {Kw::PlaybackMode, Setting::None, &CDVxCommon::KwPlaybackMode},
    {Kw::ReloadAllDVxEffects, Setting::None, &CDVxCommon::KwReloadAllDVxEffects},
    {Kw::DeleteProtect, Setting::None, &CDVxCommon::KwDeleteProtect},
};

// While effects load or save, nothing may drive the store; reads, checks and feedback go on. A save is the
// exception: while others save it waits for its turn. A save while the effects load, and a file request while
// they load or save, is refused, and the panel that asked hears it.
void CDVxCommon::ParseMessage(CVideoObjectMsg& msg)
{
    // A message needs both bits to change the store, so one that lacks either passes however busy
    // the tasks are.
    if (!msg.bfd.actuate || !msg.bfd.drive || TasksIdle()) {
        CVideoObject::ParseMessage(msg);
        return;
    }
    const auto keyword = static_cast<Kw>(msg.keyword);
    const bool save = keyword == Kw::SaveDVxEffect || keyword == Kw::SaveWorkBuffer;
    // With no load task the store is busy with saves alone, and a further save may join their
    // queue.
    if (save && loadTaskID == os::ERROR) {
        CVideoObject::ParseMessage(msg);
        return;
    }
    os::printf("CDVxCommon::ParseMessage() : blocked due to active load/save task !\n");
    // A blocked message that sets nothing has no request to refuse, so it ends with the console
    // line alone.
    if (!msg.IsSet()) {
        return;
    }
    if (save) {
        // A save of the work buffer carries no number, so this preset is its destination. A
        // numbered save overwrites it, and one whose number names no effect is dropped without a
        // dialog.
        std::uint8_t destination = kDVxWorkBuffer;
        ByteReader reader = msg.Reader();
        if (keyword == Kw::SaveWorkBuffer || ReadEffectNumber(msg, reader, destination, kLastEffect)) {
            RefuseSave(destination, "the effects are being loaded");
        }
        return;
    }
    // A file request would overtake the saves that were asked for before it, so it is refused, and heard.
    const auto operation = FileOperationOf(keyword);
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    // The operation is tested first because an empty optional must not be dereferenced. Other
    // blocked keywords, such as a selection for play, also end here, with no dialog.
    if (operation && ReadFileRequest(msg, *operation, first, second)) {
        RefuseFileRequest(*operation, first, second,
                          loadTaskID != os::ERROR ? "the effects are being loaded"
                                                  : "an effect is being saved");
    }
}

// The empty result doubles as the test for "not a file request", which ParseMessage uses to pass
// over the other keywords.
std::optional<EDVxFileOperation> CDVxCommon::FileOperationOf(DVxCommonKeyword keyword)
{
    switch (keyword) {
    case Kw::DeleteDVxEffect:
        return DVX_FILE_DELETE;
    case Kw::CopyDVxEffect:
        return DVX_FILE_COPY;
    case Kw::MoveDVxEffect:
        return DVX_FILE_MOVE;
    case Kw::SwapDVxEffects:
        return DVX_FILE_SWAP;
    default:
        return std::nullopt;
    }
}

// A delete carries one number, the others a source and then a destination, both read under the
// message's one argument class. The limit of 119 keeps the work buffer out of file operations.
// When the second number fails, the first has already been written, so the results count only when
// this returns true: a set of 5 and 130 leaves first at 5 and returns false.
bool CDVxCommon::ReadFileRequest(CVideoObjectMsg& msg, EDVxFileOperation operation, std::uint8_t& first,
                                 std::uint8_t& second)
{
    ByteReader reader = msg.Reader();
    if (!ReadEffectNumber(msg, reader, first, kLastEffect)) {
        return false;
    }
    return operation == DVX_FILE_DELETE || ReadEffectNumber(msg, reader, second, kLastEffect);
}

std::string CDVxCommon::DescribeFileRequest(const PendingFileWork& work)
{
    switch (work.operation) {
    case DVX_FILE_DELETE:
        return os::format("The delete of DVx effect %d", work.first);
    case DVX_FILE_COPY:
        return os::format("The copy of DVx effect %d to %d", work.first, work.second);
    case DVX_FILE_MOVE:
        return os::format("The move of DVx effect %d to %d", work.first, work.second);
    case DVX_FILE_SWAP:
        return os::format("The swap of DVx effects %d and %d", work.first, work.second);
    }
    // Reached only by a value outside the four operations, which the enum's byte can hold.
    return os::format("DVx file request %d", static_cast<int>(work.operation));
}

// The reason is set into the middle of a sentence and followed by "Ask again once that has ended",
// so it must be a clause without a full stop that names a passing state. A copy of 3 to 7 reads:
// "The copy of DVx effect 3 to 7 was not done: an effect is being saved."
void CDVxCommon::RefuseFileRequest(EDVxFileOperation operation, std::uint8_t first, std::uint8_t second,
                                   const char* why)
{
    // The generation only completes the record; the description does not use it.
    const std::string what = DescribeFileRequest({operation, first, second, m_folderGeneration});
    ERROR_LOG("%s was refused: %s.\n", what.c_str(), why);
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", "Request refused",
               os::format("%s was not done: %s. Ask again once that has ended.", what.c_str(), why));
    dialog.Execute();
}

// Accepts the message without touching the effects. A check gets CHK_NONE here, where handlers
// with something to check, such as KwSaveDVxEffect, give CHK_OK.
void CDVxCommon::KwNull(CVideoObjectMsg& msg)
{
    msg.bfd.fromSocket = false;
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

// The number is taken as the actuator would take it from 0, but one that it would have to clamp, or a class
// that sets no number, names no effect: clamped, a delete of 200 would remove effect 119, and an event would
// act on effect 0.
bool CDVxCommon::ReadEffectNumber(CVideoObjectMsg& msg, ByteReader& reader, std::uint8_t& effectNo,
                                  std::uint8_t last)
{
    const std::uint8_t argument = reader.U8();
    if (!reader.Ok()) {
        return false;
    }
    // Stays at -1 for a class that neither sets nor steps, and the range test below then rejects
    // it.
    int wanted = -1;
    if (IsSetClass(msg.argumentClass)) {
        wanted = argument;
    } else if (IsStepClass(msg.argumentClass)) {
        // A step counts from 0 with its sign: byte 5 means effect 5, while 0xFF is -1 and is
        // rejected. Byte 200 is rejected either way, as 200 when set and as -56 when stepped.
        wanted = static_cast<std::int8_t>(argument);
    }
    if (wanted < 0 || wanted > last) {
        return false;
    }
    // The caller's variable is written only on success. KwSaveDVxEffect depends on this, since it
    // passes the stored last edited number itself.
    effectNo = static_cast<std::uint8_t>(wanted);
    return true;
}

// A selection is taken only together with its load: the number names the effect that the channels play.
void CDVxCommon::KwLoadPlayDVxEffect(CVideoObjectMsg& msg)
{
    // The upper limit is the work buffer, so number 120 can be selected for play, which the
    // selection for edit does not allow by number.
    Handle(msg, Index{m_pOperational->lastEffectPlay, kDVxWorkBuffer, 0},
           {.settable = msg.bfd.drive, .drive = [this, &msg] {
                // The number is read back from the operational record, so Handle must have stored
                // it before it calls the drive.
                SelectEffect(m_pOperational->lastEffectPlay, DVX_LOAD_PLAY);
                if (!WantsUnicast(msg)) {
                    TriggerGetDVxEffectInfo(m_pOperational->lastEffectPlay);
                }
            }});
}

// Only a stored effect is edited by number: a number beyond them loads nothing, where a step stops at the
// last one. The work buffer, which the start leaves as the last edited, is reloaded by a keyword of its own.
void CDVxCommon::KwLoadEditDVxEffect(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t wanted = reader.U8();
    // Looks at the argument ahead of Handle. Set to 119, it loads; set to 120, it counts as
    // beyond. A step is left to the limit of the index.
    const bool beyond = reader.Ok() && IsSetClass(msg.argumentClass) && wanted > kLastEffect;
    Handle(msg,
           Index{m_pOperational->lastEffectEdit, kLastEffect, kDVxWorkBuffer}.CheckedUpTo(kDVxWorkBuffer),
           {.settable = msg.bfd.drive && !beyond, .drive = [this, &msg, beyond] {
                // Not being settable keeps the number from being stored, but the drive can still
                // be called. Without this return it would load the previous last edited effect
                // again and overwrite the work buffer.
                if (beyond) {
                    return;
                }
                SelectEffect(m_pOperational->lastEffectEdit, DVX_LOAD_EDIT);
                if (!WantsUnicast(msg)) {
                    TriggerGetDVxEffectInfo(m_pOperational->lastEffectEdit);
                }
            }});
}

// The number becomes the last edited effect even when the save is refused; the current state, which the
// panels follow through its own feedback, tells them of the change either way.
void CDVxCommon::KwSaveDVxEffect(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && msg.bfd.drive) {
        ByteReader reader = msg.Reader();
        // Kept because the next line writes straight into the stored number. With 4 stored and 9
        // asked for, the two differ afterwards and the current state is fed back; with a number
        // that names no effect they stay equal.
        const std::uint8_t lastEdit = m_pOperational->lastEffectEdit;
        const bool numbered = ReadEffectNumber(msg, reader, m_pOperational->lastEffectEdit, kLastEffect);
        // The number is tested first, so a bad one starts no save under the old number. SaveEffect
        // returns false when the save is refused, and then no effect information is sent.
        if (numbered && SaveEffect(kDVxWorkBuffer, m_pOperational->lastEffectEdit)) {
            MarkFeedback(msg);
            TriggerGetDVxEffectInfo(m_pOperational->lastEffectEdit);
        }
        if (m_pOperational->lastEffectEdit != lastEdit) {
            SetFeedbackBit(Kw::GetCurrentState);
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    Answer(msg, m_pOperational->lastEffectEdit);
}

void CDVxCommon::KwDVxEffectIdent(CVideoObjectMsg& msg)
{
    std::uint8_t effectNo = 0;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const bool numbered = ReadEffectNumber(msg, reader, effectNo, kDVxWorkBuffer);
        // The message holds the number, a length byte and that many characters. The reader is
        // judged only after the three reads, so a message shorter than its length byte claims
        // changes no name.
        const std::uint8_t length = reader.U8();
        const ByteSpan characters = reader.Bytes(length);
        if (numbered && reader.Ok() && msg.bfd.drive) {
            const std::string_view text(reinterpret_cast<const char*>(characters.data()), characters.size());
            std::array<char, kDVxEffectNameBytes> name{};
            m_pActuate->BNameCCString(name, text.substr(0, kMaxName), msg.argumentClass);
            // Guarantees the closing zero whatever the actuator wrote, because the record takes
            // the name as a C string.
            name.back() = '\0';
            // The record always takes the name; protection keeps the file as it is, so a protected effect
            // answers its new name until the next start or reload brings back the name of its file.
            CDVxEffect& effect = m_pDVxEffects[effectNo];
            effect.SetEffectName(name.data());
            if (effectNo < kDVxEffects && !effect.IsDeleteProtected()) {
                RewriteHeaderLater(effectNo);
            }
        }
        // Depends on the number alone: panels are sent the record's name even when the new one was
        // not taken, so a panel showing the rejected name is put right.
        if (numbered && !WantsUnicast(msg)) {
            TriggerGetDVxEffectInfo(effectNo);
        }
    } else {
        ByteReader reader = msg.Reader();
        // A query changes nothing, so a number that is too high is clamped instead of refused: 200
        // answers for the work buffer, 120, and the index stays inside the records.
        effectNo = std::min<std::uint8_t>(reader.U8(), kDVxWorkBuffer);
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    if (msg.bfd.feedbackUnicast) {
        const std::string_view name = m_pDVxEffects[effectNo].GetEffectName();
        m_pCommandSender->New(AC_ANSWER, m_tCdCo, msg.keyword, effectNo,
                              static_cast<std::uint8_t>(std::min(name.size(), kMaxName)));
        // The characters go out without a closing zero; the length byte before them uses the same
        // limit, so the two agree.
        m_pCommandSender->Append(
            ByteSpan(reinterpret_cast<const std::uint8_t*>(name.data()), std::min(name.size(), kMaxName)));
        m_pCommandSender->DoSend(Route::Sender);
    }
}

// Has the channels take the work buffer again as it stands in memory. KwArchitecture makes the
// same call after it has changed the buffer.
void CDVxCommon::KwReloadWorkBuffer(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && msg.bfd.drive) {
        SelectEffect(kDVxWorkBuffer, DVX_LOAD_RELOAD);
        if (!WantsUnicast(msg)) {
            MarkFeedback(msg);
            TriggerGetDVxEffectInfo(kDVxWorkBuffer);
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    Answer(msg);
}

// The work buffer is both source and destination here, and there is no number to read. Feedback
// follows only when SaveEffect accepts the request.
void CDVxCommon::KwSaveWorkBuffer(CVideoObjectMsg& msg)
{
    if (msg.IsSet() && msg.bfd.drive) {
        if (SaveEffect(kDVxWorkBuffer, kDVxWorkBuffer)) {
            MarkFeedback(msg);
            TriggerGetDVxEffectInfo(kDVxWorkBuffer);
        }
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    Answer(msg);
}

// Shared by delete, copy, move and swap. It gives neither an answer nor a check result, because
// the outcome is known only once the file task has run. A request that names no effects ends here
// silently.
void CDVxCommon::KwFileOperation(CVideoObjectMsg& msg, EDVxFileOperation operation)
{
    if (!msg.IsSet() || !msg.bfd.drive) {
        return;
    }
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    if (ReadFileRequest(msg, operation, first, second)) {
        // A delete passes 0 as its second number, which has no meaning for it.
        StartFileTask(operation, first, second);
    }
}

void CDVxCommon::KwEditCharGenSize(CVideoObjectMsg& msg)
{
    // Wrapping carries a step past the last size on to the first.
    Handle(msg, Choice{m_pOperational->editCharGenSize, kCharGenSizes, 0}.Wrapping(),
           [this] { m_pcDVxCommonDrv->DriveEditCharGenSize(); });
}

// The mask lives in the volatile record, apart from the operational settings. Any 16-bit value is
// accepted at first, so the correction has to run afterwards; KwArchitectureGroup calls the same
// correction because a new grouping can make the mask unfit.
void CDVxCommon::KwEditSlaveMask(CVideoObjectMsg& msg)
{
    Handle(msg, WordIndex{m_pVolatile->slaveMask, 0xFFFF, 0},
           {.after = [this] { CheckAndCorrectEditSlaveMask(); },
            .afterCheck = [&msg] { msg.result = CHK_OK; },
            .drive = [this] { m_pcDVxCommonDrv->DriveEditSlaveMask(); }});
}

void CDVxCommon::KwOutputCrossbar(CVideoObjectMsg& msg)
{
    auto& crossbar = m_pOperational->outputCrossbar;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        // The length tells the two forms apart: two bytes are an index and a value, eight bytes
        // the whole crossbar. Any other length changes nothing and is still answered. Set to 3 and
        // 12, the short form puts 12 into entry 3.
        if (reader.Remaining() == 2) {
            std::uint8_t index = 0;
            m_pActuate->BIndex(index, reader.U8(), msg.argumentClass, Range{0, kLastCrossbarIndex});
            // The present entry is the starting point, so that a step moves on from it. The size
            // test keeps index 8 from reading past the array.
            std::uint8_t value = index < crossbar.size() ? crossbar[index] : kCrossbarValues.front();
            m_pActuate->BEnum(value, reader.U8(), msg.argumentClass, kCrossbarValues);
            if (msg.bfd.drive && index < crossbar.size()) {
                crossbar[index] = value;
            }
            MarkFeedback(msg);
        } else if (reader.Remaining() == crossbar.size()) {
            const ByteSpan all = reader.Bytes(crossbar.size());
            std::copy(all.begin(), all.end(), crossbar.begin());
            MarkFeedback(msg);
        }
    }
    if (msg.bfd.check) {
        if (msg.bfd.andInit) {
            m_pcDVxCommonDrv->InitOutputCrossbar();
        }
        msg.result = CHK_OK;
    }
    Answer(msg, crossbar);
    if (msg.IsSet() && msg.bfd.drive) {
        m_pcDVxCommonDrv->DriveOutputCrossbar();
    }
}

// The common course of the four architecture keywords. The set function writes the values into the
// work buffer and says whether they were accepted; the active member picks the array that shows
// what the channels have now.
template <typename Set>
void CDVxCommon::KwArchitecture(CVideoObjectMsg& msg, std::uint8_t prefill, Set set,
                                std::array<std::uint8_t, kDVxChannels> _TDVxCommonVolatile::*active)
{
    // A message of class AC_ANSWER carries no setting, so it changes nothing here.
    if (msg.IsSet() && msg.argumentClass != AC_ANSWER) {
        DVxArch values{};
        // Channels that a short message leaves out take the prefill: one byte of 1 with a prefill
        // of 2 gives channel 0 the 1 and the rest 2.
        values.fill(prefill);
        // Bytes beyond the last channel are ignored, which keeps the copy inside the array.
        const ByteSpan bytes = msg.data.first(std::min<std::size_t>(msg.data.size(), values.size()));
        std::copy(bytes.begin(), bytes.end(), values.begin());
        if (msg.bfd.drive) {
            // The channels hold their own active architecture, so accepted values reach them only
            // through this reload. Refused values leave the channels undisturbed.
            if (set(values)) {
                SelectEffect(kDVxWorkBuffer, DVX_LOAD_RELOAD);
            }
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    // The first half is what the work buffer stores, the second what the channels have active. A
    // panel can compare the two and see where they differ.
    std::array<std::uint8_t, 2 * kDVxArchChannels> answer{};
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        answer[c] = WorkBufferArchitecture(*m_pWorkBuffer, msg.keyword, c);
        answer[kDVxArchChannels + c] = ((*m_pVolatile).*active)[c];
    }
    Answer(msg, answer);
}

void CDVxCommon::KwArchitectureGroup(CVideoObjectMsg& msg)
{
    KwArchitecture(
        msg, 0,
        [this](const DVxArch& values) {
            if (!m_pWorkBuffer->SetArchitectureGroup(values)) {
                return false;
            }
            // The mask is corrected only for an accepted grouping, and before KwArchitecture
            // reloads the work buffer, so the channels start with a mask that fits.
            CheckAndCorrectEditSlaveMask();
            return true;
        },
        &_TDVxCommonVolatile::archGroup);
    if (msg.IsSet() && msg.bfd.drive) {
        m_pcDVxCommonDrv->DriveArchitectureGroup();
    }
}

// Channels left out take 2. A refusal is told only on the debug output, and the answer then shows
// the work buffer's unchanged values.
void CDVxCommon::KwArchitectureInput(CVideoObjectMsg& msg)
{
    KwArchitecture(
        msg, 2,
        [this](const DVxArch& values) {
            if (!m_pWorkBuffer->SetArchitectureInput(values)) {
                if (GetDebugLevel() != 0) {
                    DebugPrint("KwArchitectureInput() : SetArchitectureInput failed !\n");
                }
                return false;
            }
            return true;
        },
        &_TDVxCommonVolatile::archInput);
    if (msg.IsSet() && msg.bfd.drive) {
        m_pcDVxCommonDrv->DriveArchitectureInput();
    }
}

void CDVxCommon::KwArchitectureOutput(CVideoObjectMsg& msg)
{
    // Channels that the message leaves out keep their outputs.
    const DVxArch before{m_pWorkBuffer->GetArchitectureOutput(0), m_pWorkBuffer->GetArchitectureOutput(1),
                         m_pWorkBuffer->GetArchitectureOutput(2), m_pWorkBuffer->GetArchitectureOutput(3)};
    KwArchitecture(
        msg, 1,
        [this, &msg, before](DVxArch values) {
            // Starts at the number of bytes sent, so the prefill of 1 never reaches the work
            // buffer: with two bytes, channels 2 and 3 get their earlier outputs back, and with
            // four or more the loop does nothing. The values come in by copy so that they can be
            // changed here.
            for (std::size_t c = msg.data.size(); c < values.size(); ++c) {
                values[c] = before[c];
            }
            return m_pWorkBuffer->SetArchitectureOutput(values);
        },
        &_TDVxCommonVolatile::archOutput);
    if (msg.IsSet() && msg.bfd.drive) {
        m_pcDVxCommonDrv->DriveArchitectureOutput();
    }
}

// Channels left out take 0. Unlike a new grouping, this leaves the slave mask alone.
void CDVxCommon::KwArchitectureGlobal(CVideoObjectMsg& msg)
{
    KwArchitecture(
        msg, 0, [this](const DVxArch& values) { return m_pWorkBuffer->SetArchitectureGlobal(values); },
        &_TDVxCommonVolatile::archGlobal);
    if (msg.IsSet() && msg.bfd.drive) {
        m_pcDVxCommonDrv->DriveArchitectureGlobal();
    }
}

// Sends nothing itself: it marks the effects of the wanted kind and sets the feedback bit, and
// KwGetDVxEffectInfo then sends them one by one.
void CDVxCommon::KwInitDirectoryList(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || !msg.bfd.drive || msg.argumentClass != AC_EVENT) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t argument = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    std::uint8_t kind = 0;
    // The message is an event, which sets no number, so its argument is read as an absolute one.
    // Here a clamp does no harm: 7 becomes 2, the list of effects without a file.
    m_pActuate->BIndex(kind, argument, AC_ABSOLUTE, Range{0, kLastListKind});
    for (std::uint8_t n = 0; n < kDVxRecords; ++n) {
        // Both tests leave out the work buffer, so it appears only in the list of everything.
        const bool withFile = n < kDVxEffects && m_pDVxEffects[n].HasFile();
        const bool withoutFile = n < kDVxEffects && !m_pDVxEffects[n].HasFile();
        if (kind == kListAll || (kind == kListWithFile && withFile) ||
            (kind == kLastListKind && withoutFile)) {
            // Marks are added to those still waiting, and an effect marked twice before its turn
            // is sent once.
            m_feedbackEffects.Set(n);
        }
    }
    SetFeedbackBit(Kw::GetDVxEffectInfo);
}

// Sends the effect's header, a line header for each of the five channels, whether more effects
// follow, and whether the effect has a file. Panels read these by position, so the order is part
// of the protocol.
void CDVxCommon::AnswerEffectInfo(const CVideoObjectMsg& msg, std::uint8_t effectNo, Route route, bool more)
{
    const CDVxEffect& effect = m_pDVxEffects[effectNo];
    _TDVxFileEffectHeader header{};
    effect.GetFileEffectHeader(header);
    std::array<_TDVxFileLineHeader, kDVxChannels> lines{};
    for (std::uint8_t c = 0; c < kDVxChannels; ++c) {
        effect.GetFileLineHeader(c, lines[c]);
    }
    m_pCommandSender->New(AC_ANSWER, m_tCdCo, msg.keyword, effectNo, header, lines,
                          static_cast<std::uint8_t>(more ? 1 : 0),
                          static_cast<std::uint8_t>(effect.HasFile() ? 1 : 0));
    m_pCommandSender->DoSend(route);
}

void CDVxCommon::KwGetDVxEffectInfo(CVideoObjectMsg& msg)
{
    std::uint8_t effectNo = 0;
    if (msg.bfd.actuate) {
        ByteReader reader = msg.Reader();
        const std::uint8_t argument = reader.U8();
        if (reader.Ok()) {
            // Only the unicast answer uses this number; a multicast pass takes its effect from the
            // marks.
            m_pActuate->BIndex(effectNo, argument, AC_ABSOLUTE, Range{0, kDVxWorkBuffer});
        }
    }
    if (msg.bfd.feedbackUnicast) {
        AnswerEffectInfo(msg, effectNo, Route::Sender, false);
        // Returns before the marks are touched, so one panel's question does not use up an effect
        // that the others still wait for.
        return;
    }
    if (!msg.bfd.feedbackMulticast) {
        return;
    }
    int position = 0;
    // The pass relies on GetPos clearing the mark that it returns. Only then does the later test
    // speak of the effects still to come, and only then does the chain end.
    const int next = m_feedbackEffects.GetPos(position);
    if (next < 0 || next > kDVxWorkBuffer) {
        return;
    }
    const bool more = m_feedbackEffects.AnyBitSet();
    AnswerEffectInfo(msg, static_cast<std::uint8_t>(next), Route::Panels, more);
    if (more) {
        // Asks for another pass while marks remain. Sending one effect per pass spreads a full
        // list of 121 over 121 passes.
        SetFeedbackBit(Kw::GetDVxEffectInfo);
    }
}

// Answers with the effect number of each channel, the global channel last. A request without
// unicast sets the feedback bit, so the other panels hear the numbers too.
void CDVxCommon::KwGetCurrentEffectNo(CVideoObjectMsg& msg)
{
    if (msg.bfd.actuate && !WantsUnicast(msg)) {
        SetFeedbackBit(msg.keyword);
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    Answer(msg, m_pVolatile->currentEffect);
}

void CDVxCommon::KwGetCurrentState(CVideoObjectMsg& msg)
{
    if (msg.bfd.actuate && !WantsUnicast(msg)) {
        SetFeedbackBit(msg.keyword);
    }
    // The load mode tells which of the two numbers the latest selection used: 1 for play, 2 for
    // edit.
    Answer(msg, m_pOperational->lastEffectPlay, m_pOperational->lastEffectEdit, m_pVolatile->loadMode);
}

void CDVxCommon::KwPlaybackMode(CVideoObjectMsg& msg)
{
    std::uint8_t effectNo = 0;
    ByteReader reader = msg.Reader();
    if (msg.IsSet() && msg.argumentClass != AC_ANSWER) {
        const bool numbered = ReadEffectNumber(msg, reader, effectNo, kDVxWorkBuffer);
        const std::uint8_t argument = reader.U8();
        // The reader is judged after both reads, so a number without a mode changes nothing.
        if (numbered && reader.Ok()) {
            CDVxEffect& effect = m_pDVxEffects[effectNo];
            std::uint8_t mode = effect.GetPlaybackMode();
            // Starts from the effect's present mode, so a step counts from there and wraps: one
            // step up from mode 2 gives mode 0.
            m_pActuate->BEnum(mode, argument, msg.argumentClass, kPlaybackModes, Wrap::Yes);
            if (msg.bfd.drive) {
                effect.SetPlaybackMode(mode);
                for (std::uint8_t c = 0; c < kDVxChannels; ++c) {
                    // The volatile record holds a copy of the options for each channel. Without
                    // this loop a channel already on the effect would keep the old options until
                    // its next selection.
                    if (m_pVolatile->currentEffect[c] == effectNo) {
                        m_pVolatile->playbackOptions[c] = effect.GetPlaybackOptions();
                    }
                }
                RewriteHeaderLater(effectNo);
                m_pcDVxCommonDrv->DrivePlaybackOptions();
            }
            if (!WantsUnicast(msg)) {
                TriggerGetDVxEffectInfo(effectNo);
            }
        }
    } else {
        // A query is clamped like that of the name, so the index below always finds a record.
        effectNo = std::min<std::uint8_t>(reader.U8(), kDVxWorkBuffer);
    }
    if (msg.bfd.feedbackUnicast) {
        m_pCommandSender->New(AC_ANSWER, m_tCdCo, msg.keyword, effectNo,
                              m_pDVxEffects[effectNo].GetPlaybackMode());
        m_pCommandSender->DoSend(Route::Sender);
    }
}

void CDVxCommon::KwReloadAllDVxEffects(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || !msg.bfd.drive || msg.argumentClass != AC_EVENT) {
        return;
    }
    // Starts the reading of the effects folder, the same way as a drive of the environment and
    // applications does.
    DriveEnvirAndAppli();
    // Reading the folder can change any record, or find its file gone, so panels are due the
    // information of every effect and of the work buffer.
    m_feedbackEffects.SetAllBits(kDVxRecords);
    SetFeedbackBit(Kw::GetDVxEffectInfo);
}

void CDVxCommon::KwDeleteProtect(CVideoObjectMsg& msg)
{
    std::uint8_t effectNo = 0;
    ByteReader reader = msg.Reader();
    if (msg.IsSet() && msg.argumentClass != AC_ANSWER) {
        const bool numbered = ReadEffectNumber(msg, reader, effectNo, kLastEffect);
        const std::uint8_t argument = reader.U8();
        if (!numbered || !reader.Ok()) {
            // Ends the handler at once: a request with a bad number gets neither a check result
            // nor an answer. The work buffer counts as a bad number here, since the limit is 119.
            return;
        }
        CDVxEffect& effect = m_pDVxEffects[effectNo];
        if (msg.bfd.drive) {
            // The protection is kept in the header of the effect's file, so an effect without a
            // file has nowhere to keep it.
            if (!effect.HasFile()) {
                return;
            }
            // The present state goes in first, so that a class that does not set the flag outright
            // can work from it.
            std::uint8_t flag = effect.IsDeleteProtected() ? 1 : 0;
            m_pActuate->Bool(flag, argument, msg.argumentClass);
            effect.SetDeleteProtect(flag);
            // Comes after the flag is set because the header is made from the record.
            RewriteHeaderLater(effectNo);
        }
        if (!WantsUnicast(msg)) {
            TriggerGetDVxEffectInfo(effectNo);
        }
    } else {
        // The limit is one lower than for names and playback modes: a query for 120 answers for
        // effect 119.
        effectNo = std::min<std::uint8_t>(reader.U8(), kLastEffect);
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    if (msg.bfd.feedbackUnicast) {
        m_pCommandSender->New(AC_ANSWER, m_tCdCo, msg.keyword, effectNo,
                              static_cast<std::uint8_t>(m_pDVxEffects[effectNo].IsDeleteProtected() ? 1 : 0));
        m_pCommandSender->DoSend(Route::Sender);
    }
}

}  // namespace mixer
