// The memory state buffer: the one registry of every video object whose state a memory can store, recall and
// dissolve, arranged in the mix-description trees of the banks. It keeps each object's record and its
// define-memo membership, and copies states between the objects and the dataframes of registers and
// sequences. The memories, their sequences and the edit lists call it under the video-object lock.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>

namespace mixer {

class CMemoStateBufferClient;
class CMemoStateCdco;
class CSeqDataframe;
class CSeqInterpolator;
class CSequence;
class CVideoObject;
struct TDefineMemo;
struct TMemo;

class CMemoStateBuffer
{
public:
    // With `create` the buffer is made on first use; without, null until then.
    static CMemoStateBuffer* GetInstance(std::uint8_t create);
    static void DeleteInstance();

    // Registers every video object once.
    void Init();

    // The memory that holds a bank (cd 0 to 3), 0 for none and for any other cd.
    _TCmdDestObj MEinUse(int bank) const;

    // Captures the states of the selected objects into `dataframe`: with `whole` the whole define-memo set,
    // else what the sequence has touched. The bytes stored; 0 or less stored nothing.
    int Store(CMemoStateBufferClient* client, CSequence* sequence, std::uint8_t cd, std::uint8_t co,
              std::uint32_t defineMemoId, CSeqDataframe* dataframe, std::uint8_t whole,
              std::uint8_t referenceBank);

    // Recalls `dataframe` into the selected objects: cd/co one object, co 0xFF a whole cd, cd 0xFD the banks,
    // cd 0xFF every cd, or with `defineMemo` the define-memo set. `direction` is the purge mark of the play
    // direction, 0 for a plain recall. 0 when recalled.
    int Recall(_TCmdDestObj memo, const TMemo* memoState, CMemoStateBufferClient* client, CSequence* sequence,
               std::uint8_t cd, std::uint8_t co, std::uint32_t defineMemoId, const CSeqDataframe* dataframe,
               std::uint32_t direction, std::uint8_t relocate, std::uint8_t defineMemo,
               std::uint8_t application, std::uint8_t stateCheck, std::uint8_t recall, std::uint8_t prepare,
               std::uint8_t drive, std::uint8_t release, std::uint8_t autoRecall);

    CMemoStateBuffer& Dissolve(const CSeqInterpolator& interpolator, CMemoStateBufferClient* client,
                               CSequence* sequence);
    int FinishTransition(CMemoStateBufferClient* client, CSequence* sequence, std::uint8_t flag);
    int Release(CMemoStateBufferClient* client, CSequence* sequence, std::uint32_t defineMemoId);

    // Define-memo sets: an id is one bit of 32. 0 when all are taken.
    std::uint32_t AllocDefineMemoId();
    CMemoStateBuffer& ClearDefineMemo(std::uint32_t defineMemoId, std::uint8_t release);
    CMemoStateBuffer& ClearApplication(std::uint32_t defineMemoId, std::uint8_t release);
    CMemoStateBuffer& DefineMemoMiscInt(std::uint32_t defineMemoId, std::uint8_t include);
    CMemoStateBuffer& DefineMemoMiscExt(std::uint32_t defineMemoId, std::uint8_t include);
    bool IsMisc(_TCmdDestObj cdco) const;
    bool IsMiscInt(_TCmdDestObj cdco) const;
    bool IsMiscExt(_TCmdDestObj cdco) const;
    // Appends to `entries` every object of the application not yet in the set `temporaryId`; the count
    // appended.
    int AssignApplicationToDefineMemo(_TCmdDestObj memo, std::uint32_t applicationMask,
                                      std::uint32_t temporaryId, TDefineMemo* entries, int count,
                                      std::uint8_t write);

    // The record of an object, or null when it has none.
    CMemoStateCdco* DefineMemo(_TCmdDestObj cdco);
    CMemoStateCdco* DefineMemo(std::uint8_t cd, std::uint8_t co);
};

// The record of one object in the buffer.
class CMemoStateCdco
{
public:
    int StateBufferSize() const;
    bool IsInsideDefineMemo(std::uint32_t defineMemoId) const;
    bool IsInsideApplication(std::uint32_t defineMemoId) const;
    void AddDefineMemo(std::uint32_t defineMemoId);
    void RemoveDefineMemo(std::uint32_t defineMemoId);
    void AddApplication(std::uint32_t defineMemoId);
};

}  // namespace mixer
