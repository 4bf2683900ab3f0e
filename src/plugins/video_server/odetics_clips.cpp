// Selecting clips, and fetching the server's list of them.
#include "framework/base/platform.h"
#include "plugins/common/host_data.h"
#include "plugins/video_server/odetics.h"

#include <algorithm>
#include <utility>

namespace vsrv {
namespace {

constexpr std::uint8_t kDiagClips = 0x04;

constexpr std::size_t kMaxCueUpName = 18;
constexpr std::size_t kEntriesPerMessage = 10;

// The server's answer has another value before the duration.
constexpr std::size_t kDurationOffset = 4;

}  // namespace

void COdetics::TraceClips(const std::string& text)
{
    if ((diagOut2 & kDiagClips) != 0) {
        logPrintf("%s", text.c_str());
    }
}

void COdetics::OdeticsOptionChanged()
{
    m_showDurations = m_optionHandler.OptionActive(kOptionShowDuration);
}

// A name arrives as a length byte followed by that many bytes. Ok() is checked before anything is
// done, so a command whose name is cut short changes nothing and returns false.
bool COdetics::ExecuteCommand(Letter letter, ByteReader arguments)
{
    switch (letter) {
    case Letter::ListClips:
        BeginListTransfer();
        return true;
    case Letter::SelectClip: {
        const ByteSpan name = arguments.Bytes(arguments.U8());
        if (arguments.Ok()) {
            // With the playlist still open, FollowClipProgress would start the host's clip as soon
            // as it is cued and load the next line of the file behind it.
            ClosePlaylist();
            StartFileID(name);
        }
        return arguments.Ok();
    }
    case Letter::LastSelectedClip:
        ReportLastSelectedID();
        return true;
    case Letter::Duration: {
        const ByteSpan name = arguments.Bytes(arguments.U8());
        if (arguments.Ok()) {
            RequestDuration(name);
        }
        return arguments.Ok();
    }
    default:
        return COdecticsBase::ExecuteCommand(letter, arguments);
    }
}

// Gives exactly 8 bytes: "INTERVIEW01" is cut to "INTERVIE", and "CLIP1" is filled up with three
// zero bytes.
Bytes COdetics::ShortId(ByteSpan name)
{
    Bytes id(kShortIdSize);
    std::copy_n(name.begin(), std::min(name.size(), id.size()), id.begin());
    return id;
}

void COdetics::StartFileID(ByteSpan name)
{
    if (OptionHandler().OptionActive(kOptionCueUp)) {
        StartFileIDAndCue(name);
    } else {
        SelectByPresets(name);
    }
}

void COdetics::SelectByPresets(ByteSpan name)
{
    if (name.size() > kMaxIdSize) {
        TraceClips("Odetics::StartFileID wrong ID len\n");
        return;
    }
    // Replacing the whole clip also drops the in and out points that a playlist line or a
    // recording may have left.
    m_startClip = {ClipIdOf(name), {}, {}};
    PresetStartClip();
}

void COdetics::StartFileIDAndCue(ByteSpan name)
{
    if (name.size() > kMaxCueUpName) {
        TraceClips("Odetics_B::StartFileID wrong ID len\n");
        return;
    }
    AutoMode(false);
    MsgToPort(Compose(cmd::CueUp, ShortId(name)));
    m_cueRequested = true;
}

void COdetics::ReportLastSelectedID()
{
    const Bytes& id = m_startClip.id;
    MsgToHost(Compose(HostKind::Device, Topic::Command, Letter::LastSelectedClip, id.size(), id));
}

void COdetics::PresetStartClip()
{
    AutoMode(true);
    InPreset();
    OutPreset();
}

void COdetics::AutoMode(bool on)
{
    MsgToPort(on ? cmd::AutoModeOn : cmd::AutoModeOff);
}

void COdetics::AutoSkip()
{
    MsgToPort(cmd::AutoSkip);
}

// An in point that is not set adds no bytes, so the command then carries just the id. The flag
// lets FollowClipProgress act when the server next shows that a cue is complete.
void COdetics::InPreset()
{
    MsgToPort(Compose(cmd::InPreset, m_startClip.inPoint, m_startClip.id));
    m_cueRequested = true;
}

void COdetics::OutPreset()
{
    MsgToPort(Compose(cmd::OutPreset, m_startClip.outPoint));
}

void COdetics::PvwInPreset()
{
    MsgToPort(Compose(cmd::PreviewInPreset, m_previewClip.inPoint, ShortId(m_previewClip.id)));
}

void COdetics::PvwOutPreset()
{
    MsgToPort(Compose(cmd::PreviewOutPreset, m_previewClip.outPoint));
}

void COdetics::ResetPreset(Preset preset)
{
    // Indexed by Preset, so both must keep the same order: Preset::Out is 1 and picks OutReset.
    constexpr Command commands[] = {cmd::InReset, cmd::OutReset, cmd::PreviewInReset, cmd::PreviewOutReset};
    MsgToPort(commands[static_cast<int>(preset)]);
}

void COdetics::RecordCueID()
{
    // An id of any other length is replaced by 8 zero bytes. Such a cue does not raise the request
    // flag, but a request that is already pending stays.
    const bool named = m_startClip.id.size() == kShortIdSize;
    MsgToPort(Compose(cmd::RecordCue, named ? m_startClip.id : ShortId({})));
    m_cueRequested = m_cueRequested || named;
}

// Drops whatever an earlier transfer or question has left. As RequestDuration refuses while a list
// runs, m_hostDuration and m_awaitingDuration are never both set, and TakeDuration can tell whose
// answer it holds.
void COdetics::BeginListTransfer()
{
    m_listRunning = true;
    m_listTotal = 0;
    m_list.clear();
    m_awaitingDuration.reset();
    m_hostDuration.reset();
    GetFirstFileID();
}

void COdetics::EndListTransfer()
{
    if (m_listTrace) {
        os::printf("\n ID Transfer done %d IDs\n", m_listTotal);
    }
    // Must be cleared before the last message is built: SendFileListToHost puts the flag into it,
    // and false there marks the end of the list.
    m_listRunning = false;
    m_listTrace = false;
    m_awaitingDuration.reset();
    SendFileListToHost();
}

void COdetics::GetFirstFileID()
{
    MsgToPort(cmd::ListFirstId);
}

void COdetics::GetNextID()
{
    MsgToPort(cmd::ListNextId);
}

bool COdetics::GetDuration(ByteSpan id)
{
    if (id.size() != kShortIdSize) {
        return false;
    }
    MsgToPort(Compose(cmd::Duration, id));
    return true;
}

// A list transfer asks for durations of its own, so the host's question waits for none.
void COdetics::RequestDuration(ByteSpan name)
{
    if (m_listRunning || name.size() > kMaxIdSize) {
        TraceClips("Odetics::RequestDuration refused\n");
        return;
    }
    if (GetDuration(ClipIdOf(name))) {
        // Set only once the question is out, so that no clip waits for an answer that was never
        // asked for. The copy keeps the name as the host gave it, which the id sent to the server
        // may have shortened.
        m_hostDuration = Compose(name);
    }
}

// An answer that was still on its way when the transfer was stopped must not start it again.
void COdetics::HandleClipReturn(ByteSpan message)
{
    if (!m_listRunning && !m_hostDuration) {
        return;
    }
    switch (static_cast<ClipReturn>(message[1])) {
    case ClipReturn::FirstId:
    case ClipReturn::NextId:
        if (!m_listRunning) {
            break;
        }
        if (const std::uint8_t count = CountOf(message.front()); count != 0) {
            IDfromServer(DataOf(message), count);
        } else {
            EndListTransfer();
        }
        break;
    case ClipReturn::Duration:
    case ClipReturn::AmpDuration:
        DurationFromServer(DataOf(message));
        break;
    }
}

void COdetics::IDfromServer(ByteSpan data, std::uint8_t count)
{
    TakeListId(data.first(std::min<std::size_t>(count, data.size())));
}

// Room is made before the id is added. With this class's limit of 10, a list of 23 clips goes out
// as 10 and 10 entries with the running flag set, then 3 with it cleared; a list of exactly 10
// takes one message.
void COdetics::TakeListId(ByteSpan id)
{
    id = id.first(std::min(id.size(), kMaxIdSize));
    if (!ListMessageHasRoomFor(id)) {
        SendFileListToHost();
    }
    if (m_showDurations && GetDuration(id)) {
        m_awaitingDuration = Compose(id);
    } else {
        StoreListEntry({Compose(id)});
    }
}

bool COdetics::ListMessageHasRoomFor(ByteSpan) const
{
    return m_list.size() < kEntriesPerMessage;
}

// Of 8 data bytes, the first 4 are skipped and bytes 4 to 7 are read as the duration. Shorter data
// leaves an empty span, not an error.
void COdetics::DurationFromServer(std::optional<ByteSpan> data)
{
    if (data) {
        data = data->subspan(std::min(data->size(), kDurationOffset));
    }
    TakeDuration(data);
}

// A timecode that is cut short counts as 0. A server that refuses the host's question leaves it unanswered.
void COdetics::TakeDuration(std::optional<ByteSpan> timecode)
{
    if (m_hostDuration) {
        const Bytes name = *std::exchange(m_hostDuration, std::nullopt);
        if (timecode) {
            const Timecode duration = WithoutFlags(ByteReader(*timecode).Read<Timecode>());
            MsgToHost(
                Compose(HostKind::Device, Topic::Command, Letter::Duration, name.size(), name, duration));
        }
        return;
    }
    if (!m_awaitingDuration) {
        return;
    }
    ListEntry entry{*std::exchange(m_awaitingDuration, std::nullopt)};
    if (timecode) {
        entry.duration = WithoutFlags(ByteReader(*timecode).Read<Timecode>());
    } else {
        // One refusal ends the duration questions for the rest of this list and for later lists,
        // until OdeticsOptionChanged reads the option again. The clip itself is still listed, with
        // duration 0.
        m_showDurations = false;
    }
    StoreListEntry(std::move(entry));
}

// The next id is requested only after this one is stored, and with durations shown that is after
// the duration has come in. So the transfer has one question open at a time.
void COdetics::StoreListEntry(ListEntry entry)
{
    ++m_listTotal;
    if (m_listTrace) {
        os::printf("\n%4d %s", m_listTotal, std::string(entry.id.begin(), entry.id.end()).c_str());
    }
    m_list.push_back(std::move(entry));
    GetNextID();
}

// Unlike the running timecodes, the host reads durations frames first.
void COdetics::SendFileListToHost()
{
    Bytes message =
        Compose(HostKind::Device, Topic::Command, Letter::ListClips, m_list.size(), m_listRunning);
    for (const ListEntry& entry : m_list) {
        Append(message, Compose(entry.id.size(), entry.id, entry.duration));
    }
    message.push_back(0);
    m_list.clear();
    MsgToHost(message);
}

}  // namespace vsrv
