/*
 * Fills the two partitions with small placeholder files, creating folders before the files in
 * them. Each file is written only if it is absent, so whatever an earlier run left there survives.
 * The device type must be settled first, because it selects the rows of the CPLD table that get an
 * image.
 */
#include "platform/sim/factory_software.h"

#include "platform/board/cpld.h"
#include "platform/board/file_lists.h"
#include "platform/board/identity.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/kernel/lifecycle.h"

#include <cerrno>

namespace os::sim {

namespace {

constexpr char kVersion[] = "1.1.0.0\r\n";
constexpr int kCpldImageIndex = 1;

constexpr const char* kBootFiles[][2] = {
    {"bootrom.sys", "stand-in boot ROM\r\n"},
    {"bootrom.ver", kVersion},
    {"kernel.sys", "stand-in kernel\r\n"},
    {"kernel.ver", kVersion},
    {"bootline.dat", "flash\r\n"},
    {"script", "# start-up script\r\n"},
    {"modules/modules.ver", kVersion},
};

// Dropping the first character for the message assumes a path with a leading slash.
void Furnish(const std::string& path, std::string_view contents)
{
    if (!fileExists(path.c_str()) && writeFile(path.c_str(), contents) != OK) {
        throw StartError("cannot write " + rootPath(path.substr(1)) + ": " + errorText(errno));
    }
}

void FurnishBootFiles(const std::string& folder)
{
    // The results are ignored because the folders may exist already; if one is really missing, the
    // first write into it throws StartError.
    os::mkdir(folder.c_str());
    os::mkdir((folder + "/modules").c_str());
    for (const auto& [name, contents] : kBootFiles) {
        Furnish(folder + "/" + name, contents);
    }
}

void FurnishCpldImages(const std::string& folder)
{
    os::mkdir(folder.c_str());
    for (const CpldRelation& row : DevBoardCPLDRelTable) {
        if (row.deviceType != sysDeviceTypeGet()) {
            continue;
        }
        // With index 1, an ident of 6182 gives the pair rb6182.001 and cs6182.001.
        const std::string number = format("%04d.%03d", row.cpldIdent, kCpldImageIndex);
        const std::string image = folder + "/rb" + number;
        Furnish(image, "stand-in CPLD image " + number + "\r\n");
        // The sum is read back from the image on disk, so the image has to be furnished first, and
        // an image that was already there gets its own sum.
        Furnish(folder + "/cs" + number, format("%d\r\n", sysFilesumGet(image.c_str())));
    }
}

}  // namespace

// A failed write ends the work but leaves the earlier files, and a later call adds only those
// still missing.
void FurnishFactorySoftware(const std::string& applicationPartition, const std::string& bootPartition)
{
    FurnishBootFiles(bootPartition);
    FurnishBootFiles(applicationPartition + "/boot");
    FurnishCpldImages(applicationPartition + "/firmware");
    Furnish(applicationPartition + "/install.sys", kVersion);
    Furnish(applicationPartition + "/version.txt", "Frame software 1.0\r\n");
}

}  // namespace os::sim
