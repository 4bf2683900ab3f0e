// One session with a video server in the Odetics dialect: speeds, the status that goes to the host, clip
// selection and the clip list. Runs in the interface's task, except for the shell's Test.
#pragma once

#include "platform/io/stream.h"
#include "plugins/video_server/odectics_base.h"
#include "plugins/video_server/option_handlers.h"

namespace vsrv {

class COdetics : public COdecticsBase
{
public:
    const char* GetName() const override { return "COdetics"; }
    RetVal MsgFromHost(ByteSpan data) override;
    RetVal MsgFromPort(ByteSpan data) override;

    void OdeticsOptionChanged();

    // The body of the shell command OdeticsTest, which explains the commands.
    void Test(int command, std::string_view name, int duration);

protected:
    static constexpr std::size_t kShortIdSize = 8;
    static constexpr std::size_t kMaxIdSize = 96;

    struct Clip
    {
        Bytes id;
        Bytes inPoint;  // empty while not set
        Bytes outPoint;
    };

    struct ListEntry
    {
        Bytes id;
        Timecode duration{};
    };

    CProtocolOptionsHandler& OptionHandler() override { return m_optionHandler; }

    // Where the dialects differ.
    virtual Bytes ClipIdOf(ByteSpan name) const { return ShortId(name); }
    virtual void StartFileID(ByteSpan name);
    virtual void InPreset();
    virtual void OutPreset();
    virtual void GetFirstFileID();
    virtual void GetNextID();
    virtual bool GetDuration(ByteSpan id);  // false if the dialect cannot ask for this one
    virtual void IDfromServer(ByteSpan data, std::uint8_t count);
    virtual void DurationFromServer(std::optional<ByteSpan> data);  // nothing: the server has no durations
    virtual bool ListMessageHasRoomFor(ByteSpan id) const;
    virtual void TimecodeModePreset(std::uint8_t /*mode*/) {}

    static Bytes ShortId(ByteSpan name);
    static void TraceClips(const std::string& text);
    void SelectByPresets(ByteSpan name);
    // The host asks for one clip's duration; the answer names the clip as the host did.
    void RequestDuration(ByteSpan name);
    void TakeListId(ByteSpan id);
    void TakeDuration(std::optional<ByteSpan> timecode);

    Clip m_startClip{Bytes(kShortIdSize, '?'), {}, {}};
    bool m_cueRequested = false;
    bool m_showDurations = false;
    std::vector<ListEntry> m_list;  // not yet sent to the host

private:
    using DeviceFlags = std::array<std::uint8_t, 8>;

    enum class Preset
    {
        In,
        Out,
        PreviewIn,
        PreviewOut
    };

    // Transport and status.
    bool ExecuteCommand(Letter letter, ByteReader arguments) override;
    void Stop() override;
    void Shuttle(const HostSpeed& speed) override;
    void Variable(const HostSpeed& speed) override;
    bool DeviceFollowsCommands() const override;
    void TmcStatusToHost() override;
    void HandleNotice(ByteReader notice);
    void NoClipData(const Command& question);
    void GiveUpClipQuestions();
    void HandleSenseReturn(ByteSpan message);
    void TcToHost();
    void StatusUpdate(bool force);
    void VtrStatusToHost(bool force);
    Letter StateOfDevice();
    bool HidesStop();
    void ReportState(Letter state);
    void FollowClipProgress();

    // Clips and the list.
    void HandleClipReturn(ByteSpan message);
    void StartFileIDAndCue(ByteSpan name);
    void ReportLastSelectedID();
    void AutoMode(bool on);
    void AutoSkip();
    void PresetStartClip();
    void PvwInPreset();
    void PvwOutPreset();
    void ResetPreset(Preset preset);
    void RecordCueID();
    void BeginListTransfer();
    void EndListTransfer();
    void StoreListEntry(ListEntry entry);
    void SendFileListToHost();

    // Only the shell opens a playlist or records.
    void ProcessPlaylist(std::string_view fileName);
    bool ReadNextID(Clip& clip);
    void ContinuePlaylist();
    void ClosePlaylist() { m_playlist.reset(); }
    void RecordFile(ByteSpan name, int duration);
    void RunTest(int command, std::string_view name, int duration);
    void ShowStatus() const;

    COdeticsOptionHandler m_optionHandler{*this};

    DeviceReadings m_device;
    HostSpeed m_speed{};
    int m_checksumErrors = 0;
    bool m_forceReport = true;
    DeviceFlags m_reportedFlags{};
    Letter m_reportedState = Letter::None;
    bool m_cueComplete = false;
    bool m_previewLoaded = false;

    bool m_listRunning = false;
    bool m_listTrace = false;
    int m_listTotal = 0;
    std::optional<Bytes> m_awaitingDuration;  // the clip whose duration has been asked for
    std::optional<Bytes> m_hostDuration;      // the clip whose duration the host has asked for

    Clip m_previewClip;
    os::UniqueFile m_playlist;
    std::string m_playlistName;
};

}  // namespace vsrv
