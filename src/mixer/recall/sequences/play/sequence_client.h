// What a sequence tells its player: counts, times and cursor moves for the memory's state and feedback, the
// end of play, and the synchronisation of the tracks of one timeline. The memory's sequencer is the only
// player. A sequence calls the non-virtual forms, which accept a null client and then do nothing. Called
// under the video lock, from whichever task plays or edits the sequence.
#pragma once

#include <cstdint>

namespace mixer {

class CAdvancedTimeline;
class CSequence;

class CSequenceClient
{
public:
    virtual ~CSequenceClient() = default;

    static void NumSeqObjects(CSequenceClient* client, CSequence& sequence, int count)
    {
        if (client != nullptr) {
            client->_NumSeqObjects(sequence, count);
        }
    }
    static void TotalTime(CSequenceClient* client, CSequence& sequence, std::uint32_t fields)
    {
        if (client != nullptr) {
            client->_TotalTime(sequence, fields);
        }
    }
    static void CursorIndex(CSequenceClient* client, CSequence& sequence, int index)
    {
        if (client != nullptr) {
            client->_CursorIndex(sequence, index);
        }
    }
    static void CursorTime(CSequenceClient* client, CSequence& sequence, std::uint32_t fields)
    {
        if (client != nullptr) {
            client->_CursorTime(sequence, fields);
        }
    }
    // The value is signed: a tape played back past its start.
    static void TapeTime(CSequenceClient* client, CSequence& sequence, std::uint32_t fields)
    {
        if (client != nullptr) {
            client->_TapeTime(sequence, fields);
        }
    }
    static void InsideLoop(CSequenceClient* client, CSequence& sequence, std::uint8_t inside)
    {
        if (client != nullptr) {
            client->_InsideLoop(sequence, inside);
        }
    }
    static void StopSequencePlay(CSequenceClient* client, CSequence& sequence, std::uint8_t keep)
    {
        if (client != nullptr) {
            client->_StopSequencePlay(sequence, keep);
        }
    }
    // True when the other tracks were granted the units.
    static bool Synchronize(CSequenceClient* client, CSequence& sequence, int units)
    {
        return client != nullptr && client->_Synchronize(sequence, units);
    }
    static void Attach(CSequenceClient* client, CAdvancedTimeline& timeline)
    {
        if (client != nullptr) {
            client->_Attach(timeline);
        }
    }
    static bool Detach(CSequenceClient* client, CAdvancedTimeline& timeline)
    {
        return client != nullptr && client->_Detach(timeline);
    }
    static void Reset(CSequenceClient* client)
    {
        if (client != nullptr) {
            client->_Reset();
        }
    }

protected:
    virtual void _NumSeqObjects(CSequence& sequence, int count) = 0;
    virtual void _TotalTime(CSequence& sequence, std::uint32_t fields) = 0;
    virtual void _CursorIndex(CSequence& sequence, int index) = 0;
    virtual void _CursorTime(CSequence& sequence, std::uint32_t fields) = 0;
    virtual void _TapeTime(CSequence& sequence, std::uint32_t fields) = 0;
    virtual void _InsideLoop(CSequence& sequence, std::uint8_t inside) = 0;
    virtual void _StopSequencePlay(CSequence& sequence, std::uint8_t keep) = 0;
    virtual bool _Synchronize(CSequence& sequence, int units) = 0;
    virtual void _Attach(CAdvancedTimeline& timeline) = 0;
    virtual bool _Detach(CAdvancedTimeline& timeline) = 0;
    virtual void _Reset() = 0;
};

}  // namespace mixer
