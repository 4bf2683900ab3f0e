// Trying a server out from the shell: single clips, recording, and playlists. A playlist is a text file with
// one clip to a line: its name, and optionally an in point and an out point in hexadecimal, as 01020304.
#include "framework/base/platform.h"
#include "plugins/video_server/odetics.h"

#include <utility>

namespace vsrv {
namespace {

// These are the numbers typed at the shell, so their order must match kTestHelp. Any other number,
// such as 0, prints the help.
enum TestCommand
{
    kShowState = 1,
    kListClips,
    kSelectStartClip,
    kSelectPreviewClip,
    kRecordClip,
    kPlayList,
    kSkipClip,
    kClosePlaylist,
    kAutoMode,
};

constexpr const char* kTestHelp =
    "OdeticsTest slot, command, \"name\", duration\n"
    "  1  show the state\n"
    "  2  list the clips\n"
    "  3  select the start clip \"name\"\n"
    "  4  select the preview clip \"name\"\n"
    "  5  cue to record \"name\", for the duration (0xHHMMSSFF) if there is one\n"
    "  6  play the playlist in the file \"name\"\n"
    "  7  skip to the preview clip\n"
    "  8  close the playlist\n"
    "  9  auto mode on (duration 1) or off (0)\n";

constexpr std::uint8_t kAllTraces = 0xFF;
constexpr std::size_t kMaxPlaylistName = 79;

// No frame number has this value, so it stands for "no point".
constexpr std::uint8_t kPointNotSet = 0xFF;

// The front byte is taken as the frame number. A value with 0xFF there gives an empty point, which
// adds no bytes to a preset command.
Bytes PointOf(std::uint32_t timecode)
{
    return BytesOf(timecode).front() == kPointNotSet ? Bytes() : Compose(BytesOf(timecode));
}

// The text stops at the first zero byte, while the length and the hex dump also show the padding:
// a short id made from "CLIP1" prints five letters but eight hex pairs.
void ShowId(const char* label, const Bytes& id)
{
    os::printf("\n%s: len=%d, name=%s 0x ", label, static_cast<int>(id.size()),
               std::string(id.begin(), id.end()).c_str());
    for (const std::uint8_t byte : id) {
        os::printf("%02X ", byte);
    }
}

void SetTraceSwitch(std::uint8_t& traceSwitch, std::uint8_t bits)
{
    os::print("\nbit0...3 = level 0..15; bit7 = tick outputs; bit6 = complete status outputs\n");
    traceSwitch = bits;
}

void SetOdecticsDiag(std::uint8_t bits)
{
    SetTraceSwitch(diagOut1, bits);
}
SHELL_COMMAND(SetOdecticsDiag,
              "bits  log video-server messages: 1 from the host, 2 to the port, 8 to the host");

void SetOdeDiag(std::uint8_t bits)
{
    SetTraceSwitch(diagOut2, bits);
}
SHELL_COMMAND(SetOdeDiag,
              "bits  log video-server messages: 1 from the host, 4 from the port; 0x80 alone times");

int OdeticsTest(int slot, int command, const char* name, int duration)
{
    // A slot outside 0 to 3, an empty slot and a session of another class all end in "no object
    // found".
    const bool isSlot = slot >= 0 && slot < COdecticsBase::kMaxInstances;
    auto* object = isSlot ? dynamic_cast<COdetics*>(COdecticsBase::m_allInstances[slot]) : nullptr;
    if (object == nullptr) {
        os::print("no object found.\n");
        return kFailed;
    }
    // The interface's task must not change or delete the object meanwhile.
    const os::TaskLockGuard lock;
    object->Test(command, name != nullptr ? name : "", duration);
    return kOk;
}
SHELL_COMMAND(OdeticsTest, "slot, command, \"name\", duration  try a video server out; command 0 explains");

}  // namespace

// Turns all traces on while the command runs and then restores both switches. Answers that reach
// MsgFromPort later are logged by the restored settings.
void COdetics::Test(int command, std::string_view name, int duration)
{
    const std::uint8_t baseTraces = std::exchange(diagOut1, kAllTraces);
    const std::uint8_t ownTraces = std::exchange(diagOut2, kAllTraces);
    RunTest(command, name, duration);
    diagOut1 = baseTraces;
    diagOut2 = ownTraces;
}

void COdetics::RunTest(int command, std::string_view name, int duration)
{
    switch (command) {
    case kShowState:
        ShowStatus();
        break;
    case kListClips:
        // The ids come in through MsgFromPort, after Test has restored the switches, so printing
        // them needs a flag of its own. EndListTransfer clears it.
        m_listTrace = true;
        BeginListTransfer();
        break;
    case kSelectStartClip:
        StartFileID(Compose(name));
        break;
    case kSelectPreviewClip:
        m_previewClip = {ClipIdOf(Compose(name.substr(0, kMaxIdSize))), {}, {}};
        PvwInPreset();
        PvwOutPreset();
        break;
    case kRecordClip:
        RecordFile(Compose(name), duration);
        break;
    case kPlayList:
        ProcessPlaylist(name);
        break;
    case kSkipClip:
        AutoSkip();
        break;
    case kClosePlaylist:
        ClosePlaylist();
        break;
    case kAutoMode:
        AutoMode(duration != 0);
        break;
    default:
        os::print(kTestHelp);
        break;
    }
}

void COdetics::ShowStatus() const
{
    m_device.Show();
    ShowId("startID", m_startClip.id);
    ShowId("previewID", m_previewClip.id);
    // Prints 0 while a playlist is open and -1 otherwise. The name stays after closing, so it can
    // belong to a playlist that has ended.
    os::printf("\nprocessingList=%d(name=%s), cueing=%d", m_playlist ? 0 : -1, m_playlistName.c_str(),
               m_cueRequested);
    os::printf("\n%s, checksum errors: %d\n", GetName(), m_checksumErrors);
}

// The duration serves as the out point: 0x00010000 stops the recording at one minute. With 0, a
// negative value or a frame byte of 0xFF there is no out point, and the server's out preset is
// reset so that an earlier one does not apply.
void COdetics::RecordFile(ByteSpan name, int duration)
{
    m_startClip = {ShortId(name), {}, duration > 0 ? PointOf(static_cast<std::uint32_t>(duration)) : Bytes()};
    AutoMode(true);
    RecordCueID();
    if (m_startClip.outPoint.empty()) {
        ResetPreset(Preset::Out);
    } else {
        OutPreset();
    }
}

// The first clip becomes the start clip; FollowClipProgress loads the second as preview once the
// first is cued. If the file cannot be opened or names no clip, nothing is sent and the trace
// shows -1.
void COdetics::ProcessPlaylist(std::string_view fileName)
{
    m_playlistName = fileName.substr(0, kMaxPlaylistName);
    m_playlist.reset(os::fopen(m_playlistName.c_str(), "r"));
    if (ReadNextID(m_startClip)) {
        PresetStartClip();
    }
    TraceClips(os::format("%s %s=%d\n", "ProcessPlaylist", m_playlistName.c_str(), m_playlist ? 0 : -1));
}

// Closes the playlist at its end. Empty lines are skipped.
bool COdetics::ReadNextID(Clip& clip)
{
    std::array<char, 256> line{};
    while (m_playlist && os::fgets(line.data(), line.size(), m_playlist.get()) != nullptr) {
        std::array<char, 256> name{};
        unsigned inPoint = kPointNotSet;
        unsigned outPoint = kPointNotSet;
        // The result counts the fields read: 1 for a name alone, 3 with both points, and a
        // negative value for an empty line, which leads to the next line. A missing point keeps
        // its default. The clip is written only on success, so the caller's clip survives the end
        // of the file.
        if (std::sscanf(line.data(), "%255s%x%x\n", name.data(), &inPoint, &outPoint) > 0) {
            const Bytes shortName = Compose(std::string_view(name.data()).substr(0, kShortIdSize));
            clip = {ClipIdOf(shortName), PointOf(inPoint), PointOf(outPoint)};
            return true;
        }
    }
    ClosePlaylist();
    return false;
}

void COdetics::ContinuePlaylist()
{
    if (ReadNextID(m_previewClip)) {
        PvwInPreset();
        PvwOutPreset();
    }
}

}  // namespace vsrv
