/*
 * Passes a sequence's reports on to its player. Each static form tests the client pointer and then
 * calls the protected virtual of the same name with a leading underscore, so the test stands in
 * one place and a sequence without a player runs the same code as one with a player.
 */
#include "mixer/recall/sequences/sequence_client.h"

namespace mixer {

void CSequenceClient::NumSeqObjects(CSequenceClient* client, CSequence& sequence, int count)
{
    if (client != nullptr) {
        client->_NumSeqObjects(sequence, count);
    }
}

void CSequenceClient::TotalTime(CSequenceClient* client, CSequence& sequence, std::uint32_t fields)
{
    if (client != nullptr) {
        client->_TotalTime(sequence, fields);
    }
}

void CSequenceClient::CursorIndex(CSequenceClient* client, CSequence& sequence, int index,
                                  CSequenceObject* element)
{
    if (client != nullptr) {
        client->_CursorIndex(sequence, index, element);
    }
}

void CSequenceClient::CursorTime(CSequenceClient* client, CSequence& sequence, std::uint32_t fields)
{
    if (client != nullptr) {
        client->_CursorTime(sequence, fields);
    }
}

void CSequenceClient::TapeTime(CSequenceClient* client, CSequence& sequence, std::uint32_t fields)
{
    if (client != nullptr) {
        client->_TapeTime(sequence, fields);
    }
}

void CSequenceClient::InsideLoop(CSequenceClient* client, CSequence& sequence, std::uint8_t inside)
{
    if (client != nullptr) {
        client->_InsideLoop(sequence, inside);
    }
}

void CSequenceClient::StopSequencePlay(CSequenceClient* client, CSequence& sequence, std::uint8_t keep)
{
    if (client != nullptr) {
        client->_StopSequencePlay(sequence, keep);
    }
}

// Without a client the answer is false, which lets play run on from one finished element to the
// next. A true answer makes CSequence::FinishElements end the step with result 1, if the step was
// still going.
bool CSequenceClient::Synchronize(CSequenceClient* client, CSequence& sequence, int units)
{
    return client != nullptr && client->_Synchronize(sequence, units);
}

void CSequenceClient::Attach(CSequenceClient* client, CAdvancedTimeline& timeline)
{
    if (client != nullptr) {
        client->_Attach(timeline);
    }
}

void CSequenceClient::Detach(CSequenceClient* client, CAdvancedTimeline& timeline)
{
    if (client != nullptr) {
        client->_Detach(timeline);
    }
}

// CSequence::Reset calls this after it has set its own cursor and times back, and before it
// attaches the tree.
void CSequenceClient::Reset(CSequenceClient* client)
{
    if (client != nullptr) {
        client->_Reset();
    }
}

}  // namespace mixer
