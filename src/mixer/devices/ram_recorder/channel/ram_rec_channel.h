// One channel of the RAM recorder: a tape-style device that records and plays clips and stills out of the
// recorder's memory, with its input, read-out and play settings, and an effect that a transition can scrub
// between the marks. Settings live in the channel's state record; the driver talks to the recorder. What
// the channels share (catalogue, still numbers, key pairs) is the store's. Runs under the video-object lock,
// except CheckFeedback, which the store's feedback task calls.
#pragma once

#include "mixer/core/objects/video_object.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel_driver.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel_state.h"
#include "mixer/devices/ram_recorder/ram_rec_meta.h"
#include "mixer/transport/wuv_vtr_dev.h"
#include "mixer/video/transition/resources/transi_dve_ifc.h"

#include <memory>

namespace mixer {

class CRamRecCommon;

enum class RamRecChannelKeyword : std::uint8_t
{
    Null = 0,
    Source = 1,
    ReadOutStill = 2,
    ReadOutPlay = 3,
    PlayMode = 4,
    PlayOffset = 5,
    PlayLoopCount = 6,
    RecordClip = 7,
    ActiveAreaRecEndX = 8,
    ActiveAreaRecEndY = 9,
    ActiveAreaRecordPosX = 10,
    ActiveAreaRecordPosY = 11,
    ActiveAreaPlayOutPosX = 12,
    ActiveAreaPlayOutPosY = 13,
    RecordLen = 14,
    LoadClip = 15,
    LoadStill = 16,
    RecordStill = 17,
    StillDelete = 18,
    FreeNumOfFields = 19,
    ActiveAreaPlayEndX = 20,
    ActiveAreaPlayEndY = 21,
    PlayPositioner = 22,
    HoldPosition = 23,
    SavePlayPosition = 24,
    PlayOutPositionX = 25,
    PlayOutPositionY = 26,
    SetRecordDefault = 27,
    SetPlayDefault = 28,
    Bounce = 29,
    BreakOutPreSelect = 30,
    BreakOut = 31,
    StaticKey = 32,
    Last = 143,
};

class CRamRecChannel : public CVideoObject, public CWuvVtrDev, public CTransiDveIfc
{
public:
    CRamRecChannel();
    ~CRamRecChannel() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    void KwDefault(CVideoObjectMsg& msg) override { CVideoObject::KwDefault(msg); }
    std::uint8_t GetLastKeyword() const override
    {
        return static_cast<std::uint8_t>(RamRecChannelKeyword::Last);
    }
    const char* GetKeywordName(int /*keyword*/) const override { return ""; }
    Setting KeywordType(int keyword) const override;
    void* GetInterface(int number) override;
    CVtrIfc* GetVtrInterface() override { return this; }
    bool CheckStateDataConsistence(bool /*correct*/) override { return true; }
    void DriveState() override;
    void MakeTally(int colour, std::uint8_t keyword) override;
    CDriverInitIfc* GetVideoHardwareDriver(int index) const override
    {
        return index == 0 ? m_pcRamRecChannelDrv.get() : nullptr;
    }
    _TVideoInputNumber GetActiveFillSource() const override { return m_state->source; }
    bool OnShowState() override;

    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_state, init, 0); }

    // For the store.
    void SetMetaData(_TRamRecCommonMeta* meta) { m_pMeta = meta; }
    void SetInput(const _TVideoInputNumber& source);
    void SetReadOut(std::uint8_t mode);
    void LoadStill(std::uint16_t still);
    void RecordStill(std::uint16_t still);
    void DeleteActiveClip(std::uint16_t clip);
    // Ends a recording into the clip, as a stop does, before the store frees it: a recording into a clip
    // that is gone would fill the memory in its name.
    void StopRecordingInto(std::uint16_t clip);
    // The recorder's catalogue stands again after a start: a clip that it no longer holds is let go of.
    void LetGoOfMissingClip();
    void DeleteActiveStill(std::uint16_t slot);
    void CheckFeedback();
    std::uint32_t GetMaxRecordLen() const;
    std::uint16_t GetClipId() const { return m_state->activeClipId; }
    std::uint8_t GetChannelIdx() const { return m_channelIdx; }
    TRamRecChannelOperational* GetOperational() { return m_state; }
    const TRamRecChannelOperational& State() const { return *m_state; }
    CRamRecChannelBaseDriver* GetDriver() const { return m_pcRamRecChannelDrv.get(); }

    // The transition's effect.
    void SetDveLoop(std::uint8_t) override {}
    void SetDveInput(FxStreams) override {}
    void SetTransitionAmount(std::uint16_t amount) override;
    void SetTransitionAmount(std::uint16_t, std::uint8_t) override {}
    std::uint8_t GetDelay() const override { return 0; }
    std::uint16_t GetGroupArchitecture() const override { return 0; }
    bool GetGroupArchitecture(CEffectNumber*) const override { return false; }
    _TVideoInputNumber GetDveVideoOutput() const override { return {}; }
    _TVideoInputNumber GetDveKeyOutput() const override { return {}; }
    bool IsVisible(std::uint8_t) const override { return false; }

protected:
    void DriveStop() override;
    void DrivePause() override;
    void DrivePlay() override;
    void DriveRecord() override;
    void DriveVariable(std::int32_t speed) override { m_pcRamRecChannelDrv->DrivePlayVariable(speed); }
    void DriveShuttle(std::int32_t speed) override;
    void DriveJog(std::int32_t speed) override { m_pcRamRecChannelDrv->DrivePlayJog(speed); }
    void DriveReady(std::uint8_t) override {}
    void DriveTargetSearch(const BcdTime& timecode) override;
    void DriveStep(std::int32_t direction) override;
    void DriveMarkIn(const BcdTime& timecode) override;
    void DriveMarkOut(const BcdTime& timecode) override;
    void DriveDelayLine() override { Transport(RamRecCommand::DelayLine); }
    void DriveRecordNewClip() override { Transport(RamRecCommand::RecordNewClip); }
    void DriveTrimClip() override { Transport(RamRecCommand::TrimClip); }
    void DriveTrimInClip() override { Transport(RamRecCommand::TrimInClip); }
    void DriveStill(std::int32_t speed) override { m_pcRamRecChannelDrv->DriveStill(speed); }
    void DriveRevPlay(std::int32_t speed) override { m_pcRamRecChannelDrv->DriveRevPlay(speed); }

private:
    static const KeywordTable<CRamRecChannel> kwFuncRamRecChannel;
    static constexpr KeywordTable<CRamRecChannel> MakeKeywords();

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void Transport(RamRecCommand command);
    bool CheckInList(std::uint32_t clip) const;
    void SetLoadStillParameter(std::uint16_t slot);
    // A set's still, when the store has a picture or a slot for it: the channel takes it, true.
    bool TakeLoadedStill(const CVideoObjectMsg& msg, std::uint16_t still);
    bool TakeRecordedStill(const CVideoObjectMsg& msg, std::uint16_t still);
    void DriveLoadedStill();
    void DriveStateStill();
    void DriveRecordId();
    std::uint8_t KeyMode() const;
    void StepStill(std::int32_t direction);
    void VideoStandardChanged(bool changed);

    // The active area: the part of the picture that is recorded, the part of it that is played, and where.
    bool AreaLimit(bool vertical, bool end, int& limit) const;
    void CheckActiveArea(int rule);
    void DriveAllActiveArea();
    void KwActiveArea(CVideoObjectMsg& msg);
    void KwActiveAreaRecEndX(CVideoObjectMsg& msg) { KwActiveArea(msg); }
    void KwActiveAreaRecEndY(CVideoObjectMsg& msg) { KwActiveArea(msg); }
    void KwActiveAreaRecordPosX(CVideoObjectMsg& msg) { KwActiveArea(msg); }
    void KwActiveAreaRecordPosY(CVideoObjectMsg& msg) { KwActiveArea(msg); }
    void KwActiveAreaPlayOutPosX(CVideoObjectMsg& msg) { KwActiveArea(msg); }
    void KwActiveAreaPlayOutPosY(CVideoObjectMsg& msg) { KwActiveArea(msg); }
    void KwActiveAreaPlayEndX(CVideoObjectMsg& msg) { KwActiveArea(msg); }
    void KwActiveAreaPlayEndY(CVideoObjectMsg& msg) { KwActiveArea(msg); }
    void KwPlayOutPositionX(CVideoObjectMsg& msg);
    void KwPlayOutPositionY(CVideoObjectMsg& msg);
    void KwSetRecordDefault(CVideoObjectMsg& msg);
    void KwSetPlayDefault(CVideoObjectMsg& msg);

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_state)); }
    void KwDevice(CVideoObjectMsg& msg) { CWuvVtrDev::ParseMessage(msg); }
    void KwSource(CVideoObjectMsg& msg);
    void KwReadOutStill(CVideoObjectMsg& msg);
    void KwReadOutPlay(CVideoObjectMsg& msg);
    void KwPlayMode(CVideoObjectMsg& msg);
    void KwPlayOffset(CVideoObjectMsg& msg);
    void KwPlayLoopCount(CVideoObjectMsg& msg);
    void KwRecordClip(CVideoObjectMsg& msg);
    void KwRecordLen(CVideoObjectMsg& msg);
    void KwLoadClip(CVideoObjectMsg& msg);
    void KwLoadStill(CVideoObjectMsg& msg);
    void KwRecordStill(CVideoObjectMsg& msg);
    void KwStillDelete(CVideoObjectMsg& msg);
    void KwFreeNumOfFields(CVideoObjectMsg& msg);
    void KwPlayPositioner(CVideoObjectMsg& msg);
    void KwHoldPosition(CVideoObjectMsg& msg);
    void KwSavePlayPosition(CVideoObjectMsg& msg);
    void KwBounce(CVideoObjectMsg& msg);
    void KwBreakOutPreSelect(CVideoObjectMsg& msg);
    void KwBreakOut(CVideoObjectMsg& msg);
    void KwStaticKey(CVideoObjectMsg& msg);

    CRamRecCommon* m_pcRamRecCommon = nullptr;
    _TRamRecChannelVolatile m_volatile;
    TRamRecChannelOperational m_unstored;  // stands in when the state area has no room
    TRamRecChannelOperational* m_state = &m_unstored;
    std::uint8_t m_channelIdx = 0;
    _TRamRecCommonMeta* m_pMeta = nullptr;
    std::uint8_t m_stillRecording = 0;
    std::uint8_t m_stillRecordWait = 0;  // feedback polls left before the channel stops waiting for the still
    std::uint16_t m_keyStillIdx = kRamRecNone;
    EVideoStandard m_videoStandard{};
    std::unique_ptr<CRamRecChannelBaseDriver> m_pcRamRecChannelDrv;
};

}  // namespace mixer
