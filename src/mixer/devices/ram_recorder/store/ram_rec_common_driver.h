// The driver of what the RAM recorder's channels share: the recorder's command block (memory modules, video
// standard, clip deletes and clip writes), the mirror of the recorder's memory map into the metadata block,
// the pairing of still fills with their keys, and the tally of the inputs that a channel records. The store
// calls the commands under the video-object lock; its feedback task polls CheckFeedback without it.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/hardware/registers/main_board/ram_recorder_windows.h"
#include "mixer/hardware/registers/video_hardware_driver.h"

#include <array>

namespace mixer {

class CRamRecChannel;
class CVideoBoardBase;
struct _TRamRecCommonMeta;
struct _TRamRecCommonOperational;
struct _TRamRecCommonOperationalVolatile;
struct TRamRecChannelOperational;

// What CheckFeedback reports to the store.
enum RamRecCommonChange : int
{
    kCommonFrameCount = 0x01,
    kCommonClipInfo = 0x02,
    kCommonStillInfo = 0x04,
    kCommonWholeLists = 0x08,
    kCommonClipWrite = 0x10,
    kCommonFreeMemory = 0x20,
    kCommonStillWrite = 0x40,
};

class CRamRecCommonDriver : public CVideoHardwareDriver
{
public:
    CRamRecCommonDriver(const _TCmdDestObj& cmdDest, _TRamRecCommonOperational* operational,
                        _TRamRecCommonMeta*& meta, _TRamRecCommonOperationalVolatile* volatileState);

    void InitDriver() override;
    bool OnShowState() override;

    int CheckFeedback();
    bool IsMetaDataReady() const;
    void ResetUpdateRamMapCounter() { m_updateCounter1 = 0; }

    void DriveVideoStandard(std::uint8_t standard);
    void DriveDeleteClip(std::uint16_t clip);
    void DriveDeleteStill(std::uint16_t slot, std::uint8_t isKey);
    void DriveTransferWriteClip(std::uint16_t fields);
    std::uint16_t GetDeleteClip() const { return m_lastDeletedClip; }
    std::uint16_t GetDeleteStill() const { return m_lastDeletedStill; }
    void MakeTally(int tally, std::uint8_t keyword, const _TCmdDestObj& channel);
    _TVideoInputNumber GetActiveSource(std::uint8_t channel) const;

    bool HasSharedInput() const { return false; }
    const std::uint8_t* GetIPAddress() const { return nullptr; }
    // The recorder of this frame has no controls for these: the store keeps, answers and saves the values.
    void DriveOutputCrossbar() {}
    void DriveArchitectureGroup() {}
    void InitOutputCrossbar() {}
    void DriveIPAddress(const std::uint8_t* /*address*/) {}
    void DriveMACAddress() {}
    void UpdateClipList() {}
    void DriveTransferWriteStill() {}
    void DriveVideoMode() {}
    void DriveRenameStill() {}
    void DriveRenameClip() {}
    void DriveMoveImage(int /*image*/) {}
    void DriveDeleteSection(int /*section*/) {}
    void DriveJoinSpitImage(int /*image*/) {}

    // Pairs each still fill with its "__k" key, and fills the virtual still table from the still records.
    void ReconstructRelationTabel();

    // For the picture transfers: frame counts, the standard word, and where a frame lies in the recorder's
    // memory in 256-byte units. A frame that no block of the memory map holds has no address: false.
    std::uint32_t GetReadPixNumFrames() const;
    std::uint32_t GetWritePixNumFrames() const;
    std::uint32_t GetReadStandard() const
    {
        return m_pCommandBlock != nullptr ? m_pCommandBlock->videoStandard : 0;
    }
    std::uint32_t GetWriteStandard() const { return GetReadStandard(); }
    bool GetReadFrameAddress(std::uint32_t frame, std::uint32_t& address) const;
    bool GetWriteFrameAddress(std::uint32_t frame, std::uint32_t& address) const;
    // The free recording time, into the volatile record.
    bool CalculateFreeMem();

private:
    int CheckCommonCommand();
    bool FrameAddress(std::uint32_t owner, std::uint32_t index, std::uint32_t& address) const;
    void InitSODIMM();

    std::uint32_t m_updateCounter1 = 0;
    std::uint32_t m_updateCounter2 = 0;
    std::uint32_t m_updateCounter3 = 0;
    _TRamRecCommonOperational* m_pOperational = nullptr;
    _TRamRecCommonOperationalVolatile* ptStateVol = nullptr;
    _TRamRecCommonMeta* ptMeta = nullptr;
    TLogRamRecOutQSD* m_pCommandBlock = nullptr;
    TLogRamRecInQSD* m_pStatusBlock = nullptr;
    std::uint32_t m_relationRebuild = 0;  // 0: rebuild the still relations once the map is ready
    std::uint32_t m_pendingCommand = 0;
    std::uint16_t m_lastDeletedClip = 0;
    std::uint16_t m_lastDeletedStill = 99;
    std::array<TRamRecChannelOperational*, 4> m_channelStates{};
};

}  // namespace mixer
