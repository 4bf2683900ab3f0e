/*
 * Gives the shell its dump, load and checksum commands for the state areas, and brings the video
 * objects in line once an area's contents were replaced. A load runs from Scan through
 * ScanContents, which stores the words, to ApplyReplacedState, which calls the client.
 * SetStateAreaClient has to come before that, as without a client the check and drive steps are
 * left out. The version check stands apart and works on one record in place.
 */
#include "mixer/storage/state/state_areas.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>

#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

StateAreaClient* s_client = nullptr;

// Printable characters and a terminator. Anything else is what some other software, or none, left behind.
std::optional<std::string> StoredVersion(std::span<const char> record)
{
    // Stops at the first character outside space to tilde. A byte above 127 ends the search
    // whether char is signed or not.
    const auto end = std::find_if(record.begin(), record.end(), [](char c) { return c < ' ' || c > '~'; });
    // The stop has to be a terminator inside the record and not its first character: an empty text
    // is refused, and so is one that fills the record to the end.
    if (end == record.begin() || end == record.end() || *end != '\0') {
        return std::nullopt;
    }
    return std::string(record.begin(), end);
}

template <typename Area>
int Print(std::uint8_t cd, std::uint8_t co)
{
    Area* const area = Area::FindInstance();
    return area != nullptr ? area->PrintContents(cd, co) : 0;
}

template <typename Area>
bool Scan(std::uint8_t cd, std::uint8_t co)
{
    Area* const area = Area::FindInstance();
    if (area == nullptr || !area->ScanContents(cd, co)) {
        return false;
    }
    const VideoLock lock;
    ApplyReplacedState(*area);
    return true;
}

template <typename Area>
int Checksum()
{
    const Area* const area = Area::FindInstance();
    if (!ASSERT(area != nullptr)) {
        return -1;
    }
    const auto bytes = area->Occupied();
    // The start value makes the sum an unsigned 32-bit one. Headers count too, and bytes that
    // changed places do not show: 1, 2 and 2, 1 both give 3.
    return static_cast<int>(std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0}));
}

int CheckState()
{
    CVideoState* const area = CVideoState::FindInstance();
    return area != nullptr ? area->CheckStateFrame() : -1;
}

}  // namespace

SHELL_COMMAND_AS("PrintVidState", &Print<CVideoState>,
                 "cd, co  dump a record of the video state (0, 0: all)");
SHELL_COMMAND_AS("PrintAppState", &Print<CApplicationState>,
                 "cd, co  dump a record of the application state");
SHELL_COMMAND_AS("PrintEnvState", &Print<CEnvironmentState>,
                 "cd, co  dump a record of the environment state");
SHELL_COMMAND_AS("PrintExtVidState", &Print<CExtendedVideoState>,
                 "cd, co  dump a record of the extended state");
SHELL_COMMAND_AS("ScanVidState", &Scan<CVideoState>, "cd, co  read a dump back into the video state");
SHELL_COMMAND_AS("ScanAppState", &Scan<CApplicationState>,
                 "cd, co  read a dump back into the application state");
SHELL_COMMAND_AS("ScanEnvState", &Scan<CEnvironmentState>,
                 "cd, co  read a dump back into the environment state");
SHELL_COMMAND_AS("ScanExtVidState", &Scan<CExtendedVideoState>,
                 "cd, co  read a dump back into the extended state");
SHELL_COMMAND_AS("ChecksumVidState", &Checksum<CVideoState>, "sum of the bytes of the video state");
SHELL_COMMAND_AS("ChecksumAppState", &Checksum<CApplicationState>,
                 "sum of the bytes of the application state");
SHELL_COMMAND_AS("ChecksumEnvState", &Checksum<CEnvironmentState>,
                 "sum of the bytes of the environment state");
SHELL_COMMAND(CheckState, "count the records of the video state; -1 for a broken chain");

int CVideoStateBase::CheckAndUpdateSwVersion(_TCmdDestObj cdco, std::string_view current)
{
    unsigned size = 0;
    char* const data = static_cast<char*>(GetDataPointer(cdco, &size));
    os::printf("\ncurrent  SwVersion = %s", std::string(current).c_str());
    if (data == nullptr) {
        os::printf("\n");
        return kOtherVersion;
    }

    const std::optional<std::string> stored = StoredVersion({data, size});
    if (stored) {
        os::printf("\nprevious SwVersion = %s", stored->c_str());
    } else {
        os::printf("\nprevious SwVersion = INVALID STRING");
    }
    os::printf("\n");

    // An empty optional equals no text, not even an empty one, so an invalid record goes on to be
    // written anew.
    if (stored == current) {
        return kSameVersion;
    }
    // One byte is kept for the terminator: a record of 128 bytes takes up to 127 characters. A
    // longer version leaves the old text in place.
    if (current.size() >= size) {
        return kVersionTooLong;
    }
    *std::copy(current.begin(), current.end(), data) = '\0';
    return kOtherVersion;
}

void SetStateAreaClient(StateAreaClient* client)
{
    s_client = client;
}

void ApplyReplacedState(const CStateArea& area)
{
    if (!ASSERT(s_client != nullptr)) {
        return;
    }
    // The application state is checked with 'O' and then 'A', the environment state with neither,
    // the others with 'O' alone. An area that does not exist gives null here, which matches no
    // area.
    if (&area != CEnvironmentState::FindInstance()) {
        s_client->CheckVideoObjects('O');
    }
    if (&area == CApplicationState::FindInstance()) {
        s_client->CheckVideoObjects('A');
    }
    s_client->SettleVideoObjects();
    s_client->DriveVideoObjects();
}

}  // namespace mixer
