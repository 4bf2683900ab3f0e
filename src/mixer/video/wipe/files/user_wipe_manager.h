// The stored wipes of one application, each a wipe's record in a file of its own: the user wipes, which the
// operator stores under a number and a name, and the pattern memories, which keep the modifiers last used
// with a pattern. The wipe objects call it under the video-object lock. The application loader calls the two
// archive operations without it; they take it for all but the transfers.
#pragma once

#include "mixer/application/loader/user_wipe_files_ifc.h"
#include "mixer/core/objects/object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace mixer {

class CVideoObject;

class CUserWipeManager : public CObject, public CUserWipeFilesIfc
{
public:
    static constexpr int kLastUserWipe = 30;
    static constexpr int kLastPatternMemo = 999;
    static constexpr int kAllUserWipes = -1;

    // With ".u01" behind it a name still fits an archive's directory.
    static constexpr std::size_t kLongestName = 9;

    enum class Loaded
    {
        Ok,
        Missing,  // or too short to be a wipe
        Foreign   // the file has another header
    };

    using Buffer = std::span<std::uint8_t>;

    // Null for an application that has none. Only the default application has one.
    static CUserWipeManager* GetObject(int app);
    static void CreateDefault();
    static void DeleteAll();

    explicit CUserWipeManager(int applicationNo);

    const char* GetName() const override { return m_objectName.c_str(); }
    bool OnShowState() override;

    // Unless said otherwise, the operations give 0 or -1.
    int CreateDir();
    // Reads the file name of one user wipe, or of all, from the folder. 1 or -1. With `driveWork`, this and
    // the loads below wait on the drive with the lock handed over meanwhile (as `CFieldSlices::Outside`).
    int ScanDir(int no, const void* driveWork = nullptr);

    // The number that a file name stands for, or -1.
    static int GetUserWipeNo(std::string_view fileName);
    // Both are a blank for a number without a file, and empty for no number.
    std::string GetFileName(int no) const;
    std::string GetTrickName(int no) const;

    // A longer name is shortened; one with a path separator is refused. A failed store leaves the old file.
    int StoreUserWipe(ByteSpan record, int userWipeNo, std::string_view name);
    int StorePatternMemo(ByteSpan record, int patternNo);

    // Both clear the buffer first, and on success shrink it to the record. A foreign user wipe is deleted.
    Loaded LoadUserWipe(Buffer& record, int userWipeNo, const void* driveWork = nullptr);
    Loaded LoadPatternMemo(Buffer& record, int patternNo, const void* driveWork = nullptr) const;

    int DeleteUserWipe(int userWipeNo);
    int DeletePatternMemo(int patternNo);

    // What the panels are told: a fixed size, or 0 when there is no file.
    int GetUserWipeFileSize(int no) const;
    int GetPatternMemoFileSize(int patternNo) const;

    // `path` is the frame's folder on the TFTP server. A load replaces both folders, even if it fails.
    int SaveApplicationFiles(std::uint8_t app, const char* server, const char* path) override;
    int LoadApplicationFiles(std::uint8_t app, const char* server, const char* path, bool check,
                             bool correct) override;

private:
    static constexpr const char* kNoFile = " ";

    struct TUserWipeEntry
    {
        std::string fileName = kNoFile;
        bool free = true;
    };

    std::string PatternMemoPath(int patternNo) const;
    void RemoveOtherFilesOf(int userWipeNo, const std::string& keptName);
    static std::string LiveOf(const std::string& folder);
    static std::string AsideOf(const std::string& folder);
    bool SetFoldersAside();
    void EndSetAside(bool arrived);
    void CheckUserWipes(CVideoObject& wipe, bool correct);
    void CheckPatternMemos(CVideoObject& wipe, bool correct);

    static std::unique_ptr<CUserWipeManager> s_pcDefaultManager;

    int m_applicationNo = 0;
    std::string m_objectName;
    std::string m_applicationDir;
    std::string m_userWipeDir;  // these two end in a slash
    std::string m_patternMemoDir;
    std::array<TUserWipeEntry, kLastUserWipe + 1> m_userWipeTable;  // by number
};

}  // namespace mixer
