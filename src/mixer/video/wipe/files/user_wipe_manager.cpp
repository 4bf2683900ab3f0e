#include "mixer/video/wipe/files/user_wipe_manager.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/file_sync.h"
#include "mixer/storage/files/folder.h"
#include "mixer/storage/transfer/archive_file_driver.h"
#include "mixer/video/wipe/object/wipe_base.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <strings.h>

namespace mixer {
namespace {

using Loaded = CUserWipeManager::Loaded;
using Buffer = CUserWipeManager::Buffer;

constexpr int MAX_NUM_APPLI = 1;

// The terminating zero is part of the file. Readers accept any version.
constexpr char kHeader[] = "device:JX48\r\nUSERWIPE_MF\r\nBIN_WIPE\r\nVersion 1.0\r\n";
constexpr std::size_t kComparedHeaderBytes = 37;
static_assert(sizeof kHeader == 50);

constexpr std::size_t kShortestRecord = 145;

// The panels know the files by these sizes, which are not their lengths.
constexpr int kReportedUserWipeSize = 198;
constexpr int kReportedPatternMemoSize = 195;

constexpr std::size_t kExtensionLength = 4;  // ".u01"

// Neither a scan nor an archive takes this name for a stored wipe.
constexpr const char* kTemporaryName = "store.tmp";

constexpr AppliFileTypeData::FileType kArchives[] = {AppliFileTypeData::FILE_PATTMEMO,
                                                     AppliFileTypeData::FILE_USRWIPES};

// Where the wipes in place wait while a load brings new ones.
constexpr const char* kAsideSuffix = ".old";

bool IsUserWipeNo(int no)
{
    return no >= 1 && no <= CUserWipeManager::kLastUserWipe;
}

bool CheckUserWipeNo(int userWipeNo)
{
    return ASSERT(userWipeNo > 0) && ASSERT_TEXT(IsUserWipeNo(userWipeNo), "userWipeNo <= 30");
}

bool CheckPatternNo(int patternNo)
{
    return ASSERT(patternNo > 0) &&
           ASSERT_TEXT(patternNo <= CUserWipeManager::kLastPatternMemo, "patternNo <= 999");
}

// The file under `path` is replaced only by a complete one.
bool WriteRecord(const std::string& folder, const std::string& path, ByteSpan record)
{
    if (!ASSERT_TEXT(!record.empty(), "byteCount > 0")) {
        return false;
    }
    const std::string temporary = folder + kTemporaryName;
    std::FILE* const file = os::fopen(temporary.c_str(), "wb+");
    if (file == nullptr) {
        SYSTEM_ERROR("open fails");
        return false;
    }
    const bool written = os::fwrite(kHeader, sizeof kHeader, 1, file) == 1 &&
                         os::fwrite(record.data(), record.size(), 1, file) == 1;
    if (os::fclose(file) == 0 && written && SyncFile(temporary.c_str()) &&
        os::rename(temporary.c_str(), path.c_str()) == os::OK) {
        return true;
    }
    SYSTEM_ERROR("write fails");
    os::remove(temporary.c_str());
    return false;
}

Loaded ReadRecord(const std::string& path, Buffer& record)
{
    std::ranges::fill(record, 0);
    const os::UniqueFile file(os::fopen(path.c_str(), "rb"));
    if (!file) {
        return Loaded::Missing;
    }
    std::array<char, sizeof kHeader> header{};
    if (os::fread(header.data(), 1, header.size(), file.get()) < kComparedHeaderBytes ||
        !std::equal(kHeader, kHeader + kComparedHeaderBytes, header.begin())) {
        return Loaded::Foreign;
    }
    const std::size_t count = os::fread(record.data(), 1, record.size(), file.get());
    if (count < kShortestRecord) {
        return Loaded::Missing;
    }
    record = record.first(count);
    return Loaded::Ok;
}

int RemoveFile(const std::string& path)
{
    if (os::remove(path.c_str()) == os::OK) {
        return 0;
    }
    SYSTEM_ERROR("deletion fails!");
    ERROR_LOG("File: '%s'\n", path.c_str());
    return -1;
}

// The drive's work of a call given `driveWork`, with the lock handed over meanwhile; in place without.
void OnTheDrive(const void* driveWork, const std::function<void()>& work)
{
    if (driveWork != nullptr) {
        CFieldSlices::Outside(work, driveWork);
    } else {
        work();
    }
}

// Lets a wipe object check and correct a record. True when that has changed it.
bool NeedsCorrection(CVideoObject& wipe, _TWipe& record)
{
    return (wipe.CheckExtra(WritableBytesOf(record), false) & BLOCK_CHANGED) != 0;
}

// Goes on after a failure.
int TransferArchives(decltype(&CArchiveFileDriver::saveArchive) transfer, const char* server,
                     const char* path)
{
    int result = 0;
    for (const AppliFileTypeData::FileType type : kArchives) {
        if (transfer(type, path, server) != 0) {
            result = -1;
        }
    }
    return result;
}

}  // namespace

std::unique_ptr<CUserWipeManager> CUserWipeManager::s_pcDefaultManager;

CUserWipeManager* CUserWipeManager::GetObject(int app)
{
    return app == kDefaultApplication ? s_pcDefaultManager.get() : nullptr;
}

void CUserWipeManager::CreateDefault()
{
    if (!s_pcDefaultManager) {
        s_pcDefaultManager = std::make_unique<CUserWipeManager>(kDefaultApplication);
    }
}

void CUserWipeManager::DeleteAll()
{
    s_pcDefaultManager.reset();
}

CUserWipeManager::CUserWipeManager(int applicationNo)
    : m_applicationNo(applicationNo), m_objectName(os::format("UWIPEMNG%i", applicationNo)),
      m_applicationDir(os::format("/appdisk/app%i", applicationNo)),
      m_userWipeDir(m_applicationDir + "/usrwipes/"), m_patternMemoDir(m_applicationDir + "/pattmemo/")
{
    ASSERT(applicationNo >= 0);
    ASSERT(applicationNo < MAX_NUM_APPLI);
    CreateDir();
    // A store that a kill or a power cut stopped leaves its temporary file; the wipe or pattern it was to
    // replace keeps its file from before.
    for (const std::string& folder : {m_userWipeDir, m_patternMemoDir}) {
        const std::string temporary = folder + kTemporaryName;
        if (os::fileExists(temporary.c_str())) {
            os::remove(temporary.c_str());
        }
    }
    ScanDir(kAllUserWipes);
}

int CUserWipeManager::CreateDir()
{
    for (const std::string& folder : {m_applicationDir, m_userWipeDir, m_patternMemoDir}) {
        if (!os::isDirectory(folder.c_str()) && os::mkdir(folder.c_str()) != os::OK) {
            return -1;
        }
    }
    return 0;
}

int CUserWipeManager::ScanDir(int no, const void* driveWork)
{
    std::optional<std::vector<FolderEntry>> entries;
    OnTheDrive(driveWork, [&] { entries = ListFolder(m_userWipeDir); });
    if (!entries) {
        SYSTEM_ERROR("open dir fails");
        return -1;
    }
    if (no == kAllUserWipes) {
        m_userWipeTable.fill({});
    } else if (IsUserWipeNo(no)) {
        m_userWipeTable[no] = {};
    }
    for (const FolderEntry& entry : *entries) {
        const int number = GetUserWipeNo(entry.name);
        const bool fits = entry.name.size() <= kLongestName + kExtensionLength;
        if (number > 0 && fits && (no == kAllUserWipes || no == number)) {
            m_userWipeTable[number] = {entry.name, false};
        }
    }
    return 1;
}

int CUserWipeManager::GetUserWipeNo(std::string_view fileName)
{
    if (fileName.size() < kExtensionLength) {
        return -1;
    }
    const std::string_view extension = fileName.substr(fileName.size() - kExtensionLength);
    const auto isDigit = [](unsigned char character) { return std::isdigit(character) != 0; };
    if (!(extension.starts_with(".u") || extension.starts_with(".U")) ||
        !std::ranges::all_of(extension.substr(2), isDigit)) {
        return -1;
    }
    const int number = (extension[2] - '0') * 10 + (extension[3] - '0');
    return IsUserWipeNo(number) ? number : -1;
}

std::string CUserWipeManager::GetFileName(int no) const
{
    return ASSERT_TEXT(IsUserWipeNo(no), "FALSE") ? m_userWipeTable[no].fileName : std::string();
}

std::string CUserWipeManager::GetTrickName(int no) const
{
    const std::string fileName = GetFileName(no);
    return fileName.substr(0, fileName.find('.'));
}

std::string CUserWipeManager::PatternMemoPath(int patternNo) const
{
    return os::format("%spattern.%03i", m_patternMemoDir.c_str(), patternNo);
}

int CUserWipeManager::StoreUserWipe(ByteSpan record, int userWipeNo, std::string_view name)
{
    if (!CheckUserWipeNo(userWipeNo)) {
        return -1;
    }
    if (name.find_first_of("/\\") != std::string_view::npos) {
        SYSTEM_ERROR("store: illegal user wipe name");
        return -1;
    }
    const std::string fileName =
        os::format("%s.u%02i", std::string(name.substr(0, kLongestName)).c_str(), userWipeNo);
    if (!WriteRecord(m_userWipeDir, m_userWipeDir + fileName, record)) {
        return -1;
    }
    RemoveOtherFilesOf(userWipeNo, fileName);
    m_userWipeTable[userWipeNo] = {fileName, false};
    return 0;
}

// A later scan might prefer one of them.
void CUserWipeManager::RemoveOtherFilesOf(int userWipeNo, const std::string& keptName)
{
    for (const std::string& name : os::listDirectory(m_userWipeDir.c_str())) {
        if (name == keptName || GetUserWipeNo(name) != userWipeNo) {
            continue;
        }
        // The drive ignores case, so this is the kept file itself, still under its old spelling.
        if (strcasecmp(name.c_str(), keptName.c_str()) == 0) {
            os::rename((m_userWipeDir + name).c_str(), (m_userWipeDir + keptName).c_str());
        } else {
            RemoveFile(m_userWipeDir + name);
        }
    }
}

int CUserWipeManager::StorePatternMemo(ByteSpan record, int patternNo)
{
    return CheckPatternNo(patternNo) && WriteRecord(m_patternMemoDir, PatternMemoPath(patternNo), record)
               ? 0
               : -1;
}

Loaded CUserWipeManager::LoadUserWipe(Buffer& record, int userWipeNo, const void* driveWork)
{
    if (!CheckUserWipeNo(userWipeNo) || m_userWipeTable[userWipeNo].free) {
        return Loaded::Missing;
    }
    const std::string path = m_userWipeDir + m_userWipeTable[userWipeNo].fileName;
    Loaded result = Loaded::Missing;
    OnTheDrive(driveWork, [&] { result = ReadRecord(path, record); });
    if (result == Loaded::Foreign) {
        OnTheDrive(driveWork, [&] { DeleteUserWipe(userWipeNo); });
    }
    return result;
}

Loaded CUserWipeManager::LoadPatternMemo(Buffer& record, int patternNo, const void* driveWork) const
{
    if (!CheckPatternNo(patternNo)) {
        return Loaded::Missing;
    }
    const std::string path = PatternMemoPath(patternNo);
    Loaded result = Loaded::Missing;
    OnTheDrive(driveWork, [&] { result = ReadRecord(path, record); });
    return result;
}

int CUserWipeManager::DeleteUserWipe(int userWipeNo)
{
    if (!IsUserWipeNo(userWipeNo)) {
        SYSTEM_ERROR("delete: illegal user wipe no");
        return -1;
    }
    TUserWipeEntry& entry = m_userWipeTable[userWipeNo];
    if (!entry.free && RemoveFile(m_userWipeDir + entry.fileName) != 0) {
        return -1;
    }
    entry = {};
    return 0;
}

int CUserWipeManager::DeletePatternMemo(int patternNo)
{
    if (patternNo < 0 || patternNo > kLastPatternMemo) {
        SYSTEM_ERROR("delete: illegal patternNo");
        return -1;
    }
    return RemoveFile(PatternMemoPath(patternNo));
}

int CUserWipeManager::GetUserWipeFileSize(int no) const
{
    return IsUserWipeNo(no) && !m_userWipeTable[no].free ? kReportedUserWipeSize : 0;
}

int CUserWipeManager::GetPatternMemoFileSize(int patternNo) const
{
    return CheckPatternNo(patternNo) && os::fileExists(PatternMemoPath(patternNo).c_str())
               ? kReportedPatternMemoSize
               : 0;
}

int CUserWipeManager::SaveApplicationFiles(std::uint8_t /*app*/, const char* server, const char* path)
{
    if (!ASSERT_TEXT(server != nullptr && path != nullptr, "FALSE")) {
        return -1;
    }
    return TransferArchives(CArchiveFileDriver::saveArchive, server, path);
}

int CUserWipeManager::LoadApplicationFiles(std::uint8_t app, const char* server, const char* path, bool check,
                                           bool correct)
{
    if (!ASSERT_TEXT(server != nullptr && path != nullptr, "FALSE")) {
        return -1;
    }
    if (app != m_applicationNo) {
        return 0;
    }
    // The wipes in place are set aside for the transfer, and come back unless both archives arrive whole.
    const bool setAside = SetFoldersAside();
    const int result = setAside ? TransferArchives(CArchiveFileDriver::loadArchive, server, path) : -1;
    if (setAside) {
        EndSetAside(result == 0);
    }

    CVideoObject* wipe = nullptr;
    {
        const VideoLock lock;
        ScanDir(kAllUserWipes, this);
        wipe = FindObject<CVideoObject>({Cd::PP, BankCo::Wipe1});
    }
    if (check && wipe != nullptr) {
        CheckUserWipes(*wipe, correct);
        CheckPatternMemos(*wipe, correct);
    }
    return result;
}

// The folders are kept with their closing slash; a rename takes the name without it.
std::string CUserWipeManager::LiveOf(const std::string& folder)
{
    return folder.substr(0, folder.size() - 1);
}

std::string CUserWipeManager::AsideOf(const std::string& folder)
{
    return LiveOf(folder) + kAsideSuffix;
}

// False, with nothing changed, where the folders cannot be moved (a read-only drive).
bool CUserWipeManager::SetFoldersAside()
{
    // What an earlier load left set aside is nobody's: it goes without the lock.
    for (const std::string& folder : {m_userWipeDir, m_patternMemoDir}) {
        CArchiveFileDriver::DiscardSetAside(LiveOf(folder));
    }
    const VideoLock lock;
    // The moves wait on the drive with the lock handed over to the fields' own work alone: no keyword
    // finds the folders half moved.
    bool setAside = true;
    CFieldSlices::Outside(
        [this, &setAside] {
            CreateDir();
            std::vector<std::string> moved;
            for (const std::string& folder : {m_userWipeDir, m_patternMemoDir}) {
                const std::string live = LiveOf(folder);
                if (os::rename(live.c_str(), AsideOf(folder).c_str()) != os::OK) {
                    SYSTEM_ERROR("cannot set aside %s: %s\n", live.c_str(), os::errorText(os::errnoGet()));
                    for (const std::string& back : moved) {
                        os::rename(AsideOf(back).c_str(), LiveOf(back).c_str());
                    }
                    setAside = false;
                    return;
                }
                moved.push_back(folder);
            }
            CreateDir();
        },
        this);
    if (setAside) {
        m_userWipeTable.fill({});
    }
    return setAside;
}

void CUserWipeManager::EndSetAside(bool arrived)
{
    {
        const VideoLock lock;
        CFieldSlices::Outside(
            [this, arrived] {
                if (!arrived) {
                    for (const std::string& folder : {m_userWipeDir, m_patternMemoDir}) {
                        const std::string live = LiveOf(folder);
                        os::xdelete(live.c_str());
                        os::rename(AsideOf(folder).c_str(), live.c_str());
                    }
                }
                CreateDir();
            },
            this);
    }
    // The wipes set aside are nobody's once the new ones have come: a folder of many is deleted without the
    // lock. After a failed load they are back in place, and nothing is left to delete.
    for (const std::string& folder : {m_userWipeDir, m_patternMemoDir}) {
        CArchiveFileDriver::DiscardSetAside(LiveOf(folder));
    }
}

// The check borrows a live wipe's state pointer, so no field may run while a record is checked; each record
// is checked under a take of the lock of its own, so that a folder of many leaves the fields their time. The
// files are read and written with the lock handed over to the fields' own work, which a busy drive would
// otherwise keep waiting for each of them.
void CUserWipeManager::CheckUserWipes(CVideoObject& wipe, bool correct)
{
    for (int number = 1; number <= kLastUserWipe; ++number) {
        const VideoLock lock;
        _TWipe record;
        Buffer buffer = WritableBytesOf(record);
        if (LoadUserWipe(buffer, number, this) == Loaded::Ok && NeedsCorrection(wipe, record) && correct) {
            OnTheDrive(this, [&] { StoreUserWipe(BytesOf(record), number, GetTrickName(number)); });
        }
    }
}

void CUserWipeManager::CheckPatternMemos(CVideoObject& wipe, bool correct)
{
    int index = 0;
    for (int patternNo = 0; (patternNo = CWipeBase::GetPatternMemoNo(index)) >= 0;) {
        const VideoLock lock;
        _TWipe record;
        Buffer buffer = WritableBytesOf(record);
        const Loaded loaded = LoadPatternMemo(buffer, patternNo, this);
        if (loaded == Loaded::Ok && NeedsCorrection(wipe, record) && correct) {
            OnTheDrive(this, [&] { StorePatternMemo(BytesOf(record), patternNo); });
        } else if (loaded == Loaded::Foreign && correct) {
            OnTheDrive(this, [&] { DeletePatternMemo(patternNo); });
        }
    }
}

bool CUserWipeManager::OnShowState()
{
    constexpr int kColumns = 3;
    os::printf("--------- UserWipeManager -----------------------------------------\n");
    os::printf("Application No: %i", m_applicationNo);
    os::printf("Dir path: %s\n", m_userWipeDir.c_str());
    os::printf("Stored User Wipes:\n");
    for (int number = 1; number <= kLastUserWipe; ++number) {
        os::printf("%2i  %15s%s", number, m_userWipeTable[number].fileName.c_str(),
                   number % kColumns == 0 ? "\n" : "    ");
    }
    os::printf("-------------------------------------------------------------------\n");
    return true;
}

}  // namespace mixer
