// The RAM recorder store: what the recorder's channels share. It keeps the catalogue of clips and stills in
// the recorder's metadata, maps the operator's still numbers to the recorder's still slots and their keys,
// pairs channels as fill and key, selects the pictures that travel to and from files, and reports the
// recorder's changes to the panels from a feedback task of its own. Keywords run under the video-object
// lock; the feedback task polls without it and writes only single words and feedback bits.
#pragma once

#include "mixer/core/objects/video_object.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common_driver.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common_state.h"

#include <array>
#include <memory>

namespace mixer {

class CRamRecChannel;

enum class RamRecCommonKeyword : std::uint8_t
{
    Null = 0,
    FreeMemory = 2,
    PixTransferWriteStill = 3,
    PixTransferReadStill = 4,
    PixTransferWriteClip = 5,
    PixTransferReadClip = 6,
    StillInfos = 7,
    StillInfo = 8,
    ClipInfos = 9,
    ClipInfo = 10,
    ClipDelete = 12,
    PixFrames = 13,
    PixTransferChannel = 14,
    OutputCrossbar = 15,
    ArchitectureGroup = 16,
    IpAddr = 17,
    RenameClip = 18,
    RenameStill = 19,
    SetRemarkClip = 20,
    SetRemarkStill = 21,
    RelatedStillTable = 22,
    SetVideoKeyMode1 = 23,
    SetVideoKeyMode2 = 24,
    GetListQhd = 26,
    MoveImage = 27,
    DeleteSection = 28,
    JoinSplitKey = 29,
    SetVideoKeyMode3 = 30,
    Last = 30,
};

class CRamRecCommon : public CVideoObject
{
public:
    CRamRecCommon();
    ~CRamRecCommon() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override;
    void DriveState() override;
    CDriverInitIfc* GetVideoHardwareDriver(int index) const override
    {
        return index == 0 ? m_pcRamRecCommonDrv.get() : nullptr;
    }
    bool OnShowState() override;
    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_state, init, 0); }

    CRamRecCommonDriver* GetDriver() const { return m_pcRamRecCommonDrv.get(); }
    _TRamRecCommonMeta* GetMetaData() const { return ptMeta; }
    const _TRamRecCommonOperationalVolatile& Volatile() const { return m_volatile; }
    bool IsMetaDataReady() const;
    bool CheckInList(std::uint16_t clip) const { return ptMeta != nullptr && ptMeta->HasClip(clip); }
    // Listed, but deleted: the recorder has not let the clip go yet.
    bool IsDeletingClip(std::uint16_t clip) const;

    // The tables as blocks, for the metadata file.
    static constexpr std::uint16_t GetSizeOfVirtualTable() { return 400; }
    static constexpr std::uint16_t GetSizeOfClipTable() { return 37296; }
    static constexpr std::uint16_t GetSizeOfClipLengthTable() { return 512; }
    static constexpr std::uint16_t GetSizeOfStillTable() { return 15600; }
    bool GetVirtualBuffer(std::span<std::uint8_t> buffer) const;
    bool GetClipBuffer(std::span<std::uint8_t> buffer) const;
    bool GetClipLengthBuffer(std::span<std::uint8_t> buffer) const;
    bool GetStillBuffer(std::span<std::uint8_t> buffer) const;
    bool SaveVirtualBuffer(ByteSpan buffer);
    bool SaveClipBuffer(ByteSpan buffer);
    bool SaveClipLengthBuffer(ByteSpan buffer);
    bool SaveStillBuffer(ByteSpan buffer);

    // For the channels; co is the asking channel's.
    const char* GetStillName(std::uint16_t still) const;
    std::uint16_t GetRelatedHWStill(std::uint16_t still) const { return m_volatile.HwIdx(still); }
    std::uint16_t GetKeyHWStill(std::uint16_t still) const { return m_volatile.HwRelation(still); }
    std::uint16_t GetHWStill(std::uint16_t still) const;
    void SetHWStill(std::uint16_t still, std::uint16_t slot);
    // A still number that waited for a picture in `slot` that was never recorded lets go of the slot, and a
    // fill that never came of its key as well.
    void ForgetUnrecordedStill(std::uint16_t slot);
    bool SearchForFreeStill(std::uint16_t exclude, std::uint16_t& slot) const;
    std::uint8_t GetKeyMode(std::uint8_t co) const;
    void SetRelatedReadOut(std::uint8_t co, std::uint8_t readOut);
    void LoadRelatedChannel(std::uint8_t co, std::uint16_t still);
    void RecordRelatedStill(std::uint8_t co, std::uint16_t still);
    void SetRelatedRamInput(std::uint8_t co, const _TVideoInputNumber& source);
    void SetDeletedStill(std::uint16_t still) { m_volatile.deletedStill = still; }
    std::uint16_t GetDeletedStill() const { return m_volatile.deletedStill; }
    void DriveDeletedStill(std::uint8_t co);
    void DriveDeletedKeyStill(std::uint16_t slot);
    void SetFeedbackClipInfo(std::uint16_t clip);
    void SetFeedbackStillInfo(std::uint8_t co, std::uint16_t still);
    void MakeTally(int tally, std::uint8_t keyword, const _TCmdDestObj& channel);
    using CVideoObject::MakeTally;

    void CheckFeedback();

    // The picture put that keyword 3 or 5 selected. When the put's header arrives, BeginPut fixes where it
    // goes: the still slot, chosen again and held against recordings and other puts, or the new clip that
    // the recorder made (false when there is no longer one). The catalogue changes only when the whole
    // picture has arrived (FinishPut, which gives the record to fill and its name, or why there is none); a
    // put that breaks off (DropPut) leaves the still or clip that was there as it was. A put that went
    // through ends its selection, unless a new one came meanwhile.
    struct TPut
    {
        bool running = false;
        bool still = false;
        std::uint16_t number = 0;  // the still number, or the clip
        std::uint16_t slot = kRamRecNone;
        std::array<char, kRamRecNameSize> name{};
        std::uint32_t selection = 0;
    };
    // A still selected for reading is found again when the read starts: the still may have been deleted,
    // or put into another slot, since it was selected.
    void ResolveReadStill();
    bool HasWriteSelection() const { return m_writeSelection != WriteSelection::None; }
    // Each station (a panel's address, 0 for the frame's own) keeps the selection it made last, so that its
    // put goes there whatever another operator selected since. The put of a station that selected nothing
    // takes the one selection that stands, when only one does. False when there is none to take.
    bool TakeWriteSelection(std::uint32_t station);
    // How many stations' selections stand; a put from another station takes none when several do.
    std::size_t StandingSelections() const;
    // The clip that the recorder made for the clip selection a put took, or kRamRecNone when it made none
    // that is still new.
    std::uint16_t TakenClip() const { return m_takenClip; }
    bool BeginPut(std::uint32_t newClip);
    const TPut& Put() const { return m_put; }
    struct TArrivedPut
    {
        TRamRecClipRecord* record = nullptr;
        std::array<char, kRamRecNameSize> name{};
        const char* refusal = nullptr;
    };
    TArrivedPut FinishPut();
    void DropPut() { m_put = {}; }
    void EndWriteSelection();

private:
    enum class WriteSelection : std::uint8_t
    {
        None,
        Still,
        Clip,
    };

    // Where a still put goes, and what the put changes in the still table.
    struct TStillWritePlan
    {
        enum class Kind : std::uint8_t
        {
            Refused,
            NewFill,
            Fill,  // over the fill of the still, whose key goes
            NewKey,
            Key,
        };
        Kind kind = Kind::Refused;
        std::uint16_t slot = kRamRecNone;
    };

    static const KeywordTable<CRamRecCommon> kwFuncRamRecCommon;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void SetVideoStandard(bool changed);
    void CpNormalOpPhase();
    void AnnounceEnvSettings(bool changed);
    CRamRecChannel* Channel(std::uint8_t co) const;
    CRamRecChannel* Partner(std::uint8_t co) const;
    void ForgetUnrecordedKey(std::uint16_t slot);
    void ReportStillSlot(std::uint16_t slot);
    static int FeedbackTask(std::intptr_t self);

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_state)); }
    void KwFreeMemory(CVideoObjectMsg& msg);
    void KwPixTransferWriteStill(CVideoObjectMsg& msg);
    void KwPixTransferReadStill(CVideoObjectMsg& msg);
    void KwPixTransferWriteClip(CVideoObjectMsg& msg);
    void KwPixTransferReadClip(CVideoObjectMsg& msg);
    void KwStillInfos(CVideoObjectMsg& msg);
    void KwStillInfo(CVideoObjectMsg& msg);
    void KwClipInfos(CVideoObjectMsg& msg);
    void KwClipInfo(CVideoObjectMsg& msg);
    void KwClipDelete(CVideoObjectMsg& msg);
    void KwPixFrames(CVideoObjectMsg& msg);
    void KwPixTransferChannel(CVideoObjectMsg& msg);
    void KwOutputCrossbar(CVideoObjectMsg& msg);
    void KwArchitectureGroup(CVideoObjectMsg& msg);
    void KwIpAddr(CVideoObjectMsg& msg);
    void KwRenameClip(CVideoObjectMsg& msg);
    void KwRenameStill(CVideoObjectMsg& msg);
    void KwSetRemarkClip(CVideoObjectMsg& msg);
    void KwSetRemarkStill(CVideoObjectMsg& msg);
    void KwRelatedStillTable(CVideoObjectMsg& msg);
    void KwSetVideoKeyMode1(CVideoObjectMsg& msg) { KwKeyMode(msg, m_state->videoKeyMode1); }
    void KwSetVideoKeyMode2(CVideoObjectMsg& msg) { KwKeyMode(msg, m_state->videoKeyMode2); }
    void KwSetVideoKeyMode3(CVideoObjectMsg& msg) { KwKeyMode(msg, m_state->videoKeyMode3); }
    void KwKeyMode(CVideoObjectMsg& msg, std::uint8_t& mode);
    void KwGetListQhd(CVideoObjectMsg& msg);
    void KwMoveImage(CVideoObjectMsg& msg);
    void KwDeleteSection(CVideoObjectMsg& msg);
    void KwJoinSplitKey(CVideoObjectMsg& msg);
    void CheckTwoImages(CVideoObjectMsg& msg);

    // The write selection of one station.
    struct TStationSelection
    {
        std::uint32_t station = 0;
        WriteSelection kind = WriteSelection::None;
        std::uint16_t still = kRamRecNone;
        std::uint16_t slot = kRamRecNone;
        std::array<char, kRamRecNameSize> stillName{};
        std::array<char, kRamRecNameSize> clipName{};
        std::uint16_t clip = kRamRecNone;  // the clip that the recorder made for this clip selection
        std::uint32_t count = 0;
    };
    static constexpr std::size_t kWriteStations = 8;

    void KeepWriteSelection(const CVideoObjectMsg& msg);
    void EndStationSelection(std::uint32_t count);
    // The recorder has taken the clip write of the selection numbered `selection`, and names `clip`.
    void GiveMadeClip(std::uint32_t selection, std::uint32_t clip);
    bool NewClip(std::uint32_t clip) const;
    bool ClipHeld(std::uint32_t clip) const;
    void ForgetDeletedClip(std::uint16_t clip);

    bool SlotTaken(std::uint16_t slot) const;
    TStillWritePlan PlanWriteStill(std::string_view name, std::uint16_t still) const;
    // What a put that has arrived whole in `slot` changes in the still table, as the table stands now.
    TStillWritePlan PlanArrivedStill(std::string_view name, std::uint16_t still, std::uint16_t slot) const;
    void ApplyWritePlan(const TStillWritePlan& plan, std::uint16_t still);
    void AnswerStill(const CVideoObjectMsg& msg, std::uint16_t slot, bool withRemark);
    void AnswerClip(const CVideoObjectMsg& msg, std::uint16_t clip, bool withRemark);

    std::uint8_t m_deleteSection = 0;
    bool m_metaDataCapable = false;
    std::uint16_t m_transferStill = 0;
    std::uint8_t m_readFill = 1;
    std::uint16_t m_readStill = 0;  // the still number that keyword 4 selected
    std::array<CRamRecChannel*, kRamRecChannelCount> m_channels{};
    _TRamRecCommonOperational m_unstored;
    _TRamRecCommonOperational* m_state = &m_unstored;
    TRamRecCommonEnvironment m_envUnstored;
    TRamRecCommonEnvironment* m_ptRamRecCommonEnv = &m_envUnstored;
    _TRamRecCommonMeta* ptMeta = nullptr;
    _TRamRecCommonOperationalVolatile m_volatile;
    int m_feedbackTask = -1;
    std::uint16_t m_clipInfo = 0;
    std::uint8_t m_clipInfoPending = 0;
    bool m_catalogueStood = false;  // the recorder's map has stood since the start
    std::uint16_t m_stillInfo = 99;
    std::uint8_t m_stillInfoPending = 0;
    WriteSelection m_writeSelection = WriteSelection::None;
    std::uint32_t m_selectionCount = 0;  // counts the selections, so that a put knows whether its own stands
    std::uint32_t m_takenSelection = 0;  // the count of the selection that a put took
    std::uint16_t m_takenClip = kRamRecNone;
    std::array<TStationSelection, kWriteStations> m_stations{};
    TPut m_put;
    std::uint16_t m_writeStill = kRamRecNone;  // the still number that a still put fills
    std::unique_ptr<CRamRecCommonDriver> m_pcRamRecCommonDrv;
};

}  // namespace mixer
