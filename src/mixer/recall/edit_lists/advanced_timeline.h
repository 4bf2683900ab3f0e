// A timeline of memory tracks: what a register holds when it is more than a snapshot or one sequence, what
// the edit-list editor edits, and what a memory's player plays. A basic timeline has one track that refers to
// a whole bank. Timelines are memory objects, so registers read and write them; the memory also makes empty
// ones as containers when it copies and checks registers. Used under the video-object lock.
#pragma once

#include "mixer/base/containers/static_node.h"
#include "mixer/base/math/fixpoint.h"
#include "mixer/recall/memories/memo_object.h"
#include "mixer/recall/sequences/play_direction.h"

#include <cstdint>

namespace mixer {

class CMemo;
class CSeqKeyframe;
class CSequence;
class CSequenceClient;

class CAdvancedTimeline : public CStaticNode, public CMemoObject
{
public:
    // The memory's own timelines pass edit 0, no name, tree 0xFFFFFFFF and no path; the player names its own
    // after the memory; the editor's edit start passes edit 1.
    CAdvancedTimeline(CMemo* memo, std::uint8_t edit, const char* name, std::uint32_t treeId,
                      const char* path);
    ~CAdvancedTimeline() override;

    void Attach(CSequenceClient& client);
    void Detach(CSequenceClient& client);
    bool AttachedToClient() const;

    int NumberOfTracks() const;
    int GetCurrentTrackIndex() const;
    // -1 is the current track.
    CSequence* GetTrack(int n);
    const CSequence* GetTrack(int n) const;
    void RemoveTrack(int n);
    void RemoveTracks();
    void ConsolidateTracks();

    std::uint32_t GetAtlId() const;
    bool AtlId(std::uint32_t id) const;
    bool AllowEditStop() const;
    static CAdvancedTimeline* GetAtlByAtlId(std::uint32_t id);

    bool IsBasicTimeline() const;
    bool IsSnapshot() const;
    bool HasKeyframes() const;

    std::uint8_t Type() const override;
    bool IsEmpty() const override;
    void SetNames(const char* shortName, const char* normName, const char* longName,
                  const char* text) override;
    void GetNames(char* shortName, std::size_t shortSize, char* normName, std::size_t normSize,
                  char* longName, std::size_t longSize, char* text, std::size_t textSize) const override;
    void Delete() override;
    void Init() override;
    // The or of the tracks' results: 0 not in order, 2 a state too small, 3 an object not found, 4 changed,
    // 7 fatal.
    int Check(std::uint8_t mode) override;
    bool Contains(const CMemoObject* other) const override;
    // Banks 0 to 3, 255 any other memory. 0 on success, -1 when the target bank has no tree.
    int Transfer(std::uint8_t fromBank, std::uint8_t toBank, std::uint8_t remove,
                 std::uint32_t value) override;
    int Read(CInputStream& stream) override;
    int Write(COutputStream& stream) const override;

    // Playback.
    void Reset(CMemo* memo, EPlayDirection direction);
    std::uint32_t Eot() const;
    int Play(CMemo* memo, std::uint8_t mode);
    int Play(CMemo* memo, std::uint32_t ticks, CFixpoint fraction, std::uint32_t range, std::uint8_t mode,
             std::uint8_t flag);
    void SyncContinue(int ticks);
    void ModifyAllKeyframes(CMemo* memo, std::uint8_t mode, const CSeqKeyframe* from, const CSeqKeyframe* to,
                            std::uint32_t transitionTime, std::uint32_t holdTime, std::uint16_t startIndex,
                            std::uint16_t stopIndex, std::uint8_t transitionType);
};

}  // namespace mixer
