// The driver of what the RAM recorder's channels share: the recorder's command block (memory modules, video
// standard, clip deletes and clip writes), the mirror of the recorder's memory map into the metadata block,
// the pairing of still fills with their keys, the tally of the inputs that a channel records, and the
// picture device through which stills and clips travel as files. The store calls the commands under the
// video-object lock; its feedback task polls CheckFeedback without it; the picture operations run in the task
// that serves the file transfer.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/devices/ram_recorder/pictures/pix_header.h"
#include "mixer/devices/ram_recorder/pictures/ram_rec_transfer_ifc.h"
#include "mixer/devices/ram_recorder/ram_rec_meta.h"
#include "mixer/hardware/registers/main_board/ram_recorder_windows.h"
#include "mixer/hardware/registers/video_hardware_driver.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace mixer {

class CPictureDeviceRamRecQsd;
class CRamRecChannel;
class CRamRecCommon;
class CRamRecFileTransferSupport;
class CVideoBoardParallelQSD;
struct TRamRecClipRecord;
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

class CRamRecCommonDriver : public CVideoHardwareDriver, public CRamRecTransferIfc
{
public:
    // The bus address of the recorder's picture data port.
    static constexpr std::uint32_t kPictureDataPort = 0xA08084D0;

    CRamRecCommonDriver(const _TCmdDestObj& cmdDest, _TRamRecCommonOperational* operational,
                        _TRamRecCommonMeta*& meta, _TRamRecCommonOperationalVolatile* volatileState);
    ~CRamRecCommonDriver() override;
    CRamRecCommonDriver(const CRamRecCommonDriver&) = delete;
    CRamRecCommonDriver& operator=(const CRamRecCommonDriver&) = delete;

    void InitDriver() override;
    bool OnShowState() override;

    int CheckFeedback();
    bool IsMetaDataReady() const;
    void ResetUpdateRamMapCounter() { m_updateCounter1 = 0; }

    void DriveVideoStandard(std::uint8_t standard);
    void DriveDeleteClip(std::uint16_t clip);
    void DriveDeleteStill(std::uint16_t slot, std::uint8_t isKey);
    // The recorder makes a clip of that many fields for the write selection numbered `selection`.
    void DriveTransferWriteClip(std::uint16_t fields, std::uint32_t selection);
    // The write selection whose clip the recorder has taken last, as CheckFeedback's clip-write change tells.
    std::uint32_t MadeForSelection() const { return m_madeForSelection; }
    std::uint16_t GetDeleteClip() const { return m_lastDeletedClip; }
    // A delete of the clip waits for the recorder or has not been seen taken: the recorder still lists the
    // clip, though it is going.
    bool IsDeletingClip(std::uint16_t clip) const;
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
    // memory in 256-byte units. A frame that no block of the memory map holds has no address: false. The
    // starts take the main board's transfer lock, and TransferReady gives it back.
    std::uint32_t GetReadPixNumFrames() const override;
    std::uint32_t GetWritePixNumFrames() const override;
    std::uint32_t GetReadStandard() const override
    {
        return m_pCommandBlock != nullptr ? m_pCommandBlock->videoStandard : 0;
    }
    std::uint32_t GetWriteStandard() const override { return GetReadStandard(); }
    bool GetReadFrameAddress(std::uint32_t frame, std::uint32_t& address) const override;
    bool GetWriteFrameAddress(std::uint32_t frame, std::uint32_t& address) const override;
    int StartReadDmaTransfer(std::uint32_t address) const override;
    int StartWriteDmaTransfer(std::uint32_t address) const override;
    void TransferReady() const override;
    std::uint32_t GetDmaAddress() const override { return kPictureDataPort; }

    // The picture device's way to the pictures: the clip or still that the store selected for reading, and
    // the one that receives a written file.
    int DrivePixOpenRead();
    int DrivePixRead(void* buffer, int size);
    int DrivePixCloseRead();
    // Takes the write selection of the station that puts, and tells why a put has no clip or still to go
    // into, or null when it has one. Without one it is refused before it starts.
    const char* WriteRefusal();
    // The clip that the recorder made last for a clip put; it names it still when it could not make another.
    std::uint32_t CreatedClip() const
    {
        return m_pStatusBlock != nullptr ? m_pStatusBlock->createdClipID & 0xFFFF : 0;
    }
    int DrivePixOpenWrite();
    int DrivePixWrite(const void* data, int size);
    int DrivePixCloseWrite();
    int DrivePixAbortWrite();
    // This recorder has no use for these.
    void DrivePixFlushWrite() {}
    void DSPSetTrigger() {}
    void ReadTransferBuffer() {}
    void WriteTransferBuffer() {}
    int DrivePixReadAligned() { return 0; }
    int DrivePixWriteAligned() { return 0; }
    int GetPixBytesTransferredWrite() const { return 0; }
    int GetPixFrameCounter() const { return 0; }
    bool WaitForStatus(std::uint16_t /*status*/) const { return false; }
    std::uint32_t GetPixNumFrames() const { return GetReadPixNumFrames(); }

    // The record being read: the selected clip, or the selected still slot.
    std::string_view GetClipname() const;
    std::span<const std::uint8_t> GetClipDate() const;
    std::uint8_t GetClipVersion() const;
    std::uint32_t GetClipMode() const;
    std::uint32_t GetClipOptions() const;
    std::uint32_t GetClipPosition() const { return 0; }
    std::uint32_t GetClipMarkIn() const;
    std::uint32_t GetClipMarkOut() const;
    std::uint32_t GetClipOffset() const;
    std::uint32_t GetClipLoopCount() const;
    std::string_view GetClipRemark() const;
    std::size_t GetClipRemarkLen() const { return kRamRecRemarkSize; }

    // A written picture's header fixes where the picture goes; once the picture has arrived whole, the
    // header goes into the record that received it, under the name that was selected.
    void WriteHeaderIntoMeta(const CPixHeader& header);
    // The free recording time, into the volatile record.
    bool CalculateFreeMem();
    // The free recording time in fields, as last computed; the timecode of it depends on the standard that
    // stands when it is told.
    std::uint32_t FreeFields() const { return m_freeFields; }

private:
    // A command of the recorder's command block; those asked for while the recorder has not yet taken the
    // last one wait their turn.
    struct TCommonCommand
    {
        std::uint32_t code = 0;
        std::uint32_t clip = 0;
        std::uint32_t length = 0;
        std::uint32_t selection = 0;  // of a clip write
    };

    int CheckCommonCommand();
    void PostCommand(const TCommonCommand& command);
    void PostNextCommand();
    int CheckPostedCommand(bool countersChanged);
    std::uint16_t ReadClip() const;
    std::uint16_t ReadSlot() const;
    std::uint16_t WriteStillSlot() const;
    std::uint32_t WriteClip() const;
    void WriteHeaderInto(TRamRecClipRecord& record, std::string_view name);
    const TRamRecClipRecord* ReadRecord() const;
    CVideoBoardParallelQSD* MainBoard() const;
    void AddPictureDevice();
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
    std::uint32_t m_freeFields = 0;
    std::uint32_t m_relationRebuild = 0;  // 0: rebuild the still relations once the map is ready
    int m_pendingChanges = 0;             // what the next change of the update counters reports
    std::deque<TCommonCommand> m_waitingCommands;
    std::optional<TCommonCommand> m_postedCommand;  // written, and not yet seen taken
    std::uint32_t m_postedTick = 0;
    std::uint32_t m_madeForSelection = 0;
    std::uint16_t m_lastDeletedClip = 0;
    std::uint16_t m_lastDeletedStill = 99;
    std::array<TRamRecChannelOperational*, 4> m_channelStates{};
    CRamRecCommon* m_store = nullptr;                    // found by InitDriver
    CPictureDeviceRamRecQsd* m_pictureDevice = nullptr;  // the picture directory owns it
    bool m_linkAdded = false;
    std::unique_ptr<CRamRecFileTransferSupport> m_pcFileTransfer;
    CPixHeader m_putHeader;  // of the put under way, until its picture has arrived
    bool m_reading = false;  // from the start of a read to its end
    std::uint16_t m_readClip = 0;
    std::uint16_t m_readSlot = kRamRecNone;
};

}  // namespace mixer
