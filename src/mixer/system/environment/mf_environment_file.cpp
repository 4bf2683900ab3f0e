// The environment object's section of the environment file, and moving that file to and from a panel's
// server.
#include "mixer/system/environment/mf_environment.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/storage/ini/profile.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/transfer/tftp_copy.h"
#include "mixer/system/system.h"
#include "mixer/system/system_hooks.h"
#include "platform/io/directory.h"

#include <cerrno>

namespace mixer {
namespace {

constexpr char envirFileName[] = "environ.ini";

// A file on its way in. Until it is complete, the working copy is the only record of the changes since
// start-up.
constexpr char kIncomingFile[] = "/ramdisk/environ.new";

constexpr std::size_t kMaxRemotePathLength = 60;
constexpr int kRetryDelayTicks = 3;
constexpr int kRetries = 3;
constexpr std::uint8_t kDialogType = 1;

constexpr const char* kTallyColorNames[kNumTallyColors] = {"RED", "GREEN", "YELLOW"};
constexpr const char* kSubstitutionKeys[kNumSubstitutionEntries] = {
    "SUBST_DEFAULT", "SUBST_PP__PGM", "SUBST_ME1_PGM", "SUBST_ME2_PGM", "SUBST_ME3_PGM",
    "SUBST_PP__PST", "SUBST_ME1_PST", "SUBST_ME2_PST", "SUBST_ME3_PST"};

Named NoOrYes()
{
    return {{"No", 0}, {"Yes", 1}};
}

// Files in the field call the three segmented 1080-line standards "1035".
Named StandardNames()
{
    using enum EVideoStandard;
    return {{"Autodetect", Automatic},       {"625/50", Sd625_50i},           {"525/60", Sd525_59i},
            {"525/60LB", Sd525_59iLB},       {"1280x720_50p", Hd720_50p},     {"1280x720_59p", Hd720_59p},
            {"1280x720_60p", Hd720_60p},     {"1920x1080_23p", Hd1080_23p},   {"1920x1080_24p", Hd1080_24p},
            {"1920x1080_23sF", Hd1080_23sF}, {"1920x1080_24sF", Hd1080_24sF}, {"1920x1080_25p", Hd1080_25p},
            {"1920x1080_50i", Hd1080_50i},   {"1920x1080_29p", Hd1080_29p},   {"1920x1080_30p", Hd1080_30p},
            {"1920x1080_59i", Hd1080_59i},   {"1920x1080_60i", Hd1080_60i},   {"1920x1035_59i", Hd1035_59i},
            {"1920x1035_60i", Hd1035_60i},   {"1920x1035_25sF", Hd1080_25sF}, {"1920x1035_29sF", Hd1080_29sF},
            {"1920x1035_30sF", Hd1080_30sF}};
}

// One setting for each entry, named by its index, which is also its default.
template <typename Row>
void AddIdentityRow(TSettingList& list, const std::string& prefix, const Row& row, int maximum)
{
    for (int index = 0; index < std::ssize(row); ++index) {
        list.AddSetting(prefix + std::to_string(index), row[static_cast<std::size_t>(index)],
                        Decimal{index, maximum});
    }
}

template <typename Table>
void AddTallyTable(TSettingList& list, const std::string& prefix, const Table& table)
{
    for (std::size_t color = 0; color < table.size(); ++color) {
        AddIdentityRow(list, prefix + kTallyColorNames[color] + "_", table[color], kMaxSerialTallyBit);
    }
}

void AddReferenceSettings(TSettingList& list, const _TMfEnvrnmEnvironment& record)
{
    const Named syncInputs{{"Analog", SYNC_ANALOG},
                           {"AnalogRP154", SYNC_ANALOG_RP154},
                           {"Digital", SYNC_DIGITAL},
                           {"Reserved", SYNC_RESERVED}};
    const Decimal referenceInput{CMfEnvironment::GetMinDigRefInputValue(),
                                 CMfEnvironment::GetMaxDigRefInputValue()};

    list.AddSetting("Standard", record.standard, StandardNames());
    list.AddSetting("Genlock_Phase", record.genlockPhase, Decimal{.maximum = INT16_MAX});
    list.AddSetting("Sync_Input_Select", record.syncInputSelect, syncInputs);
    list.AddSetting("Sync_Input_Select_Multi_StdHD", record.syncInputSelectMultiStdHD, syncInputs);
    list.AddSetting("DigRefInput", record.digitalRefInput, referenceInput);
    list.AddSetting("DigRefInputHD", record.digitalRefInputHDStd, referenceInput);
    list.AddSetting("AutoStandardPreselectIsHD", record.autoStandardPreselectIsHD,
                    Named{{"Yes", 1}, {"No", 0}});
}

void DescribeRecord(TSettingList& list, const _TMfEnvrnmEnvironment& record)
{
    const Named servesProgramBank{{"No", Cd::ME1}, {"Yes", Cd::PP}};

    AddReferenceSettings(list, record);
    list.AddSetting("P/P_Wipe_Generator_1", record.wipGenInstall[0], servesProgramBank);
    list.AddSetting("P/P_Wipe_Generator_2", record.wipGenInstall[1], servesProgramBank);
    list.AddSetting("SegmentedFrame", record.segmentedFrame, NoOrYes());
    list.AddSetting("Enhanced525VBlanking", record.enh525VBlanking, NoOrYes());

    list.AddSetting("InputPatchPanelActive", record.inputPatchPanelActive, NoOrYes());
    AddIdentityRow(list, "LogInp", record.inputPatchPanelTab, kNumPatchPanelEntries - 1);

    list.AddSetting("SerialTallyAssignmentActive", record.serialTallyAssignActive, NoOrYes());
    AddTallyTable(list, "TQ5162Bit", record.serialTallyAssignTab);
    list.AddSetting("SerialTallyInAssignmentActive", record.serialTallyInAssignActive, NoOrYes());
    AddTallyTable(list, "TQ5162InBit", record.serialTallyInAssignTab);

    for (std::size_t entry = 0; entry < kNumSubstitutionEntries; ++entry) {
        list.AddSetting(kSubstitutionKeys[entry], record.inputSubstitution[entry],
                        Decimal{entry == 0 ? 0 : kSubstituteAsDefault, kSubstituteAsDefault});
    }
}

// A dialog whose one choice makes the panel send the same command again.
void OfferAgain(const CVideoObjectMsg& msg, const char* title, const char* heading, const char* text,
                const char* label, const char* choice)
{
    CWarningDialog dialog;
    dialog.New(kDialogType, title, heading, text);
    dialog.AddChoice(label, choice, msg.command, true);
    dialog.Execute();
}

}  // namespace

const TSettingList& CMfEnvironment::CreateSettings()
{
    static const auto settings = TSettingList::Of<_TMfEnvrnmEnvironment>(DescribeRecord);
    return settings;
}

void CMfEnvironment::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), CreateSettings(), *m_ptMfEnvrnm);
    m_ptMfEnvrnm->autoStandardPreselectIsHD = 0;

    // The file allows the default entry to point at itself, which the actuator would refuse at every start.
    std::uint8_t& defaultTable = m_ptMfEnvrnm->inputSubstitution.front();
    if (defaultTable > kLastSubstitutionTable) {
        defaultTable = 0;
    }
}

int CMfEnvironment::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), CreateSettings(), *m_ptMfEnvrnm) < 0 ? -1 : 1;
}

// Empty for a message that is cut short or names no folder.
std::string CMfEnvironment::RemoteFileName(ByteReader& reader) const
{
    const std::string_view folder = reader.CountedText();
    if (!reader.Ok()) {
        return {};
    }
    std::array<char, kMaxRemotePathLength + 1> path{};
    m_pActuate->BNameCCString(path, folder, AC_ABSOLUTE);
    if (folder.empty()) {
        SYSTEM_ERROR("illegal path");
        return {};
    }
    const std::string remoteName = std::string(path.data()) + "\\" + envirFileName;
    Trace("remoteName = %s\n", remoteName.c_str());
    return remoteName;
}

void CMfEnvironment::KwLoadEnvironment(CVideoObjectMsg& msg)
{
    if (!msg.IsSet()) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint32_t server = reader.U32();
    Trace("IPAddr = 0x%08x\n", server);
    const std::string remoteName = RemoteFileName(reader);
    if (remoteName.empty()) {
        return;
    }
    // The panel switches the dialogs on while it sends the operator's choice.
    if (!CWarningDialog::IsDialogOn()) {
        OfferAgain(msg, "WARNING!", "Load Environment",
                   "You are about to load a new environment. After loading the Mainframe will be reset. "
                   "Do you really want to continue?",
                   "Load", "Load and Reset");
        return;
    }
    // A load that brought no file keeps the frame running on the settings it has: a reset would only
    // restart it on the same ones and hide the failure.
    if (LoadEnvironmentFile(server, remoteName) != EFile::Done) {
        OfferAgain(msg, "Load Environment Error", "Load failed", "load environ.ini failed", "retry",
                   "retry to load");
        return;
    }
    // There is no next field in which an answer could leave.
    CMsgBox::GetInstance()->SendFeedback();
    CSystem::Reset();
}

void CMfEnvironment::KwStoreEnvironment(CVideoObjectMsg& msg)
{
    if (!msg.IsSet() || msg.argumentClass != AC_EVENT) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint32_t server = reader.U32();
    Trace("IPAddr = 0x%08x\n", server);
    const std::string remoteName = RemoteFileName(reader);
    if (!remoteName.empty() && StoreEnvironmentFile(server, remoteName) != EFile::Done) {
        OfferAgain(msg, "Store Environment Error", "Store failed", "store environ.ini failed", "retry",
                   "retry to store");
    }
}

CMfEnvironment::EFile CMfEnvironment::LoadEnvironmentFile(std::uint32_t ipAddress,
                                                          const std::string& remoteName)
{
    const std::string host = os::DottedAddress(ipAddress);
    Trace("Try to Load remote file from %s\n", host.c_str());
    os::UniqueFd file(os::creat(kIncomingFile, O_WRONLY));
    if (!file) {
        Trace("Can not create File\n");
        SYSTEM_ERROR("create environment file failed!");
        return EFile::CannotCreate;
    }

    Trace("TFTP Copy %s\n", remoteName.c_str());
    const bool fetched =
        appTFTPCopy(host, 0, remoteName, "get", "binary", file.Get(), kRetryDelayTicks, kRetries) == os::OK;
    // The reason of the first step that failed; a step that fails without one counts as an I/O error.
    const auto reason = [] { return os::errnoGet() != 0 ? os::errnoGet() : EIO; };
    int error = fetched ? 0 : reason();
    if (file.Close() != os::OK && error == 0) {
        error = reason();
    }
    if (error == 0 && os::rename(kIncomingFile, kRamEnvironmentFile) != os::OK) {
        error = reason();
    }
    if (error != 0) {
        Trace("TFTP Copy failed!\n");
        os::remove(kIncomingFile);
        SYSTEM_ERROR("environment not loaded: %s from %s: %s\n", remoteName.c_str(), host.c_str(),
                     os::errorText(error));
        return EFile::TransferFailed;
    }
    Trace("TFTP Copy ok!\n");
    return EFile::Done;
}

// The file sent is the one that the lookups read, so a damaged copy on the RAM disk, which the start passed
// over, never becomes the backup on the server. A new frame has no file until a setting of its own changes:
// the settings that stand are written then.
CMfEnvironment::EFile CMfEnvironment::StoreEnvironmentFile(std::uint32_t ipAddress,
                                                           const std::string& remoteName)
{
    const std::string host = os::DottedAddress(ipAddress);
    const char* path = WholeEnvironmentFile();
    if (path == nullptr) {
        Trace("No whole file, writing %s\n", kRamEnvironmentFile);
        const int error = systemHooks.WriteEnvironmentFile();
        path = WholeEnvironmentFile();
        if (path == nullptr) {
            SYSTEM_ERROR("open environment file failed!\n");
            ERROR_LOG("environment not stored to %s %s: no whole file, and cannot write %s: %s\n",
                      host.c_str(), remoteName.c_str(), kRamEnvironmentFile,
                      os::errorText(error != 0 ? error : EIO));
            return EFile::NoLocalFile;
        }
    }
    Trace("Try to store %s to SP\n", path);
    const os::UniqueFd file(os::open(path, O_RDONLY));
    if (!file) {
        SYSTEM_ERROR("open environment file failed!\n");
        ERROR_LOG("environment not stored to %s %s: cannot read %s: %s\n", host.c_str(), remoteName.c_str(),
                  path, os::errorText(os::errnoGet()));
        return EFile::NoLocalFile;
    }
    if (appTFTPCopy(host, 0, remoteName, "put", "binary", file.Get(), kRetryDelayTicks, kRetries) != os::OK) {
        const int error = os::errnoGet();
        SYSTEM_ERROR("environment not stored: %s to %s %s: %s\n", path, host.c_str(), remoteName.c_str(),
                     os::errorText(error != 0 ? error : EIO));
        return EFile::TransferFailed;
    }
    return EFile::Done;
}

}  // namespace mixer
