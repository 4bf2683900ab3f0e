// What the memory state buffer keeps of one video object: the object, its live state block, its node in the
// mix-description tree (the tracks over that block), and a slot that holds the object's last captured or
// recalled block between a store or recall and its end. It also carries the object's define-memo and
// application memberships and which sequence track holds it now. The virtual operations are how the buffer
// stores, recalls, prepares and dissolves each object; the bank's transition, wipes, crosspoint bus, keyers
// and mask bus have kinds of their own. Everything runs under the video lock.
#pragma once

#include "mixer/base/function_ref.h"
#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mixer {

class CMixDescrObject;
class CMixDescrTrack;
class CRecallModifiers;
class CSeqInterpolator;
class CSequence;
class CVideoObject;
struct TMemo;

// The head of every captured block, in the slots and in keyframe data: cd, co, then the size word.
inline constexpr int kStateBlockHeader = 6;
inline constexpr std::uint32_t kStateLengthBits = 0x3FFFFFFF;
inline constexpr std::uint32_t kPurgeMarks = 0xC0000000;

// The misc groups of an object, as the buffer classifies it at registration.
namespace MiscFlag {
constexpr std::uint8_t Internal = 0x10;
constexpr std::uint8_t External = 0x20;
constexpr std::uint8_t Other = 0x40;
}  // namespace MiscFlag

class CMemoStateCdco
{
public:
    explicit CMemoStateCdco(_TCmdDestObj cdco = {});
    CMemoStateCdco(const CMemoStateCdco& other) = default;
    CMemoStateCdco& operator=(const CMemoStateCdco&) = delete;
    virtual ~CMemoStateCdco() = default;

    // A fresh record of the kind that the object at `cdco` needs.
    static std::unique_ptr<CMemoStateCdco> Make(_TCmdDestObj cdco);

    // Appends the slot's block to a keyframe being built, as `target` when `retarget` is set. Nothing when
    // it has no state or does not fit into `remaining`.
    virtual int Store(_TCmdDestObj target, std::uint8_t retarget, std::uint8_t*& out, int& remaining,
                      int& count);
    // Hands the slot's state to the object, and drives it unless the object refused.
    virtual int Recall(std::uint8_t recallExtra, std::uint8_t drive, _TCmdDestObj target, const TMemo* memo,
                       CRecallModifiers* modifiers, CSequence* sequence);
    // Pairs the live state with the slot's track by track; gives the number of tracks that will move.
    virtual int PrepareInterpolation(std::uint32_t tlid, std::uint32_t direction, std::uint8_t fromBuffer);
    virtual void SwapPgmPst(std::uint8_t /*playing*/, std::uint8_t /*xptDisable*/) {}
    virtual void FinishTransition(std::uint8_t /*done*/) {}
    // One field of a dissolve.
    virtual int Dissolve(std::uint32_t tlid, const CSeqInterpolator* interpolator);
    virtual bool InterpolateIdenticalState() const { return false; }
    virtual bool IsTransition() const { return false; }
    virtual bool IsXPointMEBus() const { return false; }

    // Memberships; all tolerate a null record.
    static void SetDefineMemo(CMemoStateCdco* record, std::uint32_t mask);
    static std::uint32_t GetDefineMemo(const CMemoStateCdco* record);
    void AddDefineMemo(std::uint32_t mask) { m_defineMemo |= mask; }
    void RemoveDefineMemo(std::uint32_t mask) { m_defineMemo &= ~mask; }
    bool IsInsideDefineMemo(std::uint32_t mask) const { return (m_defineMemo & mask) != 0; }
    void AddApplication(std::uint32_t mask) { m_application |= mask; }
    void RemoveApplication(std::uint32_t mask) { m_application &= ~mask; }
    bool IsInsideApplication(std::uint32_t mask) const { return (m_application & mask) != 0; }
    // One track at a time holds an object; a track that holds it may ask again, and 0 is always granted.
    bool Access(std::uint32_t mask);
    void Release(std::uint32_t mask) { m_access &= ~mask; }
    bool IsMiscInt() const { return (m_miscFlags & MiscFlag::Internal) != 0; }
    bool IsMiscExt() const { return (m_miscFlags & MiscFlag::External) != 0; }
    bool IsMisc() const { return (m_miscFlags & MiscFlag::Other) != 0; }
    int StateBufferSize() const { return m_stateBufferSize; }
    std::uint16_t Key() const { return m_cdco.Word(); }

    // Two lines for the console.
    std::string ShowText() const;
    void Show() const;
    // A keyframe modification of this object's image `data`, over all its tracks or the one at `offset`. A
    // track that reaches beyond `length` bytes of the images is left out.
    const CMemoStateCdco& Modify(std::uint8_t* data, std::uint8_t mode, const std::uint8_t* oldImage,
                                 const std::uint8_t* newImage, std::uint32_t length = 0xFFFFFFFF) const;
    const CMemoStateCdco& Modify(std::uint8_t* data, std::uint32_t offset, std::uint8_t mode,
                                 const std::uint8_t* oldImage, const std::uint8_t* newImage,
                                 std::uint32_t length = 0xFFFFFFFF) const;

    // The slot: its size word read as a signed length (a purge mark makes it negative), and its data.
    std::int32_t StoredLength() const;
    std::uint32_t StoredSizeWord() const;
    void SetStoredSizeWord(std::uint32_t word);
    std::uint8_t* StoredData() const { return m_pBuffer + kStateBlockHeader; }
    int StateLength() const { return m_stateBufferSize - kStateBlockHeader; }

    CVideoObject* m_pObject = nullptr;
    std::uint8_t* m_pState = nullptr;
    CMixDescrObject* m_pDescription = nullptr;
    std::uint8_t* m_pBuffer = nullptr;
    std::uint32_t m_defineMemo = 0;
    std::uint32_t m_access = 0;
    std::uint32_t m_application = 0;
    _TCmdDestObj m_cdco;
    std::uint16_t m_stateBufferSize = 0;
    std::uint8_t m_swapArmed = 0;
    std::uint8_t m_miscFlags = 0;

protected:
    // The base dissolve, with tracks that a kind leaves alone.
    int DissolveTracks(std::uint32_t tlid, const CSeqInterpolator* interpolator,
                       FunctionRef<bool(const CMixDescrTrack&)> skip);
    _TCmdDestObj ObjectCdco() const;

private:
    // The keywords of the tracks that a field of a dissolve has moved; the room is kept from field to field.
    std::vector<std::uint8_t> m_fieldKeywords;
};

}  // namespace mixer
