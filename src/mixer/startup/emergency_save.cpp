#include "mixer/startup/emergency_save.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/shell/command.h"

#include <array>
#include <string>

namespace mixer {
namespace {

constexpr char postMortemDir[] = "/flash/pmLogs";
constexpr char stateFileName[] = "/state_mf.bin";
constexpr char appliFileName[] = "/appli_mf.bin";
constexpr char envirFileName[] = "/envir_mf.bin";
constexpr char errorBakFileName[] = "/error.bak";
constexpr char errorLogFileName[] = "/error.log";

struct SavedFile
{
    const char* description;
    const char* source;
    const char* name;
};

// The log comes last, so that its copy tells how the others went.
constexpr SavedFile kSavedFiles[] = {
    {"operational state", stateFileName, stateFileName},
    {"application state", appliFileName, appliFileName},
    {"environment state", envirFileName, envirFileName},
    {CErrorBox::kBackupFileName, CErrorBox::kBackupFileName, errorBakFileName},
    {CErrorBox::kLogFileName, CErrorBox::kLogFileName, errorLogFileName},
};

constexpr std::size_t kCopyBlockSize = 1024;

std::string PostMortemPath(const char* name)
{
    return std::string(postMortemDir) + name;
}

int ReportWriteError()
{
    os::printErr("copy: error writing file. errno %#x\n", os::errnoGet());
    return 0;
}

}  // namespace

void EmergencySave()
{
    if (!os::isDirectory(postMortemDir)) {
        os::mkdir(postMortemDir);
    }
    if (EmergencyFileAvailable()) {
        return;
    }
    for (const SavedFile& file : kSavedFiles) {
        const std::string destination = PostMortemPath(file.name);
        ERROR_LOG("saving %s to %s ...\n", file.description, destination.c_str());
        ERROR_LOG("    %d bytes copied.\n", localCopy(file.source, destination.c_str()));
    }
}

bool EmergencyFileAvailable()
{
    if (os::fileExists(PostMortemPath(stateFileName).c_str())) {
        return true;
    }
    RemoveEmergencyFiles();
    return false;
}

void RemoveEmergencyFiles()
{
    for (const SavedFile& file : kSavedFiles) {
        os::remove(PostMortemPath(file.name).c_str());
    }
}

int localCopy(const char* source, const char* destination)
{
    const os::UniqueFile input(os::fopen(source, "r"));
    if (!input) {
        os::printErr("localCopy: error reading file %s. errno %#x\n", source, os::errnoGet());
        return 0;
    }
    const os::UniqueFile output(os::fopen(destination, "w+"));
    if (!output) {
        os::printErr("localCopy: error opening file %s. errno %#x\n", destination, os::errnoGet());
        return 0;
    }

    std::array<char, kCopyBlockSize> block{};
    std::size_t total = 0;
    while (const std::size_t size = os::fread(block.data(), 1, block.size(), input.get())) {
        if (os::fwrite(block.data(), 1, size, output.get()) != size) {
            return ReportWriteError();
        }
        total += size;
    }
    return os::fflush(output.get()) == 0 ? static_cast<int>(total) : ReportWriteError();
}

SHELL_COMMAND(EmergencySave, "write the state files and error logs to /flash/pmLogs, unless a set is there");
SHELL_COMMAND(EmergencyFileAvailable, "tell whether /flash/pmLogs holds a post-mortem set");
SHELL_COMMAND(RemoveEmergencyFiles, "delete the post-mortem set, to make room for the next one");

}  // namespace mixer
