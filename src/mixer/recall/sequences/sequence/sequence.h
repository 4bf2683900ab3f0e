// The content of a memory register that holds a sequence, the track of a timeline and the body of an extern
// sequence: a doubly linked list of elements, bound to a subtree of the mix description by a path and a
// timeline id. A list of nothing but one keyframe in a fixed shape is a snapshot, stored as the keyframe
// alone. The play engine, the edit cursor and the track edits work on the same list. Called under the video
// lock.
#pragma once

#include "mixer/base/containers/static_node.h"
#include "mixer/base/math/fixpoint.h"
#include "mixer/recall/memories/memo_object.h"
#include "mixer/recall/sequences/play_direction.h"

#include <cstdint>

namespace mixer {

class CInputStream;
class CMemoObject;
class CMixDescrNode;
class CMixDescrPtr;
class COutputStream;
class CSeqKeyframe;
class CSeqMemoIfc;
class CSequenceClient;
class CSequenceObject;

// The file types of memory files that hold a sequence.
namespace SeqFileType {
inline constexpr int Snapshot = 1;
inline constexpr int Sequence = 2;
inline constexpr int Timeline = 3;
}  // namespace SeqFileType

// Whether a path names nodes only: '/', '_', digits and ASCII letters.
bool IsValidPathName(const char* path);

class CSequence : public CStaticNode, public CMemoObject
{
public:
    // The path that a sequence without a valid one is given.
    static constexpr const char* kDefaultPath = "/JX48";

    explicit CSequence(CSeqMemoIfc* memo);
    CSequence(const CSequence&) = delete;
    CSequence& operator=(const CSequence&) = delete;
    ~CSequence() override;

    using CStaticNode::operator new;
    using CStaticNode::operator delete;

    // --- register content
    int Read(CInputStream& stream) override;
    virtual int Read(CSeqMemoIfc* memo, CInputStream& stream);
    int Write(COutputStream& stream) const override;
    // 1 for the snapshot shape, 2 otherwise.
    std::uint8_t Type() const override;
    bool IsEmpty() const override;
    int Transfer(std::uint8_t sourceCd, std::uint8_t destCd, std::uint8_t remove,
                 std::uint32_t memoId) override;
    // A snapshot keeps its names in its keyframe.
    void GetNames(char* shortName, std::size_t shortSize, char* normName, std::size_t normSize,
                  char* longName, std::size_t longSize, char* text, std::size_t textSize) const override;
    void SetNames(const char* shortName, const char* normName, const char* longName,
                  const char* text) override;
    // Deletes every element and unbinds the subtree.
    void Delete() override;
    int Check(std::uint8_t flag) override;
    bool Contains(const CMemoObject* object) const override;
    // An empty sequence: a start and an end symbol.
    virtual void Init(CSeqMemoIfc* memo);
    using CMemoObject::Init;

    // --- list
    bool IsSnapshot() const;
    // n from 0 counts keyframes from the front, n from -1 from the back.
    CSequenceObject* GetKeyframe(int n) const;
    CSequenceObject* GetTransition(int n) const;
    CSequenceObject* GetFirstTransition() const;
    CSequenceObject* GetLastTransition() const;
    CSequenceObject* GetFirstObject() const { return m_pFirstObject; }
    CSequenceObject* GetLastObject() const { return m_pLastObject; }
    CSequenceObject* GetActualObject() const { return m_pCurrentObject; }
    CSequenceObject* GetCursorObject() const { return m_pCursorObject; }
    void SetCursorObject(CSequenceObject* element) { m_pCursorObject = element; }
    std::uint16_t GetNumObjects() const { return m_numObjects; }
    // The place of an element in the list, or -1.
    int IndexOf(const CSequenceObject* element) const;
    int GetFirstKeyframeIndex() const { return IndexOf(GetKeyframe(0)); }
    int GetLastKeyframeIndex() const { return IndexOf(GetKeyframe(-1)); }
    // The place of the last element, plus one.
    int GetNumberOfObjects() const { return IndexOf(m_pLastObject) + 1; }

    // Null is ignored; the first element also becomes the cursor.
    void Append(CSequenceObject* element);
    // Copies the keyframe at the cursor into `out`; -1 when there is none.
    int GetActualKeyframe(CSeqKeyframe* out);
    void ModifyAllKeyframes(CSeqMemoIfc* memo, std::uint8_t what, const CSeqKeyframe* from,
                            const CSeqKeyframe* to, std::uint32_t transitionTime, std::uint32_t holdTime,
                            std::uint16_t start, std::uint16_t stop, std::uint8_t transitionType);
    // Appends to `dest` what each element gives for the subtree, and pairs the loops of the copy.
    void CopyTrack(CSeqMemoIfc* memo, CSequence& dest, const CMixDescrPtr& subtree) const;
    void Synchronize(std::uint8_t on) { m_synchronize = on; }
    void SyncContinue(int units);
    std::uint8_t Synchronizes() const { return m_synchronize; }
    int SyncCount() const { return m_syncCount; }

    // --- the bound subtree
    std::uint32_t Tlid() const { return m_tlid; }
    const char* GetPathName() const;
    bool HasPathName(const char* path) const;
    int ParentPathLength(const char* path) const;
    void SetPathName(const char* name, const char* prefix);
    void SetTlid(std::uint32_t tlid);
    void Attach(CSequenceClient& client);
    void Detach(CSequenceClient& client);
    void AttachTrack(CMixDescrNode& node);
    void DetachTrack();
    void AttachTree(std::uint8_t force);
    void DetachTree(std::uint8_t clear);
    CSequenceClient* Client() const { return m_pClient; }
    std::uint32_t TrackId() const { return m_trackId; }

private:
    void ReadElements(CSeqMemoIfc* memo, CInputStream& stream, int version);
    // Gives the first and last keyframes the state that the combined keyframe holds for both.
    void SpreadCombined(CSeqKeyframe& combined);
    void InsertDefaultTransition(CSeqMemoIfc* memo);
    void DeleteElements();
    void StorePath(const char* path);

    CSeqMemoIfc* m_pMemo = nullptr;
    CSequenceClient* m_pClient = nullptr;
    CSequenceObject* m_pFirstObject = nullptr;
    CSequenceObject* m_pLastObject = nullptr;
    CSequenceObject* m_pCursorObject = nullptr;
    CSequenceObject* m_pCurrentObject = nullptr;
    CSequenceObject* m_pPrevStopKeyframe = nullptr;
    CSequenceObject* m_pNextStopKeyframe = nullptr;
    std::uint16_t m_numObjects = 0;
    char* m_pathName = nullptr;
    std::uint32_t m_tlid = 0;  // 0 and 0xFFFFFFFF: none
    std::uint8_t m_treeAttached = 0;
    std::uint8_t m_treeAttachRequested = 0;
    std::uint8_t m_synchronize = 0;
    int m_syncCount = 0;
    std::uint32_t m_trackId = 0xFFFFFFFF;
    CSequenceObject* m_pTrackCursorObject = nullptr;
    std::uint32_t m_trackCursorObjectStart = 0;  // frames
    std::uint32_t m_trackCursorTime = 0;         // frames
    std::uint32_t m_trackPosition = 0;           // frames
    CSequenceObject* m_pTrackPrevObject = nullptr;
    std::uint32_t m_trackPrevStart = 0;
    std::uint32_t m_trackPrevTime = 0;
    std::uint8_t m_trackUpdateVideo = 1;
    std::uint8_t m_defineMemoView = 1;
    CSequenceObject* m_pTrackClipList = nullptr;
    CSequenceObject* m_pFirstPlayed = nullptr;
    CFixpoint m_exeFrac;
    CFixpoint m_delayFrac;
    CFixpoint m_lastRelFrac;
    CFixpoint m_pivotFrac;
    CFixpoint m_cursorFrac;
};

}  // namespace mixer
