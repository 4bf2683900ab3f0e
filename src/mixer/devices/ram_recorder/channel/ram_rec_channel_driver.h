// The driver of one RAM recorder channel. It writes the channel's settings and transport commands into the
// channel's command area of the recorder, reads the channel's status area back, follows the transport state,
// and names and dates what the channel has recorded in the recorder's metadata. The channel object calls the
// drive operations under the video-object lock; the store's feedback task polls CheckFeedback without it.
#pragma once

#include "mixer/base/time/binary_time.h"
#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/devices/ram_recorder/ram_rec_meta.h"
#include "mixer/hardware/registers/main_board/ram_recorder_windows.h"
#include "mixer/hardware/registers/video_hardware_driver.h"

namespace mixer {

class CRamRecCommonDriver;
class TLogRamRecChannel;
struct TRamRecChannelOperational;
struct _TRamRecChannelVolatile;
struct _TRamRecCommonMeta;
struct TRamRecClipRecord;

// The transport commands of the recorder's command area.
enum class RamRecCommand : std::uint8_t
{
    Stop = 0,
    Play = 1,
    ReversePlay = 2,
    FastForward = 3,
    Rewind = 4,
    Still = 5,
    Shuttle = 6,
    Jog = 7,
    Variable = 8,
    Record = 9,
    Pause = 10,
    Goto = 11,
    StepForward = 14,
    StepBack = 15,
    DelayLine = 16,
    RecordNewClip = 17,
    TrimClip = 18,
    TrimInClip = 19,
    RecordIntoClip = 20,
};

// What CheckFeedback reports to the channel.
enum RamRecChannelChange : int
{
    kChangePosition = 0x001,
    kChangeTapeMotion = 0x002,
    kChangeTally = 0x004,
    kChangeNewClip = 0x010,
    kChangeClipMeta = 0x020,
    kChangeStillMeta = 0x040,
    kChangeStillStep = 0x080,
    kChangeInput = 0x100,
    kChangeFreeFields = 0x200,
    kChangeBreakOut = 0x400,
    kChangeStillUnrecorded = 0x800,  // a still record gave way to another command before the recorder took it
};

class CRamRecChannelBaseDriver : public CVideoHardwareDriver
{
public:
    CRamRecChannelBaseDriver(const _TCmdDestObj& cmdDest, TRamRecChannelOperational* operational,
                             _TRamRecChannelVolatile* volatileState);

    void InitDriver() override;
    bool OnShowState() const;

    virtual void DriveActiveAreaRecEndX() {}
    virtual void DriveActiveAreaRecEndY() {}
    virtual void DriveActiveAreaRecordPosX() {}
    virtual void DriveActiveAreaRecordPosY() {}
    virtual void DriveActiveAreaPlayOutPosX() {}
    virtual void DriveActiveAreaPlayOutPosY() {}
    virtual void DriveActiveAreaPlayEndX() {}
    virtual void DriveActiveAreaPlayEndY() {}
    virtual void DrivePlayPositionX() {}
    virtual void DrivePlayPositionY() {}
    virtual void DrivePlayPositioner() {}
    virtual void DriveSavePlayPosition() {}
    virtual void DriveBounce() {}
    virtual void DriveBreakOut() {}
    virtual void DriveFaderAbsolut(int /*position*/) {}
    virtual void DriveMarkIn(const TBinaryTime& /*time*/) {}
    virtual void DriveMarkOut(const TBinaryTime& /*time*/) {}
    virtual void DrivePlay(std::uint8_t /*command*/) {}
    virtual void DrivePlayGoto(const TBinaryTime& /*time*/) {}
    virtual void DrivePlayJog(int /*speed*/) {}
    virtual void DrivePlayLoopCount() {}
    virtual void DrivePlayMode() {}
    virtual void DrivePlayOffset() {}
    virtual void DrivePlayShuttle(int /*speed*/) {}
    virtual void DrivePlayVariable(int /*speed*/) {}
    virtual void DriveStill(int /*speed*/) {}
    virtual void DriveRevPlay(int /*speed*/) {}
    virtual void DriveReadOutPlay() {}
    virtual void DriveReadOutStill() {}
    virtual void DriveSource() {}
    virtual void DriveRecordLen() {}
    virtual void DriveClipID() {}
    virtual void DriveOptionOutBlack(std::uint8_t /*black*/) {}
    virtual void DriveJumpOffset() {}
    virtual int CheckState() { return 0; }
    virtual int CheckFeedback() { return 0; }
    // Whether the recorder takes this driver's commands and reports its state back.
    virtual bool ReportsState() const { return false; }
    // The still slot of the last record that another command displaced before the recorder took it.
    virtual std::uint16_t UnrecordedStillSlot() const { return kRamRecNone; }
    // The still number that the last record command recorded, whatever the channel has loaded since.
    virtual std::uint16_t RecordedStill() const { return kRamRecNone; }
    // The clip that the last record or trim went into (the still clip for a still), whatever the channel has
    // loaded since.
    virtual std::uint16_t RecordedClip() const { return 0; }

protected:
    TRamRecChannelOperational* m_pOperational = nullptr;
    _TRamRecChannelVolatile* m_pVolatile = nullptr;
    CRamRecCommonDriver* m_pCommonDriver = nullptr;
};

class CRamRecChannelDriver : public CRamRecChannelBaseDriver
{
public:
    CRamRecChannelDriver(const _TCmdDestObj& cmdDest, TRamRecChannelOperational* operational,
                         _TRamRecChannelVolatile* volatileState);

    void DriveMarkIn(const TBinaryTime& time) override;
    void DriveMarkOut(const TBinaryTime& time) override;
    void DrivePlay(std::uint8_t command) override;
    void DrivePlayGoto(const TBinaryTime& time) override;
    void DrivePlayJog(int speed) override { Transport(RamRecCommand::Jog, speed); }
    void DrivePlayLoopCount() override;
    void DrivePlayMode() override;
    void DrivePlayOffset() override;
    void DrivePlayShuttle(int speed) override { Transport(RamRecCommand::Shuttle, speed); }
    void DrivePlayVariable(int speed) override { Transport(RamRecCommand::Variable, speed); }
    void DriveStill(int speed) override { Transport(RamRecCommand::Still, speed); }
    void DriveRevPlay(int speed) override { Transport(RamRecCommand::ReversePlay, speed); }
    void DriveReadOutPlay() override;
    void DriveReadOutStill() override;
    void DriveSource() override;
    void DriveRecordLen() override;
    void DriveClipID() override;
    void DriveOptionOutBlack(std::uint8_t black) override;
    int CheckState() override;
    int CheckFeedback() override;
    bool ReportsState() const override { return m_pCommandArea != nullptr && m_pStatusArea != nullptr; }
    std::uint16_t UnrecordedStillSlot() const override { return m_unrecordedStillSlot; }
    std::uint16_t RecordedStill() const override { return m_recordStill; }
    std::uint16_t RecordedClip() const override { return static_cast<std::uint16_t>(m_recordClip); }

    std::uint32_t PendingCommand() const { return m_pendingCommand; }
    void PrintState() const;

private:
    static constexpr std::uint32_t kCompleted = 255;

    void Transport(RamRecCommand command, int speed);
    void Post(std::uint32_t command);
    // The record that the command area points at: a clip, a still slot, or none.
    TRamRecClipRecord* SelectedRecord() const;
    // The status that the recorder has reported since the last poll read it.
    int ReadStatus();
    int GenerateClipName();
    int ForgetUnmadeClip();
    int GenerateCreateDate();
    // What a recording takes from the command area into the record that it dates.
    struct RecordSettings
    {
        std::uint32_t clipId = 0;
        std::uint32_t position = 0;
        std::uint32_t mode = 0;
        std::uint32_t options = 0;
        std::uint32_t markIn = 0;
        std::uint32_t markOut = 0;
        std::uint32_t offset = 0;
        std::uint32_t loopCount = 0;
    };
    RecordSettings CommandSettings() const;
    static void CopyPlaySettings(TRamRecClipRecord& record, const RecordSettings& command);
    void MarkMetaChanged() const;

    std::uint32_t m_lastStatusSeq = 0;
    int m_unreportedChanges = 0;  // read before a command, for the next poll to report
    std::uint32_t m_lastFramesPerBlock = 0;
    std::uint32_t m_lastBlockCount = 0;
    TLogRamRecOutQSD::Channel* m_pCommandArea = nullptr;
    TLogRamRecInQSD::Channel* m_pStatusArea = nullptr;
    _TRamRecCommonMeta* m_pMetaBlock = nullptr;
    TLogRamRecInQSD* m_pStatusBlock = nullptr;
    std::uint32_t m_lastTallyBits = 0;
    std::uint32_t m_pendingCommand = static_cast<std::uint32_t>(RamRecCommand::Pause);
    // The command area as the last record command left it.
    RecordSettings m_recordCommand;
    // The still that the channel showed when the last record command went out.
    std::uint16_t m_recordStill = kRamRecNone;
    // The clip that the last record or trim command went into; a new clip's number comes with its
    // confirmation.
    std::uint32_t m_recordClip = 0;
    std::uint16_t m_unrecordedStillSlot = kRamRecNone;
    TLogRamRecChannel* m_pLogChannel = nullptr;
};

}  // namespace mixer
