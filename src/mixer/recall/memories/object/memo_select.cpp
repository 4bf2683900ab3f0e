#include "mixer/application/loader/app_load.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/files/memo_file_streams.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/object/memo_parsing.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/memories/state_records/memo_state_cdco.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/system/system.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"

#include <algorithm>
#include <cstring>

namespace mixer {
namespace {

constexpr std::string_view kBlankShortName = "    ";
constexpr std::string_view kBlankNormalName = "        ";
constexpr std::size_t kLongestSelectName = 32;

ByteSpan TextBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool Americanized()
{
    const CSystem* const system = CSystem::FindInstance();
    return system != nullptr && system->IsAmericanizedTMem();
}

// Reported under the name of the parser whose field is missing.
void ParseError(const char* field, const char* function)
{
    CErrorBox::GetInstance()->SystemError(__FILE__, __LINE__, function, "can't parse %s in %s.", field,
                                          function);
}

}  // namespace

// ---- Select, keyword 1 ----

bool CMemo::KwSelectPostpone(CVideoObjectMsg& msg)
{
    return msg.argumentClass != AC_READ && Postponed(msg);
}

bool CMemo::KwSelectActuate(CVideoObjectMsg& msg)
{
    // Feedback and check passes carry no value, whatever their class.
    if (!msg.bfd.actuate || msg.argumentClass == AC_RESERVED || msg.argumentClass == AC_READ) {
        return true;
    }
    // The first field that is missing is reported, and the select refused.
    ByteReader reader = msg.Reader();
    const std::uint8_t destination = reader.U8();
    if (!reader.Ok()) {
        ParseError("TByte destination", "ParseSelectMsg");
    }
    const bool hadDestination = reader.Ok();
    std::uint8_t reg = reader.U8();
    if (hadDestination && !reader.Ok()) {
        ParseError("TByte index", "ParseSelectMsg");
    }
    std::string_view name;
    if (reader.Ok() && reader.Remaining() > 0) {
        const std::uint8_t length = reader.U8();
        const ByteSpan text = reader.Bytes(length);
        if (!reader.Ok()) {
            ParseError("String name", "ParseSelectMsg");
        }
        name = std::string_view(reinterpret_cast<const char*>(text.data()),
                                std::min<std::size_t>(text.size(), kLongestSelectName));
    }
    bool good = reader.Ok() && (destination == MEMO_PROGRAM || destination == MEMO_PRESET);
    if (good && reg == kNoRegister) {
        good = GetRegisterIndex(name, reg);
    }
    if (!good) {
        SYSTEM_ERROR("memo - parse select msg error\n");
        ERROR_LOG("parser error no.: in parse select message...\n");
        return false;
    }

    KwSelectActuateProlog(msg, destination);
    if (StillEditing()) {
        return false;
    }
    ApplySelect(msg.argumentClass, destination, reg);
    KwSelectActuateEpilog(msg, destination);
    return true;
}

std::uint32_t CMemo::PanelBehind(const CVideoObjectMsg& msg)
{
    if (msg.bfd.fromSocket || msg.senderAddr.sin_addr.s_addr != 0) {
        return msg.senderAddr.sin_addr.s_addr;
    }
    const CMsgBox* box = CMsgBox::GetInstance();
    return box != nullptr ? box->GetSenderAddress() : 0;
}

void CMemo::KwSelectActuateProlog(const CVideoObjectMsg& msg, std::uint8_t destination)
{
    if (destination == MEMO_PROGRAM) {
        m_selectSenderAddress = PanelBehind(msg);
    }
    if (m_ptMemo->operationMode != OP_MODE_STOP) {
        StopSelf();
    }
}

// An edit that could not be written, its register being protected meanwhile, goes on. The register under
// edit stays selected, since the end of the edit writes the preset register.
bool CMemo::StillEditing() const
{
    const std::uint8_t mode = m_ptMemo->operationMode;
    return mode == OP_MODE_EDIT || mode == OP_MODE_ATL;
}

bool CMemo::ItsApplicationLoads() const
{
    const CAppLoad* const loader = FindObject<CAppLoad>(kAppLoader);
    return loader != nullptr && loader->LoadsApplication(static_cast<std::uint8_t>(Application()));
}

std::uint8_t CMemo::EditedRegister() const
{
    return m_ptMemo->prstRegisterIndex;
}

void CMemo::KwSelectActuateEpilog(const CVideoObjectMsg& msg, std::uint8_t destination)
{
    if (destination != MEMO_PROGRAM || msg.argumentClass != AC_ABSOLUTE) {
        return;
    }
    const std::uint8_t type = m_ptMemo->pgmRegisterType;
    if (type == REG_TYPE_SEQUENCE || type == REG_TYPE_TIMELINE) {
        ProgramPreset(-1, 0);
    }
    const std::uint8_t program = m_ptMemo->pgmRegisterIndex;
    AnswerPanels(MemoKeyword::Select, {BytesOf(std::uint8_t{MEMO_PROGRAM}), BytesOf(program)});
    if (type == REG_TYPE_SNAPSHOT) {
        CutSnapshot(program);
        m_ptMemo->operationMode = OP_MODE_STOP;
        SetFeedbackBit(MemoKeyword::Operation);
    } else if ((type == REG_TYPE_SEQUENCE || type == REG_TYPE_TIMELINE) &&
               PlayTimeline(program, OP_MODE_CUT) == 0) {
        m_ptMemo->vtrCtl.tmcState = m_ptMemo->reverse != 0 ? VTRCTL_REV_PLAY : VTRCTL_PLAY;
        SetFeedbackBit(VtrKeyword::Tmc);
        // The panels were told the mode at once; an outside subscriber learns it, and the program register
        // that its answer carries, through the feedback, as after a snapshot's cut.
        SetFeedbackBit(MemoKeyword::Operation);
    }
}

void CMemo::ApplySelect(EArgClass argClass, std::uint8_t destination, std::uint8_t reg)
{
    CActuate& actuate = *CActuate::GetInstance();
    TMemo& memo = *m_ptMemo;
    const bool program = destination == MEMO_PROGRAM;
    std::uint8_t& index = program ? memo.pgmRegisterIndex : memo.prstRegisterIndex;
    actuate.BIndex(index, reg, argClass, Range{0, MEMO_USER_REGISTERS - 1});
    const TRegisterListEntry* const entry = RegisterListEntry(index);
    if (entry == nullptr) {
        return;
    }
    actuate.BNamePCString(program ? std::span<char>(memo.pgmShortRegisterName) : memo.prstShortRegisterName,
                          NameView(entry->shortName), argClass);
    actuate.BNamePCString(program ? std::span<char>(memo.pgmNormRegisterName) : memo.prstNormRegisterName,
                          NameView(entry->normalName), argClass);
    actuate.BNamePCString(program ? std::span<char>(memo.pgmRegisterName) : memo.prstRegisterName,
                          NameView(entry->longName), argClass);
    actuate.BNamePCString(program ? std::span<char>(memo.pgmRegisterText) : memo.prstRegisterText,
                          NameView(entry->text), argClass);
    // The type is a copy of the register's, whatever the class: a step of the register number must not add
    // the new register's type to the old one's.
    actuate.BIndex(program ? memo.pgmRegisterType : memo.prstRegisterType, entry->type, AC_ABSOLUTE,
                   Range{0, REG_TYPE_TIMELINE});
}

std::uint8_t CMemo::Select(std::uint8_t destination, std::uint8_t reg)
{
    ApplySelect(AC_ABSOLUTE, destination, reg);
    const std::uint8_t index =
        destination == MEMO_PROGRAM ? m_ptMemo->pgmRegisterIndex : m_ptMemo->prstRegisterIndex;
    AnswerPanels(MemoKeyword::Select, {BytesOf(destination), BytesOf(index)});
    return index;
}

void CMemo::KwSelectCheck(CVideoObjectMsg& msg)
{
    if (!msg.bfd.check) {
        return;
    }
    CActuate& actuate = *CActuate::GetInstance();
    const TRegisterListEntry fallback{};
    const TRegisterListEntry& first = RegisterListEntry(0) != nullptr ? *RegisterListEntry(0) : fallback;
    const bool init = msg.bfd.andInit;
    TMemo& memo = *m_ptMemo;
    msg.result = CHK_OK;
    const auto side = [&](std::uint8_t& index, std::span<char> shortName, std::span<char> normName,
                          std::span<char> longName, std::span<char> text, std::uint8_t& type) {
        KwCheckReturn(msg, actuate.BIndexCheck(index, MEMO_USER_REGISTERS - 1, init));
        KwCheckReturn(msg, actuate.BNameStringCheck(shortName, init, first.shortName.data()));
        KwCheckReturn(msg, actuate.BNameStringCheck(normName, init, first.normalName.data()));
        KwCheckReturn(msg, actuate.BNameStringCheck(longName, init, first.longName.data()));
        KwCheckReturn(msg, actuate.BNameStringCheck(text, init, first.text.data()));
        KwCheckReturn(msg, actuate.BIndexCheck(type, REG_TYPE_TIMELINE, init, first.type));
    };
    side(memo.pgmRegisterIndex, memo.pgmShortRegisterName, memo.pgmNormRegisterName, memo.pgmRegisterName,
         memo.pgmRegisterText, memo.pgmRegisterType);
    side(memo.prstRegisterIndex, memo.prstShortRegisterName, memo.prstNormRegisterName, memo.prstRegisterName,
         memo.prstRegisterText, memo.prstRegisterType);
}

void CMemo::KwSelectFeedback(CVideoObjectMsg& msg)
{
    if (!msg.AnyFeedback()) {
        return;
    }
    const std::uint8_t program = m_ptMemo->pgmRegisterIndex;
    const std::uint8_t preset = m_ptMemo->prstRegisterIndex;
    // Both sides go where the message asks: a feedback pass has no requester of its own.
    Answer(msg, std::uint8_t{MEMO_PROGRAM}, program);
    if (!IsExternalFeedback()) {
        Answer(msg, std::uint8_t{MEMO_PRESET}, preset);
    }
}

// The memory's own stop: its Operation keyword with STOP, as a panel would send it.
void CMemo::StopSelf()
{
    SendSelf(MemoKeyword::Operation, {OP_MODE_STOP});
}

// ---- Recall, store and undo ----

bool CMemo::ParseStoreRecallMsg(const CVideoObjectMsg& msg, std::uint8_t& reg, std::uint8_t& cd,
                                std::uint8_t& co)
{
    ByteReader reader = msg.Reader();
    reg = reader.U8();
    if (!reader.Ok()) {
        ParseError("TByte index", "ParseStoreRecallMsg");
        return false;
    }
    cd = reader.U8();
    if (!reader.Ok()) {
        ParseError("TByte cd", "ParseStoreRecallMsg");
        return false;
    }
    co = reader.U8();
    if (!reader.Ok()) {
        ParseError("TByte co", "ParseStoreRecallMsg");
        return false;
    }
    // One object named by its cd and co must be one whose state the memories keep.
    if (cd < 0xFE && co < 0xFE) {
        const CMemoStateCdco* const record = CMemoStateBuffer::GetInstance(1)->DefineMemo(cd, co);
        if (record == nullptr || record->StateBufferSize() == 0) {
            return false;
        }
    }
    return HasRegisterFile(reg);
}

bool CMemo::KwRecallSnapshotActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_EVENT) {
        return true;
    }
    std::uint8_t reg = 0;
    std::uint8_t cd = 0;
    std::uint8_t co = 0;
    if (!ParseStoreRecallMsg(msg, reg, cd, co)) {
        SYSTEM_ERROR("memo - parse recall snapshot msg error\n");
        ERROR_LOG("parser error no.: in parse recall snapshot message...\n");
        return false;
    }
    if (!isUserRegister(reg)) {
        return RecallAtOnce(reg, cd, co);
    }
    if (GetRegisterType(reg) == REG_TYPE_EMPTY) {
        return true;
    }
    // A cut through the preset.
    if (m_ptMemo->operationMode != OP_MODE_STOP) {
        OperationRequest(OP_MODE_STOP);
    }
    if (StillEditing()) {
        return false;
    }
    ApplySelect(AC_ABSOLUTE, MEMO_PRESET, reg);
    OperationRequest(OP_MODE_CUT);
    SetFeedbackBit(MemoKeyword::Operation);
    return true;
}

// A store takes the state of a stopped memory only: while it plays or edits, the objects are the play's or
// the edit's. The panel that asked is told in a dialog, and the error log says why.
void CMemo::RefuseStore(const CVideoObjectMsg& msg)
{
    ERROR_LOG("memo %02x %02x - store refused: the memory is in operation mode %d, not stopped.\n",
              m_tCdCo.cd, m_tCdCo.co, m_ptMemo->operationMode);
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", "Store refused",
               "The memory is playing or editing a register.\r\nStop the memory, then store again.");
    dialog.Execute(msg.senderAddr.sin_addr.s_addr);
}

// The load's archive of this memory replaces its folder, and with it a register stored meanwhile.
void CMemo::RefuseStoreDuringLoad(const CVideoObjectMsg& msg)
{
    ERROR_LOG("memo %02x %02x - store refused: an application load is under way.\n", m_tCdCo.cd, m_tCdCo.co);
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", "Store refused",
               "An application load is under way and replaces the registers.\r\nStore again when it has "
               "ended.");
    dialog.Execute(msg.senderAddr.sin_addr.s_addr);
}

// A store that a rule keeps from taking anything (nothing in the define memo to store, a protected register,
// an accumulation into a register without a file) leaves the register as it was. The panel that asked is told
// why in a dialog, and the error log says it too.
void CMemo::RefuseStoreInto(std::uint8_t reg, const std::string& why)
{
    ERROR_LOG("memo %02x %02x - store refused: register %d: %s.\n", m_tCdCo.cd, m_tCdCo.co, reg, why.c_str());
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", "Store refused", os::format("Register %d was not stored: %s.", reg, why.c_str()));
    dialog.Execute();
}

// Every store that fails is heard by the panel that asked: a rule's refusal, the drive's, or a write that
// went wrong without the drive naming why.
void CMemo::ReportStoreFailure(std::uint8_t reg)
{
    if (!m_storeRefusal.empty()) {
        RefuseStoreInto(reg, m_storeRefusal);
        return;
    }
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", "Store failed",
               m_storeFailure.empty() ? os::format("Register %d was not stored.", reg) : m_storeFailure);
    dialog.Execute();
}

bool CMemo::KwStoreSnapshotActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_EVENT) {
        return true;
    }
    if (m_ptMemo->operationMode != OP_MODE_STOP) {
        RefuseStore(msg);
        return false;
    }
    if (ItsApplicationLoads()) {
        RefuseStoreDuringLoad(msg);
        return false;
    }
    std::uint8_t reg = 0;
    std::uint8_t cd = 0;
    std::uint8_t co = 0;
    if (!ParseStoreRecallMsg(msg, reg, cd, co)) {
        SYSTEM_ERROR("memo - parse store snapshot msg error\n");
        ERROR_LOG("parser error no.: in parse store snapshot message...\n");
        return false;
    }
    std::uint8_t referenceBank = kNoRegister;
    if (m_tCdCo.cd == CD_APP_MEMO && isResetRegister(reg) && IsBankCd(cd) && co == 0xFF) {
        referenceBank = cd;
        cd = 0xFF;
    }
    const bool accumulate = msg.keyword == static_cast<std::uint8_t>(MemoKeyword::StoreAccumulate);
    // A protected register keeps what it holds; the store would take the objects' states for nothing.
    if (FileProtected(reg) != 0) {
        RefuseStoreInto(reg, "the register is protected");
        return false;
    }
    if (isUserRegister(reg)) {
        SaveUndoStoreRegister(reg);
        // The americanized layout makes every store a register of its own, with its number's names. An
        // accumulation builds on what the register holds, so that file stays.
        if (!accumulate && Americanized()) {
            DeleteFile(reg);
        }
    }
    m_storeFailure.clear();
    m_storeRefusal.clear();
    if (StoreSnapshot(reg, cd, co, m_defineMemoID, accumulate, referenceBank) != 0) {
        ReportStoreFailure(reg);
        return false;
    }
    if (!isUserRegister(reg)) {
        // A reset register also goes to the shared reset directory.
        if (isResetRegister(reg) || m_pDiskBuffer == nullptr) {
            std::array<char, 300> from{};
            std::array<char, 300> to{};
            if (GetFileName(reg, from, false) != 0 || GetFileName(reg, to, true) != 0 ||
                (std::string_view(from.data()) != std::string_view(to.data()) &&
                 !COutputStreamMemo::CopyInPlace(from.data(), to.data(), DriveWork()))) {
                SYSTEM_ERROR("register %d stored but not copied to its shared place\n", reg);
                CWarningDialog dialog;
                dialog.New(1, "ERROR!", "Store failed",
                           os::format("Register %d was stored, but not copied to its shared place.", reg));
                dialog.Execute();
                return false;
            }
        }
        return true;
    }
    Select(MEMO_PROGRAM, reg);
    // The stored register becomes the player's working timeline.
    if (m_pMemoSequencer != nullptr) {
        ReadRegister(*m_pMemoSequencer->GetCurrentTimeline(), reg, 1);
    }
    return true;
}

// A reset or undo register goes to the objects at once, without the preset.
bool CMemo::RecallAtOnce(std::uint8_t reg, std::uint8_t cd, std::uint8_t co)
{
    // The register hands the objects their states alone: the memory keeps its working register's effect
    // duration and the scale of its play.
    CSeqKeyframe keyframe(this, std::uint8_t{0});
    if (ReadNestedRegister(keyframe, reg) != 0 || StoreUndoSnapshot() != 0) {
        return false;
    }
    const bool reset = isResetRegister(reg);
    const std::uint8_t selectCd = reset ? (IsBankCd(m_tCdCo.cd) ? m_tCdCo.cd : 0xFF) : cd;
    const std::uint8_t selectCo = reset ? 0xFF : co;
    const std::uint8_t background = m_ptMemo->bgdXptDisable;
    const std::uint8_t key = m_ptMemo->keyXptDisable;
    m_ptMemo->bgdXptDisable = 0;
    m_ptMemo->keyXptDisable = 0;
    const int result = CMemoStateBuffer::GetInstance(1)->Recall(
        m_tCdCo, m_ptMemo, PlayerClient(), PlayerTrack(), selectCd, selectCo, m_defineMemoID, &keyframe, 0, 0,
        0, 1, reset ? 1 : 0, 1, 0, 1, 1, 0);
    m_ptMemo->bgdXptDisable = background;
    m_ptMemo->keyXptDisable = key;
    return result == 0;
}

bool CMemo::KwUndoActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_EVENT) {
        return true;
    }
    if (m_ptMemo->operationMode != OP_MODE_STOP) {
        StopSelf();
    }
    // The undo snapshot is no state of the edit: over objects still under edit it would go into the next
    // element that takes the bank's state.
    if (StillEditing()) {
        return false;
    }
    if (m_ptMemo->undoEnable != 0) {
        CutSnapshot(kUndoSnapshotRegister);
    }
    return true;
}

// ---- The register list ----

int CMemo::UpdateRegisterList(std::uint8_t reg, std::uint8_t type, std::uint8_t protection,
                              std::string_view shortName, std::string_view normName,
                              std::string_view longName, std::string_view text, std::uint32_t size)
{
    if (!isUserRegister(reg) || m_ptRegisterList == nullptr) {
        return -1;
    }
    TRegisterListEntry& entry = (*m_ptRegisterList)[reg];
    ++m_registerChanges[reg];
    entry.registerNumber = reg;
    // A file that names a type no register has is listed as empty, as the check of the next start would
    // list it; that check would otherwise clear the whole memory.
    if (type > REG_TYPE_TIMELINE) {
        type = REG_TYPE_EMPTY;
    }
    entry.type = type;
    entry.protection = protection;
    entry.spare3 = 0;
    PutName(entry.shortName, shortName.substr(0, kShortNameSize - 1));
    PutName(entry.normalName, normName.substr(0, kNormalNameSize - 1));
    PutName(entry.longName, longName);
    PutName(entry.text, text);
    if (size == 0xFFFFFFFF) {
        CFileInfoMemo info;
        size = 0;
        GetFileInfo(reg, info, false, &size);
    }
    entry.size = type == REG_TYPE_EMPTY ? 0 : size;
    entry.spare188 = 0;
    // The memory keeps a copy of the program and preset registers' entries, which must follow them.
    UpdateProgramPreset(reg);
    return 0;
}

// The list is rebuilt from the register files, and what plays follows them: each register's copy on the RAM
// device is made again from its file first (or goes with a file that has gone), so that a file changed behind
// the frame is listed and played with the same content. Each copy is the drive's work, with the lock handed
// over and the memory playing on meanwhile (a copy is put in place whole: play reads the old one or the new
// one); each entry is read from its file's first bytes under the lock.
int CMemo::InitRegisterList(std::uint8_t check, std::uint8_t repair, std::uint8_t reg)
{
    const unsigned first = isUserRegister(reg) ? reg : 0;
    const unsigned last = isUserRegister(reg) ? reg : MEMO_USER_REGISTERS - 1U;
    for (unsigned n = first; n <= last; ++n) {
        MirrorRegisterFile(static_cast<std::uint8_t>(n));
        ReadRegisterEntry(static_cast<std::uint8_t>(n), check, repair);
    }
    return 0;
}

// The list as the files give it, where the copies have just been made from the same folder.
int CMemo::ListRegisters()
{
    for (unsigned n = 0; n < MEMO_USER_REGISTERS; ++n) {
        ReadRegisterEntry(static_cast<std::uint8_t>(n), 0, 0);
    }
    return 0;
}

void CMemo::MirrorRegisterFile(std::uint8_t reg)
{
    std::array<char, 300> name{};
    if (m_pDiskBuffer == nullptr || GetFileName(reg, name, false) != 0) {
        return;
    }
    const std::string path = name.data();
    CFieldSlices::Outside(
        [&] {
            if (os::fileExists(path.c_str())) {
                m_pDiskBuffer->CopyFile(CDiskBuffer::kDevice2, path);
            } else if (os::fileExists(m_pDiskBuffer->GetDevFileName(CDiskBuffer::kDevice2, path).c_str())) {
                m_pDiskBuffer->Delete(CDiskBuffer::kDevice2, path);
            }
        },
        m_pDiskBuffer.get());
}

void CMemo::MirrorWrittenFile(const std::string& path)
{
    if (m_pDiskBuffer == nullptr) {
        return;
    }
    CFieldSlices::Outside([&] { m_pDiskBuffer->CopyFile(CDiskBuffer::kDevice2, path); }, m_pDiskBuffer.get());
}

void CMemo::ReadRegisterEntry(std::uint8_t reg, std::uint8_t check, std::uint8_t repair)
{
    CFileInfoMemo info;
    std::uint32_t size = 0;
    if (GetFileInfo(reg, info, true, &size) != 0) {
        UpdateRegisterList(reg, REG_TYPE_EMPTY, 0, kBlankShortName, kBlankNormalName, "", "", 0);
        return;
    }
    UpdateRegisterList(reg, info.info.type, info.info.protection, NameView(info.shortName),
                       NameView(info.normName), NameView(info.longName), NameView(info.text), size);
    if (check != 0 && info.info.type != REG_TYPE_EMPTY) {
        CheckRegister(reg, repair, 0);
    }
}

bool CMemo::TakeRegisterEntry(std::uint8_t reg, const CFileBytes& file, CFileBytes& content,
                              std::uint32_t changes, std::uint8_t check, std::uint8_t repair, bool& wholeFile)
{
    wholeFile = false;
    std::array<char, 300> name{};
    const bool named = GetFileName(reg, name, true) == 0;
    if (RegisterChanges(reg) != changes || (named && file.path != name.data())) {
        return false;
    }
    CFileInfoMemo info;
    std::uint32_t size = 0;
    const int read = named ? ReadFileInfo(file, info, true, &size) : -1;
    if (read == kReadWholeFile) {
        wholeFile = true;
        return false;
    }
    if (read != 0) {
        UpdateRegisterList(reg, REG_TYPE_EMPTY, 0, kBlankShortName, kBlankNormalName, "", "", 0);
        return true;
    }
    UpdateRegisterList(reg, info.info.type, info.info.protection, NameView(info.shortName),
                       NameView(info.normName), NameView(info.longName), NameView(info.text), size);
    if (check != 0 && info.info.type != REG_TYPE_EMPTY) {
        m_readBefore = content.read ? &content : nullptr;
        try {
            CheckRegister(reg, repair, 0);
        } catch (...) {
            m_readBefore = nullptr;
            throw;
        }
        m_readBefore = nullptr;
    }
    return true;
}

void CMemo::SendDirectoryUpdate(std::uint8_t reg, const CVideoObjectMsg& to)
{
    const TRegisterListEntry* const entry = RegisterListEntry(reg);
    if (entry == nullptr) {
        return;
    }
    if (reg == m_ptMemo->pgmRegisterIndex || reg == m_ptMemo->prstRegisterIndex) {
        UpdateProgramPreset(reg);
    }
    const std::array<std::string_view, 4> names{NameView(entry->shortName), NameView(entry->normalName),
                                                NameView(entry->longName), NameView(entry->text)};
    std::array<std::uint8_t, 4> lengths{};
    for (std::size_t n = 0; n < names.size(); ++n) {
        lengths[n] = static_cast<std::uint8_t>(names[n].size());
    }
    const Le<std::uint32_t> size = entry->size;
    SendAnswer(to, AC_ANSWER, MemoKeyword::Dir,
               {BytesOf(entry->registerNumber), BytesOf(entry->type), BytesOf(lengths[0]),
                TextBytes(names[0]), BytesOf(lengths[1]), TextBytes(names[1]), BytesOf(lengths[2]),
                TextBytes(names[2]), BytesOf(lengths[3]), TextBytes(names[3]), BytesOf(size),
                BytesOf(entry->protection)});
}

bool CMemo::KwDirActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_READ) {
        return true;
    }
    ByteReader reader = msg.Reader();
    std::uint8_t reg = 0;
    if (!ParseMemoBytes(reader, "ParseDirectoryMsg", {{"regIndex", &reg}}) || !isUserRegister(reg)) {
        SYSTEM_ERROR("memo - parse directory msg error\n");
        ERROR_LOG("parser error in parse directory message...\n");
        return false;
    }
    CVideoObjectMsg toSender = msg;
    toSender.bfd.feedbackUnicast = true;
    toSender.bfd.feedbackMulticast = false;
    SendDirectoryUpdate(reg, toSender);
    return true;
}

void CMemo::KwDirCheck(CVideoObjectMsg& msg)
{
    if (!msg.bfd.check || m_ptRegisterList == nullptr) {
        return;
    }
    msg.result = CHK_OK;
    if (msg.bfd.andInit && InitRegisterList(0, 0, kNoRegister) != 0) {
        return;
    }
    // The list just rebuilt is what the register files hold, and stays so: defaults written over it would
    // list every stored register as empty, to be taken as free by the next copy. Only an entry out of range
    // takes its defaults; a check with init still says that it set the list.
    CActuate& actuate = *CActuate::GetInstance();
    const bool init = msg.bfd.andInit;
    const auto checked = [&](int result) { KwCheckReturn(msg, init ? CHK_INIT_OK : result); };
    for (std::uint8_t reg = 0; reg < MEMO_USER_REGISTERS; ++reg) {
        TRegisterListEntry& entry = (*m_ptRegisterList)[reg];
        checked(actuate.BIndexCheck(entry.registerNumber, MEMO_USER_REGISTERS - 1, false, reg));
        checked(actuate.BIndexCheck(entry.type, REG_TYPE_TIMELINE, false));
        checked(actuate.BNameCStringCheck(entry.shortName, false, kBlankShortName.data()));
        checked(actuate.BNameCStringCheck(entry.normalName, false, kBlankNormalName.data()));
        checked(actuate.BNameCStringCheck(entry.longName, false, ""));
        checked(actuate.BNameCStringCheck(entry.text, false, ""));
    }
}

}  // namespace mixer
