// What a sequence reports to its player: counts, times, the cursor, loops and the end of play. The sequencer
// is the only player; the callers without the underscore may be given a null client. Used under the
// video-object lock.
#pragma once

#include <cstdint>

namespace mixer {

class CAdvancedTimeline;
class CSequence;
class CSequenceObject;

class CSequenceClient
{
public:
    virtual ~CSequenceClient() = default;

    static void NumSeqObjects(CSequenceClient* client, CSequence& sequence, int count);
    static void TotalTime(CSequenceClient* client, CSequence& sequence, std::uint32_t fields);
    // `element` is the one at `index` where the sequence has it at hand, or null: on a long track the client
    // then need not walk to it again.
    static void CursorIndex(CSequenceClient* client, CSequence& sequence, int index,
                            CSequenceObject* element);
    static void CursorTime(CSequenceClient* client, CSequence& sequence, std::uint32_t fields);
    static void TapeTime(CSequenceClient* client, CSequence& sequence, std::uint32_t fields);
    static void InsideLoop(CSequenceClient* client, CSequence& sequence, std::uint8_t inside);
    static void StopSequencePlay(CSequenceClient* client, CSequence& sequence, std::uint8_t keep);
    static bool Synchronize(CSequenceClient* client, CSequence& sequence, int units);
    static void Attach(CSequenceClient* client, CAdvancedTimeline& timeline);
    static void Detach(CSequenceClient* client, CAdvancedTimeline& timeline);
    static void Reset(CSequenceClient* client);

protected:
    virtual void _NumSeqObjects(CSequence& sequence, int count) = 0;
    virtual void _TotalTime(CSequence& sequence, std::uint32_t fields) = 0;
    virtual void _CursorIndex(CSequence& sequence, int index, CSequenceObject* element) = 0;
    virtual void _CursorTime(CSequence& sequence, std::uint32_t fields) = 0;
    virtual void _TapeTime(CSequence& sequence, std::uint32_t fields) = 0;
    virtual void _InsideLoop(CSequence& sequence, std::uint8_t inside) = 0;
    virtual void _StopSequencePlay(CSequence& sequence, std::uint8_t keep) = 0;
    virtual bool _Synchronize(CSequence& sequence, int units) = 0;
    virtual void _Attach(CAdvancedTimeline& timeline) = 0;
    virtual void _Detach(CAdvancedTimeline& timeline) = 0;
    virtual void _Reset() = 0;
};

}  // namespace mixer
