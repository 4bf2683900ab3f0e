// The master's effect files: names and paths, the save and load of one effect by copying between its device
// file and its flash file, the loading of all effects at start-up, the header image of all effects, and the
// application archives of a bank's effects.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/file_header.h"
#include "mixer/storage/files/file_sync.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/storage/transfer/archive_file_driver.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transform/timelines/files/tl_file_oper.h"
#include "mixer/video/transform/timelines/line/timeline.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/io.h"
#include "platform/kernel/task.h"
#include "platform/net/tftp.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugMaster = 0x10;
constexpr int kPathBufferSize = 63;
constexpr int kShortestPath = 16;
constexpr int kShortestFolder = 8;
constexpr int kShortestFileName = 8;
constexpr int kLoadAllDelayTicks = 50;
constexpr int kFilePermissions = 0644;
// Effects that a load empties in one slice: each is a move of its lines out of every level.
constexpr int kEffectsTakenPerSlice = 6;

constexpr const char* pkFlashPathName[] = {"/flash3/TE_EFF0/", "/flash3/TE_EFF1/", "/flash3/TE_EFF2/",
                                           "/flash3/TE_EFF3/"};
constexpr const char* pkTEDriverPathName[] = {"/TE_EFF0/", "/TE_EFF1/", "/TE_EFF2/", "/TE_EFF3/"};
constexpr const char* kTEDeviceName = "/TE_EFF";
constexpr const char* kHeaderDeviceName = "/tl_eff";
constexpr const char* kTemporarySuffix = ".tmp";
constexpr const char* kSetAsideSuffix = ".old";
// What the effect device says of its files, in the header that each of them begins with.
constexpr std::string_view kEffectFileType = "TE_EFFS";
constexpr std::string_view kEffectFileFormat = "TE_BIN";
constexpr std::string_view kEffectFileVersion = "070328";

int BuildPath(const char* folder, std::int16_t effect, char* destination, std::int16_t size, const char* name)
{
    if (destination == nullptr || size <= 0) {
        return 0;
    }
    destination[0] = '\0';
    std::array<char, 16> file{};
    const int fileLength = CTEMaster::convertTEEffectNumToFileName(effect, file.data(), file.size());
    const int folderLength = static_cast<int>(std::strlen(folder));
    if (folderLength < kShortestFolder || fileLength <= kShortestFileName) {
        return 0;
    }
    if (folderLength + fileLength >= size) {
        os::printf("\nERROR: CTEMaster::%s bufSize=%d too small for pathname=%d ", name, size,
                   folderLength + fileLength);
        return 0;
    }
    return std::snprintf(destination, static_cast<std::size_t>(size), "%s%s", folder, file.data());
}

// Where an effect's file is written before it takes the effect's name: beside it, under another extension.
std::string TemporaryOf(const char* flashPath)
{
    std::string temporary(flashPath);
    temporary.replace(temporary.rfind('.'), std::string::npos, kTemporarySuffix);
    return temporary;
}

void ClearFolder(const std::string& folder)
{
    for (const std::string& name : os::listDirectory(folder.c_str())) {
        os::remove((folder + "/" + name).c_str());
    }
}

}  // namespace

int nTEMasterRemoveTaskDelay = 1;

int TE_copy(const char* source, const char* destination)
{
    const int in = source != nullptr ? os::open(source, O_RDONLY) : os::ioGlobalStdGet(0);
    if (in < 0) {
        return -1;
    }
    const int out = destination != nullptr
                        ? os::open(destination, O_WRONLY | O_CREAT | O_TRUNC, kFilePermissions)
                        : os::ioGlobalStdGet(1);
    if (out < 0) {
        os::printErr("Can't write to \"%s\", errno %p\n", destination != nullptr ? destination : "",
                     reinterpret_cast<void*>(static_cast<std::intptr_t>(errno)));
        if (source != nullptr) {
            os::close(in);
        }
        return -1;
    }
    // The load of all effects copies from a task more urgent than the feedback demon: where the drive ends
    // each block at once it would never give the processor up, and a less urgent task that it put aside
    // holding the video lock would keep the lock, and the field behind it, until the copy ends. That holder
    // finishes before each block.
    int result = os::copyStreams(in, out, LetVideoLockHolderFinish) == os::OK ? 0 : -1;
    // Why the copy failed (a full drive) outlives the steps behind it, which may fail on a device.
    const int copyError = os::errnoGet();
    // The copy carries the times of its source where both ends keep times; a device keeps none.
    os::FileStatus status{};
    if (os::ioctl(in, os::FIOFSTATGET, &status) == os::OK) {
        os::ioctl(out, os::FIOTIMESET, &status);
    }
    if (source != nullptr) {
        os::close(in);
    }
    if (destination != nullptr && os::close(out) != os::OK) {
        result = -1;
    } else if (result != 0) {
        errno = copyError;
    }
    return result;
}

int CTEMaster::convertTEEffectNumToFileName(std::int16_t effect, char* buffer, std::int16_t size)
{
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    buffer[0] = '\0';
    if (effect == kTEAllEffectsFile && size >= 11) {
        return std::snprintf(buffer, static_cast<std::size_t>(size), "effALL.qte");
    }
    if (effect < 0 || effect >= kTEUserEffects || size < 11) {
        return 0;
    }
    return std::snprintf(buffer, static_cast<std::size_t>(size), "eff%03d.qte", effect);
}

// The number sits in the two characters before the extension, behind a '0'; anything but two digits names
// no effect.
int CTEMaster::convertTEFileNameToEffectNum(const char* name)
{
    constexpr std::size_t kShortest = 4;
    constexpr std::size_t kLongest = 30;
    if (name == nullptr) {
        return -1;
    }
    const std::size_t length = strnlen(name, kLongest + 1);
    if (length < kShortest || length > kLongest) {
        return -1;
    }
    int number = -1;
    for (std::size_t dot = 3; dot < length; ++dot) {
        if (name[dot] != '.') {
            continue;
        }
        const char lead = name[dot - 3];
        const char tens = name[dot - 2];
        const char ones = name[dot - 1];
        if (lead == '0' && std::isdigit(static_cast<unsigned char>(tens)) != 0 &&
            std::isdigit(static_cast<unsigned char>(ones)) != 0) {
            number = (tens - '0') * 10 + (ones - '0');
        } else if ((lead == 'A' || lead == 'a') && (tens == 'L' || tens == 'l')) {
            number = kTEAllEffectsFile;
        }
    }
    return number;
}

int CTEMaster::buildTEFlashFilePathname(std::int16_t effect, char* destination, std::int16_t size) const
{
    return BuildPath(pkFlashPathName[bank() % kBanks], effect, destination, size, "buildTEFlashFilePathname");
}

int CTEMaster::buildTEDriverFilePathname(std::int16_t effect, char* destination, std::int16_t size) const
{
    return BuildPath(pkTEDriverPathName[bank() % kBanks], effect, destination, size,
                     "buildTEDriverFilePathname");
}

// The file goes once the writer finds the effect empty, after any write of it that is under way. While an
// application's effects are on flash and not yet in memory, every slot looks empty and its file is the one
// about to be loaded: a rename, a lock or a delete asked then was meant for the effect that the application
// replaced, and the file stays. A slot stored into meanwhile is memory's again, and its file follows it, as
// does that of a slot that the load has passed, whichever way it was emptied since.
void CTEMaster::deleteEffectFile(std::uint8_t effect)
{
    if (mEffectsArriving && effect < kTEUserEffects && !mFlashDue.test(effect) &&
        !mEffectsArrived.test(effect)) {
        return;
    }
    std::array<char, kPathBufferSize> path{};
    if (buildTEFlashFilePathname(effect, path.data(), path.size()) > 15) {
        mFlashDue.set(effect);
        QueueFlashWork();
    }
}

// The old file stays until the new one is whole and safe on the flash: a failed write leaves it as it was.
bool CTEMaster::ReplaceFlashFile(const char* devicePath, const char* flashPath, int& driveError)
{
    const std::string temporary = TemporaryOf(flashPath);
    os::remove(temporary.c_str());
    os::taskDelay(nTEMasterRemoveTaskDelay);
    driveError = 0;
    if (TE_copy(devicePath, temporary.c_str()) != 0 || !SyncFile(temporary.c_str()) ||
        os::rename(temporary.c_str(), flashPath) != os::OK) {
        const int error = os::errnoGet();
        driveError = error == EROFS || error == ENOSPC || error == EDQUOT ? error : 0;
        os::remove(temporary.c_str());
        if (Debugs(kDebugMaster)) {
            DebugPrint("\nFILE SAVE FAILED: CTEMaster::saveToFileByEffectNum");
        }
        return false;
    }
    if (Debugs(kDebugMaster)) {
        DebugPrint("\n TEMaster Copy status OK");
    }
    return true;
}

// The file as the effect device would give it, its header first, encoded straight from memory; the caller
// holds the video-object lock. Empty when the effect does not encode.
std::vector<std::uint8_t> CTEMaster::EncodeEffectFile(std::uint8_t effect)
{
    CTLFileOper file;
    if (!saveEffectData(effect, file)) {
        return {};
    }
    const int size = file.getSize();
    if (size <= 0) {
        return {};
    }
    CFileHeaderParser parser;
    const std::string_view versions[] = {kEffectFileVersion};
    const std::unique_ptr<TFileHeader> header =
        parser.CreateFileHeader(0, kQsdHwVersion, kEffectFileType, kEffectFileFormat, versions);
    if (header == nullptr) {
        return {};
    }
    header->user = TFileHeader::User::Device;
    header->binary = true;
    std::vector<std::uint8_t> bytes = parser.GenerateHeader(*header);
    const std::size_t start = bytes.size();
    bytes.resize(start + static_cast<std::size_t>(size));
    if (!file.saveToBuffer(size, bytes.data() + start)) {
        return {};
    }
    return bytes;
}

// As ReplaceFlashFile, with the bytes at hand instead of read from the effect device.
bool CTEMaster::ReplaceFlashFileWith(std::span<const std::uint8_t> bytes, const char* flashPath)
{
    const std::string temporary = TemporaryOf(flashPath);
    os::remove(temporary.c_str());
    const int fd = os::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, kFilePermissions);
    bool written = fd >= 0;
    if (written) {
        written = os::write(fd, bytes.data(), bytes.size()) == static_cast<int>(bytes.size());
        written = os::close(fd) == os::OK && written;
    }
    if (!written || !SyncFile(temporary.c_str()) || os::rename(temporary.c_str(), flashPath) != os::OK) {
        // The caller tells the drive's reason.
        const int error = os::errnoGet();
        os::remove(temporary.c_str());
        os::errnoSet(error);
        return false;
    }
    return true;
}

// Marks the effect for the writer: the file follows at once, without the caller waiting for the flash.
int CTEMaster::saveToFileByEffectNum(std::int16_t effect, bool storeEnables)
{
    // Slots 100 to 102 live in memory only; beyond them there is no slot.
    if (effect < 0 || effect >= kTEEffectSlots) {
        return -1;
    }
    const auto slot = static_cast<std::uint8_t>(effect);
    if (areLevelsEmpty(slot)) {
        deleteEffectHdr(slot);
    }
    if (isEffectEmpty(slot)) {
        deleteEffectFile(slot);
        return 0;
    }
    if (storeEnables && Header(slot).Enables != mEditingStateInfo.EnableMask) {
        Header(slot).Enables = mEditingStateInfo.EnableMask;
        MarkEffect(kSetGetEnableByEffNum, slot);
        Mark(TEMasterKeyword::GetEnableByEffNum);
    }
    std::array<char, kPathBufferSize> device{};
    std::array<char, kPathBufferSize> flash{};
    if (buildTEDriverFilePathname(effect, device.data(), device.size()) < kShortestPath ||
        buildTEFlashFilePathname(effect, flash.data(), flash.size()) < kShortestPath) {
        return -1;
    }
    // The file is written in the present format; the effect in memory then says what its file says.
    Header(slot).Version = vIZ_EFF_FileVerCurrent;
    mFlashDue.set(slot);
    QueueFlashWork();
    return 0;
}

int CTEMaster::loadFromFileByEffectNum(std::int16_t effect)
{
    if (effect < 0 || effect >= kTEEffectSlots) {
        return -1;
    }
    std::array<char, kPathBufferSize> device{};
    std::array<char, kPathBufferSize> flash{};
    if (buildTEDriverFilePathname(effect, device.data(), device.size()) < kShortestPath ||
        buildTEFlashFilePathname(effect, flash.data(), flash.size()) < kShortestPath) {
        return -1;
    }
    // A save that the writer has still to do is newer than the file: memory already holds what it will hold.
    if (isFlashWriteDue(effect)) {
        return 0;
    }
    if (!os::fileExists(flash.data())) {
        return -1;
    }
    const int result = TE_copy(flash.data(), device.data());
    if (Debugs(kDebugMaster)) {
        DebugPrint(result == 0 ? "\n TEMaster Copy status OK" : "\n TEMaster Copy status ERROR");
    }
    return result;
}

void CTEMaster::makeDefaultEffectName(std::uint8_t)
{
    const std::uint8_t effect = mpOper->mEffectNumber;
    if (effect >= kTEEffectSlots || !Header(effect).hasResetName()) {
        return;
    }
    std::array<char, 16> file{};
    convertTEEffectNumToFileName(effect, file.data(), file.size());
    CTEMasterRegHdr& header = Header(effect);
    header.Name = {};
    std::memcpy(header.Name.data(), file.data(), 6);
    if (header.Name[0] == '\0') {
        header.Name[0] = '-';
        return;
    }
    if (Debugs(kDebugMaster)) {
        DebugPrint("Generated effectName = %s", header.Name.data());
    }
    Mark(TEMasterKeyword::EffectName);
    MarkEffect(kSetEffectName, effect);
}

int CTEMaster::saveAllEffectHdrData(std::uint8_t* buffer, std::size_t size) const
{
    if (buffer == nullptr || size < kHeaderImageSize) {
        return 0;
    }
    std::memcpy(buffer, mEffectInfo.data(), kHeaderImageSize);
    return static_cast<int>(kHeaderImageSize);
}

// The headers come from the effect files; the image is not taken back.
int CTEMaster::loadAllEffectHdrData(const std::uint8_t*, std::size_t)
{
    if (Debugs(kDebugMaster)) {
        DebugPrint("\nCTEMaster::loadAllEffectHdrData CALLED");
    }
    return 0;
}

void CTEMaster::startLoadAllFromFlashDisk(CTEMaster* master, bool settle)
{
    if (master == nullptr) {
        return;
    }
    if (settle) {
        os::taskDelay(kLoadAllDelayTicks);
    }
    const os::SemGuard files(master->mFileMutex);
    master->RemoveHalfWrittenFlashFiles();
    for (int effect = 0; effect < kTEUserEffects; ++effect) {
        master->loadFromFileByEffectNum(static_cast<std::int16_t>(effect));
        const VideoLock lock;
        master->mEffectsArrived.set(static_cast<std::size_t>(effect));
    }
    {
        const VideoLock lock;
        master->mEffectsArriving = false;
        // The current effect has come in and found its place, or it had no file and brings no place to go to:
        // a later paste or put over it must not recall it, which would halt a transition that runs through
        // it.
        master->mResyncAfterLoad = false;
    }
    os::printf("\nTEMaster::  RAM Load Done.");
}

// A write of an effect's file that a kill or a power cut stopped leaves the file under its temporary name,
// and the effect its file from before. The folder is read by effect number only, and such a file would stay
// for good and travel with every application stored; an archive that an older frame stored can bring one.
// Only the temporary name of an effect goes.
void CTEMaster::RemoveHalfWrittenFlashFiles() const
{
    for (int effect = 0; effect < kTEUserEffects; ++effect) {
        std::array<char, kPathBufferSize> flash{};
        if (buildTEFlashFilePathname(static_cast<std::int16_t>(effect), flash.data(), flash.size()) <
            kShortestPath) {
            continue;
        }
        const std::string temporary = TemporaryOf(flash.data());
        if (os::fileExists(temporary.c_str())) {
            os::remove(temporary.c_str());
        }
    }
}

void CTEMaster::startLoadAllMEFromFlashDisk()
{
    for (CTEMaster* master : mpThis) {
        if (master != nullptr) {
            startLoadAllFromFlashDisk(master);
        }
    }
    ReportUnwrittenAtLastStop();
}

void CTEMaster::CreateEffectDevices()
{
    if (s_pTEFileObjDev == nullptr) {
        s_pTEFileObjDev =
            CObjectFile::GetInstance()->ObjDeviceCreate({.name = kTEDeviceName,
                                                         .appNr = kCo,
                                                         .includeHeader = true,
                                                         .hwVersion = std::string(kQsdHwVersion),
                                                         .fileType = std::string(kEffectFileType),
                                                         .fileFormat = std::string(kEffectFileFormat),
                                                         .fileVersion = std::string(kEffectFileVersion)});
    }
    os::tftpdDirectoryAdd(kTEDeviceName);
    const std::string folder(pkFlashPathName[bank() % kBanks]);
    const std::string folderName = folder.substr(0, folder.size() - 1);
    if (!os::isDirectory(folderName.c_str()) && os::mkdir(folderName.c_str()) != os::OK) {
        os::printf("ERROR: CTEMaster::Init() Failed to create directory %s", folderName.c_str());
    }
    if (s_pTLEffHeaderInfoFileObjDev == nullptr) {
        s_pTLEffHeaderInfoFileObjDev =
            CObjectFile::GetInstance()->ObjDeviceCreate({.name = kHeaderDeviceName,
                                                         .appNr = 0,
                                                         .includeHeader = false,
                                                         .hwVersion = std::string(kQsdHwVersion),
                                                         .fileType = "tl_eff",
                                                         .fileFormat = "TLEF_BIN",
                                                         .fileVersion = "050318"});
        os::tftpdDirectoryAdd(kHeaderDeviceName);
    }
}

bool CTEMaster::LoadApplicationArchive(const char* server, const char* path)
{
    const std::string folder(pkFlashPathName[bank() % kBanks]);
    const std::string live = folder.substr(0, folder.size() - 1);
    const std::string setAside = live + kSetAsideSuffix;
    // The effects in use stay on flash until the archive is in: they are set aside, not cleared.
    CArchiveFileDriver::DiscardSetAside(live);
    if (os::isDirectory(live.c_str()) && os::rename(live.c_str(), setAside.c_str()) != os::OK) {
        return false;
    }
    if (os::mkdir(live.c_str()) != os::OK && !os::isDirectory(live.c_str())) {
        os::printf("ERROR: CTEMaster::Init() Failed to create directory %s", live.c_str());
    }
    const auto type = static_cast<AppliFileTypeData::FileType>(AppliFileTypeData::FILE_TE_EFF0 + bank());
    if (CArchiveFileDriver::loadArchive(type, path, server) != 0) {
        ClearFolder(live);
        os::rmdir(live.c_str());
        os::rename(setAside.c_str(), live.c_str());
        return false;
    }
    CArchiveFileDriver::DiscardSetAside(live);
    return true;
}

int CTEMaster::LoadApplicationFiles(std::uint8_t, const char* server, const char* path, bool, bool)
{
    if (!ASSERT_TEXT(server != nullptr && path != nullptr, "FALSE")) {
        return -1;
    }
    if (bank() >= kBanks) {
        return -1;
    }
    // The archive replaces every effect of the bank: saves that the writer has still to do are void.
    const os::SemGuard files(mFileMutex);
    if (!LoadApplicationArchive(server, path)) {
        return -1;
    }
    // The lines of the effects that go are freed after the lock: a bank of long effects holds hundreds of
    // thousands of keyframes.
    CTimelineRemains remains;
    {
        // In one step for the keywords: a store or a delete before it was meant for the effects that go, and
        // one after it finds the slots empty. Between the two it would mark an effect that then goes for the
        // writer, which would take the application's file of it away. A bank of many effects is emptied in
        // slices between fields, and meanwhile only the fields' own work runs: no keyword and no writer.
        const VideoLock lock;
        CFieldSlices slices(kEffectsTakenPerSlice, this);
        mFlashDue.reset();
        mLoadAllDue = false;
        mEffectsArriving = true;
        mEffectsArrived.reset();
        // The clipboard's backups go with the effects that they were made of: the load empties them, and an
        // undo would bring that emptiness over the application's effects.
        mClipboardActionDone = false;
        // The loaded state names the current effect and where it stood: once that effect is in, the bank goes
        // there, as after a start.
        mResyncAfterLoad = true;
        mpOper->mEffectPosHist = mRecalledPosHist;
        for (int effect = 0; effect < kTEEffectSlots; ++effect) {
            const auto slot = static_cast<std::uint8_t>(effect);
            if (!isEffectEmpty(slot)) {
                takeEffectLevels(slot, remains);
                deleteEffectHdr(slot);
                slices.Step();
            }
        }
    }
    remains.Free();
    startLoadAllFromFlashDisk(this);
    const VideoLock lock;
    // An application whose current effect is empty brings nothing to go to.
    mResyncAfterLoad = false;
    MarkAllEffects(kSetGetEffectInfo);
    Mark(TEMasterKeyword::GetEffectInfo);
    return 0;
}

}  // namespace mixer
