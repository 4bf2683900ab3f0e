// Updating the boards' CPLDs from the images in a partition's "firmware" folder, or only finding out whether
// that is due. An image "rb<identity>.<index>" has its checksum in "cs<identity>.<index>".
#include "installer/slave.h"

#include "platform/board/cpld.h"
#include "platform/board/file_lists.h"
#include "platform/board/identity.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "platform/loader/loader.h"

#include <strings.h>

namespace installer {

namespace {

constexpr int kMaxBoards = 6;
constexpr int kRackTypesWithoutUpdate[] = {0x10, 0x11};

// Image indexes come in families of a hundred; a board takes only images of its own family.
constexpr std::uint16_t kFamilySize = 100;
constexpr std::uint16_t kLastIndex = 999;
constexpr std::uint16_t kPrototypeMark = 666;
constexpr std::uint16_t kBlankIndex = 0xFFFF;

// Later revisions of the backplane bridge need the variant "ba".
constexpr int kLastPlainBridgeRevision = 0xB9;

constexpr int kProgressPriority = 198;
constexpr int kProgressStackSize = 4000;
constexpr int kProgressComplete = 100;
constexpr int kProgressEnded = -1;

template <class Function>
Function* FindFunction(const char* name)
{
    void* address = nullptr;
    return os::symFindByName(os::sysSymTbl, name, &address) == os::OK ? reinterpret_cast<Function*>(address)
                                                                      : nullptr;
}

const char* TextOf(ECPLDUpdateType type)
{
    switch (type) {
    case ECPLDUpdateType::None:
        return "no update\n";
    case ECPLDUpdateType::WithoutRisk:
        return "without risk\n";
    case ECPLDUpdateType::Doubtful:
        return "doubtful\n";
    }
    return "unknown\n";
}

std::uint16_t FamilyOf(std::uint16_t minIndex)
{
    return minIndex > kLastIndex ? 0 : minIndex - minIndex % kFamilySize;
}

// The index of the first plain image of that family in the folder.
std::optional<std::uint16_t> CPLDReadFileVersion(const std::string& folder, std::uint16_t cpldIdent,
                                                 std::uint16_t family)
{
    for (const std::string& name : os::listDirectory(os::format("%s/firmware", folder.c_str()).c_str())) {
        for (std::uint16_t index = family; index < family + kFamilySize; ++index) {
            if (::strcasecmp(name.c_str(), os::format("rb%04d.%03d", cpldIdent, index).c_str()) == 0) {
                return index;
            }
        }
    }
    return std::nullopt;
}

const char* ImageVariant(const BoardPlan& plan)
{
    if (plan.baAllowed && os::PlxDevice.revision > kLastPlainBridgeRevision) {
        return "ba";
    }
    std::uint16_t firstBoard = 0;
    const bool selected =
        plan.bSelector != 0 && sysHWVersionIdentGet(0, &firstBoard) == os::OK && firstBoard == plan.bSelector;
    return selected ? "b" : "";
}

bool WriteRecordField(int board, os::STATUS (*write)(int, std::uint16_t), const char* label,
                      std::uint16_t value)
{
    if (write(board, value) != os::OK) {
        return false;
    }
    os::printf("i2c-eeprom of board %d updated (%s: %d)\n", board, label, value);
    return true;
}

bool CPLDEepromUpdate(int board, const BoardPlan& plan, std::uint16_t imageIndex, std::uint16_t minIndex)
{
    if (plan.identityChanged &&
        !(WriteRecordField(board, sysHWVersionIdentSet, "hwIdent", plan.identity.hardware) &&
          WriteRecordField(board, sysCPLDSWIdentSet, "swIdent", plan.identity.cpld))) {
        return false;
    }
    if (!WriteRecordField(board, sysCPLDSWIndexSet, "swIndex", imageIndex)) {
        return false;
    }
    const std::uint16_t family = FamilyOf(minIndex);
    return family == minIndex || WriteRecordField(board, sysCPLDMinSWIndexSet, "minSWIndex", family);
}

}  // namespace

CSlave::CpldOutcome CSlave::CPLDUpdate(const std::string& folder, CpldMode mode)
{
    for (const int rackType : kRackTypesWithoutUpdate) {
        if (os::sysRackTypeGet() == rackType) {
            return {};
        }
    }
    const int deviceType = os::sysDeviceTypeGet();
    if (!isDeviceKnown(deviceType)) {
        os::printf("CSlave::UpdateCPLD: unknown device type %04x\n", deviceType);
        return {kCpldRecordError};
    }

    CpldOutcome outcome;
    for (int board = 0; board < kMaxBoards; ++board) {
        if (isBoardKnown(deviceType, board) && !CPLDUpdateBoard(folder, board, mode, outcome)) {
            break;
        }
    }
    return outcome;
}

// False when the remaining boards are to be left alone.
bool CSlave::CPLDUpdateBoard(const std::string& folder, int board, CpldMode mode, CpldOutcome& outcome)
{
    const auto endWith = [&outcome](int result) {
        outcome.result = result;
        return false;
    };

    BoardIdentity found;
    sysHWVersionIdentGet(board, &found.hardware);
    if (sysCPLDSWIdentGet(board, &found.cpld) != os::OK) {
        return endWith(kCpldRecordError);
    }
    const BoardPlan plan = checkUpdateType(os::sysDeviceTypeGet(), board, found);
    os::printf("\nUpdating board %d: update type: ", board);
    os::print(mode == CpldMode::Force ? "update was forced!\n" : TextOf(plan.type));

    std::uint16_t programmed = 0;
    std::uint16_t minIndex = 0;
    if (sysCPLDSWIndexGet(board, &programmed) != os::OK || programmed == kBlankIndex) {
        programmed = 0;
    }
    if (sysCPLDMinSWIndexGet(board, &minIndex) != os::OK) {
        return endWith(kCpldRecordError);
    }
    if (minIndex == kPrototypeMark) {
        os::printf("CSlave::UpdateCPLD: no update for MERLO prototypes\n");
        outcome.pending = ECPLDUpdateType::None;
        return endWith(kCpldOk);
    }

    const std::optional<std::uint16_t> index =
        CPLDReadFileVersion(folder, plan.identity.cpld, FamilyOf(minIndex));
    if (!index) {
        os::printf("CSlave::UpdateCPLD: CPLD file rb%04d.xxx not found\n", plan.identity.cpld);
        return endWith(kCpldNoImage);
    }
    os::printf("CPLD file rb%04d.%03d found\n", plan.identity.cpld, *index);

    const bool needed = mode == CpldMode::Force || plan.identityChanged || *index > programmed;
    if (mode == CpldMode::CheckOnly) {
        if (needed) {
            outcome.pending = plan.type;
        }
        return true;
    }
    if (!needed) {
        os::printf("CSlave::UpdateCPLD: no update necessary\n");
        return true;
    }
    if (const int result = CPLDDoUpdate(folder, plan, *index); result != kCpldOk) {
        return endWith(result);
    }
    return CPLDEepromUpdate(board, plan, *index, minIndex) || endWith(kCpldRecordError);
}

int CSlave::CPLDDoUpdate(const std::string& folder, const BoardPlan& plan, std::uint16_t imageIndex)
{
    const std::string number = os::format("%04d%s.%03d", plan.identity.cpld, ImageVariant(plan), imageIndex);
    const std::string imagePath = os::format("%s/firmware/rb%s", folder.c_str(), number.c_str());
    const std::string checksumPath = os::format("%s/firmware/cs%s", folder.c_str(), number.c_str());

    const int sum = os::sysFilesumGet(imagePath.c_str());
    if (sum <= 0) {
        return kCpldNoImage;
    }
    if (sum != os::sysCSGet(checksumPath.c_str())) {
        return kCpldBadChecksum;
    }

    m_cpldImageName = "rb" + number;
    const int result = CPLDProgram(imagePath);
    m_cpldImageName.clear();
    return result;
}

int CSlave::CPLDProgram(const std::string& imagePath)
{
    // The module may be there from an earlier board.
    if (os::sysModuleLoad(os::kCpldProgrammingModule) != os::OK) {
        os::printf("ERROR: loading CPLD programming module failed\n");
    }
    const auto program = FindFunction<int(const char*)>("svfProgramCPLD");
    if (program == nullptr) {
        os::printf("ERROR: symbol \"svfProgramCPLD\" not found\n");
        return kCpldNoProgrammer;
    }

    // The second lets every access to the boards that has begun come to its end.
    os::sysPlxIRDisable();
    os::HWAccessForbidden = 1;
    os::taskDelay(os::sysClkRateGet());

    CPLDSpawnProgressTask();
    os::printf("updating CPLD (%s) ...\n", imagePath.c_str());
    const int result = program(imagePath.c_str());
    m_cpldProgressRuns = false;

    os::HWAccessForbidden = 0;
    os::sysPlxIREnable();
    return result;
}

void CSlave::CPLDSpawnProgressTask()
{
    if (os::taskSpawn(kProgressTask, kProgressPriority, 0, kProgressStackSize, &CSlave::CPLDProgressTask,
                      this) == os::ERROR) {
        os::printf("(CSlave::CPLDSpawnProgressTask) ERROR: taskSpawn '%s' failed.\n", kProgressTask);
    }
}

void CSlave::CPLDProgressTask()
{
    const auto getProgress = FindFunction<int()>("svfGetProgress");
    if (getProgress == nullptr) {
        os::printf("(CSlave::CPLDProgressTask) ERROR: vcfGetPLDProgress() not found.\n");
        return;
    }

    m_cpldProgressRuns = true;
    int progress = 0;
    do {
        progress = getProgress();
        SendInfo(nullptr, Info::CpldProgress, progress, 0, m_cpldImageName);
        os::taskDelay(os::sysClkRateGet() / 2);
    } while (progress < kProgressComplete && m_cpldProgressRuns);
    SendInfo(nullptr, Info::CpldProgress, kProgressEnded);
}

}  // namespace installer
