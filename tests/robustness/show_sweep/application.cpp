// The steps on the application as a whole: stored to the show's file server, loaded back from it between
// other steps (while memories play or edit, while an effect is being saved), and the frame's power cut in the
// middle of a store, a save or a load.
#include "show_sweep.h"

#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "platform/kernel/clock.h"
#include "platform/net/inet.h"
#include "support/tftp_peer.h"

#include <filesystem>

namespace mixer::show {

namespace {

constexpr Target kStoreApplication{kAppControl, AppControlKeyword::StoreApplication};
constexpr Target kStoredApplication{kAppControl, AppControlKeyword::StoreAppliReady};
constexpr Target kLoadApplication{kAppControl, AppControlKeyword::LoadApplication};
constexpr Target kLoadedApplication{kAppControl, AppControlKeyword::LoadAppliReady};
constexpr const char* kServerAddress = "127.0.0.1";
constexpr const char* kServerFolder = "show";
// A load names its application; the frame's running one has this name.
constexpr const char* kApplicationName = "DEFAULT";
// The load mode that checks what it brought: each memory checks its registers and writes back those whose
// content it repaired.
constexpr int kLoadAndCheck = 3;
// A store or a load of the whole application takes a few seconds on the virtual clock.
constexpr int kTransferPatienceFields = 3000;
// The one entry that a power cut in the middle of a load or store earns, at the next start, and the mark
// on the drive that it comes from. The frame tells the panels and removes the mark half a minute later.
constexpr std::string_view kBrokenOff = "did not finish.";
constexpr std::string_view kBrokenOffMark = "appload.run";
constexpr int kBrokenOffToldSeconds = 40;
// A power cut that a load or store of the application can meet part-way: the server holds back one file,
// which the frame asks for again each second, or none.
constexpr std::string_view kHeldFiles[] = {"",         "devices.ini", "appli.ini", "state.bin", "keymem",
                                           "tmem_me1", "tmem_me3",    "te_eff1",   "usrwipes",  ""};
// What a file that a held server never gave earns a load.
constexpr std::string_view kNotLoaded = "did not come";

// The folders whose files an application holds: the memories' registers, the effects, the wipes and pattern
// memories, the clip store's data. Their folders set aside or unpacked beside them count too.
constexpr std::string_view kApplicationFolders[] = {"/tmem",     "/TE_EFF", "/pattmemo",
                                                    "/usrwipes", "/dvx",    "/dvh"};

bool IsApplicationFile(const std::string& path)
{
    return std::ranges::any_of(kApplicationFolders,
                               [&path](std::string_view folder) { return path.find(folder) != path.npos; });
}

// The text of a closing report: empty after a success.
std::string Outcome(const std::optional<Message>& report)
{
    if (!report) {
        return "no report";
    }
    const Bytes& value = report->value;
    constexpr std::size_t kTextAt = sizeof(std::uint32_t) + 1;
    if (value.size() <= kTextAt) {
        return "";
    }
    const std::size_t length = std::min<std::size_t>(value[kTextAt], value.size() - kTextAt - 1);
    return std::string(value.begin() + kTextAt + 1, value.begin() + static_cast<long>(kTextAt + 1 + length));
}

// An effect file of a bank by its path under the root.
std::string EffectFile(int bank, int effect)
{
    char file[40];
    std::snprintf(file, sizeof file, "flash3/TE_EFF%d/eff%03d.qte", bank, effect);
    return file;
}

// The files of the effects under edit on these banks, or of those among them that have no keyframes left. A
// store of another effect saves the effect under edit first, and so does a load, whose state ends every edit,
// and a memory's recall; a save of an effect without keyframes removes its file.
std::set<std::string> EditedEffectFiles(std::initializer_list<std::uint8_t> banks, bool emptyOnly = false)
{
    std::set<std::string> files;
    test::FrameTest::Locked([&files, banks, emptyOnly] {
        for (const std::uint8_t bank : banks) {
            auto* master = FindObject<CTEMaster>({bank, CTEMaster::kCo});
            if (master == nullptr || master->GetEditingState().EditMode == 0) {
                continue;
            }
            const std::uint8_t effect = master->Oper().mEffectNumber;
            if (!emptyOnly || master->areLevelsEmpty(effect) || master->isEffectEmpty(effect)) {
                files.insert(EffectFile(bank, effect));
            }
        }
    });
    return files;
}

// The register check's findings: the content was changed, and it was beyond repair.
constexpr int kCheckChanged = 0x10;
constexpr int kCheckFatal = 0x80;

// The bank and the register of a bank register's file under the root.
std::optional<std::pair<std::uint8_t, std::uint8_t>> BankRegister(const std::string& path)
{
    unsigned bank = 0;
    unsigned reg = 0;
    int length = 0;
    if (std::sscanf(path.c_str(), "flash3/tmem_me%u/reg.%u%n", &bank, &reg, &length) != 2 ||
        static_cast<std::size_t>(length) != path.size() || reg >= 100) {
        return std::nullopt;
    }
    return std::pair(static_cast<std::uint8_t>(bank), static_cast<std::uint8_t>(reg));
}

// What the memory's check finds in one of its registers, as it reads the file now; 0 for none.
int CheckOf(const std::string& path)
{
    const auto found = BankRegister(path);
    int bits = 0;
    if (found) {
        test::FrameTest::Locked([&found, &bits] {
            if (CMemo* memo = CMemo::GetMemo(found->first, kMemoCo)) {
                bits = memo->CheckRegister(found->second, 0, 0);
            }
        });
    }
    return bits;
}

std::optional<std::string> Lookup(const std::map<std::string, std::string>& files, const std::string& path)
{
    const auto found = files.find(path);
    return found == files.end() ? std::nullopt : std::optional(found->second);
}

std::set<std::string> Paths(const std::map<std::string, std::string>& first,
                            const std::map<std::string, std::string>& second)
{
    std::set<std::string> paths;
    for (const auto* files : {&first, &second}) {
        for (const auto& [path, bytes] : *files) {
            paths.insert(path);
        }
    }
    return paths;
}

}  // namespace

std::set<std::string>
ShowSweepRun::RegistersACheckRepairs(const std::map<std::string, std::string>& files) const
{
    std::set<std::string> repaired;
    for (const auto& [path, bytes] : files) {
        const int bits = CheckOf(path);
        if ((bits & kCheckChanged) != 0 && (bits & kCheckFatal) == 0) {
            repaired.insert(path);
        }
    }
    return repaired;
}

// A register that holds values that its objects do not accept has been found at the store already. The
// check of a checking load sets such a value back into its range and writes the register anew, in a form of
// its own, which the load then stands by.
bool ShowSweepRun::RepairedByTheLoad(const std::string& path, const std::optional<std::string>& now) const
{
    return now && m_repairedOnLoad.contains(path) && (CheckOf(path) & kCheckChanged) == 0;
}

// A file comes back as the store found it: as the drive held it when the store answered, or, for one that
// was written while the store ran, as it was before.
bool ShowSweepRun::HeldByTheApplication(const std::string& path, const std::optional<std::string>& now) const
{
    if (now == Lookup(m_storedWith, path)) {
        return true;
    }
    const auto either = m_storedOrBefore.find(path);
    return either != m_storedOrBefore.end() && now == either->second;
}

void ShowSweepRun::ApplicationStep(const Step& step)
{
    switch (step.op) {
    case Op::ApplicationStore:
        StoreApplication();
        break;
    case Op::ApplicationLoad:
        LoadApplication(step);
        break;
    case Op::Kill:
        KillStep(step);
        break;
    default:
        break;
    }
    // A load empties every effect slot, the clipboards' too, and a start begins with them empty.
    if (step.op == Op::ApplicationLoad || step.op == Op::Kill) {
        m_effectClipboards = {};
    }
}

// The show's server and the folder on it, as an operator sets them once for the application.
void ShowSweepRun::PointAtServer(TestPanel& who)
{
    who.Set({kDefaultAppSettings, AppSettingsKeyword::StorageLocation}, os::inet_addr(kServerAddress),
            kServerFolder);
    // Without the dialogs a load over the running application only asks whether it should go ahead.
    who.Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
}

void ShowSweepRun::StoreApplication()
{
    // What the drive holds now is what the store sends: nothing may still be on its way to a file.
    RunSeconds(2);
    PointAtServer(*panel);
    test::TftpPeer server(kServerAddress);
    panel->Forget();
    const std::map<std::string, std::string> beforeStore = StoredFiles();
    const std::uint32_t sent = os::tickGet();
    panel->Set(kStoreApplication, panel->Address(), 0);
    const std::string outcome = Outcome(panel->Await(kStoredApplication, kTransferPatienceFields));
    Say("stored in " + std::to_string(os::tickGet() - sent) + " fields");
    // What the store sent is on the drive at its answer. A memory's recall that ends an edit in the time
    // after it saves the effect under edit, which the application then does not hold.
    const std::map<std::string, std::string> atAnswer = StoredFiles();
    // The store's last steps end just after its answer.
    RunSeconds(1);
    if (!outcome.empty()) {
        Find("application store", "the store answered \"" + outcome + "\"");
        return;
    }
    // A load asks for the names with a backslash behind the folder; a server in the field takes either.
    m_shelf.clear();
    for (const auto& [name, contents] : server.files) {
        std::string asked = name;
        if (const std::size_t slash = asked.find('/'); slash != std::string::npos) {
            asked[slash] = '\\';
        }
        m_shelf[asked] = contents;
    }
    m_storedWith = atAnswer;
    m_storedOrBefore.clear();
    for (const std::string& path : Paths(beforeStore, atAnswer)) {
        if (Lookup(beforeStore, path) != Lookup(atAnswer, path)) {
            m_storedOrBefore[path] = Lookup(beforeStore, path);
        }
    }
    m_repairedOnLoad = RegistersACheckRepairs(m_storedWith);
    Say(std::to_string(m_shelf.size()) + " files on the server");
    // Every way into a register keeps its values within their ranges: a store, a recall's edit, a change of
    // all keyframes.
    if (!m_repairedOnLoad.empty()) {
        Find("application store", std::to_string(m_repairedOnLoad.size()) +
                                      " registers hold values that their check sets right, the first " +
                                      *m_repairedOnLoad.begin());
    }
}

// Sends the load and waits for its answer; "no report" when it did not end in time.
std::string ShowSweepRun::SendLoad(test::TftpPeer& server, int fieldsBeforeCut)
{
    server.files = m_shelf;
    PointAtServer(*panel);
    panel->Forget();
    panel->Set(kLoadApplication, panel->Address(), os::inet_addr(kServerAddress), kApplicationName,
               kServerFolder, kLoadAndCheck);
    if (fieldsBeforeCut >= 0) {
        RunFields(fieldsBeforeCut);
        return "";
    }
    return Outcome(panel->Await(kLoadedApplication, kTransferPatienceFields));
}

void ShowSweepRun::LoadApplication(const Step& step)
{
    if (m_shelf.empty()) {
        Say("nothing stored yet: a store");
        StoreApplication();
        return;
    }
    // A load comes between whatever the operators do: now and then right behind an effect store, whose
    // file the flash writer has not yet written.
    if (step.r[2] % 3 == 0) {
        const auto effect = static_cast<std::uint8_t>(1 + step.r[3] % 4);
        Say("behind a store of effect " + std::to_string(effect));
        Operator(step).Set(Master(TEMasterKeyword::Store), effect);
    } else {
        RunSeconds(2);
    }
    const std::map<std::string, std::string> before = StoredFiles();
    test::TftpPeer server(kServerAddress);
    const std::uint32_t sent = os::tickGet();
    const std::string outcome = SendLoad(server, -1);
    Say("loaded in " + std::to_string(os::tickGet() - sent) + " fields");
    RunSeconds(2);
    TouchedAll();
    if (!outcome.empty()) {
        Find("application load", "the load answered \"" + outcome + "\"");
        return;
    }
    // What the application held comes back as it was stored; everything else stays as it was.
    const std::map<std::string, std::string> after = StoredFiles();
    std::set<std::string> paths = Paths(before, after);
    paths.merge(Paths(m_storedWith, {}));
    int changed = 0;
    for (const std::string& path : paths) {
        const std::optional<std::string> now = Lookup(after, path);
        const std::optional<std::string> expected =
            IsApplicationFile(path) ? Lookup(m_storedWith, path) : Lookup(before, path);
        changed += now != Lookup(before, path) ? 1 : 0;
        if (now == expected ||
            (IsApplicationFile(path) && (HeldByTheApplication(path, now) || RepairedByTheLoad(path, now)))) {
            continue;
        }
        const char* what = !now ? " is gone" : !expected ? " appeared" : " differs";
        Find("application load", path + what +
                                     (IsApplicationFile(path) ? " from what the application held"
                                                              : ", which the load does not hold"));
    }
    Say(std::to_string(changed) + " files changed");
}

// What a kill breaks off. Each is something the frame writes to its drives.
enum class Writer
{
    Register,
    Effect,
    Load,
    Store
};

void ShowSweepRun::KillStep(const Step& step)
{
    RunSeconds(2);
    CheckAfterStep();
    if (m_finding) {
        return;
    }
    const std::map<std::string, std::string> before = StoredFiles();
    const std::optional<std::string> lastRun = LastRunEnvironment();
    TestPanel& who = Operator(step);
    auto writer = static_cast<Writer>(step.r[2] % 4);
    if (writer == Writer::Load && m_shelf.empty()) {
        writer = Writer::Store;
    }

    std::set<std::string> named;
    std::set<std::string> edited;
    // Whatever the step writes, a memory's recall that was waiting (for a trigger, a clock, a tally) may land
    // in its fields on any bank: it ends the edit there and saves the effect under edit first. Its file is
    // then written anew, or goes if the effect has no keyframes left; a file of an effect that still has them
    // stays.
    const std::set<std::string> savedByARecall = EditedEffectFiles({Cd::PP, Cd::ME1, Cd::ME2, Cd::ME3});
    const std::set<std::string> emptiedByARecall =
        EditedEffectFiles({Cd::PP, Cd::ME1, Cd::ME2, Cd::ME3}, true);
    std::uint8_t bank = kNoBank;
    int reg = -1;
    std::optional<test::TftpPeer> server;
    switch (writer) {
    case Writer::Register:
        bank = Bank(step);
        reg = Register(bank, step.r[3], true);
        Say("store of register " + std::to_string(reg) + " on bank " + Hex(bank));
        named.insert(RegisterFile(bank, reg).substr(Root().size() + 1));
        who.Event(Memo(bank, MemoKeyword::StoreSnapshot), reg, 0xFE, 0xFF);
        break;
    case Writer::Effect: {
        const auto effect = static_cast<int>(1 + step.r[3] % 4);
        Say("store of effect " + std::to_string(effect));
        named.insert(EffectFile(Cd::ME1, effect));
        edited = EditedEffectFiles({Cd::ME1});
        who.Set(Master(TEMasterKeyword::Store), static_cast<std::uint8_t>(effect));
        break;
    }
    case Writer::Load:
        Say("load");
        edited = EditedEffectFiles({Cd::PP, Cd::ME1, Cd::ME2, Cd::ME3});
        server.emplace(kServerAddress);
        break;
    case Writer::Store:
        Say("application store");
        server.emplace(kServerAddress);
        break;
    }
    if (server) {
        server->holdNamesWith = kHeldFiles[step.r[7] % std::size(kHeldFiles)];
        if (!server->holdNamesWith.empty()) {
            Say("the server holds back " + server->holdNamesWith);
        }
    }
    if (writer == Writer::Store) {
        PointAtServer(who);
        who.Set(kStoreApplication, who.Address(), 0);
    }
    // A store or a save is written within a few fields; a load or a store of the application takes a few
    // seconds.
    const bool whole = writer == Writer::Load || writer == Writer::Store;
    const int fields = step.r[4] % 4 == 0 ? 0 : static_cast<int>(step.r[5] % (whole ? 300 : 40));
    if (writer == Writer::Load) {
        SendLoad(*server, fields);
    } else {
        RunFields(fields);
    }
    const By how = step.r[6] % 2 == 0 ? By::PowerCycle : By::Reset;
    Say("power cut after " + std::to_string(fields) + " fields" + (how == By::Reset ? ", reset" : ""));
    Restart(how);
    CheckPool();
    server.reset();
    m_second->Forget();
    m_editor->Forget();
    ForgetAfterRestart();
    TouchedAll();
    if (whole) {
        // The next start tells of a load or store that did not finish; one that did has nothing to tell.
        std::vector<std::string> errors = TakeErrors();
        std::erase_if(errors, [](const std::string& entry) {
            return entry.find(kBrokenOff) != entry.npos || entry.find(kNotLoaded) != entry.npos;
        });
        CheckErrors(errors);
    }
    CheckErrors();

    std::map<std::string, std::string> after = StoredFiles();
    const auto isMark = [](const auto& file) { return file.first.ends_with(kBrokenOffMark); };
    if (std::ranges::any_of(after, isMark)) {
        Say("broken off");
        if (!whole) {
            Find("kill", "a power cut in the middle of the step left the mark of a broken-off load");
        }
        const std::string mark = std::ranges::find_if(after, isMark)->first;
        const bool told = RunUntil([this, &mark] { return !std::filesystem::exists(Root() + "/" + mark); },
                                   kBrokenOffToldSeconds * os::sysClkRateGet());
        if (!told) {
            Find("kill", "the mark of a broken-off load stays");
        }
        CheckErrors();
        std::erase_if(after, isMark);
    }
    for (const std::string& path : Paths(before, after)) {
        const std::optional<std::string> was = Lookup(before, path);
        const std::optional<std::string> now = Lookup(after, path);
        if (now == was) {
            continue;
        }
        // A load may have brought each application file in its stored form, or not yet.
        if (writer == Writer::Load && IsApplicationFile(path) &&
            (HeldByTheApplication(path, now) || RepairedByTheLoad(path, now))) {
            continue;
        }
        // What the step wrote may have changed, but not gone; an edited effect that ended empty goes.
        if ((named.contains(path) && now) || edited.contains(path) ||
            (savedByARecall.contains(path) && (now || emptiedByARecall.contains(path)))) {
            continue;
        }
        if (MovedToFlash(path, now, lastRun)) {
            continue;
        }
        const char* what = !now ? " is gone" : !was ? " appeared" : " changed";
        Find("kill", path + what + " after a power cut in the middle of the step");
    }
    // A register that the store wrote anew must be whole: its recall finds nothing damaged.
    if (writer == Writer::Register && Lookup(after, *named.begin()) != Lookup(before, *named.begin())) {
        who.Event(Memo(bank, MemoKeyword::RecallSnapshot), reg, 0xFE, 0xFF);
        RunFields(3);
        CheckErrors();
    }
}

}  // namespace mixer::show
