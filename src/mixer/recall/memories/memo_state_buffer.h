// The memory state buffer: the one registry of every video object whose state a memory can store, recall and
// dissolve. It knows each object's state block and the values in it that may move gradually, arranged per
// bank in the mix-description trees "JX48" and "JX48PP" to "JX48ME3", and keeps a record with a slot for each
// object. Memories, sequences and edit lists store object states into dataframes, recall them (with bank
// relocation, define-memo and application limits, and a skip of unchanged states), dissolve field by field,
// and let each sequence track hold the objects it moves. One instance, made by the first memory that asks;
// everything runs under the video lock, and passes over the records never nest.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/object.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/recall/memories/state_records/memo_state_access.h"
#include "mixer/recall/memories/state_records/memo_state_cdco_set.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mixer {

class CMemoStateBufferClient;
class CMemoStateCdcoTransition;
class CMixDescrObject;
class CRecallModifiers;
class CSeqDataframe;
class CSeqInterpolator;
class CSequence;
class CVideoObject;
struct TDefineMemo;
struct TMemo;

// The trees' fixed ids, out of the range that nodes are numbered from.
inline constexpr std::uint32_t kMixerTreeId = 0xFFFFB41C;
inline constexpr std::uint32_t kFirstBankTreeId = 0xFFFFFFF0;
inline constexpr int kMemoBanks = 4;

// Selectors of a store or recall.
inline constexpr std::uint8_t kAllBankObjects = 253;
inline constexpr std::uint8_t kDefineMemoSelector = 254;
inline constexpr std::uint8_t kAllObjectsSelector = 255;
inline constexpr std::uint8_t kAnyCo = 255;

// The cd of the default memory, which recalls into any bank.
inline constexpr std::uint8_t kDefaultMemoCd = 0x1E;

class CMemoStateBuffer final : public CObject, public CVideoObjectInterpolator
{
public:
    enum class eProcess
    {
        None = 0,
        Size = 1,
        Allocate = 2,
        Dissolve = 3,
        RemoveDefineMemo = 4,
        RemoveDefineMemoAndApplication = 5,
        Store = 6,
        StoreSize = 7,
        StoreCopy = 8,
        Recall = 9,
        Show = 10,
        AssignApplication = 11,
        DefineMemoMiscInt = 12,
        DefineMemoMiscExt = 13,
        Benchmark = 14,
    };

    // With `create` the buffer is made on first use; without, null until then.
    static CMemoStateBuffer* GetInstance(std::uint8_t create);
    static void DeleteInstance();
    // A consistency check of the lookups, `repetitions` times; prints the ticks it took.
    static void Benchmark(int repetitions, int mode);

    CMemoStateBuffer(const CMemoStateBuffer&) = delete;
    CMemoStateBuffer& operator=(const CMemoStateBuffer&) = delete;
    ~CMemoStateBuffer();

    const char* GetName() const override { return "DEF_MEMO_TREE"; }

    // Registers every video object once: its record, its node in the trees, its tracks and its slot.
    void Init();
    CMemoStateBuffer& Register(CVideoObject* object, _TCmdDestObj cdco);

    // What an object registers from its PrepareInterpolation.
    int BeginRegister(const void* state) override;
    int RegisterAnalog(const Le<std::int16_t>& value, Keyword keyword, std::uint16_t index) override;
    int EndRegister() override;

    // A cursor on the root, at the group of cd/co, and with `seekObject` on the object's own node.
    CMixDescrPtr MixerDescription(int cd, int co, std::uint8_t seekObject);
    bool IsMiscInt(_TCmdDestObj cdco) const;
    bool IsMiscExt(_TCmdDestObj cdco) const;
    bool IsMisc(_TCmdDestObj cdco) const;
    CMixDescrObject* GetMixer() const { return m_root; }
    CMixDescrObject* GetMixerME(int bank) const;
    void ShowMixer() const;
    // Every record, two lines each, paged after every eleven records.
    void Show();
    // The same text, for a caller that pages it without the video lock.
    std::vector<std::string> ShowLines() const;

    // The record of an object; null when it is not registered. Never creates one.
    CMemoStateCdco* DefineMemo(_TCmdDestObj cdco) const { return m_records.Find(cdco.Word()); }
    CMemoStateCdco* DefineMemo(std::uint16_t cdco) const { return m_records.Find(cdco); }
    CMemoStateCdco* DefineMemo(std::uint8_t cd, std::uint8_t co) const
    {
        return DefineMemo(_TCmdDestObj{cd, co});
    }
    int RecordCount() const { return m_records.Count(); }

    // The memory that last recalled a bank through the default memory; 0 for none and for any other bank.
    _TCmdDestObj MEinUse(int bank) const;

    // Define-memo and application ids are single bits of one mask; 0 when all 32 are taken.
    std::uint32_t AllocDefineMemoId();
    CMemoStateBuffer& ClearDefineMemo(std::uint32_t id, std::uint8_t release);
    CMemoStateBuffer& ClearApplication(std::uint32_t id, std::uint8_t release);
    CMemoStateBuffer& DefineMemoMiscInt(std::uint32_t id, std::uint8_t add);
    CMemoStateBuffer& DefineMemoMiscExt(std::uint32_t id, std::uint8_t add);
    // Lists the objects of the application that are not yet in the set `id` (with `write`, also adds them
    // to it); gives the number that took part.
    int AssignApplicationToDefineMemo(_TCmdDestObj memo, std::uint32_t applicationMask, std::uint32_t id,
                                      TDefineMemo* entries, int count, std::uint8_t write);

    // Captures the selected objects into `dataframe`; with `capture` 0, what the sequence holds already.
    // Gives the bytes stored, 0 when nothing was (the dataframe is then unchanged).
    int Store(CMemoStateBufferClient* client, CSequence* sequence, std::uint8_t cd, std::uint8_t co,
              std::uint32_t mask, CSeqDataframe* dataframe, std::uint8_t capture,
              std::uint8_t relocationBank);
    // Captures what a tree position names: a track, an object, or a group or bank.
    int Store(const CMixDescrPtr& position, CMemoStateBufferClient* client, CSequence* sequence,
              CSeqDataframe* dataframe, std::uint8_t live);
    // Recalls a dataframe into the selected objects. `direction` is the purge mark of the play direction,
    // 0 for a plain recall. Always 0.
    int Recall(_TCmdDestObj memo, const TMemo* memoState, CMemoStateBufferClient* client, CSequence* sequence,
               std::uint8_t cd, std::uint8_t co, std::uint32_t mask, const CSeqDataframe* dataframe,
               std::uint32_t direction, std::uint8_t relocate, std::uint8_t defineMemo,
               std::uint8_t application, std::uint8_t stateCheck, std::uint8_t recall, std::uint8_t prepare,
               std::uint8_t drive, std::uint8_t release, std::uint8_t autoRecall, std::uint8_t buses = 0);
    // The same for a trackframe: one field of one object.
    int RecallTrack(_TCmdDestObj memo, const TMemo* memoState, CMemoStateBufferClient* client,
                    CSequence* sequence, std::uint8_t cd, std::uint8_t co, std::uint32_t mask,
                    const CSeqDataframe* dataframe, std::uint8_t relocate, std::uint8_t defineMemo,
                    std::uint8_t application, std::uint8_t recall, std::uint8_t prepare, std::uint8_t drive,
                    std::uint8_t release, std::uint8_t autoRecall);
    CMemoStateBuffer& Dissolve(const CSeqInterpolator& interpolator, CMemoStateBufferClient* client,
                               CSequence* sequence);
    int FinishTransition(CMemoStateBufferClient* client, CSequence* sequence, std::uint8_t done);
    int Release(CMemoStateBufferClient* client, CSequence* sequence, std::uint32_t mask);
    // A sequence that is destroyed gives up whatever it still holds, and its list goes with it.
    CMemoStateBuffer& Forget(const CSequence* sequence);
    // Stops a running bank memory once per recall of the default memory.
    CMemoStateBuffer& StopMEMemo(std::uint8_t bank);

    // The objects that a sequence holds now.
    const CMemoStateAccessList& AccessList(const CSequence* sequence) { return m_access[sequence]; }

private:
    CMemoStateBuffer();

    void TraceCall(const char* signature) const;
    bool TracesIds() const;
    // Whether a record is taken by a selector; the recall's own variant ignores the application mask.
    bool Selected(const CMemoStateCdco& record, bool forRecall) const;
    void Allocate();
    // The editor may rename the nodes of the trees built here, but must not free or move them: the records
    // and the trees point at them.
    void FixTrees();
    void ForAllVideoObjects(FunctionRef<bool(CMemoStateCdco&)> visitor) const;
    const char* GroupName(_TCmdDestObj cdco) const;
    // The phases of a store into a dataframe.
    CMemoStateCdco* RelocationSource(const CMemoStateCdco& record, std::uint8_t relocationBank) const;
    struct BorrowedSlots;
    int CaptureSelected(CMemoStateAccessList& list, std::uint8_t relocationBank, BorrowedSlots& borrowed);
    int WriteDataframe(const CMemoStateAccessList& list, CSeqDataframe& dataframe, int total,
                       std::uint8_t relocationBank);
    // The phases of a recall of a dataframe.
    void AnnounceRecallEnd(std::uint8_t eventObject);
    CRecallModifiers RecallModifiers(const TMemo* memoState, bool withDataframe, std::uint8_t recall,
                                     std::uint8_t drive, std::uint8_t release);
    void ReadDataframe(const CSeqDataframe& dataframe, CSequence* sequence, CMemoStateBufferClient* client);
    void ReadWhatForwardPlayLeft(const CSeqDataframe& dataframe, CSequence* sequence,
                                 CMemoStateBufferClient* client);
    // The phases of the recall of one entry of a dataframe.
    struct EntryChoice;
    bool RecallEntry(const std::uint8_t* entry, std::uint32_t length, std::uint32_t sizeWord,
                     const CSequence* sequence, CMemoStateBufferClient* client);
    bool EntryLeftOut(const EntryChoice& choice, std::uint32_t length, std::uint32_t sizeWord);
    void RelocateEntry(EntryChoice& choice);
    void LeaveOutOtherApplication(EntryChoice& choice);
    void CompareWithLiveState(EntryChoice& choice, const std::uint8_t* entry, std::uint32_t length);
    void TakeEntry(CMemoStateCdco& record, const std::uint8_t* entry, std::uint32_t length,
                   _TCmdDestObj working);
    void PrepareEntry(CMemoStateCdco& record, std::uint32_t length, const EntryChoice& choice);
    static std::optional<std::int32_t> ForwardPlayShows(const CMemoStateCdcoTransition& record,
                                                        const CSeqDataframe& target, _TCmdDestObj cdco,
                                                        std::uint32_t tlid);
    void SwapArmedCrosspoints();
    void RecallSelected(std::uint8_t recall, std::uint8_t drive, bool everyObject);
    void RecallPass();
    void ReleaseRecalled(CMemoStateBufferClient* client, CSequence* sequence, _TCmdDestObj memo,
                         std::uint32_t mask);

    // Taken down by DeleteInstance, never by the exit of the program: the tree catalog may be gone by then.
    static CMemoStateBuffer* s_instance;
    static int m_benchmark;

    std::uint8_t m_initialised = 0;
    // The trees: the root owns the groups, the banks show them.
    CMixDescrObject* m_root = nullptr;
    std::array<CMixDescrObject*, kMemoBanks> m_banks{};
    CMemoStateCdcoSet m_records;
    CMemoStateAccess m_access;
    std::vector<std::uint8_t> m_copyBlock;
    std::array<_TCmdDestObj, kMemoBanks> m_meInUse{};
    std::uint32_t m_defineMemoBitmask = 0;

    // The context of the pass that runs.
    struct Pass
    {
        eProcess process = eProcess::None;
        std::uint32_t id = 0;
        std::uint8_t selectorCd = 0;
        std::uint8_t selectorCo = 0;
        std::uint32_t mask = 0;
        int total = 0;
        CMemoStateAccessList* list = nullptr;
        std::uint8_t relocationBank = 0xFF;
        std::uint8_t recall = 0;
        std::uint8_t drive = 0;
        _TCmdDestObj memo;
        const TMemo* memoState = nullptr;
        std::array<std::uint8_t, kMemoBanks> bankStopped{};
        CRecallModifiers* modifiers = nullptr;
        std::uint32_t tlid = 0xFFFFFFFF;
        std::uint8_t autoRecall = 0;
        CSequence* sequence = nullptr;
        std::uint32_t direction = 0;
        std::uint8_t prepare = 0;
        std::uint8_t relocateFlag = 0;
        std::uint8_t defineMemoFlag = 0;
        std::uint8_t applicationFlag = 0;
        std::uint8_t stateCheck = 0;
        // 0 takes every recorded object, 1 all but the banks' background crosspoint buses, 2 those alone.
        std::uint8_t buses = 0;
        std::uint16_t memoApplication = 0;
        const CSeqDataframe* dataframe = nullptr;
        std::array<CMemoStateCdco*, kMemoBanks> transitionRecord{};
        std::array<CMemoStateCdco*, kMemoBanks> crosspointRecord{};
    };
    Pass m_pass;
    CMemoStateCdco* m_registering = nullptr;
};

}  // namespace mixer
