// The part of an object that makes it behave like a tape machine. A device class (a VTR session, a clip store
// channel, a memory, a transform channel, an outside DVE) inherits it beside CVideoObject, binds it to the
// TVtrCtlOperational block of its state record with Init, and forwards the device keywords 65 to 85 of its
// own table to ParseMessage. The part turns transport keywords, clip requests and the tape motion of
// sequences and timelines into the Drive operations that each device class implements, and answers with the
// status that the device class writes into the block. Answers and feedback go out under the owner's address.
//
// Init has the part hear SystemEvent::PanelInNormalOperation (InitCP) and every field (JogTout) itself, so
// that no device class can leave a jog running or a new panel without the marks; an owner that also calls
// JogTout from its own field work does no harm, as a jog counts down once a field.
// Everything runs under the video-object lock.
#pragma once

#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/core/objects/keyword_table.h"
#include "mixer/transport/vtr_clip_info.h"
#include "mixer/transport/vtr_ctl_operational.h"
#include "mixer/transport/vtr_ifc.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace mixer {

class CEventManager;
class CVideoObject;

class CWuvVtrDev : public CVtrIfc
{
public:
    // What SaveExtra writes: the validity and the time of each mark.
    static constexpr int kMarkRecordSize = 10;

    CWuvVtrDev(CVideoObject& owner, std::uint8_t deviceIndex);
    virtual ~CWuvVtrDev();
    CWuvVtrDev(const CWuvVtrDev&) = delete;
    CWuvVtrDev& operator=(const CWuvVtrDev&) = delete;

    // Binds the block and the address, and starts hearing the panels' start and the fields. A restarted
    // device starts stopped and unconnected. False without a block.
    bool Init(TVtrCtlOperational* block, _TCmdDestObj cmdDest);

    // The device keywords 0 to 85; the part ignores any higher one.
    void ParseMessage(CVideoObjectMsg& msg);
    void KwDefault(CVideoObjectMsg& msg);

    // Puts rows for the device keywords, up to `last`, into an owner's table, each naming the owner's handler
    // that passes the message on to ParseMessage. The keywords of `operational` (bit n for keyword 65 + n)
    // count as operational settings, the others as none.
    template <typename Owner>
    static constexpr void
    AddDeviceKeywords(KeywordTable<Owner>& table, void (Owner::*forward)(CVideoObjectMsg&),
                      std::uint8_t last = kLastVtrKeyword, std::uint32_t operational = kAllDeviceKeywords);
    static constexpr std::uint32_t kAllDeviceKeywords = 0xFFFFFFFF;
    static constexpr std::uint32_t DeviceKeywordBit(VtrKeyword keyword)
    {
        return 1U << (static_cast<std::uint8_t>(keyword) - kFirstVtrKeyword);
    }

    // The device's lever, for an owner whose own lever keyword is handed over to it.
    void HandleTBar(CVideoObjectMsg& msg) { KwTBar(msg); }

    // For SystemEvent::PanelInNormalOperation: a new panel hears the goto and the marks.
    void InitCP();
    // Every field: an idle jog stops a few fields after the last track-ball movement. A second call in the
    // same field does nothing.
    void JogTout();

    // A lever value as a speed. Mode 6 is the shuttle lever, 7 the track ball, 8 the variable lever.
    static std::int32_t ConvSpeed(std::int16_t value, int mode);

    // Drops the flag bits of a timecode.
    static BcdTime MaskTimecode(const BcdTime& time);
    // Copies the current timecode into `out` unless `keep`, and masks `out` unless `raw`.
    void GetCurrentTimecode(bool keep, bool raw, BcdTime& out) const;

    TVtrCtlOperational* GetState() override { return ptVtrCtl; }
    const TVtrCtlOperational* GetState() const override { return ptVtrCtl; }
    std::uint8_t GetCurrentTMCStatus() const override;
    bool GetTimecode(BcdTime& out, VtrTime which, bool mask) const override;
    bool GetTimecode(TBinaryTime& out, VtrTime which) const override;
    bool HasTimecode() const override { return true; }
    void TimelineTMC(std::uint32_t command, const TBinaryTime& value) override;

    const char* GetActiveFileID() const { return m_clipName.data(); }
    bool IsFileHandling() const { return isFileHandling != 0; }
    std::uint32_t GetClipCount() const { return m_clipCount; }
    bool IsUpdating() const { return isUpdating != 0; }
    const CVTRClipInfo* GetClipInfo(int n) const;

    // The marks, as memories store them for the device.
    virtual int SaveExtra(std::span<std::uint8_t> dst);
    virtual int RecallExtra(ByteSpan src, std::uint16_t options);

    virtual std::uint8_t GetLastKeyword() const { return kLastVtrKeyword; }
    virtual const char* GetKeywordName(int /*keyword*/) const { return ""; }
    virtual bool CheckStateDataConsistence(bool /*correct*/) { return true; }

    // Prints the block, the transport internals and the clips.
    void OnShowState() const;

protected:
    // The device's protocol as a name; an empty one, or one that begins with "bvw", has no clips.
    virtual std::string_view GetProtocolType() const { return {}; }
    virtual void GetFileID() {}
    virtual void GetStartFile(std::string_view /*name*/) {}
    virtual void GetActiveFile() {}
    virtual void GetDuration(std::string_view /*name*/) {}
    virtual bool SessionIsReady(std::uint8_t /*index*/) { return true; }

    virtual void DriveStop() = 0;
    virtual void DriveStopFromTimeline() { DriveStop(); }
    virtual void DrivePause() {}
    virtual void DrivePlay() = 0;
    virtual void DriveRecord() = 0;
    virtual void DriveVariable(std::int32_t speed) = 0;
    virtual void DriveShuttle(std::int32_t speed) = 0;
    virtual void DriveJog(std::int32_t speed) = 0;
    virtual void DriveReady(std::uint8_t standby) = 0;
    virtual void DriveTargetSearch(const BcdTime& timecode) = 0;
    // +1 one frame on, -1 one frame back.
    virtual void DriveStep(std::int32_t direction) = 0;
    virtual void DriveMarkIn(const BcdTime& /*timecode*/) {}
    virtual void DriveMarkOut(const BcdTime& /*timecode*/) {}
    virtual void DriveDelayLine() {}
    virtual void DriveRecordNewClip() {}
    virtual void DriveTrimClip() {}
    virtual void DriveTrimInClip() {}
    virtual void DriveStill(std::int32_t speed) { DriveVariable(speed); }
    virtual void DriveRevPlay(std::int32_t speed) { DriveVariable(speed); }

    // For the device class: the end of a clip-list request.
    void EndFileRequest() { m_fileRequestBusy = 0; }
    bool FileRequestBusy() const { return m_fileRequestBusy != 0; }
    // The panel that made the last clip request, in network order; 0 for none.
    std::uint32_t RequesterAddress() const { return m_requesterAddr; }
    // The commanded motion that a device's report of variable speed is read against.
    bool JogActive() const { return m_jogActive != 0; }
    bool RevPlayActive() const { return m_revPlay != 0; }
    void ClearMotionFlags()
    {
        m_jogActive = 0;
        m_revPlay = 0;
    }
    std::int32_t GetSetSpeed() const { return m_setSpeed; }
    bool CueUpInProgress() const { return m_cueUp != 0; }
    void EndCueUp();
    // Stops the machine as a panel's stop does, and tells the panels; for the device's own reasons.
    void StopTransport();

    CVideoObject& m_owner;
    _TCmdDestObj m_cmdDest;
    TVtrCtlOperational* ptVtrCtl = nullptr;

private:
    using Handler = void (CWuvVtrDev::*)(CVideoObjectMsg&);
    static const std::array<Handler, kLastVtrKeyword + 1> kwFuncVtrCtl;
    static constexpr std::array<Handler, kLastVtrKeyword + 1> MakeTable();

    void KwTMC(CVideoObjectMsg& msg);
    void KwStandBy(CVideoObjectMsg& msg);
    void KwTrackBall(CVideoObjectMsg& msg);
    void KwTBar(CVideoObjectMsg& msg);
    void KwGoto(CVideoObjectMsg& msg);
    void KwInMark(CVideoObjectMsg& msg);
    void KwOutMark(CVideoObjectMsg& msg);
    void KwAutoCue(CVideoObjectMsg& msg);
    void KwVtrState(CVideoObjectMsg& msg);
    void KwGetAllFileID(CVideoObjectMsg& msg);
    void KwFileID(CVideoObjectMsg& msg);
    void KwDuration(CVideoObjectMsg& msg);
    void KwStartFile(CVideoObjectMsg& msg);
    void KwActiveFilename(CVideoObjectMsg& msg);
    void KwIsFileHandling(CVideoObjectMsg& msg);

    void RunTmc(std::uint8_t command);
    void KwMark(CVideoObjectMsg& msg, std::uint8_t& valid, BcdTime& mark);
    void StartCueUp(const BcdTime& target);
    bool ClipsAvailable() const;
    // Clips are available and the device can be asked now.
    bool ClipRequestsTaken();
    // The clip keywords answer the sender alone, with a result byte first.
    void AnswerSender(const CVideoObjectMsg& msg, std::initializer_list<ByteSpan> value);
    void MarkFeedback(const CVideoObjectMsg& msg, std::initializer_list<VtrKeyword> keywords);
    void SetFeedback(std::initializer_list<VtrKeyword> keywords);

    std::vector<CVTRClipInfo> m_clipList;
    std::array<char, 256> m_clipName{};
    std::uint8_t isFileHandling = 0;
    std::uint32_t m_clipCount = 0;
    std::uint8_t isUpdating = 0;
    std::uint8_t m_cueUp = 0;
    std::uint8_t m_jogActive = 0;
    std::uint8_t m_revPlay = 0;
    std::uint8_t m_jogTimeout = 0;
    std::uint8_t m_fileRequestBusy = 0;
    std::uint32_t m_requesterAddr = 0;
    std::uint8_t m_deviceIndex = 0;
    CEventManager* m_pEventManager = nullptr;
    std::int32_t m_setSpeed = 0;
    bool m_listening = false;
    bool m_jogCounted = false;  // the jog time-out has counted in field m_jogCountedTick
    std::uint32_t m_jogCountedTick = 0;
};

template <typename Owner>
constexpr void CWuvVtrDev::AddDeviceKeywords(KeywordTable<Owner>& table,
                                             void (Owner::*forward)(CVideoObjectMsg&), std::uint8_t last,
                                             std::uint32_t operational)
{
    for (int keyword = kFirstVtrKeyword; keyword <= last; ++keyword) {
        const bool kept = (operational >> (keyword - kFirstVtrKeyword) & 1U) != 0;
        table.Add({static_cast<std::uint8_t>(keyword), kept ? Setting::Operational : Setting::None, forward});
    }
}

}  // namespace mixer
