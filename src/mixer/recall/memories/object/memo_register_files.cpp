#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/files/memo_file_streams.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/memories/shell/memo_trace.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/system/system.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"

#include <cstring>
#include <optional>
#include <utility>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugRegisters = 0x8000;
constexpr std::uint32_t kSizeFromFile = 0xFFFFFFFF;
// A reader of a file's first bytes ran out before what it was to read.
constexpr int kReadWhole = CMemo::kReadWholeFile;

bool Americanized()
{
    const CSystem* const system = CSystem::FindInstance();
    return system != nullptr && system->IsAmericanizedTMem();
}

struct Names
{
    std::array<char, kShortNameSize> shortName{};
    std::array<char, kNormalNameSize> normName{};
    std::array<char, kLongNameSize> longName{};
    std::array<char, kTextNameSize> text{};

    void From(const CMemoObject& object)
    {
        object.GetNames(shortName.data(), shortName.size(), normName.data(), normName.size(), longName.data(),
                        longName.size(), text.data(), text.size());
    }
    void To(CMemoObject& object) const
    {
        object.SetNames(shortName.data(), normName.data(), longName.data(), text.data());
    }
    void From(const CFileInfoMemo& info)
    {
        shortName = info.shortName;
        normName = info.normName;
        longName = info.longName;
        text = info.text;
    }
    void To(CFileInfoMemo& info) const
    {
        info.shortName = shortName;
        info.normName = normName;
        info.longName = longName;
        info.text = text;
    }
};

}  // namespace

std::string CMemo::ReadPath(std::uint8_t reg) const
{
    std::array<char, 300> name{};
    if (GetFileName(reg, name, reg <= kLastResetRegister) != 0) {
        return {};
    }
    // User and undo registers are read from their copies on the RAM device.
    if (m_pDiskBuffer != nullptr && !isResetRegister(reg)) {
        return m_pDiskBuffer->GetDevFileName(CDiskBuffer::kDevice2, name.data());
    }
    return name.data();
}

std::string CMemo::WritePath(std::uint8_t reg) const
{
    std::array<char, 300> name{};
    if (GetFileName(reg, name, false) != 0) {
        return {};
    }
    // Undo registers live on the RAM device only.
    if (m_pDiskBuffer != nullptr && isUndoRegister(reg)) {
        return m_pDiskBuffer->GetDevFileName(CDiskBuffer::kDevice2, name.data());
    }
    return name.data();
}

int CMemo::GetFileInfo(std::uint8_t reg, CFileInfoMemo& info, bool withNames, std::uint32_t* size)
{
    info.info.type = REG_TYPE_EMPTY;
    if (size != nullptr) {
        *size = 0;
    }
    std::array<char, 300> name{};
    if (GetFileName(reg, name, true) != 0) {
        return -1;
    }
    // What is asked lies in the file's first bytes; a longer file is read whole only when it does not.
    const int result = ReadFileInfo(name.data(), kRegisterHeadBytes, info, withNames, size);
    return result == kReadWhole ? ReadFileInfo(name.data(), 0, info, withNames, size) : result;
}

namespace {

// The information block, and the names when asked, from the readers that `make` gives: one for each look.
template <typename MakeReader>
int ParseFileInfo(const MakeReader& make, CFileInfoMemo& info, bool withNames, std::uint32_t* size)
{
    CInputStreamMemo reader = make();
    if (reader.Bad()) {
        return -1;
    }
    if (reader.Read(info.info) < 1) {
        return reader.Partial() ? kReadWhole : -1;
    }
    if (size != nullptr) {
        *size = static_cast<std::uint32_t>(reader.SizeOnDisk());
    }
    if (withNames) {
        CInputStreamMemo again = make();
        CMemoObject names(1);
        again.Read(names);
        if (again.Fail() && again.Partial()) {
            return kReadWhole;
        }
        if (again.Bad()) {
            return -1;
        }
        Names taken;
        taken.From(names);
        taken.To(info);
    }
    return 0;
}

}  // namespace

int CMemo::ReadFileInfo(const char* path, int bytes, CFileInfoMemo& info, bool withNames, std::uint32_t* size)
{
    return ParseFileInfo([&] { return CInputStreamMemo(this, path, bytes); }, info, withNames, size);
}

int CMemo::ReadFileInfo(const CFileBytes& file, CFileInfoMemo& info, bool withNames, std::uint32_t* size)
{
    return ParseFileInfo([&] { return CInputStreamMemo(this, file); }, info, withNames, size);
}

std::uint8_t CMemo::FileProtected(std::uint8_t reg)
{
    CFileInfoMemo info;
    return GetFileInfo(reg, info, false, nullptr) == 0 ? info.info.protection : 0;
}

int CMemo::ReadRegister(CMemoObject& object, std::uint8_t reg, std::uint8_t readOnly)
{
    bool read = false;
    const int result = ReadRegisterFile(object, reg, readOnly, read);
    if (!read) {
        return result;
    }
    // Play is rescaled around the new effect duration: first back to the elements' own times. Both passes
    // count into one run of slices.
    const CFieldSlices slices(kUnitsPerSlice, SlicesSubject());
    m_ptMemo->effectDuration = TBinaryTime();
    UpdateScaling(false);
    m_ptMemo->effectDuration = object.EffectDuration();
    UpdateScaling(true);
    SetFeedbackBit(MemoKeyword::EffectDuration);
    return result;
}

// The register's file is opened and read with the lock handed over to the fields' own work, where the task
// may hand it over (a load driving the memory's state): a busy drive would otherwise hold the outputs still
// for as long as it makes the open wait. The read then takes these bytes as the file's.
int CMemo::ReadRegisterReadAside(CMemoObject& object, std::uint8_t reg, std::uint8_t readOnly)
{
    CFileBytes file;
    const std::string path = ReadPath(reg);
    if (path.empty()) {
        return ReadRegister(object, reg, readOnly);
    }
    // As the read looks: a missing copy on the RAM device stands aside for the register's own file.
    const std::string ownFile = OwnFileBehindCopy(reg, path);
    CFieldSlices::Outside(
        [&] {
            if (!ownFile.empty() && !os::fileExists(path.c_str()) && os::fileExists(ownFile.c_str())) {
                file = CInputStreamMemo::ReadFileBytes(ownFile.c_str(), 0);
            } else {
                file = CInputStreamMemo::ReadFileBytes(path.c_str(), 0);
            }
        },
        SlicesSubject());
    m_readBefore = &file;
    int result = -1;
    try {
        result = ReadRegister(object, reg, readOnly);
    } catch (...) {
        m_readBefore = nullptr;
        throw;
    }
    m_readBefore = nullptr;
    return result;
}

// A register that an extern sequence or snapshot of the edited register plays: the edited register keeps its
// own effect duration and the scale of its track, so nothing is rescaled and the panels hear no element anew.
int CMemo::ReadNestedRegister(CMemoObject& object, std::uint8_t reg)
{
    bool read = false;
    return ReadRegisterFile(object, reg, 1, read);
}

// The register's own file where it is read from a copy on the RAM device, or empty.
std::string CMemo::OwnFileBehindCopy(std::uint8_t reg, const std::string& readPath) const
{
    std::array<char, 300> name{};
    if (readPath.empty() || !isUserRegister(reg) || GetFileName(reg, name, false) != 0 ||
        readPath == name.data()) {
        return {};
    }
    return name.data();
}

// A user register is read from its copy on the RAM device; where that copy is missing (the device refused
// it) or damaged, from the register's own file.
int CMemo::ReadRegisterFile(CMemoObject& object, std::uint8_t reg, std::uint8_t readOnly, bool& read)
{
    const bool trace = DebugsDetail(kDebugRegisters);
    std::string path = ReadPath(reg);
    if (path.empty()) {
        return -1;
    }
    if (readOnly == 0 && FileProtected(reg) != 0) {
        if (trace) {
            os::printf("CMemo::ReadRegister %d: file is protected.\n", reg);
        }
        return -1;
    }
    std::string ownFile = OwnFileBehindCopy(reg, path);
    // What was read of this file without the lock just before stands for it, and so does the register's own
    // file read there in place of a missing copy; one that was not read there is not read here either. Its
    // bytes move into the reader, which would otherwise copy megabytes of a long track under the lock.
    CFileBytes* const before =
        m_readBefore != nullptr &&
                (m_readBefore->path == path || (!ownFile.empty() && m_readBefore->path == ownFile))
            ? m_readBefore
            : nullptr;
    const bool readAside = before != nullptr;
    if (before != nullptr) {
        m_readBefore = nullptr;
        if (before->path != path) {
            path = std::exchange(ownFile, {});
        }
    }
    if (before == nullptr && !ownFile.empty() && !os::fileExists(path.c_str()) &&
        os::fileExists(ownFile.c_str())) {
        path = std::exchange(ownFile, {});
    }
    CInputStreamMemo reader =
        before != nullptr ? CInputStreamMemo(this, std::move(*before)) : CInputStreamMemo(this, path.c_str());
    if (reader.Bad()) {
        if (trace) {
            os::printf("CMemo::ReadRegister %d: can't open file.\n", reg);
        }
        if (readOnly != 0) {
            object.Delete();
            return -1;
        }
        object.Init();
        return 0;
    }
    reader.Read(object);
    if (reader.TypeRefused()) {
        // Another type's record is no content for this object: it reads nothing, as from a missing file.
        if (trace) {
            os::printf("CMemo::ReadRegister %d: file holds another type.\n", reg);
        }
        object.Delete();
        return -1;
    }
    // A file that ends inside its records (cut short on the drive, or damaged) reads as nothing, and says
    // so: taken as an empty register, its recall would empty the bank's define memo.
    if (!reader.Good()) {
        if (trace) {
            os::printf("CMemo::ReadRegister %d: read error.\n", reg);
        }
        object.Delete();
        // Where the copy was read with the lock handed over, so is the register's own file that stands in
        // for it: a busy drive would otherwise hold the outputs still through its open.
        std::optional<CFileBytes> ownBytes;
        if (readAside && !ownFile.empty()) {
            CFieldSlices::Outside(
                [&] {
                    ownBytes = os::fileExists(ownFile.c_str())
                                   ? CInputStreamMemo::ReadFileBytes(ownFile.c_str(), 0)
                                   : CFileBytes{};
                },
                SlicesSubject());
        }
        if (!ownFile.empty() && (ownBytes ? ownBytes->read : os::fileExists(ownFile.c_str()))) {
            if (CInputStreamMemo own = ownBytes ? CInputStreamMemo(this, std::move(*ownBytes))
                                                : CInputStreamMemo(this, ownFile.c_str());
                !own.Bad()) {
                own.Read(object);
                if (!own.TypeRefused() && own.Good()) {
                    SYSTEM_ERROR("register %d: its copy %s is damaged, %s is read\n", reg, path.c_str(),
                                 ownFile.c_str());
                    object.Recursive(reg, nullptr);
                    read = true;
                    return 0;
                }
            }
            object.Delete();
            path = ownFile;
        }
        SYSTEM_ERROR("register %d is damaged: %s\n", reg, path.c_str());
        return -1;
    }
    object.Recursive(reg, nullptr);
    read = true;
    return 0;
}

void CMemo::UpdateScaleFactor()
{
    const double total = m_ptMemo->totalTimecode.Fields();
    const double effect = m_ptMemo->effectDuration.Fields();
    if (total == 0.0 || effect == 0.0) {
        m_scaleFactor = 0.0;
    } else if (m_scaleFactor == 0.0) {
        m_scaleFactor = effect / total;
    } else {
        // The total is then already scaled.
        m_scaleFactor = effect * m_scaleFactor / total;
    }
}

// Every element of the player's track takes the scale; with `send` the panels hear each one anew. A long
// track goes in slices between fields, while the memory's play waits for the end.
void CMemo::UpdateScaling(bool send)
{
    UpdateScaleFactor();
    CSequenceObject::ResetCutoff();
    CSequence* track = PlayerTrack();
    if (track == nullptr) {
        return;
    }
    CFieldSlices slices(kUnitsPerSlice, SlicesSubject());
    std::uint16_t index = 0;
    for (CSequenceObject* element = track->GetFirstObject(); element != nullptr;
         element = element->GetNextObject(0), ++index) {
        if (send) {
            slices.Step(kUnitsPerAnswer);
        } else if (index % kElementsPerUnit == 0) {
            slices.Step();
        }
        element->Rescale();
        if (send) {
            m_pCommandSender->New(AC_ANSWER, m_tCdCo, MemoKeyword::SequenceObject, index, std::uint8_t{0});
            element->AppendTo(*m_pCommandSender);
            m_pCommandSender->DoSend(Route::Panels);
        }
    }
    // The times are added up along the whole track, in a slice of their own on a long one.
    slices.Step(WalkUnits());
    track->UpdateTotalTime(this);
    slices.Step(WalkUnits());
}

int CMemo::WriteRegister(CMemoObject& object, std::uint8_t reg, std::uint8_t keepNames)
{
    if (object.IsEmpty()) {
        DeleteFile(reg);
        return 0;
    }
    object.SetEffectDuration(m_ptMemo->effectDuration);
    const std::string path = WritePath(reg);
    if (path.empty()) {
        return -1;
    }
    // A protected register is never overwritten: the writer fails at once.
    COutputStreamMemo writer(this, path.c_str(), kMemoFileBuffer, 1);
    if (!writer.Good()) {
        ReportWriteFailure(reg, path, writer.DriveError());
        return -1;
    }
    if (keepNames == 0) {
        Names names;
        names.From(object);
        if (names.shortName[0] == '\0') {
            writer.GetNames(names.shortName.data(), names.shortName.size(), names.normName.data(),
                            names.normName.size(), names.longName.data(), names.longName.size(),
                            names.text.data(), names.text.size());
        }
        CFileInfoMemo defaults;
        names.To(defaults);
        const auto oldType = static_cast<std::uint8_t>(writer.FileType());
        if (oldType != REG_TYPE_EMPTY && writer.FileVersionIndex() >= 2 && names.shortName[0] != '\0') {
            if (oldType != object.Type()) {
                defaults.UpdateNames(reg, reg, oldType, object.Type());
            }
        } else if (names.shortName[0] == '\0' || !isUndoRegister(reg)) {
            defaults.ResetNames(reg, object.Type());
        }
        names.From(defaults);
        names.To(object);
    }
    writer.Write(object);
    if (!writer.Good() || writer.Close() != 0) {
        SYSTEM_ERROR("in WriteRegister () ... \n");
        ReportWriteFailure(reg, path, writer.DriveError());
        return -1;
    }
    Names written;
    written.From(object);
    UpdateRegisterList(reg, object.Type(), 0, NameView(written.shortName), NameView(written.normName),
                       NameView(written.longName), NameView(written.text), kSizeFromFile);
    if (reg <= kLastResetRegister) {
        MirrorWrittenFile(path);
    }
    if (isUserRegister(reg)) {
        SendDirectoryUpdate(reg, PanelsMessage());
    }
    SendSpaceUpdate();
    return 0;
}

int CMemo::WriteOwnRegister(CMemoObject& object, std::uint8_t reg, std::uint8_t keepNames)
{
    const TBinaryTime working = m_ptMemo->effectDuration;
    m_ptMemo->effectDuration = object.EffectDuration();
    const int result = WriteRegister(object, reg, keepNames);
    m_ptMemo->effectDuration = working;
    return result;
}

int CMemo::DeleteFile(std::uint8_t reg)
{
    std::array<char, 300> name{};
    CFileInfoMemo info;
    if (GetFileName(reg, name, true) != 0 || GetFileInfo(reg, info, false, nullptr) != 0 ||
        info.info.protection != 0) {
        return -1;
    }
    bool removed = false;
    CFieldSlices::Outside([&] {
        removed = os::remove(name.data()) == os::OK;
        if (removed && m_pDiskBuffer != nullptr) {
            m_pDiskBuffer->Delete(CDiskBuffer::kDevice2, name.data());
        }
    });
    if (!removed) {
        return -1;
    }
    CFileInfoMemo blank;
    blank.ResetNames(reg, REG_TYPE_EMPTY);
    UpdateRegisterList(reg, REG_TYPE_EMPTY, 0, NameView(blank.shortName), NameView(blank.normName),
                       NameView(blank.longName), NameView(blank.text), 0);
    SendSpaceUpdate();
    return 0;
}

// The drive's refusal (a full or a read-only drive) is logged with the file, and the panel whose store it was
// hears it in a dialog; the register keeps what it held.
void CMemo::ReportWriteFailure(std::uint8_t reg, const std::string& path, int driveError)
{
    if (driveError == 0) {
        return;
    }
    SYSTEM_ERROR("register %d not stored: cannot write %s: %s\n", reg, path.c_str(),
                 os::errorText(driveError));
    m_storeFailure =
        os::format("Register %d was not stored: %s (%s).", reg, os::errorText(driveError), path.c_str());
}

// ---- Store, undo and the cut of a snapshot ----

int CMemo::StoreSnapshot(std::uint8_t reg, std::uint8_t cd, std::uint8_t co, std::uint32_t handle,
                         bool accumulate, std::uint8_t referenceBank)
{
    const bool trace = DebugsDetail(kDebugRegisters);
    CSeqKeyframe stored(this, std::uint8_t{0});
    // A store that adds onto a register reads that register for itself and writes it back with its own
    // effect duration: the memory's working register keeps its duration and the scale of its play.
    if (accumulate && ReadNestedRegister(stored, reg) != 0) {
        if (trace) {
            os::printf("CMemo::StoreSnapshot: can't read register %d.\n", reg);
        }
        m_storeRefusal = "it holds no file that could be read to add to";
        return -1;
    }
    CSeqKeyframe taken(this, std::uint8_t{0});
    const std::uint32_t mask = isResetRegister(reg) ? 0 : handle;
    if (CMemoStateBuffer::GetInstance(1)->Store(PlayerClient(), PlayerTrack(), cd, co, mask, &taken, 1,
                                                referenceBank) <= 0) {
        if (trace) {
            os::printf("CMemo::StoreSnapshot: no data stored.\n");
        }
        m_storeRefusal = "the define memo holds none of the objects to store";
        return -1;
    }
    stored.Accumulate(taken, 1, 0);
    stored.SetAmericanized(Americanized() ? 1 : 0);
    if ((accumulate ? WriteOwnRegister(stored, reg, 0) : WriteRegister(stored, reg, 0)) != 0) {
        if (trace) {
            os::printf("CMemo::StoreSnapshot: can't write register %d.\n", reg);
        }
        return -1;
    }
    // The dissolve is for a user register, which a recall plays through the preset. A reset register and the
    // undo snapshot go to the objects at once and stay snapshots; the working timeline is not theirs.
    if (Americanized() && m_ptMemo->effectDissolve != 0 && isUserRegister(reg) && !GiveDissolve(reg)) {
        if (trace) {
            os::printf("CMemo::StoreSnapshot: can't write register %d.\n", reg);
        }
        return -1;
    }
    if (trace) {
        os::printf("CMemo::StoreSnapshot: successful.\n");
    }
    return 0;
}

// In the americanized layout a stored snapshot leads out of its keyframe with a transition of the auto time,
// so that the next recall dissolves.
bool CMemo::GiveDissolve(std::uint8_t reg)
{
    constexpr std::uint8_t kChangeParameters = 4;
    constexpr std::uint8_t kNoClipboard = 0xFF;
    CAdvancedTimeline* const timeline =
        m_pMemoSequencer == nullptr ? nullptr : m_pMemoSequencer->GetCurrentTimeline();
    if (timeline == nullptr || ReadRegister(*timeline, reg, 0) != 0) {
        return false;
    }
    if (CSequence* track = m_pMemoSequencer->GetCurrentTrack()) {
        TSequenceObject record;
        record.seqObjIndex = 1;
        record.seqObjType = SeqObjKind::TransitionLinear;
        record.duration = m_ptMemo->autoTime.Get();
        track->Modify(kChangeParameters, record, 1, this, 0, kNoClipboard);
    }
    return WriteRegister(*timeline, reg, 0) == 0;
}

int CMemo::StoreUndoSnapshot()
{
    if (m_ptMemo->undoEnable == 0) {
        return 0;
    }
    return StoreSnapshot(kUndoSnapshotRegister, 0xFF, 0xFF, m_defineMemoID, false, 0xFF);
}

// The register that a store replaces goes to undo register 239, so that an undo edit can bring it back. Only
// a good copy arms the undo. A protected register refuses the store, copy or delete that comes next, so the
// undo of the register replaced before it stays.
int CMemo::SaveUndoStoreRegister(std::uint8_t reg)
{
    CFileInfoMemo info;
    if (GetFileInfo(reg, info, false, nullptr) != 0 || info.info.type == REG_TYPE_EMPTY ||
        info.info.protection != 0) {
        return 0;
    }
    std::array<char, 300> from{};
    if (GetFileName(reg, from, true) != 0) {
        return -1;
    }
    if (!COutputStreamMemo::CopyInPlace(from.data(), WritePath(kUndoStoreRegister).c_str(), DriveWork())) {
        return -1;
    }
    CFileInfoMemo named;
    if (GetFileInfo(reg, named, true, nullptr) != 0) {
        return -1;
    }
    m_undoStoreRegister = reg;
    m_undoStoreFileInfo = named;
    return 0;
}

int CMemo::CutSnapshot(std::uint8_t reg)
{
    const bool trace = DebugsDetail(kDebugRegisters);
    m_playing = 0;
    if (isUserRegister(reg) && StoreUndoSnapshot() != 0) {
        if (trace) {
            os::printf("CMemo::CutSnapshot: can't store undo snapshot.\n");
        }
        return -1;
    }
    m_pRecallKeyframe = std::make_unique<CSeqKeyframe>(this, std::uint16_t{0}, std::uint32_t{0});
    m_recallRegister = reg;
    // A user register cut to becomes the program register and brings its effect duration; the undo snapshot
    // hands the objects their states alone, and the memory keeps its duration and the scale of its play.
    const int read = isUserRegister(reg) ? ReadRegister(*m_pRecallKeyframe, reg, 1)
                                         : ReadNestedRegister(*m_pRecallKeyframe, reg);
    if (read != 0) {
        if (trace) {
            os::printf("CMemo::CutSnapshot: can't read register %d.\n", reg);
        }
        m_pRecallKeyframe.reset();
        return -1;
    }
    if (isUserRegister(reg)) {
        m_ptMemo->operationMode = OP_MODE_CUT;
        SendMode();
        AutoRecallInit();
    }
    m_recallPending = 1;
    return 0;
}

// The second half of a cut, in the tick of the field that the delay lets through.
void CMemo::RecallPendingCut()
{
    const bool user = isUserRegister(m_recallRegister);
    const bool trace = DebugsDetail(kDebugRegisters);
    const int result = CMemoStateBuffer::GetInstance(1)->Recall(
        m_tCdCo, m_ptMemo, PlayerClient(), PlayerTrack(), user ? 0xFE : 0xFF, 0xFF, m_defineMemoID,
        m_pRecallKeyframe.get(), 0, user ? 1 : 0, user ? 1 : 0, 1, sStateCheck, 1, 0, 1, 1,
        user ? m_ptMemo->recallDefineMemo : 0);
    if (result == 0) {
        if (trace) {
            os::printf("CMemo::CutSnapshot: successful.\n");
        }
        if (user) {
            InitDefineMemoFromTree();
        }
    } else if (trace) {
        os::printf("CMemo::CutSnapshot: no data recalled.\n");
    }
    m_pRecallKeyframe.reset();
}

}  // namespace mixer
