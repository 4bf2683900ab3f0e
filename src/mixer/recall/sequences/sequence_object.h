// The base of every sequence element: its list links, its track object ids, its execution state for the
// player, and the operations through which the sequence, the player, the memory and the editor treat all
// elements alike. Elements come from the node allocator. Used under the video-object lock.
//
// The memory calls the operations declared here; the element kinds and the rest of the base live beside it.
#pragma once

#include "mixer/base/containers/static_node.h"
#include "mixer/core/objects/object.h"
#include "mixer/recall/sequences/play_direction.h"

#include <cstdint>

namespace mixer {

class CCommandSender;
class CMemo;

class CSequenceObject : public CStaticNode, public CObject
{
public:
    enum EState : std::uint16_t
    {
        STOPPED = 0,
        PREPARED = 1,
        EXECUTING = 2,
        EXECUTED = 3,
        WAITING = 4,
    };

    explicit CSequenceObject(CMemo* memo);
    CSequenceObject(const CSequenceObject& other);
    CSequenceObject& operator=(const CSequenceObject&) = delete;
    ~CSequenceObject() override;

    virtual bool IsKeyframe() const;
    virtual bool IsInternalKeyframe() const;
    virtual bool IsLoopBegin(EPlayDirection direction) const;
    virtual bool IsLoopEnd(EPlayDirection direction) const;
    virtual bool IsSequenceEnd(EPlayDirection direction) const;

    // A new element that copies this one.
    virtual CSequenceObject* TrackObjectClip(std::uint32_t first, std::uint32_t count, std::uint8_t flag);
    // Links `element` into the list just before this one.
    CSequenceObject* Insert(CSequenceObject* element, std::uint8_t restore);
    // A loop pairs with the nearest free partner in its direction, or drops its pairing.
    virtual void Connect();
    virtual void Disconnect();
    // Appends the element's kind and fields to the open message.
    virtual void AppendTo(CCommandSender& sender) const;
    void ResetCutoff();
    virtual void Rescale();
    virtual std::uint32_t GetDuration(CMemo* memo) const;

    // From `start` to the end of the track, every internal keyframe purges its data. The bytes freed.
    static int PurgeKeyframeData(CSequenceObject* start);

    CSequenceObject* GetPrev() const { return m_pPrev; }
    CSequenceObject* GetNext() const { return m_pNext; }
    std::uint32_t GetTrackObjectId() const { return m_trackObjectId; }

protected:
    std::uint32_t m_trackObjectId = 0;
    std::uint16_t m_state = STOPPED;
    CMemo* m_pMemo = nullptr;
    CSequenceObject* m_pPrev = nullptr;
    CSequenceObject* m_pNext = nullptr;
    CSequenceObject* m_pExit = nullptr;
    std::uint32_t m_absoluteTime = 0;  // fields from the start of the sequence
};

}  // namespace mixer
