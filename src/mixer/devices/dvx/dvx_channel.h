// One channel of the DVx effects engine. The store (CDVxCommon) owns the effects and selects the one that the
// channel plays or edits; the channel adds its sources (one input, or the bank outputs that a transition
// loops through it), a tape-style transport, the frame editing of the work buffer while in edit mode, and
// the feedback of its hardware. Channels 1 to 4 carry pictures; the global channel serves the lines that use
// it. Keywords, DriveState, tally and memories run under the video-object lock; CheckFeedback runs in the
// store's feedback task.
#pragma once

#include "mixer/core/objects/video_object.h"
#include "mixer/devices/dvx/dvx_channel_driver.h"
#include "mixer/devices/dvx/dvx_channel_state.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "mixer/transport/wuv_vtr_dev.h"
#include "mixer/video/buses/fx_stream.h"
#include "mixer/video/sources/bus_master.h"

#include <array>
#include <memory>

namespace mixer {

enum class DVxChannelKeyword : std::uint8_t
{
    Null = 0,
    Source = 1,
    SourceExt = 2,
    Control = 8,
    EffectNo = 9,
    SourceFar = 10,
    EffectIdent = 12,
    EffectReverse = 14,
    KeyBusCoupled = 29,
    NumEffects = 38,
    EditGotoDVxFrame = 96,
    EditAppendDVxFrame = 97,
    EditInsertDVxFrame = 98,
    EditDeleteDVxFrame = 99,
    EditResetDVxFrame = 100,
    EditClearDVxLine = 101,
    EditScaleDVxLine = 102,
    EditSetDVxFrame = 103,
    EditAcceleration = 104,
    EditGeometricParam = 105,
    EditTransitionType = 106,
    EditMirrorSource = 107,
    EditMirrorSourceFar = 108,
    EditSetTimecode = 109,
    EditShiftTimecodes = 110,
    EditStoreDVxFrame = 111,
    EditRestoreDVxFrame = 112,
    EditPriority = 113,
    EditApplyGlobalChannel = 115,
    EditRemoveDVxFrame = 116,
    EditReadOut = 117,
    EditFreeze = 118,
    EditPause = 119,
    EditWashMode = 120,
    EditPageTurn = 121,
    EditAutoKey = 122,
    EditNumDVxFramesFree = 127,
    ChannelMode = 128,
    SourceInhibit = 129,
    Last = 143,
};

// What the hardware reports in one poll, one bit each.
enum DVxChannelChange : int
{
    kDVxChangeTapeState = 0x01,
    kDVxChangeTapeMotion = 0x02,
    kDVxChangeControl = 0x04,
    kDVxChangeLineFrames = 0x08,
    kDVxChangeCurrentFrame = 0x10,
    kDVxChangeFramesFree = 0x20,
    kDVxChangeCrossbar = 0x40,
    kDVxChangeTally = 0x80,
};

struct _TDVxChannelApplication;

class CDVxChannel : public CVideoObject, public CWuvVtrDev, public CBusMaster
{
public:
    // A row of the table of the edit keywords.
    struct EditRow;

    CDVxChannel();
    ~CDVxChannel() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitApplicationSettings() override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    void KwDefault(CVideoObjectMsg& msg) override { CVideoObject::KwDefault(msg); }
    std::uint8_t GetLastKeyword() const override
    {
        return static_cast<std::uint8_t>(DVxChannelKeyword::Last);
    }
    const char* GetKeywordName(int /*keyword*/) const override { return ""; }
    Setting KeywordType(int keyword) const override;
    bool CheckStateDataConsistence(bool /*correct*/) override { return true; }
    CVtrIfc* GetVtrInterface() override { return this; }
    CBusMaster* GetBusMaster() override { return this; }
    CDriverInitIfc* GetVideoHardwareDriver(int index) const override
    {
        return index == 0 ? m_pcDVxChannelDrv.get() : nullptr;
    }
    void DriveState() override;
    void MakeTally(int colour, std::uint8_t keyword) override;
    _TVideoInputNumber GetActiveFillSource() const override { return GetSource(m_volatile.visibleSide); }
    bool OnShowState() override;

    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_state, init, 0); }
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;

    // The bus: the channel's picture is the visible side's main source.
    _TVideoInputNumber GetVideoSource(std::uint8_t /*bus*/) const override { return GetActiveFillSource(); }
    void TriggerCrosspointEvent(std::uint8_t bus) const override;

    // For the store.
    void SelectEffect(std::uint8_t effectNo, EDVxLoadEffectMode mode);
    void SetDveLoop(std::uint8_t loop);
    void SetDveInput(FxStreams streams);
    int ReadDVxFrames(std::uint32_t first, std::uint32_t count, _TDVxFrame* frames);
    int WriteDVxFrames(std::uint32_t first, std::uint32_t count, const _TDVxFrame* frames);
    // Each field, from the store's feedback task.
    void CheckFeedback();
    // What one poll of the hardware reported, as DVxChannelChange bits.
    void TakeHardwareChanges(int changes);
    // For the store's group keywords: runs the keyword here, whatever the table says of groups.
    void ParseGroupMessage(CVideoObjectMsg& msg);

    std::uint8_t GetChannelIdx() const { return m_channelIdx; }
    std::uint8_t GetChannelMode() const { return m_volatile.channelMode; }
    void SetChannelMode(std::uint8_t mode) { m_volatile.channelMode = mode; }
    _TVideoInputNumber GetSource() const { return GetActiveFillSource(); }
    _TVideoInputNumber GetSource(EDVxVisibleSide side) const;
    void TransiClearFxStream(std::uint8_t bank);
    const _TDVxChannelOperational& State() const { return *m_state; }
    const _TDVxChannelVolatile& Volatile() const { return m_volatile; }

protected:
    void DriveStop() override { m_pcDVxChannelDrv->DrivePlay(kPlayStop); }
    void DrivePlay() override { m_pcDVxChannelDrv->DrivePlay(kPlayForward); }
    void DriveRecord() override {}
    void DriveVariable(std::int32_t speed) override { m_pcDVxChannelDrv->DrivePlayVariable(speed); }
    void DriveShuttle(std::int32_t speed) override;
    void DriveJog(std::int32_t speed) override { m_pcDVxChannelDrv->DrivePlayJog(speed); }
    void DriveReady(std::uint8_t) override {}
    void DriveTargetSearch(const BcdTime& timecode) override;
    void DriveStep(std::int32_t direction) override;

private:
    // The driver's play commands.
    static constexpr std::uint8_t kPlayStop = 0;
    static constexpr std::uint8_t kPlayForward = 1;
    static constexpr std::uint8_t kPlayFastForward = 3;
    static constexpr std::uint8_t kPlayRewind = 4;
    static constexpr std::uint8_t kPlayStepForward = 14;
    static constexpr std::uint8_t kPlayStepBack = 15;

    static const KeywordTable<CDVxChannel> kwFuncDVxChannel;
    static constexpr KeywordTable<CDVxChannel> MakeKeywords();
    static const EditRow* FindEditRow(std::uint8_t keyword);

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    bool InEditMode() const { return m_volatile.channelMode == DVX_CHANNEL_EDIT; }
    bool IsGlobalChannel() const { return m_channelIdx == kDVxGlobalChannel; }
    // Sends the answer once: to the panels when the message asks for them, else to its sender.
    template <typename... Values>
    void AnswerTyped(const CVideoObjectMsg& msg, const Values&... values);
    void MarkUnlessUnicast(const CVideoObjectMsg& msg);
    void AnnounceSource(EDVxVisibleSide side) const;
    int CheckSourceList(std::array<_TVideoInputNumber, kDVxSourceListSize>& list, int count);
    void DriveSourceExt();
    void FeedbackDVxFrame(int feedbackType);
    bool TakeFrameSources();

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_state)); }
    void KwDevice(CVideoObjectMsg& msg) { CWuvVtrDev::ParseMessage(msg); }
    void KwSource(CVideoObjectMsg& msg);
    void KwSourceExt(CVideoObjectMsg& msg);
    void KwControl(CVideoObjectMsg& msg);
    void KwEffectNo(CVideoObjectMsg& msg);
    void KwSourceFar(CVideoObjectMsg& msg);
    void KwEffectIdent(CVideoObjectMsg&) {}
    void KwEffectReverse(CVideoObjectMsg& msg);
    void KwKeyBusCoupled(CVideoObjectMsg& msg);
    void KwNumEffects(CVideoObjectMsg& msg);
    void KwEditNumDVxFramesFree(CVideoObjectMsg& msg);
    void KwChannelMode(CVideoObjectMsg& msg);
    void KwSourceInhibit(CVideoObjectMsg& msg);

    // The frame editing. Most edit keywords are a row of one table, run by KwEditRow.
    void KwEditRow(CVideoObjectMsg& msg);
    void KwEditGotoDVxFrame(CVideoObjectMsg& msg);
    void KwEditAppendDVxFrame(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditInsertDVxFrame(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditDeleteDVxFrame(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditResetDVxFrame(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditClearDVxLine(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditScaleDVxLine(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditSetDVxFrame(CVideoObjectMsg& msg);
    void KwEditAcceleration(CVideoObjectMsg& msg);
    void KwEditGeometricParam(CVideoObjectMsg& msg);
    void KwEditTransitionType(CVideoObjectMsg& msg);
    void KwEditMirrorSource(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditMirrorSourceFar(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditSetTimecode(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditShiftTimecodes(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditStoreDVxFrame(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditRestoreDVxFrame(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditPriority(CVideoObjectMsg& msg);
    void KwEditApplyGlobalChannel(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditRemoveDVxFrame(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditReadOut(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditFreeze(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditPause(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditWashMode(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditPageTurn(CVideoObjectMsg& msg) { KwEditRow(msg); }
    void KwEditAutoKey(CVideoObjectMsg& msg) { KwEditRow(msg); }

    CDVxCommon* m_pcDVxCommon = nullptr;
    _TDVxChannelVolatile m_volatile;
    _TDVxChannelApplication* m_ptDVxApp = nullptr;
    _TDVxChannelOperational m_unstored;  // stands in when the state area has no room
    _TDVxChannelOperational* m_state = &m_unstored;
    std::uint8_t m_channelIdx = 0;
    std::unique_ptr<CDVxChannelDriver> m_pcDVxChannelDrv;
    std::uint32_t m_fxStreamCount = 0;
    std::array<CFxStream, kDVxSourceListSize> m_fxStreams{};
};

}  // namespace mixer
